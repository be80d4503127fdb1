#include "core/mod_Coletor_Conversoes.h"

#include "platform/Error.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace mod_Coletor {

namespace {

// A double carries binary noise (0.7 + 0.1 is 0.7999…), and the SQL writers cut surplus
// decimals rather than round them, so the noise would show as a lost cent. Rounding at 15
// significant digits (all a double holds reliably) and at most 9 decimals removes it while
// keeping every decimal a quantity or a price really has, even for large amounts.
QString double_text(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0.0)
        return u"0"_s;

    const QString scientific = QString::number(value, 'e', 14);
    const int exponent = scientific.mid(scientific.indexOf(u'e') + 1).toInt();
    const int decimals = std::clamp(14 - exponent, 0, 9);

    QString text = QString::number(value, 'f', decimals);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text == u"-0"_s ? u"0"_s : text;
}

// A single is written as the shortest text that reads back as the same single, which is the
// decimal the user typed (0.7f, not 0.699999988).
QString float_text(float value)
{
    if (!std::isfinite(value))
        return QString::number(double(value));
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    const QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    return text == u"-0"_s ? u"0"_s : text;
}

// A number as typed by an operator or kept as text: an optional sign, then digits with "."
// and "," in any places (either may be the decimal separator or grouping). Exponents, inner
// blanks and currency symbols are not numbers here, so such texts pass through unchanged.
bool is_number(const QString& text)
{
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    if (i < trimmed.size() && (trimmed[i] == u'-' || trimmed[i] == u'+'))
        ++i;
    bool digit = false;
    for (; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c != u'.' && c != u',')
            return false;
    }
    return digit;
}

QString zeros(int count)
{
    return QString(std::max(count, 0), u'0');
}

// Rounds a plain number text ("-12.345") to `decimals` decimals, halves away from zero,
// digit by digit so that no binary error enters.
QString round_text(const QString& text, int decimals)
{
    const bool negative = text.startsWith(u'-');
    const QString unsigned_text = negative ? text.mid(1) : text;
    const qsizetype point = unsigned_text.indexOf(u'.');
    if (point < 0 || unsigned_text.size() - point - 1 <= decimals)
        return text;

    QString digits = unsigned_text.left(point) + unsigned_text.mid(point + 1, decimals);
    if (unsigned_text[point + 1 + decimals] >= u'5') {
        qsizetype i = digits.size() - 1;
        for (; i >= 0 && digits[i] == u'9'; --i)
            digits[i] = u'0';
        if (i >= 0)
            digits[i] = QChar(digits[i].unicode() + 1);
        else
            digits.prepend(u'1');
    }
    const qsizetype whole = digits.size() - decimals;
    QString rounded = digits.left(whole);
    if (decimals > 0)
        rounded += u'.' + digits.mid(whole);
    return negative ? u'-' + rounded : rounded;
}

} // namespace

QString value_text(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
        return double_text(value.toDouble());
    case QMetaType::Float:
        return float_text(value.toFloat());
    case QMetaType::Bool:
        return value.toBool() ? u"True"_s : u"False"_s;
    case QMetaType::QDateTime: {
        // Date and time apart: a wall-clock time that falls in a daylight-saving gap keeps
        // the hour it was given.
        const QDateTime moment = value.toDateTime();
        return moment.date().toString(u"yyyy-MM-dd"_s) + u' ' + moment.time().toString(u"HH:mm:ss"_s);
    }
    case QMetaType::QDate:
        return value.toDate().toString(u"yyyy-MM-dd"_s);
    case QMetaType::QTime:
        return value.toTime().toString(u"HH:mm:ss"_s);
    default:
        return value.toString();
    }
}

QString Numero_Texto_SQL(const QVariant& value, int decimals)
{
    // A whole number, the usual case, is written without the detour through the general text
    // of a double (the same digits: a whole double below 1e15 is written without decimals).
    std::optional<qint64> inteiro;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
        inteiro = value.toLongLong();
        break;
    case QMetaType::Double:
        if (const double number = value.toDouble(); number == std::trunc(number) && std::fabs(number) < 1e15)
            inteiro = qint64(number);
        break;
    default:
        break;
    }
    if (inteiro)
        return decimals > 0 ? QString::number(*inteiro) + u'.' + zeros(decimals) : QString::number(*inteiro);

    QString text = value_text(value);

    if (is_number(text)) {
        text = text.trimmed();
        const qsizetype separator = std::max(text.lastIndexOf(u'.'), text.lastIndexOf(u','));
        if (separator >= 0) {
            QString whole = text.left(separator);
            whole.remove(u'.').remove(u',');
            QString fraction = text.mid(separator + 1);
            const int wanted = std::max(decimals, 0);
            if (fraction.size() > wanted)
                fraction.truncate(wanted);
            else
                fraction += zeros(wanted - int(fraction.size()));
            text = whole + u'.' + fraction;
        } else if (decimals > 0) {
            text += u'.' + zeros(decimals);
        }
    }

    if (text.trimmed().isEmpty())
        return decimals <= 0 ? u"0"_s : u"0."_s + zeros(decimals);
    return text;
}

double Numero_SQL(const QVariant& value, int decimals)
{
    // A double d whose d * 10^decimals comes out whole, k, with |k| below 1e14, lies within
    // 2^-53 of k / 10^decimals relatively; its text, rounded at 15 significant digits or 9
    // decimals, is then that decimal exactly, which nothing cuts, and which reads back as the
    // double nearest to it: k / 10^decimals, correctly rounded. Zero comes back positive, as
    // the text "0.00" reads.
    static constexpr double escala[] = { 1, 10, 100, 1000, 10000 };
    if (value.typeId() == QMetaType::Double && decimals >= 0 && decimals <= 4) {
        const double inteiro = value.toDouble() * escala[decimals];
        if (inteiro == std::trunc(inteiro) && std::fabs(inteiro) < 1e14)
            return inteiro / escala[decimals] + 0.0;
    }
    return Numero_Texto_SQL(value, decimals).toDouble();
}

qint64 Inteiro_64(double value, const QString& origem)
{
    // -2^63 and 2^63 are exact doubles; every double in between rounds to a 64-bit integer.
    if (!(value >= -0x1p63 && value < 0x1p63))
        throw platform::Error(6, origem, u"Estouro"_s);
    return std::llround(value);
}

double Arredondar(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const double rounded = round_text(double_text(value), std::max(decimals, 0)).toDouble();
    return rounded == 0.0 ? 0.0 : rounded;
}

QString Zeros_Esquerda(const QString& text, int length)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() >= length)
        return trimmed;
    return zeros(length - int(trimmed.size())) + trimmed;
}

QString Tratar_Aspas(const QVariant& value)
{
    if (value.isValid() && value.isNull())
        throw platform::Error(94, u"mod_Coletor.Tratar_Aspas()"_s, u"Uso inválido de Nulo"_s);
    return value_text(value).replace(u'\'', u"''"_s);
}

QString Somente_Numeros(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return digits;
}

QVariant Ajustar_Tamanho(const QString& text, int width, int alignment)
{
    width = std::max(width, 0);
    if (text.size() >= width)
        return text.left(width);
    const QString blanks(width - text.size(), u' ');
    return alignment == 1 ? text + blanks : blanks + text;
}

QString Gerar_Tag_Nome(const QString& text, int length)
{
    QString tag;
    qsizetype first = 0;
    qsizetype last = text.size() - 1;
    bool from_start = true;
    while (tag.size() < length && first <= last) {
        tag += from_start ? text[first++] : text[last--];
        from_start = !from_start;
    }
    return Zeros_Esquerda(tag, length);
}

QString Extensao_Arquivo(const QString& text)
{
    const qsizetype point = text.lastIndexOf(u'.');
    return point < 0 ? text : text.mid(point + 1);
}

} // namespace mod_Coletor
