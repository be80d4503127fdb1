#pragma once

// The quantities goods can have, as the operations that move them refuse the others.

#include "core/mod_Coletor_Conversoes.h"

#include <QString>
#include <QVariant>
#include <cmath>

namespace stock {

// What the quantity columns of the stock rows store (DECIMAL(18,4)): a finite number below 10^14
// in magnitude, also as the rows are written (three decimals of a text of 15 significant digits,
// which takes 99999999999999.97 up to 10^14). No goods come in any other quantity.
inline bool quantidade_armazenavel(double valor)
{
    constexpr double kLimite = 1e14;
    return std::isfinite(valor) && std::fabs(valor) < kLimite
        && (std::fabs(valor) < kLimite / 2 || std::fabs(mod_Coletor::Numero_SQL(QVariant(valor), 3)) < kLimite);
}

// A quantity as a refusal's log line shows it: every digit, "inf" and "nan" as such.
inline QString quantidade_no_registro(double valor)
{
    return QString::number(valor, 'g', 17);
}

} // namespace stock
