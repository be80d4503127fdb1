#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

namespace platform::db {

// Collations of the embedded schema, giving text columns the server's comparison rules.
inline constexpr const char* kTextCollation = "TSQL_TEXT"; // case-blind, trailing blanks ignored
inline constexpr const char* kGuidCollation = "TSQL_GUID"; // braces and case ignored
inline constexpr const char* kDateTimeCollation = "TSQL_DATETIME"; // 'yyyy-MM-dd' = midnight

// The one text form of a date-time stored by the embedded backend: "yyyy-MM-dd HH:mm:ss",
// followed by ".zzz" when the milliseconds are not zero. It sorts and compares with
// 'yyyy-MM-dd' and 'yyyy-MM-dd hh:mm:ss' literals as the server compares dates, and a text
// written before milliseconds were kept is the same instant in the same form.
inline constexpr const char* kDateTimeFormat = "yyyy-MM-dd HH:mm:ss";
// The server's datetime keeps the time of day in steps of 1/300 s: milliseconds are rounded
// to the nearest step, so they end in 0, 3 or 7, and .999 becomes the next second.
QString datetime_to_text(const QDateTime& value);
// Whether UTF-8 bytes are a real date-time written exactly as datetime_to_text writes it,
// so that they can be stored as they are.
bool is_stored_datetime_text(const char* text, qsizetype size);
// A millisecond count on the server's 1/300 s steps: 0 to 1000, where 1000 is the next second.
constexpr int server_milliseconds(int msec)
{
    const int steps = (msec * 3 + 5) / 10;
    return (steps * 10 + 1) / 3;
}
// Reads 'yyyy-MM-dd', 'yyyy-MM-dd hh:mm', 'yyyy-MM-dd hh:mm:ss' and with fractions (a "T"
// separator too); nullopt for anything else.
std::optional<QDateTime> parse_datetime_text(QStringView text);

// A GUID as the server's driver reads it back: upper case in braces. nullopt when the text is
// not a GUID (with or without braces, in any case).
std::optional<QString> canonical_guid(QStringView text);
QString new_guid();

} // namespace platform::db
