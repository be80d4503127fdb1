#pragma once

#include "core/mod_Coletor.h"

#include <QString>
#include <optional>

// Non-productive appointments and internal service orders: what the F3 page and its dialogs
// read. The start and the conclusion are Terminal's (Terminal.h).
namespace terminal {

// Only an equipment may be the target when the site says so (ERP_COLETOR_BLOCK_AP_NP_OPERADOR "1").
bool alvo_operador_bloqueado();

// The non-productive activity as its confirmation shows it: the description, trimmed.
QString descricao_atividade(const QString& oper_pkey);

// The equipment as the confirmation shows it: "description [memo]", or "N/A" for none.
QString descricao_equipamento(const QString& ouqu_pkey);

// The active non-productive activities whose description contains the search text (as typed);
// all of them when the trimmed text is empty. In the order the database gives them.
mod_Coletor::Recordset listar_atividades_nao_produtivas(const QString& busca);

// The types of internal service order and the plant areas, by description.
mod_Coletor::Recordset listar_tipos_os_interna();
mod_Coletor::Recordset listar_areas_fabris();

// What the internal service order dialog gathered.
struct OrdemInterna
{
    QString natureza; // "P" Preventiva, "C" Corretiva, "O" Outras; empty when none was chosen
    QString tosi_pkey; // the chosen type; empty when none
    QString arfab_id; // the chosen area; empty when none
    QString descricao; // the problem, as typed
    bool parada = false; // the equipment is stopped
};

// The first entry the order still lacks, as the dialog reports it: nature, type, area, then the
// problem's description. nullopt when the order may be opened.
std::optional<QString> conferir_ordem_interna(const OrdemInterna& ordem);

} // namespace terminal
