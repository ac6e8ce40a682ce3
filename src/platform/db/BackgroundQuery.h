#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace db {

class Transaction;
struct BackgroundJob;

// A select run on a thread of its own, in the owner's own transaction, so that the owner's
// window stays free while it runs and the statement sees the owner's pending work as the
// owner's rows do. Reads the first row only (an aggregate).
//
// The attachment is never used by two threads at once: the connection runs one background
// statement at a time, queued in the order started, and the owner's next call into this layer
// (any statement, fetch, commit; Connection::claim) first cancels the statement running
// (IAttachment::cancelOperation) and waits for its thread. A run cut short that way is lost:
// `interrupted` tells its owner, on the owner's thread and from inside that call, so it may
// start again once it is idle (it must not use the database from the callback).
class BackgroundQuery {
public:
    // On the worker thread: the first row (empty when there is none), or Firebird's message.
    using Done = std::function<void(const std::vector<QVariant> &row, const QString &error)>;

    explicit BackgroundQuery(Transaction &transaction);
    ~BackgroundQuery();  // withdraws a run still queued or running
    BackgroundQuery(const BackgroundQuery &) = delete;
    BackgroundQuery &operator=(const BackgroundQuery &) = delete;

    // Queues the statement with its parameters (by name, as db::Query binds them); a run of
    // this object still queued or running is withdrawn first.
    void start(const QString &sql, const QVariantMap &params, Done done);
    // Withdraws the queued or running run, waiting for it to be gone; `done` is not called after.
    void cancel();
    bool isBusy() const;

    std::function<void()> interrupted;

private:
    friend class BackgroundRunner;
    Transaction &m_tr;
    std::shared_ptr<BackgroundJob> m_job;
};

} // namespace db
