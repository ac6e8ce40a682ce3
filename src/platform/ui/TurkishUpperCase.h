#pragma once

#include "platform/dataset/Format.h"

#include <QString>
#include <QValidator>

class QLineEdit;

namespace ui {

// Upper case by Turkish rules: i -> İ, ı -> I.
using ds::turkishUpper;

// Makes a line edit upper-case its text by Turkish rules as it is typed, pasted or dropped;
// the cursor stays where it was. Text put in by the program is upper-cased as well.
class TurkishUpperCase : public QValidator {
    Q_OBJECT
public:
    // Sets a TurkishUpperCase as the edit's validator (owned by the edit).
    static void install(QLineEdit *edit);

    explicit TurkishUpperCase(QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
};

} // namespace ui
