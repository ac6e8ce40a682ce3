// The program's start as the shop meets it each morning, on the benchmark database (100,000 stock
// cards, a million lines): from starting the program to the login window drawn, and from the
// Enter key in the password box to the main window drawn with its event loop drained (the
// password hash's cost included). Every sample is a fresh process of its own, running the
// program's own start-up code (dorvika::runProgram) in a program folder that names the benchmark
// database; the day's backup is taken and verified beforehand, as the first start of a day leaves
// it, so that no sample waits beside it. Times in seconds: median, 95th percentile and maximum;
// the first process of the run apart, whose files the system has not cached yet.

#include "BenchData.h"
#include "BenchTiming.h"
#include "app/Program.h"
#include "app/U_AnaMenu.h"
#include "app/U_F_Giris.h"
#include "data/Backup.h"
#include "data/Baglanti.h"
#include "data/U_DB.h"
#include "platform/ProgramDir.h"
#include "platform/db/Connection.h"
#include "platform/ui/Application.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <optional>

namespace {

double monotonicSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// In the child: notes the login window's first paint, logs in with the Enter key, notes the main
// window's first paint once the event loop has drained after it, and ends the process.
struct StartWatch : QObject {
    std::optional<TDM> *dm = nullptr;
    bool loginSeen = false, mainSeen = false;
    double keyAt = 0;

    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !object->isWidgetType())
            return false;
        QWidget *window = static_cast<QWidget *>(object)->window();
        if (!loginSeen && qobject_cast<TF_Giris *>(window)) {
            loginSeen = true;
            std::printf("login_drawn %.9f\n", monotonicSeconds());
            QTimer::singleShot(0, window, [this, window] { logIn(window); });
        } else if (!mainSeen && qobject_cast<TAnaMenu *>(window)) {
            mainSeen = true;
            QTimer::singleShot(0, window, [this] { mainFree(); });
        }
        return false;
    }

    void logIn(QWidget *login)
    {
        login->findChild<QLineEdit *>(QStringLiteral("eKullanici"))->setText(QStringLiteral("Admin"));
        auto *password = login->findChild<QLineEdit *>(QStringLiteral("eSifre"));
        password->setText(QStringLiteral("6194"));
        password->setFocus();
        keyAt = monotonicSeconds();
        QTest::keyClick(password, Qt::Key_Return);
    }

    void mainFree()
    {
        bench::drain();
        std::printf("main_free %.9f\n", monotonicSeconds() - keyAt);
        std::fflush(stdout);
        // Ended without the exit backup, which the morning's start does not wait for.
        (*dm)->shutDown();
        db::shutdownEngine();
        std::_Exit(0);
    }
};

int child(int argc, char **argv, const QString &programDir)
{
    ui::Application::holdTerminationSignals();
    ui::Application app(argc, argv);
    platform::setProgramDir(programDir);
    db::useLockDirOfUser();
    std::optional<TDM> dm;
    StartWatch watch;
    watch.dm = &dm;
    app.installEventFilter(&watch);
    dorvika::runProgram(app, dm);
    std::fprintf(stderr, "the program ended before its main window was free\n");
    return 1;
}

// The program folder the children start in, and the day's verified backup beside it.
struct Shop {
    QTemporaryDir dir;
    QString database;

    Shop()
    {
        database = bench::benchDatabase().path;
        const QString backups = QFileInfo(database).absolutePath() + QStringLiteral("/startup-yedekler");
        QFile list(dir.filePath(QStringLiteral("database.txt")));
        if (!list.open(QIODevice::WriteOnly))
            throw db::DbError(QStringLiteral("bench: cannot write database.txt"));
        list.write(database.toUtf8() + '\n');
        list.close();
        QSettings ini(dir.filePath(QStringLiteral("baglanti.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Yedek/Klasor"), backups);
        ini.sync();
        const db::ConnectParams params = defaultConnectParams(database);
        const QList<dorvika::BackupFile> all = dorvika::listBackups(backups, database);
        if (all.isEmpty() || all.first().taken.date() != QDate::currentDate() || all.first().state != dorvika::BackupFile::Verified) {
            std::fprintf(stderr, "bench: taking and verifying the day's backup first\n");
            const QString file = dorvika::takeBackup(params, backups);
            if (!dorvika::verifyBackup(params, file).isEmpty())
                throw db::DbError(QStringLiteral("bench: the day's backup did not verify"));
        }
    }
};

void startUp(benchmark::State &state)
{
    static Shop shop;
    const int runs = bench::envInt("DORVIKA_BENCH_STARTS", 30);
    std::vector<double> loginDrawn, mainFree;
    double firstLogin = -1, firstMain = -1;
    for (auto _ : state) {
        for (int i = 0; i < runs; ++i) {
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            const double startedAt = monotonicSeconds();
            p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), shop.dir.path()});
            if (!p.waitForFinished(120000) || p.exitCode() != 0) {
                p.kill();
                state.SkipWithError("a start did not reach its free main window");
                return;
            }
            double login = -1, main = -1;
            for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
                if (line.startsWith("login_drawn "))
                    login = line.mid(12).toDouble() - startedAt;
                else if (line.startsWith("main_free "))
                    main = line.mid(10).toDouble();
            }
            if (i == 0) {
                firstLogin = login;
                firstMain = main;
            } else {
                loginDrawn.push_back(login);
                mainFree.push_back(main);
            }
        }
    }
    bench::report(state, "login_drawn_s", loginDrawn);
    bench::report(state, "main_free_s", mainFree);
    state.counters["first_login_drawn_s"] = firstLogin;
    state.counters["first_main_free_s"] = firstMain;
}

BENCHMARK(startUp)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv, QString::fromLocal8Bit(argv[2]));
    bench::prepareWindowBenchmark(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
