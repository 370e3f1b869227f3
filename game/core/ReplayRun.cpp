/*
 * Plays a recorded launch again from its starting state, one fixed frame at a time, and reports
 * whether it was refused, ended or diverged, with a clip written on request. The catalogue must
 * exist before the record can be checked against it, and the scene must be built before its
 * recorder can be given the record. The first frame then makes the game, which is compared with
 * the record before the main loop runs. The world, the game mode and the edited level's id are
 * global, so every return after they are set goes through the same clean-up.
 */
#include "game/core/ReplayRun.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/base/Log.h"
#include "engine/base/World.h"
#include "engine/platform/Input.h"
#include "engine/render/AnimatedWebp.h"
#include "engine/render/Renderer.h"
#include "game/core/DebugKeys.h"
#include "game/core/GameController.h"
#include "game/core/GameplayScene.h"
#include "game/core/SimulateRun.h"
#include "game/editor/GameDataEditorMode.h"
#include "game/objects/Level.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/PlayerPersistentData.h"
#include "game/shared/Doll.h"
#include "game/shared/DollAnima.h"
#include "game/shared/GameData.h"

namespace td {

namespace {

// Clip timing below also counts 60 steps to the second, so the two must change together.
constexpr double kFrame = 1.0 / 60.0;

// What the first frame made must be the game the record describes: as many prop slots as
// the level has, a pose the doll has on its vehicle.
std::string checkMade(const ReplayRecord& r, const GameController& gc) {
    const Level* level = gc.currentLevel.get();
    if (!level) return "its level could not be made";
    // Empty slots count too, since the record holds -1 for each: three slots with one filled still
    // need three entries.
    if (level->placers.size() != r.props.size())
        return "the level has " + std::to_string(level->placers.size()) + " prop slots, the replay " +
               std::to_string(r.props.size());
    const Doll* d = gc.currentDoll.get();
    if (!d) return "its doll could not be made";
    // The pose set depends on the doll's prefix, so the same pose number can pass with one prefix
    // and fail with another. A doll without an anima skips this test.
    if (d->anima && !d->anima->checkHasPose(d->savedPrefix, r.pose))
        return "pose " + std::to_string(r.pose) + " is not a pose of doll " + std::to_string(r.doll) + " in the " +
               d->savedPrefix + " pose set";
    return {};
}

}  // namespace

ReplayRunResult runReplay(const ReplayRecord& r, const ReplayRunOptions& o) {
    ReplayRunResult res;
    // Lives until the function returns, so it outlasts the clean-up as well.
    ScratchPrefs scratch;
    World::get().reset();
    GameData::gameMode = r.map ? GameMode::EDITOR : GameMode::NORMAL;
    GameDataEditorMode::id_level_current = r.map ? r.map->record.id : 0;
    World::get().newScene("Gameplay");
    PlayerPersistentData::ensure();
    // checkAgainstGame needs the catalogue loaded, so this comes before it.
    if (!GameFlowData::instance()) createObject("GameFlowData")->addComponent<GameFlowData>();
    // Sets the mode and id to fixed defaults; it does not bring back what they were before the
    // call.
    auto cleanUp = [&] {
        World::get().reset();
        GameData::gameMode = GameMode::NORMAL;
        GameDataEditorMode::id_level_current = 0;
    };
    res.refused = checkAgainstGame(r);
    if (!res.refused.empty()) {
        cleanUp();
        return res;
    }
    GameFlowData* flow = GameFlowData::instance();
    if (!r.map)
        if (const CatalogueLevel* l = flow ? flow->findLevel(r.level) : nullptr) flow->levelPrefab.reset(l->getTemplate());

    const bool clip = !o.clipPath.empty();
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<AnimatedWebpWriter> writer;
    if (clip) {
        renderer = Renderer::createHeadless(o.clipWidth, o.clipHeight);
        if (!renderer) {
            res.clipError = "no renderer could be started for the clip";
            cleanUp();
            return res;
        }
        renderer->setDrawOnRequest(true);
        Input::setScreenSize({static_cast<float>(o.clipWidth), static_cast<float>(o.clipHeight)});
        AnimatedWebpWriter::Options wo;
        wo.fps = o.clipFps;
        writer = std::make_unique<AnimatedWebpWriter>(o.clipWidth, o.clipHeight, wo);
        if (!writer->ok()) {
            res.clipError = writer->error();
            cleanUp();
            return res;
        }
    }

    Scene* scene = World::get().activeScene();
    GameController* gc = buildGameplay(*scene, GameplaySetup{false});
    LaunchRecorder* rec = gc ? gc->getComponent<LaunchRecorder>() : nullptr;
    if (!gc || !rec) {
        res.refused = gc ? "the gameplay scene keeps no replays" : "the gameplay scene could not be built";
        cleanUp();
        return res;
    }
    if (auto* keys = gc->getComponent<DebugKeys>()) keys->setEnabled(false);
    // Must come before the first frame, which makes the game from the record.
    rec->play(r, LaunchRecorder::Purpose::Check, false);

    World::get().frame(kFrame);  // the scene starts: the record's game is made
    res.refused = checkMade(r, *gc);
    if (!res.refused.empty()) {
        cleanUp();
        return res;
    }

    const int64_t launch = r.launch() ? r.launch()->step : 0;
    // At least 1, because progress divides by it. With a launch at step 120 and an end at 720,
    // step 420 reports 0.5.
    const int64_t span = std::max<int64_t>(1, r.endStep - launch);
    int64_t frameNo = 0;
    // The step that clip frame k shows, rounded up: at 25 frames a second, frames 0, 1, 2 and 5
    // fall 0, 3, 5 and 12 steps after the launch. The tiny subtraction keeps rounding error from
    // pushing an exact step to the next one.
    auto captureStep = [&](int64_t k) { return launch + static_cast<int64_t>(std::ceil(k * 60.0 / o.clipFps - 1e-9)); };
    // Every frame holds one step, but for the hit pauses (a quarter second of real time each).
    const int64_t limit = 3 * r.endStep + 3600;
    // Zero or negative seconds mean no cap. 2.5 seconds at 30 frames a second gives 75 frames.
    const int64_t mostFrames = o.clipSeconds > 0 ? std::max<int64_t>(1, std::llround(o.clipSeconds * o.clipFps)) : INT64_MAX;
    bool cut = false;
    for (int64_t f = 0; f < limit && !rec->playbackEnded(); ++f) {
        if (clip && frameNo >= mostFrames) {
            cut = true;
            break;
        }
        // The renderer draws on request, so the request goes in before the frame that should reach
        // the wanted step. If a hit pause holds the step back, the test after the frame fails,
        // frameNo stays, and the same step is tried again.
        const bool shoot = clip && rec->step() + 1 == captureStep(frameNo);
        if (shoot) renderer->requestFrame();
        World::get().frame(kFrame);
        if (shoot && renderer->frameIsCurrent() && rec->step() == captureStep(frameNo)) {
            Image frame = renderer->readFrame();
            if (frame.empty() || !writer->add(std::move(frame))) {
                res.clipError = writer->ok() ? "a frame could not be read back" : writer->error();
                break;
            }
            ++frameNo;
            if (o.progress) o.progress(std::min(1.0, static_cast<double>(rec->step() - launch) / span));
        }
        if (o.stopAtDivergence && rec->divergence()) break;
    }
    res.ended = rec->playbackEnded();
    res.divergence = rec->divergence();
    // A clip cut at its length is no divergence. The second value is the last check step reached:
    // step 100 gives 90.
    if (!res.ended && !res.divergence && !cut)
        res.divergence = LaunchRecorder::Divergence{rec->step(), (rec->step() / ReplayRecord::kCheckEvery) *
                                                                     ReplayRecord::kCheckEvery,
                                                    "it does not end"};
    res.replayed = rec->replayed();
    res.clipFrames = frameNo;
    if (clip && res.clipError.empty()) {
        if (!writer->finish(o.clipPath)) res.clipError = writer->error();
        else if (o.progress) o.progress(1.0);
    }
    // The world is emptied while the renderer still exists, as on the early returns.
    writer.reset();
    cleanUp();
    renderer.reset();
    return res;
}

}  // namespace td
