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
// In OnlyI mode only the two i's become capitals (i -> İ, ı -> I) and every other letter stays as
// typed: for boxes whose text is mostly upper case but not wholly so.
class TurkishUpperCase : public QValidator {
    Q_OBJECT
public:
    enum Mode { AllLetters, OnlyI };

    // Sets a TurkishUpperCase as the edit's validator (owned by the edit).
    static void install(QLineEdit *edit, Mode mode = AllLetters);

    explicit TurkishUpperCase(QObject *parent = nullptr, Mode mode = AllLetters);

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    QString upper(const QString &text) const;
    Mode m_mode;
};

} // namespace ui
