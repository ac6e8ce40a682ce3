/*
 * Reads a database's definitions from its system tables into a map from kind-and-name keys to
 * text, and compares two such maps. readDefinitions runs one query per kind of object through
 * eachRow, builds each key with key() and evens out stored source text with source(). Column and
 * parameter types are rebuilt by pairing the columns typeColumns adds to a query with typeText,
 * which reads them back from the same offset. Some passes fill lookup maps (views, index segments,
 * check sources, parameters, arguments) that later passes read, so the passes must keep their
 * order. kindOf splits a key back into its kind, and isTableLevel, shapeFingerprint and
 * compareDefinitions rely on that.
 */
#include "data/Definitions.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QCryptographicHash>
#include <QSet>

namespace dorvika {

namespace {

// One kind of entry: tr is the word its keys start with, en is the English name used in comparison
// lines, and tableLevel decides what isTableLevel answers for it.
struct Kind {
    const char *tr;
    const char *en;
    bool tableLevel;
};
// The kind words that begin every key, with their English names.
const Kind kKinds[] = {
    {"Tablo", "table", true},
    {"Sütun", "column", true},
    {"Sütun sırası", "column position", true},
    {"Dizin", "index", true},
    {"Kısıt", "constraint", true},
    {"Üreteç", "generator", true},
    {"İstisna", "exception", true},
    {"Hesaplanan sütun", "computed column", false},
    {"Görünüm", "view", false},
    {"Görünüm sütunu", "view column", false},
    {"Prosedür", "procedure", false},
    {"Fonksiyon", "function", false},
    {"Tetikleyici", "trigger", false},
};

// Picks the longest kind word, followed by a space, that starts the key, because some words begin
// others: "Sütun sırası T.A" starts with both "Sütun " and "Sütun sırası ", and only the longer
// one is right. Returns null when no kind word matches.
const Kind *kindOf(const QString &key)
{
    const Kind *best = nullptr;
    for (const Kind &k : kKinds) {
        const QString word = QString::fromUtf8(k.tr) + QLatin1Char(' ');
        if (key.startsWith(word) && (!best || qstrlen(k.tr) > qstrlen(best->tr)))
            best = &k;
    }
    return best;
}

QString key(const char *kind, const QString &name)
{
    return QString::fromUtf8(kind) + QLatin1Char(' ') + name;
}

// Source text as stored, without the trailing blanks of its lines.
QString source(const QVariant &v)
{
    // Each line loses its trailing whitespace and then the whole text is trimmed, so sources that
    // differ only in trailing blanks or surrounding blank lines compare equal; a null value gives
    // an empty text.
    QStringList lines = v.toString().split(QLatin1Char('\n'));
    for (QString &l : lines) {
        while (!l.isEmpty() && l.back().isSpace())
            l.chop(1);
    }
    return lines.join(QLatin1Char('\n')).trimmed();
}

// Applied to relation names (for tables, columns, indexes, constraints and triggers) and to
// generator names; exceptions, procedures and functions are not checked against it.
bool ours(const QString &relation)
{
    return relation.startsWith(QLatin1String("X_SURUM"));
}

// A column's or parameter's type as SQL writes it, from its RDB$FIELDS row read by typeColumns.
QString typeText(const db::Query &q, int at)
{
    // Reads seven consecutive columns starting at `at`, in the order typeColumns lists them, so
    // the two functions must change together.
    const int type = q.value(at).toInt();
    const int subType = q.value(at + 1).toInt();
    const int charLength = q.value(at + 2).toInt();
    const int precision = q.value(at + 3).toInt();
    const int scale = q.value(at + 4).toInt();
    const QString charset = q.value(at + 5).toString().trimmed();
    const QString collation = q.value(at + 6).toString().trimmed();
    // A negative scale marks a scaled integer. With scale -2, precision 9 and sub-type 1, an
    // INTEGER reads "NUMERIC(9,2)"; with sub-type 2 it reads "DECIMAL(9,2)". Scale 0 keeps the
    // plain name.
    auto exact = [&](const char *plain) {
        if (scale < 0)
            return QStringLiteral("%1(%2,%3)").arg(subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC"))
                .arg(precision).arg(-scale);
        return QString::fromLatin1(plain);
    };
    QString t;
    switch (type) {
    case 7: t = exact("SMALLINT"); break;
    case 8: t = exact("INTEGER"); break;
    case 16: t = exact("BIGINT"); break;
    case 10: t = QStringLiteral("FLOAT"); break;
    case 27: t = QStringLiteral("DOUBLE PRECISION"); break;
    case 12: t = QStringLiteral("DATE"); break;
    case 13: t = QStringLiteral("TIME"); break;
    case 35: t = QStringLiteral("TIMESTAMP"); break;
    case 23: t = QStringLiteral("BOOLEAN"); break;
    case 14: t = QStringLiteral("CHAR(%1)").arg(charLength); break;
    case 37: t = QStringLiteral("VARCHAR(%1)").arg(charLength); break;
    case 261: t = QStringLiteral("BLOB SUB_TYPE %1").arg(subType); break;
    // An unknown type code still gives a distinct text, so it shows up as a difference and does
    // not match another type.
    default: t = QStringLiteral("TYPE %1").arg(type); break;
    }
    // Character set and collation are added only to CHAR, VARCHAR and sub-type 1 blobs, and only
    // when a character set name was found.
    if ((type == 14 || type == 37 || (type == 261 && subType == 1)) && !charset.isEmpty())
        t += QStringLiteral(" CHARACTER SET %1 COLLATE %2").arg(charset, collation);
    return t;
}

// The RDB$FIELDS columns typeText reads, for a field row aliased F and a collation id `coll`.
QString typeColumns(const QString &coll)
{
    // `coll` is an SQL expression spliced in as the collation id, so each caller chooses to take
    // the column's collation before the domain's. The character length falls back to the field
    // length when it is null.
    return QStringLiteral(
               "F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH), "
               "F.RDB$FIELD_PRECISION, F.RDB$FIELD_SCALE, "
               "(SELECT CS.RDB$CHARACTER_SET_NAME FROM RDB$CHARACTER_SETS CS WHERE CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID), "
               "(SELECT CO.RDB$COLLATION_NAME FROM RDB$COLLATIONS CO WHERE CO.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
               "   AND CO.RDB$COLLATION_ID = %1)")
        .arg(coll);
}

// Runs `sql` in `tr` and hands each row to `f` in turn; the query lives only for this call.
template <class F>
void eachRow(db::Transaction &tr, const QString &sql, F &&f)
{
    db::Query q(tr);
    q.prepare(sql);
    q.open();
    while (q.next())
        f(q);
}

} // namespace

Definitions readDefinitions(db::Transaction &tr)
{
    Definitions d;
    // Filled by the relations pass and read by the columns pass, so relations must be read first.
    QSet<QString> views;

    eachRow(tr, QStringLiteral("SELECT TRIM(R.RDB$RELATION_NAME), R.RDB$RELATION_TYPE, R.RDB$VIEW_SOURCE, "
                               "IIF(R.RDB$VIEW_BLR IS NULL, 0, 1) FROM RDB$RELATIONS R "
                               "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"),
            [&](db::Query &q) {
                const QString name = q.value(0).toString();
                if (ours(name))
                    return;
                // A relation that has view BLR is taken as a view whatever its relation type, and
                // its entry holds the view's source text.
                if (q.value(3).toInt()) {
                    views.insert(name);
                    d[key("Görünüm", name)] = source(q.value(2));
                    return;
                }
                static const char *const types[] = {"TABLE", "VIEW", "EXTERNAL", "VIRTUAL",
                                                    "GLOBAL TEMPORARY ON COMMIT PRESERVE ROWS",
                                                    "GLOBAL TEMPORARY ON COMMIT DELETE ROWS"};
                // The relation type is an index into the list above; a null type reads as 0 and so
                // gives TABLE, and an out-of-range type also falls back to TABLE.
                const int t = q.value(1).toInt();
                d[key("Tablo", name)] = QString::fromLatin1(t >= 0 && t < 6 ? types[t] : "TABLE");
            });

    eachRow(tr, QStringLiteral("SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), RF.RDB$FIELD_POSITION, "
                               "COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), "
                               "IIF(F.RDB$COMPUTED_BLR IS NULL, 0, 1), F.RDB$COMPUTED_SOURCE, "
                               "COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE), ")
                    + typeColumns(QStringLiteral("COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID)"))
                    + QStringLiteral(" FROM RDB$RELATION_FIELDS RF "
                                     "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                     "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                                     "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"),
            [&](db::Query &q) {
                const QString rel = q.value(0).toString();
                if (ours(rel))
                    return;
                const QString name = rel + QLatin1Char('.') + q.value(1).toString();
                // The type columns start at index 7, after the seven leading columns of this
                // query.
                const QString type = typeText(q, 7);
                if (views.contains(rel)) {
                    // A view column's entry is its type followed by its 1-based position, e.g.
                    // "INTEGER (3)"; view columns get no separate position entry.
                    d[key("Görünüm sütunu", name)] = QStringLiteral("%1 (%2)").arg(type).arg(q.value(2).toInt() + 1);
                    return;
                }
                QString def = type;
                // A computed column's type entry ends in COMPUTED, and its expression goes into
                // its own entry, so a changed expression shows up under that key.
                if (q.value(4).toInt()) {
                    def += QStringLiteral(" COMPUTED");
                    d[key("Hesaplanan sütun", name)] = source(q.value(5));
                }
                const QString dflt = source(q.value(6));
                if (!dflt.isEmpty())
                    def += QLatin1Char(' ') + dflt;
                // The column's own null flag wins over its domain's, and a missing flag counts as
                // nullable; any stored default source sits between the type and this mark.
                def += q.value(3).toInt() ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL");
                d[key("Sütun", name)] = def;
                // Position is a separate 1-based entry, so a reordered column differs only in its
                // position entry and its definition entry stays equal.
                d[key("Sütun sırası", name)] = QString::number(q.value(2).toInt() + 1);
            });

    // Each index's column names in field-position order. This is read before indexes and
    // constraints, because both look it up.
    QMap<QString, QStringList> segments;
    eachRow(tr, QStringLiteral("SELECT TRIM(S.RDB$INDEX_NAME), TRIM(S.RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS S "
                               "ORDER BY S.RDB$INDEX_NAME, S.RDB$FIELD_POSITION"),
            [&](db::Query &q) { segments[q.value(0).toString()] << q.value(1).toString(); });
    eachRow(tr, QStringLiteral("SELECT TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME), COALESCE(I.RDB$UNIQUE_FLAG, 0), "
                               "COALESCE(I.RDB$INDEX_TYPE, 0), COALESCE(I.RDB$INDEX_INACTIVE, 0), I.RDB$EXPRESSION_SOURCE "
                               "FROM RDB$INDICES I WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0"),
            [&](db::Query &q) {
                const QString name = q.value(0).toString();
                const QString rel = q.value(1).toString();
                if (ours(rel))
                    return;
                // An expression index is described by its source and any other index by its column
                // list, giving e.g. "UNIQUE ASCENDING ON T_CARI (CARI_KODU)"; a nonzero index type
                // writes DESCENDING.
                const QString on = q.value(5).isNull() ? QStringLiteral("(%1)").arg(segments.value(name).join(QLatin1Char(',')))
                                                       : QStringLiteral("COMPUTED %1").arg(source(q.value(5)));
                QString def = QStringLiteral("%1%2 ON %3 %4")
                                  .arg(q.value(2).toInt() ? QStringLiteral("UNIQUE ") : QString(),
                                       q.value(3).toInt() ? QStringLiteral("DESCENDING") : QStringLiteral("ASCENDING"), rel, on);
                if (q.value(4).toInt())
                    def += QStringLiteral(" INACTIVE");
                // An index the engine named for an unnamed constraint is known by what it covers.
                d[key("Dizin", name.startsWith(QLatin1String("RDB$")) ? rel + QLatin1Char(' ') + on : name)] = def;
            });

    // One check source per constraint name, the smallest one if several triggers carry it. This is
    // read before constraints, which append it to their definition.
    QMap<QString, QString> checks;
    eachRow(tr, QStringLiteral("SELECT TRIM(C.RDB$CONSTRAINT_NAME), MIN(T.RDB$TRIGGER_SOURCE) FROM RDB$CHECK_CONSTRAINTS C "
                               "JOIN RDB$TRIGGERS T ON T.RDB$TRIGGER_NAME = C.RDB$TRIGGER_NAME GROUP BY 1"),
            [&](db::Query &q) { checks[q.value(0).toString()] = source(q.value(1)); });
    // NOT NULL constraints are skipped, since each column's own entry already ends in NULL or NOT
    // NULL.
    eachRow(tr, QStringLiteral("SELECT TRIM(C.RDB$CONSTRAINT_NAME), TRIM(C.RDB$CONSTRAINT_TYPE), TRIM(C.RDB$RELATION_NAME), "
                               "TRIM(C.RDB$INDEX_NAME), TRIM(RC.RDB$CONST_NAME_UQ), TRIM(RC.RDB$UPDATE_RULE), "
                               "TRIM(RC.RDB$DELETE_RULE), "
                               "(SELECT TRIM(U.RDB$RELATION_NAME) FROM RDB$RELATION_CONSTRAINTS U "
                               "  WHERE U.RDB$CONSTRAINT_NAME = RC.RDB$CONST_NAME_UQ) "
                               "FROM RDB$RELATION_CONSTRAINTS C "
                               "LEFT JOIN RDB$REF_CONSTRAINTS RC ON RC.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
                               "WHERE C.RDB$CONSTRAINT_TYPE <> 'NOT NULL'"),
            [&](db::Query &q) {
                const QString name = q.value(0).toString();
                const QString type = q.value(1).toString();
                const QString rel = q.value(2).toString();
                if (ours(rel))
                    return;
                // The definition grows into, for example, "FOREIGN KEY ON T_FIS (CARI_ID)
                // REFERENCES T_CARI ON UPDATE RESTRICT ON DELETE CASCADE". The column list comes
                // from the constraint's index, and the referenced relation is found through the
                // unique constraint that the key points at.
                QString def = type + QStringLiteral(" ON ") + rel;
                const QString index = q.value(3).toString();
                if (!index.isEmpty())
                    def += QStringLiteral(" (%1)").arg(segments.value(index).join(QLatin1Char(',')));
                if (type == QLatin1String("FOREIGN KEY"))
                    def += QStringLiteral(" REFERENCES %1 ON UPDATE %2 ON DELETE %3")
                               .arg(q.value(7).toString(), q.value(5).toString(), q.value(6).toString());
                if (type == QLatin1String("CHECK"))
                    def += QLatin1Char(' ') + checks.value(name);
                // A constraint the engine named is known by what it says.
                d[key("Kısıt", name.startsWith(QLatin1String("INTEG_")) ? def : name)] = def;
            });

    // Only a generator's existence is compared: its value is always "SEQUENCE" and never its
    // current count.
    eachRow(tr, QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
            [&](db::Query &q) {
                if (!ours(q.value(0).toString()))
                    d[key("Üreteç", q.value(0).toString())] = QStringLiteral("SEQUENCE");
            });

    eachRow(tr, QStringLiteral("SELECT TRIM(RDB$EXCEPTION_NAME), RDB$MESSAGE FROM RDB$EXCEPTIONS "
                               "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
            [&](db::Query &q) {
                // An exception's entry is its message in quotes, so a changed message shows as a
                // difference.
                d[key("İstisna", q.value(0).toString())] = QStringLiteral("EXCEPTION '%1'").arg(q.value(1).toString());
            });

    // Rows are sorted by procedure, then parameter type, then number, so inputs come before
    // outputs and each group keeps declaration order; a nonzero parameter type marks an output.
    QMap<QString, QStringList> params;
    eachRow(tr, QStringLiteral("SELECT TRIM(P.RDB$PROCEDURE_NAME), P.RDB$PARAMETER_TYPE, TRIM(P.RDB$PARAMETER_NAME), ")
                    + typeColumns(QStringLiteral("COALESCE(P.RDB$COLLATION_ID, F.RDB$COLLATION_ID)"))
                    + QStringLiteral(" FROM RDB$PROCEDURE_PARAMETERS P JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE "
                                     "WHERE P.RDB$PACKAGE_NAME IS NULL "
                                     "ORDER BY P.RDB$PROCEDURE_NAME, P.RDB$PARAMETER_TYPE, P.RDB$PARAMETER_NUMBER"),
            [&](db::Query &q) {
                params[q.value(0).toString()] << (q.value(1).toInt() ? QStringLiteral("OUT ") : QStringLiteral("IN "))
                        + q.value(2).toString() + QLatin1Char(' ') + typeText(q, 3);
            });
    eachRow(tr, QStringLiteral("SELECT TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
                               "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL"),
            [&](db::Query &q) {
                const QString name = q.value(0).toString();
                // Signature and source are joined by a newline, e.g. "(IN A INTEGER, OUT B
                // INTEGER)" then the body; the newline also makes compareDefinitions name a
                // differing procedure without printing it.
                d[key("Prosedür", name)] = QStringLiteral("(%1)\n%2").arg(params.value(name).join(QStringLiteral(", ")),
                                                                          source(q.value(1)));
            });

    QMap<QString, QStringList> args;
    // An argument with no name is written as RETURNS, so the return type sits in the list at its
    // argument position.
    eachRow(tr, QStringLiteral("SELECT TRIM(A.RDB$FUNCTION_NAME), TRIM(COALESCE(A.RDB$ARGUMENT_NAME, 'RETURNS')), ")
                    + typeColumns(QStringLiteral("COALESCE(A.RDB$COLLATION_ID, F.RDB$COLLATION_ID)"))
                    + QStringLiteral(" FROM RDB$FUNCTION_ARGUMENTS A JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = A.RDB$FIELD_SOURCE "
                                     "WHERE A.RDB$PACKAGE_NAME IS NULL ORDER BY A.RDB$FUNCTION_NAME, A.RDB$ARGUMENT_POSITION"),
            [&](db::Query &q) {
                args[q.value(0).toString()] << q.value(1).toString() + QLatin1Char(' ') + typeText(q, 2);
            });
    eachRow(tr, QStringLiteral("SELECT TRIM(RDB$FUNCTION_NAME), RDB$FUNCTION_SOURCE FROM RDB$FUNCTIONS "
                               "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL"),
            [&](db::Query &q) {
                const QString name = q.value(0).toString();
                // Same form as procedures: the argument list in parentheses, a newline, then the
                // source.
                d[key("Fonksiyon", name)] = QStringLiteral("(%1)\n%2").arg(args.value(name).join(QStringLiteral(", ")),
                                                                           source(q.value(1)));
            });

    // Triggers that back check constraints are left out here, because their source already appears
    // in the constraint's entry.
    eachRow(tr, QStringLiteral("SELECT TRIM(T.RDB$TRIGGER_NAME), TRIM(T.RDB$RELATION_NAME), T.RDB$TRIGGER_TYPE, "
                               "T.RDB$TRIGGER_SEQUENCE, COALESCE(T.RDB$TRIGGER_INACTIVE, 0), T.RDB$TRIGGER_SOURCE "
                               "FROM RDB$TRIGGERS T WHERE COALESCE(T.RDB$SYSTEM_FLAG, 0) = 0 "
                               "AND NOT EXISTS (SELECT 1 FROM RDB$CHECK_CONSTRAINTS C WHERE C.RDB$TRIGGER_NAME = T.RDB$TRIGGER_NAME)"),
            [&](db::Query &q) {
                // A trigger without a relation reads an empty name, which ours() does not match,
                // so such triggers are kept.
                if (ours(q.value(1).toString()))
                    return;
                // Relation, type, position and inactive mark share the first line, and the source
                // follows after a newline.
                d[key("Tetikleyici", q.value(0).toString())] =
                    QStringLiteral("ON %1 TYPE %2 POSITION %3%4\n%5")
                        .arg(q.value(1).toString())
                        .arg(q.value(2).toLongLong())
                        .arg(q.value(3).toInt())
                        .arg(q.value(4).toInt() ? QStringLiteral(" INACTIVE") : QString(), source(q.value(5)));
            });
    return d;
}

bool isTableLevel(const QString &key)
{
    // A key of no known kind counts as not table-level.
    const Kind *k = kindOf(key);
    return k && k->tableLevel;
}

QString shapeFingerprint(const Definitions &definitions)
{
    // QMap iterates in key order, so equal maps give equal hashes whatever order the passes filled
    // them in. Each table-level entry adds "key=value" and a newline.
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (auto it = definitions.begin(); it != definitions.end(); ++it) {
        if (!isTableLevel(it.key()))
            continue;
        h.addData(it.key().toUtf8());
        h.addData("=");
        h.addData(it.value().toUtf8());
        h.addData("\n");
    }
    // Only the first 16 hex digits of the SHA-256 are kept, which is 64 bits.
    return QString::fromLatin1(h.result().toHex().left(16));
}

QStringList compareDefinitions(const Definitions &expected, const Definitions &actual)
{
    QStringList out;
    // Builds a two-language line from a key: a missing "Sütun T_CARI.CARI_ADI" gives "Eksik sütun
    // / missing column: T_CARI.CARI_ADI". A key of no known kind is shown whole after the plain
    // words.
    auto both = [](const QString &key, const char *tr, const char *en) {
        const Kind *k = kindOf(key);
        if (!k)
            return QStringLiteral("%1 / %2: %3").arg(QString::fromUtf8(tr), QString::fromUtf8(en), key);
        const QString name = key.mid(QString::fromUtf8(k->tr).size() + 1);
        return QStringLiteral("%1 %2 / %3 %4: %5")
            .arg(QString::fromUtf8(tr), QString::fromUtf8(k->tr).toLower(), QString::fromUtf8(en), QString::fromUtf8(k->en), name);
    };
    // Missing and differing entries come first, in expected's key order, followed by extra entries
    // in actual's key order.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const auto found = actual.find(it.key());
        if (found == actual.end()) {
            out << both(it.key(), "Eksik", "missing");
        } else if (found.value() != it.value()) {
            // Procedures, functions and triggers always contain a newline, so they are only named.
            // Views, computed columns and checks are shown in full only while their source fits on
            // one line.
            QString line = both(it.key(), "Farklı", "differs");
            // Short definitions are shown; a rule's source is only named.
            if (!it.value().contains(QLatin1Char('\n')) && !found.value().contains(QLatin1Char('\n')))
                line += QStringLiteral(" (veritabanında / in the database: %1; olması gereken / expected: %2)")
                            .arg(found.value(), it.value());
            out << line;
        }
    }
    for (auto it = actual.begin(); it != actual.end(); ++it)
        if (!expected.contains(it.key()))
            out << both(it.key(), "Fazla", "extra");
    return out;
}

} // namespace dorvika
