/*
 * Runs its text in one of two ways. As a stored procedure, it hands its parameter list to the
 * connection, which writes output values back into it. As a plain statement, the parameters'
 * values are bound in order to "?" placeholders. In the statement path the command's time-out
 * replaces the connection's for one call only.
 */
#include "platform/db/Command.h"

#include "platform/Error.h"

namespace platform::db {

Command::Command(Connection& connection)
    : m_connection(connection)
{
}

Parameter& Command::append_parameter(const QString& name, QMetaType type, ParameterDirection direction, int size,
                                     const QVariant& value)
{
    m_parameters.append(Parameter { name, type, direction, size, value });
    return m_parameters.last();
}

QVariant Command::parameter_value(const QString& name) const
{
    if (const Parameter* p = find_parameter(m_parameters, name))
        return p->value;
    throw Error(3265, QStringLiteral("platform.db.Command"),
                QStringLiteral("O parâmetro '%1' não foi encontrado na coleção.").arg(name));
}

Recordset Command::execute(qint64* rows_affected)
{
    if (StoredProcedure) {
        // -1 tells the caller that a procedure call reports no row count.
        if (rows_affected)
            *rows_affected = -1;
        return m_connection.call_procedure(CommandText, m_parameters, CommandTimeout);
    }
    QVariantList values;
    for (const Parameter& p : m_parameters)
        values << p.value;
    // The connection's time-out is put back on success and on failure alike, so no later statement
    // keeps this command's limit.
    const int saved = m_connection.command_timeout();
    m_connection.set_command_timeout(CommandTimeout);
    try {
        Recordset result = m_connection.execute(CommandText, rows_affected, values);
        m_connection.set_command_timeout(saved);
        return result;
    } catch (...) {
        m_connection.set_command_timeout(saved);
        throw;
    }
}

} // namespace platform::db
