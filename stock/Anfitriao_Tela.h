#pragma once

namespace stock {

// Installs the screens' stock host: warnings and Yes/No questions in message boxes with the
// system's title, the hourglass, and frmProgresso as the progress window.
void instalar_anfitriao_da_tela();

} // namespace stock
