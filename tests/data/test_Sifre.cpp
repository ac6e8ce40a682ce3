/*
 * Checks the password functions against every stored form the database may hold: the current
 * Argon2id hash, a weaker Argon2id hash, a PBKDF2 string and clear text. For each form it checks
 * whether the right password verifies, whether a wrong one is refused, and whether the form must
 * be replaced. It also checks token generation and the Admin password the test database is seeded
 * with.
 */
#include "data/Sifre.h"

#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <sodium.h>

namespace {

// The Admin row's hash of "6194" as earlier versions wrote it.
const QString kPbkdf2Of6194 =
    QStringLiteral("pbkdf2_sha256$120000$XYo8ceL5Swahx9Po8gtqlA==$OAycC3ESpoHnb59sxpVIWQWj2hzR+7KQgA3m6LqHKEA=");

// An Argon2id hash made with weaker limits than the program's own.
QString weakArgon2(const char *password)
{
    // crypto_pwhash_STRBYTES covers the whole encoded hash plus its terminating zero.
    char out[crypto_pwhash_STRBYTES];
    // The MIN limits put this hash below the program's own cost, so needsRehash must report true
    // for it.
    EXPECT_EQ(crypto_pwhash_str(out, password, strlen(password), crypto_pwhash_OPSLIMIT_MIN,
                                crypto_pwhash_MEMLIMIT_MIN),
              0);
    return QString::fromLatin1(out);
}

} // namespace

TEST(Sifre, EveryStoredKindVerifiesAndTellsWhetherToReplaceIt)
{
    const QString current = sifre::hash(QStringLiteral("Gizli-Şifre"));
    // isHash says whether the stored value is recognised as a hash; needsRehash says whether a
    // login should store a fresh hash.
    const struct {
        const char *kind;
        QString stored, right, wrong;
        bool isHash, needsRehash;
    } cases[] = {
        {"argon2id", current, QStringLiteral("Gizli-Şifre"), QStringLiteral("gizli-şifre"), true, false},
        {"weak argon2id", weakArgon2("6194"), QStringLiteral("6194"), QStringLiteral("6195"), true, true},
        {"pbkdf2", kPbkdf2Of6194, QStringLiteral("6194"), QStringLiteral("6195"), true, true},
        {"clear", QStringLiteral("eski"), QStringLiteral("eski"), QStringLiteral("Eski"), false, true},
        {"broken pbkdf2", QStringLiteral("pbkdf2_sha256$x$y"), QStringLiteral("pbkdf2_sha256$x$y"), QString(), false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_TRUE(sifre::verify(c.right, c.stored));
        EXPECT_FALSE(sifre::verify(c.wrong, c.stored));
        EXPECT_EQ(sifre::isHash(c.stored), c.isHash);
        EXPECT_EQ(sifre::needsRehash(c.stored), c.needsRehash);
    }
    // Each hash draws a new salt, so hashing the same password twice gives different strings.
    EXPECT_NE(current, sifre::hash(QStringLiteral("Gizli-Şifre")));  // salted
    // An empty password never matches a real hash.
    EXPECT_FALSE(sifre::verify(QString(), current));
    EXPECT_NE(sifre::newToken(), sifre::newToken());
    EXPECT_EQ(sifre::newToken().size(), 20);
}

TEST(Sifre, SeededAdminPasswordIs6194)
{
    TestDatabase t;
    const QString stored = t.scalar("SELECT SIFRE FROM T_KULLANICI WHERE ADI = 'Admin'").toString();
    EXPECT_TRUE(sifre::verify(QStringLiteral("6194"), stored));
    EXPECT_FALSE(sifre::verify(QStringLiteral("6195"), stored));
}
