#pragma once

#include "platform/ui/dialog_look.h"

#include <functional>

// What the terminal's dialogs share beyond the terminal look; the look itself lives in
// platform::ui, so that screens of other subsystems opened over the terminal share it.
namespace terminal {

inline QPixmap marca_dagua()
{
    return platform::ui::main_watermark();
}

inline void aparencia_grade(platform::ui::ReportGrid& grade, double texto_pt, double titulo_pt)
{
    platform::ui::dialog_grid_look(grade, texto_pt, titulo_pt);
}

inline void emoldurar(QWidget& dialogo, int largura, int altura)
{
    platform::ui::frame_dialog(dialogo, largura, altura);
}

// Runs what an event of an open dialog asks of the database (a list reloaded as the operator
// types): a failure shows the error box and leaves the dialog open with the list it had,
// instead of escaping through the dialog's event loop.
void no_evento(const std::function<void()>& acao);

using Ampulheta = platform::ui::WaitCursor;

inline QVariant valor_selecionado(platform::ui::ReportGrid& grade, int item)
{
    return platform::ui::selected_value(grade, item);
}

} // namespace terminal
