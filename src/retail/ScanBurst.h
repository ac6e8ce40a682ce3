#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;
class QWidget;

// Tells a barcode reader's keys from a person's by their timing, for one window. A reader types
// a whole code within a few milliseconds a key and ends it with Enter; nobody types that fast.
// Every key press aimed at a widget of the window, wherever the focus is, is first held back:
//   - when the next key comes within kMaxGap of the one before, the keys are a burst and are
//     kept from their widget; an Enter that ends a burst of at least kMinCode characters hands
//     the code to `scanned`, and nothing of it reaches the focused control;
//   - a key that comes later, or no key within kHold, lets the held keys go on to the widgets
//     they were meant for, in order, as if they had never been held; a burst of at least
//     kMinCode characters that ends without Enter goes to `unfinished` instead.
// Keys without a time stamp (made by the program itself) and keys with Ctrl or Alt are not
// timed: they let the held keys go first, then take their usual way.
class ScanBurst : public QObject {
    Q_OBJECT
public:
    static constexpr unsigned long kMaxGap = 20;  // ms between two keys of a reader
    static constexpr int kHold = 60;              // ms a lone key waits for a next one
    static constexpr int kMinCode = 3;

    ScanBurst(QWidget *window, std::function<void(const QString &)> scanned,
              std::function<void(const QString &)> unfinished);
    ~ScanBurst() override;

    // Lets the held keys go on now (before the window acts on something else).
    void release();

signals:
    // A key press (its key) or a mouse press (0) in the window, before it is held or delivered.
    void input(int key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QKeyEvent> event;
    };
    void hold(QObject *receiver, QKeyEvent *event);
    bool releaseBefore(QObject *watched, QKeyEvent *key);
    QString heldText() const;

    QWidget *m_window;
    std::function<void(const QString &)> m_scanned;
    std::function<void(const QString &)> m_unfinished;
    std::vector<Held> m_held;
    unsigned long m_last = 0;   // time stamp of the last held key
    bool m_releasing = false;
    QTimer m_timer;
};
