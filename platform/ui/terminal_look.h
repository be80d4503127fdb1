#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace platform::ui {

// The terminal's screens are laid out in twips, as the suite designs them: 15 twips a pixel.
constexpr int kTwipsPerPixel = 15;
constexpr int px(int twips)
{
    return twips / kTwipsPerPixel;
}
QRect px_rect(int left, int top, int width, int height);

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

// One framing strip (`picLabel`), placed in twips.
QWidget* add_frame_strip(QWidget& parent, int index, int left, int top, int width, int height);

// A white caption label (`lbl...`) placed in twips.
QLabel* add_label(QWidget& parent, const QString& name, const QRect& twips, const QString& text, double points,
                  bool bold = true);

// A large push button (`cmd...`) placed in twips.
QPushButton* add_button(QWidget& parent, const QString& name, const QRect& twips, const QString& caption,
                        double points);

// Gives the dialog's push buttons a plain look with a clear mark on the one that has the
// keyboard focus, for a terminal driven by keyboard alone; the style's own mark is too faint
// on the dialogs' blue.
void mark_button_focus(QWidget& dialog);

} // namespace platform::ui
