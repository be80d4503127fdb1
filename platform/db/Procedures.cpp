/*
 * Procedure names are keyed in upper case, so every lookup ignores case, and add() replaces a body
 * of the same name. defaults() is one registry for the program, which each Connection copies when
 * it is built; a later change to it does not reach connections already made.
 */
#include "platform/db/Procedures.h"

namespace platform::db {

void ProcedureRegistry::add(const QString& name, Procedure body)
{
    m_bodies.insert(name.toUpper(), std::move(body));
}

void ProcedureRegistry::remove(const QString& name)
{
    m_bodies.remove(name.toUpper());
}

const Procedure* ProcedureRegistry::find(const QString& name) const
{
    const auto it = m_bodies.constFind(name.toUpper());
    return it == m_bodies.constEnd() ? nullptr : &it.value();
}

ProcedureRegistry& ProcedureRegistry::defaults()
{
    static ProcedureRegistry registry;
    return registry;
}

const Parameter* find_parameter(const QList<Parameter>& parameters, const QString& name)
{
    // The first case-insensitive match wins when names repeat.
    for (const Parameter& p : parameters)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

Parameter* find_parameter(QList<Parameter>& parameters, const QString& name)
{
    for (Parameter& p : parameters)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

QVariant parameter_value(const QList<Parameter>& parameters, const QString& name)
{
    const Parameter* p = find_parameter(parameters, name);
    // An unknown name gives an invalid QVariant here, whereas Command::parameter_value raises.
    return p ? p->value : QVariant();
}

} // namespace platform::db
