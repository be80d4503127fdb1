/*
 * Registers with definir_saida_critica a handler that shows the message in a critical box under
 * the system title, then calls encerrar.
 */
#include "stock/Saida_Critica_Tela.h"

#include "core/mod_Coletor.h"
#include "platform/ui/modal.h"
#include "stock/Cls_Stock.h"

#include <cstdlib>

namespace stock {

void instalar_saida_critica_da_tela(std::function<void()> encerrar)
{
    // An empty function is replaced by an immediate exit with EXIT_FAILURE.
    if (!encerrar)
        encerrar = [] { std::exit(EXIT_FAILURE); };
    definir_saida_critica([encerrar](const QString& mensagem) {
        platform::ui::message_box(QMessageBox::Critical, mod_Coletor::TITULO_SISTEMA, mensagem, QMessageBox::Ok);
        encerrar();
    });
}

} // namespace stock
