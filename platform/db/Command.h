#pragma once

#include "platform/db/Connection.h"

namespace platform::db {

// A statement or stored-procedure call bound to a connection, with its own time-out
// (30 seconds unless set) and typed parameters, as the system's command objects work.
class Command
{
public:
    explicit Command(Connection& connection);

    QString CommandText;
    bool StoredProcedure = false;
    int CommandTimeout = 30;

    Parameter& append_parameter(const QString& name, QMetaType type, ParameterDirection direction, int size = 0,
                                const QVariant& value = {});
    QList<Parameter>& parameters() { return m_parameters; }
    // A parameter's value after execute(); raises for an unknown name.
    QVariant parameter_value(const QString& name) const;

    Recordset execute(qint64* rows_affected = nullptr);

private:
    Connection& m_connection;
    QList<Parameter> m_parameters;
};

} // namespace platform::db
