/*
 * Runs save jobs in order, either inline or on one thread that the first background submit starts.
 * submit puts jobs in queue_, run takes them out one by one, and wait and shutdown sleep on idle_
 * until the queue is empty and busy_ is false. mutex_ guards all of this state but is released
 * while a job runs.
 */
#include "engine/platform/SaveQueue.h"

namespace td {

SaveQueue& SaveQueue::get() {
    // Never destroyed: the app shuts the thread down before it exits.
    static SaveQueue* instance = new SaveQueue();
    return *instance;
}

void SaveQueue::setBackground(bool on) {
    if (!on) wait();
    std::lock_guard<std::mutex> lock(mutex_);
    background_ = on;
}

bool SaveQueue::background() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return background_;
}

void SaveQueue::submit(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A job that submits another runs it inline, as part of its own turn.
        if (background_ && !onQueueThreadLocked()) {
            queue_.push_back(std::move(job));
            if (!thread_.joinable()) {
                stop_ = false;
                thread_ = std::thread([this] { run(); });
            }
            wake_.notify_one();
            return;
        }
    }
    job();
}

void SaveQueue::wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // busy_ stays true until the current job returns, so waiting here from inside one would never
    // end.
    if (onQueueThreadLocked()) return;
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void SaveQueue::shutdown() {
    std::thread t;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (onQueueThreadLocked()) return;
        idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
        background_ = false;
        stop_ = true;
        wake_.notify_all();
        t = std::move(thread_);
    }
    // Joined without the lock, because run() needs the mutex to wake and leave its loop.
    if (t.joinable()) t.join();
}

bool SaveQueue::onQueueThread() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return onQueueThreadLocked();
}

// The caller must hold mutex_, which guards thread_.
bool SaveQueue::onQueueThreadLocked() const {
    return thread_.joinable() && std::this_thread::get_id() == thread_.get_id();
}

void SaveQueue::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, nothing left
        std::function<void()> job = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        job();
        // Frees what the job captured before the queue can report itself idle, and outside the
        // lock.
        job = nullptr;
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
}

}  // namespace td
