#pragma once

// What a database defines, read from its system tables as comparable text: one entry per
// table, column, column position, index, constraint, generator and rule (procedure, function,
// trigger, view), keyed by kind and name ("Sütun T_CARI.CARI_ADI") with its definition
// ("VARCHAR(75) CHARACTER SET WIN1254 COLLATE PXW_TURK NULL"). Two databases define the same
// things exactly when their maps are equal.

#include <QMap>
#include <QString>

namespace db {
class Transaction;
}

namespace dorvika {

using Definitions = QMap<QString, QString>;

// Every definition of the attached database; the program's own version bookkeeping (X_SURUM*)
// is left out, since it is no part of what the shop's data needs.
Definitions readDefinitions(db::Transaction &transaction);

// True for the entries a table-level change alters (tables, columns, positions, indexes,
// constraints, generators); false for rules, which an upgrade makes afresh from the schema.
bool isTableLevel(const QString &key);

// A short hash of the table-level entries: the shape of a database, whatever its rules.
QString shapeFingerprint(const Definitions &definitions);

// Lines in Turkish and English naming each entry that is missing, extra or different in
// `actual` compared with `expected`.
QStringList compareDefinitions(const Definitions &expected, const Definitions &actual);

} // namespace dorvika
