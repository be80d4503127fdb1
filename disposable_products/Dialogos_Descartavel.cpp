/*
 * Wraps the system's message boxes, each titled with the system title and shown over the given
 * screen, together with the suite's searches. Each search runs on a fresh Cls_Search that lives
 * for one lookup, and the wrapper returns the key that search leaves behind.
 */
#include "disposable_products/Dialogos_Descartavel.h"

#include "core/mod_Coletor.h"
#include "disposable_products/Cls_Search.h"
#include "platform/ui/modal.h"

#include <QMessageBox>

namespace dialogos_descartavel {

using Resposta = disposable_products::TelaDirectSell::Resposta;

void avisar(QWidget* tela, const QString& texto)
{
    platform::ui::message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA, texto, QMessageBox::Ok, tela);
}

void avisar_critico(QWidget* tela, const QString& texto)
{
    platform::ui::message_box(QMessageBox::Critical, mod_Coletor::TITULO_SISTEMA, texto, QMessageBox::Ok, tela);
}

// Only Yes gives true; any other result of the box counts as no.
bool perguntar(QWidget* tela, const QString& texto)
{
    return platform::ui::message_box(QMessageBox::Question, mod_Coletor::TITULO_SISTEMA, texto,
                                     QMessageBox::Yes | QMessageBox::No, tela)
        == QMessageBox::Yes;
}

Resposta perguntar_sim_nao_cancelar(QWidget* tela, const QString& texto)
{
    switch (platform::ui::message_box(QMessageBox::Question, mod_Coletor::TITULO_SISTEMA, texto,
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, tela)) {
    case QMessageBox::Yes:
        return Resposta::Sim;
    case QMessageBox::No:
        return Resposta::Nao;
    // Cancel, and any result other than Yes or No, maps to Cancelar, so the caller treats it as
    // giving up.
    default:
        return Resposta::Cancelar;
    }
}

// The parameters map one to one onto the generic search's fields, and the title goes only to
// ShowSearch. Table and column names still have to pass that search's identifier rule.
QString pesquisa_generica(const QString& tabela, const QString& campo_pesquisa, const QString& campo_retorno,
                          const QString& condicao, const QString& complemento, const QString& titulo)
{
    Cls_Search pesquisa;
    pesquisa.Generic.Table = tabela;
    pesquisa.Generic.SearchField = campo_pesquisa;
    pesquisa.Generic.ReturnField = campo_retorno;
    pesquisa.Generic.WHEREClause = condicao;
    pesquisa.Generic.Complement = complemento;
    pesquisa.Generic.ShowSearch(titulo);
    return pesquisa.Generic.GenericPkey;
}

// The supplier and customer searches need no setup, because their queries are fixed inside
// Cls_Search.
QString pesquisa_fornecedor()
{
    Cls_Search pesquisa;
    pesquisa.Distributor.ShowSearch();
    return pesquisa.Distributor.DistributorKey;
}

QString pesquisa_cliente()
{
    Cls_Search pesquisa;
    pesquisa.Customer.ShowSearch();
    return pesquisa.Customer.CustomerKey;
}

} // namespace dialogos_descartavel
