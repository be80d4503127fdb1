#include "platform/db/values.h"

#include <QUuid>

namespace platform::db {

QString datetime_to_text(const QDateTime& value)
{
    return value.toString(QString::fromLatin1(kDateTimeFormat));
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
} // namespace

std::optional<QDateTime> parse_datetime_text(QStringView text)
{
    const QStringView s = text.trimmed();
    // yyyy-MM-dd
    if (!(digits(s, 0, 4) && s.size() >= 10 && s[4] == u'-' && digits(s, 5, 2) && s[7] == u'-' && digits(s, 8, 2)))
        return std::nullopt;
    const QDate date(number(s, 0, 4), number(s, 5, 2), number(s, 8, 2));
    if (!date.isValid())
        return std::nullopt;
    if (s.size() == 10)
        return QDateTime(date, QTime(0, 0));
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
    return QDateTime(date, time);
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
