#pragma once
// A fixed number of worker threads taking jobs in the order they were handed in. Each encode
// of a batch is one job, with its own encoder stream, on whichever worker is free.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace cli {

class JobPool {
public:
    explicit JobPool(int workers);
    // Waits for every job handed in.
    ~JobPool();
    JobPool(const JobPool&) = delete;
    JobPool& operator=(const JobPool&) = delete;

    void submit(std::function<void()> job);
    // Until every job handed in so far has finished.
    void wait();
    // Until no job that `matches` is waiting or running.
    void waitUntilNone(const std::function<bool(std::size_t ticket)>& matches);
    // The ticket that the next submit gets: jobs are numbered from 0 in the order handed in.
    std::size_t nextTicket() const;

private:
    void work();

    struct Entry {
        std::size_t ticket;
        std::function<void()> job;
    };
    mutable std::mutex m_mutex;
    std::condition_variable m_wake; // a job is waiting, or the pool closes
    std::condition_variable m_done; // a job has finished
    std::deque<Entry> m_waiting;
    std::vector<std::size_t> m_running;
    std::size_t m_nextTicket = 0;
    bool m_closing = false;
    std::vector<std::jthread> m_workers;
};

} // namespace cli
