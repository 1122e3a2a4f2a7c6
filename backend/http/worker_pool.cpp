/*
 * Runs posted jobs on threads that share one queue, guarded by m_lock; m_wake tells sleeping
 * threads of a new job or of the stop.
 */
#include "backend/http/worker_pool.h"

namespace backend {

WorkerPool::WorkerPool(int threads, std::function<void()> onExit, std::function<void()> onStart)
    : m_onStart(std::move(onStart))
    , m_onExit(std::move(onExit))
{
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool()
{
    stop();
}

void WorkerPool::post(std::function<void()> job)
{
    {
        const std::lock_guard<std::mutex> g(m_lock);
        // A job posted after stop() is dropped silently.
        if (m_stopping)
            return;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void WorkerPool::stop()
{
    // Filled under the lock but destroyed on return, so what the queued jobs captured is released
    // without m_lock held.
    std::deque<std::function<void()>> dropped;
    {
        const std::lock_guard<std::mutex> g(m_lock);
        m_stopping = true;
        dropped.swap(m_jobs);
    }
    m_wake.notify_all();
    for (std::thread &t : m_threads)
        if (t.joinable())
            t.join();
}

void WorkerPool::run()
{
    if (m_onStart)
        m_onStart();
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> g(m_lock);
            m_wake.wait(g, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping)
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs unlocked, so other threads can take jobs meanwhile.
        job();
    }
    if (m_onExit)
        m_onExit();
}

} // namespace backend
