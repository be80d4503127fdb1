/*
 * Fills a service from one row of the services list, or deletes such a row, through the shared
 * list helpers, each given its caller's name for its messages.
 */
#include "production/Cls_OP_Service.h"

#include "production/op_listas.h"

bool Cls_OP_Service::Load(const QString& sPrse_Pkey)
{
    production::LinhaLista linha;
    if (!production::carregar_linha(production::lista_servicos(), sPrse_Pkey, linha,
                                    QStringLiteral("Cls_OP_Service.Load()")))
        return false;
    // Reached only when the row was read, so a failed Load leaves the earlier values in place.
    m_prse_pkey = sPrse_Pkey;
    m_tecnico = linha.texto;
    m_emissao = linha.emissao;
    m_execucao = linha.data;
    m_horas = linha.horas;
    m_valor = linha.valor;
    m_sequencia = linha.sequencia;
    return true;
}

bool Cls_OP_Service::Delete(const QString& sPrse_Pkey)
{
    return production::excluir_linha(production::lista_servicos(), sPrse_Pkey,
                                     QStringLiteral("Cls_OP_Service.Delete()"));
}
