#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "app/Frontend.h"
#include "engine/audio/AudioDevice.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/base/World.h"
#include "engine/platform/Input.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Window.h"
#include "engine/render/Capture.h"
#include "engine/render/RasterCache.h"
#include "engine/render/Renderer.h"

namespace td::app {

namespace {

bool writeScreenshot(const std::string& path) {
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (!captureFrame(path)) {
        log::error("Cannot write the screenshot " + path);
        return false;
    }
    return true;
}

// Headless: no window and no sound; a software renderer the size of the default window, so
// screenshots and scenarios see what a player would.
class HeadlessHost : public Host {
public:
    explicit HeadlessHost(const Options& o) {
        AudioDevice::disable("headless run");
        platform::initSdl(SDL_INIT_EVENTS);
        renderer_ = Renderer::createHeadless(o.windowWidth, o.windowHeight);
        // Nobody looks at a headless frame unless a screenshot or a capture asks for it.
        if (renderer_) renderer_->setDrawOnRequest(true);
        lastFrame_ = o.screenshot.empty() ? -1 : o.frames;
        Input::install();
        Input::setScreenSize({static_cast<float>(o.windowWidth), static_cast<float>(o.windowHeight)});
    }
    ~HeadlessHost() override {
        World::get().reset();
        renderer_.reset();
        platform::quitSdl(SDL_INIT_EVENTS);
    }
    bool ok() const { return renderer_ != nullptr; }
    bool pumpEvents() override {
        // Input comes only from scenarios. The last of a known number of frames is drawn for
        // the --screenshot taken when the run stops.
        if (++framesBegun_ == lastFrame_ && renderer_) renderer_->requestFrame();
        return true;
    }
    void pace(std::chrono::steady_clock::time_point) override {}
    Renderer* renderer() override { return renderer_.get(); }
    void screenshot(const std::string& path) override {
        if (renderer_ && !renderer_->frameIsCurrent()) {
            // The run stopped on a frame nobody drew (a script or a quit ended it): the world
            // as it stands is drawn once more, without time passing.
            renderer_->requestFrame();
            World::get().frame(0);
        }
        writeScreenshot(path);
    }

private:
    std::unique_ptr<Renderer> renderer_;
    int64_t lastFrame_ = -1;
    int64_t framesBegun_ = 0;
};

class WindowHost : public Host {
public:
    explicit WindowHost(const Options& o) {
        if (o.mute) AudioDevice::disable("--mute");
        WindowOptions wo;
        wo.width = o.windowWidth;
        wo.height = o.windowHeight;
        wo.fullscreen = o.fullscreen;
        window_ = Window::create(wo);
        if (!window_) return;
        renderer_ = Renderer::createForWindow(window_->sdl());
        Input::install();
        window_->refreshSize();
    }
    ~WindowHost() override {
        World::get().reset();
        renderer_.reset();
        window_.reset();
    }
    bool ok() const { return window_ && renderer_; }
    bool pumpEvents() override {
        if (!td::pumpEvents()) return false;
        if (Input::getKeyDown(SDLK_F12)) {
            auto file = Paths::dataDir() / ("screenshot-" + std::to_string(SDL_GetTicks64()) + ".png");
            if (writeScreenshot(file.string())) log::info("Screenshot " + file.string());
        }
        return true;
    }
    void pace(std::chrono::steady_clock::time_point frameStart) override {
        const int fps = std::clamp(Time::targetFrameRate(), 15, 240);
        auto end = frameStart + std::chrono::duration<double>(1.0 / fps);
        auto now = std::chrono::steady_clock::now();
        if (end > now) std::this_thread::sleep_for(end - now);
    }
    void screenshot(const std::string& path) override { writeScreenshot(path); }
    Renderer* renderer() override { return renderer_.get(); }

private:
    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace

std::unique_ptr<Host> makeHeadlessHost(const Options& o) {
    auto h = std::make_unique<HeadlessHost>(o);
    if (!h->ok()) {
        log::error("Cannot start the headless renderer");
        return nullptr;
    }
    return h;
}

std::unique_ptr<Host> makeWindowHost(const Options& o) {
    auto h = std::make_unique<WindowHost>(o);
    if (!h->ok()) {
        log::error("Cannot open the game window (try --headless)");
        return nullptr;
    }
    return h;
}

bool prepareData(const Options& o) {
    if (!o.dataDir.empty()) Paths::setDataDirOverride(o.dataDir);
    std::error_code ec;
    std::filesystem::path dir = Paths::dataDir();
    if (o.freshData) {
        // Only the game's own files: the folder was named explicitly, but may hold other things.
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("prefs.db", 0) == 0 || name.rfind("LevelEditor", 0) == 0 ||
                name.rfind("LevelItemPlusEditor", 0) == 0 || name.rfind("ScreenShotLevel", 0) == 0 ||
                name == "analytics.jsonl" || name == "attribution.jsonl")
                std::filesystem::remove(entry.path(), ec);
        }
    }
    // A store that cannot be used now does not stop the game: it holds the player's
    // values in memory, retries, and the player is told.
    if (!Prefs::open(dir)) log::error("Cannot use the data folder " + dir.string() + " for now");
    // Rasterised sprites from earlier runs (keyed on their content, scale and the rasteriser).
    raster_cache::setDirectory(dir / "cache" / "sprites");
    return true;
}

}  // namespace td::app
