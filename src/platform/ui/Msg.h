#pragma once

#include <QMessageBox>
#include <QString>

namespace ui {

// One message box as the program asks for it: what a responder shows and a test records.
struct MsgBox {
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QString detail;  // behind the box's "details" button: a library's own text, for support

    bool operator==(const MsgBox &) const = default;
};

// Shows a box and returns the button the user pressed. Tests swap in one that answers from a script.
class MsgResponder {
public:
    virtual ~MsgResponder() = default;
    virtual QMessageBox::StandardButton respond(const MsgBox &box) = 0;
};

// Every message box of the program goes through here.
class Msg {
public:
    // A plain notice: empty caption, OK, no icon.
    static void info(const QString &text);
    // A question: caption "Soru", Yes and No, warning icon. True for Yes.
    static bool ask(const QString &text);
    // A question asked before work is discarded or deleted: as ask(), but "Hayır" is the default
    // button, so an Enter meant for something else (a scan's Enter after one Esc too many) keeps
    // the work.
    static bool askBeforeLoss(const QString &text);
    // The question whose No ends the operation, asked before work is lost, as askBeforeLoss():
    // throws ds::Abort unless answered Yes.
    static void confirm(const QString &text);
    // A notice that ends the operation: shows the text, then throws ds::Abort.
    [[noreturn]] static void stop(const QString &text);
    // The error box: caption "Hata", error icon, OK; `detail` (a library's own words) is shown
    // only on request.
    static void error(const QString &text, const QString &detail = {});
    // Any other box; `detail` as for error().
    static QMessageBox::StandardButton show(const QString &text, const QString &caption,
                                            QMessageBox::Icon icon,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                            const QString &detail = {});

    // Installs a responder (nullptr: the real modal boxes) and returns the one it replaces.
    static MsgResponder *setResponder(MsgResponder *responder);
};

} // namespace ui
