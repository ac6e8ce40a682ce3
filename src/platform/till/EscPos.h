#pragma once

// ESC/POS commands for thermal receipt printers, and text in the printer's code page. Nothing
// here knows what is printed: a caller puts commands and encoded text together.

#include <QByteArray>
#include <QString>

namespace till {

namespace escpos {

enum class Align { Left = 0, Center = 1, Right = 2 };

QByteArray init();                    // ESC @: the printer's defaults, an empty buffer
QByteArray codeTable(int number);     // ESC t n: the character table the text is in
QByteArray align(Align a);            // ESC a n
QByteArray bold(bool on);             // ESC E n
QByteArray doubleHeight(bool on);     // GS ! n: twice as tall, columns unchanged
QByteArray feed(int lines);           // ESC d n
QByteArray cut();                     // GS V 66 0: feed to the cutter and cut part way
// ESC p m t1 t2: a pulse on the drawer connector's pin 2 (pin 0) or pin 5 (pin 1), on for
// `onMs` and off for `offMs` (the printer counts in steps of 2 ms, up to 510 ms).
QByteArray drawerPulse(int pin, int onMs, int offMs);

} // namespace escpos

// Text in a printer code page ("IBM857", "CP1254", "IBM437"...), through the system's iconv.
// A character the page lacks prints as '?'; a line break stays a line break.
class CodePage {
public:
    explicit CodePage(const QString &name);
    // Whether the system knows the page; an unknown one encodes every non-ASCII character as '?'.
    bool known() const { return m_known; }
    QByteArray encode(const QString &text) const;

private:
    QByteArray m_name;
    bool m_known = false;
};

// The text of a byte stream as it prints: control bytes and command arguments dropped, the
// code page's characters read back. For a look at a receipt without a printer.
QString printedText(const QByteArray &stream, const QString &codePage);

} // namespace till
