#pragma once
// Saves done on a thread of their own, one after another in the order they were asked for,
// so the frame that saves never waits for the encoding or the disk (a map of 500 items,
// its picture and the synced files cost a frame several times over). Storage that hands
// its writes here waits for them (wait()) before it reads or writes anything itself, so it
// never sees a half-done save and its files change in the order they were asked for.
// Off (the default: tools, tests) a job runs within submit() on the caller's thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace td {

class SaveQueue {
public:
    static SaveQueue& get();

    // On: jobs go to the queue's thread. Off waits for the queued ones first.
    void setBackground(bool on);
    bool background() const;

    // Runs `job` on the queue's thread (background) or at once.
    void submit(std::function<void()> job);
    // Waits until every job submitted so far has run. On the queue's own thread (a job
    // calling storage that waits) it returns at once: the jobs before it are done.
    void wait();
    // Waits for the queued jobs and ends the thread (the app, before it exits).
    void shutdown();
    // True on the queue's thread.
    bool onQueueThread() const;

private:
    SaveQueue() = default;
    void run();
    bool onQueueThreadLocked() const;

    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> queue_;
    bool busy_ = false;
    bool background_ = false;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace td
