#pragma once

#include "core/mod_Coletor.h"

#include <QString>

// What the terminal's dialogs list, read on the shared connection with every value bound. The
// dialogs show these rows; the callers write what the operator chose.
namespace terminal {

// The equipment whose description or memo contains the search text (as typed), by description:
// "description [memo]" and the key. With somente_centro only those of the work centres of the
// reference equipment (none when it is empty or unknown). A missing memo or description reads
// as empty, so every equipment found shows its text.
mod_Coletor::Recordset listar_equipamentos(const QString& busca, bool somente_centro, const QString& referencia);

// The active interruption reasons of the terminal whose description contains the search text
// (as typed); all of them when the trimmed text is empty. Columns oper_pkey, oper_desc,
// oper_memo.
mod_Coletor::Recordset listar_justificativas(const QString& busca);

// The allowed values of a custom attribute ("Valor"), in order.
mod_Coletor::Recordset listar_valores_atributo(const QString& cttr_pkey);

// Every operation flagged as rework, active or not, by description, as the rework-activity dialog
// lists them: an empty "S" (the tick column), "Atividade", "Observações" and oper_pkey.
mod_Coletor::Recordset listar_atividades_retrabalho();

// The materials of an operation, by description: prod_desc and operp_prod_fkey.
mod_Coletor::Recordset listar_materiais_operacao(const QString& oper_pkey);

} // namespace terminal
