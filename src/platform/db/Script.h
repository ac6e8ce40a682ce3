#pragma once

#include <QString>
#include <QStringList>

namespace db {

class Transaction;

// Splits a script into statements the way isql does: ';' ends a statement unless
// "SET TERM x ;" chose another terminator; literals and comments are respected.
// SET statements of isql itself (SET TERM, SET SQL DIALECT, SET NAMES, SET AUTODDL) are dropped.
QStringList splitScript(const QString &script);

// Runs every statement of a script, committing after each so that later statements see the
// tables and rules created before them. Stops at the first failure with its DbError, naming
// the statement.
void runScript(Transaction &transaction, const QString &script);

} // namespace db
