#pragma once

// Internal to the db layer: the one worker of a connection that runs background statements
// one after another, and the owner's side that cuts them short.

#include "platform/db/BackgroundQuery.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

namespace db {

class Connection;

struct BackgroundJob {
    Transaction *tr = nullptr;
    QString sql;
    QVariantMap params;
    BackgroundQuery::Done done;
    BackgroundQuery *owner = nullptr;
    bool withdrawn = false;  // owner's thread only
};

class BackgroundRunner {
public:
    explicit BackgroundRunner(Connection &connection) : m_conn(connection) {}
    ~BackgroundRunner()
    {
        stopAll();
        if (m_thread.joinable())
            m_thread.join();
    }

    void enqueue(std::shared_ptr<BackgroundJob> job);
    void withdraw(const std::shared_ptr<BackgroundJob> &job);
    bool isQueuedOrRunning(const std::shared_ptr<BackgroundJob> &job);
    // Cancels the running statement, drops the queue and waits for the worker; the owners of
    // the runs cut short (but `except`) hear of it.
    void stopAll(const std::shared_ptr<BackgroundJob> &except = {});

private:
    void work();

    Connection &m_conn;
    std::mutex m_mutex;
    std::deque<std::shared_ptr<BackgroundJob>> m_queue;
    std::shared_ptr<BackgroundJob> m_current;
    bool m_running = false;   // a worker thread is alive
    bool m_stopping = false;
    std::atomic<bool> m_active{false};  // running or queued: the owner's calls need to stop it
    std::thread m_thread;
};

} // namespace db
