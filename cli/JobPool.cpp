#include "cli/JobPool.h"

#include <algorithm>

namespace cli {

JobPool::JobPool(int workers) {
    const int count = std::max(1, workers);
    m_workers.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        m_workers.emplace_back([this] { work(); });
}

JobPool::~JobPool() {
    wait();
    {
        const std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_all();
    m_workers.clear(); // joins
}

void JobPool::submit(std::function<void()> job) {
    {
        const std::lock_guard lock(m_mutex);
        m_waiting.push_back({m_nextTicket++, std::move(job)});
    }
    m_wake.notify_one();
}

void JobPool::wait() {
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_waiting.empty() && m_running.empty(); });
}

void JobPool::waitUntilNone(const std::function<bool(std::size_t ticket)>& matches) {
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [&] {
        return std::none_of(m_waiting.begin(), m_waiting.end(),
                            [&](const Entry& entry) { return matches(entry.ticket); }) &&
               std::none_of(m_running.begin(), m_running.end(), matches);
    });
}

std::size_t JobPool::nextTicket() const {
    const std::lock_guard lock(m_mutex);
    return m_nextTicket;
}

void JobPool::work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_closing || !m_waiting.empty(); });
        if (m_waiting.empty())
            return; // closing, and nothing left to do
        Entry entry = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_running.push_back(entry.ticket);
        lock.unlock();
        entry.job();
        entry.job = nullptr; // what the job holds goes before it counts as finished
        lock.lock();
        std::erase(m_running, entry.ticket);
        m_done.notify_all();
    }
}

} // namespace cli
