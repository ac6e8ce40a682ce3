/*
 * Hashes new passwords as Argon2id strings through libsodium and verifies three stored forms.
 * verify tries them in this order: an Argon2id string, a four-part PBKDF2 record, and finally
 * plain text compared byte for byte. needsRehash is true for anything other than an Argon2id
 * string at the current limits, so a caller can store hash(password) once verify has passed.
 * Functions that call libsodium's hashing first pass through initSodium. newToken draws its
 * letters and digits from the system random generator.
 */
#include "data/Sifre.h"

#include "platform/UserError.h"

#include <QRandomGenerator>
#include <QStringList>

#include <sodium.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace sifre {

namespace {

// The limits libsodium names for interactive logins: about a tenth of a second and 64 MiB.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

const QString kPbkdf2Scheme = QStringLiteral("pbkdf2_sha256");

void initSodium()
{
    // sodium_init runs once. If it fails, every later call throws too, because the cached result
    // stays false.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw platform::UserError(QStringLiteral("Şifre denetlenemedi; programı kapatıp yeniden açın."),
                                  QStringLiteral("libsodium could not be started"));
}

bool isArgon2(const QString &stored)
{
    // Only the prefix is tested. A damaged string with this prefix goes to the Argon2 verifier and
    // fails there; it never reaches the clear-text comparison.
    return stored.startsWith(QLatin1String(crypto_pwhash_STRPREFIX));
}

struct Pbkdf2 {
    int iterations = 0;
    QByteArray salt, expected;
};

bool parsePbkdf2(const QString &stored, Pbkdf2 &out)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    // The record must split on '$' into exactly four parts, for example
    // pbkdf2_sha256$1000$<salt>$<hash> gives an iteration count of 1000.
    if (parts.size() != 4 || parts[0] != kPbkdf2Scheme)
        return false;
    bool ok = false;
    out.iterations = parts[1].toInt(&ok);
    out.salt = QByteArray::fromBase64(parts[2].toLatin1());
    out.expected = QByteArray::fromBase64(parts[3].toLatin1());
    // The count must parse and be positive, and the decoded hash must be exactly one HMAC-SHA256
    // output (32 bytes). The salt's length is not checked.
    return ok && out.iterations > 0 && out.expected.size() == crypto_auth_hmacsha256_BYTES;
}

// PBKDF2-HMAC-SHA256 with one output block, the length earlier versions stored.
QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations)
{
    // The password is set as the HMAC key once. Each round then copies this keyed state instead of
    // keying again.
    crypto_auth_hmacsha256_state keyed;
    crypto_auth_hmacsha256_init(&keyed, reinterpret_cast<const unsigned char *>(password.constData()),
                                size_t(password.size()));
    unsigned char u[crypto_auth_hmacsha256_BYTES];
    unsigned char t[crypto_auth_hmacsha256_BYTES];
    // The big-endian block number 1 is appended to the salt. Only the first block is computed,
    // since its 32 bytes are the whole stored length.
    const unsigned char blockIndex[4] = {0, 0, 0, 1};
    crypto_auth_hmacsha256_state st = keyed;
    crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char *>(salt.constData()),
                                  size_t(salt.size()));
    crypto_auth_hmacsha256_update(&st, blockIndex, sizeof blockIndex);
    crypto_auth_hmacsha256_final(&st, u);
    std::copy(std::begin(u), std::end(u), std::begin(t));
    // Each round hashes the previous U and XORs it into t. With iterations of 1, the loop does not
    // run and t is just the first U.
    for (int i = 1; i < iterations; ++i) {
        st = keyed;
        crypto_auth_hmacsha256_update(&st, u, sizeof u);
        crypto_auth_hmacsha256_final(&st, u);
        for (size_t k = 0; k < sizeof t; ++k)
            t[k] ^= u[k];
    }
    sodium_memzero(u, sizeof u);
    return QByteArray(reinterpret_cast<const char *>(t), int(sizeof t));
}

// Compares without stopping at the first difference, so timing tells nothing.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // Different lengths return false at once. Only contents of equal length go through the
    // constant-time comparison.
    return a.size() == b.size()
        && sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace

QString hash(const QString &password)
{
    initSodium();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), size_t(pw.size()), kOpsLimit, kMemLimit) != 0)
        throw platform::UserError(QStringLiteral("Şifre işlenemedi: bellek yetmedi; öteki programları kapatıp yeniden deneyin."),
                                  QStringLiteral("crypto_pwhash_str: out of memory"));
    return QString::fromLatin1(out);
}

bool isHash(const QString &stored)
{
    Pbkdf2 p;
    // Only parses the text, so it needs no libsodium start-up.
    return isArgon2(stored) || parsePbkdf2(stored, p);
}

bool verify(const QString &password, const QString &stored)
{
    initSodium();
    const QByteArray pw = password.toUtf8();
    if (isArgon2(stored))
        return crypto_pwhash_str_verify(stored.toLatin1().constData(), pw.constData(), size_t(pw.size())) == 0;
    Pbkdf2 p;
    if (parsePbkdf2(stored, p))
        return sameBytes(pbkdf2Sha256(pw, p.salt, p.iterations), p.expected);
    // A value that is neither hash form is treated as the password itself and compared as UTF-8
    // bytes.
    return sameBytes(pw, stored.toUtf8());
}

bool needsRehash(const QString &stored)
{
    initSodium();
    // Both PBKDF2 and clear-text values return true here without being parsed.
    if (!isArgon2(stored))
        return true;
    return crypto_pwhash_str_needs_rehash(stored.toLatin1().constData(), kOpsLimit, kMemLimit) != 0;
}

QString newToken(int length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString out;
    out.reserve(length);
    for (int i = 0; i < length; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]);
    return out;
}

} // namespace sifre
