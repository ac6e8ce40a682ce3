#pragma once

#include <QWidget>

class QAbstractButton;
class QLineEdit;

// The touch keypad of the payment and discount dialogs: large keys "1" to "9", "0", "," and
// "SİL" (named `bTus1` to `bTus9`, `bTus0`, `bTusVirgul` and `bTusSil`). A key types its
// caption at the end of the attached box, wherever the cursor is; "SİL" empties the box.
// The keys never take the focus, so a keyboard goes on typing into the box between touches.
class Keypad : public QWidget {
    Q_OBJECT
public:
    explicit Keypad(QWidget *parent = nullptr);

    void attach(QLineEdit *box);
    // The attached box's text as a number, written the Turkish way ("1.234,50"). Throws the
    // conversion error ("'1,,2' geçerli bir sayı değil") for an empty text or one that is not a number.
    double number() const;
    // Another button that types its caption like a key (the banknotes of the change dialog).
    void addKey(QAbstractButton *key);

    // Makes a button a large, bold touch key that takes no focus.
    static void makeTouchKey(QAbstractButton *key);

private:
    QLineEdit *m_box = nullptr;
};
