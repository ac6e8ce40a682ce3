/*
 * Payment dialog base: construction first has the data module check the current sale. setUp binds
 * the given form: the total label to the sale's T_GENEL_TUTAR, the keypad to the cash box, and OK
 * and exit as touch keys. Typing cash shows the result of splitPayment; OK pays the sale with the
 * typed amount and accepts.
 */
#include "retail/PaymentDialog.h"

#include "data/U_DB.h"
#include "platform/ui/DBLabel.h"
#include "platform/ui/Msg.h"
#include "retail/Keypad.h"

#include <QAbstractButton>
#include <QLineEdit>


namespace {

ds::Field *totalField()
{
    return dataModule().sale().QryPerAlt()->fieldByName(QStringLiteral("T_GENEL_TUTAR"));
}

} // namespace

PaymentDialog::PaymentDialog(QWidget *parent) : ui::Window(parent)
{
    dataModule().sale().checkSaleForPayment();
}

void PaymentDialog::setUp(const Form &form)
{
    m_form = form;
    form.total->bind(dataModule().sale().Ds_QryPerAlt(), QStringLiteral("T_GENEL_TUTAR"));
    form.keypad->attach(form.cash);
    Keypad::makeTouchKey(form.ok);
    Keypad::makeTouchKey(form.exit);
    wire({{form.ok, call(&PaymentDialog::bTamamClick)}, {form.exit, closes}});
    connect(form.cash, &QLineEdit::textChanged, this, guard(call(&PaymentDialog::eNakitChange)));
    form.cash->setFocus();
}

void PaymentDialog::eNakitChange()
{
    // The result box is cleared first, so it stays empty when the cash text is empty or number()
    // throws.
    m_form.result->clear();
    if (m_form.cash->text().isEmpty())
        return;
    const double result = resultOf(dataModule().sale().splitPayment(way(), m_form.keypad->number()));
    m_form.result->setText(totalField()->displayTextOf(result));
}

void PaymentDialog::bTamamClick()
{
    if (m_form.cash->text().isEmpty())
        ui::Msg::stop(QStringLiteral("Lütfen Nakit Tutarı giriniz !"));
    dataModule().sale().paySale(way(), m_form.keypad->number());
    accept();
}
