#pragma once

// The schema's version and the upgrade of an older database to it.
//
// A database's version is the number of table-level steps it has been through (kept in
// X_SURUM, one row per step with its time and the program that ran it). The rules (functions,
// procedures, triggers, views, computed columns) are not versioned step by step: an upgrade
// drops them all and makes them again from schema.sql, and X_SURUM_KURAL keeps the fingerprint
// of the rules the database now has. A database is current when it has every step, the rules
// of this program and no pending rebuild of the stock sums.
//
// Databases made before the version was kept have no X_SURUM: they are known by their shape
// (the fingerprint of their tables, columns, indexes, constraints and generators), each shape
// that was ever shipped standing for the version it matches.
//
// An upgrade runs each statement of a step in a transaction of its own together with the
// record of how far the step has come, so a run killed at any point leaves a database that the
// next run carries on from. Nothing else may be attached meanwhile: the upgrade refuses while
// another connection (another till) is there, and a program finds a database that is not
// current unusable until it has been upgraded.

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace dorvika {

// One table-level change: its statements, run in order, each in a transaction of its own (the
// engine lets no statement use a table or column made earlier in the same transaction).
// Statements run while no rule exists, so they may drop and make tables freely; they are
// written against the tables as the step before left them. `rebuildSums` asks for the stock
// sums to be made again from the lines once the rules are back (P_STOK_TOPLAM_YENIDEN).
struct UpgradeStep {
    QString name;
    QStringList statements;
    bool rebuildSums = false;
};

// Every step, in order; the program's schema version is their number.
const std::vector<UpgradeStep> &upgradeSteps();
int programSchemaVersion();

// The fingerprint of schema.sql's rules, as kept in X_SURUM_KURAL.
QString rulesFingerprint();

struct SchemaState {
    enum Kind {
        Current,  // ready to use
        Older,    // needs an upgrade (missing steps, other rules, or an unfinished upgrade)
        Newer,    // made by a newer program: never touched
        Unknown,  // no version and a shape no program ever made
    };
    Kind kind = Unknown;
    int version = -1;           // the database's, when known
    bool known = false;         // the database keeps its version (else it was recognised by shape)
    int otherAttachments = 0;   // other connections to the database right now
    QString shape;              // its shape fingerprint, when it was read
};

// Reads the state of the attached database in a read-only transaction of its own.
SchemaState inspectSchema(db::Connection &connection);

// What the shop owner is told before an upgrade and when a database cannot be used: one
// Turkish paragraph. Empty for a current database.
QString describeSchemaState(const SchemaState &state);

// Told before each piece of work of an upgrade (each statement), with the part it belongs to
// ("Adım 3/9: ..."); the text changes only from one part to the next.
using UpgradeProgress = std::function<void(const QString &what)>;

// Brings the attached database to the program's version: takes the missing steps, makes the
// rules again and rebuilds the stock sums where a step asks for it. Throws DbError with a
// Turkish text, changing nothing, for a newer or unknown database and while another connection
// is attached; a failure part-way leaves the database where the next run carries on.
void upgradeDatabase(db::Connection &connection, const UpgradeProgress &progress = {});

// A database the program must not use as it is: newer, unknown, or older while others are
// attached or when its backup failed. The text is the Turkish explanation for the shop owner.
class SchemaRefused : public db::DbError {
public:
    using db::DbError::DbError;
};

// What a program does before it uses params.database: nothing for a current database; for an
// older one, `notice` is told in Turkish what will happen, a backup goes into `backupFolder`,
// and the database is upgraded (progress as upgradeDatabase). Throws SchemaRefused for a
// database it must not use or upgrade, leaving it untouched.
void prepareForUse(const db::ConnectParams &params, const QString &backupFolder,
                   const std::function<void(const QString &)> &notice, const UpgradeProgress &progress = {});

// Marks a database made from schema.sql as current (createDatabase does this).
void stampNewDatabase(db::Connection &connection);

} // namespace dorvika
