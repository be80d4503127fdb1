#pragma once

#include <QListWidget>
#include <QString>

namespace platform::ui {

// The markup of one entry of the terminal's framed lists (pause reasons, non-productive
// activities, other functions): a frame in `colour` ("Orange" or "DodgerBlue") around the
// label column (`label`, then "Observações:") and the values column (the title, then the
// observation in smaller type). The title and observation are trimmed and escaped, so that a
// description holding an apostrophe, "<" or "&" shows as typed instead of breaking the item.
QString list_item_markup(const QString& label, const QString& colour, const QString& title, const QString& observation);

// The frame colour of the entry at `position` (counted from 1) in the lists whose frames
// alternate: "DodgerBlue" for odd positions, "Orange" for even ones.
QString alternating_border_colour(int position);

// A list box whose items are markup texts (Markup.h), drawn as they describe. Items stay in the
// order they were added: the screens keep their entries' keys by list position.
class MarkupList : public QListWidget
{
    Q_OBJECT

public:
    explicit MarkupList(QWidget* parent = nullptr);
    ~MarkupList() override;

    void add_item(const QString& markup);
    // The selected item's position; -1 when none is selected.
    int list_index() const;
};

} // namespace platform::ui
