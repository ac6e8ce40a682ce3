// Making and checking databases.

#include "TestDatabase.h"

#include "data/Schema.h"
#include "platform/db/DbError.h"

#include <gtest/gtest.h>

#include <QFile>

TEST(Schema, CreatedDatabaseIsCompleteWithItsSeedRows)
{
    TestDatabase t;
    EXPECT_EQ(dorvika::checkDatabase(t.connection()), QStringList());
    const QVariantMap ayar = t.row("SELECT * FROM T_AYAR");
    EXPECT_EQ(ayar.size(), 24);
    EXPECT_EQ(ayar["M_PERAKENDE"], "P-");
    EXPECT_EQ(ayar["M_STOK_KODU"], "STK");
    EXPECT_EQ(ayar["N_PERAKENDE"], 0);
    EXPECT_EQ(ayar["FORMAT_MIKTAR"], "#,##0.###");
    EXPECT_EQ(ayar["BIRIM"], "ADET");
    EXPECT_EQ(ayar["KULLANICI_HATIRLA"], "False");
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM T_FIRMA").toInt(), 1);
    // The password is kept only as a salted hash.
    const QString sifre = t.scalar("SELECT SIFRE FROM T_KULLANICI WHERE ADI = 'Admin'").toString();
    EXPECT_TRUE(sifre.startsWith("pbkdf2_sha256$")) << sifre.toStdString();
    EXPECT_FALSE(sifre.contains("6194"));
    EXPECT_EQ(t.scalar("SELECT LIST(BIRIM, ',') FROM (SELECT BIRIM FROM P_STOK_BIRIM ORDER BY BIRIM)").toString(),
              QStringLiteral("ADET,KG,KOLİ,LT,MT,PAKET"));
}

TEST(Schema, CreateRefusesToOverwriteAFile)
{
    TestDatabase t;
    db::ConnectParams p = t.params();
    const qint64 size = QFile(p.database).size();
    EXPECT_THROW(dorvika::createDatabase(p), db::DbError);
    EXPECT_EQ(QFile(p.database).size(), size);
}

TEST(Schema, CheckNamesEveryMissingPiece)
{
    TestDatabase t;
    for (const char *ddl : {"DROP TRIGGER T_STOK_HAREKET_BIU", "ALTER TRIGGER T_STOK_BI INACTIVE",
                            "ALTER TABLE T_CARI DROP ACIKLAMA", "DROP TRIGGER T_CARI_BI", "DROP SEQUENCE T_CARI_CARI_ID_GEN",
                            "DROP TABLE P_STOK_GRUBU", "DELETE FROM T_AYAR"}) {
        t.transaction().executeImmediate(ddl);
        t.transaction().commitRetaining();
    }
    const QStringList problems = dorvika::checkDatabase(t.connection());
    for (const char *expected : {"T_STOK_HAREKET_BIU", "T_STOK_BI", "T_CARI.ACIKLAMA",
                                 "T_CARI_BI", "T_CARI_CARI_ID_GEN", "Eksik tablo: P_STOK_GRUBU", "T_AYAR"})
        EXPECT_TRUE(problems.join("\n").contains(expected)) << expected << "\n" << problems.join("\n").toStdString();
    EXPECT_EQ(problems.size(), 7) << problems.join("\n").toStdString();
}
