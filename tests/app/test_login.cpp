// Start-up windows: login, the main window and the settings and user windows, headless.

#include "AdminLogin.h"
#include "ModalDriver.h"
#include "TestDatabase.h"
#include "ScriptedResponder.h"
#include "Typing.h"

#include "app/U_AnaMenu.h"
#include "app/U_F_Giris.h"
#include "data/Baglanti.h"
#include "data/Schema.h"
#include "data/Sifre.h"
#include "data/Backup.h"
#include "data/Upgrade.h"
#include "data/U_DB.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ProgramDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QToolButton>

namespace {

// Each test gets a new database file in a temporary folder, made before any window opens. The
// program folder points at that folder, and database.txt lists the test database first, followed
// by two other entries.
class Login : public ::testing::Test {
protected:
    // The temporary folder holds the database, database.txt, baglanti.ini and any backups the
    // tests make.
    QTemporaryDir dir;
    db::ConnectParams params;
    // SetUp does not create the data module; open or loggedInMain does. That way a test can change
    // the database or its settings files first. Tests reset it between cases so each case starts
    // on a fresh module.
    std::unique_ptr<TDM> dm;
    // Collects every message box the windows show, with caption, icon, text and detail, so tests
    // compare them instead of waiting on a user. answer() sets the reply the boxes get.
    ScriptedResponder boxes;

    void SetUp() override
    {
        // The database takes the program's default user and password, which is also what the
        // login's connection uses.
        params = defaultConnectParams(dir.filePath(QStringLiteral("shop.fdb")));
        dorvika::createDatabase(params);
        platform::setProgramDir(dir.path());
        // The second and third entries are never opened unless a test picks them; they only fill
        // the login's database list.
        writeDatabaseTxt({params.database, QStringLiteral("/baska/kasa.fdb"), QStringLiteral("sunucu:/veri/dukkan.fdb")});
    }
    void TearDown() override
    {
        // The data module goes before the program folder is cleared, so it ends while the folder
        // it was opened under is still set.
        dm.reset();
        platform::setProgramDir(QString());
    }

    void writeDatabaseTxt(const QStringList &lines)
    {
        QFile f(dir.filePath(QStringLiteral("database.txt")));
        // The file is truncated so that a test writing it again replaces the whole list rather
        // than adding to it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lines.join(QLatin1Char('\n')).toUtf8());
    }

    // Changes the database the way another program run would have left it.
    void sql(const QString &statement, const QVariantMap &values = {})
    {
        // runElsewhere uses a connection of its own, so what it changes is seen by a data module
        // opened afterwards.
        runElsewhere(params, statement, values);
    }

    // The data module is made before the login window, which reads its settings and connection as
    // it opens. Any box shown on opening is already in boxes when this returns.
    std::unique_ptr<TF_Giris> open()
    {
        dm = std::make_unique<TDM>();
        return std::make_unique<TF_Giris>();
    }

    // Fills both boxes and clicks the login button, the same path a user takes with the mouse.
    void logIn(TF_Giris &w, const QString &user, const QString &password)
    {
        auto *e = child<QLineEdit>(&w, "eKullanici");
        e->setText(user);
        child<QLineEdit>(&w, "eSifre")->setText(password);
        QTest::mouseClick(child<QPushButton>(&w, "bGiris"), Qt::LeftButton);
    }

    // Reads a settings column, as a string, through the data module under test.
    QString ayar(const char *column) { return dm->settings().T_Ayar()->fieldByName(QString::fromLatin1(column))->asString(); }

    // The main window after Admin has logged in, on a data module the fixture makes first.
    std::unique_ptr<TAnaMenu> loggedInMain()
    {
        // The module comes first because logInAsAdmin drives the login that the main window opens.
        dm = std::make_unique<TDM>();
        auto main = logInAsAdmin();
        EXPECT_TRUE(main->loggedIn());
        return main;
    }
};

} // namespace

TEST_F(Login, RightAndWrongUsersAndPasswords)
{
    // A second user whose password 1111 is stored as a hash. The cases can then show that one
    // user's password does not open another user's login.
    sql("INSERT INTO T_KULLANICI (ADI, SIFRE) VALUES ('Kasa', :S)", {{"S", sifre::hash("1111")}});
    auto w = open();
    // Three entries, one for each line of database.txt, with the test database chosen.
    EXPECT_EQ(child<QComboBox>(w.get(), "comDataBase")->count(), 3);
    EXPECT_EQ(child<QComboBox>(w.get(), "comDataBase")->currentText(), params.database);

    struct Case {
        const char *user, *password, *message;
    } cases[] = {
        {"Yok", "6194", "Kullanıcı hatalı"},
        {"admin", "6194", "Kullanıcı hatalı"},  // names are compared exactly
        {"Admin", "6195", "Şifre hatalı"},
        {"Admin", "1111", "Şifre hatalı"},      // another user's password
        {"Admin", "", "Şifre hatalı"},
    };
    for (const Case &c : cases) {
        // The boxes are cleared each round, so each failed login must show exactly one box with
        // its own message.
        boxes.clear();
        logIn(*w, QString::fromUtf8(c.user), QString::fromUtf8(c.password));
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.message)}) << c.user << "/" << c.password;
        EXPECT_FALSE(w->loggedIn());
        // A failed login writes no remembered user name.
        EXPECT_TRUE(ayar("SAVE_KULLANICI_ADI").isEmpty());
    }

    boxes.clear();
    logIn(*w, "Admin", "6194");
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(w->loggedIn());
    // "Beni Hatırla" not ticked: nothing is remembered that could log in later.
    EXPECT_TRUE(ayar("SAVE_KULLANICI_ADI").isEmpty());
    EXPECT_TRUE(ayar("SAVE_KULLANICI_SIFRE").isEmpty());
    EXPECT_EQ(dm->settings().Q_Kullanici()->fieldByName("ADI")->asString(), "Admin");
}

// The first round ticks "Beni Hatırla" and logs in, the second logs in from the remembered pair,
// and the third edits the remembered password.
TEST_F(Login, RememberedLoginUsesAToken)
{
    {
        auto w = open();
        w->show();
        auto *box = child<ui::DBCheckBox>(w.get(), "cxDBCheckBox7");
        box->click();  // ticking says nothing
        EXPECT_TRUE(boxes.boxes().empty());
        logIn(*w, "Admin", "6194");
        ASSERT_TRUE(w->loggedIn());
        EXPECT_EQ(ayar("KULLANICI_HATIRLA"), "True");
        EXPECT_EQ(ayar("SAVE_KULLANICI_ADI"), "Admin");
        EXPECT_NE(ayar("SAVE_KULLANICI_SIFRE"), "6194");  // only a token is remembered
        // commitRetaining makes the remembered pair visible to the next round's data module.
        dm->transaction().commitRetaining();
    }
    // The token is read from the first round's module, which is still alive until the next open
    // replaces it.
    const QString token = ayar("SAVE_KULLANICI_SIFRE");
    {
        auto w = open();
        w->show();
        EXPECT_EQ(child<QLineEdit>(w.get(), "eKullanici")->text(), "Admin");
        // A remembered login fills the password box with the token, not the password, and puts
        // focus on the login button so that Enter logs in.
        EXPECT_EQ(child<QLineEdit>(w.get(), "eSifre")->text(), token);
        EXPECT_EQ(w->focusWidget(), child<QPushButton>(w.get(), "bGiris"));
        QTest::mouseClick(child<QPushButton>(w.get(), "bGiris"), Qt::LeftButton);
        EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().join("|").toStdString();
        EXPECT_TRUE(w->loggedIn());
        // Each login replaces the token, so a token copied from the settings row works only once.
        EXPECT_NE(ayar("SAVE_KULLANICI_SIFRE"), token);  // a fresh token every login
        dm->transaction().commitRetaining();
    }
    {
        // Typing in the password box: the real password is needed again.
        auto w = open();
        w->show();
        // Focus goes to the end of the password box before typing, so "x" is added to the token
        // instead of replacing it.
        child<QLineEdit>(w.get(), "eSifre")->setFocus();
        QTest::keyClick(child<QLineEdit>(w.get(), "eSifre"), Qt::Key_End);
        QTest::keyClicks(child<QLineEdit>(w.get(), "eSifre"), "x");
        QTest::mouseClick(child<QPushButton>(w.get(), "bGiris"), Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Şifre hatalı")});
        EXPECT_FALSE(w->loggedIn());

        // Unticking tells the default user.
        boxes.clear();
        // Unticking the box shows the default user and password, and clears the token.
        child<ui::DBCheckBox>(w.get(), "cxDBCheckBox7")->click();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral(
                      "Varsayılan Kullanıcı ve Şifre : Kullanıcı : Admin ; Şifre : 6194 Lütfen not alın bana sormayın!")});
        EXPECT_TRUE(ayar("SAVE_KULLANICI_SIFRE").isEmpty());  // the token is gone with the tick
    }
}

TEST_F(Login, EnterOnTheLoginButtonOfARememberedUserLogsIn)
{
    // Both the main Return key and the keypad Enter are tried, each on a fresh window.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // The remembered pair is written again each round, because the previous login replaced the
        // token.
        sql("UPDATE T_AYAR SET KULLANICI_HATIRLA = 'True', SAVE_KULLANICI_ADI = 'Admin', SAVE_KULLANICI_SIFRE = 'tok1'");
        auto w = open();
        w->show();
        auto *button = child<QPushButton>(w.get(), "bGiris");
        ASSERT_EQ(w->focusWidget(), button);
        // A keypad Enter carries KeypadModifier, the way a real keyboard sends it.
        QTest::keyClick(button, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_TRUE(w->loggedIn()) << key << ": " << boxes.texts().join("|").toStdString();
        // Window and module are dropped before the next key, so the next round opens from the
        // settings row again.
        w.reset();
        dm.reset();
    }
}

TEST_F(Login, ChangedPasswordEndsTheRememberedLogin)
{
    sql("UPDATE T_AYAR SET KULLANICI_HATIRLA = 'True', SAVE_KULLANICI_ADI = 'Admin', SAVE_KULLANICI_SIFRE = 'tok1'");
    {
        // The main window's constructor runs the login as a modal dialog. This driver clicks its
        // button, and the remembered pair then logs in.
        ModalDriver login([](QWidget *modal) { QTest::mouseClick(child<QPushButton>(modal, "bGiris"), Qt::LeftButton); });
        dm = std::make_unique<TDM>();
        TAnaMenu main;
        ASSERT_TRUE(main.loggedIn());
        // The user window adds "yeni" to the password box, saves it and closes.
        ModalDriver user([](QWidget *modal) {
            QTest::keyClicks(child<QLineEdit>(modal, "DBEdit2"), "yeni");
            QTest::mouseClick(child<QPushButton>(modal, "btnKaydet"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(modal, "btnCikis"), Qt::LeftButton);
        });
        main.poKullaniciBilgileri->trigger();
        EXPECT_TRUE(user.done());
        EXPECT_TRUE(ayar("SAVE_KULLANICI_SIFRE").isEmpty());
        dm->transaction().commitRetaining();
    }
    auto w = open();
    // Once the password has changed the token is gone, so the password box opens empty and an
    // empty login fails.
    EXPECT_TRUE(child<QLineEdit>(w.get(), "eSifre")->text().isEmpty());
    QTest::mouseClick(child<QPushButton>(w.get(), "bGiris"), Qt::LeftButton);
    EXPECT_FALSE(w->loggedIn());
}

TEST_F(Login, UserWindowRefusesAnEmptyName)
{
    auto main = loggedInMain();
    // An empty name and a name of spaces are both refused with the same message.
    for (const char *name : {"", "   "}) {
        boxes.clear();
        ModalDriver user([name](QWidget *modal) {
            auto *edit = child<QLineEdit>(modal, "DBEdit1");
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, name);
            QTest::mouseClick(child<QPushButton>(modal, "btnKaydet"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(modal, "btnCikis"), Qt::LeftButton);
        });
        main->poKullaniciBilgileri->trigger();
        EXPECT_TRUE(user.done());
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Kullanıcı adı boş olamaz.")}) << '"' << name << '"';
        // After each refusal the stored name is still the seeded "Admin".
        EXPECT_EQ(runElsewhere(params, "SELECT ADI FROM T_KULLANICI").toString(), "Admin");
    }
}

TEST_F(Login, SettingsRefuseAQuantityFormatThatShowsNoNumber)
{
    auto main = loggedInMain();
    // A format is taken only when it shows a number. A zero that stands inside quotes is text and
    // counts as no number.
    const struct {
        const char *format;
        bool taken;
    } cases[] = {
        {"abc", false},
        {"'0' adet", false},  // the zero is quoted text
        {"#,##0.### 'kg'", true},
        {"0", true},
    };
    for (const auto &c : cases) {
        boxes.clear();
        ModalDriver settings([&c](QWidget *modal) {
            auto *format = child<QLineEdit>(modal, "eFORMAT_MIKTAR");
            format->setFocus();
            format->selectAll();
            QTest::keyClick(format, Qt::Key_Delete);
            QTest::keyClicks(format, QString::fromUtf8(c.format));
            QTest::mouseClick(child<QPushButton>(modal, "bTamam"), Qt::LeftButton);
            // A refused format leaves the settings window open, so the driver closes it with
            // bCikis to let the test go on.
            if (modal->isVisible())
                QTest::mouseClick(child<QPushButton>(modal, "bCikis"), Qt::LeftButton);
        });
        main->poAyar->trigger();
        EXPECT_TRUE(settings.done());
        const QString stored = runElsewhere(params, "SELECT FORMAT_MIKTAR FROM T_AYAR").toString();
        if (c.taken) {
            EXPECT_TRUE(boxes.texts().isEmpty()) << c.format << ": " << boxes.texts().join("|").toStdString();
            EXPECT_EQ(stored, QString::fromUtf8(c.format));
        } else {
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Miktar formatı bir sayı göstermiyor; örneğin #,##0.### yazın.")})
                << c.format;
            // After a refusal the stored format is not the one that was typed.
            EXPECT_NE(stored, QString::fromUtf8(c.format));
        }
    }
}

TEST_F(Login, RememberFlagOtherThanTrueWipesTheSavedPair)
{
    // Only the exact value "True" keeps the remembered pair. A lowercase "true" and an empty flag
    // both wipe it when the login opens.
    for (const char *flag : {"true", ""}) {
        sql("UPDATE T_AYAR SET KULLANICI_HATIRLA = :F, SAVE_KULLANICI_ADI = 'Admin', SAVE_KULLANICI_SIFRE = 'x'",
            {{"F", QString::fromLatin1(flag)}});
        auto w = open();
        EXPECT_TRUE(child<QLineEdit>(w.get(), "eKullanici")->text().isEmpty()) << flag;
        EXPECT_TRUE(child<QLineEdit>(w.get(), "eSifre")->text().isEmpty()) << flag;
        EXPECT_TRUE(ayar("SAVE_KULLANICI_ADI").isEmpty()) << flag;
        EXPECT_TRUE(ayar("SAVE_KULLANICI_SIFRE").isEmpty()) << flag;
        w.reset();
        dm.reset();
    }
}

// Enter in the user box tries to log in straight away, with the password still empty, and so shows
// "Şifre hatalı". Enter in the password box then logs in.
TEST_F(Login, EnterInEitherBoxLogsIn)
{
    auto w = open();
    w->show();
    auto *user = child<QLineEdit>(w.get(), "eKullanici");
    user->setFocus();
    QTest::keyClicks(user, "Admin");
    QTest::keyClick(user, Qt::Key_Return);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Şifre hatalı")});
    auto *password = child<QLineEdit>(w.get(), "eSifre");
    password->setFocus();
    QTest::keyClicks(password, "6194");
    QTest::keyClick(password, Qt::Key_Enter);
    EXPECT_TRUE(w->loggedIn());
}

// The seeded hash is an older PBKDF2 one, and "eski" is a clear value. Each is accepted once and
// then stored as a current hash.
TEST_F(Login, OldClearPasswordIsAcceptedOnceAndHashed)
{
    // The seeded Admin row holds an older PBKDF2 hash of 6194; "eski" stands for a clear value.
    const struct {
        const char *stored;  // nullptr: the seeded row as it is
        const char *password;
    } cases[] = {{nullptr, "6194"}, {"eski", "eski"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.password);
        if (c.stored)
            sql("UPDATE T_KULLANICI SET SIFRE = :S WHERE ADI = 'Admin'", {{"S", QString::fromLatin1(c.stored)}});
        auto w = open();
        logIn(*w, "Admin", c.password);
        ASSERT_TRUE(w->loggedIn());
        const QString stored = dm->settings().Q_Kullanici()->fieldByName("SIFRE")->asString();
        EXPECT_TRUE(sifre::isHash(stored));
        // needsRehash is false after the login, so the stored value was replaced with a fresh
        // hash, not kept as it was.
        EXPECT_FALSE(sifre::needsRehash(stored));
        EXPECT_TRUE(sifre::verify(c.password, stored));
        w.reset();
        // Dropping the module commits, so the next case's UPDATE through another connection is not
        // blocked by this one.
        dm.reset();  // commits, so the next case can change the row
    }
}

TEST_F(Login, FailedConnectionLetsTheUserPickAnotherDatabase)
{
    // The first entry names a file that does not exist, so the first connection fails and the
    // second entry is still there to choose.
    writeDatabaseTxt({dir.filePath("yok.fdb"), params.database});
    auto w = open();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Hata");
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(boxes.boxes()[0].text.startsWith(QStringLiteral("\"%1\" veritabanı açılamadı").arg(dir.filePath("yok.fdb"))));
    EXPECT_FALSE(dm->connection().isOpen());

    boxes.clear();
    // Choosing the second entry and logging in connects to it with no further box.
    child<QComboBox>(w.get(), "comDataBase")->setCurrentIndex(1);
    logIn(*w, "Admin", "6194");
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().join("|").toStdString();
    EXPECT_TRUE(w->loggedIn());
}

// A failed connection is one Turkish sentence saying what to do; Firebird's own reason, which
// tells a missing file from a bad character set, is only in the box's details.
TEST_F(Login, FailedConnectionIsOneTurkishSentenceWithFirebirdsReasonInTheDetails)
{
    // The same sentence is used for a missing file and for a bad character set; only the details
    // tell them apart.
    const QString notFound = QStringLiteral("\"%1\" veritabanı açılamadı; database.txt dosyasındaki yolu denetleyin ya da "
                                            "listeden başka bir veritabanı seçip yeniden deneyin.");
    const struct {
        const char *what;
        QStringList databaseTxt;
        QString ini;     // baglanti.ini's [Baglanti] lines
        QString text;    // the whole message
        QString reason;  // in the details; empty: no details
    } cases[] = {
        {"missing file", {dir.filePath("yok.fdb")}, {}, notFound.arg(dir.filePath("yok.fdb")), dir.filePath("yok.fdb")},
        {"bad character set", {params.database}, QStringLiteral("KarakterSeti=XYZ"), notFound.arg(params.database),
         QStringLiteral("XYZ")},
        {"empty database.txt", {}, {},
         QStringLiteral("database.txt dosyası yok ya da boş; programın yanındaki database.txt dosyasına veritabanının "
                        "yolunu yazın."),
         {}},
    };
    // database.txt and baglanti.ini are rewritten each case, so one case's settings never reach
    // the next.
    for (const auto &c : cases) {
        writeDatabaseTxt(c.databaseTxt);
        QFile ini(dir.filePath("baglanti.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The [Baglanti] header is always written. An empty line under it leaves the connection
        // settings at their defaults.
        ini.write(("[Baglanti]\n" + c.ini + "\n").toUtf8());
        ini.close();
        boxes.clear();
        auto w = open();
        ASSERT_EQ(boxes.boxes().size(), 1u) << c.what;
        const ui::MsgBox box = boxes.boxes()[0];
        EXPECT_EQ(box.caption, QStringLiteral("Hata")) << c.what;
        EXPECT_EQ(box.text, c.text) << c.what;
        // With an empty database.txt there is no reason from the database server, so the box has
        // no details at all.
        if (c.reason.isEmpty())
            EXPECT_TRUE(box.detail.isEmpty()) << c.what << ": " << box.detail.toStdString();
        else
            EXPECT_TRUE(box.detail.contains(c.reason)) << c.what << ": " << box.detail.toStdString();
        EXPECT_FALSE(dm->connection().isOpen()) << c.what;
        w.reset();
        dm.reset();
    }
}

TEST_F(Login, DatabaseInAFolderOthersMayWriteIsWarnedOnce)
{
    // The folder is opened to everyone before the login window opens; the warning is expected when
    // the window opens, not at login.
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));  // rwx for everyone
    auto w = open();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Uyarı"));
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes.boxes()[0].text, db::folderWritableWarning(params.database));
    // Logging in afterwards shows no box, so the warning appears once per start.
    boxes.clear();
    logIn(*w, "Admin", "6194");
    EXPECT_TRUE(w->loggedIn());
    EXPECT_TRUE(boxes.boxes().empty());
    // The folder is put back to owner-only after the check.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Group and other read and write bits. A file that has none of them is readable and writable by
// its owner only.
const QFileDevice::Permissions kNotOwner = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                           | QFileDevice::WriteOther;

// The settings file holds the server password: the program makes it owner-only when it starts.
TEST_F(Login, SettingsFileWithThePasswordIsMadeOwnerOnly)
{
    const QString ini = dir.filePath(QStringLiteral("baglanti.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The settings file holds a password, and its permissions let group and others read it.
        f.write("[Baglanti]\nSifre=plumbfrog\n");
    }
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                   | QFileDevice::ReadOther);
    auto w = open();
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().join("|").toStdString();
    // Opening the login makes the file owner-only without showing a box, and the owner can still
    // read it.
    EXPECT_FALSE(QFile::permissions(ini).testAnyFlags(kNotOwner));
    EXPECT_TRUE(QFile::permissions(ini).testFlag(QFileDevice::ReadOwner));
    logIn(*w, "Admin", "6194");
    EXPECT_TRUE(w->loggedIn());
}

// The settings window shows this till's name and keeps a new one beside the program, owner-only;
// a name that cannot number a series is refused in Turkish.
TEST_F(Login, SettingsWindowShowsAndChangesTheTillName)
{
    // The till name is at most 8 letters or digits. A space, a punctuation mark or a longer name
    // is refused, a kept name is upper-cased, and an empty one is allowed.
    auto main = loggedInMain();
    const QString ini = dir.filePath(QStringLiteral("baglanti.ini"));
    const struct {
        const char *typed;
        const char *refusal;  // nullptr: kept
        const char *kept;
    } cases[] = {
        {"k 1!", "Kasa adı en çok 8 harf ya da rakam olabilir (A-Z, 0-9), örneğin K1.", ""},
        {"UZUNKASAADI", "Kasa adı en çok 8 harf ya da rakam olabilir (A-Z, 0-9), örneğin K1.", ""},
        {"k2", nullptr, "K2"},
        {"", nullptr, ""},  // a single till on its own file needs none
    };
    for (const auto &c : cases) {
        boxes.clear();
        QString shown;
        // shown keeps what the window first displayed; the same retry-then-cancel pattern as the
        // format test closes a window after a refusal.
        ModalDriver settings([&](QWidget *modal) {
            auto *kasa = child<QLineEdit>(modal, "eKasa");
            shown = kasa->text();
            kasa->setFocus();
            kasa->selectAll();
            QTest::keyClick(kasa, Qt::Key_Delete);
            QTest::keyClicks(kasa, QString::fromUtf8(c.typed));
            QTest::mouseClick(child<QPushButton>(modal, "bTamam"), Qt::LeftButton);
            if (modal->isVisible())
                QTest::mouseClick(child<QPushButton>(modal, "bCikis"), Qt::LeftButton);
        });
        main->poAyar->trigger();
        ASSERT_TRUE(settings.done());
        if (c.refusal) {
            EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.refusal)}) << c.typed;
            // A refused name is not checked further; the next case types over it.
            continue;
        }
        EXPECT_TRUE(boxes.texts().isEmpty()) << c.typed << ": " << boxes.texts().join("|").toStdString();
        // A kept name is read both from the data module and from baglanti.ini beside the program,
        // which must stay owner-only.
        EXPECT_EQ(dm->settings().tillName(), QString::fromUtf8(c.kept));
        EXPECT_EQ(readTillName(dir.path()), QString::fromUtf8(c.kept));
        EXPECT_FALSE(QFile::permissions(ini).testAnyFlags(kNotOwner));
    }
}

TEST_F(Login, TerminationSignalEndsTheLoginKeepingWhatWasPosted)
{
    // A change posted but not committed while the login is open.
    dm = std::make_unique<TDM>();
    // endOnTerminationSignal ties SIGTERM to this module's ending. The login dialog then posts a
    // settings change without committing it, and raises the signal.
    endOnTerminationSignal(*dm);
    ModalDriver login([](QWidget *) {
        dataModule().settings().T_Ayar()->edit();
        dataModule().settings().T_Ayar()->fieldByName(QStringLiteral("M_PERAKENDE"))->setAsString(QStringLiteral("YARIM"));
        dataModule().settings().T_Ayar()->post();
        ::raise(SIGTERM);
    });
    TAnaMenu main;
    EXPECT_TRUE(login.done());
    // The signal ends the login before anyone logs in, yet the posted change is committed, as the
    // later query through another connection shows.
    EXPECT_FALSE(main.loggedIn());
    EXPECT_FALSE(dm->connection().isOpen());
    EXPECT_EQ(runElsewhere(params, "SELECT M_PERAKENDE FROM T_AYAR").toString(), "YARIM");

    // The signal ended every event loop; one run of the application's own loop lets later
    // tests in this process have theirs again.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    // quit is queued first, so exec returns at once after one run of the loop.
    QCoreApplication::exec();
}

// Leaving the program has one outcome however it ends: a document line posted and not saved is
// kept, a stock card open with a change of its own is not.
TEST_F(Login, LeavingKeepsAPostedLineAndDropsAnOpenCardWhetherClosedOrSignalled)
{
    // A stock card whose name the test changes in an open card and expects to find unchanged
    // afterwards.
    sql("INSERT INTO T_STOK (FRM_ID, STOK_KODU, STOK_ADI) VALUES (1, 'S1', 'ÇAY')");
    const struct {
        const char *path;
        std::function<void(TAnaMenu &)> leave;
    } cases[] = {
        {"clean exit", [](TAnaMenu &m) { QTest::mouseClick(m.bCikis, Qt::LeftButton); }},
        {"termination signal", [](TAnaMenu &) { ::raise(SIGTERM); }},
    };
    // Both cases build the same state, a posted document line and a card open with its own change,
    // and then leave in two different ways.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        auto main = loggedInMain();
        endOnTerminationSignal(*dm);
        main->show();

        // A new purchase document gets one line for the card S1; baslik is its header's id, for
        // the checks after leaving.
        TDM::Documents docs = dm->documents();
        docs.openDocumentList(TDM::DocumentSide::Entry);
        docs.newDocument(DocKind::Purchase);
        const int baslik = docs.Q_Stok_Baslik()->fieldByName("BASLIK_ID")->asInteger();
        ds::DataSet *cards = dm->stock().Q_Stok();
        cards->open();
        ASSERT_TRUE(cards->locate("STOK_KODU", "S1"));
        dm->stock().addStockLine(PickerMode::EntryDocument, cards);

        // CardScope is held in an optional so that it can be released after closeDataAndBackUp,
        // the way it would end after the main loop.
        std::optional<TDM::CardScope> card;
        card.emplace(*dm);
        cards->edit();
        cards->fieldByName("STOK_ADI")->setAsString("YARIM KART");
        cards->post();

        // Leaving is queued, so the click or the signal happens while the application's loop is
        // running, as it would for a user.
        QTimer::singleShot(0, main.get(), [&] { c.leave(*main); });
        QCoreApplication::exec();
        main->closeDataAndBackUp();  // as main() does once the loop has ended
        card.reset();

        EXPECT_FALSE(dm->connection().isOpen());
        // The document's line and header were both kept, while the card's new name was dropped and
        // "ÇAY" remains.
        EXPECT_EQ(runElsewhere(params, "SELECT COUNT(*) FROM T_STOK_HAREKET WHERE BASLIK_ID = :B", {{"B", baslik}}).toInt(), 1);
        EXPECT_EQ(runElsewhere(params, "SELECT COUNT(*) FROM T_STOK_BASLIK WHERE BASLIK_ID = :B", {{"B", baslik}}).toInt(), 1);
        EXPECT_EQ(runElsewhere(params, "SELECT STOK_ADI FROM T_STOK WHERE STOK_KODU = 'S1'").toString(), "ÇAY");
        main.reset();
    }
}

// Every till shares the one settings row and the users' rows: a till that has logged in must
// not hold them (the remembered pair, a password hash replaced at first use), or the next till's
// login fails with a lock conflict.
TEST_F(Login, LoggedInTillLeavesTheSharedRowsFree)
{
    // Both an empty remembered pair and a stale one with "Admin" are tried; either way the login
    // must not keep a lock on the rows.
    for (const char *saved : {"", "Admin"}) {
        SCOPED_TRACE(saved);
        sql(QStringLiteral("UPDATE T_AYAR SET KULLANICI_HATIRLA = 'False', SAVE_KULLANICI_ADI = '%1', "
                           "SAVE_KULLANICI_SIFRE = '%1'")
                .arg(QString::fromLatin1(saved)));
        auto main = loggedInMain();
        // Updating the settings row and the Admin row through another connection would fail with a
        // lock conflict if the logged-in module still held them.
        EXPECT_NO_THROW(runElsewhere(params, "UPDATE T_AYAR SET SAVE_KULLANICI_ADI = SAVE_KULLANICI_ADI"));
        EXPECT_NO_THROW(runElsewhere(params, "UPDATE T_KULLANICI SET SIFRE = SIFRE WHERE ADI = 'Admin'"));
        // Without the remember flag the login leaves no token, whatever it found stored.
        EXPECT_EQ(runElsewhere(params, "SELECT COALESCE(SAVE_KULLANICI_SIFRE, '') FROM T_AYAR").toString(), "");
        main.reset();
        dm.reset();
    }
}

TEST_F(Login, DatabaseHeldByAnotherProgramGetsAClearMessage)
{
    // Another connection holds the database, and opening the login then shows a single box saying
    // the file is in use elsewhere.
    HeldElsewhere holder(params);
    ASSERT_TRUE(holder.ready());
    auto w = open();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("başka bir programda açık"))) << boxes.texts()[0].toStdString();
}

TEST_F(Login, MainWindowOpensSettingsAndUserWindows)
{
    auto main = loggedInMain();
    ASSERT_TRUE(main->loggedIn());
    // After the login the company dataset is open, ready for the windows the main menu opens.
    EXPECT_TRUE(dm->settings().Q_Firma()->isActive());

    // Settings: a changed prefix is posted and committed by "&Tamam".
    {
        // A changed retail prefix is typed and confirmed; the query after the dialog checks that
        // it was committed, not just posted.
        ModalDriver settings([](QWidget *modal) {
            EXPECT_EQ(modal->windowTitle(), "Ayarlar");
            auto *prefix = child<QLineEdit>(modal, "eM_PERAKENDE");
            prefix->setFocus();
            prefix->selectAll();
            QTest::keyClicks(prefix, "S-");
            QTest::mouseClick(child<QPushButton>(modal, "bTamam"), Qt::LeftButton);
        });
        main->poAyar->trigger();
        EXPECT_TRUE(settings.done());
    }
    EXPECT_EQ(runElsewhere(params, "SELECT M_PERAKENDE FROM T_AYAR").toString(), "S-");

    // User window: the red label shows what is typed; saving stores the new password's hash.
    {
        // The red label follows each keystroke, and saving stores a hash that verifies against
        // "yeni".
        ModalDriver user([](QWidget *modal) {
            EXPECT_EQ(modal->windowTitle(), "Kullanıcı ve Şifre");
            auto *label = child<QLabel>(modal, "lbSifre");
            EXPECT_TRUE(label->text().isEmpty());
            auto *password = child<QLineEdit>(modal, "DBEdit2");
            password->setFocus();
            QTest::keyClicks(password, "ye");
            EXPECT_EQ(label->text(), "ye");
            QTest::keyClicks(password, "ni");
            EXPECT_EQ(label->text(), "yeni");
            QTest::mouseClick(child<QPushButton>(modal, "btnKaydet"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(modal, "btnCikis"), Qt::LeftButton);
        });
        main->poKullaniciBilgileri->trigger();
        EXPECT_TRUE(user.done());
    }
    EXPECT_TRUE(sifre::verify("yeni", dm->settings().Q_Kullanici()->fieldByName("SIFRE")->asString()));

    // The stock windows open with their captions.
    QStringList titles;
    {
        // Each modal window opened records its title and is rejected, so the next menu action can
        // open the next one.
        const auto closeIt = [&](QWidget *modal) {
            titles << modal->windowTitle();
            static_cast<QDialog *>(modal)->reject();
        };
        ModalDriver stock(closeIt);
        // One handler plus six more makes seven, one for each window the seven actions below open,
        // in order.
        stock.then(closeIt).then(closeIt).then(closeIt).then(closeIt).then(closeIt).then(closeIt);
        QTest::mouseClick(main->bStokListesi, Qt::LeftButton);
        main->poBirimTanimlari->trigger();
        main->poGrupTanimlari->trigger();
        QTest::mouseClick(main->bStokGiris, Qt::LeftButton);
        QTest::mouseClick(main->bStokCikis, Qt::LeftButton);
        main->poCariTanimlari->trigger();
        QTest::mouseClick(main->bPerakendeSatis, Qt::LeftButton);
        EXPECT_TRUE(stock.done());
    }
    EXPECT_EQ(titles, (QStringList{"Stok Listesi", "Stok Birim Tanımları", "Stok Grup Listesi",
                                   "Stok Giriş Fiş Listesi", "Stok Çıkış Listesi", "Cari Liste",
                                   "Perakende Satış Listesi"}));

    // Every window can be chosen now.
    for (QToolButton *b : {main->bStokListesi, main->bStokGiris, main->bStokCikis, main->bPerakendeSatis})
        EXPECT_TRUE(b->isEnabled());
    EXPECT_TRUE(main->bYardim->isEnabled());
}

TEST_F(Login, OlderDatabaseIsBackedUpAndUpgradedAfterANotice)
{
    // A shop's database from before the card table moved, with a card and its opening balance.
    ASSERT_TRUE(QFile::remove(params.database));
    // The database is made again from an older schema script, so that the login has to upgrade it.
    QFile old(QStringLiteral(DORVIKA_SCHEMA_DIR "/schema-5ffbb7e.sql"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    dorvika::createDatabase(params, QString::fromUtf8(old.readAll()));
    // One card and one movement row with GIREN 7. After the upgrade that amount is expected to be
    // the card's BAKIYE.
    sql("INSERT INTO T_STOK (STOK_ID, FRM_ID, STOK_ADI) VALUES (GEN_ID(T_STOK_STOK_ID_GEN, 1), 1, 'ESKİ KART')");
    sql("INSERT INTO T_STOK_HAREKET (STOK_ID, TURU_ID, GIREN) VALUES (1, 6, 7)");

    auto w = open();
    // The login's only box says that the database belongs to an older version and that a backup
    // will be taken first.
    ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join("\n").toStdString();
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("eski bir sürümüyle"))) << boxes.texts()[0].toStdString();
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("yedeğini alacak")));
    boxes.clear();
    logIn(*w, "Admin", "6194");
    EXPECT_TRUE(w->loggedIn());
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(dorvika::inspectSchema(dm->connection()).kind, dorvika::SchemaState::Current);
    EXPECT_EQ(runElsewhere(params, "SELECT BAKIYE FROM T_STOK WHERE STOK_ADI = 'ESKİ KART'").toDouble(), 7.0);
    // The backup taken first is the database as it was, before the upgrade.
    const auto backups = dorvika::listBackups(dir.filePath("yedekler"), params.database);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(backups[0].beforeUpgrade);
    db::ConnectParams restored = params;
    restored.database = dir.filePath("geri.fdb");
    dorvika::restoreInto(restored, backups[0].path);
    db::Connection c;
    c.open(restored);
    // The restored copy still reports the old schema's version, so the backup holds the database
    // as it was before the upgrade.
    EXPECT_EQ(dorvika::inspectSchema(c).version, 8);
}

TEST_F(Login, NewerDatabaseIsRefusedWithItsReasonAndNotOpened)
{
    // A step recorded past the program's own schema version marks the database as newer; the login
    // refuses it without connecting.
    sql("INSERT INTO X_SURUM (ADIM, TAMAM) VALUES (:K, 1)", {{"K", dorvika::programSchemaVersion() + 1}});
    auto w = open();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("daha yeni bir sürümüyle"))) << boxes.texts()[0].toStdString();
    EXPECT_FALSE(dm->connection().isOpen());
}

TEST_F(Login, DaysBackupIsTakenAtStartAndRestoredThroughTheSettingsMenu)
{
    auto main = loggedInMain();
    // The day's first start backs up in the background, verifies and says so below.
    main->backups()->wait();
    QCoreApplication::processEvents();
    EXPECT_TRUE(main->lbYedek->text().startsWith(QStringLiteral("Son yedek:"))) << main->lbYedek->text().toStdString();
    // This row is added after the backup, so a restored database must not have it.
    sql("INSERT INTO T_CARI (CARI_ID, CARI_ADI) VALUES (99, 'YEDEKTEN SONRA')");

    // Yes is the reply to the restore's confirmation box.
    boxes.answer(QMessageBox::Yes);
    ModalDriver restore([](QWidget *modal) {
        auto *list = child<QTreeWidget>(modal, "lvYedekler");
        ASSERT_EQ(list->topLevelItemCount(), 1);
        // The single backup's third column says "Evet", so the list marks it as verified.
        EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("Evet"));
        QTest::mouseClick(child<QPushButton>(modal, "bGeriYukle"), Qt::LeftButton);
    });
    main->poYedekler->trigger();
    EXPECT_TRUE(restore.done());
    // Two boxes are expected; the first says the database was restored and passed its check.
    ASSERT_EQ(boxes.texts().size(), 2) << boxes.texts().join("\n").toStdString();
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("geri yüklendi ve denetimden geçti")));

    // database.txt names the restored file first; the old one is kept under a dated name.
    QFile txt(dir.filePath("database.txt"));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    const QString restored = QString::fromUtf8(txt.readLine()).trimmed();
    // The restored database's file name contains "shop-geri-". The old file is no longer under its
    // own name, and exactly one "shop-eski-" copy sits beside it.
    EXPECT_TRUE(restored.contains(QStringLiteral("shop-geri-"))) << restored.toStdString();
    EXPECT_FALSE(QFileInfo::exists(params.database));
    EXPECT_EQ(QDir(dir.path()).entryList({"shop-eski-*.fdb"}).size(), 1);
    db::ConnectParams p = params;
    p.database = restored;
    EXPECT_EQ(runElsewhere(p, "SELECT COUNT(*) FROM T_CARI WHERE CARI_ID = 99").toInt(), 0);
}

// An installed program (no database.txt beside it) under a fresh home: the first start makes the
// database in the user's data folder and says so once; the login then works on it; the second
// start says nothing; nothing is written beside the executable.
TEST_F(Login, InstalledFirstStartMakesTheDatabaseInTheUsersFoldersOnce)
{
    QTemporaryDir home;
    // The user's config and data folders are pointed into an empty temporary home, and their old
    // values are saved so they can be put back at the end.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME"), oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral(".local/share"))));
    // With no program folder set, the paths come from the user's folders, as for an installed
    // program.
    platform::setProgramDir(QString());
    const QString exeDir = QCoreApplication::applicationDirPath();
    // None of these may exist beside the executable before or after the two starts.
    const QStringList programFiles{"database.txt", "data", "log", "ini", "rapor", "yedekler"};
    for (const QString &f : programFiles)
        ASSERT_FALSE(QFileInfo::exists(exeDir + "/" + f)) << f.toStdString();

    {
        auto main = loggedInMain();
        ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join("|").toStdString();
        // On the first start the only box is the one beginning "İlk açılış", and the database
        // lives in the user's data folder.
        EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("İlk açılış"))) << boxes.texts()[0].toStdString();
        EXPECT_EQ(dm->connection().params().database, home.filePath(QStringLiteral(".local/share/dorvika/DORVIKA.FDB")));
    }
    dm.reset();
    EXPECT_TRUE(QFileInfo(home.filePath(QStringLiteral(".local/share/dorvika/yedekler"))).isDir());
    // The config folder's database list names only that database.
    EXPECT_EQ(readDatabaseList(home.filePath(QStringLiteral(".config/dorvika"))),
              QStringList{home.filePath(QStringLiteral(".local/share/dorvika/DORVIKA.FDB"))});

    boxes.clear();
    {
        auto main = loggedInMain();
        // The second start finds the database already listed and shows no box.
        EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().join("|").toStdString();
    }
    dm.reset();
    for (const QString &f : programFiles)
        EXPECT_FALSE(QFileInfo::exists(exeDir + "/" + f)) << f.toStdString();
    // Each variable is unset if it had no value before, otherwise set back to its old value.
    for (const auto &[name, old] : {std::pair{"XDG_CONFIG_HOME", oldConfig}, std::pair{"XDG_DATA_HOME", oldData}})
        old.isEmpty() ? qunsetenv(name) : qputenv(name, old);
}

// Installed: the user's edited copy of a template is the one read, and saving one loaded from an
// installed folder goes to the user's data folder; a file the user chose elsewhere stays put.
TEST_F(Login, InstalledTemplatesAreReadOnlyAndTheUsersCopyWins)
{
    QTemporaryDir home;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("share"))));
    platform::setProgramDir(QString());
    const QString exe = QCoreApplication::applicationDirPath();
    const QString user = home.filePath(QStringLiteral("share/dorvika/rapor/F_Satis.fr3"));

    // An empty user copy of the template is enough for templateFile to prefer it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(user).absolutePath()));
    QFile copy(user);
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.close();
    EXPECT_EQ(platform::templateFile(QStringLiteral("F_Satis.fr3")), user);

    // A template loaded from either installed folder is saved into the user's copy. A user copy is
    // saved in place, and a file from elsewhere stays where it was.
    const struct {
        QString loaded, saved;
    } cases[] = {
        {QDir::cleanPath(exe + "/../share/dorvika/rapor/F_Satis.fr3"), user},
        {exe + "/rapor/F_Satis.fr3", user},
        {user, user},
        {home.filePath("masaustu/benim.fr3"), home.filePath("masaustu/benim.fr3")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::templateSavePath(c.loaded), c.saved) << c.loaded.toStdString();
    oldData.isEmpty() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", oldData);
}
