/*
 * Sends every message box through responder(): the installed MsgResponder, or else a static one
 * that shows a modal QMessageBox. The helpers fix caption, icon, buttons and default button;
 * confirm and stop turn the answer into a thrown ds::Abort that ends the caller's operation.
 * setResponder swaps the installed pointer and returns the old one, so a test can put it back.
 */
#include "platform/ui/Msg.h"

#include "platform/dataset/Abort.h"

#include <QApplication>

#include <utility>

namespace ui {

namespace {

class ModalBoxResponder final : public MsgResponder {
public:
    QMessageBox::StandardButton respond(const MsgBox &box) override
    {
        // The active modal dialog, else the active window, so the box sits over whatever is in
        // front; with neither it has no parent.
        QWidget *parent = QApplication::activeModalWidget();
        if (!parent)
            parent = QApplication::activeWindow();
        // Texts may break lines with a lone carriage return, as the program's messages do.
        QString text = box.text;
        // "\r\n" is replaced first so it becomes one break, not two: "a\r\nb\rc" gives "a\nb\nc".
        text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QMessageBox mb(box.icon, box.caption, text, box.buttons, parent);
        // NoButton leaves the choice of default button to QMessageBox.
        if (box.defaultButton != QMessageBox::NoButton)
            mb.setDefaultButton(box.defaultButton);
        if (!box.detail.isEmpty())
            mb.setDetailedText(box.detail);
        mb.exec();
        return mb.standardButton(mb.clickedButton());
    }
};

MsgResponder *&currentResponder()
{
    // Shared by setResponder and responder(); nullptr selects the modal boxes.
    static MsgResponder *responder = nullptr;
    return responder;
}

MsgResponder &responder()
{
    static ModalBoxResponder modal;
    MsgResponder *current = currentResponder();
    return current ? *current : modal;
}

} // namespace

MsgResponder *Msg::setResponder(MsgResponder *responder)
{
    // The old pointer is returned, so a test can install a scripted responder and restore the
    // previous one afterwards.
    return std::exchange(currentResponder(), responder);
}

QMessageBox::StandardButton Msg::show(const QString &text, const QString &caption, QMessageBox::Icon icon,
                                      QMessageBox::StandardButtons buttons,
                                      QMessageBox::StandardButton defaultButton, const QString &detail)
{
    return responder().respond(MsgBox{text, caption, icon, buttons, defaultButton, detail});
}

void Msg::info(const QString &text)
{
    show(text, QString(), QMessageBox::NoIcon, QMessageBox::Ok);
}

bool Msg::ask(const QString &text)
{
    return show(text, QStringLiteral("Soru"), QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

bool Msg::askBeforeLoss(const QString &text)
{
    return show(text, QStringLiteral("Soru"), QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
                QMessageBox::No)
        == QMessageBox::Yes;
}

void Msg::confirm(const QString &text)
{
    // Any answer but Yes, including the default No, throws.
    if (!askBeforeLoss(text))
        throw ds::Abort{};
}

void Msg::stop(const QString &text)
{
    info(text);
    throw ds::Abort{};
}

void Msg::error(const QString &text, const QString &detail)
{
    // The same as show() with the error box's fixed caption, icon and button.
    responder().respond(MsgBox{text, QStringLiteral("Hata"), QMessageBox::Critical, QMessageBox::Ok, QMessageBox::NoButton, detail});
}

} // namespace ui
