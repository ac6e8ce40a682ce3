/*
 * Runs one prepared statement at a time in a transaction and converts between QVariant values and
 * Firebird's message buffers. prepare turns :name parameters into '?' through parseNamedSql,
 * prepares the statement and rebuilds its output metadata so that scaled integers and floats
 * arrive as doubles and text as VARYING in UTF-8 or as stored WIN1254, caching each column's
 * offsets. setParam fills one slot per distinct upper-cased name; open and execute then call
 * bindInput, which types each input by its value and lays out the message. next fetches into a
 * single reused buffer that value decodes, and a non-select that returns a row is served by open
 * as one row without a cursor. Calls that reach the attachment claim the connection first, so
 * background work is stopped before them.
 */
#include "platform/db/Query.h"

#include "platform/db/FbStatus.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <array>
#include <cstring>

namespace db {

using namespace Firebird;

namespace {

// Character set ids, compared with the low byte of a described charset.
constexpr unsigned kUtf8 = 4;
constexpr unsigned kOctets = 1;
constexpr unsigned kNone = 0;
constexpr unsigned kWin1254 = 55;

// A text value travels as a VARCHAR, whose length field holds at most this many bytes; a longer
// one would be cut to its length modulo 65,536 without a word.
constexpr qsizetype kMaxTextBytes = 32765;

// Counts bytes after encoding, so in UTF-8 a two-byte letter counts twice: 20,000 such letters
// make 40,000 bytes and are refused.
void refuseOverlongText(const QByteArray &bytes)
{
    if (bytes.size() > kMaxTextBytes)
        throw DbError(QStringLiteral("Metin çok uzun: %1 bayt; bir değer en çok %2 bayt olabilir.")
                          .arg(bytes.size())
                          .arg(kMaxTextBytes));
}

bool isIdentChar(QChar c)
{
    // Letters and digits beyond ASCII count too, as QChar classifies them.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

ISC_DATE encodeDate(const QDate &d)
{
    return util()->encodeDate(d.year(), d.month(), d.day());
}

ISC_TIME encodeTime(const QTime &t)
{
    // The engine's time fraction is in ten-thousandths of a second: 12:30:05.250 is sent with a
    // fraction of 2500.
    return util()->encodeTime(t.hour(), t.minute(), t.second(), t.msec() * 10);
}

QDate decodeDate(ISC_DATE v)
{
    unsigned y, m, d;
    util()->decodeDate(v, &y, &m, &d);
    return QDate(int(y), int(m), int(d));
}

QTime decodeTime(ISC_TIME v)
{
    unsigned h, m, s, f;
    util()->decodeTime(v, &h, &m, &s, &f);
    // Dividing by 10 drops the last digit of the fraction: 2507 comes back as 250 ms.
    return QTime(int(h), int(m), int(s), int(f / 10));
}

QString decodeWin1254(const char *bytes, qsizetype size)
{
    // Built once from decodeText, so both WIN1254 decoders agree; if that ever returned another
    // length, each byte would map to itself instead.
    static const std::array<char16_t, 256> table = [] {
        QByteArray all(256, Qt::Uninitialized);
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        const QString text = decodeText(all, QStringLiteral("WIN1254"));
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[size_t(b)] = text.size() == 256 ? text[b].unicode() : char16_t(b);
        return t;
    }();
    QString out(size, Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < size; ++i)
        d[i] = QChar(table[static_cast<unsigned char>(bytes[i])]);
    return out;
}

QString decodeById(const QByteArray &bytes, unsigned charsetId)
{
    // The ids listed decode as UTF-8, WIN1254 goes through the table, and any other id is read as
    // Latin-1.
    switch (charsetId) {
    case 3:
    case kUtf8:
        return QString::fromUtf8(bytes);
    case kWin1254:
        return decodeWin1254(bytes.constData(), bytes.size());
    default:
        return QString::fromLatin1(bytes);
    }
}

} // namespace

NamedSql parseNamedSql(const QString &sql)
{
    NamedSql out;
    out.text.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Literals and quoted names are copied untouched; a doubled quote stays inside.
            qsizetype j = i + 1;
            // An unclosed quote runs to the end of the text, and all of it is copied.
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out.text += sql.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // The comment stops before its newline, which the next round copies as ordinary text.
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n;
            out.text += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed block comment takes the rest of the text.
            j = j < 0 ? n : j + 2;
            out.text += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            qsizetype j = i + 1;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            out.params << sql.mid(i + 1, j - i - 1).toUpper();
            out.text += QLatin1Char('?');
            i = j;
        } else {
            out.text += c;
            ++i;
        }
    }
    return out;
}

Query::Query(Transaction &transaction) : m_tr(transaction) {}

Query::~Query()
{
    freeStatement();
}

QString Query::charset() const
{
    return m_tr.connection().params().charset;
}

void Query::freeStatement()
{
    // Claims only when a cursor or statement is held, so destroying an unprepared Query never
    // waits for the worker.
    if (m_rs || m_stmt)
        m_tr.connection().claim();
    close();
    m_outMeta.reset();
    if (m_stmt) {
        Status st;
        m_stmt->free(&st);
        // free releases the statement on success; dropFreed releases it either way and swallows
        // the error.
        st.dropFreed(m_stmt);
    }
    m_hasRow = false;
    m_singleton = false;
}

void Query::prepare(const QString &sql)
{
    freeStatement();
    m_columns.clear();
    m_described.clear();
    m_charsets.clear();
    m_sql = sql;
    m_named = parseNamedSql(sql);
    m_distinct.clear();
    for (const QString &p : m_named.params)
        if (!m_distinct.contains(p))
            m_distinct << p;
    // Every prepare resets all values to null, so parameters are set after it; m_distinct keeps
    // the first appearance of each name.
    m_values.assign(m_distinct.size(), QVariant());

    Status st(charset());
    Connection &conn = m_tr.connection();
    // The statement text is sent in the connection character set, as Firebird reads it.
    const QByteArray text = encodeText(m_named.text, charset());
    // Dialect 3; attachment() claims the connection before the call.
    FbPtr<IStatement> stmt(conn.attachment()->prepare(&st, m_tr.handle(), 0, text.constData(), 3,
                                                      IStatement::PREPARE_PREFETCH_METADATA));
    st.check();

    FbPtr<IMessageMetadata> desc(stmt->getOutputMetadata(&st));
    st.check();
    // The builder starts from the described layout; each column below changes only what it needs.
    FbPtr<IMetadataBuilder> b(desc->getBuilder(&st));
    st.check();
    const unsigned count = desc->getCount(&st);
    for (unsigned i = 0; i < count; ++i) {
        Column col;
        // Names come in the connection character set, like all text of the statement.
        col.name = decodeText(QByteArray(desc->getAlias(&st, i)), charset());
        col.field = decodeText(QByteArray(desc->getField(&st, i)), charset());
        col.relation = decodeText(QByteArray(desc->getRelation(&st, i)), charset());
        col.nullable = desc->isNullable(&st, i);
        const unsigned type = desc->getType(&st, i);
        const int scale = desc->getScale(&st, i);
        const unsigned len = desc->getLength(&st, i);
        const unsigned cs = desc->getCharSet(&st, i) & 0xFF;  // the high byte names the collation
        // The size is in bytes unless the text branch below turns it into characters.
        col.size = int(len);
        switch (type) {
        case SQL_TEXT:
        case SQL_VARYING:
            col.type = ColumnType::Text;
            // OCTETS and NONE text is left as described, in bytes. For other sets a UTF8
            // VARCHAR(50) described as 200 bytes at 4 bytes per character gets a size of 50 and a
            // buffer of 50 × 4 = 200 bytes, capped at 32765.
            if (cs != kOctets && cs != kNone) {
                // Ask for UTF-8 and let Firebird transliterate from the connection's set.
                col.size = int(len) / conn.bytesPerChar(cs);
                // CHAR is delivered as VARYING too; value() strips its padding using the described
                // type kept in m_described.
                b->setType(&st, i, SQL_VARYING);
                if ((cs & 0xFF) == kWin1254) {  // the high byte is the collation
                    // The shop's own text comes as stored and is decoded here by table, which
                    // costs far less than the engine's transliteration on long lists.
                    b->setLength(&st, i, len);
                } else {
                    b->setCharSet(&st, i, kUtf8);
                    b->setLength(&st, i, std::min(32765u, unsigned(col.size) * 4u));
                }
            }
            break;
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            // NUMERIC and DECIMAL columns are asked for as DOUBLE with scale 0, so Firebird
            // applies the scale: a stored 12345 with scale -2 arrives as 123.45.
            if (scale != 0) {
                col.type = ColumnType::Double;
                b->setType(&st, i, SQL_DOUBLE);
                b->setScale(&st, i, 0);
                b->setLength(&st, i, sizeof(double));
            } else {
                col.type = type == SQL_SHORT ? ColumnType::SmallInt
                         : type == SQL_LONG  ? ColumnType::Integer
                                             : ColumnType::BigInt;
            }
            break;
        case SQL_FLOAT:
        // Every floating type is delivered as an eight-byte double.
        case SQL_D_FLOAT:
        case SQL_DOUBLE:
            col.type = ColumnType::Double;
            b->setType(&st, i, SQL_DOUBLE);
            b->setLength(&st, i, sizeof(double));
            break;
        // Dates, times, timestamps, booleans and blob ids keep their described layout.
        case SQL_TYPE_DATE: col.type = ColumnType::Date; break;
        case SQL_TYPE_TIME: col.type = ColumnType::Time; break;
        case SQL_TIMESTAMP: col.type = ColumnType::Timestamp; break;
        case SQL_BOOLEAN: col.type = ColumnType::Boolean; break;
        case SQL_BLOB: col.type = ColumnType::Blob; break;
        default:
            // Anything else (arrays, new types) is fetched as text.
            col.type = ColumnType::Text;
            b->setType(&st, i, SQL_VARYING);
            b->setCharSet(&st, i, kUtf8);
            // 256 bytes of UTF-8 per such value.
            b->setLength(&st, i, 256);
            break;
        }
        // The described type and charset are kept for value(): the first for trimming CHAR
        // padding, the second for decoding text blobs.
        m_described.push_back(type);
        m_charsets.push_back(cs);
        m_columns.push_back(col);
    }
    // Errors from the getters and setters in the loop are checked once, here.
    st.check();
    FbPtr<IMessageMetadata> outMeta(b->getMetadata(&st));
    st.check();
    // Sized by the rebuilt layout and reused for every row fetched or returned.
    m_outBuf.assign(outMeta->getMessageLength(&st), 0);
    st.check();
    // Offsets and delivered types are cached so value() does not ask the metadata on each call.
    m_out.assign(count, OutColumn());
    for (unsigned i = 0; i < count; ++i) {
        OutColumn &o = m_out[i];
        o.offset = outMeta->getOffset(&st, i);
        o.nullOffset = outMeta->getNullOffset(&st, i);
        o.type = outMeta->getType(&st, i);
        o.charset = outMeta->getCharSet(&st, i) & 0xFF;
        o.length = outMeta->getLength(&st, i);
        o.subType = unsigned(outMeta->getSubType(&st, i));
    }
    st.check();
    // The members take the objects only after every check passed; a throw before this leaves the
    // query unprepared, and the local FbPtrs release what was built.
    m_stmt = std::move(stmt);
    m_outMeta = std::move(outMeta);
}

bool Query::isSelect() const
{
    if (!m_stmt)
        return false;
    Status st(charset());
    const unsigned type = m_stmt->getType(&st);
    // Both SELECT and SELECT ... FOR UPDATE get a cursor in open; any other type runs through
    // execute.
    return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
}

QString Query::plan() const
{
    if (!m_stmt)
        return QString();
    Status st(charset());
    const char *text = m_stmt->getPlan(&st, false);
    st.check();
    // No statement or no plan gives an empty string.
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

QStringList Query::paramNames() const
{
    return m_distinct;
}

bool Query::hasParam(const QString &name) const
{
    // Upper-cased like the names parseNamedSql records, so ":Id" and "ID" are the same parameter.
    return m_distinct.contains(name.toUpper());
}

void Query::setParam(const QString &name, const QVariant &value)
{
    const qsizetype i = m_distinct.indexOf(name.toUpper());
    // An unknown name throws rather than being ignored.
    if (i < 0)
        throw DbError(QStringLiteral("Parametre bulunamadı: %1").arg(name));
    m_values[size_t(i)] = value;
}

QVariant Query::param(const QString &name) const
{
    const qsizetype i = m_distinct.indexOf(name.toUpper());
    // An unknown name reads as an invalid QVariant rather than throwing.
    return i < 0 ? QVariant() : m_values[size_t(i)];
}

void Query::clearParams()
{
    // The names stay; only the values go back to null.
    m_values.assign(m_distinct.size(), QVariant());
}

int Query::columnIndex(const QString &name) const
{
    // The first column whose alias matches, ignoring case.
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Builds the input message afresh on each open or execute: the statement's input metadata gives
// the count, each position's value is looked up through its name, the layout is retyped by the
// value's type and then the buffer is filled.
FbPtr<IMessageMetadata> Query::bindInput(std::vector<unsigned char> &buffer)
{
    Status st(charset());
    FbPtr<IMessageMetadata> desc(m_stmt->getInputMetadata(&st));
    st.check();
    const unsigned count = desc->getCount(&st);
    // Positions counted by parseNamedSql must equal the inputs Firebird found, so a '?' written
    // into the statement itself is refused here.
    if (count != unsigned(m_named.params.size()))
        throw DbError(QStringLiteral("Parametre sayısı uyuşmuyor: %1").arg(m_sql));
    // Without parameters the buffer stays empty and the callers pass a null pointer.
    if (count == 0) {
        buffer.clear();
        return desc;
    }

    // Describe each parameter by the value it gets, so Firebird converts it to what the
    // statement expects; a NULL keeps the described type.
    std::vector<QVariant> vals(count);
    std::vector<QByteArray> texts(count);
    FbPtr<IMetadataBuilder> b(desc->getBuilder(&st));
    st.check();
    for (unsigned i = 0; i < count; ++i) {
        // A repeated name reads the same slot at each of its positions.
        const QVariant &v = m_values[size_t(m_distinct.indexOf(m_named.params[i]))];
        vals[i] = v;
        // A null keeps the described type; only its null flag is set below.
        if (v.isNull())
            continue;
        // Scale 0 so a number is sent as the value itself and Firebird converts it into the
        // column's scale.
        b->setScale(&st, i, 0);
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
            // Every integer type goes as INT64, which holds each of them.
            b->setType(&st, i, SQL_INT64);
            b->setLength(&st, i, sizeof(ISC_INT64));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            b->setType(&st, i, SQL_DOUBLE);
            b->setLength(&st, i, sizeof(double));
            break;
        case QMetaType::Bool:
            b->setType(&st, i, SQL_BOOLEAN);
            b->setLength(&st, i, 1);
            break;
        case QMetaType::QDate:
            b->setType(&st, i, SQL_TYPE_DATE);
            b->setLength(&st, i, sizeof(ISC_DATE));
            break;
        case QMetaType::QTime:
            b->setType(&st, i, SQL_TYPE_TIME);
            b->setLength(&st, i, sizeof(ISC_TIME));
            break;
        case QMetaType::QDateTime:
            b->setType(&st, i, SQL_TIMESTAMP);
            b->setLength(&st, i, sizeof(ISC_TIMESTAMP));
            break;
        // A byte array goes as OCTETS, its bytes unchanged.
        case QMetaType::QByteArray:
            texts[i] = v.toByteArray();
            refuseOverlongText(texts[i]);
            b->setType(&st, i, SQL_VARYING);
            b->setCharSet(&st, i, kOctets);
            // An empty value still gets a declared length of 1; the length field written below
            // says 0.
            b->setLength(&st, i, unsigned(std::max<qsizetype>(1, texts[i].size())));
            break;
        default:
            // Anything else, strings included, goes as UTF-8 text of what QVariant::toString
            // gives.
            texts[i] = v.toString().toUtf8();
            refuseOverlongText(texts[i]);
            b->setType(&st, i, SQL_VARYING);
            b->setCharSet(&st, i, kUtf8);
            b->setLength(&st, i, unsigned(std::max<qsizetype>(1, texts[i].size())));
            break;
        }
    }
    st.check();
    FbPtr<IMessageMetadata> meta(b->getMetadata(&st));
    st.check();
    // The buffer starts zeroed.
    buffer.assign(meta->getMessageLength(&st), 0);

    for (unsigned i = 0; i < count; ++i) {
        unsigned char *p = buffer.data() + meta->getOffset(&st, i);
        auto *isNull = reinterpret_cast<short *>(buffer.data() + meta->getNullOffset(&st, i));
        const QVariant &v = vals[i];
        *isNull = v.isNull() ? -1 : 0;
        if (v.isNull())
            continue;
        switch (meta->getType(&st, i)) {
        case SQL_INT64: {
            const ISC_INT64 x = v.toLongLong();
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_DOUBLE: {
            const double x = v.toDouble();
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_BOOLEAN:
            *p = v.toBool() ? 1 : 0;
            break;
        case SQL_TYPE_DATE: {
            const ISC_DATE x = encodeDate(v.toDate());
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_TYPE_TIME: {
            const ISC_TIME x = encodeTime(v.toTime());
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_TIMESTAMP: {
            const QDateTime dt = v.toDateTime();
            ISC_TIMESTAMP x{encodeDate(dt.date()), encodeTime(dt.time())};
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_VARYING: {
            const QByteArray &t = texts[i];
            // Fits two bytes because refuseOverlongText capped the size at 32765.
            const auto len = static_cast<unsigned short>(t.size());
            std::memcpy(p, &len, sizeof len);
            std::memcpy(p + sizeof len, t.constData(), size_t(t.size()));
            break;
        }
        default:
            break;
        }
    }
    // Errors from the offset and type getters are checked once, here.
    st.check();
    return meta;
}

void Query::open()
{
    if (!m_stmt)
        throw DbError(QStringLiteral("Sorgu hazırlanmamış."));
    // Reopening closes the previous cursor first.
    if (m_rs)
        close();
    // A non-select runs at once; its returned row, if any, becomes m_singleton so the first next()
    // yields it. INSERT ... RETURNING ID: open, next gives true and value(0) the id, the next call
    // gives false.
    if (!isSelect()) {
        // INSERT ... RETURNING and EXECUTE PROCEDURE give one row without a cursor.
        execute();
        m_singleton = m_hasRow;
        m_hasRow = false;
        return;
    }
    std::vector<unsigned char> inBuf;
    // inBuf and inMeta must stay alive until openCursor returns.
    const FbPtr<IMessageMetadata> inMeta = bindInput(inBuf);
    Status st(charset());
    FbPtr<IResultSet> rs(m_stmt->openCursor(&st, m_tr.handle(), inMeta.get(),
                                            inBuf.empty() ? nullptr : inBuf.data(), m_outMeta.get(), 0));
    st.check();
    m_rs = std::move(rs);
    // No row is current until next.
    m_hasRow = false;
}

bool Query::next()
{
    // The row execute already put in the buffer is handed out once; the following call finds no
    // cursor and returns false.
    if (m_singleton) {
        m_singleton = false;
        m_hasRow = true;
        return true;
    }
    if (!m_rs) {
        m_hasRow = false;
        return false;
    }
    m_tr.connection().claim();
    Status st(charset());
    // Each row overwrites the buffer, so value() only ever sees the current row; end of data
    // returns false.
    const int r = m_rs->fetchNext(&st, m_outBuf.data());
    st.check();
    m_hasRow = r == IStatus::RESULT_OK;
    return m_hasRow;
}

void Query::close()
{
    // Cleared even when no cursor is open, so a pending returned row is dropped too.
    m_singleton = false;
    if (!m_rs)
        return;
    m_tr.connection().claim();
    Status st(charset());
    m_rs->close(&st);
    // Errors from closing are swallowed; the cursor is gone either way.
    st.dropFreed(m_rs);
    m_hasRow = false;
}

void Query::execute()
{
    if (!m_stmt)
        throw DbError(QStringLiteral("Sorgu hazırlanmamış."));
    // Closes any open cursor first, so a query can be run again without close.
    close();
    std::vector<unsigned char> inBuf;
    const FbPtr<IMessageMetadata> inMeta = bindInput(inBuf);
    Status st(charset());
    // Output is fetched only for non-selects with columns (RETURNING, procedures); a select run
    // here yields no row.
    const bool hasOutput = !m_columns.empty() && !isSelect();
    m_stmt->execute(&st, m_tr.handle(), inMeta.get(), inBuf.empty() ? nullptr : inBuf.data(),
                    hasOutput ? m_outMeta.get() : nullptr, hasOutput ? m_outBuf.data() : nullptr);
    st.check();
    // True means m_outBuf holds the returned row.
    m_hasRow = hasOutput;
}

qint64 Query::rowsAffected() const
{
    if (!m_stmt)
        return 0;
    m_tr.connection().claim();
    Status st(charset());
    const ISC_UINT64 n = m_stmt->getAffectedRecords(&st);
    // A failure gives 0 rather than throwing.
    return st.failed() ? 0 : qint64(n);
}

QVariant Query::value(const QString &name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Sütun bulunamadı: %1").arg(name));
    return value(i);
}

QVariant Query::value(int index) const
{
    // A bad index throws even when no row is current; with no row every valid column reads as
    // null.
    if (index < 0 || size_t(index) >= m_columns.size())
        throw DbError(QStringLiteral("Sütun numarası geçersiz: %1").arg(index));
    if (!m_hasRow)
        return QVariant();
    const auto i = unsigned(index);
    const OutColumn &o = m_out[i];
    const unsigned char *p = m_outBuf.data() + o.offset;
    const auto *isNull = reinterpret_cast<const short *>(m_outBuf.data() + o.nullOffset);
    if (*isNull)
        return QVariant();
    switch (o.type) {
    // SMALLINT and INTEGER come back as int, BIGINT as qlonglong.
    case SQL_SHORT: {
        short x;
        std::memcpy(&x, p, sizeof x);
        return int(x);
    }
    case SQL_LONG: {
        ISC_LONG x;
        std::memcpy(&x, p, sizeof x);
        return int(x);
    }
    case SQL_INT64: {
        ISC_INT64 x;
        std::memcpy(&x, p, sizeof x);
        return qlonglong(x);
    }
    case SQL_DOUBLE: {
        double x;
        std::memcpy(&x, p, sizeof x);
        return x;
    }
    case SQL_BOOLEAN:
        return *p != 0;
    case SQL_TYPE_DATE: {
        ISC_DATE x;
        std::memcpy(&x, p, sizeof x);
        return decodeDate(x);
    }
    case SQL_TYPE_TIME: {
        ISC_TIME x;
        std::memcpy(&x, p, sizeof x);
        return decodeTime(x);
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP x;
        std::memcpy(&x, p, sizeof x);
        return QDateTime(decodeDate(x.timestamp_date), decodeTime(x.timestamp_time));
    }
    case SQL_VARYING: {
        unsigned short len;
        std::memcpy(&len, p, sizeof len);
        const char *text = reinterpret_cast<const char *>(p + sizeof len);
        const unsigned cs = o.charset;
        // OCTETS text is returned as bytes, not decoded.
        if (cs == kOctets)
            return QByteArray(text, len);
        // Decoded by the charset actually delivered: UTF-8 as asked for, WIN1254 by table, the
        // rest by id.
        QString s = cs == kUtf8      ? QString::fromUtf8(text, len)
                  : (cs & 0xFF) == kWin1254 ? decodeWin1254(text, len)
                                   : decodeById(QByteArray(text, len), cs);
        // Only CHAR padding is stripped; a VARCHAR keeps trailing spaces.
        if (m_described[i] == SQL_TEXT) {
            // Fixed-width text comes padded; the padding is not part of the value.
            qsizetype end = s.size();
            while (end > 0 && s[end - 1] == QLatin1Char(' '))
                --end;
            s.truncate(end);
        }
        return s;
    }
    // Reached for CHAR in OCTETS or NONE, delivered as described; trimmed() strips whitespace at
    // both ends.
    case SQL_TEXT: {
        const QByteArray bytes(reinterpret_cast<const char *>(p), int(o.length));
        if (o.charset == kOctets)
            return bytes;
        return decodeById(bytes, o.charset).trimmed();
    }
    case SQL_BLOB: {
        Status st(charset());
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof id);
        // Opened in the query's transaction; attachment() claims the connection first.
        FbPtr<IBlob> blob(m_tr.connection().attachment()->openBlob(&st, m_tr.handle(), &id, 0, nullptr));
        st.check();
        QByteArray data;
        char chunk[16384];
        // Segments of up to 16 KiB are appended until getSegment returns neither OK nor SEGMENT,
        // which covers end of data and error; the status check after the loop tells them apart.
        for (;;) {
            unsigned got = 0;
            const int r = blob->getSegment(&st, sizeof chunk, chunk, &got);
            if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT)
                data.append(chunk, int(got));
            else
                break;
        }
        st.check();
        blob->close(&st);
        st.dropFreed(blob);
        // Subtype 1 is text and is decoded by the column's described charset; every other subtype
        // comes back as bytes.
        if (o.subType == 1)
            return decodeById(data, m_charsets[i]);
        return data;
    }
    default:
        // Types with no case above read as null.
        return QVariant();
    }
}

qint64 generatorValue(Transaction &transaction, const QString &generator, int increment)
{
    // A generator name cannot be a parameter; accept only a plain identifier.
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    // The name is pasted into the text, so it must be a letter followed by at most 62 letters,
    // digits, '_' or '$'.
    if (!ident.match(generator).hasMatch())
        throw DbError(QStringLiteral("Geçersiz üreteç adı: %1").arg(generator));
    Query q(transaction);
    // GEN_SALE with increment 1 runs "SELECT GEN_ID(GEN_SALE, 1) FROM RDB$DATABASE"; increment 0
    // reads the current value without changing it.
    q.prepare(QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(generator).arg(increment));
    q.open();
    // RDB$DATABASE has one row, so this fetch yields the value.
    q.next();
    return q.value(0).toLongLong();
}

qint64 execute(Transaction &transaction, const QString &sql, const QVariantMap &values)
{
    Query q(transaction);
    q.prepare(sql);
    // Every key must name a parameter of the statement, or setParam throws.
    for (auto it = values.begin(); it != values.end(); ++it)
        q.setParam(it.key(), it.value());
    q.execute();
    // Firebird's count of rows the statement changed, or 0 when it cannot be read.
    return q.rowsAffected();
}

QVariant fetchOne(Transaction &transaction, const QString &sql, const QVariantMap &values)
{
    Query q(transaction);
    q.prepare(sql);
    for (auto it = values.begin(); it != values.end(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    // The first column of the first row, or null when there is none; a non-select's returned row
    // also arrives through open.
    return q.next() ? q.value(0) : QVariant();
}

} // namespace db
