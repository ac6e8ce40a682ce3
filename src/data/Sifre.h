#pragma once

// Users' passwords are kept only as hashes: Argon2id strings made by libsodium
// ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"). Rows written by earlier versions may hold a
// salted PBKDF2-HMAC-SHA256 hash ("pbkdf2_sha256$<iterations>$<salt, base64>$<hash, base64>")
// or the password in clear; both are still accepted, and needsRehash() tells the caller to
// store hash(password) in their place once the password has been verified.

#include <QString>

namespace sifre {

// A new Argon2id hash of the password (salted: two hashes of one password differ).
QString hash(const QString &password);
// True when the stored text is a hash of a kind this program reads (Argon2id or PBKDF2), false
// for a clear-text password.
bool isHash(const QString &stored);
// True when the password matches the stored hash, or equals an old clear-text value.
bool verify(const QString &password, const QString &stored);
// True when the stored value is not an Argon2id hash of the current strength: a PBKDF2 hash, a
// clear-text password, or an Argon2id hash made with other limits.
bool needsRehash(const QString &stored);
// A random text of the given length for the remembered login (letters and digits).
QString newToken(int length = 20);

} // namespace sifre
