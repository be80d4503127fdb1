#pragma once

#include <QPixmap>
#include <QVariant>

class QWidget;

namespace platform::ui {

class ReportGrid;

// What the terminal's dialogs share beyond the terminal look, for every screen that opens
// over the terminal's main window.

// The picture the main screen keeps in picLogo_Watermark, which the terminal's grids show
// faintly behind their rows; a null picture when the main screen is not open.
QPixmap main_watermark();

// The look of a dialog's grid over the main screen's watermark, with its text and caption sizes.
void dialog_grid_look(ReportGrid& grid, double text_pt, double caption_pt);

// The four strips that frame a dialog of the given size, in twips.
void frame_dialog(QWidget& dialog, int width_twips, int height_twips);

// The hourglass pointer for the life of the object, whatever way the work ends.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// An item of the first selected row's record; Empty when no row with a record is selected.
QVariant selected_value(ReportGrid& grid, int item);

} // namespace platform::ui
