/*
 * Validator that rewrites a line edit's text in place: upper() applies full Turkish upper-casing
 * or only the two i's, depending on the mode fixed at construction. validate() applies it and
 * moves the cursor when the length changes, and fixup() applies it without a cursor.
 */
#include "platform/ui/TurkishUpperCase.h"

#include <QLineEdit>

namespace ui {

TurkishUpperCase::TurkishUpperCase(QObject *parent, Mode mode)
    : QValidator(parent), m_mode(mode)
{
}

void TurkishUpperCase::install(QLineEdit *edit, Mode mode)
{
    edit->setValidator(new TurkishUpperCase(edit, mode));
}

QString TurkishUpperCase::upper(const QString &text) const
{
    if (m_mode == AllLetters)
        return turkishUpper(text);
    QString s = text;
    return s.replace(QChar(u'i'), QChar(u'İ')).replace(QChar(u'ı'), QChar(u'I'));
}

QValidator::State TurkishUpperCase::validate(QString &input, int &pos) const
{
    const QString u = upper(input);
    if (u != input) {
        // A few letters grow when upper-cased (ß -> SS); keep the cursor after the same text.
        if (u.size() != input.size())
            pos = int(upper(input.left(pos)).size());
        input = u;
    }
    return Acceptable;
}

void TurkishUpperCase::fixup(QString &input) const
{
    input = upper(input);
}

} // namespace ui
