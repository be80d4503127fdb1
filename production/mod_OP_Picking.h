#pragma once

#include "platform/db/Recordset.h"

#include <QString>

namespace mod_OP {

// True when no component of the programming is being picked; otherwise the components are
// listed in the generic grid window (shown modally) and the answer is false.
bool Verificar_Picking_Andamento(const QString& sProm_Pkey);

} // namespace mod_OP

namespace production {

// The programming's components still being picked (not consumed, picked quantity not netting
// to 0), by code: Codigo, Descrição, Quantidade. With travar the picking rows are read under
// the server's update and range locks, for a check inside the writing transaction.
platform::db::Recordset itens_em_picking(const QString& sProm_Pkey, bool travar);
// Lists them in the generic grid window, shown modally; nothing when none is installed.
void mostrar_itens_em_picking(const platform::db::Recordset& itens);

} // namespace production
