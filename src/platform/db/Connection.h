#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <thread>

namespace Firebird {
class IAttachment;
class IMaster;
class IUtil;
} // namespace Firebird

namespace db {

class BackgroundRunner;

struct ConnectParams {
    // Anything the Firebird client accepts: "/path/file.fdb" opens the file with the embedded
    // engine, "host:/path/file.fdb" goes through a server.
    QString database;
    // The program's own database user unless the connection settings name another. A database
    // belongs to the user that made it, so databases are made with this user too: through the
    // embedded engine no other user may read the tables.
    QString user = QStringLiteral("NPQOVW");
    QString password = QStringLiteral("plumbfrog");
    QString charset = QStringLiteral("WIN1254");
};

Firebird::IMaster *master();
Firebird::IUtil *util();

// One attachment to a database, SQL dialect 3. Not copyable; detaches when destroyed.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void open(const ConnectParams &params);
    // Creates a new database file (default character set WIN1254) and stays attached to it.
    void create(const ConnectParams &params, int pageSize = 8192);
    void close();
    // Deletes the attached database. Used to leave nothing behind when creation fails.
    void drop();

    bool isOpen() const { return m_att != nullptr; }
    const ConnectParams &params() const { return m_params; }
    Firebird::IAttachment *attachment() const;

    // Bytes per character of a Firebird character set id, read from the database once.
    int bytesPerChar(unsigned charsetId);

    // Called by this layer before the thread that opened the connection uses the attachment:
    // a statement running in the background (BackgroundQuery) is cancelled and its thread
    // waited for, so the attachment is never used by two threads at once. Other threads (the
    // background worker itself) pass straight through.
    void claim() const;
    BackgroundRunner &backgroundRunner();

private:
    friend class BackgroundRunner;  // cancels through the attachment without claiming it
    void attach(const ConnectParams &params, bool create, int pageSize);

    std::unique_ptr<BackgroundRunner> m_runner;
    std::thread::id m_owner;
    Firebird::IAttachment *m_att = nullptr;
    ConnectParams m_params;
    QHash<unsigned, int> m_bytesPerChar;
};

// The embedded engine keeps its lock files in one folder (/tmp/firebird unless FIREBIRD_LOCK
// names another). When the running user may not write there, a folder of that user's own is
// used instead. Call before the first connection of the process.
void useLockDirOfUser();

// Text in the named connection character set, as Firebird reads statement text and writes
// messages. Characters the set lacks become '?'.
QString decodeText(const QByteArray &bytes, const QString &charset);
QByteArray encodeText(const QString &text, const QString &charset);

} // namespace db
