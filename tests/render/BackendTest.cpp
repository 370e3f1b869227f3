// The GL backend and its fallback: which renderer is made and says so, frames drawn only on
// request, lost contexts, and pictures that cannot be made failing loudly instead of black.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/Capture.h"
#include "tests/render/ImageCompare.h"
#include "tests/render/RenderFixture.h"

namespace td::test {
namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};


TEST(BackendTest, HeadlessRendererSaysWhichBackendItUses) {
    LogCapture log;
    auto r = Renderer::createHeadless(64, 48);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->headless());
    if (r->software()) {
        // No GL here: the fallback says so once, with the reason.
        EXPECT_TRUE(log.contains("Renderer: software headless, no GL context"));
    } else {
        EXPECT_TRUE(r->backendName() == "opengles2" || r->backendName() == "opengl") << r->backendName();
        EXPECT_TRUE(log.contains("Renderer: " + r->backendName() + " headless"));
    }
    EXPECT_EQ(r->width(), 64);
    EXPECT_EQ(r->height(), 48);
}

TEST(BackendTest, SoftwareOnRequestLogsOneLineWhy) {
    ScopedEnv env("TUMBLEDOLL_RENDERER", "software");
    LogCapture log;
    auto r = Renderer::createHeadless(32, 32);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->software());
    int lines = 0;
    for (const auto& l : log.lines()) lines += l.text.find("no GL context") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST(BackendTest, AnEglFailureFallsBackToSoftwareAndSaysWhy) {
    ScopedEnv env("SDL_VIDEO_EGL_DRIVER", "/nonexistent/libEGL.so.1");
    LogCapture log;
    auto r = Renderer::createHeadless(40, 30);
    ASSERT_TRUE(r) << "a missing GL context is never fatal";
    EXPECT_TRUE(r->software());
    EXPECT_TRUE(log.contains("no GL context"));
    // The fallback draws real frames.
    World::get().newScene("egl");
    GameObject* g = createObject("Camera");
    g->transform()->setPosition({0, 0, -10});
    auto* cam = g->addComponent<Camera>();
    cam->backgroundColor = kSky;
    World::get().frame(1.0 / 60.0);
    const Image img = r->readFrame();
    ASSERT_FALSE(img.empty());
    EXPECT_TRUE(near(img.pixel(20, 15), kSky)) << str(img.pixel(20, 15));
}

// The same scene on GL and on the software fallback: the same picture within a tolerance.
class BackendScene : public RenderTest {
protected:
    void populate() {
        makeSprite("square", {-2, 0}, {2, 2}, kRed);
        makeSprite("circle", {2, 0}, {2, 2}, kGreen, 1);
        makeSprite("rounded", {0, 1.5f}, {3, 1}, Color(1, 1, 1, 0.5f), 2);
    }
};

TEST_F(BackendScene, GlAndSoftwareDrawTheSamePicture) {
    populate();
    if (renderer->software()) GTEST_SKIP() << "no GL context on this machine";
    const Image gl = captureCamera(*camera, 320, 240);
    Image sw;
    {
        ScopedEnv env("TUMBLEDOLL_RENDERER", "software");
        auto soft = Renderer::createHeadless(320, 240);
        ASSERT_TRUE(soft && soft->software());
        sw = soft->renderCamera(*camera, 320, 240);
    }
    const ImageDiff d = compareImages(gl, sw, 24);
    EXPECT_TRUE(imagesMatch(d)) << d.describe();
}

TEST_F(BackendScene, OnRequestFramesAreDrawnOnlyWhenAsked) {
    populate();
    renderer->setDrawOnRequest(true);
    LogCapture log;
    World::get().frame(1.0 / 60.0);
    EXPECT_FALSE(renderer->frameIsCurrent());
    // Nothing drawn yet: no picture, and an error rather than a black success.
    EXPECT_TRUE(renderer->readFrame().empty());
    EXPECT_GT(log.errorCount(), 0);

    renderer->requestFrame();
    World::get().frame(1.0 / 60.0);
    EXPECT_TRUE(renderer->frameIsCurrent());
    const Image img = renderer->readFrame();
    ASSERT_FALSE(img.empty());
    EXPECT_TRUE(near(img.pixel(20, 30), kRed)) << str(img.pixel(20, 30));

    // The request is used up: the next frame is simulated, not drawn.
    World::get().frame(1.0 / 60.0);
    EXPECT_FALSE(renderer->frameIsCurrent());
    EXPECT_FALSE(renderer->readFrame().empty()) << "the last drawn frame stays readable";

    // Without on-request drawing every frame is drawn.
    renderer->setDrawOnRequest(false);
    World::get().frame(1.0 / 60.0);
    EXPECT_TRUE(renderer->frameIsCurrent());
}

TEST_F(BackendScene, LostTexturesAreMadeAgain) {
    populate();
    ASSERT_TRUE(platform::initSdl(SDL_INIT_EVENTS));
    // The reset watch is installed when the renderer is made with events running.
    renderer.reset();
    renderer = Renderer::createHeadless(80, 60);
    ASSERT_TRUE(renderer);
    const Image before = frame();
    ASSERT_FALSE(before.empty());

    LogCapture log;
    SDL_Event e{};
    e.type = SDL_RENDER_TARGETS_RESET;
    SDL_PushEvent(&e);
    e.type = SDL_RENDER_DEVICE_RESET;
    SDL_PushEvent(&e);
    SDL_FlushEvents(SDL_RENDER_TARGETS_RESET, SDL_RENDER_DEVICE_RESET);
    const Image after = frame();
    EXPECT_TRUE(log.contains("the GL device was reset"));
    const ImageDiff d = compareImages(before, after, 2);
    EXPECT_TRUE(imagesMatch(d, 0.0, 0.0)) << d.describe();
    renderer.reset();
    platform::quitSdl(SDL_INIT_EVENTS);
}

TEST_F(BackendScene, CapturesLargerThanTheBackendCanMakeFailLoudly) {
    populate();
    frame();
    LogCapture log;
    const int tooBig = renderer->maxTextureSize() + 1;
    EXPECT_TRUE(captureCamera(*camera, tooBig, 16).empty());
    EXPECT_TRUE(captureCamera(*camera, 0, 16).empty());
    EXPECT_TRUE(captureCamera(*camera, 16, -4).empty());
    EXPECT_GE(log.errorCount(), 3);
    // The renderer goes on drawing as before.
    EXPECT_TRUE(near(frame().pixel(20, 30), kRed));
}

}  // namespace
}  // namespace td::test
