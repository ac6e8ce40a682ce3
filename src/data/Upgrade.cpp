/*
 * Brings a database's schema up to the program's version and keeps the progress inside the
 * database itself. Version N means that steps 1 to N of the ordered step list are done.
 * inspectSchema reads the X_SURUM record to classify a database as Current, Older, Newer or
 * Unknown; a database without that record is matched by shape fingerprint against known legacy
 * shapes. prepareForUse backs the database up and then calls upgradeDatabase, which drops every
 * rule, runs the missing steps one statement at a time with a commit after each, and recreates the
 * rules from the schema script. stampNewDatabase marks a freshly built database as having every
 * step and the current rules.
 */
#include "data/Upgrade.h"

#include "data/Backup.h"
#include "data/Definitions.h"
#include "data/Schema.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Script.h"
#include "platform/db/Transaction.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#ifndef DORVIKA_VERSION
// Fallback for builds that do not define the version, so programName still compiles; the "?" then
// appears in the PROGRAM columns.
#define DORVIKA_VERSION "?"
#endif

namespace dorvika {

namespace {

// The text stored in every PROGRAM column written here; the two literals are joined at compile
// time.
QString programName()
{
    return QStringLiteral("Dorvika Free " DORVIKA_VERSION);
}

// The balance columns of the card table while it held them, each computed by a rule.
const char *const kBalanceColumns[][2] = {{"SON_ALIS", "9"}, {"SON_SATIS", "10"}, {"GIREN", "16"}, {"CIKAN", "17"},
                                          {"BAKIYE", "18"}, {"DEVIR", "19"}, {"BIRIM_MALIYET", "23"}};

// For each balance column it emits a DROP, then an ADD as a computed column that always yields
// NULL. Each re-added column lands at the end of the table, so a second loop moves it back to its
// listed position. That loop runs only after all seven columns exist again, so the positions refer
// to the finished column set: SON_ALIS, for example, ends up at position 9.
QStringList balanceColumnsComputed()
{
    QStringList out;
    for (const auto &c : kBalanceColumns) {
        out << QStringLiteral("ALTER TABLE T_STOK DROP %1").arg(QLatin1String(c[0]));
        out << QStringLiteral("ALTER TABLE T_STOK ADD %1 DOUBLE PRECISION COMPUTED BY (CAST(NULL AS DOUBLE PRECISION))")
                   .arg(QLatin1String(c[0]));
    }
    for (const auto &c : kBalanceColumns)
        out << QStringLiteral("ALTER TABLE T_STOK ALTER %1 POSITION %2").arg(QLatin1String(c[0]), QLatin1String(c[1]));
    return out;
}

// Used for both the INSERT list and the SELECT list of the card-table step, so that both sides
// copy the same columns in the same order.
const QString kCardColumns = QStringLiteral(
    "STOK_ID, FRM_ID, BARKOD, STOK_ADI, BIRIM, GRUBU, KDV, ISKONTO, ALIS_FIYATI, SATIS_FIYATI, ACIKLAMA, STOK_KODU, "
    "KISA_YOL, ALIS_KDV, SATIS_KDV, GRAMAJ");

// A step's number (the ADIM value) is its index plus one, and programSchemaVersion is the number
// of steps, which is 13 here. A third value of true sets rebuildSums, which makes upgradeDatabase
// recount the stock sums after the rules are back. Steps written without a third value take the
// member's default.
std::vector<UpgradeStep> makeSteps()
{
    std::vector<UpgradeStep> s;
    // Expression indexes on UPPER(...) serve searches that compare against upper-cased text.
    s.push_back({QStringLiteral("Stok listesi aramaları için dizinler"),
                 {QStringLiteral("CREATE INDEX IX_T_STOK_ADI_UPPER ON T_STOK COMPUTED BY (UPPER(STOK_ADI))"),
                  QStringLiteral("CREATE INDEX IX_T_STOK_KODU_UPPER ON T_STOK COMPUTED BY (UPPER(STOK_KODU))"),
                  QStringLiteral("CREATE INDEX IX_T_STOK_GRUBU_UPPER ON T_STOK COMPUTED BY (UPPER(GRUBU))"),
                  QStringLiteral("CREATE INDEX IX_T_STOK_BARKOD_UPPER ON T_STOK COMPUTED BY (UPPER(BARKOD))")}});
    // The balance columns become NULL-valued computed columns. X_STOK_TOPLAM loses its primary key
    // and its two price columns, which step 8 adds back. A counter table keyed on (KASA, SAYAC) is
    // created.
    s.push_back({QStringLiteral("Birden çok kasa: bakiyeler eklenen satırlarla, kasa numara serileri"),
                 balanceColumnsComputed()
                     + QStringList{QStringLiteral("ALTER TABLE X_STOK_TOPLAM DROP CONSTRAINT PK_X_STOK_TOPLAM"),
                                   QStringLiteral("ALTER TABLE X_STOK_TOPLAM DROP SON_ALIS"),
                                   QStringLiteral("ALTER TABLE X_STOK_TOPLAM DROP SON_SATIS"),
                                   QStringLiteral("CREATE TABLE X_KASA_SAYAC (KASA VARCHAR(20) NOT NULL, SAYAC VARCHAR(20) NOT NULL, "
                                                  "DEGER INTEGER DEFAULT 0 NOT NULL, "
                                                  "CONSTRAINT PK_X_KASA_SAYAC PRIMARY KEY (KASA, SAYAC))")},
                 true});
    // A descending index on BASLIK_ID lets the newest documents be read first without a sort.
    s.push_back({QStringLiteral("Giriş belgeleri listesi için azalan dizin"),
                 {QStringLiteral("CREATE DESCENDING INDEX IX_T_STOK_BASLIK_YENI ON T_STOK_BASLIK (BASLIK_ID)")}});
    // A global temporary table with ON COMMIT PRESERVE ROWS keeps each connection's rows private
    // and keeps them across commits until that connection ends.
    s.push_back({QStringLiteral("Bağlantının değişen stokları"),
                 {QStringLiteral("CREATE GLOBAL TEMPORARY TABLE X_STOK_DEGISEN (STOK_ID INTEGER NOT NULL, "
                                 "CONSTRAINT PK_X_STOK_DEGISEN PRIMARY KEY (STOK_ID)) ON COMMIT PRESERVE ROWS")}});
    s.push_back({QStringLiteral("Toplam katlama kilidi"),
                 {QStringLiteral("CREATE TABLE X_STOK_KATLAMA (STOK_ID INTEGER NOT NULL, "
                                 "CONSTRAINT PK_X_STOK_KATLAMA PRIMARY KEY (STOK_ID))")}});
    // The primary key has to be dropped before it can be added again under the same name with a
    // descending index on SN.
    s.push_back({QStringLiteral("Belge ve satış satırları için dizinler"),
                 {QStringLiteral("ALTER TABLE T_STOK_HAREKET DROP CONSTRAINT PK_T_STOK_HAREKET"),
                  QStringLiteral("ALTER TABLE T_STOK_HAREKET ADD CONSTRAINT PK_T_STOK_HAREKET PRIMARY KEY (SN) "
                                 "USING DESCENDING INDEX PK_T_STOK_HAREKET"),
                  QStringLiteral("CREATE INDEX IX_T_STOK_HAREKET_BASLIK_SN ON T_STOK_HAREKET (BASLIK_ID, SN)"),
                  QStringLiteral("CREATE INDEX IX_T_STOK_HAREKET_PER_SN ON T_STOK_HAREKET (PER_ID, SN)")}});
    // KART is appended at the end of the table, then moved to position 2.
    s.push_back({QStringLiteral("Her kartın toplam satırı"),
                 {QStringLiteral("ALTER TABLE X_STOK_TOPLAM ADD KART SMALLINT DEFAULT 0 NOT NULL"),
                  QStringLiteral("ALTER TABLE X_STOK_TOPLAM ALTER KART POSITION 2")},
                 true});
    // Puts back the two price columns that step 2 dropped, at positions 3 and 4.
    s.push_back({QStringLiteral("Katlanan toplamda son fiyatlar"),
                 {QStringLiteral("ALTER TABLE X_STOK_TOPLAM ADD SON_ALIS DOUBLE PRECISION"),
                  QStringLiteral("ALTER TABLE X_STOK_TOPLAM ADD SON_SATIS DOUBLE PRECISION"),
                  QStringLiteral("ALTER TABLE X_STOK_TOPLAM ALTER SON_ALIS POSITION 3"),
                  QStringLiteral("ALTER TABLE X_STOK_TOPLAM ALTER SON_SATIS POSITION 4")},
                 true});
    // The card data is copied into X_STOK_KART first. The foreign keys of T_STOK_HAREKET and
    // X_STOK_TOPLAM are then pointed at the new table, because a table that others still reference
    // cannot be dropped. Dropping T_STOK also removes its indexes, which frees their names for
    // reuse on X_STOK_KART.
    s.push_back({QStringLiteral("Stok kartı tablosu X_STOK_KART, T_STOK bakiyeli görünüm"),
                 {QStringLiteral("CREATE TABLE X_STOK_KART (STOK_ID INTEGER NOT NULL, FRM_ID INTEGER, BARKOD VARCHAR(50), "
                                 "STOK_ADI VARCHAR(75), BIRIM VARCHAR(20), GRUBU VARCHAR(40), KDV DOUBLE PRECISION, "
                                 "ISKONTO DOUBLE PRECISION, ALIS_FIYATI DOUBLE PRECISION, SATIS_FIYATI DOUBLE PRECISION, "
                                 "ACIKLAMA VARCHAR(75), STOK_KODU VARCHAR(50), KISA_YOL INTEGER, ALIS_KDV VARCHAR(20), "
                                 "SATIS_KDV VARCHAR(20), GRAMAJ VARCHAR(20), "
                                 "CONSTRAINT PK_X_STOK_KART PRIMARY KEY (STOK_ID), "
                                 "CONSTRAINT FK_X_STOK_KART_FIRMA FOREIGN KEY (FRM_ID) REFERENCES T_FIRMA (FRM_ID))"),
                  QStringLiteral("INSERT INTO X_STOK_KART (%1) SELECT %1 FROM T_STOK").arg(kCardColumns),
                  QStringLiteral("ALTER TABLE T_STOK_HAREKET DROP CONSTRAINT FK_T_STOK_HAREKET_STOK"),
                  QStringLiteral("ALTER TABLE T_STOK_HAREKET ADD CONSTRAINT FK_T_STOK_HAREKET_STOK FOREIGN KEY (STOK_ID) "
                                 "REFERENCES X_STOK_KART (STOK_ID) ON DELETE CASCADE"),
                  QStringLiteral("ALTER TABLE X_STOK_TOPLAM DROP CONSTRAINT FK_X_STOK_TOPLAM_STOK"),
                  QStringLiteral("ALTER TABLE X_STOK_TOPLAM ADD CONSTRAINT FK_X_STOK_TOPLAM_STOK FOREIGN KEY (STOK_ID) "
                                 "REFERENCES X_STOK_KART (STOK_ID) ON DELETE CASCADE"),
                  QStringLiteral("DROP TABLE T_STOK"),
                  QStringLiteral("CREATE INDEX IX_T_STOK_BARKOD ON X_STOK_KART (FRM_ID, BARKOD)"),
                  QStringLiteral("CREATE INDEX IX_T_STOK_ADI_UPPER ON X_STOK_KART COMPUTED BY (UPPER(STOK_ADI))"),
                  QStringLiteral("CREATE INDEX IX_T_STOK_KODU_UPPER ON X_STOK_KART COMPUTED BY (UPPER(STOK_KODU))"),
                  QStringLiteral("CREATE INDEX IX_T_STOK_GRUBU_UPPER ON X_STOK_KART COMPUTED BY (UPPER(GRUBU))"),
                  QStringLiteral("CREATE INDEX IX_T_STOK_BARKOD_UPPER ON X_STOK_KART COMPUTED BY (UPPER(BARKOD))")},
                 true});
    // The limits' refusals need their exception before the rules are made again; the sums are
    // counted again from the lines, since the fold before this step could lose a stock's rows.
    s.push_back({QStringLiteral("Sınır istisnası, satış sahiplenme tablosu, fatura net fiyatı, toplamların yeniden sayımı"),
                 {QStringLiteral("CREATE EXCEPTION E_DORVIKA_SINIR 'Değer kabul edilmedi.'"),
                  QStringLiteral("CREATE TABLE X_PERAKENDE_KASA (PER_ID INTEGER NOT NULL, BAGLANTI BIGINT NOT NULL, "
                                 "KASA VARCHAR(30), CONSTRAINT PK_X_PERAKENDE_KASA PRIMARY KEY (PER_ID), "
                                 "CONSTRAINT FK_X_PERAKENDE_KASA_BASLIK FOREIGN KEY (PER_ID) "
                                 "REFERENCES T_PERAKENDE_BASLIK (PER_ID) ON DELETE CASCADE)"),
                  // An invoice's net price with VAT included is now its amount over the quantity.
                  QStringLiteral("UPDATE T_STOK_HAREKET SET FATURA_FIYAT = FATURA_TUTAR / IIF(TURU_ID IN (3, 4, 5), CIKAN, GIREN) "
                                 "WHERE KDV_ID = 2 AND COALESCE(IIF(TURU_ID IN (3, 4, 5), CIKAN, GIREN), 0) <> 0")},
                 true});
    // Cards marked weighed before the mark meant anything may share a number: the first keeps
    // it marked, the others stay unmarked (their number is kept) so the unique index can stand.
    s.push_back({QStringLiteral("Terazi ürünlerinin kısa yol numarası tekil, mağaza içi barkod sayacı"),
                 {QStringLiteral("UPDATE X_STOK_KART K SET GRAMAJ = 'False' WHERE GRAMAJ = 'True' AND EXISTS "
                                 "(SELECT 1 FROM X_STOK_KART O WHERE O.GRAMAJ = 'True' AND O.FRM_ID = K.FRM_ID "
                                 "AND O.KISA_YOL = K.KISA_YOL AND O.STOK_ID < K.STOK_ID)"),
                  QStringLiteral("CREATE UNIQUE INDEX UX_X_STOK_KART_TERAZI ON X_STOK_KART "
                                 "COMPUTED BY (IIF(GRAMAJ = 'True', FRM_ID || ':' || KISA_YOL, NULL))"),
                  QStringLiteral("CREATE SEQUENCE X_MAGAZA_BARKOD_GEN")},
                 false});
    // Users who had the whole program before keep opening the drawer.
    s.push_back({QStringLiteral("Fiş için verilen nakit ve para üstü, çekmece kayıtları ve yetkisi"),
                 {QStringLiteral("ALTER TABLE T_PERAKENDE_BASLIK ADD NAKIT_VERILEN DOUBLE PRECISION"),
                  QStringLiteral("ALTER TABLE T_PERAKENDE_BASLIK ADD PARA_USTU DOUBLE PRECISION"),
                  QStringLiteral("ALTER TABLE T_KULLANICI ADD CEKMECE SMALLINT DEFAULT 0"),
                  QStringLiteral("UPDATE T_KULLANICI SET CEKMECE = 1"),
                  QStringLiteral("CREATE TABLE T_CEKMECE (ID INTEGER NOT NULL, ZAMAN TIMESTAMP, KULLANICI VARCHAR(20), "
                                 "KASA VARCHAR(30), PER_ID INTEGER, CONSTRAINT PK_T_CEKMECE PRIMARY KEY (ID))"),
                  QStringLiteral("CREATE SEQUENCE T_CEKMECE_ID_GEN")}});
    // A plain composite index on (FRM_ID, STOK_ADI) lets the report read cards in name order
    // within a firm.
    s.push_back({QStringLiteral("Stok raporu için stok adı sırası dizini"),
                 {QStringLiteral("CREATE INDEX IX_X_STOK_KART_ADI ON X_STOK_KART (FRM_ID, STOK_ADI)")}});
    // New steps go here, at the end: never change or reorder a step that has shipped.
    return s;
}

// The shapes of the databases made before the version was kept, each with the version it
// stands for (the steps it already has).
struct LegacyShape {
    // Compared as text against the output of shapeFingerprint.
    const char *fingerprint;
    // The number of steps a database of this shape already has.
    int version;
};
// Consulted only when X_SURUM holds no rows. legacyVersion returns -1 when no entry matches, and
// inspectSchema then reports the database as Unknown.
const LegacyShape kLegacyShapes[] = {
    {"a11972898423ef05", 0},  // 42c2ee7: the first schema
    {"9361a4db4c5496a5", 1},  // 62bc16f, 0192c91
    {"cbc2831f6033ba3f", 2},  // 0f5c2be
    {"f75fb8626a5666ee", 3},  // 43ecbf2
    {"c22dd39baf7e120f", 4},  // fe0ee1d
    {"fe18d8bc3173b2d2", 5},  // 6c68dbc
    {"104ad20eb66971e1", 6},  // f9aacd9
    {"c2784d56300867e5", 7},  // f82fa8f
    {"b2e65dccada59ef4", 8},  // 5ffbb7e
    {"8ed81b6f13cf7ea1", 9},  // e17510e, 2beaa64: the last schema without a version record
};

// Rule statements are dropped and recreated on every upgrade; Table and Seed statements from the
// script are never rerun here.
enum class StatementKind { Table, Rule, Seed };

// Both patterns are anchored at the start of the statement and ignore case, and Rule is tested
// first. So "ALTER TABLE T ALTER C TYPE INTEGER COMPUTED BY (...)" counts as a Rule, "UPDATE T SET
// ..." as a Seed, and "ALTER TABLE T ADD C INTEGER" as a Table.
StatementKind classify(const QString &stmt)
{
    static const QRegularExpression rule(
        QStringLiteral("^(?:CREATE\\s+OR\\s+ALTER\\s+|RECREATE\\s+|CREATE\\s+)(?:FUNCTION|PROCEDURE|TRIGGER|VIEW)\\b"
                       "|^ALTER\\s+TABLE\\s+\\w+\\s+ALTER\\s+(?:COLUMN\\s+)?\\w+\\s+(?:TYPE\\s+\\S+\\s+)?COMPUTED\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression seed(QStringLiteral("^(?:INSERT|UPDATE|DELETE|MERGE)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (rule.match(stmt).hasMatch())
        return StatementKind::Rule;
    if (seed.match(stmt).hasMatch())
        return StatementKind::Seed;
    return StatementKind::Table;
}

// Keeps the script's order, and upgradeDatabase recreates rules in that order, so the script must
// create anything a rule uses before that rule.
QStringList ruleStatements()
{
    QStringList out;
    for (const QString &s : db::splitScript(QString::fromUtf8(schemaSqlText)))
        if (classify(s) == StatementKind::Rule)
            out << s;
    return out;
}

// Binds the named parameters, then either opens a SELECT and returns the first column of its first
// row, or executes any other statement. Both a SELECT with no row and a non-SELECT return a null
// QVariant.
QVariant scalar(db::Transaction &tr, const QString &sql, const QVariantMap &params = {})
{
    db::Query q(tr);
    q.prepare(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.setParam(it.key(), it.value());
    if (q.isSelect()) {
        q.open();
        return q.next() ? q.value(0) : QVariant();
    }
    q.execute();
    return QVariant();
}

// The name is compared exactly with the stored relation name, so callers pass it in upper case.
bool tableExists(db::Transaction &tr, const QString &name)
{
    return scalar(tr, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :N"), {{"N", name}}).toInt() > 0;
}

int legacyVersion(const QString &shape)
{
    for (const LegacyShape &l : kLegacyShapes)
        if (shape == QLatin1String(l.fingerprint))
            return l.version;
    return -1;
}

// Rethrows with up to 400 characters of the failing statement added to the message, keeping the
// error codes so callers can still test them.
void run(db::Transaction &tr, const QString &sql)
{
    try {
        tr.executeImmediate(sql);
    } catch (const db::DbError &e) {
        throw db::DbError(e.message() + QStringLiteral("\n--- ") + sql.left(400), e.gdsCodes(), e.sqlCode());
    }
}

// Every rule goes: computed columns first lose their expressions (which may call the functions),
// then triggers, views, procedures and functions, each in a transaction of its own, again and
// again until none is left, so that whatever depends on a rule has gone before it.
void dropRules(db::Transaction &tr, const std::function<void()> &unit)
{
    // Definitions are read once, before anything changes. Each key carries a kind prefix, and
    // computed-column keys end in "TABLE.FIELD".
    const Definitions defs = readDefinitions(tr);
    // Ends the read so that the DDL below starts from a fresh commit point.
    tr.commitRetaining();
    // Every computed column is reduced to this NULL cast of its own type, the same form that step
    // 2 uses.
    static const QString neutral = QStringLiteral("(CAST(NULL AS %1))");
    for (auto it = defs.begin(); it != defs.end(); ++it) {
        if (!it.key().startsWith(QStringLiteral("Hesaplanan sütun ")))
            continue;
        const QString column = it.key().mid(QStringLiteral("Hesaplanan sütun ").size());
        // The type comes from the column's "Sütun " definition, cut before " COMPUTED" and then
        // before " COLLATE". For example, "DOUBLE PRECISION COMPUTED BY (...)" becomes "DOUBLE
        // PRECISION". When a marker is absent, indexOf gives -1 and left(-1) keeps the whole
        // string.
        QString type = defs.value(QStringLiteral("Sütun ") + column);
        type = type.left(type.indexOf(QStringLiteral(" COMPUTED")));
        type = type.left(type.indexOf(QStringLiteral(" COLLATE")));
        // Columns that are already neutral are skipped, so a rerun after an interruption does not
        // alter them again.
        if (it.value() == neutral.arg(type))
            continue;
        unit();
        // The table is the part before the first dot; the field is everything after it.
        const QString table = column.section(QLatin1Char('.'), 0, 0);
        const QString field = column.section(QLatin1Char('.'), 1);
        run(tr, QStringLiteral("ALTER TABLE %1 ALTER %2 COMPUTED BY %3").arg(table, field, neutral.arg(type)));
        // Each column is committed on its own, so work already done survives an interruption.
        tr.commitRetaining();
    }

    // The drop list is built as all triggers, then views, procedures and functions. "Görünüm
    // sütunu " keys also start with the view prefix, so they are excluded explicitly.
    QStringList drops;
    const std::pair<const char *, const char *> kinds[] = {
        {"Tetikleyici ", "DROP TRIGGER %1"}, {"Görünüm ", "DROP VIEW %1"},
        {"Prosedür ", "DROP PROCEDURE %1"}, {"Fonksiyon ", "DROP FUNCTION %1"}};
    for (const auto &[prefix, sql] : kinds)
        for (auto it = defs.begin(); it != defs.end(); ++it)
            if (it.key().startsWith(QString::fromUtf8(prefix)) && !it.key().startsWith(QStringLiteral("Görünüm sütunu ")))
                drops << QString::fromLatin1(sql).arg(it.key().mid(QString::fromUtf8(prefix).size()));
    // Each pass tries every remaining drop and carries failures into the next pass. Suppose a
    // procedure is still used by a view: it fails in pass one while the view is dropped, and pass
    // two drops it. A pass that drops nothing throws, so a dependency cycle or any other lasting
    // error cannot loop forever.
    while (!drops.isEmpty()) {
        QStringList left;
        QString lastError;
        for (const QString &d : drops) {
            unit();
            try {
                tr.executeImmediate(d);
                tr.commitRetaining();
            } catch (const db::DbError &e) {
                // Undoes the failed drop but keeps the transaction open for the next statement.
                tr.rollbackRetaining();
                left << d;
                lastError = e.message();
            }
        }
        if (left.size() == drops.size())
            throw db::DbError(QStringLiteral("Eski kurallar kaldırılamadı: %1\n%2").arg(left.join(QStringLiteral("; ")), lastError));
        drops = left;
    }
}

// Has no WHERE clause, so it updates every row of X_SURUM_KURAL; the writers in this code keep
// that table at a single row.
void setRulesRow(db::Transaction &tr, const QString &fingerprint)
{
    scalar(tr, QStringLiteral("UPDATE X_SURUM_KURAL SET IZ = :IZ, TARIH = CURRENT_TIMESTAMP, PROGRAM = :P"),
           {{"IZ", fingerprint}, {"P", programName()}});
}

// Only X_SURUM is checked, which holds because both tables are created together. They are
// committed before any rows are written into them.
void createVersionTables(db::Transaction &tr)
{
    if (!tableExists(tr, QStringLiteral("X_SURUM"))) {
        // Both tables in one transaction: a database has both or neither.
        run(tr, QStringLiteral("CREATE TABLE X_SURUM (ADIM INTEGER NOT NULL, ACIKLAMA VARCHAR(200), "
                               "KOMUT INTEGER DEFAULT 0 NOT NULL, TAMAM SMALLINT DEFAULT 0 NOT NULL, TARIH TIMESTAMP, "
                               "PROGRAM VARCHAR(40), CONSTRAINT PK_X_SURUM PRIMARY KEY (ADIM))"));
        run(tr, QStringLiteral("CREATE TABLE X_SURUM_KURAL (IZ VARCHAR(64), TOPLAM_YENIDEN SMALLINT DEFAULT 0 NOT NULL, "
                               "TARIH TIMESTAMP, PROGRAM VARCHAR(40))"));
        tr.commitRetaining();
    }
}

// The database's own record: its version (the last step done), whether a step is part-way.
struct Recorded {
    // True when X_SURUM has at least one row.
    bool any = false;
    // The highest step marked done (TAMAM non-zero), or -1 when none is.
    int version = -1;
    int highest = -1;  // the highest step named at all, done or not
    // Set when any step row is not yet done, meaning a step stopped part-way.
    bool unfinished = false;
    // The stored rules fingerprint; it is empty while the rules are dropped.
    QString rules;
    // Set when a finished step still awaits the recount of stock sums.
    bool rebuildPending = false;
};

// Returns the defaults when X_SURUM is missing. As an example, rows (0,1), (1,1) and (2,0) give
// version 1, highest 2 and unfinished true. Only the first row of X_SURUM_KURAL is read.
Recorded readRecord(db::Transaction &tr)
{
    Recorded r;
    if (!tableExists(tr, QStringLiteral("X_SURUM")))
        return r;
    db::Query q(tr);
    q.prepare(QStringLiteral("SELECT ADIM, TAMAM FROM X_SURUM ORDER BY ADIM"));
    q.open();
    while (q.next()) {
        r.any = true;
        const int step = q.value(0).toInt();
        r.highest = std::max(r.highest, step);
        if (q.value(1).toInt())
            r.version = std::max(r.version, step);
        else
            r.unfinished = true;
    }
    q.close();
    db::Query k(tr);
    k.prepare(QStringLiteral("SELECT IZ, TOPLAM_YENIDEN FROM X_SURUM_KURAL"));
    k.open();
    if (k.next()) {
        r.rules = k.value(0).toString();
        r.rebuildPending = k.value(1).toInt() != 0;
    }
    return r;
}

} // namespace

// Built on first use and shared after that.
const std::vector<UpgradeStep> &upgradeSteps()
{
    static const std::vector<UpgradeStep> steps = makeSteps();
    return steps;
}

int programSchemaVersion()
{
    return int(upgradeSteps().size());
}

// A SHA-256 hash over every rule statement's UTF-8 text, each followed by "\n;\n", cut to its
// first 16 hex characters. Any change to a rule's text or to the rules' order changes this value.
// inspectSchema then reports Older, and an upgrade recreates the rules even when no step is new.
QString rulesFingerprint()
{
    static const QString fp = [] {
        QCryptographicHash h(QCryptographicHash::Sha256);
        for (const QString &s : ruleStatements()) {
            h.addData(s.toUtf8());
            h.addData("\n;\n");
        }
        return QString::fromLatin1(h.result().toHex().left(16));
    }();
    return fp;
}

// Runs in a read-only transaction. It counts other user attachments, since system ones are
// excluded through MON$SYSTEM_FLAG. Newer wins whenever any step row exceeds the program's count,
// even an unfinished one. Older also covers an unfinished step, a pending recount, or a rules
// fingerprint that differs, including the empty one left by an interrupted upgrade. A record-less
// database whose shape maps to 9 gives Older at version 9 of 13.
SchemaState inspectSchema(db::Connection &connection)
{
    db::Transaction tr(connection, db::Transaction::ReadOnly);
    tr.start();
    SchemaState s;
    s.otherAttachments = scalar(tr, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS "
                                                   "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                                   "AND COALESCE(MON$SYSTEM_FLAG, 0) = 0"))
                             .toInt();
    const Recorded r = readRecord(tr);
    const int program = programSchemaVersion();
    if (r.any) {
        s.known = true;
        s.version = r.version;
        if (r.highest > program)
            s.kind = SchemaState::Newer;
        else if (r.version < program || r.unfinished || r.rebuildPending || r.rules != rulesFingerprint())
            s.kind = SchemaState::Older;
        else
            s.kind = SchemaState::Current;
    } else {
        s.shape = shapeFingerprint(readDefinitions(tr));
        s.version = legacyVersion(s.shape);
        s.kind = s.version < 0 ? SchemaState::Unknown : SchemaState::Older;
    }
    tr.commit();
    return s;
}

// Returns an empty string for Current. For Older, the text depends on whether another attachment
// is open.
QString describeSchemaState(const SchemaState &s)
{
    const int program = programSchemaVersion();
    switch (s.kind) {
    case SchemaState::Current:
        return QString();
    case SchemaState::Newer:
        return QStringLiteral("Bu veritabanı programın daha yeni bir sürümüyle güncellenmiş (veritabanı sürümü %1, bu "
                              "program %2). Veritabanına dokunulmadı; programın yeni sürümünü kurun.")
            .arg(s.version).arg(program);
    case SchemaState::Unknown:
        return QStringLiteral("Bu veritabanının yapısı tanınmadı: programın bilinen hiçbir sürümünün yaptığına "
                              "benzemiyor. Veritabanına dokunulmadı; doğru veritabanını seçin ya da bir yedekten geri "
                              "yükleyin.");
    case SchemaState::Older:
        break;
    }
    if (s.otherAttachments > 0)
        return QStringLiteral("Veritabanının bu sürüm için güncellenmesi gerekiyor, ama şu anda başka bir bağlantı "
                              "(başka bir kasa ya da program) açık. Öteki kasalardaki programları kapatıp bu programı "
                              "yeniden başlatın; başka bir kasa güncelliyorsa onun bitmesini bekleyin.");
    return QStringLiteral("Veritabanı programın eski bir sürümüyle yapılmış (veritabanı sürümü %1, bu program %2). "
                          "Program önce veritabanının bir yedeğini alacak, sonra veritabanını bu sürüme güncelleyecek; "
                          "büyük bir veritabanında bu birkaç dakika sürebilir. Güncelleme bitene kadar öteki "
                          "kasalarda programı açmayın.")
        .arg(s.version).arg(program);
}

// Inspects the schema again and refuses anything except Older with no other attachments. All the
// work runs in one transaction, and commitRetaining makes each unit durable while keeping that
// transaction open.
void upgradeDatabase(db::Connection &connection, const UpgradeProgress &progress)
{
    const SchemaState state = inspectSchema(connection);
    if (state.kind == SchemaState::Current)
        return;
    if (state.kind != SchemaState::Older || state.otherAttachments > 0)
        throw db::DbError(describeSchemaState(state));
    auto say = [&](const QString &what) {
        if (progress)
            progress(what);
    };
    const auto &steps = upgradeSteps();
    const int program = programSchemaVersion();

    db::Transaction tr(connection);
    tr.start();
    createVersionTables(tr);
    // A legacy database gets a done row at its recognised version, plus a single rules row with an
    // empty fingerprint.
    if (!state.known) {
        // The shape told the version: it becomes the database's first record.
        scalar(tr, QStringLiteral("INSERT INTO X_SURUM (ADIM, ACIKLAMA, KOMUT, TAMAM, TARIH, PROGRAM) "
                                  "VALUES (:V, :A, 0, 1, CURRENT_TIMESTAMP, :P)"),
               {{"V", state.version},
                {"A", QStringLiteral("Sürümü kaydedilmemiş şema, biçiminden tanındı (%1)").arg(state.shape)},
                {"P", programName()}});
        scalar(tr, QStringLiteral("DELETE FROM X_SURUM_KURAL"));
        scalar(tr, QStringLiteral("INSERT INTO X_SURUM_KURAL (IZ, TOPLAM_YENIDEN) VALUES ('', 0)"));
        tr.commitRetaining();
    }

    // From here until the rules are back the database is marked as having none of them.
    say(QStringLiteral("Eski kurallar kaldırılıyor"));
    // The empty fingerprint is committed before any rule is dropped. If the run stops before the
    // end, the database stays Older and the next run rebuilds the rules.
    setRulesRow(tr, QString());
    tr.commitRetaining();
    dropRules(tr, [&] { say(QStringLiteral("Eski kurallar kaldırılıyor")); });

    // Read again because the legacy branch above may have just written the record.
    const int from = readRecord(tr).version;
    for (int k = from + 1; k <= program; ++k) {
        // Step k sits at index k - 1.
        const UpgradeStep &step = steps[size_t(k - 1)];
        say(QStringLiteral("Adım %1/%2: %3").arg(k).arg(program).arg(step.name));
        // KOMUT counts the statements of this step already done. A null value means the step has
        // no row yet.
        QVariant done = scalar(tr, QStringLiteral("SELECT KOMUT FROM X_SURUM WHERE ADIM = :K"), {{"K", k}});
        if (done.isNull()) {
            scalar(tr, QStringLiteral("INSERT INTO X_SURUM (ADIM, ACIKLAMA, KOMUT, TAMAM) VALUES (:K, :A, 0, 0)"),
                   {{"K", k}, {"A", step.name.left(200)}});
            tr.commitRetaining();
            done = 0;
        }
        // Each statement is kept together with the count of statements done.
        for (int i = done.toInt(); i < step.statements.size(); ++i) {
            say(QStringLiteral("Adım %1/%2: %3").arg(k).arg(program).arg(step.name));
            run(tr, step.statements[i]);
            // The new count is committed in the same commit as the statement itself, so the count
            // always matches what the database holds.
            scalar(tr, QStringLiteral("UPDATE X_SURUM SET KOMUT = :I WHERE ADIM = :K"), {{"I", i + 1}, {"K", k}});
            tr.commitRetaining();
        }
        scalar(tr, QStringLiteral("UPDATE X_SURUM SET TAMAM = 1, TARIH = CURRENT_TIMESTAMP, PROGRAM = :P WHERE ADIM = :K"),
               {{"P", programName()}, {"K", k}});
        // The recount flag is committed together with TAMAM, so it cannot be lost between them.
        if (step.rebuildSums)
            scalar(tr, QStringLiteral("UPDATE X_SURUM_KURAL SET TOPLAM_YENIDEN = 1"));
        tr.commitRetaining();
    }

    say(QStringLiteral("Kurallar yeniden kuruluyor"));
    // Rules are recreated in script order, each in its own commit; a failure throws and leaves the
    // fingerprint empty.
    for (const QString &rule : ruleStatements()) {
        say(QStringLiteral("Kurallar yeniden kuruluyor"));
        run(tr, rule);
        tr.commitRetaining();
    }
    // The flag is read from the database, so a recount left pending by an earlier interrupted run
    // is still carried out. The procedure is called only after the rules have been recreated.
    if (readRecord(tr).rebuildPending) {
        say(QStringLiteral("Stok toplamları satırlardan yeniden hesaplanıyor"));
        scalar(tr, QStringLiteral("EXECUTE PROCEDURE P_STOK_TOPLAM_YENIDEN"));
        scalar(tr, QStringLiteral("UPDATE X_SURUM_KURAL SET TOPLAM_YENIDEN = 0"));
        tr.commitRetaining();
    }
    // Writing the fingerprint last means the database counts as Current only after everything
    // above has succeeded.
    setRulesRow(tr, rulesFingerprint());
    tr.commit();
}

// Opens its own connection and refuses anything other than a clean Older with SchemaRefused. The
// notice receives the Older text before the backup starts. A failed backup becomes SchemaRefused,
// and the upgrade is not attempted. The backup is tagged with the version it was taken at.
void prepareForUse(const db::ConnectParams &params, const QString &backupFolder,
                   const std::function<void(const QString &)> &notice, const UpgradeProgress &progress)
{
    db::Connection conn;
    conn.open(params);
    const SchemaState state = inspectSchema(conn);
    if (state.kind == SchemaState::Current)
        return;
    if (state.kind != SchemaState::Older || state.otherAttachments > 0)
        throw SchemaRefused(describeSchemaState(state));
    if (notice)
        notice(describeSchemaState(state));
    if (progress)
        progress(QStringLiteral("Yedek alınıyor"));
    try {
        markTakenBeforeUpgrade(takeBackup(params, backupFolder), state.version);
    } catch (const db::DbError &e) {
        throw SchemaRefused(QStringLiteral("Güncellemeden önce yedek alınamadı; veritabanı güncellenmedi ve "
                                           "kullanılmadı. Yedek klasörünü (%1) ve diskteki boş yeri denetleyin.\n%2")
                                .arg(backupFolder, e.message()));
    }
    upgradeDatabase(conn, progress);
}

// Writes rows 0 to the program's version, all marked done. Each KOMUT equals its step's statement
// count, so nothing looks part-way. The current fingerprint is stored with no recount pending, so
// the next inspectSchema reports Current. Existing rows with the same ADIM would break the primary
// key.
void stampNewDatabase(db::Connection &connection)
{
    db::Transaction tr(connection);
    tr.start();
    createVersionTables(tr);
    const auto &steps = upgradeSteps();
    for (int k = 0; k <= programSchemaVersion(); ++k)
        scalar(tr, QStringLiteral("INSERT INTO X_SURUM (ADIM, ACIKLAMA, KOMUT, TAMAM, TARIH, PROGRAM) "
                                  "VALUES (:K, :A, :N, 1, CURRENT_TIMESTAMP, :P)"),
               {{"K", k},
                {"A", k == 0 ? QStringLiteral("Yeni veritabanı") : steps[size_t(k - 1)].name.left(200)},
                {"N", k == 0 ? 0 : int(steps[size_t(k - 1)].statements.size())},
                {"P", programName()}});
    scalar(tr, QStringLiteral("INSERT INTO X_SURUM_KURAL (IZ, TOPLAM_YENIDEN, TARIH, PROGRAM) "
                              "VALUES (:IZ, 0, CURRENT_TIMESTAMP, :P)"),
           {{"IZ", rulesFingerprint()}, {"P", programName()}});
    tr.commit();
}

} // namespace dorvika
