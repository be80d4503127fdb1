#pragma once

#include "platform/db/Procedures.h"

namespace database {

// The terminal's stored procedures as the embedded backend runs them.
void register_procedures(platform::db::ProcedureRegistry& registry);

} // namespace database
