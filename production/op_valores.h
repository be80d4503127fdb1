#pragma once

// How the order engine reads values back from its queries, shared by its source files.

#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "production/Cls_OP.h"

#include <QVariant>
#include <cmath>
#include <limits>

namespace production {

// A number read back for arithmetic: cut to two decimals, NULL as 0.
inline double duas_casas(const QVariant& v)
{
    return mod_Coletor::Numero_Texto_SQL(v.isValid() && !v.isNull() ? v : QVariant(0.0), 2).toDouble();
}

inline QDateTime data_hora(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? v.toDateTime() : DATA_HORA_ZERO;
}

// The nearest whole number, halves to the even neighbour; beyond 16 bits it overflows.
inline qint16 inteiro_16(double valor, const QString& origem)
{
    const double inteiro = std::nearbyint(valor);
    if (!(inteiro >= std::numeric_limits<qint16>::min() && inteiro <= std::numeric_limits<qint16>::max()))
        throw platform::Error(6, origem, QStringLiteral("Estouro"));
    return qint16(inteiro);
}

// The first value of the first row; Empty when there is no row.
inline QVariant primeiro(const platform::db::Recordset& rs)
{
    return rs.is_open() && !rs.eof() ? rs.fields(0) : QVariant();
}

} // namespace production
