#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace platform::db {

// The server's default text comparison, shared by the registered collation, LIKE and the
// translator's index ranges: case-blind over the Latin letters and their accented forms,
// accents significant, trailing blanks (U+0020 only) ignored. No other character is
// invisible or folded: U+FEFF counts, the Kelvin sign is not K, 'İ' is not 'i'.
//
// Order: letters first by their base letter (so 'a' < 'á' < 'b'), then by accent.

// A character as the comparison sees it once case is set aside.
char16_t fold_case(char16_t c);
QString fold_case(QStringView text);

// -1, 0 or 1 for two UTF-8 texts.
int compare_server_text(const unsigned char* a, int na, const unsigned char* b, int nb);

// UTF-8 to UTF-16 keeping a leading U+FEFF, which QString::fromUtf8 would drop.
QString decode_utf8(const char* bytes, qsizetype size);

// A text greater, in the comparison above, than every text that begins with `prefix` (case
// set aside), so that `prefix <= x < bound` holds for each of them; nullopt when there is
// none to write.
std::optional<QString> prefix_upper_bound(QStringView prefix);

} // namespace platform::db
