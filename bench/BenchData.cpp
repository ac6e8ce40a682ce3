/*
 * Builds and caches the Firebird database the benchmarks run on, then runs the registered
 * benchmarks over one shared session. benchDatabase takes a path, checks a schema fingerprint file
 * and a marker file beside it, and either reuses the database or has Generator fill a new one.
 * Generator writes accounts, then stock cards, then stock movement lines in opening, purchase,
 * sale and retail documents, all drawn from a fixed-seed generator. Generation runs with relaxed
 * storage settings that are put back afterwards, and the file is then backed up and restored once
 * with gbak. runBenchmarks opens one connection and transaction, publishes them through the
 * session pointer, and runs the benchmarks.
 */
#include "BenchData.h"

#include <benchmark/benchmark.h>
#include <cstdio>

#include "data/Baglanti.h"
#include "data/Schema.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/FbStatus.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <random>
#include <vector>

namespace bench {

namespace {

// Raise when the generated data changes, so that older cache files are made again (a file made by
// an earlier schema is made again anyway, see matchesSchema).
constexpr int kFormat = 4;

// Index of the hot stock card among the generated ones; its card gets a fixed name and its lines
// are planned exactly so reuse can count them.
constexpr int kHotIndex = 4711;
// Index of the cold stock card; it gets only the opening line and the documents listed in
// kColdPurchase, kColdSale and kColdRetail.
constexpr int kColdIndex = 54321;
constexpr int kCommitEvery = 500;  // as documents are saved one by one: running sums fold at each commit
// Lines between progress reports on stderr.
constexpr int kProgressEvery = 50000;

// One opening-balance line each for this many distinct stock cards.
constexpr int kOpeningLines = 30000;
constexpr int kPurchaseDocs = 15000;
constexpr int kPurchaseLinesPerDoc = 20;
constexpr int kSaleDocs = 20000;
constexpr int kSaleLinesPerDoc = 10;
constexpr int kRetailSales = 170000;
// Retail lines take whatever the other kinds leave of kLineCount, so the line total matches the
// plan exactly and insertLines can check it at the end.
constexpr int kRetailLines =
    kLineCount - kOpeningLines - kPurchaseDocs * kPurchaseLinesPerDoc - kSaleDocs * kSaleLinesPerDoc;
// Number of accounts written; suppliers are drawn only from the first 50, customers from all of
// them.
constexpr int kAccounts = 200;
// Length of the period in days; document dates fall in [start, start + kDays).
constexpr int kDays = 730;

// The hot stock is the shop's bread: an opening balance, a line in every purchase and sale
// document, and one in most retail sales.
constexpr int kHotRetail = kHotLines - 1 - kPurchaseDocs - kSaleDocs;
// A retail sale takes the hot stock at most once, so its retail lines cannot outnumber the retail
// sales.
static_assert(kHotRetail > 0 && kHotRetail <= kRetailSales);

// The cold stock's lines: one opening balance and these documents (indexes per kind).
constexpr int kColdPurchase[] = {2000, 7000, 12000};
// Indexes of sale documents, counted from 0 within their kind.
constexpr int kColdSale[] = {3000, 11000};
// Indexes of retail sales; each of these sales gets one extra line so the cold stock fits beside
// the others.
constexpr int kColdRetail[] = {20000, 70000, 120000, 160000};
// Ties the cold stock's planned line count to these lists: 1 + 3 + 2 + 4 = 10.
static_assert(1 + std::size(kColdPurchase) + std::size(kColdSale) + std::size(kColdRetail) == kColdLines);

// One kind of product that random stock cards are made from: a brand and an optional variant are
// added to its name, and one of its sizes is appended.
struct Product {
    const char *name;
    const char *group;
    const char *unit;
    const char *sizes;  // '|' separated
    double price;       // typical sale price, TL
    // VAT rate in percent; a card keeps it 90% of the time and otherwise takes the paired rate
    // (see insertStocks).
    int kdv;
};

// Product kinds drawn uniformly for every stock card but the hot one; their groups are also
// written to P_STOK_GRUBU after Turkish upper-casing.
const Product kProducts[] = {
    {"Süt", "Süt Ürünleri", "ADET", "500 ml|1 L", 25, 1},
    {"Ayran", "Süt Ürünleri", "ADET", "200 ml|1 L", 10, 1},
    {"Yoğurt", "Süt Ürünleri", "ADET", "500 g|1 kg|2 kg", 40, 1},
    {"Beyaz Peynir", "Süt Ürünleri", "KG", "500 g|1 kg", 150, 1},
    {"Kaşar Peyniri", "Süt Ürünleri", "KG", "250 g|500 g|1 kg", 180, 1},
    {"Tereyağı", "Süt Ürünleri", "ADET", "250 g|500 g", 120, 1},
    {"Yumurta", "Kahvaltılık", "PAKET", "10'lu|15'li|30'lu", 60, 1},
    {"Siyah Zeytin", "Kahvaltılık", "KG", "500 g|1 kg", 110, 8},
    {"Yeşil Zeytin", "Kahvaltılık", "KG", "500 g|1 kg", 100, 8},
    {"Çiçek Balı", "Kahvaltılık", "ADET", "450 g|850 g", 200, 8},
    {"Vişne Reçeli", "Kahvaltılık", "ADET", "380 g|800 g", 60, 8},
    {"Tahin", "Kahvaltılık", "ADET", "300 g|600 g", 70, 8},
    {"Üzüm Pekmezi", "Kahvaltılık", "ADET", "400 g|800 g", 65, 8},
    {"Siyah Çay", "İçecek", "PAKET", "500 g|1 kg", 150, 8},
    {"Türk Kahvesi", "İçecek", "PAKET", "100 g|250 g", 80, 8},
    {"Maden Suyu", "İçecek", "ADET", "200 ml|6'lı", 8, 8},
    {"Meyve Suyu", "İçecek", "ADET", "200 ml|1 L", 30, 8},
    {"Gazoz", "İçecek", "ADET", "250 ml|1 L", 15, 18},
    {"Kola", "İçecek", "ADET", "330 ml|1 L|2,5 L", 30, 18},
    {"İçme Suyu", "İçecek", "ADET", "500 ml|1,5 L|5 L", 8, 1},
    {"Makarna", "Kuru Gıda", "PAKET", "500 g", 20, 1},
    {"Baldo Pirinç", "Kuru Gıda", "PAKET", "1 kg|2,5 kg", 60, 1},
    {"Pilavlık Bulgur", "Kuru Gıda", "PAKET", "1 kg|2,5 kg", 40, 1},
    {"Kırmızı Mercimek", "Kuru Gıda", "PAKET", "1 kg", 45, 1},
    {"Nohut", "Kuru Gıda", "PAKET", "1 kg", 50, 1},
    {"Kuru Fasulye", "Kuru Gıda", "PAKET", "1 kg", 70, 1},
    {"Buğday Unu", "Kuru Gıda", "PAKET", "1 kg|5 kg", 30, 1},
    {"Toz Şeker", "Kuru Gıda", "PAKET", "1 kg|5 kg", 35, 1},
    {"Sofra Tuzu", "Kuru Gıda", "PAKET", "750 g", 10, 1},
    {"Ayçiçek Yağı", "Yağ", "ADET", "1 L|5 L", 70, 1},
    {"Sızma Zeytinyağı", "Yağ", "ADET", "1 L|2 L", 250, 1},
    {"Domates Salçası", "Konserve", "ADET", "830 g|1,65 kg", 50, 8},
    {"Biber Salçası", "Konserve", "ADET", "650 g|1,65 kg", 60, 8},
    {"Ton Balığı", "Konserve", "ADET", "3x80 g", 90, 8},
    {"Bisküvi", "Atıştırmalık", "ADET", "100 g|400 g", 12, 8},
    {"Sütlü Çikolata", "Atıştırmalık", "ADET", "80 g", 25, 8},
    {"Gofret", "Atıştırmalık", "ADET", "36 g|142 g", 8, 8},
    {"Lokum", "Atıştırmalık", "KG", "250 g|500 g", 60, 8},
    {"Tahin Helvası", "Atıştırmalık", "ADET", "200 g|500 g", 40, 8},
    {"Sarı Leblebi", "Kuruyemiş", "KG", "200 g", 30, 8},
    {"İç Fındık", "Kuruyemiş", "KG", "200 g|500 g", 90, 8},
    {"Antep Fıstığı", "Kuruyemiş", "KG", "200 g", 150, 8},
    {"Kuru Kayısı", "Kuruyemiş", "KG", "250 g", 60, 8},
    {"Kangal Sucuk", "Şarküteri", "KG", "250 g|500 g", 120, 8},
    {"Pastırma", "Şarküteri", "KG", "100 g|250 g", 150, 8},
    {"Dana Salam", "Şarküteri", "KG", "200 g", 60, 8},
    {"Pul Biber", "Baharat", "PAKET", "100 g", 25, 8},
    {"Kimyon", "Baharat", "PAKET", "50 g", 20, 8},
    {"Kuru Nane", "Baharat", "PAKET", "40 g", 15, 8},
    {"Çamaşır Deterjanı", "Temizlik", "ADET", "3 kg|6 kg", 200, 20},
    {"Bulaşık Deterjanı", "Temizlik", "ADET", "750 ml|1,5 L", 60, 20},
    {"Çamaşır Suyu", "Temizlik", "ADET", "1 L|3,5 L", 30, 20},
    {"Yüzey Temizleyici", "Temizlik", "ADET", "1 L|2,5 L", 45, 20},
    {"Kağıt Havlu", "Temizlik", "PAKET", "6'lı|12'li", 90, 18},
    {"Tuvalet Kağıdı", "Temizlik", "PAKET", "16'lı|32'li", 150, 18},
    {"Şampuan", "Kişisel Bakım", "ADET", "400 ml|600 ml", 80, 20},
    {"Sıvı Sabun", "Kişisel Bakım", "ADET", "500 ml|1,5 L", 40, 20},
    {"Diş Macunu", "Kişisel Bakım", "ADET", "75 ml", 50, 20},
    {"Limon Kolonyası", "Kişisel Bakım", "ADET", "250 ml|400 ml", 60, 20},
    {"Islak Mendil", "Kişisel Bakım", "PAKET", "72'li|3x72'li", 35, 20},
    {"Kalem Pil", "Elektrik", "PAKET", "AA 4'lü|AAA 4'lü", 60, 20},
    {"Led Ampul", "Elektrik", "ADET", "9 W|12 W", 35, 20},
    {"Kurşun Kalem", "Kırtasiye", "ADET", "12'li", 30, 18},
    {"Spiralli Defter", "Kırtasiye", "ADET", "A4|A5", 25, 18},
    {"Simit", "Unlu Mamul", "ADET", "100 g", 10, 1},
    {"Kaşarlı Poğaça", "Unlu Mamul", "ADET", "90 g", 12, 1},
};

// Brands drawn uniformly as the first word of a stock card's name.
const char *const kBrands[] = {
    "Anadolu", "Karadeniz", "Ege", "Toros", "Yayla", "Başak", "Güneş", "Yıldız", "Çiftlik", "Öztürk",
    "Şahin", "Akdeniz", "Kapadokya", "Erciyes", "Palandöken", "Kaçkar", "Munzur", "Fırat", "Dicle",
    "Sakarya", "Kızılırmak", "Gediz", "Menderes", "Bozdağ", "Ilgaz", "Köroğlu", "Lale", "Sümbül",
    "Papatya", "Çınar", "Meşe", "Defne", "Ihlamur", "Gölcük", "Bereket", "Hasat", "Tarla", "Değirmen",
    "Çeşme", "Uçmakdere"};

// The four empty entries make about 4 in 13 names carry no variant word; the name builder then
// adds no extra space.
const char *const kVariants[] = {"", "", "", "", "Klasik", "Ekonomik", "Aile Boyu", "Organik", "Yöresel",
                                 "Doğal", "Köy", "Ev Yapımı", "Avantaj Paketi"};

// Account names take the surname by i % 30 and the trade by i / 30, so kAccounts must stay at most
// 240 for the trade index to stay inside kTrades.
const char *const kSurnames[] = {
    "Yılmaz", "Kaya", "Demir", "Şahin", "Çelik", "Yıldız", "Yıldırım", "Öztürk", "Aydın", "Özdemir",
    "Arslan", "Doğan", "Kılıç", "Aslan", "Çetin", "Kara", "Koç", "Kurt", "Özkan", "Şimşek",
    "Polat", "Korkmaz", "Ünal", "Güneş", "Acar", "Aksoy", "Turan", "Tekin", "Bulut", "Keskin"};
const char *const kTrades[] = {"Gıda", "Ticaret", "Toptan Gıda", "Temizlik Ürünleri", "Süt Ürünleri",
                               "Dağıtım", "Pazarlama", "Unlu Mamuller"};
// Company form chosen by i % 3; for example i = 31 gives "Kaya Ticaret A.Ş.".
const char *const kCompanyForms[] = {"Ltd. Şti.", "A.Ş.", "ve Ort."};

template <typename T, size_t N>
const T &pick(const T (&items)[N], std::mt19937 &rng)
{
    // The distribution's bounds are inclusive, so every element from 0 to N - 1 can be chosen.
    return items[std::uniform_int_distribution<size_t>(0, N - 1)(rng)];
}

double kurus(double x)
{
    // Rounds to two decimals, the kuruş: 30.456 becomes 30.46.
    return std::round(x * 100) / 100;
}

QString markerPath(const QString &path)
{
    // Marker written beside the database once generation (and later cleaning) succeeded; its
    // absence makes the next run generate again.
    return path + QStringLiteral(".ok");
}

// Attaches once with the program's user and the extra DPB items, and detaches: what gfix does
// to a database file.
void attachOnceWith(const QString &path,
                    const std::function<void(Firebird::IXpbBuilder *, Firebird::CheckStatusWrapper *)> &items)
{
    using namespace Firebird;
    // The attachment uses the same user and password as the program's normal connection parameters
    // for this path.
    const db::ConnectParams params = defaultConnectParams(path);
    // The byte arrays stay alive until the end of the function, so the pointers handed to the
    // builder and attach call stay valid.
    const QByteArray user = params.user.toUtf8(), password = params.password.toUtf8(), file = path.toUtf8();
    db::Status st;
    db::FbPtr<IXpbBuilder> dpb(db::util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0));
    st.check();
    dpb->insertString(&st, isc_dpb_user_name, user.constData());
    dpb->insertString(&st, isc_dpb_password, password.constData());
    // The caller's items are added after the credentials; the following check turns any failure
    // during either step into a thrown error before attaching.
    items(dpb.get(), &st);
    st.check();
    db::FbPtr<IProvider> provider(db::master()->getDispatcher());
    // A separate, short attachment through the dispatcher: the DPB settings act on the database
    // file itself, not on any program connection.
    db::FbPtr<IAttachment> att(provider->attachDatabase(&st, file.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st)));
    st.check();
    att->detach(&st);
    st.checkFreed(att);
}

// Sets what the database header keeps about storage, as gfix does. Generation leaves writes
// to the OS and gets a cache that holds its working set, which makes it about three times
// faster; the file then gets the usual settings back so that benchmarks see what a shop sees.
void setFastStorage(const QString &path, bool fast)
{
    attachOnceWith(path, [fast](Firebird::IXpbBuilder *dpb, Firebird::CheckStatusWrapper *st) {
        dpb->insertInt(st, isc_dpb_force_write, fast ? 0 : 1);
        dpb->insertInt(st, isc_dpb_set_page_buffers, fast ? 50000 : 0);  // 0: the server's default
    });
}

// Makes the file clean once, as a shop's yearly maintenance does: backed up without garbage
// collection and restored with gbak. Generation leaves hundreds of thousands of old record
// versions (the balance triggers update each card per line), and whichever benchmark first
// scanned them would pay for removing them. (A sweep in place does the same work but rewrites
// pages so often that it took longer than the generation on a busy disk.)
void backupAndRestore(const QString &path)
{
    // The same credentials are passed to each gbak call in front of its own arguments.
    const db::ConnectParams params = defaultConnectParams(path);
    const QString backup = path + QStringLiteral(".fbk"), restored = path + QStringLiteral(".restored");
    // Leftovers of an interrupted run are removed first so they do not get in the way of the
    // backup or the restore.
    QFile::remove(backup);
    QFile::remove(restored);
    const auto gbak = [&](const QStringList &args) {
        QProcess p;
        // gbak's error output goes straight to ours; its standard output is only captured.
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral("gbak"), QStringList{QStringLiteral("-user"), params.user, QStringLiteral("-password"),
                                                     params.password} + args);
        // Waits with no time limit; a crash or any nonzero exit code throws, naming only the
        // call's own arguments, so the credentials never appear in the message.
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            throw db::DbError(QStringLiteral("bench data: gbak %1 failed").arg(args.join(QLatin1Char(' '))));
    };
    // -b backs up, -g skips garbage collection during the backup, which would otherwise do the
    // expensive cleanup the restore makes unnecessary.
    gbak({QStringLiteral("-b"), QStringLiteral("-g"), path, backup});
    // -c creates a new database from the backup, under a separate name so the original stays
    // intact if the restore fails.
    gbak({QStringLiteral("-c"), backup, restored});
    QFile::remove(backup);
    // The original is replaced only after both gbak steps succeeded; a failure to remove or rename
    // throws.
    if (!QFile::remove(path) || !QFile::rename(restored, path))
        throw db::DbError(QStringLiteral("bench data: cannot replace %1 by its restored copy").arg(path));
}

// Fills a new database in one pass: run writes accounts, stock cards and lines in that order
// through one connection and transaction, with every random choice taken from one fixed-seed
// generator.
class Generator {
public:
    // `schemaText` empty: the program's own schema.
    explicit Generator(const QString &path, const QString &schemaText = {}) : m_tr(m_conn)
    {
        // An empty text builds the current schema; otherwise the given schema text is used, which
        // is how generateWithSchema builds older databases.
        if (schemaText.isEmpty())
            dorvika::createDatabase(defaultConnectParams(path));
        else
            dorvika::createDatabase(defaultConnectParams(path), schemaText);
        // Set before the connection opens, so the generating attachment already works with
        // asynchronous writes and the large cache.
        setFastStorage(path, true);
        m_conn.open(defaultConnectParams(path));
        m_tr.start();
    }

    // insertStocks must come before the hot and cold ids are computed, because it sets
    // m_firstStock; insertLines then needs those ids and the accounts list.
    BenchDatabase run()
    {
        BenchDatabase out;
        // The connection still reports the path it was opened with; it is read before the close
        // below.
        out.path = m_conn.params().database;
        out.companyId = m_company;
        insertAccounts();
        insertStocks();
        out.firstStock = m_firstStock;
        out.hotStock = m_firstStock + kHotIndex;
        out.coldStock = m_firstStock + kColdIndex;
        insertLines();
        // A final fold with NULL covers all stocks, including any sums left since the last fold in
        // lineWritten.
        m_tr.executeImmediate(QStringLiteral("EXECUTE PROCEDURE P_STOK_TOPLAM_KATLA(NULL)"));
        m_tr.commit();
        m_conn.close();
        // The usual storage settings go back only after the generating connection is closed, so
        // benchmarks attach under the settings a shop has.
        setFastStorage(out.path, false);
        return out;
    }

private:
    // Takes the generator's returned value as the last of count reserved numbers and returns the
    // first: a return of 105 for count 5 yields 101, so ids 101 to 105 belong to the caller.
    qint64 reserveIds(const char *generator, int count)
    {
        return db::generatorValue(m_tr, QString::fromLatin1(generator), count) - count + 1;
    }

    // Inserts kAccounts accounts with codes C0001 upwards and keeps their names in m_accounts,
    // where documents pick them by index.
    void insertAccounts()
    {
        db::Query q(m_tr);
        q.prepare(QStringLiteral("INSERT INTO T_CARI (CARI_KODU, CARI_ADI, FRM_ID, VERGI_DAIRESI, ADRES) "
                                 "VALUES (:KOD, :AD, :F, :VD, :ADRES)"));
        for (int i = 0; i < kAccounts; ++i) {
            const QString name = QStringLiteral("%1 %2 %3")
                                     .arg(QString::fromUtf8(kSurnames[i % std::size(kSurnames)]),
                                          QString::fromUtf8(kTrades[i / std::size(kSurnames)]),
                                          QString::fromUtf8(kCompanyForms[i % std::size(kCompanyForms)]));
            // Kept in insert order, so index i in m_accounts is the account with code C(i + 1).
            m_accounts << name;
            q.setParam(QStringLiteral("KOD"), QStringLiteral("C%1").arg(i + 1, 4, 10, QLatin1Char('0')));
            q.setParam(QStringLiteral("AD"), name);
            q.setParam(QStringLiteral("F"), m_company);
            q.setParam(QStringLiteral("VD"), QStringLiteral("Merkez"));
            q.setParam(QStringLiteral("ADRES"), QStringLiteral("Çarşı Cad. No: %1").arg(i + 1));
            q.execute();
        }
    }

    // Writes every stock card with ids reserved in one block, so card n has id m_firstStock + n
    // and the hot and cold cards can be found by index.
    void insertStocks()
    {
        QElapsedTimer t;
        t.start();
        // The ids are inserted explicitly, so the block from the generator is what keeps them from
        // colliding with ids the database hands out itself.
        m_firstStock = int(reserveIds("T_STOK_STOK_ID_GEN", kStockCount));
        // Turkish upper-casing keeps dotted and dotless i apart, so "Çiçek Balı" becomes "ÇİÇEK
        // BALI", and groups match the rows written to P_STOK_GRUBU.
        const QLocale tr(QLocale::Turkish);

        db::Query group(m_tr);
        // Many products share a group; UPDATE OR INSERT ... MATCHING writes each group name once
        // however often it appears.
        group.prepare(QStringLiteral("UPDATE OR INSERT INTO P_STOK_GRUBU (GRUBU) VALUES (:G) MATCHING (GRUBU)"));
        for (const Product &p : kProducts) {
            group.setParam(QStringLiteral("G"), tr.toUpper(QString::fromUtf8(p.group)));
            group.execute();
        }

        db::Query q(m_tr);
        q.prepare(QStringLiteral(
            "INSERT INTO T_STOK (STOK_ID, FRM_ID, BARKOD, STOK_ADI, BIRIM, GRUBU, KDV, ISKONTO, ALIS_FIYATI, "
            "SATIS_FIYATI, STOK_KODU, ALIS_KDV, SATIS_KDV) "
            "VALUES (:ID, :F, :BARKOD, :AD, :BIRIM, :GRUBU, :KDV, :ISK, :ALIS, :SATIS, :KOD, :AKDV, :SKDV)"));
        // spread scales the typical price, margin sets the sale/purchase ratio, and unit draws the
        // probabilities for the card's other choices.
        std::uniform_real_distribution<double> spread(0.6, 1.6), margin(1.15, 1.6), unit(0.0, 1.0);
        for (int n = 0; n < kStockCount; ++n) {
            QString name, group, birim;
            double price;
            int kdv;
            // The hot stock gets a fixed card, in the Unlu Mamul group that kProducts already
            // writes to the group table.
            if (n == kHotIndex) {
                name = QStringLiteral("Somun Ekmek 250 g");
                group = QStringLiteral("Unlu Mamul");
                birim = QStringLiteral("ADET");
                price = 10;
                kdv = 1;
            } else {
                const Product &p = pick(kProducts, m_rng);
                const QStringList sizes = QString::fromUtf8(p.sizes).split(QLatin1Char('|'));
                // One size drawn from the product's '|'-separated list; a list without '|' yields
                // its single entry.
                const QString size = sizes[std::uniform_int_distribution<qsizetype>(0, sizes.size() - 1)(m_rng)];
                const QString variant = QString::fromUtf8(pick(kVariants, m_rng));
                // For example "Anadolu" + "Süt" + no variant + "1 L" gives "Anadolu Süt 1 L",
                // stored as "ANADOLU SÜT 1 L".
                name = QString::fromUtf8(pick(kBrands, m_rng)) + QLatin1Char(' ') + QString::fromUtf8(p.name)
                     + (variant.isEmpty() ? QString() : QLatin1Char(' ') + variant) + QLatin1Char(' ') + size;
                group = QString::fromUtf8(p.group);
                birim = QString::fromUtf8(p.unit);
                // For Süt at 25 TL and a spread of 1.2 the sale price is 30.00; a margin of 1.25
                // below makes the purchase price 24.00.
                price = kurus(p.price * spread(m_rng));
                // A few cards follow the other rate of their kind, as real price lists do.
                kdv = unit(m_rng) < 0.9 ? p.kdv : (p.kdv == 1 ? 8 : p.kdv == 8 ? 1 : p.kdv == 18 ? 20 : 18);
            }
            q.setParam(QStringLiteral("ID"), m_firstStock + n);
            q.setParam(QStringLiteral("F"), m_company);
            // barcode(n) is deterministic, so the same index always gets the same barcode.
            q.setParam(QStringLiteral("BARKOD"), barcode(n));
            q.setParam(QStringLiteral("AD"), tr.toUpper(name));
            q.setParam(QStringLiteral("BIRIM"), birim);
            q.setParam(QStringLiteral("GRUBU"), tr.toUpper(group));
            q.setParam(QStringLiteral("KDV"), double(kdv));
            // About 5% of cards get a 5% discount, the rest none.
            q.setParam(QStringLiteral("ISK"), unit(m_rng) < 0.05 ? 5.0 : 0.0);
            q.setParam(QStringLiteral("ALIS"), kurus(price / margin(m_rng)));
            q.setParam(QStringLiteral("SATIS"), price);
            q.setParam(QStringLiteral("KOD"), QStringLiteral("STK%1").arg(n + 1, 6, 10, QLatin1Char('0')));
            // The flags are stored as the strings True and False, about 70% and 80% True.
            q.setParam(QStringLiteral("AKDV"), unit(m_rng) < 0.7 ? QStringLiteral("True") : QStringLiteral("False"));
            q.setParam(QStringLiteral("SKDV"), unit(m_rng) < 0.8 ? QStringLiteral("True") : QStringLiteral("False"));
            q.execute();
            // A retaining commit every 500 cards keeps the transaction's uncommitted work bounded
            // without closing it.
            if ((n + 1) % kCommitEvery == 0)
                m_tr.commitRetaining();
        }
        // Commits the last partial batch before lines are written.
        m_tr.commitRetaining();
        std::fprintf(stderr, "bench data: %d stock cards in %.1f s\n", kStockCount, t.elapsed() / 1000.0);
    }

    // Stock numbers other than the hot and cold ones, in random order; earlier ones sell more.
    void prepareOthers()
    {
        // Both excluded cards get their lines only where insertLines plans them, so otherStock
        // never adds to their counts.
        for (int n = 0; n < kStockCount; ++n)
            if (n != kHotIndex && n != kColdIndex)
                m_others.push_back(n);
        // Shuffled with the seeded generator, so which cards sell most is random but the same on
        // every run.
        std::shuffle(m_others.begin(), m_others.end(), m_rng);
    }

    // Returns a random card other than the hot and cold ones, biased toward the front of m_others.
    int otherStock()
    {
        const double u = std::uniform_real_distribution<double>(0.0, 1.0)(m_rng);
        // Squaring u skews the index toward 0: with u below 0.5, half the draws, the index lands
        // in the first quarter of the list; u stays below 1, so the index stays inside it.
        return m_firstStock + m_others[size_t(double(m_others.size()) * u * u)];
    }

    // Counts each written line and drives the batching and progress reports.
    void lineWritten()
    {
        // All line kinds share this counter, so every 500th line overall triggers a fold and
        // commit whatever document it belongs to.
        ++m_lines;
        if (m_lines % kCommitEvery == 0) {
            // As the program does at a save: fold the sums written since the last commit, then a
            // hard commit, so the rows the fold leaves behind can be collected as the work goes on.
            m_tr.executeImmediate(QStringLiteral("EXECUTE PROCEDURE P_STOK_TOPLAM_KATLA_DEGISEN"));
            m_tr.commitAndRestart();
        }
        if (m_lines % kProgressEvery == 0) {
            // Seconds since insertLines started its clock, which also gives the average rate
            // printed.
            const double s = m_clock.elapsed() / 1000.0;
            std::fprintf(stderr, "bench data: %d / %d lines, %.0f s, %.0f lines/s\n", m_lines, kLineCount, s,
                         m_lines / s);
        }
    }

    // Writes the opening balances and then all documents in date order, ending with a check that
    // exactly kLineCount lines were written.
    void insertLines()
    {
        m_clock.start();
        prepareOthers();
        // Every opening balance is dated on this day; document dates are counted from it.
        const QDate start(2023, 1, 1);
        const int hot = m_firstStock + kHotIndex;
        const int cold = m_firstStock + kColdIndex;

        db::Query opening(m_tr);
        opening.prepare(QStringLiteral("INSERT INTO T_STOK_HAREKET (STOK_ID, TURU_ID, GIREN, TARIH) "
                                       "VALUES (:S, 6, :G, :T)"));
        std::uniform_int_distribution<int> openingQty(1, 200);
        for (int i = 0; i < kOpeningLines; ++i) {
            // The hot and cold cards take the first two opening lines; the rest use entries 2
            // onwards of the shuffled list, so each opening line is for a different card.
            const int stock = i == 0 ? hot : i == 1 ? cold : m_firstStock + m_others[size_t(i)];
            opening.setParam(QStringLiteral("S"), stock);
            opening.setParam(QStringLiteral("G"), double(openingQty(m_rng)));
            opening.setParam(QStringLiteral("T"), start);
            opening.execute();
            lineWritten();
        }

        // One id block for purchase and sale headers: purchases take the first kPurchaseDocs ids,
        // sales the rest.
        const qint64 firstBaslik = reserveIds("T_STOK_BASLIK_BASLIK_ID_GEN", kPurchaseDocs + kSaleDocs);
        const qint64 firstPer = reserveIds("T_PERAKENDE_BASLIK_PER_ID_GEN", kRetailSales);

        db::Query docHeader(m_tr), docLine(m_tr), saleHeader(m_tr), saleLine(m_tr);
        docHeader.prepare(QStringLiteral(
            "INSERT INTO T_STOK_BASLIK (BASLIK_ID, FRM_ID, TARIH, FIS_NO, CARI_ADI, TURU_ID, TURU) "
            "VALUES (:ID, :F, :T, :N, :C, :K, :TURU)"));
        docLine.prepare(QStringLiteral("INSERT INTO T_STOK_HAREKET (STOK_ID, BASLIK_ID, TURU_ID, GIREN, CIKAN) "
                                       "VALUES (:S, :B, :K, :G, :C)"));
        saleHeader.prepare(QStringLiteral(
            "INSERT INTO T_PERAKENDE_BASLIK (PER_ID, FRM_ID, TARIH, SAAT, TURU_ID, TURU, FIS_NO) "
            "VALUES (:ID, :F, :T, :SAAT, 5, 'Perakende', :N)"));
        // The sale screen's own statement, with the quantity it posts back when it is not one.
        saleLine.prepare(QStringLiteral("INSERT INTO T_STOK_HAREKET (STOK_ID, PER_ID, TURU_ID, KDV_ID, CIKAN) "
                                        "VALUES (:S, :P, 5, 2, :Q)"));

        // Lines per retail sale: at least one, two where the cold stock joins the hot one.
        std::vector<quint16> retailCount(kRetailSales, 1);
        // Each cold retail sale gets its second line here, before the random spread.
        for (int j : kColdRetail)
            ++retailCount[size_t(j)];
        // Lines already planned: one per sale plus the four extra cold lines; the loop then adds
        // single lines to random sales until kRetailLines is reached.
        int assigned = kRetailSales + int(std::size(kColdRetail));
        std::uniform_int_distribution<int> anySale(0, kRetailSales - 1);
        for (; assigned < kRetailLines; ++assigned)
            ++retailCount[size_t(anySale(m_rng))];

        // Tells whether index j appears in one of the cold-document lists.
        auto contains = [](const auto &list, int j) { return std::find(std::begin(list), std::end(list), j) != std::end(list); };
        std::uniform_int_distribution<int> purchaseQty(5, 100), saleQty(1, 20), moreQty(2, 5);
        // Suppliers come from the first 50 accounts and customers from all; sale times fall
        // between 08:00 and 21:59.
        std::uniform_int_distribution<int> supplier(0, 49), customer(0, kAccounts - 1), minute(8 * 60, 22 * 60 - 1);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<int> stocks;

        // Documents of the three kinds interleaved in time, each kind spread evenly over the period.
        int done[3] = {0, 0, 0};
        const int total[3] = {kPurchaseDocs, kSaleDocs, kRetailSales};
        // Each round picks the kind whose next document's position in its own period, (done + 0.5)
        // / total, is smallest, so all three advance evenly over the period.
        while (done[0] < total[0] || done[1] < total[1] || done[2] < total[2]) {
            int k = -1;
            // Any position is below 1, so the start value of 2 loses to every kind that still has
            // documents; on a tie the lower kind wins through the strict comparison.
            double at = 2;
            for (int c = 0; c < 3; ++c) {
                // The first documents sit at 0.5 / 170000 for retail, 0.5 / 20000 for sale and 0.5
                // / 15000 for purchase, so a retail sale comes first.
                const double pos = (done[c] + 0.5) / total[c];
                if (done[c] < total[c] && pos < at) {
                    at = pos;
                    k = c;
                }
            }
            const int j = done[k]++;
            // The position maps onto the period: a position of 0.5 gives day 365.
            const QDate date = start.addDays(int(at * kDays));
            stocks.clear();
            if (k < 2) {
                const bool purchase = k == 0;
                // Sale documents use the ids after the purchase block, so no two documents share
                // an id.
                const int baslik = int(firstBaslik + (purchase ? j : kPurchaseDocs + j));
                docHeader.setParam(QStringLiteral("ID"), baslik);
                docHeader.setParam(QStringLiteral("F"), m_company);
                docHeader.setParam(QStringLiteral("T"), date);
                // Document numbers such as A-000001 for purchases and S-000001 for sales.
                docHeader.setParam(QStringLiteral("N"), QStringLiteral("%1-%2").arg(QLatin1String(purchase ? "A" : "S")).arg(j + 1, 6, 10, QLatin1Char('0')));
                docHeader.setParam(QStringLiteral("C"), m_accounts[purchase ? supplier(m_rng) : customer(m_rng)]);
                docHeader.setParam(QStringLiteral("K"), purchase ? 1 : 3);
                docHeader.setParam(QStringLiteral("TURU"), purchase ? QStringLiteral("Alış") : QStringLiteral("Satış"));
                docHeader.execute();

                // Every purchase and sale document has the hot stock as its first line.
                stocks.push_back(hot);
                if (purchase ? contains(kColdPurchase, j) : contains(kColdSale, j))
                    stocks.push_back(cold);
                // Fills up with other cards to exactly 20 lines per purchase and 10 per sale.
                while (int(stocks.size()) < (purchase ? kPurchaseLinesPerDoc : kSaleLinesPerDoc))
                    stocks.push_back(otherStock());
                docLine.setParam(QStringLiteral("B"), baslik);
                docLine.setParam(QStringLiteral("K"), purchase ? 1 : 3);
                for (int s : stocks) {
                    docLine.setParam(QStringLiteral("S"), s);
                    // Purchases post quantity in and sales quantity out; the other column is left
                    // NULL.
                    docLine.setParam(QStringLiteral("G"), purchase ? QVariant(double(purchaseQty(m_rng))) : QVariant());
                    docLine.setParam(QStringLiteral("C"), purchase ? QVariant() : QVariant(double(saleQty(m_rng))));
                    docLine.execute();
                    lineWritten();
                }
            } else {
                const int per = int(firstPer + j);
                saleHeader.setParam(QStringLiteral("ID"), per);
                saleHeader.setParam(QStringLiteral("F"), m_company);
                saleHeader.setParam(QStringLiteral("T"), date);
                saleHeader.setParam(QStringLiteral("SAAT"), QTime(0, 0).addSecs(minute(m_rng) * 60));
                saleHeader.setParam(QStringLiteral("N"), QStringLiteral("P-%1").arg(j + 1));
                saleHeader.execute();

                // Integer division steps by one exactly kHotRetail times over all sales, so the
                // hot lines are spread evenly and total kHotRetail.
                if (qint64(j + 1) * kHotRetail / kRetailSales > qint64(j) * kHotRetail / kRetailSales)
                    stocks.push_back(hot);
                if (contains(kColdRetail, j))
                    stocks.push_back(cold);
                // Other cards fill the sale up to its planned count; hot and cold lines already in
                // the list count toward it.
                while (int(stocks.size()) < retailCount[size_t(j)])
                    stocks.push_back(otherStock());
                saleLine.setParam(QStringLiteral("P"), per);
                for (int s : stocks) {
                    saleLine.setParam(QStringLiteral("S"), s);
                    // Four lines in five leave the quantity NULL, like a sale screen posting one
                    // piece; the rest post 2 to 5.
                    saleLine.setParam(QStringLiteral("Q"), unit(m_rng) < 0.8 ? QVariant() : QVariant(double(moreQty(m_rng))));
                    saleLine.execute();
                    lineWritten();
                }
            }
        }
        // Catches any plan whose line counts do not add up to kLineCount, before the file is taken
        // as complete.
        if (m_lines != kLineCount)
            throw db::DbError(QStringLiteral("bench data: %1 lines written, %2 planned").arg(m_lines).arg(kLineCount));
    }

    // Declared before m_tr, so it is constructed before the transaction that the constructor's
    // initializer binds to it.
    db::Connection m_conn;
    db::Transaction m_tr;
    // A fixed seed makes the data the same on every run as long as the order of draws stays the
    // same.
    std::mt19937 m_rng{20240917};
    const int m_company = 1;
    int m_firstStock = 0;
    QStringList m_accounts;
    // Stock indexes other than the hot and cold ones, filled by prepareOthers.
    std::vector<int> m_others;
    int m_lines = 0;
    QElapsedTimer m_clock;
};

// The cached file is complete when generation wrote its marker and the chosen stocks carry
// their lines.
bool reuse(const QString &path, BenchDatabase &out)
{
    // The marker reads "format firstStock hotStock coldStock [cleaned]", for example "4 1 4712
    // 54322 cleaned".
    QFile marker(markerPath(path));
    if (!QFileInfo::exists(path) || !marker.open(QIODevice::ReadOnly))
        return false;
    const QStringList f = QString::fromUtf8(marker.readAll()).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A marker of another format, or with fewer than four fields, means the file must be made
    // again.
    if (f.size() < 4 || f[0].toInt() != kFormat)
        return false;
    out.cleaned = f.size() > 4 && f[4] == QLatin1String("cleaned");
    out.path = path;
    out.firstStock = f[1].toInt();
    out.hotStock = f[2].toInt();
    out.coldStock = f[3].toInt();
    try {
        db::Connection conn;
        conn.open(defaultConnectParams(path));
        // A read-only transaction that only counts lines.
        db::Transaction tr(conn, db::Transaction::ReadOnly);
        tr.start();
        db::Query q(tr);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM T_STOK_HAREKET WHERE STOK_ID = :S"));
        auto lines = [&](int stock) {
            q.setParam(QStringLiteral("S"), stock);
            q.open();
            q.next();
            const qint64 n = q.value(0).toLongLong();
            q.close();
            return n;
        };
        // Counts only the hot and cold cards, whose numbers of lines are known exactly.
        return lines(out.hotStock) == kHotLines && lines(out.coldStock) == kColdLines;
    } catch (const db::DbError &e) {
        // A file that cannot be opened or queried is reported and then regenerated by the caller.
        std::fprintf(stderr, "bench data: cached file unusable: %s\n", qPrintable(e.message()));
        return false;
    }
}

// Rewrites the whole marker, so calling it again after cleaning replaces the earlier line.
void writeMarker(const BenchDatabase &data)
{
    QFile marker(markerPath(data.path));
    if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw db::DbError(QStringLiteral("bench data: cannot write %1").arg(marker.fileName()));
    marker.write(QStringLiteral("%1 %2 %3 %4%5\n")
                     .arg(kFormat)
                     .arg(data.firstStock)
                     .arg(data.hotStock)
                     .arg(data.coldStock)
                     .arg(data.cleaned ? QStringLiteral(" cleaned") : QString())
                     .toUtf8());
}

// The marker is rewritten with the cleaned flag only after the restore succeeded; if it failed,
// the next run reuses the file and cleans it again.
void cleanOnce(BenchDatabase &data)
{
    QElapsedTimer t;
    t.start();
    backupAndRestore(data.path);
    data.cleaned = true;
    writeMarker(data);
    std::fprintf(stderr, "bench data: backed up and restored in %.1f s\n", t.elapsed() / 1000.0);
}

// The schema's text a cached file was made by is kept beside it: a changed rule or view leaves
// every name in place, so the database's own objects cannot tell.
QString schemaMarkPath(const QString &path)
{
    return path + QStringLiteral(".schema");
}

// A SHA-1 hex digest of the current schema text, stored beside the file and compared on the next
// run.
QByteArray schemaFingerprint()
{
    return QCryptographicHash::hash(QByteArray(dorvika::schemaSqlText), QCryptographicHash::Sha1).toHex();
}

} // namespace

// Text that runBenchmarks prints so results show how the file was prepared.
const char *cleanedBy()
{
    return "cleaned once after generation by gbak backup (-g) and restore: no old record versions";
}

QString barcode(int n)
{
    // 7919 is prime to 10^9, so n -> n * 7919 mod 10^9 never repeats within the range.
    const qint64 body = (qint64(n) * 7919 + 123457) % 1000000000;
    // Twelve digits: a fixed prefix and the nine-digit body padded with zeros.
    const QString digits = QStringLiteral("869%1").arg(body, 9, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += digits[i].digitValue() * (i % 2 ? 3 : 1);
    return digits + QChar(u'0' + (10 - sum % 10) % 10);
}

// A missing or unreadable fingerprint file counts as a different schema.
bool matchesSchema(const QString &path)
{
    QFile mark(schemaMarkPath(path));
    return mark.open(QIODevice::ReadOnly) && mark.readAll().trimmed() == schemaFingerprint();
}

// Written after the marker, so a file whose generation stops before this point is made again.
void markSchema(const QString &path)
{
    QFile mark(schemaMarkPath(path));
    if (!mark.open(QIODevice::WriteOnly | QIODevice::Truncate) || mark.write(schemaFingerprint() + '\n') < 0)
        throw db::DbError(QStringLiteral("bench data: cannot write %1").arg(mark.fileName()));
}

BenchDatabase benchDatabase()
{
    // DORVIKA_BENCH_DB overrides the built-in path when set.
    const QString path = qEnvironmentVariableIsSet("DORVIKA_BENCH_DB")
                             ? qEnvironmentVariable("DORVIKA_BENCH_DB")
                             : QStringLiteral(DORVIKA_BENCH_DEFAULT_DB);
    BenchDatabase out;
    // The schema first: a file made by another one is not opened at all.
    const bool sameSchema = matchesSchema(path);
    // reuse opens the file only after the fingerprint matched.
    if (sameSchema && reuse(path, out)) {
        std::fprintf(stderr, "bench data: reusing %s\n", qPrintable(path));
        // A file generated earlier whose cleaning did not finish is cleaned now.
        if (!out.cleaned)
            cleanOnce(out);
        return out;
    }
    if (!sameSchema && QFileInfo::exists(path))
        std::fprintf(stderr, "bench data: %s was made by another schema\n", qPrintable(path));

    std::fprintf(stderr, "bench data: generating %s (%d stock cards, %d lines)\n", qPrintable(path), kStockCount,
                 kLineCount);
    // Old markers go first, so a generation that stops midway leaves no marker that could make the
    // half-built file look reusable.
    QFile::remove(markerPath(path));
    QFile::remove(schemaMarkPath(path));
    QFile::remove(path);
    // Creates the directory of the database path if it does not exist.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QElapsedTimer t;
    t.start();
    // A temporary Generator runs once; run closes its connection before returning.
    out = Generator(path).run();
    out.generationSeconds = t.elapsed() / 1000.0;

    // First written without the cleaned flag; cleanOnce rewrites it after the restore.
    writeMarker(out);
    markSchema(path);
    std::fprintf(stderr, "bench data: generated in %.1f s\n", out.generationSeconds);
    cleanOnce(out);
    return out;
}

// Makes a database from the given schema text at the given path and skips generation when it is
// already complete; this file is neither marked with a fingerprint nor cleaned.
BenchDatabase generateWithSchema(const QString &path, const QString &schemaText)
{
    const QString done = path + QStringLiteral(".complete");
    BenchDatabase out;
    out.path = path;
    // On reuse only path is set; the other fields keep the defaults of BenchDatabase.
    if (QFileInfo::exists(done) && QFileInfo::exists(path)) {
        std::fprintf(stderr, "bench data: reusing %s\n", qPrintable(path));
        return out;
    }
    QFile::remove(done);
    QFile::remove(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::fprintf(stderr, "bench data: generating %s from an older schema\n", qPrintable(path));
    QElapsedTimer t;
    t.start();
    out = Generator(path, schemaText).run();
    out.generationSeconds = t.elapsed() / 1000.0;
    // An empty .complete file, created only after run succeeded, marks the database as done.
    QFile mark(done);
    if (!mark.open(QIODevice::WriteOnly))
        throw db::DbError(QStringLiteral("bench data: cannot write %1").arg(done));
    return out;
}

// Makes a writable copy of the benchmark database, named `name`, in the same directory, for
// benchmarks that change data; benchDatabase runs here too and may generate the file.
DatabaseCopy::DatabaseCopy(const QString &name)
{
    const QString original = benchDatabase().path;
    path = QFileInfo(original).absolutePath() + QLatin1Char('/') + name;
    // An older copy of the same name is replaced.
    QFile::remove(path);
    if (!QFile::copy(original, path) || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
        throw db::DbError(QStringLiteral("bench data: cannot copy %1 to %2").arg(original, path));
}

// The copy lives only as long as this object.
DatabaseCopy::~DatabaseCopy()
{
    QFile::remove(path);
}

// Points at the running Session only while the benchmarks run, and is null before and after.
Session *session = nullptr;

int runBenchmarks(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Unknown command-line arguments end the run with exit code 1 before any database work.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    db::useLockDirOfUser();
    try {
        Session s;
        s.data = benchDatabase();
        // Zero when the file was reused, so the time is printed only after an actual generation.
        if (s.data.generationSeconds > 0)
            std::printf("bench data generated in %.1f s\n", s.data.generationSeconds);
        std::printf("bench data: %s\n", cleanedBy());
        s.conn.open(defaultConnectParams(s.data.path));
        s.tr.start();
        // The Session lives on this stack frame, so the pointer is set just around the run and
        // cleared at once after it.
        session = &s;
        benchmark::RunSpecifiedBenchmarks();
        session = nullptr;
    } catch (const db::DbError &err) {
        // Cleared here too, so no pointer to the destroyed Session is left after an error.
        session = nullptr;
        std::fprintf(stderr, "%s\n", qPrintable(err.message()));
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
