// Making and checking databases.

#include "TestDatabase.h"

#include "data/Schema.h"
#include "platform/db/DbError.h"

#include <gtest/gtest.h>

#include <QFile>

// A newly created database must pass the checker with an empty problem list and carry its seed
// rows. Every other schema test starts from this baseline.
TEST(Schema, CreatedDatabaseIsCompleteWithItsSeedRows)
{
    TestDatabase t;
    EXPECT_EQ(dorvika::checkDatabase(t.connection()), QStringList());
    const QVariantMap ayar = t.row("SELECT * FROM T_AYAR");
    // 24 is the width of the single settings row, so adding or removing a settings column without
    // changing this count fails here.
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
    // Streaming the stored value on failure shows what was actually kept when the prefix check
    // fails.
    EXPECT_TRUE(sifre.startsWith("pbkdf2_sha256$")) << sifre.toStdString();
    EXPECT_FALSE(sifre.contains("6194"));
    // The inner ORDER BY fixes the order in which LIST joins the units, so the six seeded units
    // can be compared as one string.
    EXPECT_EQ(t.scalar("SELECT LIST(BIRIM, ',') FROM (SELECT BIRIM FROM P_STOK_BIRIM ORDER BY BIRIM)").toString(),
              QStringLiteral("ADET,KG,KOLİ,LT,MT,PAKET"));
}

// createDatabase given the path of an existing database must throw DbError. The file's size, taken
// before the attempt, shows that nothing was written over it.
TEST(Schema, CreateRefusesToOverwriteAFile)
{
    TestDatabase t;
    db::ConnectParams p = t.params();
    const qint64 size = QFile(p.database).size();
    EXPECT_THROW(dorvika::createDatabase(p), db::DbError);
    EXPECT_EQ(QFile(p.database).size(), size);
}

// Each statement changes one database. The checker then runs once, and each case's message must
// appear in its report. Cases with nullptr only prepare the next statement, for example dropping
// an index so it can be made again with another definition.
TEST(Schema, CheckNamesEveryMissingOrDifferentDefinition)
{
    TestDatabase t;
    const struct {
        const char *ddl;
        const char *named;
    } cases[] = {
        {"DROP TRIGGER T_STOK_HAREKET_BIU", "Eksik tetikleyici / missing trigger: T_STOK_HAREKET_BIU"},
        {"ALTER TRIGGER T_STOK_BI INACTIVE", "Farklı tetikleyici / differs trigger: T_STOK_BI"},
        {"ALTER TABLE T_CARI DROP ACIKLAMA", "Eksik sütun / missing column: T_CARI.ACIKLAMA"},
        {"DROP TRIGGER T_CARI_BI", "Eksik tetikleyici / missing trigger: T_CARI_BI"},
        {"DROP SEQUENCE T_CARI_CARI_ID_GEN", "Eksik üreteç / missing generator: T_CARI_CARI_ID_GEN"},
        {"DROP TABLE P_STOK_GRUBU", "Eksik tablo / missing table: P_STOK_GRUBU"},
        {"DELETE FROM T_AYAR", "T_AYAR tablosunda tam bir satır olmalı"},
        // Present under its name, defined otherwise.
        {"ALTER TABLE T_STOK_BASLIK ALTER FIS_NO TYPE VARCHAR(30)",
         "Farklı sütun / differs column: T_STOK_BASLIK.FIS_NO (veritabanında / in the database: VARCHAR(30)"},
        {"ALTER TABLE X_STOK_TOPLAM ALTER KART POSITION 5", "Farklı sütun sırası / differs column position: X_STOK_TOPLAM.KART"},
        {"DROP INDEX IX_T_STOK_BASLIK_YENI", nullptr},
        {"CREATE ASCENDING INDEX IX_T_STOK_BASLIK_YENI ON T_STOK_BASLIK (BASLIK_ID)",
         "Farklı dizin / differs index: IX_T_STOK_BASLIK_YENI (veritabanında / in the database: ASCENDING"},
        {"DROP INDEX IX_T_CARI_ADI", nullptr},
        {"CREATE INDEX IX_T_CARI_ADI ON T_CARI (CARI_ADI, FRM_ID)", "Farklı dizin / differs index: IX_T_CARI_ADI"},
        {"ALTER PROCEDURE P_STOK_TOPLAM_KATLA_DEGISEN AS BEGIN DELETE FROM X_STOK_DEGISEN; END",
         "Farklı prosedür / differs procedure: P_STOK_TOPLAM_KATLA_DEGISEN"},
        {"ALTER TRIGGER T_FIRMA_BI AS BEGIN END", "Farklı tetikleyici / differs trigger: T_FIRMA_BI"},
        {"CREATE TABLE T_FAZLA (X INTEGER)", "Fazla tablo / extra table: T_FAZLA"},
    };
    for (const auto &c : cases) {
        // Each statement runs and is committed with commitRetaining, so the same transaction stays
        // open for the next statement.
        t.transaction().executeImmediate(QString::fromUtf8(c.ddl));
        t.transaction().commitRetaining();
    }
    // The problems are joined into one string so that contains() finds each fragment. A fragment
    // that ends inside an open parenthesis matches the start of a longer message.
    const QString problems = dorvika::checkDatabase(t.connection()).join("\n");
    for (const auto &c : cases)
        if (c.named)
            EXPECT_TRUE(problems.contains(QString::fromUtf8(c.named))) << c.named << "\n" << problems.toStdString();
    // What was left alone is not named.
    EXPECT_FALSE(problems.contains("T_STOK_BASLIK_BIU")) << problems.toStdString();
    EXPECT_FALSE(problems.contains("X_STOK_KART")) << problems.toStdString();
}
