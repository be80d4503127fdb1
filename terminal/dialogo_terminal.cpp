/*
 * Runs an event's action, catching only std::exception and showing it in the error box.
 */
#include "terminal/dialogo_terminal.h"

#include "core/mod_Coletor_Screen.h"

namespace terminal {

void no_evento(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const std::exception& erro) {
        mod_Coletor::Exibir_Erro(erro);
    }
}

} // namespace terminal
