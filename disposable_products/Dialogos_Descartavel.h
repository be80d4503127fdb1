#pragma once

// What both disposable-product screens show when their rules ask: the system's message boxes over
// the screen, and the suite's searches.

#include "disposable_products/DirectSell_Tela.h"

#include <QString>

class QWidget;

namespace dialogos_descartavel {

void avisar(QWidget* tela, const QString& texto);
void avisar_critico(QWidget* tela, const QString& texto);
bool perguntar(QWidget* tela, const QString& texto);
disposable_products::TelaDirectSell::Resposta perguntar_sim_nao_cancelar(QWidget* tela, const QString& texto);

QString pesquisa_generica(const QString& tabela, const QString& campo_pesquisa, const QString& campo_retorno,
                          const QString& condicao, const QString& complemento, const QString& titulo);
QString pesquisa_fornecedor();
QString pesquisa_cliente();

} // namespace dialogos_descartavel
