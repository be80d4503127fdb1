#pragma once

#include <QString>
#include <QVariant>

// Number and text conversions shared by every screen and business class. The program writes
// its SQL as text, so numbers must reach the database in one form whatever the terminal's
// regional settings are: "." as decimal point and no grouping.
namespace mod_Coletor {

// The number text of a value for SQL, with exactly `decimals` decimals (surplus cut, not
// rounded; zeros appended). Text may use "," or "." as decimal separator: whichever comes
// last is the decimal one and the others are grouping. NULL and empty give "0" (or "0.000…");
// a text that is not a number comes back unchanged, so the statement fails at the database.
QString Numero_Texto_SQL(const QVariant& value, int decimals);

// Numero_Texto_SQL(value, decimals).toDouble(), the same double, without writing and reading
// the text where the value is a double that already has no more than `decimals` decimals.
double Numero_SQL(const QVariant& value, int decimals);

// The value rounded to `decimals` decimals, halves away from zero.
double Arredondar(double value, int decimals);

// The whole number nearest to the value, halves away from zero, as a 64-bit integer. A value no
// such integer holds (infinite, not a number, beyond ±9.2e18) raises platform::Error 6
// ("Estouro") with `origem` as its source rather than giving an undefined number: callers that
// take quantities from outside refuse those first.
qint64 Inteiro_64(double value, const QString& origem);

// The trimmed text with zeros before it up to `length` characters; longer texts are kept whole.
QString Zeros_Esquerda(const QString& text, int length);

// The value as text with every apostrophe doubled, to be put between apostrophes in SQL.
// Throws platform::Error 94 for NULL.
QString Tratar_Aspas(const QVariant& value);

// The digits 0 to 9 of the text, in their order.
QString Somente_Numeros(const QString& text);

// The text cut or padded with blanks to `width` characters: blanks after it when `alignment`
// is 1, before it otherwise. The result is a text.
QVariant Ajustar_Tamanho(const QString& text, int width, int alignment);

// A tag of `length` characters taken alternately from the start and the end of the text,
// zero-filled on the left when the text is shorter.
QString Gerar_Tag_Nome(const QString& text, int length);

// What follows the last "." of the text; the whole text when it has none.
QString Extensao_Arquivo(const QString& text);

// The text of a value as the SQL builders write it, the same on every machine: numbers with
// "." and no grouping (doubles rounded to at most 15 significant digits and 9 decimals, which
// removes binary noise such as 0.7 + 0.1 = 0.7999…), Booleans as True/False, dates as
// yyyy-MM-dd hh:mm:ss, Empty and NULL as the empty text.
QString value_text(const QVariant& value);

} // namespace mod_Coletor
