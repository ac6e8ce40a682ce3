/*
 * Wraps one Firebird transaction on a Connection and keeps a list of followers to warn before it
 * ends and restarts. start builds the transaction options from the mode and begins the transaction
 * on the connection's attachment. commit and rollback finish it, the retaining forms keep it open,
 * and the AndRestart forms warn the followers, finish, then start again. Followers add themselves
 * when constructed and remove themselves when destroyed. A transaction destroyed first clears
 * their back pointers, so neither side reaches into freed memory.
 */
#include "platform/db/Transaction.h"

#include "platform/db/FbStatus.h"

#include <QRegularExpression>

#include <algorithm>

namespace db {

using namespace Firebird;

TransactionFollower::TransactionFollower(Transaction &transaction) : m_followed(&transaction)
{
    // Registration is by address, so each live follower appears exactly once in the list.
    transaction.m_followers.push_back(this);
}

TransactionFollower::~TransactionFollower()
{
    // Null when the transaction was destroyed first and has already cut the link, so there is no
    // list left to leave.
    if (!m_followed)
        return;
    auto &v = m_followed->m_followers;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

Transaction::Transaction(Connection &connection, Mode mode) : m_conn(connection), m_mode(mode) {}

Transaction::~Transaction()
{
    // Followers may outlive the transaction (children destroyed after their owner's members).
    for (TransactionFollower *f : m_followers)
        f->m_followed = nullptr;
    // A transaction never started, or already committed or rolled back, has no handle left to roll
    // back.
    if (!m_tra)
        return;
    m_conn.claim();
    Status st;
    m_tra->rollback(&st);
    st.dropFreed(m_tra);
}

ITransaction *Transaction::handle() const
{
    m_conn.claim();
    if (!m_tra)
        throw DbError(QStringLiteral("İşlem (transaction) başlatılmamış."));
    return m_tra.get();
}

void Transaction::start()
{
    // A new transaction is begun only while m_tra is empty, so a second call on a running
    // transaction does nothing.
    if (m_tra)
        return;
    Status st(m_conn.params().charset);
    // The option buffer gets four tags: read or write from the mode, then read-committed,
    // record-version and no-wait.
    FbPtr<IXpbBuilder> tpb(util()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0));
    st.check();
    tpb->insertTag(&st, m_mode == ReadOnly ? isc_tpb_read : isc_tpb_write);
    tpb->insertTag(&st, isc_tpb_read_committed);
    tpb->insertTag(&st, isc_tpb_rec_version);
    tpb->insertTag(&st, isc_tpb_nowait);
    st.check();
    FbPtr<ITransaction> tra(m_conn.attachment()->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st)));
    st.check();
    m_tra = std::move(tra);
}

void Transaction::commit()
{
    Status st(m_conn.params().charset);
    handle()->commit(&st);
    st.checkFreed(m_tra);
}

void Transaction::rollback()
{
    Status st(m_conn.params().charset);
    handle()->rollback(&st);
    st.checkFreed(m_tra);
}

void Transaction::commitRetaining()
{
    Status st(m_conn.params().charset);
    handle()->commitRetaining(&st);
    st.check();
}

void Transaction::rollbackRetaining()
{
    Status st(m_conn.params().charset);
    handle()->rollbackRetaining(&st);
    st.check();
}

bool Transaction::holdsUnfinishedWork() const
{
    return std::any_of(m_followers.begin(), m_followers.end(),
                       [](const TransactionFollower *f) { return f->holdsUnfinishedWork(); });
}

void Transaction::tellEnding()
{
    // A follower may make or drop others while closing (a copy keeps the walk valid).
    const std::vector<TransactionFollower *> followers = m_followers;
    // A follower removed by one that ran earlier is no longer in m_followers and is skipped,
    // because its pointer may already be freed.
    for (TransactionFollower *f : followers)
        if (std::find(m_followers.begin(), m_followers.end(), f) != m_followers.end())
            f->transactionEnding();
}

void Transaction::commitAndRestart()
{
    // Called only for its check: it throws before any follower is warned when no transaction is
    // active.
    handle();
    tellEnding();
    commit();
    start();
}

void Transaction::rollbackAndRestart()
{
    handle();
    tellEnding();
    rollback();
    start();
}

void Transaction::executeImmediate(const QString &sql)
{
    Status st(m_conn.params().charset);
    const QByteArray text = encodeText(sql, m_conn.params().charset);
    m_conn.attachment()->execute(&st, handle(), 0, text.constData(), 3, nullptr, nullptr, nullptr, nullptr);
    st.check();
}

static QString savepointName(const QString &name)
{
    // The name goes into statement text, so it must be a plain identifier.
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    // The name must be a letter followed by at most 62 letters, digits, "_" or "$". "SP_1" passes,
    // while "1SP", "a b" or a 64-character name throws DbError before any statement is run.
    if (!ident.match(name).hasMatch())
        throw DbError(QStringLiteral("Geçersiz savepoint adı: %1").arg(name));
    return name;
}

void Transaction::savepoint(const QString &name)
{
    executeImmediate(QStringLiteral("SAVEPOINT ") + savepointName(name));
}

void Transaction::rollbackToSavepoint(const QString &name)
{
    executeImmediate(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepointName(name));
}

void Transaction::releaseSavepoint(const QString &name)
{
    executeImmediate(QStringLiteral("RELEASE SAVEPOINT ") + savepointName(name));
}

} // namespace db
