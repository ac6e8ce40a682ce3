/*
 * Runs a gbak backup or restore through the Firebird service manager and passes its verbose
 * output, line by line, to a callback. runService attaches to the service manager chosen from the
 * database string and starts the action with the database path and the backup file. It then polls
 * with isc_info_svc_line queries until a reply is empty or carries another tag, and detaches.
 */
#include "platform/db/Service.h"

#include "platform/db/DbError.h"
#include "platform/db/FbStatus.h"

#include <firebird/Interface.h>
#include <ibase.h>

namespace db {

using namespace Firebird;

namespace {

// "host:/path" and "host/port:/path" name the server's service manager; a local file the
// embedded engine's. The path returned is the database as that service manager sees it.
std::pair<QString, QString> serviceAndPath(const QString &database)
{
    if (isLocalPath(database))
        return {QStringLiteral("service_mgr"), database};
    // The text before the first colon names the host and optional port; for example,
    // "srv/3051:/data/x.fdb" gives the service "srv/3051:service_mgr" and the path "/data/x.fdb".
    const qsizetype colon = database.indexOf(QLatin1Char(':'));
    return {database.left(colon) + QStringLiteral(":service_mgr"), database.mid(colon + 1)};
}

FbPtr<IXpbBuilder> newXpb(unsigned kind)
{
    Status st;
    FbPtr<IXpbBuilder> b(util()->getXpbBuilder(&st, kind, nullptr, 0));
    st.check();
    return b;
}

void runService(const ConnectParams &params, int action, const QString &backupFile, const ServiceLines &lines)
{
    const auto [service, path] = serviceAndPath(params.database);
    Status st;
    FbPtr<IXpbBuilder> attach = newXpb(IXpbBuilder::SPB_ATTACH);
    attach->insertString(&st, isc_spb_user_name, params.user.toUtf8().constData());
    attach->insertString(&st, isc_spb_password, params.password.toUtf8().constData());
    attach->insertTag(&st, isc_spb_utf8_filename);
    // Errors from the builder calls collect in the same status, which is checked once after the
    // inserts.
    st.check();
    FbPtr<IProvider> prov(master()->getDispatcher());
    FbPtr<IService> svc(prov->attachServiceManager(&st, service.toUtf8().constData(), attach->getBufferLength(&st),
                                                   attach->getBuffer(&st)));
    st.check();

    FbPtr<IXpbBuilder> start = newXpb(IXpbBuilder::SPB_START);
    start->insertTag(&st, action);
    start->insertString(&st, isc_spb_dbname, path.toUtf8().constData());
    start->insertString(&st, isc_spb_bkp_file, backupFile.toUtf8().constData());
    start->insertTag(&st, isc_spb_verbose);
    // Only a restore gets the create option, so the database is made from the backup file.
    if (action == isc_action_svc_restore)
        start->insertInt(&st, isc_spb_options, isc_spb_res_create);
    st.check();
    svc->start(&st, start->getBufferLength(&st), start->getBuffer(&st));
    st.check();

    // One line of gbak's output per query, until an empty one says it has finished; an error of
    // the backup or restore comes back through the query's status.
    const unsigned char request[] = {isc_info_svc_line};
    std::vector<unsigned char> buffer(32768);
    for (;;) {
        svc->query(&st, 0, nullptr, sizeof request, request, unsigned(buffer.size()), buffer.data());
        st.check();
        // Polling also stops on any reply that does not begin with the line tag.
        if (buffer[0] != isc_info_svc_line)
            break;
        // The length is two little-endian bytes after the tag; for example, 0x2A 0x01 gives 42 +
        // 256 = 298 bytes, read from offset 3.
        const unsigned length = unsigned(buffer[1]) | (unsigned(buffer[2]) << 8);
        if (length == 0)
            break;
        if (lines)
            lines(QString::fromUtf8(reinterpret_cast<const char *>(buffer.data() + 3), int(length)));
    }
    svc->detach(&st);
    st.checkFreed(svc);
}

} // namespace

void backupDatabase(const ConnectParams &params, const QString &backupFile, const ServiceLines &lines)
{
    runService(params, isc_action_svc_backup, backupFile, lines);
}

void restoreDatabase(const ConnectParams &params, const QString &backupFile, const ServiceLines &lines)
{
    runService(params, isc_action_svc_restore, backupFile, lines);
}

} // namespace db
