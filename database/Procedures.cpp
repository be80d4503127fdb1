#include "database/Procedures.h"

namespace database {

void register_procedures(platform::db::ProcedureRegistry& registry)
{
    // Bodies are added here as the screens that call them are built.
    Q_UNUSED(registry);
}

} // namespace database
