#pragma once

#include "QtPrinters.h"

#include "platform/ui/Msg.h"

#include <QStringList>

#include <deque>
#include <ostream>
#include <vector>

// Stands in for the message boxes while it lives: records every box and answers it without
// showing anything. A box with one button is answered with that button; a box that offers a
// choice takes the next scripted answer. A choice nobody scripted, a scripted answer the box
// does not offer, or answers left over at the end fail the running test.
class ScriptedResponder final : public ui::MsgResponder {
public:
    ScriptedResponder();
    ~ScriptedResponder() override;
    ScriptedResponder(const ScriptedResponder &) = delete;
    ScriptedResponder &operator=(const ScriptedResponder &) = delete;

    // Queues the answer to the next box that offers a choice.
    ScriptedResponder &answer(QMessageBox::StandardButton button);

    const std::vector<ui::MsgBox> &boxes() const { return m_boxes; }
    QStringList texts() const;
    void clear() { m_boxes.clear(); }

    QMessageBox::StandardButton respond(const ui::MsgBox &box) override;

private:
    ui::MsgResponder *m_previous;
    std::deque<QMessageBox::StandardButton> m_answers;
    std::vector<ui::MsgBox> m_boxes;
};

namespace ui {
// Readable boxes in test failures.
void PrintTo(const MsgBox &box, std::ostream *os);
} // namespace ui
