/*
 * Implements the dialog base. wire() connects buttons to guarded handlers or to reject() and
 * registers window-wide keys through KeyPreview. onKey() records bindings per control, which
 * eventFilter() matches on each key press. done() cancels, then closes, the datasets named by
 * cancelOnClose() and closeOnClose() before letting the dialog finish. accept() and reject() both
 * end in done(), so the dataset tables are handled whichever way the window leaves.
 */
#include "platform/ui/Window.h"

#include "platform/dataset/DataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/FieldBound.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Msg.h"

#include <QAbstractButton>
#include <QKeyEvent>

#include <algorithm>

namespace ui {

namespace {

// The keypad's Enter acts as Return, and the keypad flag itself does not count.
QKeyCombination normalized(QKeyCombination key)
{
    // Example: keypad Enter with Shift becomes Shift+Return, so a binding made for Return matches
    // either key.
    const Qt::Key k = key.key() == Qt::Key_Enter ? Qt::Key_Return : key.key();
    return QKeyCombination(key.keyboardModifiers() & ~Qt::KeypadModifier, k);
}

} // namespace

Window::Window(QWidget *parent) : QDialog(parent)
{
}

Window::~Window()
{
    for (const KeyBinding &b : m_keys)
        b.control->removeEventFilter(this);
}

bool Window::guarded(const std::function<void()> &action)
{
    return Application::guarded(action);
}

void Window::wire(std::initializer_list<Action> actions)
{
    for (const Action &a : actions) {
        // An empty handler (the closes constant) makes the button reject the dialog, which then
        // passes through done() like any other close.
        if (a.handler)
            connect(a.button, &QAbstractButton::clicked, this, guard(a.handler));
        else
            connect(a.button, &QAbstractButton::clicked, this, &QDialog::reject);
        // A default-constructed QKeyCombination means no key; any other key is handed to the
        // window's KeyPreview, which clicks the button.
        if (a.key != QKeyCombination())
            KeyPreview::install(this)->add(a.key, a.button);
    }
}

void Window::onKey(std::initializer_list<QWidget *> controls, QKeyCombination key, Handler handler)
{
    for (QWidget *c : controls) {
        // The filter is installed only once per control, even when the control gets several keys;
        // later bindings are just appended, and eventFilter takes the first one that matches.
        const bool watched = std::any_of(m_keys.begin(), m_keys.end(), [c](const KeyBinding &b) { return b.control == c; });
        if (!watched)
            c->installEventFilter(this);
        m_keys.push_back(KeyBinding{c, normalized(key), handler});
    }
}

void Window::bindFields(ds::DataSource *source, std::initializer_list<Binding> bindings)
{
    for (const Binding &b : bindings)
        b.editor->bind(source, QString::fromLatin1(b.field));
}

void Window::cancelOnClose(ds::DataSet *dataSet, const QString &question)
{
    m_cancels.push_back(Cancel{dataSet, question});
}

void Window::closeOnClose(ds::DataSet *dataSet)
{
    m_closes.push_back(dataSet);
}

void Window::done(int result)
{
    // Cancels and closes run as one guarded action. If anything inside ends it early, such as No
    // to a question, guarded returns false: QDialog::done is skipped, the window stays open, and
    // datasets already cancelled stay cancelled.
    const bool leave = guarded([this] {
        for (const Cancel &c : m_cancels) {
            // Only an open dataset that is still editing is cancelled; any other is skipped
            // without a question.
            if (!c.dataSet->isActive() || !c.dataSet->isEditing())
                continue;
            if (!c.question.isEmpty())
                Msg::confirm(c.question);
            c.dataSet->cancel();
        }
        for (ds::DataSet *d : m_closes)
            d->close();
    });
    if (leave)
        QDialog::done(result);
}

bool Window::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const QKeyCombination key = normalized(static_cast<QKeyEvent *>(event)->keyCombination());
        for (const KeyBinding &b : m_keys) {
            if (b.control == watched && b.key == key) {
                const Handler h = b.handler;  // the handler may close and free the window
                guarded(h);
                // Returning true keeps the key from reaching the control itself.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace ui
