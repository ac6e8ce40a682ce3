#pragma once

#include <QString>
#include <stdexcept>
#include <vector>

namespace Firebird {
class IStatus;
}

namespace db {

// A failure reported by Firebird (or by this layer about a statement), carrying
// Firebird's own message text unchanged so that the user sees what the server said.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message, std::vector<long> gdsCodes = {}, int sqlCode = 0);

    // Builds the error from a Firebird status vector; its texts are in the connection character set.
    static DbError fromStatus(Firebird::IStatus *status, const QString &charset = QStringLiteral("UTF8"));
    // A message text from Firebird: UTF-8 when it reads as such (file names), else in `charset`.
    static QString decodeMessage(const QByteArray &bytes, const QString &charset);

    QString message() const { return m_message; }
    // Firebird's GDS error codes in the order the server reported them (isc_lock_conflict, ...).
    const std::vector<long> &gdsCodes() const { return m_codes; }
    bool hasCode(long gdsCode) const;
    int sqlCode() const { return m_sqlCode; }
    // The database file could not be opened because another program holds it (its own embedded
    // engine has it open).
    bool isFileInUse() const;

    // The common refusals a shop owner meets, told apart by their codes.
    enum class Kind {
        Other,
        Duplicate,       // a unique value written twice
        InUse,           // a row others still refer to
        Locked,          // a row another till or window is changing
        ConnectionLost,  // the server or the network went away
        TooLong,         // a text longer than its column
        OutOfRange,      // a number too large (or too small) for its column or for a sum
        BadValue,        // a value of the wrong kind (a text where a number or date belongs)
        NotNull,         // a value left empty that must be given
        Unavailable,     // the database file cannot be opened or reached
    };
    Kind kind() const;

private:
    QString m_message;
    std::vector<long> m_codes;
    int m_sqlCode;
};

} // namespace db
