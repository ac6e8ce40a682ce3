/*
 * Builds the data module the windows share and keeps the rules each row must obey. The constructor
 * makes every dataset on the Isle transaction and chains them by master source. The company leads
 * the stock cards, documents, accounts and retail sales; each header leads its lines, and the
 * lines lead their totals. Report datasets and reports wrap those datasets, and the record-rule
 * handlers are bound last. A stack of living modules serves dataModule() and TDM::Current, and
 * shutDown() closes everything in a fixed order. The rules copy the company key and totals into
 * rows on post, mark the document unsaved, and refuse changes to cancelled documents and paid
 * sales.
 */
#include "data/U_DB.h"

#include "data/Upgrade.h"

#include "data/Baglanti.h"
#include "data/TutarYazi.h"
#include "platform/ProgramDir.h"
#include "platform/dataset/Problems.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QFile>
#include <QTime>

#include <algorithm>
#include <vector>

namespace {

// The data modules alive, the one dataModule() gives last: made in order, and put on top again
// for the life of a TDM::Current.
std::vector<TDM *> &living()
{
    // A function-local static, so it exists before the first module is made and is built on first
    // use; back() is the module dataModule() returns.
    static std::vector<TDM *> modules;
    return modules;
}

void forget(TDM *dm)
{
    auto &l = living();
    // Searches from the back and erases one entry only, so a Current for a module that is already
    // listed removes just its own push. Example: [A, B], then Current(A) gives [A, B, A], and its
    // end leaves [A, B]. A module not in the list changes nothing.
    if (const auto it = std::find(l.rbegin(), l.rend(), dm); it != l.rend())
        l.erase(std::next(it).base());
}

void setFormats(ds::DataSet *d, const QStringList &fields, const QString &format)
{
    for (const QString &f : fields)
        d->setDisplayFormat(f, format);
}

// Values move between fields through their text form, as the rules are written.
void copyField(ds::DataSet *to, const QString &toField, ds::DataSet *from, const QString &fromField)
{
    // Goes through asString on both sides, so the target field's own conversion applies whatever
    // the source field's type.
    to->fieldByName(toField)->setAsString(from->fieldByName(fromField)->asString());
}

} // namespace

ds::DataSet *TDM::dataSet(const char *name, const QString &table, const QString &select)
{
    // Every dataset is made on Isle and parented to the module, so shutDown() finds it with
    // findChildren and the destructor can block its signals.
    auto *d = new ds::DataSet(Isle, this);
    d->setObjectName(QString::fromLatin1(name));
    // An empty table or statement is left unset: T_Ayar has a table but no statement, and
    // Q_SatisAnaliz has neither until openSalesAnalysis gives it one.
    if (!table.isEmpty())
        d->setTableName(table);
    if (!select.isEmpty())
        d->sql() << select;
    return d;
}

ds::DataSource *TDM::source(const char *name, ds::DataSet *dataSet)
{
    auto *s = new ds::DataSource(dataSet, this);
    s->setObjectName(QString::fromLatin1(name));
    return s;
}

// Isle and Kart are both made on the one connection DB, so a card's own work shares the attachment
// with the long transaction.
TDM::TDM(QObject *parent) : QObject(parent), Isle(DB), Kart(DB)
{
    using ds::GeneratorWhen;
    using namespace std::placeholders;
    setObjectName(QStringLiteral("DM"));
    // Registered before any dataset is made, so a rule that calls dataModule() while the
    // constructor runs gets this module.
    living().push_back(this);

    // Q_Firma must exist, with its source, before the datasets that name Ds_Q_Firma as master,
    // which is why it is made first.
    Q_Firma = dataSet("Q_Firma", "T_FIRMA", "select * from T_FIRMA");
    Q_Firma->setGenerator("FRM_ID", "T_FIRMA_FRM_ID_GEN", GeneratorWhen::OnPost);
    Ds_Q_Firma = source("Ds_Q_Firma", Q_Firma);

    Q_Stok = dataSet("Q_Stok", "T_STOK", "select * from T_STOK WHERE FRM_ID = :FRM_ID");
    Q_Stok->setMasterSource(Ds_Q_Firma);
    Q_Stok->setGenerator("STOK_ID", "T_STOK_STOK_ID_GEN", GeneratorWhen::OnPost);
    setFormats(Q_Stok, {"SON_ALIS", "SON_SATIS", "ALIS_FIYATI", "SATIS_FIYATI", "BIRIM_MALIYET"}, kMoneyFormat);
    Ds_Q_Stok = source("Ds_Q_Stok", Q_Stok);
    sumStockBalancesByJoin();

    Q_Stok_Baslik = dataSet("Q_Stok_Baslik", "T_STOK_BASLIK",
                            "select * from T_STOK_BASLIK WHERE FRM_ID = :FRM_ID ORDER BY BASLIK_ID, TARIH DESC");
    Q_Stok_Baslik->setMasterSource(Ds_Q_Firma);
    // The headers draw their key when a record is made, not when it is posted: a line's BeforePost
    // copies BASLIK_ID from the header, which may not be posted yet.
    Q_Stok_Baslik->setGenerator("BASLIK_ID", "T_STOK_BASLIK_BASLIK_ID_GEN", GeneratorWhen::OnNewRecord);
    setFormats(Q_Stok_Baslik, {"TUTAR", "KDV", "ISKONTO", "ARA_TUTAR", "GENEL_TUTAR"}, kMoneyFormat);
    Ds_Q_Stok_Baslik = source("Ds_Q_Stok_Baslik", Q_Stok_Baslik);

    Q_Stok_Hareket = dataSet("Q_Stok_Hareket", "T_STOK_HAREKET",
                             "select * from T_STOK_HAREKET where BASLIK_ID = :BASLIK_ID ORDER BY SN");
    Q_Stok_Hareket->setMasterSource(Ds_Q_Stok_Baslik);
    Q_Stok_Hareket->setGenerator("SN", "T_STOK_HAREKET_SN_GEN", GeneratorWhen::OnPost);
    setFormats(Q_Stok_Hareket, {"FIYAT", "GIREN", "CIKAN", "TUTAR", "ISKONTO", "ISKONTO_TUTAR", "GENEL_TUTAR",
                                "ALIS_FIYATI", "KDV", "KDV_TUTAR", "ARA_TUTAR", "FATURA_FIYAT", "FATURA_TUTAR"},
               kMoneyFormat);
    Ds_Q_Stok_Hareket = source("Ds_Q_Stok_Hareket", Q_Stok_Hareket);

    // The totals of a line being started, which has no document yet, are those of the key 0,
    // which no document has: compared with NULL, the engine would walk the index entries of
    // every line without one (every retail line).
    QryAltToplam = dataSet("QryAltToplam", {},
                           "select COUNT(*) AS T_KAYIT, SUM(FATURA_TUTAR) AS T_TUTAR, SUM(ISKONTO_TUTAR) AS T_ISKONTO, "
                           "SUM(ARA_TUTAR) AS T_ARA_TUTAR, SUM(KDV_TUTAR) AS T_KDV, SUM(GENEL_TUTAR) AS T_GENEL_TUTAR "
                           "from T_STOK_HAREKET where BASLIK_ID = COALESCE(:BASLIK_ID, 0)");
    // The master is the lines dataset, not the header, so :BASLIK_ID comes from the current line's
    // row. A line that is still being started therefore gives NULL, and the COALESCE turns it into
    // 0.
    QryAltToplam->setMasterSource(Ds_Q_Stok_Hareket);
    setFormats(QryAltToplam, {"T_TUTAR", "T_ISKONTO", "T_ARA_TUTAR", "T_KDV", "T_GENEL_TUTAR"}, kMoneyFormat);
    Ds_QryAltToplam = source("Ds_QryAltToplam", QryAltToplam);

    T_Ayar = dataSet("T_Ayar", "T_AYAR", {});
    Ds_T_Ayar = source("Ds_T_Ayar", T_Ayar);

    Q_Cari = dataSet("Q_Cari", "T_CARI", "select * from T_CARI where FRM_ID = :FRM_ID");
    Q_Cari->setMasterSource(Ds_Q_Firma);
    Q_Cari->setGenerator("CARI_ID", "T_CARI_CARI_ID_GEN", GeneratorWhen::OnPost);
    Ds_Q_Cari = source("Ds_Q_Cari", Q_Cari);

    // No master of its own: the windows that list a stock's movements attach Ds_Q_Stok.
    Q_SH = dataSet("Q_SH", "T_STOK_HAREKET", "select * from T_STOK_HAREKET where STOK_ID = :STOK_ID ORDER BY SN, TARIH");
    Q_SH->setExcludedFields({"STOK_KART_BAKIYE", "BIRIM_MALIYET"});
    Q_SH->setGenerator("SN", "T_STOK_HAREKET_SN_GEN", GeneratorWhen::OnPost);
    setFormats(Q_SH, {"FIYAT", "GIREN", "CIKAN", "TUTAR", "ISKONTO", "ISKONTO_TUTAR", "GENEL_TUTAR", "ALIS_FIYATI",
                      "KDV_TUTAR", "ARA_TUTAR", "FATURA_FIYAT", "FATURA_TUTAR"},
               kMoneyFormat);
    Ds_Q_SH = source("Ds_Q_SH", Q_SH);

    T_Grubu = dataSet("T_Grubu", "P_STOK_GRUBU", "select GRUBU from P_STOK_GRUBU");
    Ds_T_Grubu = source("Ds_T_Grubu", T_Grubu);
    T_Birim = dataSet("T_Birim", "P_STOK_BIRIM", {});
    Ds_T_Birim = source("Ds_T_Birim", T_Birim);

    Q_Perakende_Baslik = dataSet("Q_Perakende_Baslik", "T_PERAKENDE_BASLIK",
                                 "select * from T_PERAKENDE_BASLIK WHERE FRM_ID = :FRM_ID");
    Q_Perakende_Baslik->setMasterSource(Ds_Q_Firma);
    Q_Perakende_Baslik->setGenerator("PER_ID", "T_PERAKENDE_BASLIK_PER_ID_GEN", GeneratorWhen::OnNewRecord);
    setFormats(Q_Perakende_Baslik, {"TUTAR", "KASA_TUTAR", "POS_TUTAR"}, kMoneyFormat);
    Ds_Q_Perakende_Baslik = source("Ds_Q_Perakende_Baslik", Q_Perakende_Baslik);

    // Q_PH, Q_Stok_Hareket and Q_SH all read T_STOK_HAREKET and draw SN from one generator. They
    // differ only in the key they filter by: PER_ID here, BASLIK_ID and STOK_ID there.
    Q_PH = dataSet("Q_PH", "T_STOK_HAREKET", "select * from T_STOK_HAREKET WHERE PER_ID = :PER_ID ORDER BY SN");
    Q_PH->setMasterSource(Ds_Q_Perakende_Baslik);
    Q_PH->setGenerator("SN", "T_STOK_HAREKET_SN_GEN", GeneratorWhen::OnPost);
    setFormats(Q_PH, {"FIYAT", "TUTAR", "ISKONTO", "ISKONTO_TUTAR"}, kMoneyFormat);
    Ds_Q_PH = source("Ds_Q_PH", Q_PH);

    QryPerAlt = dataSet("QryPerAlt", {},
                        "select COUNT(*) AS T_KAYIT, SUM(TUTAR) AS T_TUTAR, SUM(ISKONTO_TUTAR) AS T_ISKONTO, "
                        "SUM(ARA_TUTAR) AS T_ARA_TUTAR, SUM(KDV_TUTAR) AS T_KDV, SUM(GENEL_TUTAR) AS T_GENEL_TUTAR "
                        "from T_STOK_HAREKET where PER_ID = COALESCE(:PER_ID, 0)");  // as QryAltToplam
    QryPerAlt->setMasterSource(Ds_Q_PH);
    setFormats(QryPerAlt, {"T_TUTAR", "T_ISKONTO", "T_ARA_TUTAR", "T_KDV", "T_GENEL_TUTAR"}, kMoneyFormat);
    Ds_QryPerAlt = source("Ds_QryPerAlt", QryPerAlt);

    // rStok has the same statement as Q_Stok but no table name and no source of its own; it feeds
    // the stock report through Q_rStok.
    rStok = dataSet("rStok", {}, "select * from T_STOK WHERE FRM_ID = :FRM_ID");
    rStok->setMasterSource(Ds_Q_Firma);

    Q_Kullanici = dataSet("Q_Kullanici", "T_KULLANICI", "select * from T_KULLANICI");
    Q_Kullanici->setGenerator("ID", "T_KULLANICI_ID_GEN", GeneratorWhen::OnPost);
    Ds_Q_Kullanici = source("Ds_Q_Kullanici", Q_Kullanici);

    Q_SatisAnaliz = dataSet("Q_SatisAnaliz", {}, {});

    // Each report dataset exposes a dataset to the templates under the name they use, and is owned
    // by the module.
    auto reportDataSet = [this](const QString &name, ds::DataSet *d) { return new rpt::ReportDataSet(name, d, this); };
    Q_Baslik = reportDataSet(QStringLiteral("Q_Baslik"), Q_Stok_Baslik);
    Q_Baslik->setExcludedFields({QStringLiteral("REC_ID")});
    Q_Hareket = reportDataSet(QStringLiteral("Q_Hareket"), Q_Stok_Hareket);
    Q_Hareket->setExcludedFields({QStringLiteral("PER_ID"), QStringLiteral("KAR"), QStringLiteral("REC_ID"),
                                  QStringLiteral("STOK_KART_BAKIYE"), QStringLiteral("BIRIM_MALIYET")});
    Q_Alt = reportDataSet(QStringLiteral("Q_Alt"), QryAltToplam);
    Q_Alt->setFields({QStringLiteral("T_TUTAR"), QStringLiteral("T_ISKONTO"), QStringLiteral("T_ARA_TUTAR"),
                      QStringLiteral("T_KDV"), QStringLiteral("T_GENEL_TUTAR"), QStringLiteral("T_KAYIT")});
    Q_rStok = reportDataSet(QStringLiteral("Q_rStok"), rStok);
    // Made without a dataset; a window attaches its own before the sales analysis runs.
    dt_RaporDataSet = reportDataSet(QStringLiteral("a_RaporDataSet"), nullptr);
    dt_RaporDataSet->setObjectName(QStringLiteral("dt_RaporDataSet"));
    // Their queries are the reports' own, and a year's rows need not all be held at once.
    Q_rStok->setReadOnce(true);
    dt_RaporDataSet->setReadOnce(true);

    // Each report gets a fresh template from frxDesigner1, and then the report datasets it reads.
    auto report = [this](const char *name, std::initializer_list<rpt::ReportDataSet *> sets) {
        auto *r = new rpt::Report(this);
        r->setObjectName(QString::fromLatin1(name));
        r->setTemplate(frxDesigner1.newTemplate());
        for (rpt::ReportDataSet *d : sets)
            r->setDataSet(d);
        return r;
    };
    F_Alis = report("F_Alis", {Q_Alt, Q_Baslik, Q_Hareket});
    F_Satis = report("F_Satis", {Q_Alt, Q_Baslik, Q_Hareket});
    // The carried layouts; a document window replaces them with the files when it opens.
    for (rpt::Report *r : {F_Alis, F_Satis}) {
        // The resource is named after the report, ":/rapor/F_Alis.fr3" for F_Alis; when it cannot
        // be opened, the report keeps its fresh template.
        QFile carried(QStringLiteral(":/rapor/%1.fr3").arg(r->objectName()));
        if (carried.open(QIODevice::ReadOnly))
            r->loadFromXml(carried.readAll(), carried.fileName());
    }
    r_Stok = report("r_Stok", {Q_rStok});
    rSatisAnaliz = report("rSatisAnaliz", {dt_RaporDataSet});

    // Turns a member handler into the dataset's callback; it captures `this`, so the callbacks are
    // only valid while this module lives.
    auto bind = [this](void (TDM::*handler)(ds::DataSet &)) {
        return [this, handler](ds::DataSet &d) { (this->*handler)(d); };
    };
    Q_Stok->afterCancel = bind(&TDM::Q_StokAfterCancel);
    Q_Stok->afterClose = bind(&TDM::Q_StokAfterClose);
    Q_Stok->afterDelete = bind(&TDM::Q_StokAfterDelete);
    Q_Stok->afterInsert = bind(&TDM::Q_StokAfterInsert);
    Q_Stok->afterOpen = bind(&TDM::Q_StokAfterOpen);
    Q_Stok->beforePost = bind(&TDM::Q_StokBeforePost);
    Q_Stok_Baslik->afterEdit = bind(&TDM::Q_Stok_BaslikAfterEdit);
    Q_Stok_Baslik->afterOpen = bind(&TDM::Q_Stok_BaslikAfterOpen);
    Q_Stok_Baslik->beforePost = bind(&TDM::Q_Stok_BaslikBeforePost);
    Q_Stok_Hareket->afterDelete = bind(&TDM::Q_Stok_HareketAfterDelete);
    Q_Stok_Hareket->afterEdit = bind(&TDM::Q_Stok_HareketAfterEdit);
    Q_Stok_Hareket->afterInsert = bind(&TDM::Q_Stok_HareketAfterInsert);
    Q_Stok_Hareket->afterOpen = bind(&TDM::Q_Stok_HareketAfterOpen);
    Q_Stok_Hareket->afterPost = bind(&TDM::Q_Stok_HareketAfterPost);
    Q_Stok_Hareket->beforeDelete = bind(&TDM::Q_Stok_HareketBeforeDelete);
    Q_Stok_Hareket->beforePost = bind(&TDM::Q_Stok_HareketBeforePost);
    Q_Cari->afterPost = bind(&TDM::Q_CariAfterPost);
    Q_Cari->beforePost = bind(&TDM::Q_CariBeforePost);
    Q_SH->beforePost = bind(&TDM::Q_SHBeforePost);
    Q_Perakende_Baslik->afterInsert = bind(&TDM::Q_Perakende_BaslikAfterInsert);
    Q_Perakende_Baslik->afterOpen = bind(&TDM::Q_Perakende_BaslikAfterOpen);
    Q_Perakende_Baslik->beforePost = bind(&TDM::Q_Perakende_BaslikBeforePost);
    Q_Perakende_Baslik->beforeEdit = bind(&TDM::Q_Perakende_BaslikBeforeEdit);
    Q_PH->beforeDelete = bind(&TDM::Q_PHBeforeDelete);

    // loadStockReport comes last because it needs r_Stok, which is made above.
    Kasa = readTillName(platform::programDir());
    loadStockReport();
}

// A missing template leaves the stock report empty. A damaged one does too, after the error is
// reported: the program must still start.
void TDM::loadStockReport()
{
    try {
        r_Stok->loadFromFile(platform::templateFile(QStringLiteral("r_Stok.fr3")));
    } catch (const rpt::ReportError &) {
        // Only a rpt::ReportError is caught here; any other exception leaves the constructor.
        ds::reportProblem(std::current_exception());
    }
}

TDM::~TDM()
{
    // Runs before the signals are blocked, so the windows still hear the datasets close.
    shutDown();
    // Windows still open hear nothing more from the datasets on their way out (destroyed() still
    // reaches the sources that follow them).
    for (QObject *child : children())
        child->blockSignals(true);
    // Removed from the stack last, so dataModule() can still give this module during the shutdown
    // above.
    forget(this);
}

TDM &dataModule()
{
    // qFatal ends the program, so a caller never gets a module that was not made.
    if (living().empty())
        qFatal("dataModule(): no data module has been made");
    return *living().back();
}

TDM::Current::Current(TDM &dm) : m_dm(&dm)
{
    living().push_back(m_dm);
}

TDM::Current::~Current()
{
    forget(m_dm);
}

void TDM::shutDown()
{
    // The flag is set before any work is done, so a second call does nothing, even after a first
    // call that failed half way.
    if (m_shutDown)
        return;
    m_shutDown = true;
    // Every dataset parented to the module is closed before the transactions end.
    for (ds::DataSet *d : findChildren<ds::DataSet *>())
        d->close();
    try {
        // The card's transaction is rolled back before Isle is committed, so an unsaved card never
        // reaches the database.
        if (Kart.isActive())
            Kart.rollback();
        if (Isle.isActive())
            Isle.commit();
        DB.close();
    } catch (const db::DbError &) {
        // Nothing more can be done on the way out; the server rolls back what it could not keep.
    }
}

void TDM::prepareDatabase(const db::ConnectParams &params, const dorvika::BackupSettings &backups,
                          const std::function<void(const QString &)> &notice,
                          const std::function<void(const QString &)> &progress)
{
    // Only the backup settings decide the folder; the database path comes from the parameters
    // given, not from DB.
    dorvika::prepareForUse(params, dorvika::backupFolder(params.database, backups), notice, progress);
}

bool TDM::backupsAreLocal() const
{
    return db::isLocalPath(DB.params().database);
}

QString TDM::backupFolder() const
{
    return dorvika::backupFolder(DB.params().database, dorvika::readBackupSettings(platform::programDir()));
}

QList<dorvika::BackupFile> TDM::listBackups() const
{
    return dorvika::listBackups(backupFolder(), DB.params().database);
}

QString TDM::restoreBackup(const QString &backupFile)
{
    // A copy of the current parameters with only the database path changed, so the open connection
    // is left alone.
    db::ConnectParams p = DB.params();
    p.database = dorvika::restoredPath(p.database);
    dorvika::restoreInto(p, backupFile);
    return p.database;
}

void TDM::discardRestored(const QString &restored)
{
    db::ConnectParams p = DB.params();
    p.database = restored;
    // A connection of its own on the restored path, which it drops; DB is not touched.
    db::Connection c;
    c.open(p);
    c.drop();
}

void TDM::switchToRestored(const QString &restored)
{
    dorvika::switchDatabase(platform::programDir(), DB.params().database, restored);
}

void TDM::connectTo(const db::ConnectParams &params)
{
    // Closes any earlier attachment first. Isle starts only once the new one is open.
    DB.close();
    DB.open(params);
    Isle.start();
}

// Quantities show with the settings' format, read afresh each time the stock list opens.
void TDM::Q_StokAfterOpen(ds::DataSet &)
{
    // FORMAT_MIKTAR is read from the settings row as it stands each time the list opens, and the
    // same format is given to Q_SH. The group and unit lists open with it for the card's choices.
    const QString format = T_Ayar->fieldByName("FORMAT_MIKTAR")->asString();
    setFormats(Q_Stok, {"GIREN", "CIKAN", "BAKIYE"}, format);
    setFormats(Q_SH, {"GIREN", "CIKAN"}, format);
    T_Grubu->open();
    T_Birim->open();
}

void TDM::Q_StokAfterInsert(ds::DataSet &)
{
    // A new card takes its VAT rates and unit from the settings row.
    copyField(Q_Stok, "ALIS_KDV", T_Ayar, "ALIS_KDV_TF");
    copyField(Q_Stok, "SATIS_KDV", T_Ayar, "SATIS_KDV_TF");
    copyField(Q_Stok, "BIRIM", T_Ayar, "BIRIM");
}

void TDM::Q_StokBeforePost(ds::DataSet &)
{
    // The card checks run only while saveStockCard posts; FRM_ID is copied on every post, checked
    // or not.
    if (m_checkCardOnPost) {
        checkStockCard([this](const QString &field) { return Q_Stok->fieldByName(field)->value(); });
        checkWeighedCardNumber();
    }
    copyField(Q_Stok, "FRM_ID", Q_Firma, "FRM_ID");
}

// Told before the database's unique index refuses it, with the card that has the number.
void TDM::checkWeighedCardNumber()
{
    // GRAMAJ is compared as the text "True", so any other text counts as not weighed.
    if (Q_Stok->fieldByName("GRAMAJ")->asString() != QLatin1String("True"))
        return;
    // The statement runs on work(), so while a card is open it sees that card's own pending rows.
    // IS DISTINCT FROM keeps a card with a null STOK_ID comparing against every card, where "<>"
    // would match none.
    const QVariant other = db::fetchOne(work(),
                                        QStringLiteral("SELECT FIRST 1 STOK_ADI FROM X_STOK_KART WHERE GRAMAJ = 'True' "
                                                       "AND FRM_ID = :D_FRM_ID AND KISA_YOL = :D_KISA_YOL "
                                                       "AND STOK_ID IS DISTINCT FROM :D_STOK_ID"),
                                        {{QStringLiteral("D_FRM_ID"), Q_Firma->fieldByName("FRM_ID")->value()},
                                         {QStringLiteral("D_KISA_YOL"), Q_Stok->fieldByName("KISA_YOL")->value()},
                                         {QStringLiteral("D_STOK_ID"), Q_Stok->fieldByName("STOK_ID")->value()}});
    // No row, or a row with a null name, lets the card through.
    if (other.isValid() && !other.isNull())
        throw StockCardRefused(QStringLiteral("Kısa Yol No %1 başka bir terazi ürününde (%2) kullanılıyor; başka bir "
                                              "numara verin.")
                                   .arg(Q_Stok->fieldByName("KISA_YOL")->asString(), other.toString()),
                               QStringLiteral("KISA_YOL"));
}

void TDM::Q_Stok_BaslikAfterOpen(ds::DataSet &)
{
    // Opening a header opens its lines, and the lines' AfterOpen opens the totals, so the whole
    // chain follows one open.
    Q_Stok_Hareket->open();
    Q_Cari->open();
}

void TDM::Q_Stok_HareketAfterOpen(ds::DataSet &)
{
    QryAltToplam->open();
}

// Every post of a document header writes its company, its totals as the lines add up, and the
// grand total in words.
void TDM::Q_Stok_BaslikBeforePost(ds::DataSet &)
{
    copyField(Q_Stok_Baslik, "FRM_ID", Q_Firma, "FRM_ID");
    // The totals are copied as QryAltToplam last read them.
    copyField(Q_Stok_Baslik, "TUTAR", QryAltToplam, "T_TUTAR");
    copyField(Q_Stok_Baslik, "ISKONTO", QryAltToplam, "T_ISKONTO");
    copyField(Q_Stok_Baslik, "ARA_TUTAR", QryAltToplam, "T_ARA_TUTAR");
    copyField(Q_Stok_Baslik, "KDV", QryAltToplam, "T_KDV");
    copyField(Q_Stok_Baslik, "GENEL_TUTAR", QryAltToplam, "T_GENEL_TUTAR");
    ds::Field *yazi = Q_Stok_Baslik->fieldByName("YAZI");
    QString words = documentTotalInWords();
    // A column size of 0 leaves the words whole.
    if (yazi->size() > 0)
        words.truncate(yazi->size());  // the words are cut to the column by rule
    yazi->setAsString(words);
}

QString TDM::documentTotalInWords() const
{
    // Inactive totals count as 0, which gives "SıfırTL".
    const double total = QryAltToplam->isActive() ? QryAltToplam->fieldByName("T_GENEL_TUTAR")->asFloat() : 0;
    // Example: 1234.56 gives "BinİkiYüzOtuzDörtTL ElliAltı Krş". The thousands group "BirBin"
    // becomes "Bin", and " Krş" carries its own blank.
    return TutarYazi(QStringLiteral("TL"), QStringLiteral(" Krş"), 2, total);
}

void TDM::Q_Stok_BaslikAfterEdit(ds::DataSet &)
{
    // Each change to a header or a line marks the open document unsaved; only the verbs set it
    // back.
    m_documentState = DocumentUnsaved;
}

void TDM::Q_Stok_HareketAfterInsert(ds::DataSet &)
{
    m_documentState = DocumentUnsaved;
}

void TDM::Q_Stok_HareketAfterEdit(ds::DataSet &)
{
    m_documentState = DocumentUnsaved;
}

void TDM::Q_Stok_HareketAfterDelete(ds::DataSet &)
{
    m_documentState = DocumentUnsaved;
}

void TDM::Q_Stok_HareketAfterPost(ds::DataSet &)
{
}

void TDM::Q_Stok_HareketBeforeDelete(ds::DataSet &)
{
    // A cancelled header's lines may not be deleted. REC_ID is compared with the code of
    // RecordState::Cancelled.
    if (Q_Stok_Baslik->fieldByName("REC_ID")->asInteger() == code(RecordState::Cancelled))
        throw ds::Refusal(QStringLiteral("İptal faturası düzenlenemez ya da silinemez! "));
}

void TDM::Q_Stok_HareketBeforePost(ds::DataSet &)
{
    // The mode the header shows, also when it is chosen but not yet posted: a line added then
    // is worked out the way the document will be saved.
    const QString mode = Q_Stok_Baslik->fieldByName("KDV_TURU")->asString();
    // KDV_TURU wins when it reads "Dahil" or "Hariç"; any other text makes the line take the
    // header's KDV_ID.
    if (mode == QStringLiteral("Dahil") || mode == QStringLiteral("Hariç"))
        Q_Stok_Hareket->fieldByName("KDV_ID")->setAsInteger(
            code(mode == QStringLiteral("Dahil") ? VatMode::Included : VatMode::Excluded));
    else
        copyField(Q_Stok_Hareket, "KDV_ID", Q_Stok_Baslik, "KDV_ID");
    // The kind and the document key are copied on every post, so a line always matches its current
    // header.
    copyField(Q_Stok_Hareket, "TURU_ID", Q_Stok_Baslik, "TURU_ID");
    copyField(Q_Stok_Hareket, "BASLIK_ID", Q_Stok_Baslik, "BASLIK_ID");
}

void TDM::Q_CariBeforePost(ds::DataSet &)
{
    copyField(Q_Cari, "FRM_ID", Q_Firma, "FRM_ID");
}

void TDM::Q_SHBeforePost(ds::DataSet &)
{
    // A movement always names the card Q_Stok shows at the moment it is posted.
    for (const char *f : {"FRM_ID", "STOK_ID", "STOK_KODU", "STOK_ADI", "BIRIM", "GRUBU"})
        copyField(Q_SH, QString::fromLatin1(f), Q_Stok, QString::fromLatin1(f));
}

void TDM::Q_Perakende_BaslikAfterOpen(ds::DataSet &)
{
    Q_PH->open();
    // The quantity format is read from the settings row each time the retail header opens; the
    // totals open after the lines.
    Q_PH->setDisplayFormat("CIKAN", T_Ayar->fieldByName("FORMAT_MIKTAR")->asString());
    QryPerAlt->open();
}

// A new retail sale takes the next number at once; an abandoned sale has used it unless the
// transaction is rolled back before the next commit.
void TDM::Q_Perakende_BaslikAfterInsert(ds::DataSet &)
{
    // The number is drawn at insert, while the date and time are set from the clock at that
    // moment.
    Q_Perakende_Baslik->fieldByName("FIS_NO")->setAsString(nextNumber(Counter::Perakende));
    Q_Perakende_Baslik->fieldByName("TARIH")->setAsDate(QDate::currentDate());
    Q_Perakende_Baslik->fieldByName("SAAT")->setValue(QTime::currentTime());
    Q_Perakende_Baslik->fieldByName("TURU")->setAsString(QStringLiteral("Perakende"));
    Q_Perakende_Baslik->fieldByName("TURU_ID")->setAsInteger(code(DocKind::Retail));
}

void TDM::Q_Perakende_BaslikBeforePost(ds::DataSet &)
{
    copyField(Q_Perakende_Baslik, "FRM_ID", Q_Firma, "FRM_ID");
    // The header's TUTAR is the lines' T_GENEL_TUTAR as QryPerAlt last read it.
    copyField(Q_Perakende_Baslik, "TUTAR", QryPerAlt, "T_GENEL_TUTAR");
}

// Nothing of a paid sale changes (its note neither): what was paid stays as it was paid.
void TDM::Q_Perakende_BaslikBeforeEdit(ds::DataSet &)
{
    refuseClosedSale();
}

void TDM::Q_PHBeforeDelete(ds::DataSet &)
{
    // A paid sale's lines may not be deleted one by one, whatever the header's other fields say.
    if (Q_Perakende_Baslik->fieldByName("TAHSILAT_TURU_ID")->asInteger() == code(PaymentState::Taken))
        throw ds::Refusal(QStringLiteral("Kapalı perakende fişi satır bazında teker teker silinemez!\r"
                                         "Lütfen başlık düğmesiniden SİLİNİZ!!"),
                          QStringLiteral("UYARI"));
}

// Abandoning a stock card discards everything not yet committed, the raised code counter with it:
// only the card's own work while the card is open. Groups or units added from the card may have
// gone with it; the lists follow.
void TDM::Q_StokAfterCancel(ds::DataSet &)
{
    // Called without a header, so only the settings are read again after the rollback.
    abandon();
    for (ds::DataSet *d : {T_Grubu, T_Birim}) {
        // Only the lists that are open are read again; a closed one opens fresh anyway.
        if (d->isActive()) {
            d->close();
            d->open();
        }
    }
}

void TDM::Q_StokAfterDelete(ds::DataSet &)
{
    // Deleting a card is committed at once through work(): the card's transaction while a card is
    // open, else Isle.
    commitWork();
}

void TDM::Q_CariAfterPost(ds::DataSet &)
{
    // Posting an account is committed at once, in the same way as a deleted card.
    commitWork();
}
