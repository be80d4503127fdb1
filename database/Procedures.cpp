#include "database/Procedures.h"

#include "database/Procedimentos_Coletor.h"
#include "database/Procedimentos_Picking.h"
#include "database/Procedimentos_Producao.h"

namespace database {

void register_procedures(platform::db::ProcedureRegistry& registry)
{
    // Bodies are added here as the screens that call them are built.
    register_procedimentos_coletor(registry);
    register_procedimentos_picking(registry);
    register_procedimentos_producao(registry);
}

} // namespace database
