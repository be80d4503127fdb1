#pragma once

#include <QString>

// The terminal's own password component. User passwords are never kept in a form that can be
// turned back into the password: `cuse_pass` holds a salted, slow one-way digest, and a typed
// password is checked by computing the same digest again.
//
// Only the first 11 characters of a password take part, without the blanks around them, as the
// suite has always compared them. So a typed password longer than that (once its own blanks
// are gone) never matches, and letter case always counts.
//
// The stored form is "pbkdf2_sha256$<iterations>$<salt>$<digest>" (salt and digest in base64):
// PBKDF2-HMAC-SHA256, a random 16-byte salt per password, a 32-byte digest. The iteration count
// travels with each stored form, so it can be raised later without invalidating old ones.
namespace core::password {

inline constexpr int kSignificantLength = 11;
inline constexpr int kDefaultIterations = 600000;

// The text to store for a password. Raises platform::Error for a password that is empty once
// cut and trimmed, and for an iteration count below 1.
QString make_stored_form(const QString& password, int iterations = kDefaultIterations);

// Whether the typed password matches the stored form. An empty typed password, an empty or
// malformed stored form and a typed password longer than the significant length never match.
// The digests are compared in constant time.
bool verify(const QString& typed, const QString& stored_form);

} // namespace core::password
