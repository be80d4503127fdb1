#pragma once

#include "platform/db/Procedures.h"

namespace database {

// The three procedures of the automatic picking, as the embedded database answers them: the
// pending lines of a programming (each allocation line whose allocated quantity is not yet
// covered by its pickings, with what is still to pick in "Pendente"), the recording of one
// picking against a line (its id back in @chave), and the link of a picking to the two kardex
// rows of its transfer between warehouses.
void register_procedimentos_picking(platform::db::ProcedureRegistry& registry);

} // namespace database
