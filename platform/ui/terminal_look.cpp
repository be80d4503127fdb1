/*
 * Builds the terminal's screens. Helpers turn twip rectangles into pixels and create labels,
 * buttons, fields and panels in the terminal's font and colours. Keyboard behaviour for lists and
 * dialogs is installed as event filters or delegates parented to the widget they serve, so each
 * goes away with that widget. mark_focus sets one style sheet on a screen and adds a single
 * FocusMarks overlay, which follows the application's focus changes: it restyles scroll areas that
 * gain or lose focus and frames a focused radio button or check box from outside.
 * apply_dialog_look tags a dialog with a property that over_terminal later looks for up the chain
 * of owning windows.
 */
#include "platform/ui/terminal_look.h"

#include "platform/ui/OptionButton.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QWidget>

namespace platform::ui {

namespace {

class ArrowSelects : public QObject
{
public:
    // Parented to the view, so the filter is deleted with it and the stored reference stays valid
    // for the filter's whole life.
    explicit ArrowSelects(QAbstractItemView& view)
        : QObject(&view)
        , m_view(view)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Consumes the key press only when select_on_arrow picked a row; every other event reaches
        // the view's own handling, and so do arrow keys once a row is selected.
        return watched == &m_view && event->type() == QEvent::KeyPress
            && select_on_arrow(m_view, *static_cast<QKeyEvent*>(event));
    }

private:
    QAbstractItemView& m_view;
};

// The plain delegate, without the frame it draws around the current row when that row is not
// selected.
class SelectedOnlyDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Runs the base setup first, then drops HasFocus from any unselected item, so the style draws
    // its current-row frame only on a row that is also selected; selected rows keep both states.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!(option->state & QStyle::State_Selected))
            option->state &= ~QStyle::State_HasFocus;
    }
};

// The focus frame of the choices (radio buttons and check boxes), drawn around the control
// rather than on it: the choices are only as tall as their labels, and a frame inside them
// would cover their text. It also keeps the frames of the screen's scroll areas (multi-line
// fields, lists, grids) as wide as their style asks: such a control takes its frame's width
// once, when polished, and would keep the unfocused width under the wider focused frame.
class FocusMarks : public QWidget
{
public:
    // Thickness in pixels of each painted band; with kGap the frame sits kWidth + kGap pixels
    // outside the control on every side.
    static constexpr int kWidth = 4;
    // The room left between the control and its frame.
    static constexpr int kGap = 1;
    // The object name mark_focus searches for among the screen's direct children, so a screen
    // never gets a second overlay.
    static inline const QString kName = QStringLiteral("focusMarks");

    // A child of the screen, so parentWidget() is the screen in every later call. It ignores mouse
    // clicks, which pass to the control beneath, takes no focus itself, and stays hidden until a
    // radio button or check box on the screen gains focus.
    explicit FocusMarks(QWidget& screen)
        : QWidget(&screen)
    {
        setObjectName(kName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
        connect(qApp, &QApplication::focusChanged, this, &FocusMarks::focus_changed);
    }

protected:
    // Watches only the current target: a move or resize re-places the frame, and hiding the target
    // hides it. Returning false lets every event go on to the target unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_target) {
            if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
                place();
            else if (event->type() == QEvent::Hide)
                hide();
        }
        return false;
    }

    // Paints four bands kWidth pixels thick along the edges, overlapping at the corners; the
    // middle is left unpainted, so the control and the kGap strip around it stay visible.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect all = rect();
        const QColor mark = kFocusMark;
        painter.fillRect(QRect(all.left(), all.top(), all.width(), kWidth), mark);
        painter.fillRect(QRect(all.left(), all.bottom() - kWidth + 1, all.width(), kWidth), mark);
        painter.fillRect(QRect(all.left(), all.top(), kWidth, all.height()), mark);
        painter.fillRect(QRect(all.right() - kWidth + 1, all.top(), kWidth, all.height()), mark);
    }

private:
    // True for a widget inside the screen at any depth; false for null and for widgets in a
    // separate window.
    bool on_screen(const QWidget* widget) const { return widget && parentWidget()->isAncestorOf(widget); }

    // Connected to the application-wide signal, so every focus change anywhere arrives here and
    // on_screen filters out other screens' widgets.
    void focus_changed(QWidget* old, QWidget* now)
    {
        // Both the scroll area losing focus and the one gaining it get a StyleChange, so each
        // re-reads its frame width for its new state instead of keeping the width it took when
        // polished.
        for (QWidget* widget : { old, now })
            if (on_screen(widget) && qobject_cast<QAbstractScrollArea*>(widget)) {
                QEvent restyle(QEvent::StyleChange);
                QCoreApplication::sendEvent(widget, &restyle);
            }
        // The old target is released first. Because it is a QPointer, it is null here if that
        // control was destroyed, and then no filter is removed.
        if (m_target)
            m_target->removeEventFilter(this);
        // Only a radio button or check box on this screen becomes the target; focus on anything
        // else, or in another window, hides the frame.
        m_target
            = on_screen(now) && (qobject_cast<QRadioButton*>(now) || qobject_cast<QCheckBox*>(now)) ? now : nullptr;
        if (!m_target) {
            hide();
            return;
        }
        // The filter goes on before place() so later moves and resizes follow. raise() puts the
        // overlay above the screen's other children, including any created after it.
        m_target->installEventFilter(this);
        place();
        raise();
        show();
    }

    void place()
    {
        // Grows the target's rectangle, mapped into screen coordinates, by kWidth + kGap on each
        // side. Example: a check box at (100, 40) of 120 x 20 gives a frame at (95, 35) of 130 x
        // 30, with bands 4 pixels wide and 1 pixel left clear.
        const int out = kWidth + kGap;
        setGeometry(
            QRect(m_target->mapTo(parentWidget(), QPoint(0, 0)), m_target->size()).adjusted(-out, -out, out, out));
    }

    // A guarded pointer, so a destroyed control leaves null rather than a dangling target.
    QPointer<QWidget> m_target;
};

class EscapeKeepsOpen : public QObject
{
public:
    using QObject::QObject;

protected:
    // Returning true consumes the Esc press before the dialog's own key handling, which would
    // otherwise close it; other keys, and events aimed at child widgets, pass untouched.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The dialog only sees the Esc its fields left alone.
        return watched == parent() && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    }
};

} // namespace

void escape_keeps_open(QWidget& dialog)
{
    // The filter is parented to the dialog, which deletes it.
    dialog.installEventFilter(new EscapeKeepsOpen(&dialog));
}

// Forward keys pick row 0 and back keys the last row under the view's root, in column 0; the row
// is selected whole and made current. It returns false and does nothing for other keys, for a view
// without a model or selection model, for a view that already has any selection, and for an empty
// model. Example: with 5 rows, Up or End selects row 4.
bool select_on_arrow(QAbstractItemView& view, const QKeyEvent& event)
{
    const int key = event.key();
    const bool forward = key == Qt::Key_Down || key == Qt::Key_PageDown || key == Qt::Key_Home;
    const bool back = key == Qt::Key_Up || key == Qt::Key_PageUp || key == Qt::Key_End;
    QItemSelectionModel* selection = view.selectionModel();
    const QAbstractItemModel* model = view.model();
    if ((!forward && !back) || !selection || !model || selection->hasSelection())
        return false;
    const int rows = model->rowCount(view.rootIndex());
    if (rows == 0)
        return false;
    const QModelIndex row = model->index(forward ? 0 : rows - 1, 0, view.rootIndex());
    selection->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Brings the chosen row into view when the list is scrolled elsewhere.
    view.scrollTo(row);
    return true;
}

void arrow_selects(QAbstractItemView& view)
{
    // The filter is parented to the view and is deleted with it.
    view.installEventFilter(new ArrowSelects(view));
}

void frame_selected_only(QAbstractItemView& view)
{
    view.setItemDelegate(new SelectedOnlyDelegate(&view));
}

// Converts each value separately, truncating: left 1000 and width 1000 give 66 and 66 pixels, so
// the right edge lands at 132 although px(2000) is 133.
QRect px_rect(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

// Red is the low byte, green the next and blue the third; the top byte is ignored. Example:
// 0x00FF0000 gives blue 255 with red and green 0.
QColor bgr(quint32 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QString terminal_font_family()
{
    // Tahoma where it is installed; otherwise the sans that scripts/install-deps brings, so
    // the screens look alike on every machine.
    static const QString family = [] {
        // The family is chosen on the first call and kept for the process, so fonts installed
        // later are not seen. The names are tried in the listed order, and Sans Serif is the
        // fallback.
        const QStringList families = QFontDatabase::families();
        for (const QString& wanted :
             { QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans") })
            if (families.contains(wanted))
                return wanted;
        return QStringLiteral("Sans Serif");
    }();
    return family;
}

// Callers that leave out bold get bold type, since the header defaults it to true.
QFont terminal_font(double points, bool bold)
{
    QFont font(terminal_font_family());
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

namespace {
const char* const kTerminalLook = "terminal_look";
}

void apply_dialog_look(QWidget& dialog, int width_twips, int height_twips)
{
    // over_terminal looks for this property on this window and on the windows above it.
    dialog.setProperty(kTerminalLook, true);
    // Qt::Tool keeps the dialog off the task bar and FramelessWindowHint drops the title bar.
    // setWindowFlags hides a widget that is already shown, so this belongs before the dialog is
    // shown.
    dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::Tool);
    dialog.setFixedSize(px(width_twips), px(height_twips));
    // Without autoFillBackground, the Window colour set below would not be painted behind the
    // dialog's children.
    dialog.setAutoFillBackground(true);
    QPalette palette = dialog.palette();
    palette.setColor(QPalette::Window, kDialogBack);
    dialog.setPalette(palette);
}

bool over_terminal(const QWidget* owner)
{
    // Starts at the owner's window and climbs to the window of each window's parent widget,
    // returning true at the first one carrying the property. A null owner, or a chain with no such
    // window, gives false. Example: a box owned by a field of a dialog shown over the main window
    // checks the dialog first, then the main window.
    for (const QWidget* w = owner ? owner->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w->property(kTerminalLook).toBool())
            return true;
    return false;
}

QWidget* add_frame_strip(QWidget& parent, int index, int left, int top, int width, int height)
{
    auto* strip = new QWidget(&parent);
    // The index only forms the object name; nothing here checks that it is unique.
    strip->setObjectName(QStringLiteral("picLabel_%1").arg(index));
    strip->setGeometry(px_rect(left, top, width, height));
    strip->setAutoFillBackground(true);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, kFrameStrip);
    strip->setPalette(palette);
    return strip;
}

QLabel* add_label(QWidget& parent, const QString& name, const QRect& twips, const QString& text, double points,
                  bool bold)
{
    auto* label = new QLabel(text, &parent);
    label->setObjectName(name);
    // Word wrap with top alignment lets a long message run down over several lines from the top of
    // its rectangle.
    label->setGeometry(px_rect(twips));
    label->setFont(terminal_font(points, bold));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Messages are the program's own texts and database values: never markup.
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

QPushButton* add_button(QWidget& parent, const QString& name, const QRect& twips, const QString& caption, double points)
{
    auto* button = new QPushButton(caption, &parent);
    button->setObjectName(name);
    button->setGeometry(px_rect(twips));
    button->setFont(terminal_font(points, true));
    // With autoDefault off, Enter in a dialog does not press whichever of these buttons last had
    // the focus.
    button->setAutoDefault(false);
    return button;
}

QRect px_rect(const QRect& twips)
{
    return px_rect(twips.left(), twips.top(), twips.width(), twips.height());
}

void paint_background(QWidget& widget, const QColor& colour)
{
    widget.setAutoFillBackground(true);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    widget.setPalette(palette);
}

void paint_text(QWidget& widget, const QColor& colour)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    widget.setPalette(palette);
}

QGroupBox* add_group(QWidget& parent, const QString& name, const QString& title, const QRect& twips)
{
    auto* group = new QGroupBox(title, &parent);
    if (!name.isEmpty())
        group->setObjectName(name);
    group->setGeometry(px_rect(twips));
    // Group titles use a fixed 9.75-point bold type.
    group->setFont(terminal_font(9.75));
    return group;
}

QLabel* add_caption(QWidget& parent, const QString& name, const QString& text, const QRect& twips, const QFont& font,
                    Qt::Alignment alignment)
{
    auto* label = new QLabel(text, &parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    label->setGeometry(px_rect(twips));
    label->setFont(font);
    label->setAlignment(alignment);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* add_panel(QWidget& parent, const QString& name, const QRect& twips, double points)
{
    auto* panel = new QLabel(&parent);
    panel->setObjectName(name);
    panel->setGeometry(px_rect(twips));
    panel->setFont(terminal_font(points));
    // A sunken one-pixel panel, its text indented 4 pixels from the left edge and filled with
    // kPanelBack through paint_background.
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    panel->setIndent(4);
    panel->setTextFormat(Qt::PlainText);
    paint_background(*panel, kPanelBack);
    return panel;
}

QLineEdit* add_field(QWidget& parent, const QString& name, const QRect& twips, double points)
{
    auto* field = new QLineEdit(&parent);
    field->setObjectName(name);
    field->setGeometry(px_rect(twips));
    field->setFont(terminal_font(points));
    return field;
}

OptionButton* add_option(QWidget& parent, const QString& name, const QString& caption, const QRect& twips,
                         double points)
{
    auto* option = new OptionButton(caption, &parent);
    option->setObjectName(name);
    option->setGeometry(px_rect(twips));
    option->setFont(terminal_font(points));
    return option;
}

QLabel* add_alert_line(QWidget& parent, const QString& name, const QRect& twips)
{
    auto* line = new QLabel(&parent);
    line->setObjectName(name);
    line->setGeometry(px_rect(twips));
    // Alert lines use a fixed 15.75-point bold type, centred both ways and wrapped.
    line->setFont(terminal_font(15.75));
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    line->setTextFormat(Qt::PlainText);
    paint_text(*line, kAlertRed);
    return line;
}

// Only the push-button focus rules, with %1 replaced by the mark's #rrggbb name; the second rule
// gives checked buttons the same 5-pixel frame when they have the focus.
QString focus_mark_rules()
{
    return QStringLiteral("QPushButton:focus { border: 5px solid %1; }"
                          "QPushButton:checked:focus { border: 5px solid %1; }")
        .arg(kFocusMark.name());
}

// Replaces any style sheet the screen had, and the rules cascade to every child widget. Focused
// push buttons get a 5-pixel frame and other focused controls 4 pixels, against a 2-pixel resting
// border; a focused line edit drops its padding from 1 pixel to 0 as its border grows.
void mark_focus(QWidget& screen)
{
    const QString mark = kFocusMark.name();
    screen.setStyleSheet(
        QStringLiteral("QPushButton { color: black; background: #ECECEC; border: 2px solid #5A5A5A; "
                       "border-radius: 4px; }"
                       "QPushButton:pressed { background: #C8C8C8; }"
                       "QPushButton:disabled { color: #8A8A8A; }"
                       "QPushButton:focus { border: 5px solid %1; background: #FFF6D5; }"
                       "QLineEdit { border: 2px solid #5A5A5A; background: white; color: black; padding: 1px; }"
                       "QLineEdit:focus { border: 4px solid %1; padding: 0px; }"
                       "QLineEdit:disabled { background: #E4E4E4; }"
                       "QAbstractItemView { border: 2px solid #5A5A5A; }"
                       "QAbstractItemView:focus { border: 4px solid %1; }"
                       "QTextEdit, QPlainTextEdit { border: 2px solid #5A5A5A; }"
                       "QTextEdit:focus, QPlainTextEdit:focus { border: 4px solid %1; }"
                       "QComboBox:focus { border: 4px solid %1; }")
            .arg(mark));
    // A screen marked twice keeps one frame.
    if (!screen.findChild<QWidget*>(FocusMarks::kName, Qt::FindDirectChildrenOnly))
        new FocusMarks(screen);
}

} // namespace platform::ui
