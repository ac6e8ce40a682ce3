#include "app/U_L_Ayar.h"
#include "ui_U_L_Ayar.h"

#include "data/U_DB.h"
#include "platform/ui/Refusal.h"

TL_Ayar::TL_Ayar(QWidget *parent) : ui::Window(parent), ui(std::make_unique<Ui::L_Ayar>())
{
    ui->setupUi(this);
    for (ui::DBEdit *e : findChildren<ui::DBEdit *>())
        e->bind(DM->Ds_T_Ayar, e->objectName().mid(1));  // eM_STOK_GIRIS edits M_STOK_GIRIS
    for (ui::DBCheckBox *c : findChildren<ui::DBCheckBox *>())
        c->bind(DM->Ds_T_Ayar, c->objectName().mid(1));
    ui->cBIRIM->bind(DM->Ds_T_Ayar, QStringLiteral("BIRIM"));
    ui->cBIRIM->setListSource(DM->Ds_T_Birim, QStringLiteral("BIRIM"));
    wire({{ui->BitBtn1, call(&TL_Ayar::BitBtn1Click)}, {ui->BitBtn2, closes}});
    cancelOnClose(DM->T_Ayar);
    FormCreate();
}

TL_Ayar::~TL_Ayar() = default;

void TL_Ayar::FormCreate()
{
    DM->T_Birim->open();
}

namespace {

// True when the pattern shows a number at all: an empty one gives the general form, otherwise a
// '0' or '#' must stand outside the quoted literals. "abc" would show quantities as "abc40".
bool formatsANumber(const QString &pattern)
{
    if (pattern.trimmed().isEmpty())
        return true;
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            return true;
        }
    }
    return false;
}

} // namespace

// Saving makes everything pending in the transaction durable, not only the settings.
void TL_Ayar::BitBtn1Click()
{
    if (!formatsANumber(DM->T_Ayar->fieldByName(QStringLiteral("FORMAT_MIKTAR"))->asString())) {
        ui->eFORMAT_MIKTAR->setFocus();
        throw ui::Refusal(QStringLiteral("Miktar formatı bir sayı göstermiyor; örneğin #,##0.### yazın."));
    }
    DM->save(DM->T_Ayar);
    accept();
}
