#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <optional>

// How values are shown to the operator: under the regional settings (the default QLocale),
// unlike the SQL texts of mod_Coletor, which are the same on every machine.
namespace platform {

// The text a value shows when nothing formats it: numbers with the locale's decimal separator
// and no grouping, up to 15 significant digits; dates in the locale's short form, with the time
// of day when it is not midnight; Booleans as True/False. NULL and Empty give the empty text.
QString text_form(const QVariant& value);

// A value shown through a display pattern:
// - numeric patterns: "0" a digit always shown, "#" a digit shown when significant, "," in the
//   whole part groups thousands, "." the decimal point, "%" multiplies by 100; other characters,
//   quoted text and \-escaped characters are shown as they stand; rounding is half away from
//   zero on the decimal digits; "," and "." come out as the locale's separators;
// - date patterns: d dd ddd dddd, m mm mmm mmmm (M likewise; m after an hour or before a second
//   is minutes), yy yyyy, h hh (H likewise), n nn, s ss, AM/PM, "/" and ":" as separators;
// - the named formats "STANDARD" (grouping and two decimals) and "LONG DATE".
// A text value is read as a number (parse_number) or as a date when the pattern wants one; a
// text that is neither comes back unchanged. NULL and Empty give the empty text; an empty pattern
// gives text_form().
QString format_value(const QVariant& value, const QString& pattern);

// A number as an operator types or a screen shows it: an optional sign, digits, and "," or "."
// in any places. Whichever separator comes last is the decimal one and the others group
// thousands ("1.234,5" and "1,234.5" are both 1234.5; "2,5" and "2.5" are both 2.5), the rule
// the SQL conversions of the core follow too. nullopt for an empty text or anything else.
std::optional<double> parse_number(QStringView text);

// Whether the value holds one of the numeric types (not a Boolean, not a text of digits).
bool is_number(const QVariant& value);

} // namespace platform
