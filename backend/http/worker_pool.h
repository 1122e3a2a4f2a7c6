#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace backend {

// A fixed set of threads running jobs in the order posted. onStart runs on each thread before its
// first job, onExit as it ends (where a thread gives back what it opened, such as its database
// connection).
class WorkerPool
{
public:
    WorkerPool(int threads, std::function<void()> onExit = {}, std::function<void()> onStart = {});
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    void post(std::function<void()> job);
    // Finishes the jobs already running, drops the queued ones and joins the threads.
    void stop();

private:
    void run();

    std::function<void()> m_onStart;
    std::function<void()> m_onExit;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace backend
