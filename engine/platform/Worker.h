#pragma once
// Background jobs for services that must not block the frame (web requests, remote
// settings, the advert network's timers). A job runs on its own thread; what it wants
// the game to see it hands to `post`, which runs on the main thread at the start of a
// later frame. World::reset() cancels the jobs of the run it ends: their posts are
// dropped and `cancelled()` tells them to give up early. Before shutdown every job is
// joined (Worker::joinAll), so none is left running while the process tears down.
#include <atomic>
#include <functional>
#include <memory>

namespace td {

class Worker {
public:
    struct Token {
        std::atomic<bool> cancel{false};
        uint64_t generation = 0;
    };
    using TokenPtr = std::shared_ptr<Token>;

    // Starts `job` on a thread; the job receives its cancel token.
    static void run(std::function<void(const TokenPtr&)> job);
    // Runs `fn` on the main thread next frame, unless the run that made `token` has ended.
    static void post(const TokenPtr& token, std::function<void()> fn);
    // A token for main-thread code that posts from elsewhere (timers).
    static TokenPtr currentToken();
    // Cancels every job of the current run and starts a new generation (World::reset does this).
    static void cancelAll();
    // Waits for every job to end (they are cancelled first; a job that starts another
    // meanwhile is refused). The app calls it before it shuts anything down; tests too.
    static void joinAll();
    // Jobs started and not yet finished.
    static int running();
    // True on a job's own thread.
    static bool onWorker();
};

}  // namespace td
