#include "platform/db/values.h"

#include <QUuid>
#include <algorithm>
#include <iterator>

namespace platform::db {

namespace {
void put_digits(QChar*& out, int value, int width)
{
    for (int i = width - 1; i >= 0; --i, value /= 10)
        out[i] = QChar(char16_t(u'0' + value % 10));
    out += width;
}

// The fields of the stored form, "yyyy-MM-dd HH:mm:ss" or with ".zzz", read at fixed places;
// false when the text has another shape.
template <typename Char> bool stored_fields(const Char* s, qsizetype n, int (&value)[7])
{
    static constexpr char shape[] = "dddd-dd-dd dd:dd:dd.ddd";
    if (n != 19 && n != 23)
        return false;
    std::fill(std::begin(value), std::end(value), 0);
    int field = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = s[i];
        if (shape[i] != 'd') {
            if (c != Char(shape[i]))
                return false;
            ++field;
        } else if (c >= Char('0') && c <= Char('9')) {
            value[field] = value[field] * 10 + int(c - Char('0'));
        } else {
            return false;
        }
    }
    return true;
}
} // namespace

QString datetime_to_text(const QDateTime& value)
{
    // Written from the fields: every value bound or computed passes here, and the locale's
    // pattern formatter costs several times more for this one fixed form. Years of other
    // than four digits and invalid values keep the formatter's own rendering.
    QDate date = value.date();
    if (!value.isValid() || date.year() < 1 || date.year() > 9999)
        return value.toString(QString::fromLatin1(kDateTimeFormat));
    QTime time = value.time();
    int msec = server_milliseconds(time.msec());
    if (msec == 1000) {
        const QTime next = QTime(time.hour(), time.minute(), time.second()).addSecs(1);
        if (next < time)
            date = date.addDays(1);
        time = next;
        msec = 0;
        if (date.year() > 9999)
            return value.toString(QString::fromLatin1(kDateTimeFormat));
    }
    QString text(msec ? 23 : 19, Qt::Uninitialized);
    QChar* out = text.data();
    put_digits(out, date.year(), 4);
    *out++ = u'-';
    put_digits(out, date.month(), 2);
    *out++ = u'-';
    put_digits(out, date.day(), 2);
    *out++ = u' ';
    put_digits(out, time.hour(), 2);
    *out++ = u':';
    put_digits(out, time.minute(), 2);
    *out++ = u':';
    put_digits(out, time.second(), 2);
    if (msec) {
        *out++ = u'.';
        put_digits(out, msec, 3);
    }
    return text;
}

bool is_stored_datetime_text(const char* s, qsizetype n)
{
    int value[7];
    if (!stored_fields(s, n, value))
        return false;
    // Milliseconds are written only when not zero, and only on the server's steps.
    if (n == 23 && (value[6] == 0 || server_milliseconds(value[6]) != value[6]))
        return false;
    return QDate::isValid(value[0], value[1], value[2]) && QTime::isValid(value[3], value[4], value[5], value[6]);
}

namespace {
bool digits(QStringView s, qsizetype from, qsizetype count)
{
    if (from + count > s.size())
        return false;
    for (qsizetype i = from; i < from + count; ++i)
        if (!s[i].isDigit() || s[i].unicode() > 127)
            return false;
    return true;
}
int number(QStringView s, qsizetype from, qsizetype count)
{
    return s.mid(from, count).toInt();
}

// The local date-time of a wall-clock text. Making one asks the C library for the time zone,
// which rereads the zone file's status on every call when TZ is not set: several times the
// cost of everything else in reading a date. Results repeat a date (a day's rows, the
// server's clock read twice in a second), so the last one made on this thread is kept.
QDateTime local_datetime(QDate date, QTime time)
{
    struct Last
    {
        QDate date;
        QTime time;
        QDateTime value;
    };
    thread_local Last last;
    if (!last.date.isValid() || last.date != date || last.time != time)
        last = Last { date, time, QDateTime(date, time) };
    return last.value;
}

// The stored form itself, "yyyy-MM-dd HH:mm:ss" or with ".zzz", read at fixed places: nearly
// every date read back has it. false when the text has another shape (the general reading
// then decides); an impossible date or time in this shape is no date at all.
bool parse_stored_form(QStringView s, std::optional<QDateTime>& result)
{
    int value[7];
    if (!stored_fields(s.utf16(), s.size(), value))
        return false;
    const QDate date(value[0], value[1], value[2]);
    const QTime time(value[3], value[4], value[5], value[6]);
    if (date.isValid() && time.isValid())
        result = local_datetime(date, time);
    else
        result.reset();
    return true;
}
} // namespace

std::optional<QDateTime> parse_datetime_text(QStringView text)
{
    if (std::optional<QDateTime> stored; parse_stored_form(text, stored))
        return stored;
    const QStringView s = text.trimmed();
    // yyyy-MM-dd
    if (!(digits(s, 0, 4) && s.size() >= 10 && s[4] == u'-' && digits(s, 5, 2) && s[7] == u'-' && digits(s, 8, 2)))
        return std::nullopt;
    const QDate date(number(s, 0, 4), number(s, 5, 2), number(s, 8, 2));
    if (!date.isValid())
        return std::nullopt;
    if (s.size() == 10)
        return local_datetime(date, QTime(0, 0));
    if (!(s[10] == u' ' || s[10] == u'T') || !digits(s, 11, 2) || s.size() < 16 || s[13] != u':' || !digits(s, 14, 2))
        return std::nullopt;
    int second = 0;
    int msec = 0;
    qsizetype end = 16;
    if (s.size() > 16) {
        if (s[16] != u':' || !digits(s, 17, 2))
            return std::nullopt;
        second = number(s, 17, 2);
        end = 19;
        if (s.size() > 19) {
            if (s[19] != u'.')
                return std::nullopt;
            qsizetype i = 20;
            QString frac;
            while (i < s.size() && s[i].isDigit())
                frac += s[i++];
            if (i != s.size() || frac.isEmpty())
                return std::nullopt;
            msec = (frac + QStringLiteral("00")).left(3).toInt();
            end = i;
        }
    }
    if (end != s.size())
        return std::nullopt;
    const QTime time(number(s, 11, 2), number(s, 14, 2), second, msec);
    if (!time.isValid())
        return std::nullopt;
    return local_datetime(date, time);
}

std::optional<QString> canonical_guid(QStringView text)
{
    QStringView s = text.trimmed();
    if (s.size() == 38 && s.front() == u'{' && s.back() == u'}')
        s = s.mid(1, 36);
    if (s.size() != 36)
        return std::nullopt;
    QString out;
    out.reserve(38);
    out += u'{';
    for (qsizetype i = 0; i < 36; ++i) {
        const QChar c = s[i];
        const bool dash_place = (i == 8 || i == 13 || i == 18 || i == 23);
        if (dash_place) {
            if (c != u'-')
                return std::nullopt;
            out += c;
            continue;
        }
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F'))
            out += c;
        else if (u >= u'a' && u <= u'f')
            out += QChar(u - (u'a' - u'A'));
        else
            return std::nullopt;
    }
    out += u'}';
    return out;
}

QString new_guid()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

} // namespace platform::db
