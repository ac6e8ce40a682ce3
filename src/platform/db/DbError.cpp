#include "platform/db/DbError.h"

#include "platform/db/Connection.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QStringDecoder>

#include <algorithm>

namespace db {

DbError::DbError(const QString &message, std::vector<long> gdsCodes, int sqlCode)
    : std::runtime_error(message.toStdString()), m_message(message), m_codes(std::move(gdsCodes)),
      m_sqlCode(sqlCode)
{
}

bool DbError::hasCode(long gdsCode) const
{
    return std::find(m_codes.begin(), m_codes.end(), gdsCode) != m_codes.end();
}

bool DbError::isFileInUse() const
{
    return hasCode(isc_already_opened);
}

DbError::Kind DbError::kind() const
{
    const auto any = [this](std::initializer_list<long> codes) {
        return std::any_of(codes.begin(), codes.end(), [this](long c) { return hasCode(c); });
    };
    if (any({isc_unique_key_violation, isc_no_dup}))
        return Kind::Duplicate;
    // A missing parent is a foreign-key refusal too, but nothing is in use then.
    if (hasCode(isc_foreign_key) && !hasCode(isc_foreign_key_target_doesnt_exist))
        return Kind::InUse;
    if (any({isc_lock_conflict, isc_update_conflict, isc_deadlock}))
        return Kind::Locked;
    if (any({isc_network_error, isc_net_read_err, isc_net_write_err, isc_conn_lost, isc_lost_db_connection,
             isc_shutdown, isc_att_shutdown}))
        return Kind::ConnectionLost;
    if (hasCode(isc_string_truncation))
        return Kind::TooLong;
    if (any({isc_numeric_out_of_range, isc_exception_integer_overflow, isc_exception_float_overflow, isc_arith_except}))
        return Kind::OutOfRange;
    if (any({isc_convert_error, isc_not_valid_for_var, isc_not_valid_for}))
        return Kind::BadValue;
    if (hasCode(isc_not_valid))
        return Kind::NotNull;
    if (any({isc_io_error, isc_unavailable}))
        return Kind::Unavailable;
    return Kind::Other;
}

DbError DbError::fromStatus(Firebird::IStatus *status, const QString &charset)
{
    Firebird::IUtil *util = db::util();
    char text[2048];
    util->formatStatus(text, sizeof text, status);

    std::vector<long> codes;
    std::vector<QByteArray> strings;
    const intptr_t *vec = status->getErrors();
    for (const intptr_t *p = vec; *p != isc_arg_end;) {
        const intptr_t kind = *p++;
        if (kind == isc_arg_gds)
            codes.push_back(static_cast<long>(*p));
        if (kind == isc_arg_string || kind == isc_arg_interpreted)
            strings.emplace_back(reinterpret_cast<const char *>(*p));
        if (kind == isc_arg_cstring)
            p += 2;  // length, then pointer
        else
            ++p;
    }
    const int sqlCode = isc_sqlcode(reinterpret_cast<const ISC_STATUS *>(vec));
    // An exception the database's rules raise with a sentence of their own ("exception 1",
    // its name, its text, where): the sentence is written for the user, and is all they see.
    if (!codes.empty() && codes.front() == isc_except && strings.size() >= 2)
        return DbError(decodeMessage(strings[1], charset).trimmed(), std::move(codes), sqlCode);
    return DbError(decodeMessage(QByteArray(text), charset).trimmed(), std::move(codes), sqlCode);
}

QString DbError::decodeMessage(const QByteArray &bytes, const QString &charset)
{
    // File names come back as the client sent them, in UTF-8, whatever the connection's
    // character set; values from rows come in the connection's. Text in a one-byte code page
    // with letters beyond ASCII is hardly ever valid UTF-8, so UTF-8 is tried first.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8(bytes);
    if (!utf8.hasError())
        return asUtf8;
    return decodeText(bytes, charset);
}

} // namespace db
