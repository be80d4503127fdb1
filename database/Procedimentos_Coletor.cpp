/*
 * Registers the embedded bodies of the two terminal procedures; each lambda ignores the connection
 * and builds its recordset directly from the parameters.
 */
#include "database/Procedimentos_Coletor.h"

#include "platform/db/Connection.h"

namespace database {

using platform::db::Connection;
using platform::db::Parameter;
using platform::db::Recordset;

void register_procedimentos_coletor(platform::db::ProcedureRegistry& registry)
{
    registry.add(QStringLiteral("SP_FLUXO_TOLVEX_RESTRICAO_APONTAMENTO_V01"),
                 [](Connection&, QList<Parameter>& params) {
                     const Parameter* bloquear = platform::db::find_parameter(params, QStringLiteral("@bloquear"));
                     // A missing @bloquear reads as false, so the one row then does not block; the
                     // message column is always a typed null.
                     const bool veredito = bloquear && bloquear->value.toBool();
                     return Recordset({ QStringLiteral("MENSAGEM"), QStringLiteral("BLOQUEAR") },
                                      { QMetaType::fromType<QString>(), QMetaType::fromType<bool>() },
                                      { { platform::db::null_of(QMetaType::fromType<QString>()), veredito } });
                 });
    registry.add(QStringLiteral("SP_FLUXO_TOLVEX_IDENTIFICACAO_COLETOR_V01"), [](Connection&, QList<Parameter>&) {
        // Zero rows, but the column names and types are still given, so the recordset has the same
        // shape as one with rows.
        return Recordset({ QStringLiteral("MSG_ERRO"), QStringLiteral("SUCESSO") },
                         { QMetaType::fromType<QString>(), QMetaType::fromType<bool>() }, {});
    });
}

} // namespace database
