#pragma once

#include "platform/db/Parameter.h"
#include "platform/db/Recordset.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

namespace platform::db {

class Connection;

// Stored procedures of the embedded backend: the server keeps them as T-SQL, we keep them as
// C++ functions under the same name. A body reads its input parameters, may run statements on
// the connection it is given (inside the caller's transaction), writes its output parameters
// and returns its first result set (a closed recordset when it returns none).
using Procedure = std::function<Recordset(Connection& connection, QList<Parameter>& parameters)>;

class ProcedureRegistry
{
public:
    // Names are matched without regard to case, as the server matches them.
    void add(const QString& name, Procedure body);
    void remove(const QString& name);
    const Procedure* find(const QString& name) const;
    bool contains(const QString& name) const { return find(name) != nullptr; }

    // The bodies every new embedded connection starts with; filled by the database layer.
    static ProcedureRegistry& defaults();

private:
    QHash<QString, Procedure> m_bodies;
};

// Helpers for procedure bodies.
const Parameter* find_parameter(const QList<Parameter>& parameters, const QString& name);
Parameter* find_parameter(QList<Parameter>& parameters, const QString& name);
// An input's value; an invalid value when the call does not pass it.
QVariant parameter_value(const QList<Parameter>& parameters, const QString& name);

} // namespace platform::db
