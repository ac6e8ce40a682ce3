#pragma once

#include <QValidator>

class QLineEdit;

namespace ui {

// Makes a line edit type the Turkish capitals for the two i's (i -> İ, ı -> I) and leaves every
// other letter as typed: for boxes whose text is mostly upper case but not wholly so.
class TurkishCapitalI : public QValidator {
    Q_OBJECT
public:
    // Sets a TurkishCapitalI as the edit's validator (owned by the edit).
    static void install(QLineEdit *edit);

    explicit TurkishCapitalI(QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;
};

} // namespace ui
