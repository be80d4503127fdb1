#include "platform/db/sqlite_functions.h"

#include "platform/Error.h"
#include "platform/db/Clock.h"
#include "platform/db/text_collation.h"
#include "platform/db/values.h"

#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <optional>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace platform::db {

namespace {

// --- values in and out ----------------------------------------------------------------------

bool is_null(sqlite3_value* v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

QString text_of(sqlite3_value* v)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return decode_utf8(bytes, sqlite3_value_bytes(v));
}

// The bytes of a text value when every one is ASCII, where one byte is one UTF-16 unit and
// text_of's decoding can be skipped; nothing otherwise.
std::optional<QByteArrayView> ascii_of(sqlite3_value* v)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const int n = sqlite3_value_bytes(v);
    if (!bytes)
        return std::nullopt;
    for (int i = 0; i < n; ++i)
        if (static_cast<unsigned char>(bytes[i]) & 0x80)
            return std::nullopt;
    return QByteArrayView(bytes, n);
}

// The UTF-16 units of a text value, as text_of gives them, without an allocation for a short
// ASCII one: most values the functions read are short codes, read once per row.
class Units
{
public:
    explicit Units(sqlite3_value* v)
    {
        if (const auto ascii = ascii_of(v)) {
            m_buffer.resize(ascii->size());
            for (qsizetype i = 0; i < ascii->size(); ++i)
                m_buffer[i] = static_cast<char16_t>(ascii->at(i));
            m_view = QStringView(m_buffer.constData(), m_buffer.size());
        } else {
            m_text = text_of(v);
            m_view = m_text;
        }
    }
    Units(const Units&) = delete;
    Units& operator=(const Units&) = delete;

    QStringView view() const { return m_view; }

private:
    QVarLengthArray<char16_t, 128> m_buffer;
    QString m_text;
    QStringView m_view;
};

QByteArray blob_of(sqlite3_value* v)
{
    const auto* bytes = static_cast<const char*>(sqlite3_value_blob(v));
    return QByteArray(bytes, sqlite3_value_bytes(v));
}

// Bytes as a varchar holds them on the server: a BLOB is taken as it is, anything else as
// the Latin-1 bytes of its text (characters outside Latin-1 become "?", as in a varchar
// column). An nvarchar on the server would give UTF-16 bytes instead, but the statements
// pass these values as plain '...' literals and varchar columns.
QByteArray varchar_bytes(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_BLOB)
        return blob_of(v);
    return text_of(v).toLatin1();
}

void result_text(sqlite3_context* ctx, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void result_blob(sqlite3_context* ctx, const QByteArray& bytes)
{
    // A non-null pointer keeps an empty result a zero-length BLOB rather than NULL.
    static const char empty = 0;
    sqlite3_result_blob(ctx, bytes.isEmpty() ? &empty : bytes.constData(), static_cast<int>(bytes.size()),
                        SQLITE_TRANSIENT);
}

void result_error(sqlite3_context* ctx, const char* message)
{
    sqlite3_result_error(ctx, message, -1);
}

void result_text_error(sqlite3_context* ctx, const QString& message)
{
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), static_cast<int>(utf8.size()));
}

// The date-time an arithmetic gives, or the server's error (`overflow`) when it leaves the
// datetime range.
void result_datetime(sqlite3_context* ctx, const QDateTime& r, const char* overflow)
{
    if (!r.isValid() || r.date().year() < 1753 || r.date().year() > 9999) {
        result_error(ctx, overflow);
        return;
    }
    result_text(ctx, datetime_to_text(r));
}

// --- collations -----------------------------------------------------------------------------

int sign(int v)
{
    return (v > 0) - (v < 0);
}

int collate_text(void*, int na, const void* a, int nb, const void* b)
{
    return compare_server_text(static_cast<const unsigned char*>(a), na, static_cast<const unsigned char*>(b), nb);
}

int collate_guid(void*, int na, const void* va, int nb, const void* vb)
{
    auto a = static_cast<const unsigned char*>(va);
    auto b = static_cast<const unsigned char*>(vb);
    const auto strip = [](const unsigned char*& s, int& n) {
        if (n > 0 && s[0] == '{') {
            ++s;
            --n;
        }
        if (n > 0 && s[n - 1] == '}')
            --n;
    };
    strip(a, na);
    strip(b, nb);
    const int n = std::min(na, nb);
    for (int i = 0; i < n; ++i) {
        unsigned char ca = a[i];
        unsigned char cb = b[i];
        if (ca >= 'a' && ca <= 'z')
            ca -= 'a' - 'A';
        if (cb >= 'a' && cb <= 'z')
            cb -= 'a' - 'A';
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return sign(na - nb);
}

// The stored form's shape, "yyyy-MM-dd HH:mm:ss" or with ".zzz" on the server's steps: two
// such texts order field by field as they are written. Only the shape is checked, since every
// comparison of a date column passes here; the values were checked when they were stored.
bool has_stored_shape(const unsigned char* s, int n)
{
    static const char shape[] = "dddd-dd-dd dd:dd:dd.ddd";
    if (n != 19 && n != 23)
        return false;
    for (int i = 0; i < n; ++i) {
        if (shape[i] == 'd' ? !(s[i] >= '0' && s[i] <= '9') : s[i] != shape[i])
            return false;
    }
    if (n == 19)
        return true;
    const int msec = (s[20] - '0') * 100 + (s[21] - '0') * 10 + (s[22] - '0');
    return msec != 0 && server_milliseconds(msec) == msec;
}

// A date text in the stored form, so that '2026-01-05' and '2026-01-05 00:00:00' give the
// same key, and '... 23:59:59.999' that of the next day as the server rounds it; other text
// is kept.
QByteArray datetime_key(const unsigned char* s, int n)
{
    const QByteArray raw(reinterpret_cast<const char*>(s), n);
    const auto parsed = parse_datetime_text(QString::fromUtf8(raw));
    if (!parsed)
        return raw;
    return datetime_to_text(*parsed).toUtf8();
}

int collate_datetime(void*, int na, const void* va, int nb, const void* vb)
{
    const auto a = static_cast<const unsigned char*>(va);
    const auto b = static_cast<const unsigned char*>(vb);
    if (has_stored_shape(a, na) && has_stored_shape(b, nb)) {
        if (const int by_second = std::memcmp(a, b, 19))
            return sign(by_second);
        // A text without milliseconds (all written before they were kept) has none.
        static const unsigned char none[] = "000";
        return sign(std::memcmp(na == 23 ? a + 20 : none, nb == 23 ? b + 20 : none, 3));
    }
    const QByteArray ka = datetime_key(a, na);
    const QByteArray kb = datetime_key(b, nb);
    return compare_server_text(reinterpret_cast<const unsigned char*>(ka.constData()), static_cast<int>(ka.size()),
                               reinterpret_cast<const unsigned char*>(kb.constData()), static_cast<int>(kb.size()));
}

// --- LIKE -----------------------------------------------------------------------------------

// One [...] class at pattern[p] (p at "["): whether it takes c, and where it ends.
// nullopt when the "[" has no closing "]" and so stands for itself.
std::optional<std::pair<bool, qsizetype>> match_class(QStringView pattern, qsizetype p, QChar c)
{
    qsizetype i = p + 1;
    const bool negate = i < pattern.size() && pattern[i] == u'^';
    if (negate)
        ++i;
    const qsizetype close = pattern.indexOf(u']', i);
    if (close < 0)
        return std::nullopt;
    bool hit = false;
    for (qsizetype k = i; k < close; ++k) {
        if (k + 2 < close && pattern[k + 1] == u'-') {
            if (c >= pattern[k] && c <= pattern[k + 2])
                hit = true;
            k += 2;
        } else if (pattern[k] == c) {
            hit = true;
        }
    }
    return std::pair { hit != negate, close + 1 };
}

// Both sides already case-folded. "%" backtracks to its last occurrence only, which is
// enough for a pattern without nested alternatives.
bool like_match(QStringView pattern, QStringView value, std::optional<QChar> escape)
{
    qsizetype p = 0;
    qsizetype v = 0;
    qsizetype star_p = -1;
    qsizetype star_v = 0;
    const qsizetype np = pattern.size();
    const qsizetype nv = value.size();
    while (v < nv) {
        if (p < np) {
            const QChar c = pattern[p];
            if (escape && c == *escape && p + 1 < np) {
                if (pattern[p + 1] == value[v]) {
                    p += 2;
                    ++v;
                    continue;
                }
            } else if (c == u'%') {
                star_p = ++p;
                star_v = v;
                continue;
            } else if (c == u'_') {
                ++p;
                ++v;
                continue;
            } else if (const auto cls = c == u'[' ? match_class(pattern, p, value[v]) : std::nullopt) {
                if (cls->first) {
                    p = cls->second;
                    ++v;
                    continue;
                }
            } else if (c == value[v]) {
                ++p;
                ++v;
                continue;
            }
        }
        if (star_p < 0)
            return false;
        p = star_p;
        v = ++star_v;
    }
    while (p < np && pattern[p] == u'%')
        ++p;
    return p == np;
}

void fn_like(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // like(pattern, value[, escape]): "value LIKE pattern".
    for (int i = 0; i < argc; ++i)
        if (is_null(argv[i])) {
            sqlite3_result_null(ctx);
            return;
        }
    std::optional<QChar> escape;
    if (argc == 3) {
        const QString e = text_of(argv[2]);
        if (e.size() != 1) {
            result_error(ctx, "The invalid escape character has been specified in a LIKE predicate.");
            return;
        }
        escape = QChar(fold_case(e.front().unicode()));
    }
    // Trailing blanks of the value may be left out of the match; those of the pattern count.
    const auto folded = [](sqlite3_value* v, QVarLengthArray<char16_t, 128>& out) {
        const Units units(v);
        out.resize(units.view().size());
        for (qsizetype i = 0; i < out.size(); ++i)
            out[i] = fold_case(units.view()[i].unicode());
        return QStringView(out.constData(), out.size());
    };
    QVarLengthArray<char16_t, 128> pattern_units;
    QVarLengthArray<char16_t, 128> value_units;
    const QStringView pattern = folded(argv[0], pattern_units);
    const QStringView value = folded(argv[1], value_units);
    QStringView trimmed(value);
    while (trimmed.endsWith(u' '))
        trimmed.chop(1);
    const bool hit
        = like_match(pattern, value, escape) || (trimmed.size() < value.size() && like_match(pattern, trimmed, escape));
    sqlite3_result_int(ctx, hit ? 1 : 0);
}

// --- clock, keys, dates ---------------------------------------------------------------------

void fn_getdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    result_text(ctx, datetime_to_text(Clock::now()));
}

void fn_newid(sqlite3_context* ctx, int, sqlite3_value**)
{
    result_text(ctx, new_guid());
}

qint64 floor_div(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

std::optional<QDateTime> datetime_arg(sqlite3_value* v)
{
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return std::nullopt;
    return parse_datetime_text(text_of(v));
}

// Counts the unit boundaries crossed from a to b, as the server does: from 10:00:59 to
// 10:01:00 is one minute; from 23:59 to 00:00 of the next day is one day. Milliseconds are
// those of the stored values, already on the server's steps.
void fn_datediff(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (is_null(argv[0]) || is_null(argv[1]) || is_null(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto a = datetime_arg(argv[1]);
    const auto b = datetime_arg(argv[2]);
    if (!a || !b) {
        result_error(ctx, "Conversion failed when converting date and/or time from character string.");
        return;
    }
    const auto msecs
        = [](const QDateTime& t) { return t.date().toJulianDay() * 86'400'000 + t.time().msecsSinceStartOfDay(); };
    const auto seconds = [&](const QDateTime& t) { return floor_div(msecs(t), 1000); };
    const QString unit = text_of(argv[0]).toLower();
    qint64 result = 0;
    if (unit == u"millisecond"_s)
        result = msecs(*b) - msecs(*a);
    else if (unit == u"second"_s || unit == u"ss"_s || unit == u"s"_s)
        result = seconds(*b) - seconds(*a);
    else if (unit == u"minute"_s || unit == u"mi"_s || unit == u"n"_s)
        result = floor_div(seconds(*b), 60) - floor_div(seconds(*a), 60);
    else if (unit == u"hour"_s || unit == u"hh"_s)
        result = floor_div(seconds(*b), 3600) - floor_div(seconds(*a), 3600);
    else if (unit == u"day"_s || unit == u"dd"_s || unit == u"d"_s)
        result = b->date().toJulianDay() - a->date().toJulianDay();
    else if (unit == u"month"_s || unit == u"mm"_s || unit == u"m"_s)
        result = (b->date().year() * 12 + b->date().month()) - (a->date().year() * 12 + a->date().month());
    else if (unit == u"year"_s || unit == u"yy"_s || unit == u"yyyy"_s)
        result = b->date().year() - a->date().year();
    else {
        result_error(ctx, "DATEDIFF: unsupported date part.");
        return;
    }
    // The server's DATEDIFF is an int.
    if (result < std::numeric_limits<int>::min() || result > std::numeric_limits<int>::max()) {
        result_error(ctx,
                     "The datediff function resulted in an overflow. The number of dateparts separating two "
                     "date/time instances is too large. Try to use datediff with a less precise datepart.");
        return;
    }
    sqlite3_result_int64(ctx, result);
}

// --- FORMAT ---------------------------------------------------------------------------------

// A .NET custom numeric pattern made of "0", "#", "." and ",". Invariant culture: ","
// groups thousands and "." marks decimals, as the server formats without a culture
// argument under us_english.
struct NumberPattern
{
    int min_int = 0; // integer digits always shown (from the first "0" to the point)
    bool group = false;
    int scale = 0; // commas right before the point: each divides by 1000
    int min_dec = 0;
    int max_dec = 0;
};

std::optional<NumberPattern> parse_number_pattern(QStringView pattern)
{
    NumberPattern r;
    const qsizetype dot = pattern.indexOf(u'.');
    const QStringView int_part = dot < 0 ? pattern : pattern.left(dot);
    const QStringView dec_part = dot < 0 ? QStringView() : pattern.mid(dot + 1);
    bool any = false;
    bool zero_seen = false;
    int commas = 0;
    for (const QChar c : int_part) {
        if (c == u'0' || c == u'#') {
            if (commas > 0 && any)
                r.group = true;
            commas = 0;
            any = true;
            zero_seen = zero_seen || c == u'0';
            if (zero_seen)
                ++r.min_int;
        } else if (c == u',') {
            ++commas;
        } else {
            return std::nullopt;
        }
    }
    if (any)
        r.scale = commas;
    for (const QChar c : dec_part) {
        if (c == u'0')
            r.min_dec = ++r.max_dec;
        else if (c == u'#')
            ++r.max_dec;
        else
            return std::nullopt;
    }
    if (!any && r.max_dec == 0)
        return std::nullopt;
    return r;
}

// value = 0.d1 d2 d3 ... x 10^exponent; digits hold no leading or trailing zeros, and none
// at all for zero.
struct DecimalDigits
{
    bool negative = false;
    QByteArray digits;
    int exponent = 0;

    void trim()
    {
        qsizetype lead = 0;
        while (lead < digits.size() && digits[lead] == '0')
            ++lead;
        digits.remove(0, lead);
        exponent -= static_cast<int>(lead);
        while (!digits.isEmpty() && digits.back() == '0')
            digits.chop(1);
    }
};

DecimalDigits decimal_of(qint64 v)
{
    DecimalDigits d;
    d.negative = v < 0;
    const quint64 magnitude = d.negative ? 0 - static_cast<quint64>(v) : static_cast<quint64>(v);
    d.digits = QByteArray::number(magnitude);
    d.exponent = static_cast<int>(d.digits.size());
    d.trim();
    return d;
}

// A double is read at 15 significant digits, as .NET does before rounding, so 2.675 is
// 2.675 and not the 2.67499... the binary value holds.
DecimalDigits decimal_of(double v)
{
    DecimalDigits d;
    d.negative = std::signbit(v);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    // d.dddddddddddddde[+-]XX
    d.digits.append(buf[0]);
    d.digits.append(buf + 2, 14);
    d.exponent = std::atoi(buf + 17) + 1;
    d.trim();
    return d;
}

QString format_number(DecimalDigits d, const NumberPattern& p)
{
    d.exponent -= 3 * p.scale;
    const int keep = d.exponent + p.max_dec;
    if (keep < d.digits.size()) {
        if (keep < 0) {
            d.digits.clear();
        } else {
            // Half away from zero on the decimal digits.
            const bool up = d.digits[keep] >= '5';
            d.digits.truncate(keep);
            if (up) {
                int k = keep - 1;
                while (k >= 0 && d.digits[k] == '9')
                    d.digits[k--] = '0';
                if (k < 0) {
                    d.digits.prepend('1');
                    ++d.exponent;
                } else {
                    ++d.digits[k];
                }
            }
        }
        d.trim();
    }
    const auto digit
        = [&](int index) { return index >= 0 && index < d.digits.size() ? QChar::fromLatin1(d.digits[index]) : u'0'; };
    QString ints;
    for (int k = 0; k < d.exponent; ++k)
        ints += digit(k);
    if (ints.size() < p.min_int)
        ints.prepend(QString(p.min_int - ints.size(), u'0'));
    if (p.group) {
        for (qsizetype at = ints.size() - 3; at > 0; at -= 3)
            ints.insert(at, u',');
    }
    QString decimals;
    for (int k = 0; k < p.max_dec; ++k)
        decimals += digit(d.exponent + k);
    while (decimals.size() > p.min_dec && decimals.endsWith(u'0'))
        decimals.chop(1);
    QString out;
    if (d.negative && !d.digits.isEmpty())
        out += u'-';
    out += ints;
    if (!decimals.isEmpty())
        out += u'.' + decimals;
    return out;
}

void fn_format(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (is_null(argv[0]) || is_null(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto pattern = parse_number_pattern(text_of(argv[1]));
    if (!pattern) {
        result_error(ctx, "FORMAT: only the numeric pattern characters 0 # . , are supported.");
        return;
    }
    DecimalDigits value;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
        value = decimal_of(static_cast<qint64>(sqlite3_value_int64(argv[0])));
        break;
    case SQLITE_FLOAT: {
        const double v = sqlite3_value_double(argv[0]);
        if (!std::isfinite(v)) {
            result_error(ctx, "FORMAT: value out of range.");
            return;
        }
        value = decimal_of(v);
        break;
    }
    case SQLITE_TEXT: {
        // Numeric text from a column without numeric affinity.
        const QString t = text_of(argv[0]).trimmed();
        bool ok = false;
        const qint64 i = t.toLongLong(&ok);
        if (ok) {
            value = decimal_of(i);
            break;
        }
        const double v = t.toDouble(&ok);
        if (ok && std::isfinite(v)) {
            value = decimal_of(v);
            break;
        }
        [[fallthrough]];
    }
    default:
        result_error(ctx, "Argument data type is invalid for argument 1 of format function.");
        return;
    }
    result_text(ctx, format_number(value, *pattern));
}

// --- ISNUMERIC ------------------------------------------------------------------------------

bool is_blank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool is_ascii_digit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The money form: [$][sign][$] digits and commas [. digits]. It is why the server calls
// "$", "." or "-" alone numeric.
bool money_form(QStringView s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    bool currency = false;
    if (i < n && s[i] == u'$') {
        currency = true;
        ++i;
    }
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    if (!currency && i < n && s[i] == u'$')
        ++i;
    while (i < n && (is_ascii_digit(s[i]) || s[i] == u','))
        ++i;
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && is_ascii_digit(s[i]))
            ++i;
    }
    return i == n;
}

// The float form: [sign] digits [. digits] [E|D [sign] digits], e.g. "1E003".
bool float_form(QStringView s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    int digits = 0;
    while (i < n && is_ascii_digit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && is_ascii_digit(s[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        const qsizetype start = i;
        while (i < n && is_ascii_digit(s[i]))
            ++i;
        if (i == start)
            return false;
    }
    return i == n;
}

// 1 when the server could convert x to one of its number types (int, decimal, float or
// money), else 0; NULL gives 0, as on the server.
void fn_isnumeric(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    int result = 0;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        result = 1;
        break;
    case SQLITE_TEXT: {
        const Units text(argv[0]);
        QStringView s = text.view();
        while (!s.isEmpty() && is_blank(s.front()))
            s = s.mid(1);
        while (!s.isEmpty() && is_blank(s.back()))
            s.chop(1);
        result = !s.isEmpty() && (money_form(s) || float_form(s)) ? 1 : 0;
        break;
    }
    default:
        break;
    }
    sqlite3_result_int(ctx, result);
}

// --- string functions -----------------------------------------------------------------------
//
// Characters are counted in UTF-16 units, as the server counts nvarchar without a
// supplementary-character collation; a BLOB is counted in bytes, as varbinary is.

bool any_null(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (is_null(argv[i]))
            return true;
    return false;
}

// Start (0-based) and length of a slice, clipped to [0, size).
void result_slice(sqlite3_context* ctx, sqlite3_value* v, qint64 start, qint64 length)
{
    if (sqlite3_value_type(v) == SQLITE_BLOB) {
        const QByteArray b = blob_of(v);
        const qint64 from = std::clamp<qint64>(start, 0, b.size());
        const qint64 to = std::clamp<qint64>(start + length, from, b.size());
        result_blob(ctx, b.mid(from, to - from));
        return;
    }
    if (const auto ascii = ascii_of(v)) {
        const qint64 from = std::clamp<qint64>(start, 0, ascii->size());
        const qint64 to = std::clamp<qint64>(start + length, from, ascii->size());
        sqlite3_result_text(ctx, ascii->data() + from, static_cast<int>(to - from), SQLITE_TRANSIENT);
        return;
    }
    const QString s = text_of(v);
    const qint64 from = std::clamp<qint64>(start, 0, s.size());
    const qint64 to = std::clamp<qint64>(start + length, from, s.size());
    result_text(ctx, s.mid(from, to - from));
}

qint64 length_of(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_BLOB)
        return sqlite3_value_bytes(v);
    if (const auto ascii = ascii_of(v))
        return ascii->size();
    return text_of(v).size();
}

void fn_left(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (any_null(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0) {
        result_error(ctx, "Invalid length parameter passed to the left function.");
        return;
    }
    result_slice(ctx, argv[0], 0, n);
}

void fn_right(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (any_null(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0) {
        result_error(ctx, "Invalid length parameter passed to the right function.");
        return;
    }
    const qint64 size = length_of(argv[0]);
    result_slice(ctx, argv[0], std::max<qint64>(0, size - n), n);
}

// SUBSTRING(s, start, length) takes the positions start .. start+length-1 that exist:
// SUBSTRING('abc', 0, 2) is 'a' and SUBSTRING('abc', -1, 3) is 'a' (SQLite's substr would
// count a negative start from the end).
void fn_substring(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (any_null(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 start = sqlite3_value_int64(argv[1]);
    const qint64 length = sqlite3_value_int64(argv[2]);
    if (length < 0) {
        result_error(ctx, "Invalid length parameter passed to the substring function.");
        return;
    }
    const qint64 first = std::max<qint64>(start, 1);
    qint64 end = 0;
    if (__builtin_add_overflow(start, length, &end))
        end = std::numeric_limits<qint64>::max(); // only a positive length can overflow
    result_slice(ctx, argv[0], first - 1, std::max<qint64>(0, end - first));
}

// LEN ignores trailing blanks.
void fn_len(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (is_null(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
        sqlite3_result_int64(ctx, sqlite3_value_bytes(argv[0]));
        return;
    }
    const auto* s = sqlite3_value_text(argv[0]);
    int n = sqlite3_value_bytes(argv[0]);
    while (n > 0 && s[n - 1] == ' ')
        --n;
    qint64 units = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned char c = s[i];
        if ((c & 0xC0) != 0x80)
            ++units; // a lead byte starts a character
        if (c >= 0xF0)
            ++units; // outside the BMP: two UTF-16 units
    }
    sqlite3_result_int64(ctx, units);
}

// CAST(x AS VARCHAR[(n)]): a varbinary value reads as its bytes in the one-byte code page
// (Latin-1 here); the result is cut to n characters.
QString varchar_of(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_BLOB)
        return QString::fromLatin1(blob_of(v));
    return text_of(v);
}

void fn_varchar(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (is_null(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    QString s = varchar_of(argv[0]);
    if (argc == 2 && !is_null(argv[1]))
        s.truncate(std::max<qint64>(0, sqlite3_value_int64(argv[1])));
    result_text(ctx, s);
}

// CAST(x AS CHAR(n)): cut or padded with blanks to n characters.
void fn_char(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (is_null(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto n = static_cast<qsizetype>(std::max<qint64>(0, sqlite3_value_int64(argv[1])));
    QString s = varchar_of(argv[0]);
    s.truncate(n);
    s += QString(n - s.size(), u' ');
    result_text(ctx, s);
}

void fn_guid(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (is_null(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto guid = sqlite3_value_type(argv[0]) == SQLITE_TEXT ? canonical_guid(text_of(argv[0])) : std::nullopt;
    if (!guid) {
        result_error(ctx, "Conversion failed when converting from a character string to uniqueidentifier.");
        return;
    }
    result_text(ctx, *guid);
}

std::optional<QDateTime> date_value(sqlite3_value* v);

// A value stored or cast as a datetime; a whole number counts days from day zero, as a bound
// integer written into a date column does on the server.
void fn_datetime(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (is_null(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        // A value bound from a date, or read from a date column, is already in the stored form.
        if (is_stored_datetime_text(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                    sqlite3_value_bytes(argv[0]))) {
            sqlite3_result_value(ctx, argv[0]);
            return;
        }
        // The server reads an empty or blank text as its day zero.
        if (text_of(argv[0]).trimmed().isEmpty()) {
            result_text(ctx, u"1900-01-01 00:00:00"_s);
            return;
        }
    }
    const auto t = date_value(argv[0]);
    if (!t) {
        result_error(ctx, "Conversion failed when converting date and/or time from character string.");
        return;
    }
    result_text(ctx, datetime_to_text(*t));
}

// CAST(uniqueidentifier AS VARCHAR): the 36 characters, upper case, without braces.
void fn_guid_text(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const auto guid = canonical_guid(text_of(argv[0]));
    if (!guid) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    result_text(ctx, guid->mid(1, 36));
}

// --- dates -----------------------------------------------------------------------------------

// The canonical name of a date part, as the translator writes it ('year', 'month' ...).
enum class DatePart { Year, Quarter, Month, DayOfYear, Day, Week, Weekday, Hour, Minute, Second, Millisecond, None };

DatePart date_part_of(const QString& unit)
{
    static const struct
    {
        const char16_t* name;
        DatePart part;
    } parts[] = {
        { u"year", DatePart::Year },
        { u"quarter", DatePart::Quarter },
        { u"month", DatePart::Month },
        { u"dayofyear", DatePart::DayOfYear },
        { u"day", DatePart::Day },
        { u"week", DatePart::Week },
        { u"weekday", DatePart::Weekday },
        { u"hour", DatePart::Hour },
        { u"minute", DatePart::Minute },
        { u"second", DatePart::Second },
        { u"millisecond", DatePart::Millisecond },
    };
    for (const auto& p : parts)
        if (unit == QStringView(p.name))
            return p.part;
    return DatePart::None;
}

constexpr const char* kDateConversion = "Conversion failed when converting date and/or time from character string.";

// A date argument: a stored date text, or an integer counted in days from 1900-01-01 as
// the server reads a number given for a datetime.
std::optional<QDateTime> date_value(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_TEXT:
        return datetime_arg(v);
    case SQLITE_INTEGER:
        return QDateTime(QDate(1900, 1, 1).addDays(sqlite3_value_int64(v)), QTime(0, 0));
    default:
        return std::nullopt;
    }
}

qint64 part_of(const QDateTime& t, DatePart part)
{
    const QDate d = t.date();
    switch (part) {
    case DatePart::Year:
        return d.year();
    case DatePart::Quarter:
        return (d.month() - 1) / 3 + 1;
    case DatePart::Month:
        return d.month();
    case DatePart::DayOfYear:
        return d.dayOfYear();
    case DatePart::Day:
        return d.day();
    // Under the us_english default (DATEFIRST 7) weeks start on Sunday, day 1.
    case DatePart::Weekday:
        return d.dayOfWeek() % 7 + 1;
    case DatePart::Week: {
        const QDate first(d.year(), 1, 1);
        return (d.dayOfYear() - 1 + first.dayOfWeek() % 7) / 7 + 1;
    }
    case DatePart::Hour:
        return t.time().hour();
    case DatePart::Minute:
        return t.time().minute();
    case DatePart::Second:
        return t.time().second();
    case DatePart::Millisecond:
        return t.time().msec();
    case DatePart::None:
        break;
    }
    return 0;
}

void result_part(sqlite3_context* ctx, sqlite3_value* v, DatePart part)
{
    if (is_null(v)) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto t = date_value(v);
    if (!t) {
        result_error(ctx, kDateConversion);
        return;
    }
    sqlite3_result_int64(ctx, part_of(*t, part));
}

void fn_year(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    result_part(ctx, argv[0], DatePart::Year);
}

void fn_month(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    result_part(ctx, argv[0], DatePart::Month);
}

void fn_day(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    result_part(ctx, argv[0], DatePart::Day);
}

void fn_datepart(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const DatePart part = date_part_of(text_of(argv[0]));
    if (part == DatePart::None) {
        result_error(ctx, "DATEPART: unsupported date part.");
        return;
    }
    result_part(ctx, argv[1], part);
}

// DATEADD(part, n, date): months and years keep the day, or take the month's last one.
void fn_dateadd(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (is_null(argv[1]) || is_null(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto t = date_value(argv[2]);
    if (!t) {
        result_error(ctx, kDateConversion);
        return;
    }
    // The server truncates a fractional number toward zero.
    const qint64 n = sqlite3_value_int64(argv[1]);
    QDateTime r;
    switch (date_part_of(text_of(argv[0]))) {
    case DatePart::Year:
        r = t->addYears(static_cast<int>(n));
        break;
    case DatePart::Quarter:
        r = t->addMonths(static_cast<int>(n * 3));
        break;
    case DatePart::Month:
        r = t->addMonths(static_cast<int>(n));
        break;
    case DatePart::DayOfYear:
    case DatePart::Day:
    case DatePart::Weekday:
        r = t->addDays(n);
        break;
    case DatePart::Week:
        r = t->addDays(n * 7);
        break;
    case DatePart::Hour:
        r = t->addSecs(n * 3600);
        break;
    case DatePart::Minute:
        r = t->addSecs(n * 60);
        break;
    case DatePart::Second:
        r = t->addSecs(n);
        break;
    case DatePart::Millisecond:
        r = t->addMSecs(n);
        break;
    case DatePart::None:
        result_error(ctx, "DATEADD: unsupported date part.");
        return;
    }
    result_datetime(ctx, r, "Adding a value to a 'datetime' column caused an overflow.");
}

// The server's default text of a datetime (CAST to varchar, style 0): 'Mar  5 2024  2:07PM'.
QString default_datetime_text(const QDateTime& t)
{
    static const char* const months[]
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const int hour = t.time().hour() % 12 == 0 ? 12 : t.time().hour() % 12;
    return u"%1 %2 %3 %4:%5%6"_s.arg(QLatin1String(months[t.date().month() - 1]))
        .arg(t.date().day(), 2)
        .arg(t.date().year())
        .arg(hour, 2)
        .arg(t.time().minute(), 2, 10, QChar(u'0'))
        .arg(t.time().hour() < 12 ? u"AM"_s : u"PM"_s);
}

// A datetime written as text: style 0 (the default) or one of the numbered styles.
std::optional<QString> datetime_text(const QDateTime& t, qint64 style)
{
    switch (style) {
    case 0:
    case 100:
        return default_datetime_text(t);
    case 101:
        return t.toString(u"MM/dd/yyyy"_s);
    case 102:
        return t.toString(u"yyyy.MM.dd"_s);
    case 103:
        return t.toString(u"dd/MM/yyyy"_s);
    case 104:
        return t.toString(u"dd.MM.yyyy"_s);
    case 105:
        return t.toString(u"dd-MM-yyyy"_s);
    case 108:
        return t.toString(u"HH:mm:ss"_s);
    case 111:
        return t.toString(u"yyyy/MM/dd"_s);
    case 112:
        return t.toString(u"yyyyMMdd"_s);
    case 23:
        return t.toString(u"yyyy-MM-dd"_s);
    case 120:
        return t.toString(u"yyyy-MM-dd HH:mm:ss"_s);
    case 121:
        return t.toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
    default:
        return std::nullopt;
    }
}

// TSQL_DATE_TEXT(x[, style]): x, known to be a datetime, as the server writes it as text.
void fn_date_text(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (is_null(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto t = date_value(argv[0]);
    if (!t) {
        result_error(ctx, kDateConversion);
        return;
    }
    const auto text = datetime_text(*t, argc == 2 ? sqlite3_value_int64(argv[1]) : 0);
    if (!text) {
        result_error(ctx, "CONVERT: unsupported date style.");
        return;
    }
    result_text(ctx, *text);
}

// TSQL_DATETIME_STYLE(x, style): a text in the given style read as a datetime.
void fn_datetime_style(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (is_null(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = text_of(argv[0]).trimmed();
    QString format;
    switch (sqlite3_value_int64(argv[1])) {
    case 101:
        format = u"MM/dd/yyyy"_s;
        break;
    case 103:
        format = u"dd/MM/yyyy"_s;
        break;
    case 104:
        format = u"dd.MM.yyyy"_s;
        break;
    case 105:
        format = u"dd-MM-yyyy"_s;
        break;
    case 112:
        format = u"yyyyMMdd"_s;
        break;
    default:
        break;
    }
    std::optional<QDateTime> t;
    if (format.isEmpty()) {
        t = parse_datetime_text(s);
    } else {
        const QDate d = QDate::fromString(s, format);
        if (d.isValid())
            t = QDateTime(d, QTime(0, 0));
    }
    if (!t) {
        result_error(ctx, kDateConversion);
        return;
    }
    result_text(ctx, datetime_to_text(*t));
}

// --- decimal rounding ------------------------------------------------------------------------

// 10^0 to 10^38, each the very double std::pow gives, so that no result moves by a bit: the
// rounding runs once or twice for every decimal value a statement reads, and pow was most of
// the cost of a SUM over a decimal column.
const std::array<double, 39> kPowersOfTen = [] {
    std::array<double, 39> powers {};
    for (size_t k = 0; k < powers.size(); ++k)
        powers[k] = std::pow(10.0, static_cast<double>(k));
    return powers;
}();

double power_of_ten(qint64 digits)
{
    if (digits >= 0 && digits < static_cast<qint64>(kPowersOfTen.size()))
        return kPowersOfTen[static_cast<size_t>(digits)];
    return std::pow(10.0, static_cast<double>(digits));
}

// x rounded (or cut) to a whole number when it is far enough from the edge (a half, or a whole
// number when cutting) that binary error cannot move the result, and small enough that the
// error stays below the distance; nothing otherwise.
std::optional<double> whole_away_from_edge(double x, bool cut)
{
    if (!(std::fabs(x) < 1e9))
        return std::nullopt;
    const double whole = std::trunc(x);
    const double fraction = std::fabs(x - whole);
    if (cut)
        return fraction > 1e-6 && fraction < 1 - 1e-6 ? std::optional<double>(whole) : std::nullopt;
    return std::fabs(fraction - 0.5) > 1e-6 ? std::optional<double>(std::round(x)) : std::nullopt;
}

// v rounded (or cut) to `digits` places after the point, negative digits rounding to the left
// of it, as the server rounds its exact decimals: half away from zero. The rounding is done
// on the shortest decimal text of v, so that a value stored as 123.9995 rounds as that
// decimal does, not as the binary number just below it.
double round_decimal(double v, qint64 digits, bool cut = false)
{
    if (!std::isfinite(v) || v == 0.0)
        return v;
    // Away from the edge where the binary error could change the result, plain arithmetic
    // gives the same answer, faster.
    if (digits >= -18 && digits <= 18) {
        const double factor = power_of_ten(std::abs(digits));
        const double x = digits >= 0 ? v * factor : v / factor;
        if (const auto r = whole_away_from_edge(x, cut))
            return digits >= 0 ? *r / factor : *r * factor;
    }
    const QString text = QString::number(std::fabs(v), 'e', QLocale::FloatingPointShortest);
    const qsizetype e = text.indexOf(u'e');
    QString mantissa = text.left(e);
    mantissa.remove(u'.');
    const qint64 exponent = text.mid(e + 1).toLongLong();
    // The value is 0.<mantissa> x 10^(exponent + 1); keep `keep` digits of the mantissa.
    const qint64 keep = exponent + 1 + digits;
    if (keep >= mantissa.size())
        return v;
    QString kept = keep > 0 ? mantissa.left(keep) : QString();
    const bool up = !cut && keep >= 0 && mantissa[keep] >= u'5';
    if (kept.isEmpty())
        kept = u"0"_s;
    if (up) {
        qsizetype k = kept.size() - 1;
        while (k >= 0 && kept[k] == u'9')
            kept[k--] = u'0';
        if (k < 0)
            kept.prepend(u'1');
        else
            kept[k] = QChar(kept[k].unicode() + 1);
    }
    const double magnitude = (kept + u'e' + QString::number(-digits)).toDouble();
    return v < 0 ? -magnitude : magnitude;
}

// --- numbers from text, as the server converts them ------------------------------------------

constexpr const char* kIntOverflow = "Arithmetic overflow error converting expression to data type int.";

// TSQL_INT(x, bits[, try]): CAST(x AS INT/BIGINT/SMALLINT/TINYINT). A text takes blanks
// around an optional sign and digits only: '1.5' and '1E003' fail, as on the server. A real
// number is cut toward zero. Out of range fails. With try, each failure gives NULL.
void fn_int(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (is_null(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const int bits = static_cast<int>(sqlite3_value_int64(argv[1]));
    const bool try_only = argc == 3 && sqlite3_value_int64(argv[2]) != 0;
    const qint64 low = bits == 8 ? 0
        : bits == 16             ? -32768
        : bits == 32             ? std::numeric_limits<qint32>::min()
                                 : std::numeric_limits<qint64>::min();
    const qint64 high = bits == 8 ? 255
        : bits == 16              ? 32767
        : bits == 32              ? std::numeric_limits<qint32>::max()
                                  : std::numeric_limits<qint64>::max();
    const auto fail = [&](const QString& message) {
        if (try_only)
            sqlite3_result_null(ctx);
        else
            result_text_error(ctx, message);
    };
    qint64 value = 0;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
        value = sqlite3_value_int64(argv[0]);
        break;
    case SQLITE_FLOAT: {
        const double d = std::trunc(sqlite3_value_double(argv[0]));
        if (!(d >= double(low) && d <= double(high))) {
            fail(QString::fromLatin1(kIntOverflow));
            return;
        }
        value = static_cast<qint64>(d);
        break;
    }
    case SQLITE_TEXT: {
        const Units units(argv[0]);
        const QStringView text = units.view();
        const QStringView trimmed = text.trimmed();
        bool ok = false;
        QStringView digits(trimmed);
        if (digits.startsWith(u'+'))
            digits = digits.mid(1);
        const bool negative = digits.startsWith(u'-');
        if (negative)
            digits = digits.mid(1);
        // The server reads an empty or blank text as 0.
        bool plain = !digits.isEmpty() || trimmed.isEmpty();
        for (const QChar c : digits)
            plain = plain && c >= u'0' && c <= u'9';
        if (plain && trimmed.isEmpty())
            ok = true;
        else if (plain)
            value = digits.toLongLong(&ok) * (negative ? -1 : 1);
        if (!plain) {
            fail(u"Conversion failed when converting the varchar value '%1' to data type int."_s.arg(text));
            return;
        }
        if (!ok) {
            fail(u"The conversion of the varchar value '%1' overflowed an int column."_s.arg(text));
            return;
        }
        break;
    }
    default:
        fail(u"Explicit conversion from data type varbinary to int is not allowed."_s);
        return;
    }
    if (value < low || value > high) {
        fail(QString::fromLatin1(kIntOverflow));
        return;
    }
    sqlite3_result_int64(ctx, value);
}

// TSQL_NUMBER(x, scale[, try]): CAST(x AS DECIMAL(p, scale)), or FLOAT for a scale of -1.
// A text must read as a number; DECIMAL rounds half away from zero to its scale.
void fn_number(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (is_null(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 scale = sqlite3_value_int64(argv[1]);
    const bool try_only = argc == 3 && sqlite3_value_int64(argv[2]) != 0;
    double value = 0;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        value = sqlite3_value_double(argv[0]);
        break;
    case SQLITE_TEXT: {
        const QString text = text_of(argv[0]).trimmed();
        const bool exponent = text.contains(u'e', Qt::CaseInsensitive) || text.contains(u'd', Qt::CaseInsensitive);
        bool ok = float_form(text) && (scale < 0 ? !text.contains(u'd', Qt::CaseInsensitive) : !exponent);
        if (ok)
            value = text.toDouble(&ok);
        if (!ok) {
            if (try_only)
                sqlite3_result_null(ctx);
            else
                result_error(ctx,
                             scale < 0 ? "Error converting data type varchar to float."
                                       : "Error converting data type varchar to numeric.");
            return;
        }
        break;
    }
    default:
        result_error(ctx, "Explicit conversion from data type varbinary is not allowed.");
        return;
    }
    if (scale >= 0)
        value = round_decimal(value, scale);
    sqlite3_result_double(ctx, value);
}

// DATALENGTH: bytes of the stored value. Texts are varchar here, one byte a character.
void fn_datalength(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_value_int64(argv[0]);
        sqlite3_result_int64(
            ctx, v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max() ? 4 : 8);
        return;
    }
    case SQLITE_FLOAT:
        sqlite3_result_int64(ctx, 8);
        return;
    case SQLITE_BLOB:
        sqlite3_result_int64(ctx, sqlite3_value_bytes(argv[0]));
        return;
    default:
        sqlite3_result_int64(ctx, text_of(argv[0]).size());
        return;
    }
}

// UPPER and LOWER over every letter, accented ones too ('ação' -> 'AÇÃO'), where SQLite's
// own change ASCII only.
void fn_upper(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (is_null(argv[0]))
        sqlite3_result_null(ctx);
    else
        result_text(ctx, text_of(argv[0]).toUpper());
}

void fn_lower(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (is_null(argv[0]))
        sqlite3_result_null(ctx);
    else
        result_text(ctx, text_of(argv[0]).toLower());
}

// --- pass-phrase encryption -----------------------------------------------------------------
//
// The server's layout: a 4-byte version, the IV, then the cipher text of
//   magic 0xBAADF00D (little-endian), two zero bytes, the clear length (2 bytes,
//   little-endian), the clear bytes.
// Version 2 (what the server writes today): 16-byte IV, AES-256-CBC, key = SHA-256 of the
// pass phrase. Version 1 (older servers, still found in old rows): 8-byte IV, two-key
// TripleDES-CBC, key = the first 16 bytes of SHA-1 of the pass phrase. Both paddings PKCS#7.

constexpr unsigned char kMagic[4] = { 0x0D, 0xF0, 0xAD, 0xBA };
constexpr int kMaxClear = 0xFFFF;

QByteArray digest(const EVP_MD* md, const QByteArray& data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(data.constData(), static_cast<size_t>(data.size()), out, &size, md, nullptr) != 1)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(out), size);
}

std::optional<QByteArray> run_cipher(const EVP_CIPHER* cipher, bool encrypt, const QByteArray& key,
                                     const QByteArray& iv, const QByteArray& input)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx || key.size() != EVP_CIPHER_get_key_length(cipher) || iv.size() != EVP_CIPHER_get_iv_length(cipher))
        return std::nullopt;
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.constData());
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, k, v, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    QByteArray out(input.size() + EVP_CIPHER_get_block_size(cipher), Qt::Uninitialized);
    int written = 0;
    int final_part = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char*>(input.constData()),
                         static_cast<int>(input.size()))
            != 1
        || EVP_CipherFinal_ex(ctx.get(), o + written, &final_part) != 1)
        return std::nullopt;
    out.truncate(written + final_part);
    return out;
}

void fn_encrypt(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (any_null(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray clear = varchar_bytes(argv[1]);
    if (clear.size() > kMaxClear) {
        sqlite3_result_null(ctx);
        return;
    }
    QByteArray iv(16, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), 16) != 1) {
        result_error(ctx, "ENCRYPTBYPASSPHRASE: no random bytes for the IV.");
        return;
    }
    QByteArray payload(reinterpret_cast<const char*>(kMagic), 4);
    payload.append('\0').append('\0');
    payload.append(static_cast<char>(clear.size() & 0xFF));
    payload.append(static_cast<char>((clear.size() >> 8) & 0xFF));
    payload.append(clear);
    const auto sealed = run_cipher(EVP_aes_256_cbc(), true, digest(EVP_sha256(), varchar_bytes(argv[0])), iv, payload);
    if (!sealed) {
        result_error(ctx, "ENCRYPTBYPASSPHRASE: encryption failed.");
        return;
    }
    QByteArray out("\x02\x00\x00\x00", 4);
    out.append(iv).append(*sealed);
    result_blob(ctx, out);
}

// NULL for a wrong pass phrase or damaged data, as on the server.
std::optional<QByteArray> decrypt(const QByteArray& passphrase, const QByteArray& data)
{
    if (data.size() < 4)
        return std::nullopt;
    const EVP_CIPHER* cipher = nullptr;
    QByteArray key;
    if (data.startsWith(QByteArray("\x02\x00\x00\x00", 4))) {
        cipher = EVP_aes_256_cbc();
        key = digest(EVP_sha256(), passphrase);
    } else if (data.startsWith(QByteArray("\x01\x00\x00\x00", 4))) {
        cipher = EVP_des_ede_cbc();
        key = digest(EVP_sha1(), passphrase).left(16);
    } else {
        return std::nullopt;
    }
    const int iv_size = EVP_CIPHER_get_iv_length(cipher);
    const int block = EVP_CIPHER_get_block_size(cipher);
    const QByteArray sealed = data.mid(4 + iv_size);
    if (sealed.isEmpty() || sealed.size() % block != 0)
        return std::nullopt;
    const auto plain = run_cipher(cipher, false, key, data.mid(4, iv_size), sealed);
    if (!plain || plain->size() < 8 || !plain->startsWith(QByteArray(reinterpret_cast<const char*>(kMagic), 4))
        || plain->at(4) != 0 || plain->at(5) != 0)
        return std::nullopt;
    const int length = static_cast<unsigned char>(plain->at(6)) | (static_cast<unsigned char>(plain->at(7)) << 8);
    if (length > plain->size() - 8)
        return std::nullopt;
    return plain->mid(8, length);
}

void fn_decrypt(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (any_null(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto clear = decrypt(varchar_bytes(argv[0]), varchar_bytes(argv[1]));
    if (!clear)
        sqlite3_result_null(ctx);
    else
        result_blob(ctx, *clear);
}

// --- typed arithmetic ------------------------------------------------------------------------

constexpr const char* kDatetimeOverflow = "Arithmetic overflow error converting expression to data type datetime.";

// TSQL_ADD_DAYS(a, b): a datetime plus a number of days (fractions are parts of a day), with
// the datetime on either side, as datetime + n and n + datetime are on the server.
void fn_add_days(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (is_null(argv[0]) || is_null(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const bool date_first = sqlite3_value_type(argv[0]) == SQLITE_TEXT;
    const auto t = date_value(argv[date_first ? 0 : 1]);
    if (!t) {
        result_error(ctx, kDateConversion);
        return;
    }
    const double days = sqlite3_value_double(argv[date_first ? 1 : 0]);
    const QDateTime r = t->addMSecs(static_cast<qint64>(std::llround(days * 86400000.0)));
    result_datetime(ctx, r, kDatetimeOverflow);
}

// TSQL_SUB_DATES(a, b): datetime - datetime, which the server gives as a datetime: day zero
// (1900-01-01) moved by the difference.
void fn_sub_dates(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (is_null(argv[0]) || is_null(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto a = date_value(argv[0]);
    const auto b = date_value(argv[1]);
    if (!a || !b) {
        result_error(ctx, kDateConversion);
        return;
    }
    const QDateTime r = QDateTime(QDate(1900, 1, 1), QTime(0, 0)).addMSecs(b->msecsTo(*a));
    result_datetime(ctx, r, kDatetimeOverflow);
}

// TSQL_FIT(x, n): a text written into a (VAR)CHAR(n) column. Longer than n it is refused as
// on the server, unless what is cut is blanks only, which the server drops silently.
void fn_fit(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const qint64 limit = sqlite3_value_int64(argv[1]);
    // Bytes bound the characters from above: the common, short text is passed on unread.
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT || sqlite3_value_bytes(argv[0]) <= limit) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const QString text = text_of(argv[0]);
    if (text.size() <= limit) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    for (qsizetype k = static_cast<qsizetype>(limit); k < text.size(); ++k) {
        if (text[k] != u' ') {
            result_error(ctx, "String or binary data would be truncated.");
            return;
        }
    }
    result_text(ctx, text.left(static_cast<qsizetype>(limit)));
}

// TSQL_DECIMAL_TEXT(x, scale): a DECIMAL(p, scale) value as the server writes it as text,
// with exactly `scale` digits after the point. A text passes unchanged.
void fn_decimal_text(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const int scale = static_cast<int>(std::clamp<qint64>(sqlite3_value_int64(argv[1]), 0, 38));
    if (type == SQLITE_INTEGER) {
        QString text = QString::number(sqlite3_value_int64(argv[0]));
        if (scale > 0)
            text += u'.' + QString(scale, u'0');
        result_text(ctx, text);
        return;
    }
    const double v = sqlite3_value_double(argv[0]);
    const double rounded = round_decimal(v, scale);
    QString text = QString::number(rounded, 'f', scale);
    if (text.startsWith(u'-') && rounded == 0.0)
        text.remove(0, 1);
    result_text(ctx, text);
}

// --- exact decimals ---------------------------------------------------------------------------
//
// DECIMAL and MONEY values are stored as SQLite reals. Each decimal result of the translated
// arithmetic is rounded to the scale the server would give it (TSQL_NUMBER), so that binary
// noise never reaches a comparison; sums of decimal columns are added as integers scaled by
// their declared scale, which is exact.

// ROUND(x, d[, truncate]): d may be negative (ROUND(123.456, -1) is 120.000); halves round
// away from zero; a non-zero third argument cuts instead.
void fn_round(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (any_null(2, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 digits = std::clamp<qint64>(sqlite3_value_int64(argv[1]), -38, 38);
    const bool cut = argc == 3 && !is_null(argv[2]) && sqlite3_value_int64(argv[2]) != 0;
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER) {
        const qint64 v = sqlite3_value_int64(argv[0]);
        if (digits >= 0 || digits < -18) {
            sqlite3_result_int64(ctx, digits >= 0 ? v : 0);
            return;
        }
        qint64 factor = 1;
        for (qint64 k = 0; k < -digits; ++k)
            factor *= 10;
        const qint64 magnitude = v < 0 ? -v : v;
        const qint64 rounded = (cut ? magnitude / factor : (magnitude + factor / 2) / factor) * factor;
        sqlite3_result_int64(ctx, v < 0 ? -rounded : rounded);
        return;
    }
    sqlite3_result_double(ctx, round_decimal(sqlite3_value_double(argv[0]), digits, cut));
}

struct DecimalSum
{
    qint64 sum;
    qint64 scale;
    bool any;
};

void add_to_sum(sqlite3_context* ctx, DecimalSum* state, qint64 units)
{
    if (__builtin_add_overflow(state->sum, units, &state->sum))
        return result_error(ctx, "Arithmetic overflow error converting expression to data type numeric.");
    state->any = true;
}

// TSQL_SUM_DECIMAL(x, scale): SUM over a DECIMAL(p, scale) or MONEY column.
void sum_decimal_step(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* state = static_cast<DecimalSum*>(sqlite3_aggregate_context(ctx, sizeof(DecimalSum)));
    if (!state)
        return sqlite3_result_error_nomem(ctx);
    if (is_null(argv[0]))
        return;
    state->scale = std::clamp<qint64>(sqlite3_value_int64(argv[1]), 0, 18);
    const double v = sqlite3_value_double(argv[0]);
    const double factor = power_of_ten(state->scale);
    // The whole number of the value's scale units at once, where round_decimal would divide
    // by the factor and this multiply back: below 1e9 both give the same whole number.
    if (const auto whole = std::isfinite(v) ? whole_away_from_edge(v * factor, false) : std::nullopt)
        return add_to_sum(ctx, state, static_cast<qint64>(*whole));
    const double scaled = round_decimal(v, state->scale) * factor;
    if (!(std::fabs(scaled) < 9.2e18))
        return result_error(ctx, "Arithmetic overflow error converting expression to data type numeric.");
    add_to_sum(ctx, state, std::llround(scaled));
}

void sum_decimal_final(sqlite3_context* ctx)
{
    auto* state = static_cast<DecimalSum*>(sqlite3_aggregate_context(ctx, 0));
    if (!state || !state->any)
        return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, static_cast<double>(state->sum) / power_of_ten(state->scale));
}

// --- errors the server raises where SQLite gives NULL or the first row --------------------------

// The divisor of "/" and "%": the server raises where SQLite would quietly give NULL. A text
// divisor is read as the number the division would convert it to.
void fn_divisor(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_value* v = argv[0];
    bool zero = false;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        zero = sqlite3_value_int64(v) == 0;
        break;
    case SQLITE_FLOAT:
        zero = sqlite3_value_double(v) == 0.0;
        break;
    case SQLITE_TEXT:
        zero = sqlite3_value_numeric_type(v) != SQLITE_TEXT && sqlite3_value_double(v) == 0.0;
        break;
    default:
        break;
    }
    if (zero)
        result_error(ctx, "Divide by zero error encountered.");
    else
        sqlite3_result_value(ctx, v);
}

// TSQL_MOD(a, b, scale): a % b where a side is a decimal. SQLite's "%" cuts both sides to
// integers; the server keeps the decimals, and its remainder has the sign of the dividend. The
// remainder is taken on the values scaled to whole numbers, so that 0.6 % 0.2 is 0 and not
// the binary error of the two reals.
void fn_mod(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (is_null(argv[0]) || is_null(argv[1]))
        return sqlite3_result_null(ctx);
    const qint64 scale = sqlite3_value_int64(argv[2]);
    const double a = sqlite3_value_double(argv[0]);
    const double b = sqlite3_value_double(argv[1]);
    if (b == 0.0)
        return result_error(ctx, "Divide by zero error encountered.");
    const double factor = power_of_ten(scale);
    const double whole_a = std::round(round_decimal(a, scale) * factor);
    const double whole_b = std::round(round_decimal(b, scale) * factor);
    constexpr double kExact = 9007199254740992.0; // 2^53: every whole number below is exact
    if (whole_b != 0.0 && std::fabs(whole_a) < kExact && std::fabs(whole_b) < kExact) {
        const qint64 r = static_cast<qint64>(whole_a) % static_cast<qint64>(whole_b);
        return sqlite3_result_double(ctx, static_cast<double>(r) / factor);
    }
    sqlite3_result_double(ctx, round_decimal(std::fmod(a, b), scale));
}

// TSQL_REQUIRE(count, message): NULL when count is not zero, else the error `message`.
void fn_require(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_int64(argv[0]) == 0)
        return result_text_error(ctx, text_of(argv[1]));
    sqlite3_result_null(ctx);
}

constexpr const char* kMoreThanOneValue
    = "Subquery returned more than 1 value. This is not permitted when the subquery follows "
      "=, !=, <, <= , >, >= or when the subquery is used as an expression.";

// TSQL_ONLY(value, rows): `value` when its sub-query gave at most one row, else the server's
// error. `rows` is a COUNT(*) OVER () of that sub-query.
void fn_only(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_int64(argv[1]) > 1)
        return result_error(ctx, kMoreThanOneValue);
    sqlite3_result_value(ctx, argv[0]);
}

// The value of a scalar sub-query: NULL for no row, the row's value for one, an error for more.
struct SingleValue
{
    sqlite3_value* value;
    qint64 rows;
};

void single_step(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* state = static_cast<SingleValue*>(sqlite3_aggregate_context(ctx, sizeof(SingleValue)));
    if (!state)
        return sqlite3_result_error_nomem(ctx);
    if (++state->rows > 1)
        return result_error(ctx, kMoreThanOneValue);
    state->value = sqlite3_value_dup(argv[0]);
}

void single_final(sqlite3_context* ctx)
{
    auto* state = static_cast<SingleValue*>(sqlite3_aggregate_context(ctx, 0));
    if (!state || !state->value)
        return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, state->value);
    sqlite3_value_free(state->value);
    state->value = nullptr;
}

// --- registration ---------------------------------------------------------------------------

// The suite's database function dbo.Fc_KYX_GetProd_Codigo_Resumido(): the short code of a new
// product, one more than the largest all-digit prod_codigo_resumido ("1" when there is none).
// The largest is found from the top of the index on (length, code). An insert that copies
// rows of Product reads all of them before it writes one, so within one run of one statement a
// value already given counts as taken: each row of one insert gets its own code.
struct ShortCodeState
{
    QByteArray last_given;
    QList<std::pair<const void*, int>> given_in; // the running statements at that call
};

// The statements running now, each with its count of runs: the same list means the same run
// of the same statement.
QList<std::pair<const void*, int>> running_statements(sqlite3* db)
{
    QList<std::pair<const void*, int>> running;
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(db, nullptr); stmt; stmt = sqlite3_next_stmt(db, stmt))
        if (sqlite3_stmt_busy(stmt))
            running.append({ stmt, sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_RUN, 0) });
    return running;
}

// Decimal digits plus one, at any length.
QByteArray increment_digits(QByteArray digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    return '1' + digits;
}

bool digits_greater(const QByteArray& a, const QByteArray& b)
{
    return a.size() != b.size() ? a.size() > b.size() : a > b;
}

void fn_short_code(sqlite3_context* ctx, int, sqlite3_value**)
{
    auto* state = static_cast<ShortCodeState*>(sqlite3_user_data(ctx));
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const auto running = running_statements(db);
    sqlite3_stmt* stmt = nullptr;
    const char* sql = "SELECT prod_codigo_resumido FROM Product WHERE length(prod_codigo_resumido) > 0 "
                      "AND prod_codigo_resumido NOT GLOB '*[^0-9]*' "
                      "ORDER BY length(prod_codigo_resumido) DESC, prod_codigo_resumido DESC LIMIT 1";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        sqlite3_finalize(stmt);
        return;
    }
    QByteArray largest = "0";
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        largest = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    else if (rc != SQLITE_DONE) {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_finalize(stmt);
    if (running == state->given_in && digits_greater(state->last_given, largest))
        largest = state->last_given;
    state->last_given = increment_digits(largest);
    state->given_in = running;
    sqlite3_result_text(ctx, state->last_given.constData(), int(state->last_given.size()), SQLITE_TRANSIENT);
}

using ScalarFunction = void (*)(sqlite3_context*, int, sqlite3_value**);

struct FunctionEntry
{
    const char* name;
    int args;
    bool deterministic;
    ScalarFunction function;
};

// FORMAT with two arguments takes the place of SQLite's printf-style format() for that
// argument count; calls with other counts still reach SQLite's.
constexpr FunctionEntry kFunctions[] = {
    { "like", 2, true, fn_like },
    { "like", 3, true, fn_like },
    { "GETDATE", 0, false, fn_getdate },
    { "NEWID", 0, false, fn_newid },
    { "DATEDIFF", 3, true, fn_datediff },
    { "FORMAT", 2, true, fn_format },
    { "ISNUMERIC", 1, true, fn_isnumeric },
    { "TSQL_LEFT", 2, true, fn_left },
    { "TSQL_RIGHT", 2, true, fn_right },
    { "TSQL_SUBSTRING", 3, true, fn_substring },
    { "TSQL_LEN", 1, true, fn_len },
    { "TSQL_VARCHAR", 1, true, fn_varchar },
    { "TSQL_VARCHAR", 2, true, fn_varchar },
    { "TSQL_CHAR", 2, true, fn_char },
    { "TSQL_GUID", 1, true, fn_guid },
    { "TSQL_DATETIME", 1, true, fn_datetime },
    // A fresh IV each call: two calls with the same input give different bytes.
    { "ENCRYPTBYPASSPHRASE", 2, false, fn_encrypt },
    { "DECRYPTBYPASSPHRASE", 2, true, fn_decrypt },
    { "YEAR", 1, true, fn_year },
    { "MONTH", 1, true, fn_month },
    { "DAY", 1, true, fn_day },
    { "DATEPART", 2, true, fn_datepart },
    { "DATEADD", 3, true, fn_dateadd },
    { "DATALENGTH", 1, true, fn_datalength },
    { "UPPER", 1, true, fn_upper },
    { "LOWER", 1, true, fn_lower },
    { "TSQL_DATE_TEXT", 1, true, fn_date_text },
    { "TSQL_DATE_TEXT", 2, true, fn_date_text },
    { "TSQL_DATETIME_STYLE", 2, true, fn_datetime_style },
    { "TSQL_INT", 2, true, fn_int },
    { "TSQL_INT", 3, true, fn_int },
    { "TSQL_NUMBER", 2, true, fn_number },
    { "TSQL_NUMBER", 3, true, fn_number },
    { "TSQL_DIVISOR", 1, true, fn_divisor },
    { "TSQL_MOD", 3, true, fn_mod },
    { "TSQL_REQUIRE", 2, true, fn_require },
    { "TSQL_ONLY", 2, true, fn_only },
    { "ROUND", 2, true, fn_round },
    { "ROUND", 3, true, fn_round },
    { "TSQL_GUID_TEXT", 1, true, fn_guid_text },
    { "TSQL_ADD_DAYS", 2, true, fn_add_days },
    { "TSQL_DECIMAL_TEXT", 2, true, fn_decimal_text },
    { "TSQL_SUB_DATES", 2, true, fn_sub_dates },
    { "TSQL_FIT", 2, true, fn_fit },
};

void check(sqlite3* db, int rc, const char* what)
{
    if (rc != SQLITE_OK)
        throw platform::Error(rc, u"platform.db.sqlite"_s,
                              QString::fromUtf8(what) + u": "_s + QString::fromUtf8(sqlite3_errmsg(db)));
}

// Bits of SQLite's optimisation mask (sqliteInt.h), for SQLITE_TESTCTRL_OPTIMIZATIONS.
constexpr int kBloomFilter = 0x00080000;
constexpr int kBloomPulldown = 0x00100000;

} // namespace

SchemaTypes read_schema_types(sqlite3* db)
{
    SchemaTypes types;
    sqlite3_stmt* stmt = nullptr;
    const char* sql = "SELECT s.schema, s.name, c.name FROM pragma_table_list AS s, "
                      "pragma_table_info(s.name, s.schema) AS c "
                      "WHERE s.type = 'table' AND s.name NOT LIKE 'sqlite^_%' ESCAPE '^'";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return types;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* schema = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const auto* table = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        const auto* column = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
        const char* declared = nullptr;
        const char* collation = nullptr;
        if (sqlite3_table_column_metadata(db, schema, table, column, &declared, &collation, nullptr, nullptr, nullptr)
            != SQLITE_OK)
            continue;
        ColumnType type;
        type.declared = QString::fromUtf8(declared ? declared : "").toUpper();
        type.server_text = collation && qstricmp(collation, kTextCollation) == 0;
        const QString key = QString::fromUtf8(column).toLower();
        const auto it = types.constFind(key);
        if (it == types.constEnd())
            types.insert(key, type);
        else if (it->declared != type.declared || it->server_text != type.server_text)
            types.insert(key, ColumnType {});
    }
    sqlite3_finalize(stmt);
    return types;
}

void install_tsql_functions(sqlite3* db)
{
    check(db, sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr), "DQS_DML");
    check(db, sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr), "DQS_DDL");
    sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, db, kBloomFilter | kBloomPulldown);

    check(db, sqlite3_create_collation_v2(db, kTextCollation, SQLITE_UTF8, nullptr, collate_text, nullptr),
          kTextCollation);
    check(db, sqlite3_create_collation_v2(db, kGuidCollation, SQLITE_UTF8, nullptr, collate_guid, nullptr),
          kGuidCollation);
    check(db, sqlite3_create_collation_v2(db, kDateTimeCollation, SQLITE_UTF8, nullptr, collate_datetime, nullptr),
          kDateTimeCollation);
    for (const FunctionEntry& f : kFunctions) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        check(db, sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.function, nullptr, nullptr, nullptr),
              f.name);
    }
    check(db,
          sqlite3_create_function_v2(db, "Fc_KYX_GetProd_Codigo_Resumido", 0, SQLITE_UTF8, new ShortCodeState,
                                     fn_short_code, nullptr, nullptr,
                                     [](void* state) { delete static_cast<ShortCodeState*>(state); }),
          "Fc_KYX_GetProd_Codigo_Resumido");
    check(db,
          sqlite3_create_function_v2(db, "TSQL_SINGLE", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                                     single_step, single_final, nullptr),
          "TSQL_SINGLE");
    check(db,
          sqlite3_create_function_v2(db, "TSQL_SUM_DECIMAL", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                                     sum_decimal_step, sum_decimal_final, nullptr),
          "TSQL_SUM_DECIMAL");
}

} // namespace platform::db
