#pragma once

// How the order engine reads values back from its queries, shared by its source files.

#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "production/Cls_OP.h"
#include "stock/Cls_Stock.h"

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

// The goods of a programming still pending in quarantine, for a reversal deciding where they
// leave from. The release from quarantine reads the product's quarantine stock under the
// server's update and range locks before it moves anything; reading it the same way here keeps
// a release from moving part of the goods between this answer and the reversal's writes.
inline double pendente_quarentena_travado(Cls_Stock& estoque, const QString& produto, const QString& programacao)
{
    mod_Coletor::Executar_SQL(QStringLiteral("SELECT COUNT(0) AS Total FROM Stock WITH (UPDLOCK, HOLDLOCK) "
                                             "INNER JOIN Almoxarifados ON stoc_almx_fkey = almx_pkey "
                                             "WHERE stoc_prod_fkey = ? AND almx_quarentena = 1"),
                              nullptr, mod_Coletor::adOptionUnspecified, { produto });
    return estoque.Get_Saldo_Pendente_Quarentena(produto, {}, {}, programacao);
}

} // namespace production
