#include "platform/ui/TurkishUpperCase.h"

#include <QLineEdit>

namespace ui {

TurkishUpperCase::TurkishUpperCase(QObject *parent)
    : QValidator(parent)
{
}

void TurkishUpperCase::install(QLineEdit *edit)
{
    edit->setValidator(new TurkishUpperCase(edit));
}

QValidator::State TurkishUpperCase::validate(QString &input, int &pos) const
{
    const QString upper = turkishUpper(input);
    if (upper != input) {
        // A few letters grow when upper-cased (ß -> SS); keep the cursor after the same text.
        if (upper.size() != input.size())
            pos = int(turkishUpper(input.left(pos)).size());
        input = upper;
    }
    return Acceptable;
}

void TurkishUpperCase::fixup(QString &input) const
{
    input = turkishUpper(input);
}

} // namespace ui
