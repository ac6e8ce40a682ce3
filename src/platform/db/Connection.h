#pragma once

#include "platform/db/FbPtr.h"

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
    // engine, "host:/path/file.fdb" goes through a server. Letters beyond ASCII (a Turkish
    // folder name) work under any locale: file names are UTF-8 here, as everywhere in Qt, and
    // the first attachment sets the process's character type to UTF-8 when it is not.
    QString database;
    QString user;
    QString password;
    // The connection character set: statement text and Firebird's messages are in it.
    QString charset = QStringLiteral("UTF8");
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
    // Creates a new database file whose text columns default to `databaseCharset` and stays
    // attached to it. A local file is made readable and writable by its owner only; a local
    // path that is a symbolic link (even a dangling one) is refused, so nothing is created
    // elsewhere than where the path says.
    void create(const ConnectParams &params, const QString &databaseCharset, int pageSize = 8192);
    void close();
    // Deletes the attached database. Used to leave nothing behind when creation fails.
    void drop();

    bool isOpen() const { return bool(m_att); }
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
    void attach(const ConnectParams &params, const QString *createCharset, int pageSize);

    std::unique_ptr<BackgroundRunner> m_runner;
    std::thread::id m_owner;
    FbPtr<Firebird::IAttachment> m_att;
    ConnectParams m_params;
    QHash<unsigned, int> m_bytesPerChar;
};

// The embedded engine keeps its lock files in one folder (/tmp/firebird unless FIREBIRD_LOCK
// names another). When the running user may not write there, a folder of that user's own is
// used instead (see privateLockDir). Call before the first connection of the process; throws
// DbError when the user's folder is not safe to use.
void useLockDirOfUser();
// Stops the engine's work in this process (its threads, its cache, the embedded files' locks)
// so that none of it still runs while the process tears down; the engine asks embedding
// programs to do this before they exit. Call once, after every connection and service is closed.
void shutdownEngine();
// Makes the folder with mode 0700, or accepts an existing one only when it is a real folder
// (not a link) of the running user that no one else may enter; otherwise throws DbError.
// Whoever can write in the lock folder can block or corrupt the user's databases.
void privateLockDir(const QString &path);

// True for a database file opened through the embedded engine; false for "host:/path" and
// "host/port:/path", which go through a server.
bool isLocalPath(const QString &database);
// True when the folder of a local database lets users other than its owner write in it, so
// they could replace or remove the file.
bool folderWritableByOthers(const QString &database);
// The warning shown about such a folder.
QString folderWritableWarning(const QString &database);

// Text in the named connection character set, as Firebird reads statement text and writes
// messages. Characters the set lacks become '?'.
QString decodeText(const QByteArray &bytes, const QString &charset);
QByteArray encodeText(const QString &text, const QString &charset);

} // namespace db
