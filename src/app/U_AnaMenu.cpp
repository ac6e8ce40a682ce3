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

    ToolBar1 = new QWidget(central);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto *grid = new QGridLayout(ToolBar1);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);
    ToolButton1 = toolButton("ToolButton1", QStringLiteral("STOK LİSTESİ"), 0);
    ToolButton4 = toolButton("ToolButton4", QStringLiteral("PERAKENDE SATIŞ"), 3);
    ToolButton2 = toolButton("ToolButton2", QStringLiteral("STOK GİRİŞ [ALIŞ]"), 1);
    ToolButton3 = toolButton("ToolButton3", QStringLiteral("STOK ÇIKIŞ [SATIŞ]"), 2);
    ToolButton8 = toolButton("ToolButton8", QStringLiteral("RAPOR"), 4);
    ToolButton6 = toolButton("ToolButton6", QStringLiteral("PARAMETRELER"), 5);
    ToolButton9 = toolButton("ToolButton9", QStringLiteral("Yardım"), 8);
    ToolButton7 = toolButton("ToolButton7", QStringLiteral("ÇIKIŞ"), 7);
    const QToolButton *order[] = {ToolButton1, ToolButton4, ToolButton2, ToolButton3,
                                  ToolButton8, ToolButton6, ToolButton9, ToolButton7};
    for (int i = 0; i < 8; ++i)
        grid->addWidget(const_cast<QToolButton *>(order[i]), i / 2, i % 2);
    grid->setRowStretch(4, 1);
    row->addWidget(ToolBar1);

    Panel2 = new QLabel(central);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAlignment(Qt::AlignCenter);
    Panel2->setWordWrap(true);
    Panel2->setStyleSheet(QStringLiteral("background-color: teal; color: white; font: bold 14pt \"Tahoma\";"));
    Panel2->setText(QStringLiteral("Dorvika Free ücretsiz bir yazılımdır; satılamaz. "
                                   "Kaynağı belirtilerek serbestçe dağıtılabilir."));
    row->addWidget(Panel2, 1);
    setCentralWidget(central);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    StokEnvanterRaporu1 = PopupMenu2->addAction(QStringLiteral("Stok Raporu"));
    StokEnvanterRaporu1->setObjectName(QStringLiteral("StokEnvanterRaporu1"));
    SatAnaliz2 = PopupMenu2->addAction(QStringLiteral("Satış Analiz"));
    SatAnaliz2->setObjectName(QStringLiteral("SatAnaliz2"));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    poAyar = PopupMenu1->addAction(QStringLiteral("Ayarlar"));
    poAyar->setObjectName(QStringLiteral("poAyar"));
    // Beside the settings, for whoever may change them.
    poYedekler = PopupMenu1->addAction(QStringLiteral("Yedekler / Geri Yükle"));
    poYedekler->setObjectName(QStringLiteral("poYedekler"));
    N2 = PopupMenu1->addSeparator();
    N2->setObjectName(QStringLiteral("N2"));
    CariTanmlar1 = PopupMenu1->addAction(QStringLiteral("Cari Tanımlar"));
    CariTanmlar1->setObjectName(QStringLiteral("CariTanmlar1"));
    poBirimTanimlari = PopupMenu1->addAction(QStringLiteral("Birim Tanımları"));
    poBirimTanimlari->setObjectName(QStringLiteral("poBirimTanimlari"));
    StokGrupTanmlar1 = PopupMenu1->addAction(QStringLiteral("Grup Tanımları"));
    StokGrupTanmlar1->setObjectName(QStringLiteral("StokGrupTanmlar1"));
    KullancBilgileri1 = PopupMenu1->addAction(QStringLiteral("Kullanıcı Bilgileri"));
    KullancBilgileri1->setObjectName(QStringLiteral("KullancBilgileri1"));

    // "RAPOR" and "PARAMETRELER" drop their menus down (a right click on "RAPOR" too).
    ToolButton8->setMenu(PopupMenu2);
    ToolButton8->setPopupMode(QToolButton::InstantPopup);
    ToolButton8->setContextMenuPolicy(Qt::CustomContextMenu);
    // Every handler runs guarded: a window that fails to open shows why, and no exception
    // reaches Qt's event delivery.
    const auto on = [this](auto *sender, auto signal, void (TAnaMenu::*handler)()) {
        connect(sender, signal, this, [this, handler] { ui::Application::guarded([this, handler] { (this->*handler)(); }); });
    };
    connect(ToolButton8, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu2->exec(ToolButton8->mapToGlobal(pos)); });
    ToolButton6->setMenu(PopupMenu1);
    ToolButton6->setPopupMode(QToolButton::InstantPopup);

    on(ToolButton9, &QToolButton::clicked, &TAnaMenu::ToolButton9Click);
    on(ToolButton7, &QToolButton::clicked, &TAnaMenu::ToolButton7Click);
    on(poAyar, &QAction::triggered, &TAnaMenu::poAyarClick);
    on(poYedekler, &QAction::triggered, &TAnaMenu::poYedeklerClick);
    on(KullancBilgileri1, &QAction::triggered, &TAnaMenu::KullancBilgileri1Click);
    on(ToolButton1, &QToolButton::clicked, &TAnaMenu::ToolButton1Click);
    on(ToolButton4, &QToolButton::clicked, &TAnaMenu::ToolButton4Click);
    on(poBirimTanimlari, &QAction::triggered, &TAnaMenu::poBirimTanimlariClick);
    on(StokGrupTanmlar1, &QAction::triggered, &TAnaMenu::StokGrupTanmlar1Click);
    on(StokEnvanterRaporu1, &QAction::triggered, &TAnaMenu::StokEnvanterRaporu1Click);
    on(SatAnaliz2, &QAction::triggered, &TAnaMenu::SatAnaliz2Click);
    on(ToolButton2, &QToolButton::clicked, &TAnaMenu::ToolButton2Click);
    on(ToolButton3, &QToolButton::clicked, &TAnaMenu::ToolButton3Click);
    on(CariTanmlar1, &QAction::triggered, &TAnaMenu::CariTanmlar1Click);

    FormCreate();
}

TAnaMenu::~TAnaMenu() = default;

QToolButton *TAnaMenu::toolButton(const char *name, const QString &caption, int picture)
{
    auto *b = new QToolButton(ToolBar1);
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
void TAnaMenu::FormCreate()
{
    TF_Giris F_Giris(this);
    F_Giris.exec();
    m_loggedIn = F_Giris.loggedIn();
    if (!m_loggedIn)
        return;
    dataModule().settings().Q_Firma()->open();

    lbYedek = new QLabel(this);
    lbYedek->setObjectName(QStringLiteral("lbYedek"));
    statusBar()->addWidget(lbYedek, 1);
    m_backups = new dorvika::DailyBackup(dataModule().connection().params(), dorvika::readBackupSettings(platform::programDir()), this);
    connect(m_backups, &dorvika::DailyBackup::state, this, [this](const QString &text, bool failed) {
        lbYedek->setText(text);
        lbYedek->setStyleSheet(failed ? QStringLiteral("color: white; background-color: #b00020; font-weight: bold;")
                                      : QString());
    });
    m_backups->start();
}

QString TAnaMenu::closeDataAndBackUp()
{
    if (!m_backups)
        return {};
    m_backups->wait();
    dataModule().shutDown();
    if (m_switchedDatabase)
        return {};
    return m_backups->atExit();
}

void TAnaMenu::ToolButton9Click()
{
    ui::showModal<TForm1>(this, QStringLiteral("Mail ile Destek"));
}

void TAnaMenu::ToolButton7Click()
{
    close();
}

void TAnaMenu::poAyarClick()
{
    ui::showModal<TL_Ayar>(this, QStringLiteral("Ayalar"));
}

// A restore that switched the database ends the program: the data module still works on the
// old file, which now has its dated name.
void TAnaMenu::poYedeklerClick()
{
    TF_Yedekler window(this);
    window.exec();
    if (window.switched()) {
        m_switchedDatabase = true;
        close();
    }
}

void TAnaMenu::KullancBilgileri1Click()
{
    ui::showModal<TF_Kullanici>(this);
}

void TAnaMenu::ToolButton4Click()
{
    ui::showModal<TL_Perakende>(this, QStringLiteral("Perakente Satış Listesi"));
}

void TAnaMenu::ToolButton1Click()
{
    ui::showModal<TL_Stok>(this, QStringLiteral("Stok Listesi"));
}

void TAnaMenu::poBirimTanimlariClick()
{
    ui::showModal<TL_Birim>(this, QStringLiteral("Stok Birim Tanımları"));
}

void TAnaMenu::ToolButton2Click()
{
    ui::showModal<TL_Stok_Giris>(this);
}

void TAnaMenu::ToolButton3Click()
{
    ui::showModal<TL_Stok_Cikis>(this, QStringLiteral("Stok Çıkış Listesi"));
}

void TAnaMenu::CariTanmlar1Click()
{
    ui::showModal<TL_Cari>(this, QStringLiteral("Cari Liste"));
}

void TAnaMenu::StokGrupTanmlar1Click()
{
    ui::showModal<TL_Grubu>(this);
}

void endOnTerminationSignal(TDM &dm)
{
    auto *app = qobject_cast<ui::Application *>(QCoreApplication::instance());
    if (!app)
        return;
    app->onTerminationSignal([&dm] {
        dm.shutDown();
        QCoreApplication::exit(0);
    });
}

// Closing the main window ends the program; what is pending is committed as the data module shuts down.
void TAnaMenu::closeEvent(QCloseEvent *event)
{
    event->accept();
    qApp->quit();
}

void TAnaMenu::StokEnvanterRaporu1Click()
{
    ui::showModal<TR_Stok>(this, QStringLiteral("Stok Raporu"));
}

void TAnaMenu::SatAnaliz2Click()
{
    ui::showModal<TR_SatisAnaliz>(this, QStringLiteral("Satış Analiz"));
}
