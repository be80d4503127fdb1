#pragma once

#include "core/Currency.h"

#include <QString>
#include <optional>

namespace products {

// 38 decimal digits, the server's widest decimal, fit in 128 bits.
__extension__ typedef __int128 Inteiro128;

// The value of a price formula once its names have been put in: numbers, + - * /, unary minus,
// parentheses and ROUND(x, n[, f]), ABS, CEILING and FLOOR, in exact decimals. A whole literal
// within the server's integer range is an integer, and an integer divided by an integer drops
// the remainder as the server does (7 / 2 is 3); any decimal in an operation makes it decimal.
// Each product, quotient, sum and difference is computed exactly and cut toward zero to the
// decimals it keeps: a product the sum of its operands', at most 20; a quotient the dividend's
// plus the divisor's digits plus one, 6 to 20; a sum or difference the larger of its operands'.
// It keeps fewer only where its integer part needs the room within 38 digits, and overflows
// only when the integer part needs more. ROUND's n and f are converted to int as the server
// converts a decimal (cut toward zero; outside int's range, an overflow). Evaluated here rather
// than sent to the server as a statement, so that a formula's text can never be anything but
// arithmetic.
class ValorFormula
{
public:
    // The decimal text of the value, all its decimals ("-15.000", "3").
    QString texto() const;
    // The value in money: its fifth and further decimals rounded half away from zero.
    std::optional<Currency> moeda() const;
    double numero() const { return texto().toDouble(); }
    // The decimal text rounded half away from zero to `casas` decimals (0 or more).
    QString texto_arredondado(int casas) const;

private:
    friend class AvaliadorFormula;
    Inteiro128 m_mantissa = 0;
    int m_escala = 0;
    bool m_inteiro = false;
};

// The formula's value; nullopt, with the reason in `erro` (Portuguese), for anything else: a
// name or sign left over, a division by zero, an overflow, a malformed expression.
std::optional<ValorFormula> avaliar_formula(const QString& formula, QString* erro = nullptr);

// A number's text as it goes into a formula in place of a name: a negative one in parentheses,
// so that after a minus sign it still reads as a number ("10.00-(-2.00)", not the start of a
// comment "10.00--2.00").
QString operando_formula(const QString& numero);

// The value as text in a number format pattern: its decimals are those the pattern shows after
// its "." ("0.00", "#,##0.000"; none without a "."), the named formats "Standard", "Fixed" and
// "Currency" show two, an empty pattern or "General Number" every one. "." is the decimal sign
// and no grouping is written, so that the text reads back the same on every terminal.
QString formatar_numero(const ValorFormula& valor, const QString& formato);

} // namespace products
