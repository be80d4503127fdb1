#pragma once

#include <QDate>
#include <QLocale>
#include <functional>

class QWidget;

namespace platform::os {
class SingleInstance;
}

namespace mod_Coletor {

// Makes the terminal's main screen once the shared connection is open.
using Tela_Principal = std::function<QWidget*()>;

// The program's entry point: start-up, then the main screen's events until it ends the
// program. Returns the process exit code.
int Main(int argc, char* argv[], const Tela_Principal& tela_principal = {});

// Start-up on a running application, in the order the terminal has always followed: Qt's
// Brazilian Portuguese catalogue, shared values, date format, single instance, computer name,
// database choice, shared connection, main screen. Returns the main screen shown, or nullptr
// when the program must end.
QWidget* Iniciar(const QLocale& locale, platform::os::SingleInstance& instancia, const Tela_Principal& tela_principal);

// True when the locale writes today's date day first (the sixteen accepted forms).
bool Formato_Data_Valido(const QLocale& locale, const QDate& hoje);

} // namespace mod_Coletor
