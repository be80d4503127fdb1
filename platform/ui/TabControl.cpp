/*
 * Lays out a row of styled push buttons, one per tab, over a stack of pages. add_tab parents and
 * hides the page, then wires the button's click to the tab_clicked signal with the tab's index. It
 * lays out the row again after each add, and resizeEvent does the same on every resize. select
 * sets which page is visible and toggles each button's "selected" property, which drives the style
 * sheet. m_items keeps buttons and pages paired by index, and m_selected remembers the last valid
 * selection.
 */
#include "platform/ui/TabControl.h"

#include "platform/ui/terminal_look.h"

#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>

namespace platform::ui {

namespace {

// Selected items join their page (same colour, no line between them); the others stand back.
const QString kItemStyle
    = QStringLiteral("QPushButton { border: 1px solid #5a6e8c; border-bottom: none; border-top-left-radius: 5px;"
                     " border-top-right-radius: 5px; background: #b9c8dc; color: black; margin-top: 3px; }"
                     "QPushButton[selected=\"true\"] { background: palette(window); margin-top: 0px; }"
                     "QPushButton:disabled { color: #8a8a8a; background: #c8ccd2; }");

} // namespace

TabControl::TabControl(QWidget* parent)
    : QWidget(parent)
{
}

TabControl::~TabControl() = default;

int TabControl::add_tab(const QString& caption, QWidget* page)
{
    const int index = count();
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QStringLiteral("tab_%1").arg(index));
    button->setFont(terminal_font(9.75));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    button->setStyleSheet(kItemStyle);
    button->setProperty("selected", false);
    page->setParent(this);
    page->hide();
    m_items.append({ button, page });
    // The index is captured by value, so each button always reports the position it was added at.
    connect(button, &QPushButton::clicked, this, [this, index] { emit tab_clicked(index); });
    place_items();
    return index;
}

QString TabControl::caption(int index) const
{
    // QList::value returns a default Item with a null button for an out-of-range index, so a bad
    // index yields an empty string instead of an assertion.
    return m_items.value(index).button ? m_items[index].button->text() : QString();
}

QWidget* TabControl::page(int index) const
{
    return m_items.value(index).page;
}

QPushButton* TabControl::item_button(int index) const
{
    return m_items.value(index).button;
}

void TabControl::set_tab_enabled(int index, bool enabled)
{
    if (QPushButton* button = item_button(index))
        button->setEnabled(enabled);
}

bool TabControl::tab_enabled(int index) const
{
    const QPushButton* button = item_button(index);
    return button && button->isEnabled();
}

void TabControl::select(int index)
{
    // An out-of-range index changes nothing, and m_selected keeps its previous value.
    if (index < 0 || index >= count())
        return;
    m_selected = index;
    for (int i = 0; i < count(); ++i) {
        const bool on = i == index;
        m_items[i].page->setVisible(on);
        QPushButton* button = m_items[i].button;
        button->setProperty("selected", on);
        // The property takes part in the style sheet only after a re-polish.
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
    // Lifts the selected button above its sibling widgets in the stacking order.
    m_items[index].button->raise();
}

void TabControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place_items();
}

void TabControl::place_items()
{
    if (m_items.isEmpty())
        return;
    // Each item gets its caption's width, and the row's spare width is shared equally, so a
    // long caption is not cut while short ones stay wide; the last item takes the remainder.
    const int n = count();
    QList<int> widths;
    int total = 0;
    for (const Item& item : m_items) {
        const int w = item.button->fontMetrics().horizontalAdvance(item.button->text()) + 16;
        widths << w;
        total += w;
    }
    // For example, a width of 400 and item widths 60, 80 and 100 (total 240) give spare = 160 / 3
    // = 53. When the row is too narrow, spare is negative.
    const int spare = (width() - total) / n;
    int left = 0;
    for (int i = 0; i < n; ++i) {
        // With the example above, the widths are 113, 133, and 400 - 246 = 154 for the last item,
        // which absorbs the division's remainder. The max keeps narrowed items at least 1 pixel
        // wide.
        const int w = i == n - 1 ? width() - left : std::max(widths[i] + spare, 1);
        m_items[i].button->setGeometry(left, 0, w, kStripHeight);
        // Every page gets the full area below the strip, shown or not, so select only has to
        // toggle visibility.
        m_items[i].page->setGeometry(0, kStripHeight, width(), height() - kStripHeight);
        left += w;
    }
}

} // namespace platform::ui
