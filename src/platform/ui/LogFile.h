#pragma once

#include <QString>

namespace ui {

// While it lives, every message the program logs (qDebug to qFatal, with its category, such as
// "dorvika.data") is appended to `path`, one time-stamped line each, and still passed on to the
// handler before it (the terminal). The folder is made when missing. When the file cannot be
// opened, messages go only where they went before and isOpen() is false.
class LogFile {
public:
    explicit LogFile(const QString &path);
    ~LogFile();
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    bool isOpen() const;
    QString path() const { return m_path; }

    // Where the program keeps its log: `log/dorvika.log` in the program's folder.
    static QString defaultPath();

private:
    QString m_path;
};

} // namespace ui
