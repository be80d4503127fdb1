/*
 * Turns values into the text the program shows, following the rules of the run time whose patterns
 * it reads: text_form gives a value's plain text, and format_value applies a named or written
 * pattern. A pattern with an unquoted 0 or # takes the number path (parse_number_pattern, then
 * format_number); one with date letters takes the date path (as_datetime, then format_date). Any
 * other pattern, or a value that path can't read, falls back to text_form. Numbers pass through
 * Decimal, which holds a double's 15 significant digits so that rounding works on the digits an
 * operator reads. parse_number reads typed numbers with either . or , as the decimal mark.
 */
#include "platform/Format.h"

#include "platform/db/values.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace platform {

namespace {

// The magnitude of a double as the decimal digits an operator would read: 15 significant
// digits (all a double holds reliably), so 2.675 is 2.675 and rounds up, not the binary
// 2.67499… that printf would round down.
struct Decimal
{
    std::string digits; // significant digits, most significant first
    int point = 0; // how many of them stand before the decimal point (may be <= 0 or > size)
};

// "%.14e" prints one digit, a point, 14 digits and the exponent, so the first digit plus the 14
// after the point make 15, and point is the exponent + 1. E.g. 2.675 prints 2.67500000000000e+00,
// giving digits 267500000000000 and point 1; 0.05 prints 5.00000000000000e-02, giving point -1.
Decimal decimal_of(double magnitude)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", magnitude);
    Decimal d;
    d.digits.push_back(buffer[0]);
    d.digits.append(buffer + 2, 14);
    d.point = std::atoi(std::strchr(buffer, 'e') + 1) + 1;
    return d;
}

// Rounds half away from zero to `decimals` places.
void round_to(Decimal& d, int decimals)
{
    // keep counts the digits that survive. For 2.675 to 2 places, point is 1 and keep is 3; the
    // '5' at index 3 rounds 267 up to 268. A carry through all nines, as in 9.995 to 2 places,
    // turns 999 into 000, then prepends 1 and raises point to 2, reading 10.00. With keep 0, as in
    // 0.005 to 2 places, a leading 5 or more gives digits "1" at point -1, i.e. 0.01. Below 0 the
    // value is under half the last place and becomes zero.
    const int keep = d.point + decimals;
    if (keep >= int(d.digits.size()))
        return;
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[std::size_t(keep)] >= '5';
    d.digits.resize(std::size_t(keep));
    if (!up)
        return;
    int i = keep - 1;
    for (; i >= 0; --i) {
        if (d.digits[std::size_t(i)] == '9') {
            d.digits[std::size_t(i)] = '0';
        } else {
            ++d.digits[std::size_t(i)];
            break;
        }
    }
    if (i < 0) {
        d.digits.insert(d.digits.begin(), '1');
        ++d.point;
    }
}

// Positions outside the stored digits read as '0', so the whole and decimal parts can be read for
// any point. E.g. point 5 with 3 stored digits pads two zeros.
char digit_at(const Decimal& d, int position)
{
    return position >= 0 && position < int(d.digits.size()) ? d.digits[std::size_t(position)] : '0';
}

// Whole digits without leading zeros (empty for a value below one) and `decimals` decimals.
QString whole_digits(const Decimal& d)
{
    // A point of 0 or less gives the empty text, which callers turn into "0" or pad to the
    // pattern's zeros.
    QString whole;
    for (int i = 0; i < d.point; ++i)
        whole.append(QLatin1Char(digit_at(d, i)));
    qsizetype first = 0;
    while (first < whole.size() && whole[first] == u'0')
        ++first;
    return whole.mid(first);
}

QString decimal_digits(const Decimal& d, int decimals)
{
    QString text;
    for (int i = 0; i < decimals; ++i)
        text.append(QLatin1Char(digit_at(d, d.point + i)));
    return text;
}

bool all_zero(const QString& digits)
{
    for (QChar c : digits)
        if (c != u'0')
            return false;
    return true;
}

// Inserts the separator wherever the digits still to the right are a multiple of three: 1234567
// gives 1,234,567.
QString group(const QString& whole, const QString& separator)
{
    QString grouped;
    const qsizetype n = whole.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            grouped += separator;
        grouped += whole[i];
    }
    return grouped;
}

// The shortest decimal text of a double: at most 15 significant digits with trailing zeros
// dropped, and mantissa-and-exponent form when point is beyond 15 or below -14. E.g. 1e20 has
// point 21 and reads 1E+20; 0.1 reads 0.1, not 0.1000000000000000055.
QString double_text(double value, const QLocale& locale)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0.0)
        return u"0"_s;
    Decimal d = decimal_of(std::fabs(value));
    const QString sign = value < 0 ? locale.negativeSign() : QString();
    if (d.point > 15 || d.point < -14) {
        // Out of the plain range the run time shows a mantissa and a power of ten.
        QString mantissa = QString::fromLatin1(d.digits.c_str());
        while (mantissa.size() > 1 && mantissa.endsWith(u'0'))
            mantissa.chop(1);
        QString text = sign + mantissa.left(1);
        if (mantissa.size() > 1)
            text += locale.decimalPoint() + mantissa.mid(1);
        const int exponent = d.point - 1;
        return text + (exponent < 0 ? u"E-"_s : u"E+"_s) + QString::number(std::abs(exponent));
    }
    QString whole = whole_digits(d);
    // The decimals are the stored digits behind the point; when point reaches past the stored
    // digits there are none.
    QString decimals = decimal_digits(d, std::max(0, int(d.digits.size()) - d.point));
    while (decimals.endsWith(u'0'))
        decimals.chop(1);
    if (whole.isEmpty())
        whole = u"0"_s;
    return sign + whole + (decimals.isEmpty() ? QString() : locale.decimalPoint() + decimals);
}

// ---- numeric patterns ---------------------------------------------------------------------

struct NumberPattern
{
    QString prefix;
    QString suffix;
    int whole_zeros = 0;
    bool grouping = false;
    bool point = false;
    // In "0.0#", min_decimals is 1 and max_decimals is 2: decimals are rounded at the last
    // placeholder and kept down to the last 0.
    int min_decimals = 0;
    int max_decimals = 0;
    bool percent = false;
};

// Quoted text and \-escaped characters are literals in every kind of pattern.
template <typename Literal, typename Other> void walk_pattern(const QString& pattern, Literal literal, Other other)
{
    // An unclosed quote makes the rest of the pattern literal, and a trailing backslash goes to
    // `other`. `other` gets the index by reference and may advance it past what it consumed.
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'"') {
            const qsizetype end = pattern.indexOf(u'"', i + 1);
            literal(pattern.mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1));
            i = end < 0 ? pattern.size() : end;
        } else if (c == u'\\' && i + 1 < pattern.size()) {
            literal(QString(pattern[++i]));
        } else {
            other(pattern, i);
        }
    }
}

bool has_unquoted(const QString& pattern, QStringView characters)
{
    bool found = false;
    walk_pattern(
        pattern, [](const QString&) {},
        [&](const QString& p, qsizetype& i) {
            if (characters.contains(p[i]))
                found = true;
        });
    return found;
}

// Literals before the first placeholder or point form the prefix and later ones the suffix, so "$
// 0.00 un" gives prefix "$ " and suffix " un". A comma before the point only turns grouping on. A
// second point, or a comma after the point, is a literal. % sets percent and stays a literal where
// it is written.
NumberPattern parse_number_pattern(const QString& pattern)
{
    NumberPattern p;
    bool placeholder = false;
    auto literal = [&](const QString& text) {
        if (placeholder || p.point)
            p.suffix += text;
        else
            p.prefix += text;
    };
    walk_pattern(pattern, literal, [&](const QString& text, qsizetype& i) {
        const QChar c = text[i];
        if (c == u'0' || c == u'#') {
            placeholder = true;
            if (p.point) {
                ++p.max_decimals;
                if (c == u'0')
                    p.min_decimals = p.max_decimals;
            } else if (c == u'0') {
                ++p.whole_zeros;
            }
        } else if (c == u'.' && !p.point) {
            p.point = true;
        } else if (c == u',' && !p.point) {
            p.grouping = true;
        } else if (c == u';') {
            i = text.size(); // one section only: the negative and zero sections are not used here
        } else {
            if (c == u'%')
                p.percent = true;
            literal(QString(c));
        }
    });
    return p;
}

QString format_number(double value, const NumberPattern& p, const QLocale& locale)
{
    if (p.percent)
        value *= 100.0;
    Decimal d = decimal_of(std::fabs(value));
    round_to(d, p.max_decimals);
    QString whole = whole_digits(d);
    QString decimals = decimal_digits(d, p.max_decimals);
    const bool zero = all_zero(whole) && all_zero(decimals);
    while (decimals.size() > p.min_decimals && decimals.endsWith(u'0'))
        decimals.chop(1);
    if (whole.size() < p.whole_zeros)
        whole = QString(p.whole_zeros - whole.size(), u'0') + whole;
    if (p.grouping)
        whole = group(whole, locale.groupSeparator());

    QString text = (value < 0 && !zero ? locale.negativeSign() : QString()) + p.prefix + whole;
    if (p.point)
        text += locale.decimalPoint() + decimals;
    return text + p.suffix;
}

// ---- date patterns ------------------------------------------------------------------------

QString date_separator(const QLocale& locale)
{
    // The first non-letter of the locale's short date format, such as / in dd/MM/yyyy; / when that
    // format has none.
    for (QChar c : locale.dateFormat(QLocale::ShortFormat))
        if (!c.isLetter())
            return QString(c);
    return u"/"_s;
}

// Text is tried with db::parse_datetime_text first, then as the locale's short date; numbers are
// never read as dates here.
std::optional<QDateTime> as_datetime(const QVariant& value, const QLocale& locale)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        // A time alone is a time of the run time's day zero.
        return QDateTime(QDate(1899, 12, 30), value.toTime());
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (auto parsed = db::parse_datetime_text(text))
            return parsed;
        const QDate date = locale.toDate(text, QLocale::ShortFormat);
        if (date.isValid())
            return QDateTime(date, QTime(0, 0));
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

struct DateToken
{
    QChar letter; // lower case; 0 for a literal
    int count = 0;
    QString text; // the literal, or the AM/PM marker as written
};

// The first pass splits the pattern into tokens. A run of one of the letters d m y h n s, in any
// case, becomes one token with its length. AM/PM becomes a marker and switches hours to twelve. A
// / becomes the locale's date separator. The second pass decides which m runs are minutes, and the
// last writes each token.
QString format_date(const QDateTime& when, const QString& pattern, const QLocale& locale)
{
    std::vector<DateToken> tokens;
    bool twelve_hours = false;
    walk_pattern(
        pattern,
        [&](const QString& text) {
            tokens.push_back({ QChar(), 0, text });
        },
        [&](const QString& p, qsizetype& i) {
            const QChar c = p[i];
            if (p.mid(i, 5).compare(u"AM/PM"_s, Qt::CaseInsensitive) == 0) {
                tokens.push_back({ u'a', 1, p.mid(i, 5) });
                twelve_hours = true;
                i += 4;
                return;
            }
            const QChar lower = c.toLower();
            if (QStringView(u"dmyhns").contains(lower)) {
                qsizetype n = 1;
                while (i + n < p.size() && p[i + n].toLower() == lower)
                    ++n;
                tokens.push_back({ lower, int(n), {} });
                i += n - 1;
            } else if (c == u'/') {
                tokens.push_back({ QChar(), 0, date_separator(locale) });
            } else {
                tokens.push_back({ QChar(), 0, QString(c) });
            }
        });

    // "m" is the minute right after an hour or right before a second, as the run time reads it.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        // Only m and mm can be minutes, since mmm and longer are month names; literals are passed
        // over when looking for neighbours. E.g. in "hh:mm" the m follows h and becomes n, while
        // in "dd/mm/yy" it stays the month.
        if (tokens[i].letter != u'm' || tokens[i].count > 2)
            continue;
        QChar before, after;
        for (std::size_t j = i; j-- > 0;)
            if (!tokens[j].letter.isNull()) {
                before = tokens[j].letter;
                break;
            }
        for (std::size_t j = i + 1; j < tokens.size(); ++j)
            if (!tokens[j].letter.isNull()) {
                after = tokens[j].letter;
                break;
            }
        if (before == u'h' || after == u's')
            tokens[i].letter = u'n';
    }

    const QDate date = when.date();
    const QTime time = when.time();
    // A count of 1 writes the number bare, and 2 or more pads it to two digits: 5 gives 5 or 05.
    auto two = [](int n, int count) { return count >= 2 ? u"%1"_s.arg(n, 2, 10, QChar(u'0')) : QString::number(n); };
    QString text;
    for (const DateToken& t : tokens) {
        switch (t.letter.unicode()) {
        case 0:
            text += t.text;
            break;
        case 'd':
            // ddd writes the short day name, and dddd or longer the long one.
            text += t.count <= 2
                ? two(date.day(), t.count)
                : locale.dayName(date.dayOfWeek(), t.count == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case 'm':
            text += t.count <= 2
                ? two(date.month(), t.count)
                : locale.monthName(date.month(), t.count == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case 'y':
            // y alone writes the day of the year, yy the year's last two digits, and three or more
            // the full year.
            text += t.count == 1 ? QString::number(date.dayOfYear())
                : t.count == 2   ? u"%1"_s.arg(date.year() % 100, 2, 10, QChar(u'0'))
                                 : QString::number(date.year());
            break;
        case 'h': {
            int hour = time.hour();
            if (twelve_hours)
                hour = hour % 12 == 0 ? 12 : hour % 12;
            text += two(hour, t.count);
            break;
        }
        case 'n':
            text += two(time.minute(), t.count);
            break;
        case 's':
            text += two(time.second(), t.count);
            break;
        case 'a': {
            // The marker takes the case of the pattern's first letter: am/pm writes pm, AM/PM
            // writes PM.
            const bool upper = t.text.at(0).isUpper();
            const QString marker = time.hour() < 12 ? u"AM"_s : u"PM"_s;
            text += upper ? marker : marker.toLower();
            break;
        }
        default:
            break;
        }
    }
    return text;
}

// Text counts only when parse_number reads it, so a pattern "0" writes -1 for a boolean true.
std::optional<double> as_number(const QVariant& value)
{
    if (is_number(value))
        return value.toDouble();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? -1.0 : 0.0; // the run time's True is -1
    if (value.typeId() == QMetaType::QString)
        return parse_number(value.toString());
    return std::nullopt;
}

} // namespace

// Null or invalid values give the empty text. Booleans are the English True or False, dates use
// the locale's short form, and a date-time adds HH:mm:ss only when its time is not midnight.
QString text_form(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    const QLocale locale;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? u"True"_s : u"False"_s;
    case QMetaType::Double:
        return double_text(value.toDouble(), locale);
    case QMetaType::Float:
        // A single shows the digits it was given, not its binary tail.
        return double_text(QString::number(value.toFloat(), 'g', 7).toDouble(), locale);
    case QMetaType::QDate:
        return locale.toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QDateTime: {
        const QDateTime when = value.toDateTime();
        QString text = locale.toString(when.date(), QLocale::ShortFormat);
        if (when.time() != QTime(0, 0))
            text += u' ' + when.time().toString(u"HH:mm:ss"_s);
        return text;
    }
    case QMetaType::QTime:
        return value.toTime().toString(u"HH:mm:ss"_s);
    default:
        return value.toString();
    }
}

QString format_value(const QVariant& value, const QString& pattern)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (pattern.isEmpty())
        return text_form(value);
    const QLocale locale;

    const QString name = pattern.trimmed().toUpper();
    if (name == u"STANDARD"_s) {
        if (auto number = as_number(value))
            return format_number(*number, parse_number_pattern(u"#,##0.00"_s), locale);
        return text_form(value);
    }
    if (name == u"LONG DATE"_s) {
        if (auto when = as_datetime(value, locale))
            return locale.toString(when->date(), QLocale::LongFormat);
        return text_form(value);
    }

    if (has_unquoted(pattern, u"0#")) {
        if (auto number = as_number(value))
            return format_number(*number, parse_number_pattern(pattern), locale);
        return text_form(value);
    }
    if (has_unquoted(pattern, u"dDmMyYhHnNsS")) {
        if (auto when = as_datetime(value, locale))
            return format_date(*when, pattern, locale);
        return text_form(value);
    }
    return text_form(value);
}

// Takes an optional sign, then digits with . or , anywhere; the last mark is the decimal point and
// earlier ones are dropped as grouping. E.g. "1.234,56" reads 1234.56, "1,5" reads 1.5 and "1.234"
// reads 1.234. Inner spaces, letters or a lone sign give nullopt.
std::optional<double> parse_number(QStringView text)
{
    const QStringView s = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        negative = s[i++] == u'-';
    qsizetype decimal = -1;
    bool digit = false;
    for (qsizetype j = i; j < s.size(); ++j) {
        const QChar c = s[j];
        if (c == u'.' || c == u',')
            decimal = j;
        else if (c >= u'0' && c <= u'9')
            digit = true;
        else
            return std::nullopt;
    }
    if (!digit)
        return std::nullopt;
    QString plain;
    for (qsizetype j = i; j < s.size(); ++j) {
        if (j == decimal)
            plain += u'.';
        else if (s[j] != u'.' && s[j] != u',')
            plain += s[j];
    }
    // The C locale reads the rebuilt text with '.' whatever the user's locale.
    const double number = QLocale::c().toDouble(plain);
    return negative ? -number : number;
}

// Bool and text are not numbers here; as_number handles them apart.
bool is_number(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace platform
