#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QAbstractItemView;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace platform::ui {

class OptionButton;

// The terminal's screens are laid out in twips, as the suite designs them: 15 twips a pixel.
constexpr int kTwipsPerPixel = 15;
constexpr int px(int twips)
{
    return twips / kTwipsPerPixel;
}
QRect px_rect(int left, int top, int width, int height);
QRect px_rect(const QRect& twips);

// A colour written the suite's way, &H00BBGGRR.
QColor bgr(quint32 value);

inline const QColor kDialogBack = bgr(0x956B26); // the dialogs' blue
inline const QColor kFrameStrip = bgr(0xFFDBBF); // the strips framing them

// The terminal's type: a Tahoma-like bold sans of the given size in points.
QString terminal_font_family();
QFont terminal_font(double points, bool bold = true);

// A borderless, centred dialog in the terminal's colours, not shown in the task bar, sized
// in twips.
void apply_dialog_look(QWidget& dialog, int width_twips, int height_twips);

// Whether a box owned by the widget shows over the terminal: the owner's window, or a window
// it is shown over, wears the dialog look above. A box over the back office keeps its own look.
bool over_terminal(const QWidget* owner);

// One framing strip (`picLabel`), placed in twips.
QWidget* add_frame_strip(QWidget& parent, int index, int left, int top, int width, int height);

// A white caption label (`lbl...`) placed in twips.
QLabel* add_label(QWidget& parent, const QString& name, const QRect& twips, const QString& text, double points,
                  bool bold = true);

// A large push button (`cmd...`) placed in twips.
QPushButton* add_button(QWidget& parent, const QString& name, const QRect& twips, const QString& caption,
                        double points);

// ---- the main window's controls, placed in twips -----------------------------------------------

inline const QColor kScreenBack = bgr(0xD6AA88); // the main window's background
inline const QColor kAlertRed = bgr(0x0000C0); // alert lines and the operator's name
inline const QColor kPanelBack = QColor(0xF4, 0xF7, 0xFB); // text panels and the title band

// Fills a widget's background with the colour.
void paint_background(QWidget& widget, const QColor& colour);
// Writes a label's text in the colour.
void paint_text(QWidget& widget, const QColor& colour);

// A titled group box; an empty name leaves it unnamed.
QGroupBox* add_group(QWidget& parent, const QString& name, const QString& title, const QRect& twips);

// A caption beside a panel, plain text, right-aligned unless told.
QLabel* add_caption(QWidget& parent, const QString& name, const QString& text, const QRect& twips, const QFont& font,
                    Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter);

// A sunken text panel the program fills, plain text.
QLabel* add_panel(QWidget& parent, const QString& name, const QRect& twips, double points = 11.25);

// A large entry field for scans and badges.
QLineEdit* add_field(QWidget& parent, const QString& name, const QRect& twips, double points = 20.25);

// A push-style option button.
OptionButton* add_option(QWidget& parent, const QString& name, const QString& caption, const QRect& twips,
                         double points);

// A red, centred, wrapping alert line.
QLabel* add_alert_line(QWidget& parent, const QString& name, const QRect& twips);

// The mark of the control that has the keyboard focus, alike on every screen of a terminal
// driven by keyboard alone: a wide amber frame, which the style's own dotted mark is not beside
// the dialogs' blue.
inline const QColor kFocusMark = QColor(0xFF, 0xC0, 0x00);
QString focus_mark_rules();

// Gives the push buttons, entry fields (one-line and multi-line) and lists of a screen a plain
// look with the focus mark on the one that has the keyboard focus, and frames its radio buttons
// and check boxes from outside when they have it. The option buttons carry the mark themselves.
void mark_focus(QWidget& screen);

// Makes a list worked by keys as the operator expects: while no row is selected, the first
// arrow key selects one (Down, Page Down and Home the first row; Up, Page Up and End the last)
// instead of moving past the row the view made current on its own.
void arrow_selects(QAbstractItemView& view);
// The same for a view that handles its keys itself: true when the key selected a row.
bool select_on_arrow(QAbstractItemView& view, const QKeyEvent& key);

// Gives a list drawn by the plain delegate one that frames the current row only while it is
// selected: on a terminal that frame reads as a choice.
void frame_selected_only(QAbstractItemView& view);

// Esc no longer closes the dialog by itself (Qt's default): it goes back only where one of the
// dialog's own fields gives it that role, so a dialog worked with its buttons stays open.
void escape_keeps_open(QWidget& dialog);

} // namespace platform::ui
