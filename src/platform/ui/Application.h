#pragma once

#include "platform/db/DbError.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTranslator>

#include <exception>
#include <functional>

namespace ui {

// The program's application object: Turkish locale and Qt's Turkish texts, and the one place
// where an exception leaving an event handler ends up. ds::Abort ends the operation silently, a
// ds::Refusal after its own box; anything else is shown in the error box and the program goes on.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    ~Application() override;

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows a caught exception the way the event loop does; for code that runs outside it (start-up).
    // A refusal shows its own box, ds::Abort nothing, anything else the error box.
    static void reportError(const std::exception_ptr &error);
    // Runs an action so that no exception leaves it: a failure is reported as above. True when
    // the action ran to its end.
    static bool guarded(const std::function<void()> &action);
    // The one Turkish sentence the error box shows for a database failure of the kind, saying
    // what happened and what to do. Firebird's own text goes only into the box's details.
    static QString leadSentence(db::DbError::Kind kind);

    // Holds SIGTERM and SIGINT in the calling thread and in every thread it starts later, so
    // that they reach the program only through onTerminationSignal's handler on the event loop.
    // The program calls it first in main, before any thread exists: the database client would
    // otherwise take such a signal in a thread of its own and shut its engine down under the
    // connection the program is closing, which hangs the process (and every other embedded
    // engine on the machine waiting for its lock). A program started from here inherits the
    // held signals: it clears them in the child (sigprocmask), or SIGTERM cannot end it.
    static void holdTerminationSignals();

    // Runs the handler from the event loop, whichever window is open, once the process gets
    // SIGTERM (a plain kill, as at logout or shutdown) or SIGINT (Ctrl+C in a terminal); from
    // then on the signals are held in the calling thread too. Without a handler they keep their
    // default effect.
    void onTerminationSignal(std::function<void()> handler);

private:
    void readTerminationSignal();

    QTranslator m_qtTranslator;
    std::function<void()> m_onTerminate;
    QSocketNotifier *m_signalNotifier = nullptr;
    int m_signalFd = -1;
};

} // namespace ui
