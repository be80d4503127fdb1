#pragma once

class QWidget;

namespace mod_Coletor {

// Places a window in the middle of the screen it is on (integer halves, as the suite's
// dialogs are placed); a window larger than the screen gets a negative position.
void Centralizar_Form(QWidget* form);

} // namespace mod_Coletor
