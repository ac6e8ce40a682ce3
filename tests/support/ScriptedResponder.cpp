/*
 * Answers message boxes without showing them. It installs itself as the message responder for as
 * long as it lives and puts the previous responder back afterwards. Each respond() call records
 * the box. A box with exactly one button gets that button. Any other box takes the front of the
 * queued answers, which is checked against the buttons the box offers. When no answer is queued,
 * or the queued answer is not offered, the failure is reported and a refusing button is returned,
 * so the code under test can go on.
 */
#include "ScriptedResponder.h"

#include <QMetaEnum>

#include <gtest/gtest.h>

#include <sstream>

namespace {

QMetaEnum buttonEnum()
{
    const QMetaObject &mo = QMessageBox::staticMetaObject;
    // The StandardButtons flags enumerator is what lets valueToKey and valueToKeys name buttons in
    // failure messages.
    return mo.enumerator(mo.indexOfEnumerator("StandardButtons"));
}

// The answer that turns a choice down: No, else Cancel, else the last button offered.
QMessageBox::StandardButton refusal(QMessageBox::StandardButtons buttons)
{
    // The buttons are tried in this order: Yes|No gives No, Ok|Cancel gives Cancel, and
    // Retry|Abort gives Abort.
    for (const auto b : {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Abort, QMessageBox::Close})
        if (buttons.testFlag(b))
            return b;
    // This fallback shifts one bit right at a time, from LastButton down to FirstButton, so it
    // returns the highest-valued button offered. It returns NoButton when nothing is offered.
    for (auto b = int(QMessageBox::LastButton); b >= int(QMessageBox::FirstButton); b >>= 1)
        if (buttons.testFlag(QMessageBox::StandardButton(b)))
            return QMessageBox::StandardButton(b);
    return QMessageBox::NoButton;
}

bool singleButton(QMessageBox::StandardButtons buttons)
{
    const auto bits = buttons.toInt();
    // bits & (bits - 1) clears the lowest set bit, so the result is zero only for a single flag.
    // For example, 0x400 & 0x3FF is 0. An empty set is excluded by the first test.
    return bits != 0 && (bits & (bits - 1)) == 0;
}

std::string describe(const ui::MsgBox &box)
{
    std::ostringstream os;
    ui::PrintTo(box, &os);
    return os.str();
}

} // namespace

ScriptedResponder::ScriptedResponder()
    : m_previous(ui::Msg::setResponder(this))
{
}

ScriptedResponder::~ScriptedResponder()
{
    ui::Msg::setResponder(m_previous);
    if (!m_answers.empty())
        ADD_FAILURE() << m_answers.size() << " scripted message box answer(s) never asked for";
}

ScriptedResponder &ScriptedResponder::answer(QMessageBox::StandardButton button)
{
    m_answers.push_back(button);
    return *this;
}

QStringList ScriptedResponder::texts() const
{
    QStringList list;
    for (const auto &box : m_boxes)
        list << box.text;
    return list;
}

QMessageBox::StandardButton ScriptedResponder::respond(const ui::MsgBox &box)
{
    m_boxes.push_back(box);
    // Boxes with one button never consume a scripted answer.
    if (singleButton(box.buttons))
        return QMessageBox::StandardButton(box.buttons.toInt());
    if (m_answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << describe(box);
        return refusal(box.buttons);
    }
    const auto answer = m_answers.front();
    m_answers.pop_front();
    // A wrong answer has already been removed from the queue, so it is not offered again to the
    // next box.
    if (!box.buttons.testFlag(answer)) {
        ADD_FAILURE() << "scripted answer " << buttonEnum().valueToKey(answer)
                      << " is not offered by " << describe(box);
        return refusal(box.buttons);
    }
    return answer;
}

void ui::PrintTo(const MsgBox &box, std::ostream *os)
{
    const auto icon = QMetaEnum::fromType<QMessageBox::Icon>();
    const auto button = buttonEnum();
    *os << "{text \"" << box.text.toStdString() << "\", caption \"" << box.caption.toStdString() << "\", icon "
        << icon.valueToKey(box.icon) << ", buttons " << button.valueToKeys(box.buttons.toInt()).toStdString();
    // The default button is printed only when one is set.
    if (box.defaultButton != QMessageBox::NoButton)
        *os << ", default " << button.valueToKey(box.defaultButton);
    *os << "}";
}
