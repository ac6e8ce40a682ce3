#pragma once

#include <QApplication>
#include <QTranslator>

#include <exception>

namespace ui {

// The program's application object: Turkish locale and Qt's Turkish texts, and the one place
// where an exception leaving an event handler ends up. ds::Abort ends the operation silently;
// anything else is shown in the error box and the program goes on.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows a caught exception the way the event loop does; for code that runs outside it (start-up).
    static void reportError(const std::exception_ptr &error);

private:
    QTranslator m_qtTranslator;
};

} // namespace ui
