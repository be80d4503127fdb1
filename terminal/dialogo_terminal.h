#pragma once

#include <QPixmap>
#include <QVariant>

class QWidget;

namespace platform::ui {
class ReportGrid;
} // namespace platform::ui

// What the terminal's dialogs share beyond the terminal look.
namespace terminal {

// The picture the main screen keeps in picLogo_Watermark, which the terminal's grids show
// faintly behind their rows; a null picture when the main screen is not open.
QPixmap marca_dagua();

// The look of a dialog's grid over the main screen's watermark, with its text and caption sizes.
void aparencia_grade(platform::ui::ReportGrid& grade, double texto_pt, double titulo_pt);

// The four strips that frame a dialog of the given size, in twips.
void emoldurar(QWidget& dialogo, int largura, int altura);

// An item of the first selected row's record; Empty when no row with a record is selected.
QVariant valor_selecionado(platform::ui::ReportGrid& grade, int item);

} // namespace terminal
