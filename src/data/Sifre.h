#pragma once

// Passwords are kept only as salted PBKDF2-HMAC-SHA256 hashes:
// "pbkdf2_sha256$<iterations>$<salt, base64>$<hash, base64>".

#include <QString>

namespace sifre {

QString hash(const QString &password);
bool isHash(const QString &stored);
// True when the password matches the stored hash. A stored text without the hash format is an
// old clear-text password and is compared as it stands; the caller replaces it with its hash.
bool verify(const QString &password, const QString &stored);
// A random text of the given length for the remembered login (letters and digits).
QString newToken(int length = 20);

} // namespace sifre
