#include "platform/ui/TurkishCapitalI.h"

#include <QLineEdit>

namespace ui {

void TurkishCapitalI::install(QLineEdit *edit)
{
    edit->setValidator(new TurkishCapitalI(edit));
}

TurkishCapitalI::TurkishCapitalI(QObject *parent) : QValidator(parent)
{
}

QValidator::State TurkishCapitalI::validate(QString &input, int &) const
{
    // One letter for one: the cursor stays where it is.
    input.replace(QChar(u'i'), QChar(u'İ')).replace(QChar(u'ı'), QChar(u'I'));
    return Acceptable;
}

} // namespace ui
