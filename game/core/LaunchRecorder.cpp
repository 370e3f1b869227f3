/*
 * Counts a game in physics steps from its start, so that actions noted at a step can be carried
 * out again at the same one. frameStart does the regular work in a fixed order: a waiting new
 * game, the check byte, a replay's due actions, then the player's queue. gameBegan opens current_
 * and gameEnded closes it in both modes; during playback current_ holds what the replay produces
 * and is compared with play_. play only sets up state, and gameEnded returns the recorder to
 * recording.
 */
#include "game/core/LaunchRecorder.h"

#include <utility>

#include "engine/audio/AudioDevice.h"
#include "engine/base/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/GameController.h"
#include "game/core/ReplayShelf.h"
#include "game/progress/GameFlowData.h"
#include "game/shared/Doll.h"
#include "game/shared/DollPart.h"
#include "game/shared/Version.h"

namespace td {

TD_REGISTER_COMPONENT(LaunchRecorder)

namespace {
// Steps a watched replay runs per frame while it skips ahead (bounded by wall time too).
constexpr int kSkipSteps = 900;

// These words are stored in the record and compared by gameEnded, so rewording one makes replays
// of older records count as diverged.
const char* reasonText(EndReason why) {
    switch (why) {
        case EndReason::TimeLimit: return "time limit";
        case EndReason::OutOfLevel: return "out of the level";
        default: return "countdown";
    }
}
}  // namespace

void LaunchRecorder::reflect(TypeBuilder<LaunchRecorder>&) {}

void LaunchRecorder::awake() {
    hook_ = World::get().addFrameHook(*this, [this] { frameStart(); });
    // A replay the menu asked for is the scene's first game (read and checked like any
    // file a stranger sends; one that cannot be played leaves an ordinary game).
    GameFlowData* flow = GameFlowData::instance();
    if (!flow || flow->watchReplay.empty()) return;
    // Taking the name out empties the request, so the next scene start does not play the same file
    // again.
    const std::string file = std::exchange(flow->watchReplay, std::string());
    std::string why;
    if (std::optional<ReplayRecord> r = replay_shelf::load(file, why)) play(*r, Purpose::Watch, false);
    else log::error("Replay: " + file + ": " + why);
}

// The world's fast-forward setting and the device's volume live outside this component, so a skip
// under way is undone here.
void LaunchRecorder::onDestroy() {
    World::get().removeFrameHook(hook_);
    fastForward(false);
}

GameController* LaunchRecorder::controller() const { return getComponent<GameController>(); }

// Reads 0 once active_ is false, so callers that need the final step must ask before the game is
// closed.
int64_t LaunchRecorder::step() const { return active_ ? World::get().physicsStepCount() - base_ : 0; }

void LaunchRecorder::queue(const ReplayInput& in) {
    // A replay plays its own actions; the player's wait until it is over.
    if (mode_ == Mode::Play) return;
    pending_.push_back(in);
}

void LaunchRecorder::queueNewGame() {
    if (mode_ == Mode::Play && !playbackEnded_) return;
    newGamePending_ = true;
    // Actions still waiting were meant for the game being replaced.
    pending_.clear();
}

void LaunchRecorder::play(const ReplayRecord& r, Purpose purpose, bool newGame) {
    mode_ = Mode::Play;
    purpose_ = purpose;
    // Copied, since the caller may pass lastRecord(), which is overwritten when games end.
    play_ = r;
    nextInput_ = 0;
    // -1 stands for a record without a launch: nothing is skipped ahead to, and onPlaybackFrame is
    // not called.
    launchStep_ = r.launch() ? r.launch()->step : -1;
    skipping_ = false;
    divergence_.reset();
    playbackEnded_ = false;
    pending_.clear();
    newGamePending_ = newGame;
}

void LaunchRecorder::skip() {
    if (mode_ != Mode::Play || playbackEnded_) return;
    skipping_ = true;
}

void LaunchRecorder::fastForward(bool on) {
    // Besides saving work, this protects savedVolume_: a second switch-on would store the muted 0
    // and the sound would not come back. It also means a new skip budget reaches the world only at
    // the next switch-on.
    if (on == fastForwarding_) return;
    fastForwarding_ = on;
    World::get().setFastForward(on ? kSkipSteps : 0, skipWall_);
    // Skipping ahead is silent: a launch's sounds squeezed into a frame are noise.
    if (AudioDevice* device = AudioDevice::disabled() ? nullptr : AudioDevice::tryGet()) {
        if (on) {
            savedVolume_ = device->masterVolume();
            device->setMasterVolume(0);
        } else {
            device->setMasterVolume(savedVolume_);
        }
    }
}

void LaunchRecorder::gameBegan(const ReplayRecord& start) {
    current_ = start;
    current_.format = ReplayRecord::kFormat;
    current_.content = replay_files::contentHash();
    current_.build = game::version();
    // Emptied for a replay too: its actions and checks are noted afresh, to be set against those
    // in play_.
    current_.inputs.clear();
    current_.checks.clear();
    base_ = World::get().physicsStepCount();
    nextCheck_ = ReplayRecord::kCheckEvery;
    active_ = true;
    dropped_ = false;
    endedFresh_ = false;
    newGamePending_ = false;
    pending_.clear();
    if (mode_ == Mode::Play) {
        nextInput_ = 0;
        playbackEnded_ = false;
        // A watch skips the wait before the launch; a check runs it as the frames come.
        fastForward(purpose_ == Purpose::Watch && launchStep_ > 0);
    }
}

// Check k, counted from 0, belongs to step (k + 1) * kCheckEvery and is compared with the same
// index in the record. The score goes into the byte along with the bodies. Only the first
// difference is kept, as later ones would hide where the run went astray.
void LaunchRecorder::takeCheck() {
    GameController* gc = controller();
    const uint8_t c = replayCheck(PhysicsWorld::get().stateHash(), gc ? gc->score.totalScore : 0);
    const size_t k = current_.checks.size();
    current_.checks.push_back(c);
    if (mode_ == Mode::Play && !divergence_) {
        if (k >= play_.checks.size()) {
            divergence_ = Divergence{nextCheck_, nextCheck_ - ReplayRecord::kCheckEvery, "it runs on past the recorded end"};
        } else if (play_.checks[k] != c) {
            divergence_ = Divergence{nextCheck_, nextCheck_ - ReplayRecord::kCheckEvery, "the bodies are elsewhere"};
        }
    }
}

void LaunchRecorder::frameStart() {
    GameController* gc = controller();
    if (!gc || !isActiveAndEnabled()) return;
    applying_ = true;
    // Comes before the rest so that the steps, checks and replay actions below apply to the new
    // game; otherwise a replay's actions could be run against the old game's step count.
    if (newGamePending_) {
        newGamePending_ = false;
        gc->newGame();
    }
    if (active_) {
        const int64_t s = step();
        if (s >= nextCheck_) {
            takeCheck();
            // Moved on only after takeCheck, which reports nextCheck_ as the step it compared.
            nextCheck_ += ReplayRecord::kCheckEvery;
        }
        if (mode_ == Mode::Record && !dropped_ && s > ReplayRecord::kMaxSteps) {
            // A game left waiting this long is not kept (a replay would be refused as absurd).
            dropped_ = true;
            log::info("Replay: this game ran too long to keep");
        }
        if (mode_ == Mode::Play) {
            // Takes everything due by now, in recorded order: with actions at steps 10, 10 and 40,
            // step 10 runs the first two and leaves the third. Using <= means an action is still
            // carried out if its exact step was passed between frames.
            while (nextInput_ < play_.inputs.size() && play_.inputs[nextInput_].step <= s) {
                const ReplayInput& in = play_.inputs[nextInput_++];
                current_.inputs.push_back(in);
                gc->applyInput(in);
            }
            // With a launch at step 240, steps before 240 run fast and 240 onward at normal speed,
            // unless skip was asked for.
            if (purpose_ == Purpose::Watch) fastForward(skipping_ || (launchStep_ >= 0 && s < launchStep_));
            if (onPlaybackFrame && launchStep_ >= 0 && s >= launchStep_ && !playbackEnded_) onPlaybackFrame(s);
        }
    }
    while (!pending_.empty()) {
        // Copied and removed before it is applied, because queueNewGame and gameBegan both empty
        // this queue.
        ReplayInput in = pending_.front();
        pending_.pop_front();
        if (active_ && mode_ == Mode::Record && !dropped_) {
            // Stamped now and not when queued, since this is the point at which a replay will
            // carry it out.
            in.step = step();
            if (current_.inputs.size() >= ReplayRecord::kMaxInputs) {
                dropped_ = true;
                log::info("Replay: this game took too many actions to keep");
            } else {
                current_.inputs.push_back(in);
            }
        }
        // Applied even when the game is no longer being kept; dropping affects the record, not the
        // play.
        gc->applyInput(in);
    }
    applying_ = false;
}

void LaunchRecorder::finish(ReplayRecord& r, EndReason why, int64_t endStep) const {
    GameController* gc = controller();
    r.endStep = endStep;
    r.endReason = reasonText(why);
    if (gc) {
        const Score& s = gc->score;
        r.score = s.totalScore;
        r.parts = {s.damageScore, s.airScore, s.flipScore, s.boneBreakScore, s.vehicleScore, s.dismemberScore};
        if (Doll* d = gc->currentDoll.get())
            if (d->hip && d->hip->rigidbody) r.hip = Vec2(d->hip->rigidbody->position());
    }
    // Needed, like the score, before the loop below, which builds its bytes from both. A game
    // ending exactly at 3 * kCheckEvery needs three checks, and the third may not have been taken
    // by frameStart yet.
    r.bodies = PhysicsWorld::get().stateHash();
    // Checks are taken after their step; one due at the very end is taken now.
    while (static_cast<int64_t>(r.checks.size()) < r.endStep / ReplayRecord::kCheckEvery)
        r.checks.push_back(replayCheck(r.bodies, r.score));
}

void LaunchRecorder::gameEnded(EndReason why) {
    if (!active_) return;
    // Read before active_ is cleared, after which step() gives 0.
    const int64_t endStep = step();
    active_ = false;
    if (mode_ == Mode::Record) {
        // A game not kept leaves last_ at the earlier record and endedFresh_ false, so
        // endedLaunch() gives nullptr while lastRecord() still works.
        if (dropped_ || !current_.launch() || endStep < 1) return;
        finish(current_, why, endStep);
        last_ = current_;
        endedFresh_ = true;
        replay_shelf::recorded(*last_);
        OnRecorded(*last_);
        return;
    }
    finish(current_, why, endStep);
    playbackEnded_ = true;
    fastForward(false);
    if (!divergence_) {
        // The checks all matched: the end must too.
        std::string what;
        if (current_.endStep != play_.endStep)
            what = "it ends at step " + std::to_string(current_.endStep) + ", not " + std::to_string(play_.endStep);
        else if (current_.endReason != play_.endReason)
            what = "it ends by " + current_.endReason + ", not " + play_.endReason;
        else if (current_.score != play_.score || current_.parts != play_.parts)
            what = "it scores " + std::to_string(current_.score) + ", not " + std::to_string(play_.score);
        else if (current_.bodies != play_.bodies)
            what = "the bodies end elsewhere";
        if (!what.empty()) {
            // The earlier of the two ends is where they part, and the last match is the check at
            // or before it. If kCheckEvery were 60, ends at 130 and 145 would give 130 and 120.
            const int64_t at = std::min(current_.endStep, play_.endStep);
            divergence_ = Divergence{at, (at / ReplayRecord::kCheckEvery) * ReplayRecord::kCheckEvery, what};
        }
    }
    if (divergence_)
        log::error("Replay: the replayed launch left its record at step " + std::to_string(divergence_->step) + " (" +
                   divergence_->what + ")");
    // Set before the callback runs, so that a replay started from there is not switched back to
    // recording.
    mode_ = Mode::Record;
    // What was watched is what "watch again" and "save clip" take next.
    if (purpose_ == Purpose::Watch) last_ = play_;
    if (onPlaybackEnd) {
        // Called through a copy because the callback may clear onPlaybackEnd, as LaunchClip's
        // does, while it is still running.
        auto done = onPlaybackEnd;
        done();
    }
}

}  // namespace td
