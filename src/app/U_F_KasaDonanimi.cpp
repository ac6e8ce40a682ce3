/*
 * The till hardware settings window. It loads the receipt printer and cash drawer settings into
 * the form and adds a scale and label page that loads and saves its own file. printerOnScreen and
 * drawerOnScreen read the form back; a bad baud rate or code page throws ds::Refusal with that
 * field focused. The test button sends a slip with the form's current values through the shared
 * ReceiptPrinter, whose testDone signal reports the outcome in a label.
 */
#include "app/U_F_KasaDonanimi.h"
#include "ui_U_F_KasaDonanimi.h"

#include "platform/ProgramDir.h"
#include "platform/dataset/Refusal.h"
#include "platform/till/EscPos.h"
#include "retail/FisYazici.h"
#include "stock/TeraziEtiketAyar.h"

namespace {

// The line widths the column box offers, by index: 0 gives 32, 1 gives 42, 2 gives 48.
const int kColumns[] = {32, 42, 48};

} // namespace

TF_KasaDonanimi::TF_KasaDonanimi(QWidget *parent) : ui::Window(parent), ui(std::make_unique<Ui::F_KasaDonanimi>())
{
    ui->setupUi(this);
    wire({{ui->bTamam, call(&TF_KasaDonanimi::bTamamClick)},
          {ui->bDeneme, call(&TF_KasaDonanimi::bDenemeClick)},
          {ui->bCikis, closes}});
    connect(ui->cBaglanti, &QComboBox::currentIndexChanged, this, [this] { followKind(); });
    // The window is the connection's context, so the connection ends when the window is destroyed.
    // An empty error means the slip was sent.
    connect(&ReceiptPrinter::instance(), &ReceiptPrinter::testDone, this, [this](const QString &error) {
        ui->lDeneme->setText(error.isEmpty() ? QStringLiteral("Deneme fişi yazıcıya gönderildi.")
                                             : QStringLiteral("Deneme fişi yazdırılamadı: %1").arg(error));
    });
    showSettings(readReceiptPrinterSettings(platform::programDir()), readCashDrawerSettings(platform::programDir()));
    m_teraziEtiket = new TeraziEtiketAyar(ui->tabs);
    m_teraziEtiket->setObjectName(QStringLiteral("teraziEtiket"));
    ui->tabs->addTab(m_teraziEtiket, QStringLiteral("Terazi ve Etiket"));
    m_teraziEtiket->load(platform::programDir());
}

TF_KasaDonanimi::~TF_KasaDonanimi() = default;

QString TF_KasaDonanimi::testResult() const
{
    return ui->lDeneme->text();
}

void TF_KasaDonanimi::showSettings(const ReceiptPrinterSettings &p, const CashDrawerSettings &d)
{
    // The combo box order must match PrinterTarget::Kind's values, since the kind is cast straight
    // to and from the index.
    ui->cBaglanti->setCurrentIndex(static_cast<int>(p.target.kind));
    ui->eAygit->setText(p.target.device);
    ui->eSeriPort->setText(p.target.serialPort);
    ui->cHiz->setCurrentText(QString::number(p.target.baudRate));
    ui->eAdres->setText(p.target.host);
    ui->ePort->setValue(p.target.port);
    ui->eKuyruk->setText(p.target.queue);
    // Any width other than 32 or 48 shows as 42: a stored 40 selects index 1, so saving writes 42.
    ui->cSutun->setCurrentIndex(p.columns == 32 ? 0 : p.columns == 48 ? 2 : 1);
    ui->eKodSayfasi->setText(p.codePage);
    ui->eKodTablosu->setValue(p.codeTable);
    ui->mBaslik->setPlainText(p.shopLines.join(QLatin1Char('\n')));
    ui->eAltYazi->setText(p.footer);
    ui->cHerSatista->setChecked(p.printEachSale);
    ui->cKes->setChecked(p.cut);
    ui->cCekmece->setChecked(d.enabled);
    ui->cPin->setCurrentIndex(d.pin);
    ui->eAcikSure->setValue(d.onMs);
    ui->eKapaliSure->setValue(d.offMs);
    // setCurrentIndex emits currentIndexChanged only when the index changes, so followKind is
    // called here for an unchanged index too.
    followKind();
}

// Only the fields of the chosen connection can be typed into.
void TF_KasaDonanimi::followKind()
{
    using Kind = till::PrinterTarget::Kind;
    const auto kind = static_cast<Kind>(ui->cBaglanti->currentIndex());
    ui->eAygit->setEnabled(kind == Kind::Device);
    ui->eSeriPort->setEnabled(kind == Kind::Serial);
    ui->cHiz->setEnabled(kind == Kind::Serial);
    ui->eAdres->setEnabled(kind == Kind::Tcp);
    ui->ePort->setEnabled(kind == Kind::Tcp);
    ui->eKuyruk->setEnabled(kind == Kind::Cups);
    ui->bDeneme->setEnabled(kind != Kind::None);
}

ReceiptPrinterSettings TF_KasaDonanimi::printerOnScreen() const
{
    ReceiptPrinterSettings p;
    p.target.kind = static_cast<till::PrinterTarget::Kind>(ui->cBaglanti->currentIndex());
    p.target.device = ui->eAygit->text().trimmed();
    p.target.serialPort = ui->eSeriPort->text().trimmed();
    bool ok = false;
    p.target.baudRate = ui->cHiz->currentText().toInt(&ok);
    // Checked whatever the connection kind: "9600" gives 9600, while "" or "abc" leaves ok false
    // and is refused.
    if (!ok || p.target.baudRate <= 0) {
        ui->cHiz->setFocus();
        throw ds::Refusal(QStringLiteral("Seri port hızı bir sayı olmalı; örneğin 9600."));
    }
    p.target.host = ui->eAdres->text().trimmed();
    p.target.port = ui->ePort->value();
    p.target.queue = ui->eKuyruk->text().trimmed();
    // std::max turns an index of -1 (no choice) into 0, so the width falls back to 32.
    p.columns = kColumns[std::max(ui->cSutun->currentIndex(), 0)];
    p.codePage = ui->eKodSayfasi->text().trimmed();
    if (!till::CodePage(p.codePage).known()) {
        ui->eKodSayfasi->setFocus();
        throw ds::Refusal(QStringLiteral("\"%1\" kod sayfası bu sistemde tanınmıyor; örneğin IBM857 yazın.").arg(p.codePage));
    }
    p.codeTable = ui->eKodTablosu->value();
    // Blank lines are dropped and kept lines are trimmed: "Shop\n\n  Street " gives "Shop" and
    // "Street".
    for (const QString &line : ui->mBaslik->toPlainText().split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            p.shopLines << line.trimmed();
    p.footer = ui->eAltYazi->text().trimmed();
    p.printEachSale = ui->cHerSatista->isChecked();
    p.cut = ui->cKes->isChecked();
    return p;
}

CashDrawerSettings TF_KasaDonanimi::drawerOnScreen() const
{
    return {ui->cCekmece->isChecked(), ui->cPin->currentIndex(), ui->eAcikSure->value(), ui->eKapaliSure->value()};
}

void TF_KasaDonanimi::bDenemeClick()
{
    const ReceiptPrinterSettings printer = printerOnScreen();
    ui->lDeneme->setText(QStringLiteral("Deneme fişi gönderiliyor..."));
    // Nothing is saved: the test uses the form as it stands.
    ReceiptPrinter::instance().printTestSlip(printer, drawerOnScreen());
}

void TF_KasaDonanimi::bTamamClick()
{
    // Both are read before anything is written, so a refused printer field leaves every file
    // untouched.
    const ReceiptPrinterSettings printer = printerOnScreen();
    const CashDrawerSettings drawer = drawerOnScreen();
    // The scale and label section checks its fields before it writes anything; a refused field
    // is shown on its own page.
    try {
        m_teraziEtiket->save(platform::programDir());
    } catch (const ds::Refusal &) {
        ui->tabs->setCurrentWidget(m_teraziEtiket);
        // Rethrown for the caller to show, so the printer and drawer settings are not written.
        throw;
    }
    if (!writeReceiptPrinterSettings(platform::programDir(), printer)
        || !writeCashDrawerSettings(platform::programDir(), drawer))
        throw ds::Refusal(QStringLiteral("Kasa donanımı ayarları %1 dosyasına yazılamadı; dosyanın yazılabilir "
                                         "olduğunu denetleyin.")
                              .arg(tillHardwareSettingsFile(platform::programDir())));
    // Reached only when all three saves succeeded; any throw above leaves the window open.
    accept();
}
