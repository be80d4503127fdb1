#include "core/Currency.h"

#include "platform/Error.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kSource = u"Currency"_s;

// Twice the width of the amounts, for an exact product of two of them.
__extension__ typedef __int128 Wide;

[[noreturn]] void raise_overflow()
{
    throw platform::Error(6, kSource, u"Estouro de capacidade: o valor não cabe num valor monetário."_s);
}

constexpr qint64 power_of_ten(int digits)
{
    qint64 p = 1;
    for (int i = 0; i < digits; ++i)
        p *= 10;
    return p;
}

} // namespace

std::optional<Currency> Currency::parse(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    const qsizetype point = text.indexOf(u'.');
    const QStringView whole = point < 0 ? text : text.left(point);
    const QStringView decimals = point < 0 ? QStringView() : text.mid(point + 1);
    if (whole.isEmpty() && decimals.isEmpty())
        return std::nullopt;
    const auto digits_only = [](QStringView s) {
        for (const QChar c : s)
            if (c < u'0' || c > u'9')
                return false;
        return true;
    };
    if (!digits_only(whole) || !digits_only(decimals))
        return std::nullopt;

    // Kept as a magnitude, checked at every step: the most negative amount has no positive
    // counterpart, so the range is settled with the sign at the end.
    quint64 magnitude = 0;
    for (const QChar c : whole)
        if (__builtin_mul_overflow(magnitude, 10u, &magnitude)
            || __builtin_add_overflow(magnitude, quint64(c.digitValue()), &magnitude))
            return std::nullopt;
    if (__builtin_mul_overflow(magnitude, quint64(kUnitsPerWhole), &magnitude))
        return std::nullopt;
    quint64 fraction = 0;
    for (qsizetype i = 0; i < kDecimals; ++i)
        fraction = fraction * 10 + quint64(i < decimals.size() ? decimals[i].digitValue() : 0);
    if (decimals.size() > kDecimals && decimals[kDecimals] >= u'5')
        ++fraction;
    if (__builtin_add_overflow(magnitude, fraction, &magnitude))
        return std::nullopt;
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1u : 0u);
    if (magnitude > limit)
        return std::nullopt;
    // Unsigned to signed wraps by the standard, which gives the most negative amount its units.
    return from_units(negative ? qint64(quint64(0) - magnitude) : qint64(magnitude));
}

Currency Currency::from_text(const QString& text)
{
    if (const auto value = parse(text))
        return *value;
    throw platform::Error(13, kSource, u"Tipos incompatíveis: '%1' não é um valor monetário."_s.arg(text.left(40)));
}

Currency Currency::from_variant(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        // As the suite reads a true flag as a number: -1.
        return value.toBool() ? Currency(-1) : Currency();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong: {
        qint64 units = 0;
        if (__builtin_mul_overflow(value.toLongLong(), kUnitsPerWhole, &units))
            raise_overflow();
        return from_units(units);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            raise_overflow();
        // The shortest text that reads back as this double is the decimal that was stored.
        std::array<char, 400> buffer {};
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), d, std::chars_format::fixed);
        if (result.ec != std::errc())
            raise_overflow();
        const auto parsed = parse(QString::fromLatin1(buffer.data(), int(result.ptr - buffer.data())));
        if (!parsed)
            raise_overflow();
        return *parsed;
    }
    default:
        return from_text(value.toString());
    }
}

QString Currency::to_text(int decimals) const
{
    decimals = std::clamp(decimals, 0, kDecimals);
    const bool negative = m_units < 0;
    // The magnitude as unsigned: the most negative value has no positive counterpart.
    const quint64 magnitude = negative ? quint64(0) - quint64(m_units) : quint64(m_units);
    quint64 whole = magnitude / quint64(kUnitsPerWhole);
    quint64 fraction = (magnitude % quint64(kUnitsPerWhole)) / quint64(power_of_ten(kDecimals - decimals));
    const bool sign = negative && (whole != 0 || fraction != 0);
    // Written from the right into one buffer and made a string once: a ledger's rewrite formats
    // three amounts for each of its rows.
    std::array<char, 32> buffer {};
    char* p = buffer.data() + buffer.size();
    if (decimals > 0) {
        for (int i = 0; i < decimals; ++i, fraction /= 10)
            *--p = char('0' + fraction % 10);
        *--p = '.';
    }
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (sign)
        *--p = '-';
    return QString::fromLatin1(p, qsizetype(buffer.data() + buffer.size() - p));
}

Currency Currency::cut(int decimals) const
{
    const qint64 step = power_of_ten(kDecimals - std::clamp(decimals, 0, kDecimals));
    // Division in C++ truncates toward zero, which is the cut.
    return from_units(m_units / step * step);
}

Currency Currency::cut_product(Currency a, Currency b, int decimals)
{
    const Wide exact = Wide(a.m_units) * b.m_units; // eight decimals
    const Wide step = Wide(kUnitsPerWhole) * power_of_ten(kDecimals - std::clamp(decimals, 0, kDecimals));
    const Wide units = exact / step * step / kUnitsPerWhole;
    if (units > std::numeric_limits<qint64>::max() || units < std::numeric_limits<qint64>::min())
        raise_overflow();
    return from_units(qint64(units));
}

Currency Currency::operator-() const
{
    if (m_units == std::numeric_limits<qint64>::min())
        raise_overflow();
    return from_units(-m_units);
}

Currency& Currency::operator+=(Currency other)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(m_units, other.m_units, &sum))
        raise_overflow();
    m_units = sum;
    return *this;
}

Currency& Currency::operator-=(Currency other)
{
    qint64 difference = 0;
    if (__builtin_sub_overflow(m_units, other.m_units, &difference))
        raise_overflow();
    m_units = difference;
    return *this;
}
