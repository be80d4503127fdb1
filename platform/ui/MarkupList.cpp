/*
 * Builds the markup of one framed list entry and shows such texts in a list widget. Each item's
 * display text is the markup itself; MarkupDelegate reads it back, parses it into a MarkupDocument
 * through a cache keyed by that text, and uses the document both to size the row and to paint it
 * with the row's font as base. The constructor fixes the list settings this relies on: one
 * selection, no editing, no sorting and rows of differing height.
 */
#include "platform/ui/MarkupList.h"

#include "platform/ui/Markup.h"
#include "platform/ui/terminal_look.h"

#include <QHash>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QtMath>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace platform::ui {

namespace {

// The values go into attributes quoted with apostrophes.
QString escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // The apostrophe matters most because values sit inside '...' quotes; a title such as 5 <
        // 6's becomes 5 &lt; 6&apos;s.
        switch (c.unicode()) {
        case '&':
            out += u"&amp;"_s;
            break;
        case '<':
            out += u"&lt;"_s;
            break;
        case '>':
            out += u"&gt;"_s;
            break;
        case '\'':
            out += u"&apos;"_s;
            break;
        case '"':
            out += u"&quot;"_s;
            break;
        default:
            // Control characters have no place in markup; a blank stands in for them.
            out += c.unicode() < 0x20 ? QChar(u' ') : c;
        }
    }
    return out;
}

class MarkupDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The selection is a translucent shade laid under the markup, so the frame and texts stay
    // readable over it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        if (option.state & QStyle::State_Selected) {
            QColor shade = option.palette.highlight().color();
            shade.setAlpha(70);
            painter->fillRect(option.rect, shade);
        }
        document(index).paint(*painter, option.rect, option.font);
        painter->restore();
    }

    // Height is the markup's measured height rounded up, plus one pixel.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The width is the list's: items take the whole line and a long title shortens.
        return QSize(0, qCeil(document(index).size(option.font).height()) + 1);
    }

    void forget() { m_cache.clear(); }

private:
    // Parses each distinct markup text once. The cache is emptied whole once it holds more than
    // 512 entries, so the reference returned must be used before the next lookup.
    const MarkupDocument& document(const QModelIndex& index) const
    {
        const QString markup = index.data(Qt::DisplayRole).toString();
        auto found = m_cache.constFind(markup);
        if (found == m_cache.cend()) {
            if (m_cache.size() > 512)
                m_cache.clear();
            found = m_cache.insert(markup, std::make_shared<MarkupDocument>(markup));
        }
        return **found;
    }

    // Mutable because the const paint and sizeHint fill it.
    mutable QHash<QString, std::shared_ptr<MarkupDocument>> m_cache;
};

} // namespace

// Only the four arguments are escaped; the rest is fixed markup. Column 0 holds the bold navy
// labels right-aligned and the star column 1 holds the values, so a long title is shortened with
// an ellipsis to fit the row.
QString list_item_markup(const QString& label, const QString& colour, const QString& title, const QString& observation)
{
    // Built piece by piece rather than by replacing placeholders, so that a title that happens
    // to contain a placeholder's text is shown as it is.
    return u"<Border BorderThickness='2' BorderBrush='"_s + escaped(colour) + u"' Margin='0, 2, 0, 2' Padding='3'>"_s
        + u"    <StackPanel Orientation='Horizontal'>"_s + u"        <Border Width='32' Height='32'/>"_s
        + u"        <Grid>"_s + u"            <Grid.ColumnDefinitions>"_s
        + u"                <ColumnDefinition Width='Auto'/>"_s + u"                <ColumnDefinition Width='*'/>"_s
        + u"            </Grid.ColumnDefinitions>"_s + u"            <Grid.RowDefinitions>"_s
        + u"                <RowDefinition/><RowDefinition/>"_s + u"            </Grid.RowDefinitions>"_s
        + u"            <TextBlock TextAlignment='Right' FontWeight='Bold' Foreground='Navy' FontSize='14' Text='"_s
        + escaped(label) + u"'/>"_s
        + u"            <TextBlock TextAlignment='Right' Grid.Row='1' FontWeight='Bold' Foreground='Navy' FontSize='14' Text='Observações:'/>"_s
        + u"            <TextBlock Margin='6, 0, 0, 0' Grid.Column='1' FontWeight='Bold' FontSize='14' Text='"_s
        + escaped(title.trimmed()) + u"'/>"_s
        + u"            <TextBlock Margin='6, 0, 0, 0'  Grid.Column='1' Grid.Row='1' FontSize='13' FontFamily='Tahoma' Text='"_s
        + escaped(observation.trimmed()) + u"'/>"_s + u"        </Grid>"_s + u"    </StackPanel>"_s + u"</Border>"_s;
}

QString alternating_border_colour(int position)
{
    return position % 2 == 0 ? u"Orange"_s : u"DodgerBlue"_s;
}

MarkupList::MarkupList(QWidget* parent)
    : QListWidget(parent)
{
    // The list is the delegate's parent and so owns it.
    setItemDelegate(new MarkupDelegate(this));
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Items hold markup, not text to edit, so in-place editing stays off.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each item takes the whole width, and its height from its markup.
    setResizeMode(QListView::Adjust);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows differ in height, so each item's size hint is asked for separately.
    setUniformItemSizes(false);
    arrow_selects(*this);
}

MarkupList::~MarkupList() = default;

void MarkupList::add_item(const QString& markup)
{
    addItem(markup);
}

// With single selection the first selected item is the only one; row gives its position in the
// order items were added.
int MarkupList::list_index() const
{
    const QList<QListWidgetItem*> chosen = selectedItems();
    return chosen.isEmpty() ? -1 : row(chosen.first());
}

} // namespace platform::ui
