/*
 * Feeds key presses of one window through a time test before any widget sees them. The constructor
 * puts the object in front of every event of the application; eventFilter keeps only key and mouse
 * presses aimed at widgets of `m_window`, and either lets them pass, holds a copy in `m_held`, or
 * hands a finished code to `m_scanned`. Held keys leave through `release`, which the single-shot
 * timer, a mouse press, an untimed key or a late key call. `m_releasing` is set while held or
 * redirected keys are sent again, so the filter lets its own sends through.
 */
#include "retail/ScanBurst.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <utility>

ScanBurst::ScanBurst(QWidget *window, std::function<void(const QString &)> scanned,
                     std::function<void(const QString &)> unfinished)
    : QObject(window), m_window(window), m_scanned(std::move(scanned)), m_unfinished(std::move(unfinished))
{
    // Each held key restarts it, so it fires kHold ms after the last key of a run, never in the
    // middle of one.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ScanBurst::release);
    // Keys go to whichever control has the focus; only the application sees them all first.
    qApp->installEventFilter(this);
}

ScanBurst::~ScanBurst()
{
    qApp->removeEventFilter(this);
}

QString ScanBurst::heldText() const
{
    QString text;
    for (const Held &h : m_held)
        text += h.event->text();
    return text;
}

void ScanBurst::hold(QObject *receiver, QKeyEvent *event)
{
    // The filtered event belongs to its dispatch and is gone once the filter returns, so only a
    // copy can be kept and sent later.
    m_held.push_back(Held{receiver, std::unique_ptr<QKeyEvent>(event->clone())});
    m_last = event->timestamp();
    m_timer.start(kHold);
}

void ScanBurst::release()
{
    m_timer.stop();
    if (m_held.empty())
        return;
    // The list is emptied before any callback or send runs, so a release reached again from inside
    // them finds nothing left to send.
    std::vector<Held> held = std::exchange(m_held, {});
    // Example: "123" held and no Enter goes to `unfinished` as one text and none of its keys reach
    // a widget; "12" is delivered key by key.
    if (int(held.size()) >= kMinCode && m_unfinished) {
        QString text;
        for (const Held &h : held)
            text += h.event->text();
        m_unfinished(text);
        return;
    }
    m_releasing = true;
    for (Held &h : held)
        if (h.receiver)
            QCoreApplication::sendEvent(h.receiver, h.event.get());
    m_releasing = false;
}

// The held keys go first; they may have moved the focus (a key that opened a cell's editor), and
// the key that follows goes where the focus is now, as the window system would have sent it.
bool ScanBurst::releaseBefore(QObject *watched, QKeyEvent *key)
{
    if (m_held.empty())
        return false;
    release();
    QWidget *focus = QApplication::focusWidget();
    // With the focus unchanged, or gone, or in another window, false lets the original key go on
    // to `watched` as usual.
    if (!focus || focus == watched || focus->window() != m_window)
        return false;
    const std::unique_ptr<QKeyEvent> copy(key->clone());
    m_releasing = true;
    QCoreApplication::sendEvent(focus, copy.get());
    m_releasing = false;
    return true;
}

bool ScanBurst::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (m_releasing || (type != QEvent::KeyPress && type != QEvent::MouseButtonPress) || !watched->isWidgetType()
        || static_cast<QWidget *>(watched)->window() != m_window)
        return false;
    if (type == QEvent::MouseButtonPress) {
        emit input(0);
        release();
        return false;
    }
    auto *key = static_cast<QKeyEvent *>(event);
    emit input(key->key());
    const ulong at = key->timestamp();
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const QString text = key->text();
    const bool printable = text.size() == 1 && text[0].isPrint();
    const bool timed = at != 0 && !key->isAutoRepeat()
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!timed || (!printable && !enter))
        return releaseBefore(watched, key);
    // Example: last held at 1000 ms, a key at 1015 ms follows (gap 15); one at 1030 ms does not
    // (gap 30). `at >= m_last` keeps the unsigned subtraction from wrapping.
    const bool follows = !m_held.empty() && at >= m_last && at - m_last <= kMaxGap;
    if (enter) {
        if (follows && int(m_held.size()) >= kMinCode) {
            const QString code = heldText();
            m_held.clear();
            m_timer.stop();
            m_scanned(code);
            return true;
        }
        return releaseBefore(watched, key);
    }
    // A key after a pause first lets the earlier held keys go, then opens a new run with itself.
    if (!follows)
        release();
    hold(watched, key);
    return true;
}
