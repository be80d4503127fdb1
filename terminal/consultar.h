#pragma once

#include "core/mod_Coletor.h"

// The terminal's queries run on the shared connection with every value bound.
namespace terminal {

inline mod_Coletor::Recordset consultar(const QString& sql, const QVariantList& params)
{
    return mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adOptionUnspecified, params);
}

} // namespace terminal
