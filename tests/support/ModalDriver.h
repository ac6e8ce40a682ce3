#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

// Drives the modal windows that the code under test opens, from inside their own event loops.
// Make the driver, then run the code: each new modal window, in order, is handed to the next
// action, which finds its children by object name, clicks with QTest and closes it.
//
//     ModalDriver driver([](QWidget *modal) { QTest::mouseClick(child<QPushButton>(modal, "bTamam"), Qt::LeftButton); });
//     window.bEkleClick();
//
// For a modal window opened from inside another one, make the second driver inside the first
// action, before the click that opens it. The test fails, instead of hanging, when a modal window
// does not come within the timeout, when an action leaves its window open that long, or when the
// driver goes while actions are still waiting.
class ModalDriver : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void(QWidget *modal)>;

    explicit ModalDriver(Action action, int timeoutMs = 5000);
    ~ModalDriver() override;

    // Acts on the modal window that comes after the previous one.
    ModalDriver &then(Action action);
    bool done() const { return m_next == m_actions.size(); }

private:
    void poll();

    std::vector<Action> m_actions;
    std::size_t m_next = 0;
    int m_timeoutMs;
    QDeadlineTimer m_deadline;
    QPointer<QWidget> m_current;  // the modal window last seen (the one open at the start, then ours)
    bool m_currentIsOurs = false;
    QTimer m_timer;
};

// The named child of the modal window (or any widget), failing the test when it is missing.
template <class T = QWidget>
T *child(QWidget *parent, const char *objectName);

void reportMissingChild(QWidget *parent, const char *objectName);

template <class T>
T *child(QWidget *parent, const char *objectName)
{
    T *found = parent ? parent->findChild<T *>(QString::fromUtf8(objectName)) : nullptr;
    if (!found)
        reportMissingChild(parent, objectName);
    return found;
}
