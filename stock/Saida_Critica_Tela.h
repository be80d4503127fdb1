#pragma once

#include <functional>

namespace stock {

// Installs the terminal's critical exit of the kardex recalculation: the message box with the
// critical icon, an OK button and the system's title, then the end of the program (`encerrar`,
// by default the immediate end of the process with status 1).
void instalar_saida_critica_da_tela(std::function<void()> encerrar = {});

} // namespace stock
