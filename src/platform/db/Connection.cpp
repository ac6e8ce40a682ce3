/*
 * Manages one Firebird attachment and the process-wide pieces around it: the master interface,
 * engine shutdown, the lock folder, file-permission checks and text conversion in a named
 * character set. open and create both go through attach, which builds the parameter block,
 * switches the C library's character type to UTF-8 when needed and attaches or creates; close and
 * drop give the attachment back. attachment() and close call claim before touching the attachment,
 * so the owner's thread never uses it while the BackgroundRunner worker is inside a statement.
 * decodeText and encodeText treat WIN1254 by table, other sets through Qt's codecs, and fall back
 * to Latin-1 for names Qt does not know.
 */
#include "platform/db/Connection.h"

#include "platform/db/BackgroundRunner.h"
#include "platform/db/DbError.h"
#include "platform/db/FbStatus.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <firebird/Interface.h>

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <QRegularExpression>

#include <cerrno>
#include <clocale>
#include <cstring>

#include <langinfo.h>

#include <sys/stat.h>
#include <unistd.h>

namespace db {

using namespace Firebird;

IMaster *master()
{
    // Fetched on the first call only; a function-local static is initialised once even when
    // threads race, and every connection and status in the process shares the pointer.
    static IMaster *m = fb_get_master_interface();
    return m;
}

IUtil *util()
{
    return master()->getUtilInterface();
}

void shutdownEngine()
{
    // The status lives only for this call and its errors are not checked; the dispatcher reference
    // is released once shutdown returns.
    CheckStatusWrapper status(master()->getStatus());
    IProvider *dispatcher = master()->getDispatcher();
    dispatcher->shutdown(&status, 0, fb_shutrsn_app_stopped);
    dispatcher->release();
    status.dispose();
}

namespace {

// The client turns a UTF-8 file name into the C library's character type before it opens the
// file; under a locale that is not UTF-8 (LANG=C, a server's service account) any Turkish letter
// then fails with "Cannot transliterate character". Qt reads and writes file names as UTF-8
// whatever the locale, so the character type follows it, keeping the language of the rest.
void useUtf8FileNames()
{
    // Already UTF-8: the locale is left as it is.
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
        return;
    // Only the part before the dot is kept, so "tr_TR.ISO-8859-9" becomes "tr_TR" and
    // "tr_TR.UTF-8" is tried; C, POSIX or a UTF-8 variant that is not installed all end in
    // C.UTF-8. Only LC_CTYPE changes.
    QByteArray name = std::setlocale(LC_CTYPE, nullptr);
    name = name.left(name.indexOf('.') < 0 ? name.size() : name.indexOf('.'));
    if (name == "C" || name == "POSIX" || !std::setlocale(LC_CTYPE, (name + ".UTF-8").constData()))
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

// The builder is owned by an FbPtr, so it is disposed of even when a later insert or check throws.
FbPtr<IXpbBuilder> newXpb(unsigned kind)
{
    Status st;
    FbPtr<IXpbBuilder> b(util()->getXpbBuilder(&st, kind, nullptr, 0));
    st.check();
    return b;
}

} // namespace

// Remembers the constructing thread: claim stops background work only for calls made from it.
Connection::Connection() : m_owner(std::this_thread::get_id()) {}

Connection::~Connection()
{
    // The runner goes first: its destructor cancels and joins the worker, so close below detaches
    // an attachment no other thread is using.
    m_runner.reset();
    try {
        close();
    } catch (...) {
        // A destructor must not throw; the attachment is released all the same.
    }
}

void Connection::claim() const
{
    // From any other thread, or before any background query was ever started, claim does nothing.
    if (m_runner && std::this_thread::get_id() == m_owner)
        m_runner->stopAll();
}

BackgroundRunner &Connection::backgroundRunner()
{
    // Created on first use, so a connection that never runs a background query has no worker
    // thread.
    if (!m_runner)
        m_runner = std::make_unique<BackgroundRunner>(*this);
    return *m_runner;
}

IAttachment *Connection::attachment() const
{
    // Claims before the open check, so the returned pointer is never used while the worker is
    // inside a statement.
    claim();
    if (!m_att)
        throw DbError(QStringLiteral("Veritabanı bağlantısı açık değil."));
    return m_att.get();
}

void Connection::open(const ConnectParams &params)
{
    attach(params, nullptr, 0);
}

void Connection::create(const ConnectParams &params, const QString &databaseCharset, int pageSize)
{
    // lstat rather than stat, so a dangling link is caught too; remote paths are left to the
    // server.
    const bool local = isLocalPath(params.database);
    const QByteArray file = QFile::encodeName(params.database);
    struct stat st;
    if (local && ::lstat(file.constData(), &st) == 0 && S_ISLNK(st.st_mode))
        throw DbError(QStringLiteral("Veritabanı yolu bir bağlantı (symlink); gerçek bir dosya yolu verin: %1")
                          .arg(params.database));
    attach(params, &databaseCharset, pageSize);
    // The engine makes the file 0660 whatever the umask; the shop's data is its owner's alone.
    if (local && ::chmod(file.constData(), S_IRUSR | S_IWUSR) != 0) {
        // errno is read before drop, whose calls could overwrite it.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        drop();
        throw DbError(QStringLiteral("Veritabanı dosyasının izinleri ayarlanamadı: %1 (%2)").arg(params.database, reason));
    }
}

void Connection::attach(const ConnectParams &params, const QString *createCharset, int pageSize)
{
    // A previous attachment is detached first; if that detach throws, nothing new is attached.
    close();
    // Errors come back in the connection character set, so the status decodes them with it.
    Status st(params.charset);
    FbPtr<IXpbBuilder> dpb = newXpb(IXpbBuilder::DPB);
    const QByteArray user = params.user.toUtf8();
    const QByteArray password = params.password.toUtf8();
    const QByteArray charset = params.charset.toUtf8();
    dpb->insertString(&st, isc_dpb_user_name, user.constData());
    dpb->insertString(&st, isc_dpb_password, password.constData());
    dpb->insertString(&st, isc_dpb_lc_ctype, charset.constData());
    dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    // The path goes as UTF-8; the client still has to turn it into the C library's character
    // type (see useUtf8FileNames).
    dpb->insertTag(&st, isc_dpb_utf8_filename);
    // Only creation sends a default character set and a page size; attaching an existing database
    // ignores pageSize.
    if (createCharset) {
        dpb->insertString(&st, isc_dpb_set_db_charset, createCharset->toUtf8().constData());
        dpb->insertInt(&st, isc_dpb_page_size, pageSize);
    }
    // Errors from any of the inserts are checked once, after the last one.
    st.check();

    // Must run before the client converts the UTF-8 path below.
    useUtf8FileNames();
    const QByteArray path = params.database.toUtf8();
    FbPtr<IProvider> prov(master()->getDispatcher());
    // The result is held in an FbPtr before the check; m_att and m_params change only after
    // success, so a failed attach leaves the connection closed.
    FbPtr<IAttachment> att(createCharset
        ? prov->createDatabase(&st, path.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st))
        : prov->attachDatabase(&st, path.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st)));
    st.check();
    m_att = std::move(att);
    m_params = params;
    // The cached byte counts belong to the database just left, so they are read again on the next
    // bytesPerChar call.
    m_bytesPerChar.clear();
}

void Connection::close()
{
    // Closing a connection that is not open does nothing, not even claim.
    if (!m_att)
        return;
    claim();
    // A detach that fails (a transaction still active, say) is reported, but the attachment is
    // released all the same so that the object does not leak.
    FbPtr<IAttachment> att = std::move(m_att);
    Status st(m_params.charset);
    att->detach(&st);
    // Success means detach freed the attachment and the local owner forgets it; on failure it is
    // released as the owner goes out of scope while the error is thrown.
    st.checkFreed(att);
}

void Connection::drop()
{
    Status st(m_params.charset);
    // Throws through attachment() when nothing is open; dropDatabase frees the attachment on
    // success, so m_att forgets it, and keeps it on failure.
    attachment()->dropDatabase(&st);
    st.checkFreed(m_att);
}

bool isLocalPath(const QString &database)
{
    // "host:/path" and "host/port:/path" go through a server; anything else is a local file.
    static const QRegularExpression remote(QStringLiteral("^[^/\\\\:]+(/\\d+)?:"));
    // "server:/data/shop.fdb" and "server/3050:/data/shop.fdb" match and count as remote;
    // "/data/shop.fdb" has no colon before a slash and counts as local.
    return !remote.match(database).hasMatch();
}

bool folderWritableByOthers(const QString &database)
{
    if (!isLocalPath(database))
        return false;
    const QByteArray folder = QFile::encodeName(QFileInfo(database).absolutePath());
    struct stat st;
    // Only the group and other write bits are looked at; a folder that cannot be stat'ed counts as
    // not writable.
    return ::stat(folder.constData(), &st) == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

QString folderWritableWarning(const QString &database)
{
    return QStringLiteral("Uyarı: veritabanının klasörünü başka kullanıcılar da yazabiliyor; dosyayı "
                          "değiştirebilir ya da silebilirler. Klasörü yalnız size ait yapın: %1")
        .arg(QFileInfo(database).absolutePath());
}

void privateLockDir(const QString &path)
{
    const QByteArray dir = QFile::encodeName(path);
    // An existing entry is accepted here only to be checked below: it must be a real directory,
    // owned by the running user, with no group or other permission bits.
    if (::mkdir(dir.constData(), S_IRWXU) != 0 && errno != EEXIST)
        throw DbError(QStringLiteral("Firebird kilit klasörü oluşturulamadı: %1 (%2)")
                          .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st;
    if (::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw DbError(QStringLiteral("Firebird kilit klasörü güvenli değil (başka bir kullanıcının ya da herkese "
                                     "açık): %1. Silin ya da yalnız size ait yapın (chmod 700).")
                          .arg(path));
}

void useLockDirOfUser()
{
    // A folder the user named in FIREBIRD_LOCK is left as it is.
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    const QFileInfo shared(QStringLiteral("/tmp/firebird"));
    // /tmp/firebird is usable when it is a writable directory, or when it is absent and /tmp is
    // writable so the engine can make it.
    const bool usable = shared.exists() ? shared.isDir() && shared.isWritable()
                                        : QFileInfo(QStringLiteral("/tmp")).isWritable();
    if (usable)
        return;
    // For uid 1000 with the usual temporary folder this is "/tmp/firebird-1000".
    const QString own = QDir::tempPath() + QStringLiteral("/firebird-") + QString::number(getuid());
    privateLockDir(own);
    // Set in the process environment, where the engine reads it; this has to happen before the
    // first attachment.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(own));
}

int Connection::bytesPerChar(unsigned charsetId)
{
    // The whole character-set table is read on the first call, in a read-only transaction of its
    // own, and kept until the next attach.
    if (m_bytesPerChar.isEmpty()) {
        Transaction tr(*this, Transaction::ReadOnly);
        tr.start();
        Query q(tr);
        q.prepare(QStringLiteral("SELECT RDB$CHARACTER_SET_ID, RDB$BYTES_PER_CHARACTER FROM RDB$CHARACTER_SETS"));
        q.open();
        while (q.next())
            m_bytesPerChar.insert(q.value(0).toUInt(), q.value(1).toInt());
        q.close();
        tr.commit();
    }
    // An unknown id, or a count below 1, gives 1, so callers can divide by the result.
    return std::max(1, m_bytesPerChar.value(charsetId, 1));
}

namespace {

// Windows-1254 is Latin-1 except for 0x80-0x9F and six Turkish letters.
const char16_t win1254High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0xFFFD, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0xFFFD, 0x0178};
const struct { unsigned char byte; char16_t unicode; } win1254Turkish[] = {
    {0xD0, 0x011E}, {0xDD, 0x0130}, {0xDE, 0x015E}, {0xF0, 0x011F}, {0xFD, 0x0131}, {0xFE, 0x015F}};

char16_t win1254ToUnicode(unsigned char b)
{
    // Bytes 0x80-0x9F go through the 32-entry table, the listed pairs take their own code points,
    // and any other byte maps to the same code point.
    if (b >= 0x80 && b < 0xA0)
        return win1254High[b - 0x80];
    for (const auto &t : win1254Turkish)
        if (t.byte == b)
            return t.unicode;
    return b;
}

char unicodeToWin1254(char16_t u)
{
    // Code points in the ASCII and 0xA0-0xFF ranges map to their own byte, except those whose
    // bytes the pairs took over, which become '?'.
    if (u < 0x80 || (u >= 0xA0 && u < 0x100)) {
        for (const auto &t : win1254Turkish)
            if (t.byte == u)
                return '?';  // Latin-1 letters that 1254 replaced with Turkish ones
        return char(u);
    }
    // The table's 0xFFFD slots stand for unassigned bytes and are skipped so U+FFFD itself becomes
    // '?'.
    for (int i = 0; i < 32; ++i)
        if (win1254High[i] == u && u != 0xFFFD)
            return char(0x80 + i);
    for (const auto &t : win1254Turkish)
        if (t.unicode == u)
            return char(t.byte);
    return '?';
}

bool isUtf8(const QString &cs)
{
    // Callers pass the name already upper-cased.
    return cs == QLatin1String("UTF8") || cs == QLatin1String("UNICODE_FSS");
}

} // namespace

QString decodeText(const QByteArray &bytes, const QString &charset)
{
    // Upper-cased first, so "win1254" and "utf8" match as well.
    const QString cs = charset.toUpper();
    if (isUtf8(cs))
        return QString::fromUtf8(bytes);
    if (cs == QLatin1String("WIN1254")) {
        // One byte gives one UTF-16 unit, so the output is sized up front.
        QString out(bytes.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            out[i] = QChar(win1254ToUnicode(static_cast<unsigned char>(bytes[i])));
        return out;
    }
    // Other sets go to Qt by name; a name Qt does not know falls back to Latin-1.
    QStringDecoder dec(cs.toLatin1().constData());
    if (dec.isValid())
        return dec(bytes);
    return QString::fromLatin1(bytes);
}

QByteArray encodeText(const QString &text, const QString &charset)
{
    const QString cs = charset.toUpper();
    if (isUtf8(cs))
        return text.toUtf8();
    if (cs == QLatin1String("WIN1254")) {
        // Each UTF-16 unit gives one byte, so the output is sized up front.
        QByteArray out(text.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            out[i] = unicodeToWin1254(text[i].unicode());
        return out;
    }
    // Other sets go to Qt by name; a name Qt does not know falls back to Latin-1.
    QStringEncoder enc(cs.toLatin1().constData());
    if (enc.isValid())
        return enc(text);
    return text.toLatin1();
}

} // namespace db
