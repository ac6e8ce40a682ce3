#include "app/U_F_Kullanici.h"
#include "ui_U_F_Kullanici.h"

#include "data/Sifre.h"
#include "data/U_DB.h"
#include "platform/dataset/Refusal.h"

TF_Kullanici::TF_Kullanici(QWidget *parent) : ui::Window(parent), ui(std::make_unique<Ui::F_Kullanici>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(400, 227);
    ui->DBEdit1->bind(dataModule().settings().Ds_Q_Kullanici(), QStringLiteral("ADI"));
    connect(ui->DBEdit2, &QLineEdit::textChanged, this, &TF_Kullanici::DBEdit2Change);
    wire({{ui->btnKaydet, call(&TF_Kullanici::btnKaydetClick)}, {ui->btnCikis, closes}});
    cancelOnClose(dataModule().settings().Q_Kullanici());
    openUsers();
}

TF_Kullanici::~TF_Kullanici() = default;

// The user row is the one the login found. Only a hash of the password is stored, so the
// password box starts empty and the clear-text label shows only what is typed here.
void TF_Kullanici::openUsers()
{
    dataModule().settings().Q_Kullanici()->open();
    ui->lbSifre->clear();
}

void TF_Kullanici::DBEdit2Change(const QString &text)
{
    ui->lbSifre->setText(text);
}

// Posted, not committed: the next save of any window, or leaving the program, makes it durable.
void TF_Kullanici::btnKaydetClick()
{
    ds::DataSet *users = dataModule().settings().Q_Kullanici();
    if (ui->DBEdit1->text().trimmed().isEmpty())
        throw ds::Refusal(QStringLiteral("Kullanıcı adı boş olamaz."));
    if (!users->isEditing())
        users->edit();
    const QString password = ui->DBEdit2->text();
    if (!password.isEmpty())
        users->fieldByName(QStringLiteral("SIFRE"))->setAsString(sifre::hash(password));
    users->post();
    if (!password.isEmpty())
        forgetRememberedLogin(users->fieldByName(QStringLiteral("ADI"))->asString());
    ui->DBEdit2->clear();
}

// A remembered login stood for the old password; it must not outlive it.
void TF_Kullanici::forgetRememberedLogin(const QString &user)
{
    ds::DataSet *ayar = dataModule().settings().T_Ayar();
    if (!ayar->isActive() || ayar->fieldByName(QStringLiteral("SAVE_KULLANICI_ADI"))->asString() != user)
        return;
    ayar->edit();
    ayar->fieldByName(QStringLiteral("SAVE_KULLANICI_SIFRE"))->clear();
    ayar->post();
}
