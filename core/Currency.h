#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <compare>
#include <optional>

// Money as the suite keeps it: a signed 64-bit count of ten-thousandths, so that
// ±922,337,203,685,477.5807 is exact and no amount ever loses a cent to binary arithmetic.
// Values come from and go to the database as decimal texts; a double the embedded database
// hands back is read through its shortest exact decimal text, never by scaling the double.
// Every operation that would leave the range raises platform::Error 6 ("Estouro").
class Currency
{
public:
    static constexpr qint64 kUnitsPerWhole = 10000;
    static constexpr int kDecimals = 4;

    constexpr Currency() = default;
    // Whole amounts: Currency(100) is 100.0000.
    constexpr Currency(int whole)
        : m_units(qint64(whole) * kUnitsPerWhole)
    {
    }

    static constexpr Currency from_units(qint64 units)
    {
        Currency c;
        c.m_units = units;
        return c;
    }
    constexpr qint64 units() const { return m_units; }

    // A decimal text: optional blanks and sign, digits, "." and more digits. Digits past the
    // fourth decimal round half away from zero, as the server converts to its decimals.
    // nullopt for anything else (no grouping, no exponent) and for a value out of range.
    static std::optional<Currency> parse(QStringView text);
    // As parse, raising platform::Error 13 ("Tipos incompatíveis") for a text that is no number.
    static Currency from_text(const QString& text);
    // A database value: NULL and Empty are 0; integers and decimal texts exactly; a double
    // through its shortest decimal text, rounded to four decimals.
    static Currency from_variant(const QVariant& value);

    // "-1234.5600" with exactly `decimals` decimals (0 to 4), further ones cut off.
    QString to_text(int decimals = kDecimals) const;
    // The value to bind where the database expects a decimal: its text with four decimals.
    QVariant to_variant() const { return to_text(); }

    // Further decimals cut off toward zero: 10.005 → 10.00, −10.005 → −10.00.
    Currency cut(int decimals) const;

    // a × b computed exactly (eight decimals) and then cut to `decimals` decimals, so a
    // factor times an amount loses nothing before the cut.
    static Currency cut_product(Currency a, Currency b, int decimals);

    Currency operator-() const;
    Currency& operator+=(Currency other);
    Currency& operator-=(Currency other);
    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }
    friend constexpr bool operator==(Currency a, Currency b) = default;
    friend constexpr auto operator<=>(Currency a, Currency b) = default;

private:
    qint64 m_units = 0;
};
