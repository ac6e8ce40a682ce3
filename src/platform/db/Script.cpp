/*
 * Splits an isql-style script into statements with a character-by-character scan, then runs each
 * one and commits it with retaining. A flush step trims each collected statement and then applies
 * it as a new terminator (SET TERM), drops it (other isql SET commands) or keeps it.
 */
#include "platform/db/Script.h"

#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"

#include <QRegularExpression>

namespace db {

QStringList splitScript(const QString &script)
{
    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression isqlSet(QStringLiteral("^\\s*SET\\s+(SQL\\s+DIALECT|NAMES|AUTODDL)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    QString term = QStringLiteral(";");
    QString current;
    const qsizetype n = script.size();
    // A SET TERM changes `term`, so it only affects text scanned after it.
    auto flush = [&](QString stmt) {
        stmt = stmt.trimmed();
        if (stmt.isEmpty())
            return;
        const auto m = setTerm.match(stmt);
        if (m.hasMatch()) {
            term = m.captured(1);
            return;
        }
        if (isqlSet.match(stmt).hasMatch())
            return;
        out << stmt;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = script[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            // A doubled quote inside a literal is skipped as a pair, so 'it''s' ends at its last
            // quote; an unclosed literal runs to the end of the script.
            while (j < n && !(script[j] == c && (j + 1 >= n || script[j + 1] != c)))
                j += (script[j] == c) ? 2 : 1;
            current += script.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            // The newline itself is kept and separates the surrounding words.
            qsizetype j = script.indexOf(QLatin1Char('\n'), i);
            i = j < 0 ? n : j;
        } else if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            qsizetype j = script.indexOf(QLatin1String("*/"), i + 2);
            i = j < 0 ? n : j + 2;
            // The space keeps the words on either side of the comment apart.
            current += QLatin1Char(' ');
        } else if (script.mid(i, term.size()) == term) {
            flush(current);
            current.clear();
            i += term.size();
        } else {
            current += c;
            ++i;
        }
    }
    flush(current);
    return out;
}

void runScript(Transaction &transaction, const QString &script)
{
    for (const QString &stmt : splitScript(script)) {
        try {
            transaction.executeImmediate(stmt);
            // Each statement is committed before the next runs, so work from earlier statements
            // stays when a later one fails.
            transaction.commitRetaining();
        } catch (const DbError &e) {
            throw DbError(e.message() + QStringLiteral("\n--- ") + stmt.left(400), e.gdsCodes(), e.sqlCode());
        }
    }
}

} // namespace db
