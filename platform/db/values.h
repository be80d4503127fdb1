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

// The one text form of a date-time stored by the embedded backend. It sorts and compares
// with 'yyyy-MM-dd' and 'yyyy-MM-dd hh:mm:ss' literals as the server compares dates.
inline constexpr const char* kDateTimeFormat = "yyyy-MM-dd HH:mm:ss";
QString datetime_to_text(const QDateTime& value);
// Reads 'yyyy-MM-dd', 'yyyy-MM-dd hh:mm', 'yyyy-MM-dd hh:mm:ss' and with fractions (a "T"
// separator too); nullopt for anything else.
std::optional<QDateTime> parse_datetime_text(QStringView text);

// A GUID as the server's driver reads it back: upper case in braces. nullopt when the text is
// not a GUID (with or without braces, in any case).
std::optional<QString> canonical_guid(QStringView text);
QString new_guid();

} // namespace platform::db
