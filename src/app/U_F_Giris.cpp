#include "app/U_F_Giris.h"
#include "ui_U_F_Giris.h"

#include "app/Pictures.h"
#include "data/Backup.h"
#include "data/Baglanti.h"
#include "data/Kurulum.h"
#include "data/Upgrade.h"
#include "data/U_DB.h"
#include "platform/db/DbError.h"
#include "platform/ui/Msg.h"
#include "platform/ProgramDir.h"


#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

using ui::Msg;

TF_Giris::TF_Giris(QWidget *parent) : ui::Window(parent), ui(std::make_unique<Ui::F_Giris>())
{
    ui->setupUi(this);
    // No title-bar buttons: the window is left through its own buttons only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ui->Image1->setPixmap(Pictures::login());
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    ui->cxDBCheckBox7->bind(dataModule().settings().Ds_T_Ayar(), QStringLiteral("KULLANICI_HATIRLA"));

    wire({{ui->bGiris, call(&TF_Giris::bGirisClick)},
          {ui->bCikis, call(&TF_Giris::bCikisClick)},
          {ui->cxDBCheckBox7, call(&TF_Giris::cxDBCheckBox7Click)}});
    // Enter in the user name or password box logs in; so does Enter on "&Giriş" itself, where
    // a remembered login puts the focus.
    onKey({ui->eKullanici, ui->eSifre, ui->bGiris}, Qt::Key_Return, [this] { ui->bGiris->click(); });
    connect(ui->eSifre, &QLineEdit::textEdited, this, [this] { m_sifreTouched = true; });

    loadDatabaseList();
}

TF_Giris::~TF_Giris() = default;

void TF_Giris::reject()
{
}

void TF_Giris::loadDatabaseList()
{
    // An installed program's first start makes its database in the user's folders, once.
    try {
        if (const QString made = dorvika::setUpUserFolders(); !made.isEmpty())
            Msg::info(made);
    } catch (const db::DbError &e) {
        Msg::error(QStringLiteral("Veritabanı oluşturulamadı."), e.message());
    }
    const QStringList lines = readDatabaseList(platform::programDir());
    ui->comDataBase->addItems(lines);
    ui->comDataBase->setCurrentText(lines.value(0));
    if (connectDatabase())
        prepareLogin();
}

bool TF_Giris::connectDatabase()
{
    try {
        const QString path = ui->comDataBase->currentText().trimmed();
        if (path.isEmpty())
            throw db::DbError(QStringLiteral("database.txt dosyası yok ya da boş; programın yanındaki database.txt "
                                             "dosyasına veritabanının yolunu yazın."));
        db::ConnectParams params = readConnectionSettings(platform::programDir());
        params.database = path;
        if (!prepareDatabase(params))
            return false;
        dataModule().connectTo(params);
        dataModule().settings().T_Ayar()->open();
        dataModule().settings().Q_Kullanici()->open();
        QString tillWarning;
        dataModule().settings().setTillName(tillNameFor(platform::programDir(), params.database, &tillWarning));
        warnAboutUnsafeSetup(params, tillWarning);
        return true;
    } catch (const db::DbError &e) {
        // The user may pick another database from the box and try again, or leave. Firebird's own
        // reason (a wrong user, a missing file, a bad character set) goes to the box's details.
        const QString path = ui->comDataBase->currentText().trimmed();
        if (e.gdsCodes().empty())  // our own words already
            Msg::error(e.message());
        else if (e.isFileInUse())
            Msg::error(QStringLiteral("\"%1\" veritabanı açılamadı: dosya başka bir programda açık; o programı kapatın "
                                      "ya da birden çok kasa için veritabanını bir Firebird sunucusundan açın.")
                           .arg(path),
                       e.message());
        else
            Msg::error(QStringLiteral("\"%1\" veritabanı açılamadı; database.txt dosyasındaki yolu denetleyin ya da "
                                      "listeden başka bir veritabanı seçip yeniden deneyin.")
                           .arg(path),
                       e.message());
        ui->comDataBase->setFocus();
        return false;
    }
}

// An older database is backed up and upgraded before it is used, after the user is told; one the
// program must not use (newer, unknown, or others attached while it needs an upgrade) is
// refused with its own explanation and left as it is.
bool TF_Giris::prepareDatabase(const db::ConnectParams &params)
{
    try {
        const QString title = windowTitle();
        dataModule().prepareDatabase(params, dorvika::readBackupSettings(platform::programDir()),
                            [](const QString &text) { Msg::info(text); },
                            [this](const QString &what) {
                                setWindowTitle(QStringLiteral("Veritabanı güncelleniyor: ") + what);
                                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                            });
        setWindowTitle(title);
        return true;
    } catch (const dorvika::SchemaRefused &e) {
        Msg::show(e.message(), QStringLiteral("Soru"), QMessageBox::Critical, QMessageBox::Ok);
        ui->comDataBase->setFocus();
        return false;
    }
}

// Said once per run, at connection: the program works, but the data is not safe as it stands.
void TF_Giris::warnAboutUnsafeSetup(const db::ConnectParams &params, const QString &tillWarning)
{
    QStringList warnings;
    if (!tillWarning.isEmpty())
        warnings << tillWarning;
    if (const QString w = protectConnectionSettings(platform::programDir()); !w.isEmpty())
        warnings << w;
    if (usesPublicDefaultPassword(params))
        warnings << publicDefaultPasswordWarning();
    if (db::folderWritableByOthers(params.database))
        warnings << db::folderWritableWarning(params.database);
    if (!warnings.isEmpty())
        Msg::show(warnings.join(QStringLiteral("\n\n")), QStringLiteral("Uyarı"), QMessageBox::Warning, QMessageBox::Ok);
}

// Fills the boxes from the remembered login, or wipes it.
void TF_Giris::prepareLogin()
{
    if (const auto remembered = dataModule().settings().rememberedLogin()) {
        ui->eKullanici->setText(remembered->name);
        // The box holds the remembered token, which logs in only while it is left as it is.
        m_token = remembered->token;
        ui->eSifre->setText(m_token);
        m_sifreTouched = false;
        ui->bGiris->setFocus();
    } else {
        m_token.clear();
        ui->eKullanici->setFocus();
    }
}

void TF_Giris::bGirisClick()
{
    if (!dataModule().connection().isOpen()) {
        if (!connectDatabase())
            return;
        prepareLogin();
        if (!m_token.isEmpty())
            return;  // the remembered user is in the boxes now; one more press logs in
    }
    dataModule().settings().logIn(ui->eKullanici->text(), ui->eSifre->text(), !m_token.isEmpty() && !m_sifreTouched,
              ui->cxDBCheckBox7->isChecked());
    accept();
}

void TF_Giris::bCikisClick()
{
    done(QDialog::Rejected);
}

void TF_Giris::cxDBCheckBox7Click()
{
    if (ui->cxDBCheckBox7->isChecked())
        return;
    // Unticked: the remembered token stops working at once, not only at the next login.
    dataModule().settings().forgetLoginToken();
    if (!m_token.isEmpty() && !m_sifreTouched)
        ui->eSifre->clear();
    m_token.clear();
    Msg::info(QStringLiteral("Varsayılan Kullanıcı ve Şifre : Kullanıcı : Admin ; Şifre : 6194 "
                                 "Lütfen not alın bana sormayın!"));
}
