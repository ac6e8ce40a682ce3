#pragma once

#include "data/U_DB.h"
#include "platform/ui/Window.h"

class QAbstractButton;
class QLineEdit;
class Keypad;

namespace ui {
class DBLabel;
}

// What the cash and change dialog and the partial payment dialog share: the sale total, the cash
// box `eNakit` with its keypad, the result box `ePos` worked out from the cash as it is typed,
// "Tamam" and "Çıkış". The amount stored is the amount on screen: "Tamam" reads the cash box
// again and refuses a text that is not a number, and nothing is kept from an earlier opening.
// What is paid, and what the result box shows, is the data module's split (TDM::splitPayment).
// A closed sale is refused when the dialog opens ("Satış kapatılmış!").
class PaymentDialog : public ui::Window {
    Q_OBJECT
public:
    // Tamam: refuses an empty cash box ("Lütfen Nakit Tutarı giriniz !") and a text that is not a
    // number; then pays the sale with the cash amount (TDM::paySale, which refuses cash the way
    // cannot take with "Hata var!"), which starts the next sale, and closes.
    void bTamamClick();
    // The cash box changed: the result box shows the result for its amount, nothing for an empty
    // box; a text that is not a number empties it and shows the conversion error.
    void eNakitChange();

protected:
    explicit PaymentDialog(QWidget *parent);

    struct Form {
        ui::DBLabel *total;     // "Satış Tutarı :"
        QLineEdit *cash;        // eNakit
        QLineEdit *result;      // ePos
        Keypad *keypad;
        QAbstractButton *ok;    // "Tamam"
        QAbstractButton *exit;  // "Çıkış"
    };
    void setUp(const Form &form);

    // Each dialog's own part: how it pays, and which amount of the split the result box shows.
    virtual TDM::PaymentWay way() const = 0;
    virtual double resultOf(const TDM::PaymentSplit &split) const = 0;

private:
    Form m_form{};
};
