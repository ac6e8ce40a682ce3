/*
 * Keeps each window's key bindings in a child object of that window, found by a direct-child
 * lookup. preview matches a key press against the bindings of the receiver's window and runs the
 * one found; it never accepts or stops the event. Keys are normalized both when bound and when
 * pressed, so the keypad flag never keeps a binding from matching.
 */
#include "platform/ui/KeyPreview.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace ui {

namespace {

// The keypad's Enter and Delete should act like the main keyboard's.
QKeyCombination normalized(QKeyCombination key)
{
    // Only the keypad flag is dropped; the key code itself is kept.
    return QKeyCombination(key.keyboardModifiers() & ~Qt::KeypadModifier, key.key());
}

} // namespace

KeyPreview::KeyPreview(QWidget *window)
    : QObject(window)
{
}

KeyPreview *KeyPreview::install(QWidget *window)
{
    Q_ASSERT(window && window->isWindow());
    // At most one preview per window: a second install returns the first.
    if (auto *existing = window->findChild<KeyPreview *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new KeyPreview(window);
}

void KeyPreview::add(QKeyCombination key, QAbstractButton *button)
{
    auto *window = static_cast<QWidget *>(parent());
    // The QPointer makes the binding do nothing once the button is deleted; visibility is judged
    // against the window the preview belongs to.
    add(key, [window, target = QPointer<QAbstractButton>(button)] {
        if (target && target->isEnabled() && target->isVisibleTo(window))
            target->click();
    });
}

void KeyPreview::add(QKeyCombination key, std::function<void()> action)
{
    key = normalized(key);
    const auto same = [key](const Binding &b) { return b.key == key; };
    // Removing the earlier binding first keeps at most one binding per key, so the lookup in
    // preview finds the newest.
    std::erase_if(m_bindings, same);
    m_bindings.push_back(Binding{key, std::move(action)});
}

void KeyPreview::preview(QObject *receiver, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !receiver->isWidgetType())
        return;
    // The bindings of the receiver's top-level window, whichever widget in it has focus.
    QWidget *window = static_cast<QWidget *>(receiver)->window();
    const auto *self = window->findChild<KeyPreview *>(QString(), Qt::FindDirectChildrenOnly);
    if (!self)
        return;
    const QKeyCombination key = normalized(static_cast<QKeyEvent *>(event)->keyCombination());
    const auto it = std::find_if(self->m_bindings.begin(), self->m_bindings.end(),
                                 [key](const Binding &b) { return b.key == key; });
    if (it != self->m_bindings.end()) {
        const auto action = it->action;  // the action may rebind keys or free the window
        action();
    }
}

} // namespace ui
