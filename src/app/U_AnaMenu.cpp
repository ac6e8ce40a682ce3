/*
 * The main window. The constructor builds a two-column grid of fixed-size buttons beside a teal
 * notice, plus the report and parameter menus. It routes every button and menu item to its handler
 * through one guarded wrapper, and runs the login before it returns. Each handler opens one window
 * modally. After a successful login, logInAndStart opens the company query and starts the daily
 * backup, whose state signal drives a status-line label. At exit, closeDataAndBackUp waits for the
 * backup, shuts the data module down and takes the exit backup unless a restore switched the
 * database.
 */
#include "app/U_AnaMenu.h"

#include "app/Pictures.h"
#include "app/U_F_Giris.h"
#include "app/U_F_Kullanici.h"
#include "app/U_F_Yardim.h"
#include "app/U_F_Yedekler.h"
#include "app/U_L_Ayar.h"
#include "data/Backup.h"
#include "data/U_DB.h"
#include "documents/U_L_Cari.h"
#include "documents/U_L_Stok_Cikis.h"
#include "documents/U_L_Stok_Giris.h"
#include "platform/ui/Application.h"
#include "platform/ProgramDir.h"
#include "platform/ui/Window.h"
#include "reports/U_R_SatisAnaliz.h"
#include "reports/U_R_Stok.h"
#include "retail/U_L_Perakende.h"
#include "stock/U_L_Birim.h"
#include "stock/U_L_Grubu.h"
#include "stock/U_L_Stok.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>

TAnaMenu::TAnaMenu(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("AnaMenu"));
    setWindowTitle(QStringLiteral("Dorvika Free SQL V5.0 [Yazılım Ücretsizdir]"));
    QFont f(QStringLiteral("Tahoma"));
    f.setBold(true);
    setFont(f);

    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    pDugmeler = new QWidget(central);
    pDugmeler->setObjectName(QStringLiteral("pDugmeler"));
    auto *grid = new QGridLayout(pDugmeler);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);
    // The buttons are made in any order; their places in the grid come from the order array below.
    bStokListesi = toolButton("bStokListesi", QStringLiteral("STOK LİSTESİ"), 0);
    bPerakendeSatis = toolButton("bPerakendeSatis", QStringLiteral("PERAKENDE SATIŞ"), 3);
    bStokGiris = toolButton("bStokGiris", QStringLiteral("STOK GİRİŞ [ALIŞ]"), 1);
    bStokCikis = toolButton("bStokCikis", QStringLiteral("STOK ÇIKIŞ [SATIŞ]"), 2);
    bRapor = toolButton("bRapor", QStringLiteral("RAPOR"), 4);
    bParametreler = toolButton("bParametreler", QStringLiteral("PARAMETRELER"), 5);
    bYardim = toolButton("bYardim", QStringLiteral("Yardım"), 8);
    bCikis = toolButton("bCikis", QStringLiteral("ÇIKIŞ"), 7);
    const QToolButton *order[] = {bStokListesi, bPerakendeSatis, bStokGiris, bStokCikis,
                                  bRapor, bParametreler, bYardim, bCikis};
    // Places the buttons two per row: i=0 and 1 go to row 0, columns 0 and 1; i=6 (bYardim) and 7
    // (bCikis) go to row 3.
    for (int i = 0; i < 8; ++i)
        grid->addWidget(const_cast<QToolButton *>(order[i]), i / 2, i % 2);
    // Row 4 lies below the last button; stretching it keeps the four button rows packed at the top
    // of a taller window.
    grid->setRowStretch(4, 1);
    row->addWidget(pDugmeler);

    lTanitim = new QLabel(central);
    lTanitim->setObjectName(QStringLiteral("lTanitim"));
    lTanitim->setAlignment(Qt::AlignCenter);
    lTanitim->setWordWrap(true);
    lTanitim->setStyleSheet(QStringLiteral("background-color: teal; color: white; font: bold 14pt \"Tahoma\";"));
    lTanitim->setText(QStringLiteral("Dorvika Free ücretsiz bir yazılımdır; satılamaz. "
                                     "Kaynağı belirtilerek serbestçe dağıtılabilir."));
    // A stretch factor of 1 gives the notice all the width that the fixed-size button panel
    // leaves.
    row->addWidget(lTanitim, 1);
    setCentralWidget(central);

    mRapor = new QMenu(this);
    mRapor->setObjectName(QStringLiteral("mRapor"));
    poStokRaporu = mRapor->addAction(QStringLiteral("Stok Raporu"));
    poStokRaporu->setObjectName(QStringLiteral("poStokRaporu"));
    poSatisAnaliz = mRapor->addAction(QStringLiteral("Satış Analiz"));
    poSatisAnaliz->setObjectName(QStringLiteral("poSatisAnaliz"));

    mParametreler = new QMenu(this);
    mParametreler->setObjectName(QStringLiteral("mParametreler"));
    poAyar = mParametreler->addAction(QStringLiteral("Ayarlar"));
    poAyar->setObjectName(QStringLiteral("poAyar"));
    // Beside the settings, for whoever may change them.
    poYedekler = mParametreler->addAction(QStringLiteral("Yedekler / Geri Yükle"));
    poYedekler->setObjectName(QStringLiteral("poYedekler"));
    poAyirici = mParametreler->addSeparator();
    poAyirici->setObjectName(QStringLiteral("poAyirici"));
    poCariTanimlari = mParametreler->addAction(QStringLiteral("Cari Tanımlar"));
    poCariTanimlari->setObjectName(QStringLiteral("poCariTanimlari"));
    poBirimTanimlari = mParametreler->addAction(QStringLiteral("Birim Tanımları"));
    poBirimTanimlari->setObjectName(QStringLiteral("poBirimTanimlari"));
    poGrupTanimlari = mParametreler->addAction(QStringLiteral("Grup Tanımları"));
    poGrupTanimlari->setObjectName(QStringLiteral("poGrupTanimlari"));
    poKullaniciBilgileri = mParametreler->addAction(QStringLiteral("Kullanıcı Bilgileri"));
    poKullaniciBilgileri->setObjectName(QStringLiteral("poKullaniciBilgileri"));

    // "RAPOR" and "PARAMETRELER" drop their menus down (a right click on "RAPOR" too).
    bRapor->setMenu(mRapor);
    // InstantPopup opens the menu on a plain press, so these buttons need no clicked handler of
    // their own.
    bRapor->setPopupMode(QToolButton::InstantPopup);
    // With CustomContextMenu, a right click emits customContextMenuRequested; the lambda below
    // opens the same menu at that point mapped to screen coordinates.
    bRapor->setContextMenuPolicy(Qt::CustomContextMenu);
    // Every handler runs guarded: a window that fails to open shows why, and no exception
    // reaches Qt's event delivery.
    const auto on = [this](auto *sender, auto signal, void (TAnaMenu::*handler)()) {
        // Each connection captures its own member pointer by value. Because the sender and signal
        // parameters are generic, QToolButton::clicked and QAction::triggered share this one
        // helper.
        connect(sender, signal, this, [this, handler] { ui::Application::guarded([this, handler] { (this->*handler)(); }); });
    };
    connect(bRapor, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { mRapor->exec(bRapor->mapToGlobal(pos)); });
    bParametreler->setMenu(mParametreler);
    bParametreler->setPopupMode(QToolButton::InstantPopup);

    on(bYardim, &QToolButton::clicked, &TAnaMenu::bYardimClick);
    on(bCikis, &QToolButton::clicked, &TAnaMenu::bCikisClick);
    on(poAyar, &QAction::triggered, &TAnaMenu::poAyarClick);
    on(poYedekler, &QAction::triggered, &TAnaMenu::poYedeklerClick);
    on(poKullaniciBilgileri, &QAction::triggered, &TAnaMenu::poKullaniciBilgileriClick);
    on(bStokListesi, &QToolButton::clicked, &TAnaMenu::bStokListesiClick);
    on(bPerakendeSatis, &QToolButton::clicked, &TAnaMenu::bPerakendeSatisClick);
    on(poBirimTanimlari, &QAction::triggered, &TAnaMenu::poBirimTanimlariClick);
    on(poGrupTanimlari, &QAction::triggered, &TAnaMenu::poGrupTanimlariClick);
    on(poStokRaporu, &QAction::triggered, &TAnaMenu::poStokRaporuClick);
    on(poSatisAnaliz, &QAction::triggered, &TAnaMenu::poSatisAnalizClick);
    on(bStokGiris, &QToolButton::clicked, &TAnaMenu::bStokGirisClick);
    on(bStokCikis, &QToolButton::clicked, &TAnaMenu::bStokCikisClick);
    on(poCariTanimlari, &QAction::triggered, &TAnaMenu::poCariTanimlariClick);

    // The login runs inside the constructor, so the login dialog has already closed when
    // runProgram checks loggedIn(). The buttons and menus are built first, so the window exists to
    // be the dialog's parent.
    logInAndStart();
}

TAnaMenu::~TAnaMenu() = default;

QToolButton *TAnaMenu::toolButton(const char *name, const QString &caption, int picture)
{
    // Parented to pDugmeler, which must exist before toolButton is called; the constructor creates
    // it first.
    auto *b = new QToolButton(pDugmeler);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setIcon(Pictures::imageList(picture));
    b->setIconSize(QSize(96, 96));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setFixedSize(231, 102);
    QFont f(QStringLiteral("Tahoma"), 8);
    f.setBold(true);
    b->setFont(f);
    return b;
}

// The login comes first (main has made the data module); the company is opened once someone has
// logged in.
void TAnaMenu::logInAndStart()
{
    TF_Giris F_Giris(this);
    F_Giris.exec();
    // Leaving at the login returns before the label and the backup are made, so lbYedek and
    // m_backups stay null.
    m_loggedIn = F_Giris.loggedIn();
    if (!m_loggedIn)
        return;
    dataModule().settings().Q_Firma()->open();

    lbYedek = new QLabel(this);
    lbYedek->setObjectName(QStringLiteral("lbYedek"));
    statusBar()->addWidget(lbYedek, 1);
    // Takes the parameters of the connection the login made, so it must come after connecting. As
    // a child of the window, it is deleted with the window.
    m_backups = new dorvika::DailyBackup(dataModule().connection().params(), dorvika::readBackupSettings(platform::programDir()), this);
    connect(m_backups, &dorvika::DailyBackup::state, this, [this](const QString &text, bool failed) {
        lbYedek->setText(text);
        // An empty style sheet clears the red styling left by an earlier failure.
        lbYedek->setStyleSheet(failed ? QStringLiteral("color: white; background-color: #b00020; font-weight: bold;")
                                      : QString());
    });
    // Started after the connect above, so a state reported during start reaches the label.
    m_backups->start();
}

QString TAnaMenu::closeDataAndBackUp()
{
    // Null when no one logged in: nothing was opened, so there is nothing to close or back up.
    if (!m_backups)
        return {};
    // Lets a backup that is still running finish before the data module shuts down.
    m_backups->wait();
    dataModule().shutDown();
    // An empty result is what runProgram treats as nothing to log.
    if (m_switchedDatabase)
        return {};
    // atExit's text is empty when the exit backup worked; runProgram logs a non-empty result as a
    // warning.
    return m_backups->atExit();
}

void TAnaMenu::bYardimClick()
{
    ui::showModal<TForm1>(this, QStringLiteral("Mail ile Destek"));
}

void TAnaMenu::bCikisClick()
{
    close();
}

void TAnaMenu::poAyarClick()
{
    ui::showModal<TL_Ayar>(this, QStringLiteral("Ayarlar"));
}

// A restore that switched the database ends the program: the data module still works on the
// old file, which now has its dated name.
void TAnaMenu::poYedeklerClick()
{
    // A dialog on the stack: switched() is read after exec returns and before the dialog is
    // destroyed.
    TF_Yedekler window(this);
    window.exec();
    if (window.switched()) {
        m_switchedDatabase = true;
        // The flag is set before close(), because closing quits the event loop and
        // closeDataAndBackUp reads the flag afterwards.
        close();
    }
}

void TAnaMenu::poKullaniciBilgileriClick()
{
    ui::showModal<TF_Kullanici>(this);
}

void TAnaMenu::bPerakendeSatisClick()
{
    ui::showModal<TL_Perakende>(this, QStringLiteral("Perakende Satış Listesi"));
}

void TAnaMenu::bStokListesiClick()
{
    ui::showModal<TL_Stok>(this, QStringLiteral("Stok Listesi"));
}

void TAnaMenu::poBirimTanimlariClick()
{
    ui::showModal<TL_Birim>(this, QStringLiteral("Stok Birim Tanımları"));
}

void TAnaMenu::bStokGirisClick()
{
    ui::showModal<TL_Stok_Giris>(this);
}

void TAnaMenu::bStokCikisClick()
{
    ui::showModal<TL_Stok_Cikis>(this, QStringLiteral("Stok Çıkış Listesi"));
}

void TAnaMenu::poCariTanimlariClick()
{
    ui::showModal<TL_Cari>(this, QStringLiteral("Cari Liste"));
}

void TAnaMenu::poGrupTanimlariClick()
{
    ui::showModal<TL_Grubu>(this);
}

void endOnTerminationSignal(TDM &dm)
{
    // qobject_cast yields null when there is no application or it is not a ui::Application; no
    // handler is then installed.
    auto *app = qobject_cast<ui::Application *>(QCoreApplication::instance());
    if (!app)
        return;
    // dm is captured by reference, so it must outlive the handler; runProgram passes the one its
    // optional holds for the whole run.
    app->onTerminationSignal([&dm] {
        dm.shutDown();
        QCoreApplication::exit(0);
    });
}

// Closing the main window ends the program; what is pending is committed as the data module shuts down.
void TAnaMenu::closeEvent(QCloseEvent *event)
{
    // Quitting makes app.exec() in runProgram return; the window stays alive until runProgram's
    // scope ends.
    event->accept();
    qApp->quit();
}

void TAnaMenu::poStokRaporuClick()
{
    ui::showModal<TR_Stok>(this, QStringLiteral("Stok Raporu"));
}

void TAnaMenu::poSatisAnalizClick()
{
    ui::showModal<TR_SatisAnaliz>(this, QStringLiteral("Satış Analiz"));
}
