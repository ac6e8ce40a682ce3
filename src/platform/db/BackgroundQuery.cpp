/*
 * Runs one-row aggregate statements on a worker thread per connection. A BackgroundQuery owns at
 * most one job and hands it to the connection's BackgroundRunner, which works through a queue of
 * jobs one at a time on a single thread, each over its owner's transaction, reading only the first
 * row. The queue, the current job and the running and stopping flags are shared under m_mutex. A
 * running job can be stopped only by cancelling the attachment's current operation, so stopAll
 * cuts every job, and owners of jobs they did not withdraw hear of it through `interrupted`.
 */
#include "platform/db/BackgroundQuery.h"

#include "platform/db/BackgroundRunner.h"
#include "platform/db/FbStatus.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <ibase.h>

#include <algorithm>

namespace db {

using namespace Firebird;

BackgroundQuery::BackgroundQuery(Transaction &transaction) : m_tr(transaction) {}

BackgroundQuery::~BackgroundQuery()
{
    cancel();
}

void BackgroundQuery::start(const QString &sql, const QVariantMap &params, Done done)
{
    // Starting replaces any earlier job, so only the latest statement's result can reach `done`.
    cancel();
    auto job = std::make_shared<BackgroundJob>();
    job->tr = &m_tr;
    job->sql = sql;
    job->params = params;
    job->done = std::move(done);
    job->owner = this;
    m_job = job;
    m_tr.connection().backgroundRunner().enqueue(std::move(job));
}

void BackgroundQuery::cancel()
{
    if (!m_job)
        return;
    const std::shared_ptr<BackgroundJob> job = std::move(m_job);
    // Marked before the runner is asked, so stopAll does not report this owner's own withdrawal
    // back to it through `interrupted`.
    job->withdrawn = true;
    m_tr.connection().backgroundRunner().withdraw(job);
}

bool BackgroundQuery::isBusy() const
{
    // m_job stays set after the job finishes, so the runner is asked whether it is still queued or
    // running.
    return m_job && m_tr.connection().backgroundRunner().isQueuedOrRunning(m_job);
}

// ---------------------------------------------------------------- the worker

void BackgroundRunner::enqueue(std::shared_ptr<BackgroundJob> job)
{
    std::unique_lock lock(m_mutex);
    m_queue.push_back(std::move(job));
    // Set before the running check, so a stopAll on another thread sees work as soon as a job is
    // queued.
    m_active = true;
    if (m_running)
        return;
    m_running = true;
    lock.unlock();
    // A worker leaves by clearing m_running under the lock and then returning, so its thread may
    // still be joinable; assigning over a joinable std::thread would terminate the program.
    if (m_thread.joinable())
        m_thread.join();  // the last worker, already on its way out
    m_thread = std::thread(&BackgroundRunner::work, this);
}

void BackgroundRunner::withdraw(const std::shared_ptr<BackgroundJob> &job)
{
    {
        std::lock_guard lock(m_mutex);
        const auto it = std::find(m_queue.begin(), m_queue.end(), job);
        if (it != m_queue.end()) {
            // A job still queued is just dropped; the worker is not disturbed.
            m_queue.erase(it);
            m_active = m_running || !m_queue.empty();
            return;
        }
        // A job neither queued nor running has already finished, so there is nothing to stop.
        if (m_current != job)
            return;
    }
    // The running job is passed as the exception so its own owner, which asked for the stop, is
    // not told it was interrupted.
    stopAll(job);
}

bool BackgroundRunner::isQueuedOrRunning(const std::shared_ptr<BackgroundJob> &job)
{
    std::lock_guard lock(m_mutex);
    return m_current == job || std::find(m_queue.begin(), m_queue.end(), job) != m_queue.end();
}

void BackgroundRunner::stopAll(const std::shared_ptr<BackgroundJob> &except)
{
    // Read without the lock as a quick exit when the runner has nothing queued or running.
    if (!m_active.load())
        return;
    std::vector<std::shared_ptr<BackgroundJob>> cut;
    bool raised = false;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        cut.assign(m_queue.begin(), m_queue.end());
        m_queue.clear();
        if (m_current) {
            cut.push_back(m_current);
            // Whatever call the worker is in (or makes next) fails at once with "operation
            // was cancelled".
            Status st;
            m_conn.m_att->cancelOperation(&st, fb_cancel_raise);
            raised = true;
        }
    }
    // Waits for the worker to see m_stopping and return, so nothing runs on the attachment once
    // the flags below are reset.
    if (m_thread.joinable())
        m_thread.join();
    if (raised) {
        // A cancel that came after the statement's last call would still be pending and hit
        // the owner's next statement; disabling cancels clears it.
        Status st;
        m_conn.m_att->cancelOperation(&st, fb_cancel_disable);
        m_conn.m_att->cancelOperation(&st, fb_cancel_enable);
    }
    {
        std::lock_guard lock(m_mutex);
        m_stopping = false;
        m_current.reset();
        m_running = false;
        m_active = false;
    }
    // Owners are called after the lock is released, on the caller's thread, so an owner may queue
    // new work from `interrupted`.
    for (const auto &job : cut)
        if (job != except && !job->withdrawn && job->owner && job->owner->interrupted)
            job->owner->interrupted();
}

void BackgroundRunner::work()
{
    for (;;) {
        std::shared_ptr<BackgroundJob> job;
        {
            std::lock_guard lock(m_mutex);
            // On a stop the queue has already been emptied; otherwise the thread ends when no job
            // is left.
            if (m_stopping || m_queue.empty()) {
                m_current.reset();
                m_running = false;
                m_active = !m_queue.empty();
                return;
            }
            job = m_queue.front();
            m_queue.pop_front();
            m_current = job;
        }
        std::vector<QVariant> row;
        QString error;
        try {
            Query q(*job->tr);
            q.prepare(job->sql);
            // Parameters are matched by name; one missing from the map gets a default QVariant.
            for (const QString &name : q.paramNames())
                q.setParam(name, job->params.value(name));
            q.open();
            if (q.next())
                for (int i = 0; i < int(q.columns().size()); ++i)
                    row.push_back(q.value(i));
            q.close();
        } catch (const DbError &e) {
            error = e.message();
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
        }
        {
            std::lock_guard lock(m_mutex);
            // A job cut short gets no `done`; m_current is left for stopAll to clear.
            if (m_stopping)
                continue;  // cut short: the owner hears through `interrupted`
            m_current.reset();
        }
        job->done(row, error);
    }
}

} // namespace db
