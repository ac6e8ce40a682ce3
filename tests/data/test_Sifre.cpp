#include "data/Sifre.h"

#include "TestDatabase.h"

#include <gtest/gtest.h>

TEST(Sifre, HashesVerifyAndOldClearTextStillChecks)
{
    const QString h = sifre::hash(QStringLiteral("Gizli-Şifre"));
    EXPECT_TRUE(sifre::isHash(h));
    EXPECT_NE(h, sifre::hash(QStringLiteral("Gizli-Şifre")));  // salted
    EXPECT_TRUE(sifre::verify(QStringLiteral("Gizli-Şifre"), h));
    EXPECT_FALSE(sifre::verify(QStringLiteral("gizli-şifre"), h));
    EXPECT_FALSE(sifre::verify(QString(), h));
    EXPECT_TRUE(sifre::verify(QStringLiteral("eski"), QStringLiteral("eski")));
    EXPECT_FALSE(sifre::verify(QStringLiteral("Eski"), QStringLiteral("eski")));
    EXPECT_FALSE(sifre::isHash(QStringLiteral("pbkdf2_sha256$x$y")));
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
