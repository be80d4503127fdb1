#pragma once

// Quantities no goods can have, as a caller's arithmetic or a hostile program may hand them to
// an operation that moves or records goods: not finite, 10^14 either way, and a number below
// 10^14 that reaches it once written with three decimals.

#include <limits>

struct QuantidadeHostil
{
    const char* nome;
    double valor;
};

inline const QuantidadeHostil quantidades_hostis[] = {
    { "NaN", std::numeric_limits<double>::quiet_NaN() },
    { "+inf", std::numeric_limits<double>::infinity() },
    { "-inf", -std::numeric_limits<double>::infinity() },
    { "1e14", 1e14 },
    { "-1e14", -1e14 },
    { "99999999999999,99", 99999999999999.99 },
};
