#include "engine/platform/Worker.h"

#include <list>
#include <mutex>
#include <thread>

#include "engine/base/World.h"

namespace td {

namespace {

struct Job {
    std::thread thread;
    // Shared with the thread, because the Job itself is moved into the list after the thread has
    // started.
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
};

struct State {
    std::mutex mutex;
    std::list<Job> jobs;
    Worker::TokenPtr token = std::make_shared<Worker::Token>();
    uint64_t generation = 0;
    std::atomic<uint64_t> liveGeneration{0};
    // Set while every job is being joined: a job that tries to start another then (a
    // worker's answer starting a request) is refused, so nothing runs past the join.
    bool closing = false;

    ~State() { joinEverything(); }

    void reap() {
        // Finished threads are joined by whoever starts the next one.
        for (auto it = jobs.begin(); it != jobs.end();) {
            if (it->done->load()) {
                it->thread.join();
                it = jobs.erase(it);
            } else {
                ++it;
            }
        }
    }
    void joinEverything() {
        std::list<Job> all;
        {
            std::lock_guard lock(mutex);
            closing = true;
            token->cancel = true;
            all.swap(jobs);
        }
        for (Job& j : all)
            if (j.thread.joinable()) j.thread.join();
        std::lock_guard lock(mutex);
        closing = false;
    }
};

thread_local bool tOnWorker = false;

State& st() {
    // Never destroyed before the jobs: the static's destructor joins them.
    static State s;
    return s;
}

[[maybe_unused]] const bool gResetHook = [] {
    World::resetHooks().push_back([] { Worker::cancelAll(); });
    return true;
}();

}  // namespace

void Worker::run(std::function<void(const TokenPtr&)> job) {
    State& s = st();
    std::lock_guard lock(s.mutex);
    if (s.closing) return;  // the run is ending: the job would outlive the join
    s.reap();
    Job j;
    TokenPtr token = s.token;
    auto done = j.done;
    j.thread = std::thread([job = std::move(job), token, done] {
        tOnWorker = true;
        job(token);
        done->store(true);
    });
    s.jobs.push_back(std::move(j));
}

void Worker::post(const TokenPtr& token, std::function<void()> fn) {
    if (!token || token->cancel) return;
    const uint64_t gen = token->generation;
    World::get().postToMainThread([gen, fn = std::move(fn)] {
        // Checked again because the run may end between queuing and running: a post from
        // generation 3 is dropped once cancelAll has moved to 4.
        if (st().liveGeneration.load() == gen) fn();
    });
}

Worker::TokenPtr Worker::currentToken() {
    State& s = st();
    std::lock_guard lock(s.mutex);
    return s.token;
}

void Worker::cancelAll() {
    State& s = st();
    std::lock_guard lock(s.mutex);
    s.token->cancel = true;
    s.token = std::make_shared<Token>();
    s.token->generation = ++s.generation;
    s.liveGeneration = s.generation;
    s.reap();
}

void Worker::joinAll() {
    State& s = st();
    s.joinEverything();
    // joinEverything leaves the current token cancelled, so a fresh one is needed before new jobs
    // can run normally.
    cancelAll();
}

bool Worker::onWorker() { return tOnWorker; }

int Worker::running() {
    State& s = st();
    std::lock_guard lock(s.mutex);
    int n = 0;
    for (const Job& j : s.jobs)
        if (!j.done->load()) ++n;
    return n;
}

}  // namespace td
