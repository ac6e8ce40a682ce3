/*
 * Applies one discount percent to the whole current sale. The constructor refuses a sale that is
 * not open for payment before building the form, and wires both the button and Enter in the value
 * box to btnCalcClick.
 */
#include "retail/U_F_Per_Iskonto.h"
#include "ui_U_F_Per_Iskonto.h"

#include "data/U_DB.h"
#include "platform/ui/Msg.h"
#include "retail/Keypad.h"

namespace {

enum Option { Amount = 0, Percent = 1 };

} // namespace

TF_Per_Iskonto::TF_Per_Iskonto(QWidget *parent) : ui::Window(parent), ui(std::make_unique<Ui::F_Per_Iskonto>())
{
    // It runs before setupUi, so a refused sale stops the dialog before any widget is made.
    dataModule().sale().checkSaleForPayment();
    ui->setupUi(this);
    setFixedSize(sizeHint().expandedTo(size()));
    ui->rgIskontoTuru->setItems({QStringLiteral("Tutar"), QStringLiteral("Yüzde ")});
    ui->rgIskontoTuru->setItemIndex(Amount);
    ui->keypad->attach(ui->eValue);
    wire({{ui->btnCalc, call(&TF_Per_Iskonto::btnCalcClick)}});
    onKey({ui->eValue}, Qt::Key_Return, call(&TF_Per_Iskonto::btnCalcClick));
    ui->eValue->setFocus();
}

TF_Per_Iskonto::~TF_Per_Iskonto() = default;

void TF_Per_Iskonto::btnCalcClick()
{
    const double value = ui->keypad->number();
    double percent = 0;
    switch (ui->rgIskontoTuru->itemIndex()) {
    // The data module turns the money amount into a percent of the sale total as it stands now.
    case Amount: percent = dataModule().sale().saleDiscountPercent(value); break;
    case Percent: percent = value; break;
    // Reached only when neither option is chosen; the dialog stays open.
    default:
        ui::Msg::show(QStringLiteral("Lütfen bir opsiyon seçiniz!"), QStringLiteral("İskonto"), QMessageBox::NoIcon);
        return;
    }
    dataModule().sale().applySaleDiscount(percent);
    accept();
}
