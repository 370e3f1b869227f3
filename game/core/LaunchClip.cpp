/*
 * Films a replay into an animated picture file by riding on LaunchRecorder's playback. start opens
 * the writer, hooks two callbacks into the recorder and plays the record in skip mode; frame then
 * adds a picture whenever one is due, and ended writes the file and reports to the results. A
 * non-null writer_ marks a clip as under way, so ended, cancel and a failed frame all go through
 * release.
 */
#include "game/core/LaunchClip.h"

#include <SDL_keycode.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/platform/Input.h"
#include "engine/render/AnimatedWebp.h"
#include "engine/render/Camera.h"
#include "engine/render/Capture.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiSprite.h"
#include "game/core/EndgameUIController.h"
#include "game/core/GameController.h"
#include "game/core/IngameCamera.h"
#include "game/core/LaunchRecorder.h"
#include "game/shared/ReplayFiles.h"

namespace td {

TD_REGISTER_COMPONENT(LaunchClip)

void LaunchClip::reflect(TypeBuilder<LaunchClip>& t) {
    t.field("fill", &LaunchClip::fill)
        .field("percent", &LaunchClip::percent)
        .field("results", &LaunchClip::results)
        .field("width", &LaunchClip::width)
        .field("fps", &LaunchClip::fps);
}

namespace {
LaunchRecorder* recorder() {
    GameController* gc = GameController::instance;
    return gc ? gc->recorder() : nullptr;
}

Camera* gameCamera() {
    GameController* gc = GameController::instance;
    IngameCamera* ic = gc ? gc->iCamera.get() : nullptr;
    return ic ? ic->cam.get() : nullptr;
}

// Nearest even number, but at least 2: 360 stays 360, while 361 halves to 180.5, rounds up to 181
// and gives 362.
int even(double v) { return std::max(2, static_cast<int>(std::lround(v / 2)) * 2); }
}  // namespace

std::string LaunchClip::fileName(const ReplayRecord& r) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string what = r.map ? "map" + std::to_string(r.map->record.id) : "level" + std::to_string(r.level);
    return what + "-" + stamp + ".webp";
}

void LaunchClip::onDestroy() { release(); }

// The recorder's callbacks hold a pointer to this component, so they are cleared here before it
// can go. The budget returns to the recorder's own default.
void LaunchClip::release() {
    if (LaunchRecorder* rec = recorder()) {
        rec->onPlaybackFrame = nullptr;
        rec->onPlaybackEnd = nullptr;
        rec->setSkipBudget(0.03);
    }
    writer_.reset();
}

void LaunchClip::start(const ReplayRecord& r) {
    LaunchRecorder* rec = recorder();
    Camera* cam = gameCamera();
    if (!rec || !cam || running()) return;
    // The clip sees what the screen saw: the screen's shape at `width` pixels across.
    const float aspect = std::isfinite(cam->aspect()) && cam->aspect() > 0.2f ? cam->aspect() : 16.0f / 9.0f;
    w_ = std::clamp(even(width), 64, 1920);
    h_ = std::clamp(even(w_ / aspect), 64, 1920);
    launch_ = r.launch() ? r.launch()->step : 0;
    // At least one step past the launch, which keeps the progress division in frame from being by
    // zero.
    end_ = std::max(launch_ + 1, r.endStep);
    AnimatedWebpWriter::Options o;
    o.fps = std::clamp(static_cast<int>(fps), 1, 60);
    writer_ = std::make_unique<AnimatedWebpWriter>(w_, h_, o);
    std::error_code ec;
    std::filesystem::create_directories(replay_files::clipFolder(), ec);
    path_ = (replay_files::clipFolder() / fileName(r)).string();
    if (!writer_->ok()) {
        log::error("Clip: " + writer_->error());
        writer_.reset();
        if (results) results->showClipNote({}, false);
        return;
    }
    frames_ = 0;
    gameObject()->setActive(true);
    showProgress(0);
    rec->onPlaybackFrame = [this](int64_t s) { frame(s); };
    rec->onPlaybackEnd = [this] { ended(); };
    // Filmed off-screen as fast as it goes; the screen shows the progress ten times a second.
    rec->setSkipBudget(0.1);
    rec->play(r, LaunchRecorder::Purpose::Watch);
    // Has to follow play, which clears the skip flag and sets the mode that skip requires.
    rec->skip();
}

void LaunchClip::frame(int64_t step) {
    if (!writer_) return;
    // Input is ignored while filming but for the way back.
    if (Input::getKeyDown(SDLK_ESCAPE)) {
        cancel();
        return;
    }
    // Pictures are timed in steps since the launch, 60 to the second. Counting from 0, picture 3
    // at 30 fps is due 6 steps in; picture 1 at 25 fps falls at 2.4 and is rounded up to 3. The
    // tiny subtraction stops a rounding error from pushing a whole result on to the next step.
    const int64_t due = launch_ + static_cast<int64_t>(std::ceil(static_cast<double>(frames_) * 60.0 / fps - 1e-9));
    if (step < due) return;
    Camera* cam = gameCamera();
    Image picture = cam ? captureCamera(*cam, w_, h_) : Image{};
    if (picture.empty() || !writer_->add(std::move(picture))) {
        log::error("Clip: " + (writer_->ok() ? std::string("a frame could not be drawn") : writer_->error()));
        release();
        gameObject()->setActive(false);
        if (results) results->showClipNote({}, false);
        return;
    }
    ++frames_;
    showProgress(static_cast<double>(step - launch_) / static_cast<double>(end_ - launch_));
}

void LaunchClip::ended() {
    if (!writer_) return;
    // The file and any error text are dealt with before release, which destroys the writer.
    const bool saved = writer_->finish(path_);
    if (saved) log::info("Clip saved: " + path_ + " (" + std::to_string(frames_) + " frames)");
    else log::error("Clip: " + writer_->error());
    lastPath_ = saved ? path_ : std::string();
    release();
    gameObject()->setActive(false);
    if (results) results->showClipNote(path_, saved);
}

void LaunchClip::cancel() {
    if (!writer_) return;
    // With the callbacks gone, the replay still running no longer reaches frame or ended, so the
    // results get no note.
    release();
    lastPath_.clear();
    gameObject()->setActive(false);
}

void LaunchClip::showProgress(double share) {
    share = std::clamp(share, 0.0, 1.0);
    if (UiSprite* f = fill.get()) f->fillAmount = static_cast<float>(share);
    // The cast drops the fraction: 0.999 shows 99%, and 100% appears only at a full share.
    if (Label* l = percent.get()) l->setText(std::to_string(static_cast<int>(share * 100)) + "%");
}

}  // namespace td
