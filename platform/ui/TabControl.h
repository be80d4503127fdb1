#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QPushButton;

namespace platform::ui {

// A row of tab items over a stack of pages, as the terminal's main screen uses it. A click on
// an item never changes the page by itself: the control only reports the click, and the screen
// decides which page to select (the main screen maps each item to its function key). An item
// that is switched off is shown greyed and does not report clicks.
class TabControl : public QWidget
{
    Q_OBJECT

public:
    explicit TabControl(QWidget* parent = nullptr);
    ~TabControl() override;

    // Adds an item with its page; returns its index. The control takes the page.
    int add_tab(const QString& caption, QWidget* page);

    int count() const { return int(m_items.size()); }
    QString caption(int index) const;
    QWidget* page(int index) const;
    QPushButton* item_button(int index) const;

    void set_tab_enabled(int index, bool enabled);
    bool tab_enabled(int index) const;

    // Shows the page of the item and marks the item as selected.
    void select(int index);
    int selected() const { return m_selected; }

    // Height of the row of items, in pixels.
    static constexpr int kStripHeight = 30;

signals:
    void tab_clicked(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place_items();

    struct Item
    {
        QPushButton* button = nullptr;
        QWidget* page = nullptr;
    };
    QList<Item> m_items;
    int m_selected = -1;
};

} // namespace platform::ui
