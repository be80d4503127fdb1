#pragma once

#include "platform/db/Procedures.h"

namespace database {

// The pending components of a production order, as the embedded database answers them; the
// reservations of the order engine are fitted to its rows.
//
// Our reading of what is pending, per structure item of the order (the one item when
// @poit_pkey is given): need = poit_qty_estrutura × max(0, pror_qty − produced + deviations −
// the non-conformance quantity of the order's own product on its programmings, records of
// occurrence left out). Empenhar_Almx_WIP is what was picked for the item and not yet
// consumed, netted, at most the need and never below 0; Empenhar_Almx_MP the rest of the need;
// Utilizado_Romaneio 0. An item with nothing pending still has its row, so that a finished
// order's reservations are released; an order marked pror_romaneio_concluido has none.
void register_procedimentos_producao(platform::db::ProcedureRegistry& registry);

} // namespace database
