#pragma once

#include "KV_db.h"

#include <QThread>

#include <chrono>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

// Another user working at the same time: a session signed in on a thread of its own. Jobs
// run on that thread in the order posted and answer through their futures, so a test can
// leave one waiting for a lock while it drives the other users.
class SessionThread
{
public:
    using Job = std::function<bool(KvSession &)>;

    explicit SessionThread(const ConnectionParams &params)
        : m_thread([this, params] { run(params); })
    {}

    ~SessionThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    SessionThread(const SessionThread &) = delete;
    SessionThread &operator=(const SessionThread &) = delete;

    std::future<bool> post(Job job)
    {
        auto task = std::make_shared<std::packaged_task<bool(KvSession &)>>(std::move(job));
        std::future<bool> result = task->get_future();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_back([task](KvSession &session) { (*task)(session); });
        }
        m_wake.notify_all();
        return result;
    }

    // Runs a job and waits for it.
    bool call(Job job) { return post(std::move(job)).get(); }

private:
    void run(const ConnectionParams &params)
    {
        KvSession session;
        // A session that did not open fails every job's statements.
        session.open(params);
        for (;;) {
            std::function<void(KvSession &)> job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
                if (m_jobs.empty())
                    break;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job(session);
        }
        session.close();
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void(KvSession &)>> m_jobs;
    bool m_stop = false;
    std::thread m_thread;
};

// The server process of a user's session.
inline int BackendPid(SessionThread &user)
{
    int pid = 0;
    user.call([&pid](KvSession &s) {
        pid = s.selectValue(QStringLiteral("select pg_backend_pid()")).toInt();
        return pid > 0;
    });
    return pid;
}

// Whether the server process pid waits for a lock now. Asked on observer, a session of the
// same user: only they (and superusers) see what it waits for.
inline bool IsWaitingForLock(KvSession &observer, int pid)
{
    return observer
               .selectValue(QStringLiteral("select count(*) from pg_stat_activity where pid = ? "
                                           "and wait_event_type = 'Lock'"),
                            {pid})
               .toInt() == 1;
}

// Whether the server process pid is (or within a few seconds comes to be) waiting for a lock.
inline bool WaitsForLock(KvSession &observer, int pid)
{
    for (int i = 0; i < 1000; ++i) {
        if (IsWaitingForLock(observer, pid))
            return true;
        QThread::msleep(5);
    }
    return false;
}

// Waits until the job has ended or its server process pid waits for a lock, whichever comes
// first: the job got as far as it can without the locks others hold. False when neither
// happened within a few seconds.
inline bool EndsOrWaitsForLock(KvSession &observer, int pid, const std::future<bool> &job)
{
    for (int i = 0; i < 1000; ++i) {
        if (job.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready ||
            IsWaitingForLock(observer, pid))
            return true;
        QThread::msleep(5);
    }
    return false;
}
