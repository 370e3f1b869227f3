// What replays cost, whole. One real launch (level 0, doll 0, the vehicle 2 at full power,
// seed 1) is first recorded by playing it from its header and its launch alone, then timed
// four ways, the repetitions interleaved and each figure the median over them:
//   - the clip: `replay --clip` as the command runs it (a clean engine, a headless renderer,
//     the launch simulated, drawn at 640x360 and read back every other step, each frame
//     encoded by AnimatedWebpWriter on its worker thread, the file written), cut at 6 s of
//     launch (180 frames at 30 fps); the target is less wall time than the clip lasts;
//   - libwebp alone: WebPAnimEncoder encoding the same 180 frames (decoded from the clip once)
//     with the same settings on one thread, the floor the clip's encoding stands on;
//   - a replay's playback: `replay --verify` of the launch (the game made from the record,
//     its actions at their steps, the checks compared), wall time per game second;
//   - the ordinary launch: `simulate` of the same launch, wall time per game second; the
//     target is a playback within a fifth of it.
// Run it as CI would: `taskset -c 0,1 build/release/bench/bench_replay`. Exits 1 when a
// target is missed.
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/base/Log.h"
#include "engine/platform/Prefs.h"
#include "game/core/ReplayRecord.h"
#include "game/core/ReplayRun.h"
#include "game/core/SimulateCommand.h"
#include "game/shared/ReplayFiles.h"

namespace td {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 640, kHeight = 360, kFps = 30;
constexpr double kClipSeconds = 6;
constexpr double kPlaybackTarget = 1.2;  // playback per game second / the ordinary launch's

double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

SimulateOptions ordinaryLaunch() {
    SimulateOptions o;
    o.level = 0;
    o.doll = 0;
    o.vehicle = 2;
    o.power = 1;
    o.seed = 1;
    return o;
}

// The launch as a replay: its header and its launch, played once; the run's own record has
// the checks and the end.
bool recordLaunch(ReplayRecord& out) {
    ReplayRecord start;
    start.content = replay_files::contentHash();
    start.level = 0;
    start.doll = 0;
    start.vehicle = 2;
    start.props = {-1, -1, -1};
    start.seed = 1;
    ReplayInput launch;
    launch.step = 1;
    launch.kind = ReplayInput::Kind::Launch;
    launch.power = 1;
    start.inputs = {launch};
    start.endStep = ReplayRecord::kMaxSteps;
    const ReplayRunResult r = runReplay(start, ReplayRunOptions{});
    if (!r.refused.empty() || !r.ended) {
        std::fprintf(stderr, "the launch could not be recorded: %s\n", r.refused.c_str());
        return false;
    }
    out = r.replayed;
    return true;
}

std::vector<std::vector<uint8_t>> decodeFrames(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WebPData data{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_RGBA;
    std::vector<std::vector<uint8_t>> frames;
    WebPAnimDecoder* dec = WebPAnimDecoderNew(&data, &options);
    if (!dec) return frames;
    uint8_t* pixels = nullptr;
    int timestamp = 0;
    while (WebPAnimDecoderHasMoreFrames(dec) && WebPAnimDecoderGetNext(dec, &pixels, &timestamp))
        frames.emplace_back(pixels, pixels + static_cast<size_t>(kWidth) * kHeight * 4);
    WebPAnimDecoderDelete(dec);
    return frames;
}

// libwebp doing the clip's encoding directly: the same frames, lossy quality 70, method 1.
size_t encodeDirectly(const std::vector<std::vector<uint8_t>>& frames) {
    WebPAnimEncoderOptions eo;
    WebPAnimEncoderOptionsInit(&eo);
    WebPAnimEncoder* enc = WebPAnimEncoderNew(kWidth, kHeight, &eo);
    WebPConfig config;
    WebPConfigInit(&config);
    config.quality = 70;
    config.method = 1;
    int timestamp = 0;
    for (const auto& f : frames) {
        WebPPicture pic;
        WebPPictureInit(&pic);
        pic.width = kWidth;
        pic.height = kHeight;
        pic.use_argb = 1;
        WebPPictureImportRGBA(&pic, f.data(), kWidth * 4);
        WebPAnimEncoderAdd(enc, &pic, timestamp, &config);
        WebPPictureFree(&pic);
        timestamp += 1000 / kFps;
    }
    WebPAnimEncoderAdd(enc, nullptr, timestamp, nullptr);
    WebPData out;
    WebPDataInit(&out);
    WebPAnimEncoderAssemble(enc, &out);
    const size_t size = out.size;
    WebPDataClear(&out);
    WebPAnimEncoderDelete(enc);
    return size;
}

}  // namespace
}  // namespace td

int main(int argc, char** argv) {
    using namespace td;
    int reps = 5;
    if (argc > 1) reps = std::max(1, std::atoi(argv[1]));
    log::setConsoleEcho(false);
    AudioDevice::disable("benchmark");
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("td-bench-replay-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Prefs::open(dir);
    const std::string clipFile = (dir / "clip.webp").string();

    ReplayRecord record;
    if (!recordLaunch(record)) return 1;
    const ReplayInput* launch = record.launch();
    const double launchSeconds = static_cast<double>(record.endStep - (launch ? launch->step : 0)) / 60.0;
    const double gameSeconds = static_cast<double>(record.endStep) / 60.0;

    std::vector<double> clip, direct, playback, ordinary;
    std::vector<std::vector<uint8_t>> frames;
    int clipFrames = 0;
    size_t clipBytes = 0, directBytes = 0;
    bool verified = true;
    for (int rep = 0; rep < reps; ++rep) {
        ReplayRunOptions film;
        film.clipPath = clipFile;
        film.clipWidth = kWidth;
        film.clipHeight = kHeight;
        film.clipFps = kFps;
        film.clipSeconds = kClipSeconds;
        auto t0 = Clock::now();
        const ReplayRunResult filmed = runReplay(record, film);
        clip.push_back(seconds(t0));
        if (!filmed.clipError.empty()) {
            std::fprintf(stderr, "the clip failed: %s\n", filmed.clipError.c_str());
            return 1;
        }
        clipFrames = filmed.clipFrames;
        clipBytes = std::filesystem::file_size(clipFile);
        if (frames.empty()) frames = decodeFrames(clipFile);

        t0 = Clock::now();
        directBytes = encodeDirectly(frames);
        direct.push_back(seconds(t0));

        ReplayRunOptions check;
        check.stopAtDivergence = true;
        t0 = Clock::now();
        const ReplayRunResult played = runReplay(record, check);
        playback.push_back(seconds(t0) / gameSeconds);
        verified = verified && played.ended && !played.divergence;

        SimulateOptions o = ordinaryLaunch();
        t0 = Clock::now();
        const SimulateResult sim = runSimulation(o);
        ordinary.push_back(seconds(t0) / std::max(1e-3, sim.endTime));
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    Prefs::close();

    const double clipLength = clipFrames / static_cast<double>(kFps);
    const double clipWall = median(clip), directWall = median(direct);
    const double play = median(playback), plain = median(ordinary);
    const bool clipOk = clipWall < clipLength && clipLength >= kClipSeconds - 0.05;
    const bool playOk = play <= kPlaybackTarget * plain && verified;
    std::printf("median of %d interleaved repetitions; the launch: level 0, doll 0, vehicle 2, full power, seed 1, "
                "%.1f s in flight\n",
                reps, launchSeconds);
    std::printf("clip %dx%d at %d fps, %d frames (%.1f s): %.2f s wall (%.2f of its length; target < 1)  %s, %zu KB\n",
                kWidth, kHeight, kFps, clipFrames, clipLength, clipWall, clipWall / std::max(1e-9, clipLength),
                clipOk ? "met" : "MISSED", clipBytes / 1024);
    std::printf("  libwebp alone encoding the same %zu frames on one thread: %.2f s (%zu KB); the clip runs the "
                "launch, draws and reads back besides, encoding on a thread of its own\n",
                frames.size(), directWall, directBytes / 1024);
    std::printf("playback (replay --verify) %.2f ms wall per game second, the ordinary launch (simulate) %.2f ms: "
                "%.2f (target <= %.1f)  %s%s\n",
                play * 1e3, plain * 1e3, play / std::max(1e-12, plain), kPlaybackTarget, playOk ? "met" : "MISSED",
                verified ? "" : " (the playback left its record)");
    return clipOk && playOk ? 0 : 1;
}
