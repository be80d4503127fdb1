/*
 * Helpers shared by the terminal's dialogs: finding the main window's watermark, styling a
 * dialog's grid, framing a dialog with four strips, showing the wait cursor for the lifetime of a
 * scope, and reading a value from a grid's first selected row.
 */
#include "platform/ui/dialog_look.h"

#include "platform/ui/ReportGrid.h"
#include "platform/ui/ReportRecord.h"
#include "platform/ui/terminal_look.h"

#include <QApplication>
#include <QLabel>

namespace platform::ui {

QPixmap main_watermark()
{
    // The first top-level window named frmPrincipal that has the logo label supplies the picture.
    // Otherwise a null pixmap is returned.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QStringLiteral("frmPrincipal"))
            if (auto* logo = window->findChild<QLabel*>(QStringLiteral("picLogo_Watermark")))
                return logo->pixmap();
    return {};
}

void dialog_grid_look(ReportGrid& grid, double text_pt, double caption_pt)
{
    grid.set_watermark(main_watermark(), 20);
    grid.set_grid_style(2);
    grid.set_paint_style(4);
    grid.set_text_font_size(text_pt);
    grid.set_caption_font_size(caption_pt);
}

void frame_dialog(QWidget& dialog, int width_twips, int height_twips)
{
    // Two vertical strips 60 twips in from the top and bottom edges, then two horizontal ones
    // inset 180 twips. For example, a width of 4800 puts the second strip at 4605, ending 60 twips
    // before the right edge.
    add_frame_strip(dialog, 0, 60, 60, 135, height_twips - 120);
    add_frame_strip(dialog, 1, width_twips - 195, 60, 135, height_twips - 120);
    add_frame_strip(dialog, 2, 180, height_twips - 195, width_twips - 360, 135);
    add_frame_strip(dialog, 3, 180, 60, width_twips - 360, 135);
}

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

QVariant selected_value(ReportGrid& grid, int item)
{
    // The count is checked first, so row(0) is only asked for when a row is selected.
    if (grid.selected_rows().count() == 0)
        return {};
    const ReportRow* row = grid.selected_rows().row(0);
    if (!row || !row->record() || !row->record()->item(item))
        return {};
    return row->record()->item(item)->value();
}

} // namespace platform::ui
