#pragma once

#include "platform/db/Procedures.h"

namespace database {

// The two procedures the terminal asks before an appointment, as the embedded database answers
// them: the restriction procedure confirms the terminal's own verdict on the route (one row,
// no message) and the identification procedure restricts nobody (no row). A plant that wants
// further rules installs other bodies under the same names.
void register_procedimentos_coletor(platform::db::ProcedureRegistry& registry);

} // namespace database
