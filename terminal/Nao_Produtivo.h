#pragma once

#include <QString>

// Non-productive appointments and internal service orders.
namespace terminal {

// Only an equipment may be the target when the site says so (ERP_COLETOR_BLOCK_AP_NP_OPERADOR "1").
bool alvo_operador_bloqueado();

// The non-productive activity as its confirmation shows it: the description, trimmed.
QString descricao_atividade(const QString& oper_pkey);

// The equipment as the confirmation shows it: "description [memo]", or "N/A" for none.
QString descricao_equipamento(const QString& ouqu_pkey);

} // namespace terminal
