// Backups, their verification, restores and the upgrade of an old database, on the benchmark
// shop (100,000 stock cards, a million movement lines). Each is what the owner or the till waits
// for (a backup in the background, a restore through its window, the upgrade at the first start
// of a new version), run three times; the figures are the median and the maximum with the sizes.

#include "BenchData.h"
#include "BenchTiming.h"

#include "data/Backup.h"
#include "data/Baglanti.h"
#include "data/Schema.h"
#include "data/Upgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRuns = 3;

// A folder beside the benchmark data, so that backups and restores use the same disk.
QString workFolder()
{
    const QString dir = QFileInfo(bench::session->data.path).absolutePath() + QStringLiteral("/backup-work");
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

void backupVerifyRestore(benchmark::State &state)
{
    const db::ConnectParams params = defaultConnectParams(bench::session->data.path);
    std::vector<double> backup, verify, restore;
    double backupMb = 0, restoredMb = 0;
    for (auto _ : state) {
        for (int run = 0; run < kRuns; ++run) {
            const QString folder = workFolder();
            QElapsedTimer t;
            t.start();
            const QString file = dorvika::takeBackup(params, folder);
            backup.push_back(seconds(t));
            backupMb = double(QFileInfo(file).size()) / 1e6;

            t.start();
            const QStringList problems = dorvika::verifyBackup(params, file);
            verify.push_back(seconds(t));
            if (!problems.isEmpty()) {
                state.SkipWithError(qPrintable(problems.join(QLatin1Char('\n'))));
                return;
            }

            const db::ConnectParams restored = defaultConnectParams(folder + QStringLiteral("/restored.fdb"));
            t.start();
            dorvika::restoreInto(restored, file);
            restore.push_back(seconds(t));
            restoredMb = double(QFileInfo(restored.database).size()) / 1e6;
            QDir(folder).removeRecursively();
        }
    }
    bench::report(state, "backup_s", backup);
    bench::report(state, "verify_s", verify);
    bench::report(state, "restore_and_check_s", restore);
    state.counters["backup_MB"] = backupMb;
    state.counters["database_MB"] = double(QFileInfo(bench::session->data.path).size()) / 1e6;
    state.counters["restored_MB"] = restoredMb;
}
BENCHMARK(backupVerifyRestore)->Iterations(1)->Unit(benchmark::kSecond);

// The same shop's data made by the schema of the time when the stock balances were computed
// columns of the card table, upgraded to the program's schema.
void upgradeFromOldSchema(benchmark::State &state)
{
    const QString fixture = QStringLiteral(DORVIKA_SCHEMA_FIXTURES "/schema-5ffbb7e.sql");
    QFile f(fixture);
    if (!f.open(QIODevice::ReadOnly)) {
        state.SkipWithError("fixture schema missing");
        return;
    }
    const QString old = QFileInfo(bench::session->data.path).absolutePath() + QStringLiteral("/dorvika-bench-5ffbb7e.fdb");
    const bench::BenchDatabase data = bench::generateWithSchema(old, QString::fromUtf8(f.readAll()));
    if (data.generationSeconds > 0)
        std::fprintf(stderr, "old-schema bench data generated in %.1f s\n", data.generationSeconds);

    std::vector<double> upgrade;
    for (auto _ : state) {
        for (int run = 0; run < kRuns; ++run) {
            const QString copy = workFolder() + QStringLiteral("/old.fdb");
            if (!QFile::copy(old, copy)) {
                state.SkipWithError("cannot copy the old-schema database");
                return;
            }
            QElapsedTimer t;
            t.start();
            {
                db::Connection c;
                c.open(defaultConnectParams(copy));
                dorvika::upgradeDatabase(c);
            }
            upgrade.push_back(seconds(t));
            db::Connection c;
            c.open(defaultConnectParams(copy));
            if (!dorvika::checkDatabase(c).isEmpty()) {
                state.SkipWithError("the upgraded database does not pass the check");
                return;
            }
            c.close();
            QFile::remove(copy);
        }
    }
    bench::report(state, "upgrade_s", upgrade);
}
BENCHMARK(upgradeFromOldSchema)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
