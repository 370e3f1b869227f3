#pragma once
// Keeps every game of the gameplay scene as a replay, and plays replays back. A component on
// the game controller's object.
//
// Recording: the player's actions (GameController::playerInput: the HUD, the keys, the lists)
// are queued and carried out at the start of the next frame, a set point of the step
// sequence (World::addFrameHook), where each is noted with its step; resets wait for that
// point too. The controller's new game starts a record (its seed and choices) and its end
// finishes it (how it ended, a fingerprint of the bodies). A check byte of the simulation is
// taken every ReplayRecord::kCheckEvery steps.
//
// Playing: a new game is made from a record and its actions are carried out at their steps,
// the player's own ignored; the check bytes are compared (the first that differs says where
// the run left the record). Watching skips the game's wait before the launch at full speed
// and silent (World::setFastForward), shows the launch at normal speed with the same camera,
// and may skip to its end.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/core/ReplayRecord.h"
#include "game/shared/Launch.h"

namespace td {

class GameController;

class LaunchRecorder : public Component {
    TD_COMPONENT(LaunchRecorder, Component)
public:
    enum class Mode { Record, Play };
    enum class Purpose { Check, Watch };

    static void reflect(TypeBuilder<LaunchRecorder>& t);
    void awake() override;
    void onDestroy() override;

    // ---- the controller's side ----
    // True while an action is being carried out at the start of a frame.
    bool applying() const { return applying_; }
    // A player's action: queued for the start of the next frame (dropped while a replay plays).
    void queue(const ReplayInput& in);
    // A reset: the new game is made at the start of the next frame.
    void queueNewGame();
    // The record being played, whose start the next new game takes; nullptr when recording.
    const ReplayRecord* playing() const { return mode_ == Mode::Play ? &play_ : nullptr; }
    // The controller has made a new game from `start` (its level or map, choices and seed).
    void gameBegan(const ReplayRecord& start);
    // The launch ended (the controller's endGame): the record is finished, or compared.
    void gameEnded(EndReason why);

    // ---- recording ----
    // The last game finished while recording, or nullptr.
    const ReplayRecord* lastRecord() const { return last_ ? &*last_ : nullptr; }
    // The record of the launch that has just ended (nullptr when it was not kept: a game too
    // long to keep, a replay's end).
    const ReplayRecord* endedLaunch() const { return endedFresh_ && last_ ? &*last_ : nullptr; }
    // Raised with every finished record.
    Event<const ReplayRecord&> OnRecorded;

    // ---- playing ----
    // Plays `r` from a new game at the start of the next frame (or from the scene's first
    // game, when `newGame` is false and the scene is about to start). A Watch skips to the
    // launch and shows it; a Check only runs it (the replay command drives the frames).
    void play(const ReplayRecord& r, Purpose purpose, bool newGame = true);
    bool isPlaying() const { return mode_ == Mode::Play; }
    Purpose purpose() const { return purpose_; }
    // Skips what is left of a watched replay (fast and silent) to its end.
    void skip();
    // The wall time a skipping frame may take before it is drawn (a clip being filmed
    // draws the screen less often, and so films faster).
    void setSkipBudget(double wallSeconds) { skipWall_ = wallSeconds; }
    // Where the run left the record: the step of the first check that differs (and of the
    // last one that matched), or of an end that differs, with what differed.
    struct Divergence {
        int64_t step = 0;
        int64_t lastMatch = 0;
        std::string what;
    };
    const std::optional<Divergence>& divergence() const { return divergence_; }
    // The replayed game has ended (and how: its own record, for comparison).
    bool playbackEnded() const { return playbackEnded_; }
    const ReplayRecord& replayed() const { return current_; }
    // Called when a played replay's launch ends, before the controller reopens the results.
    std::function<void()> onPlaybackEnd;
    // Called at every frame of a replay once its launch has begun (clip capture), with the
    // step since the game began.
    std::function<void(int64_t)> onPlaybackFrame;
    // The game's step count since it began (0 before any game).
    int64_t step() const;

private:
    GameController* controller() const;
    void frameStart();
    void takeCheck();
    void finish(ReplayRecord& r, EndReason why, int64_t endStep) const;
    void fastForward(bool on);

    int hook_ = 0;
    bool applying_ = false;
    bool newGamePending_ = false;
    std::deque<ReplayInput> pending_;
    Mode mode_ = Mode::Record;
    Purpose purpose_ = Purpose::Check;
    // The game under way: recording into it, or what the replay produced so far.
    bool active_ = false;
    ReplayRecord current_;
    int64_t base_ = 0;
    int64_t nextCheck_ = 0;
    std::optional<ReplayRecord> last_;
    // Playing.
    ReplayRecord play_;
    size_t nextInput_ = 0;
    int64_t launchStep_ = -1;
    bool skipping_ = false;
    bool fastForwarding_ = false;
    double skipWall_ = 0.03;
    float savedVolume_ = 1;
    std::optional<Divergence> divergence_;
    bool playbackEnded_ = false;
    bool dropped_ = false;
    bool endedFresh_ = false;
};

}  // namespace td
