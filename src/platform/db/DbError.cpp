#include "platform/db/DbError.h"

#include "platform/db/Connection.h"

#include <firebird/Interface.h>
#include <ibase.h>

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

DbError DbError::fromStatus(Firebird::IStatus *status, const QString &charset)
{
    Firebird::IUtil *util = db::util();
    char text[2048];
    util->formatStatus(text, sizeof text, status);

    std::vector<long> codes;
    const intptr_t *vec = status->getErrors();
    for (const intptr_t *p = vec; *p != isc_arg_end;) {
        const intptr_t kind = *p++;
        if (kind == isc_arg_gds)
            codes.push_back(static_cast<long>(*p));
        if (kind == isc_arg_cstring)
            p += 2;  // length, then pointer
        else
            ++p;
    }
    const int sqlCode = isc_sqlcode(reinterpret_cast<const ISC_STATUS *>(vec));
    return DbError(decodeText(QByteArray(text), charset).trimmed(), std::move(codes), sqlCode);
}

} // namespace db
