#pragma once

#include <QPixmap>
#include <QVariant>
#include <functional>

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

// Runs what an event of an open dialog asks of the database (a list reloaded as the operator
// types): a failure shows the error box and leaves the dialog open with the list it had,
// instead of escaping through the dialog's event loop.
void no_evento(const std::function<void()>& acao);

// The hourglass pointer for the life of the object, whatever way the work ends.
class Ampulheta
{
public:
    Ampulheta();
    ~Ampulheta();
    Ampulheta(const Ampulheta&) = delete;
    Ampulheta& operator=(const Ampulheta&) = delete;
};

// An item of the first selected row's record; Empty when no row with a record is selected.
QVariant valor_selecionado(platform::ui::ReportGrid& grade, int item);

} // namespace terminal
