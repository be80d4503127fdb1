/*
 * Hands stock two lambdas that build a fresh Cls_OP or Cls_Ordem_Servico on each call and forward
 * to it, moved into stock's registration.
 */
#include "production/Chamadas_Estoque.h"

#include "production/Cls_OP.h"
#include "production/Cls_Ordem_Servico.h"
#include "stock/Cls_Stock.h"

namespace production {

void instalar_no_estoque()
{
    stock::ChamadasProducao chamadas;
    chamadas.Ajustar_Empenho = [](const QString& sPror_Pkey, const QString& sPoit_Pkey) {
        Cls_OP().Ajustar_Empenho(sPror_Pkey, sPoit_Pkey);
    };
    chamadas.Empenhar = [](const QString& sOser_Pkey) { return Cls_Ordem_Servico().Empenhar(sOser_Pkey); };
    stock::definir_chamadas_producao(std::move(chamadas));
}

} // namespace production
