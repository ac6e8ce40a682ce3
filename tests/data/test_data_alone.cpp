// The data module on its own, as a tool or a test uses it: linked without the ui layer or Qt
// Widgets (this program links only dorvika_data), under a plain QCoreApplication.

#include "TestDatabase.h"

#include "data/Baglanti.h"
#include "data/Schema.h"
#include "data/U_DB.h"
#include "platform/ProgramDir.h"
#include "platform/dataset/Problems.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace {

// A sale scanned and paid, a damaged stock report template and the shutdown: what the windows
// would have shown goes to the problem reporter, and what was done is in the database after.
TEST(DataModuleAlone, SellsReportsItsProblemsAndShutsDownWithoutAnyWindow)
{
    int argc = 1;
    char name[] = "test_data_alone";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("rapor")));
    QFile bad(dir.filePath(QStringLiteral("rapor/r_Stok.fr3")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<report>\n<band");
    bad.close();
    platform::setProgramDir(dir.path());
    QStringList problems;
    ds::setProblemReporter([&](const std::exception_ptr &problem) {
        try {
            std::rethrow_exception(problem);
        } catch (const std::exception &e) {
            problems << QString::fromUtf8(e.what());
        }
    });

    const db::ConnectParams params = defaultConnectParams(dir.filePath(QStringLiteral("shop.fdb")));
    dorvika::createDatabase(params);
    runElsewhere(params, "INSERT INTO T_STOK (FRM_ID, STOK_KODU, STOK_ADI, BARKOD, KDV, SATIS_FIYATI) "
                         "VALUES (1, 'S1', 'ÇAY', '869', 18, 12.5)");
    int perId = 0;
    double total = 0;
    {
        TDM dm;
        EXPECT_EQ(&dataModule(), &dm);
        ASSERT_EQ(problems.size(), 1);
        EXPECT_TRUE(problems[0].contains(QStringLiteral("r_Stok.fr3"))) << problems[0].toStdString();

        dm.connectTo(params);
        dm.settings().T_Ayar()->open();
        dm.settings().Q_Firma()->open();
        TDM::Sale sale = dm.sale();
        sale.Q_Perakende_Baslik()->open();
        sale.Q_Perakende_Baslik()->append();
        sale.Q_Perakende_Baslik()->post();
        perId = sale.Q_Perakende_Baslik()->fieldByName("PER_ID")->asInteger();
        sale.scanBarcode(QStringLiteral("869"));
        sale.scanBarcode(QStringLiteral("869"));
        EXPECT_THROW(sale.scanBarcode(QStringLiteral("000")), TDM::UnknownBarcode);
        total = sale.saleTotal().toDouble();
        EXPECT_GT(total, 0);
        sale.closeSale({QStringLiteral("Nakit"), true, total, QVariant()});
        // A line scanned on the next sale and never paid is kept as well: leaving keeps what was done.
        sale.scanBarcode(QStringLiteral("869"));
        dm.shutDown();
        EXPECT_FALSE(dm.connection().isOpen());
    }
    EXPECT_EQ(runElsewhere(params, "SELECT CIKAN FROM T_STOK_HAREKET WHERE PER_ID = :P", {{"P", perId}}).toDouble(), 2.0);
    EXPECT_EQ(runElsewhere(params, "SELECT TAHSILAT_TURU FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", {{"P", perId}}).toString(),
              QStringLiteral("Nakit"));
    EXPECT_DOUBLE_EQ(runElsewhere(params, "SELECT KASA_TUTAR FROM T_PERAKENDE_BASLIK WHERE PER_ID = :P", {{"P", perId}}).toDouble(), total);
    EXPECT_EQ(runElsewhere(params, "SELECT COUNT(*) FROM T_STOK_HAREKET WHERE PER_ID > :P", {{"P", perId}}).toInt(), 1);

    ds::setProblemReporter({});
    platform::setProgramDir(QString());
}

} // namespace
