#pragma once

#include "core/Currency.h"

#include <QString>
#include <QVariant>
#include <initializer_list>

// Money read the way the pricing rules read it: through the two-decimal number text (further
// decimals cut), and products of several amounts kept exact before their last rounding.
namespace products {

// A value read from a row or a sum, cut to `casas` decimals; NULL and Empty read as 0, a text
// that is no number raises error 13.
Currency moeda_cortada(const QVariant& valor, int casas = 2);

// The exact product of the factors, rounded half away from zero to four decimals as money is
// kept; error 6 past money's range.
Currency produto_exato(std::initializer_list<Currency> fatores);

// A key or text read from a row: trimmed, NULL and Empty as the empty text.
QString texto_aparado(const QVariant& valor);

} // namespace products
