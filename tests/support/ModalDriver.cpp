/*
 * Drives modal windows by polling every 10 ms for a new active modal widget, handing each one to
 * the next queued action and then watching it until it closes. One deadline timer covers both the
 * wait for a window and the time a window stays open after its action. It is reset after every
 * action and when then() restarts a stopped driver. Every way it can give up is reported as a
 * gtest failure, so a test fails rather than hanging.
 */
#include "ModalDriver.h"

#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>

ModalDriver::ModalDriver(Action action, int timeoutMs)
    : m_timeoutMs(timeoutMs), m_deadline(timeoutMs), m_current(QApplication::activeModalWidget())
{
    m_actions.push_back(std::move(action));
    // Polling rather than waiting for a signal: a modal window announces nothing when it opens.
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
    m_timer.start();
}

ModalDriver::~ModalDriver()
{
    if (!done())
        ADD_FAILURE() << "modal window " << m_next + 1 << " of " << m_actions.size() << " never came";
}

ModalDriver &ModalDriver::then(Action action)
{
    m_actions.push_back(std::move(action));
    // A driver that already finished has stopped its timer; queuing another action restarts
    // polling with a full timeout. While it is still polling, the running deadline is kept.
    if (!m_timer.isActive()) {
        m_deadline.setRemainingTime(m_timeoutMs);
        m_timer.start();
    }
    return *this;
}

void ModalDriver::poll()
{
    // The QPointer becomes null when the window is deleted; a hidden window is also treated as
    // gone, so the next modal window can be picked up.
    if (m_current && !m_current->isVisible())
        m_current = nullptr;

    // While the window we acted on is still open, no further action runs. After reject or close it
    // turns invisible and is let go on the next poll.
    if (m_current && m_currentIsOurs) {
        if (m_deadline.hasExpired()) {
            ADD_FAILURE() << "modal window " << m_current->metaObject()->className() << " \""
                          << m_current->objectName().toStdString() << "\" left open; closing it";
            if (auto *dialog = qobject_cast<QDialog *>(m_current.data()))
                dialog->reject();
            else
                m_current->close();
        }
        return;
    }
    if (done()) {
        m_timer.stop();
        return;
    }

    QWidget *modal = QApplication::activeModalWidget();
    // A window that is still reported as the active modal widget is not handed out a second time.
    if (modal && modal != m_current) {
        m_current = modal;
        m_currentIsOurs = true;
        const Action action = m_actions[m_next++];
        m_timer.stop();  // the action may open nested event loops; don't re-enter
        action(modal);
        // The deadline restarts after the action returns, so the timeout measures how long the
        // window stays open after its action.
        m_deadline.setRemainingTime(m_timeoutMs);
        m_timer.start();
        return;
    }
    if (m_deadline.hasExpired()) {
        ADD_FAILURE() << "no modal window came within " << m_timeoutMs << " ms";
        m_timer.stop();
        // Marking every action as used makes done() true, so the destructor does not report the
        // same miss a second time.
        m_next = m_actions.size();  // reported once, here
    }
}

void reportMissingChild(QWidget *parent, const char *objectName)
{
    ADD_FAILURE() << "no child \"" << objectName << "\" in "
                  << (parent ? parent->metaObject()->className() : "a null widget");
}
