/*
 * Loads one general cost of a production order into this object's fields, or deletes one, both
 * through the shared cost list, each passing its own origin name.
 */
#include "production/Cls_OP_General_Cust.h"

#include "production/op_listas.h"

bool Cls_OP_General_Cust::Load(const QString& sPrgc_Pkey)
{
    production::LinhaLista linha;
    if (!production::carregar_linha(production::lista_custos(), sPrgc_Pkey, linha,
                                    QStringLiteral("Cls_OP_General_Cust.Load()")))
        return false;
    // Fields are assigned only after a successful read, so a failed Load leaves every property,
    // key included, as it was.
    m_prgc_pkey = sPrgc_Pkey;
    m_descricao = linha.texto;
    m_emissao = linha.emissao;
    m_ocorrencia = linha.data;
    m_horas = linha.horas;
    m_valor = linha.valor;
    m_sequencia = linha.sequencia;
    return true;
}

bool Cls_OP_General_Cust::Delete(const QString& sPrgc_Pkey)
{
    return production::excluir_linha(production::lista_custos(), sPrgc_Pkey,
                                     QStringLiteral("Cls_OP_General_Cust.Delete()"));
}
