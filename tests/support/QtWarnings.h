#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects Qt's warnings and worse while it lives, for a test to fail on: Qt's model checks
// ("endRemoveRows: Invalid index ...") report faults that way. The headless platform's remark
// about size hints is no fault of the code under test, and the program's own log (categories
// "dorvika.*", such as a stock-sums fold that failed and was retried) is its record, not a Qt
// report. Other messages go on as before.
class QtWarnings {
public:
    QtWarnings()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&QtWarnings::handle);
    }
    ~QtWarnings()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QtWarnings(const QtWarnings &) = delete;
    QtWarnings &operator=(const QtWarnings &) = delete;

    const QStringList &messages() const { return m_messages; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        QtWarnings *self = s_current;
        if (!self)
            return;
        const bool ownLog = context.category && qstrncmp(context.category, "dorvika.", 8) == 0;
        if (type != QtDebugMsg && type != QtInfoMsg && !ownLog && !message.contains(QLatin1String("propagateSizeHints")))
            self->m_messages << message;
        else if (self->m_previous)
            self->m_previous(type, context, message);
    }

    inline static QtWarnings *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_messages;
};
