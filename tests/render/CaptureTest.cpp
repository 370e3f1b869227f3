#include <gtest/gtest.h>

#include <unistd.h>

#include <SDL.h>

#include <filesystem>

#include "engine/assets/Prefab.h"
#include "engine/render/Capture.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteLibrary.h"
#include "tests/render/RenderFixture.h"

namespace td::test {
namespace {

// A red square (2 x 2 units) left of the centre and a green disc (diameter 2) right of it.
class CaptureTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        makeSprite("square", {-2, 0}, {2, 2}, kRed);
        makeSprite("circle", {2, 0}, {2, 2}, kGreen);
        dir = std::filesystem::temp_directory_path() / ("td_capture_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        RenderTest::TearDown();
    }

    // Pixel points (at 80 x 60) and the colour expected there.
    struct Probe {
        int x, y;
        Color want;
    };
    static constexpr Probe probes[] = {
        {20, 30, kRed},    // middle of the square
        {11, 21, kRed},    // just inside its top-left corner
        {60, 30, kGreen},  // middle of the disc
        {40, 5, kSky},     // between and above
        {51, 21, kSky},    // the disc's bounding-box corner lies outside the disc
        {79, 59, kSky},
    };
    void expectScene(const Image& img, int scale) {
        ASSERT_EQ(img.width, 80 * scale);
        ASSERT_EQ(img.height, 60 * scale);
        for (const Probe& p : probes) {
            const Color got = img.pixel(p.x * scale + scale / 2, p.y * scale + scale / 2);
            EXPECT_TRUE(near(got, p.want)) << p.x << "," << p.y << " got " << str(got) << " want " << str(p.want);
        }
    }
    std::filesystem::path dir;
};

TEST_F(CaptureTest, RunningFrameShowsTheSceneAtKnownPixels) { expectScene(frame(), 1); }

TEST_F(CaptureTest, CameraRendersOffScreenAtAnySize) {
    frame();
    expectScene(captureCamera(*camera, 160, 120), 2);
    // The frame on screen is untouched by the capture.
    expectScene(renderer->readFrame(), 1);
}

TEST_F(CaptureTest, WiderPictureShowsMoreOfTheWorldAtTheSameHeight) {
    const Image img = captureCamera(*camera, 160, 60);
    ASSERT_EQ(img.width, 160);
    // Still 10 pixels per unit, the centre moved to x = 80.
    EXPECT_TRUE(near(img.pixel(60, 30), kRed));
    EXPECT_TRUE(near(img.pixel(100, 30), kGreen));
    EXPECT_EQ(camera->targetWidthOverride(), 0);
}

TEST_F(CaptureTest, PngWrittenFromCaptureReadsBackTheSamePixels) {
    const auto path = (dir / "shot.png").string();
    ASSERT_TRUE(captureCameraToPNG(*camera, 80, 60, path));
    expectScene(Image::load(path), 1);

    frame();
    const auto framePath = (dir / "frame.png").string();
    ASSERT_TRUE(captureFrame(framePath));
    expectScene(Image::load(framePath), 1);
    EXPECT_FALSE(std::filesystem::exists(framePath + ".tmp"));
}

TEST_F(CaptureTest, CaptureWorksWithNoRendererRunning) {
    renderer.reset();
    ASSERT_EQ(Renderer::current(), nullptr);
    expectScene(captureCamera(*camera, 80, 60), 1);
    LogCapture log;
    EXPECT_FALSE(captureFrame((dir / "none.png").string()));
    EXPECT_EQ(log.errorCount(), 1);
}

TEST_F(CaptureTest, UnwritablePathFailsWithAnErrorLine) {
    LogCapture log;
    EXPECT_FALSE(captureCameraToPNG(*camera, 8, 8, (dir / "missing" / "x.png").string()));
    EXPECT_EQ(log.errorCount(), 1);
    EXPECT_TRUE(captureCamera(*camera, 0, 10).empty());
}

// Item pictures come from the item's own template, drawn where it stands, nothing else.
TEST_F(CaptureTest, PictureOfATemplateFramesItsRenderersOnly) {
    GameObject* item = Prefab::fromText(R"({"name": "Item", "position": [40, 40], "components": [], "children": [
        {"name": "Left", "position": [-1, 0], "components": [{"type": "SpriteRenderer", "sprite": "square", "size": [2, 2], "color": "#ff0000"}]},
        {"name": "Right", "position": [1, 0], "components": [{"type": "SpriteRenderer", "sprite": "square", "size": [2, 2], "color": "#00ff00"}]},
        {"name": "Fx", "components": [{"type": "ParticleSystem"}]}]})",
                                        "item.json");
    ASSERT_NE(item, nullptr);
    const Image pic = captureObject(*item, 100, 60);
    ASSERT_EQ(pic.width, 100);
    // 4 x 2 units fit 90 pixels wide (5% margins): 22.5 pixels a unit, centred.
    EXPECT_TRUE(near(pic.pixel(20, 30), kRed));
    EXPECT_TRUE(near(pic.pixel(80, 30), kGreen));
    EXPECT_EQ(pic.pixel(2, 30).a, 0);   // margin
    EXPECT_EQ(pic.pixel(50, 3).a, 0);   // above the item
    EXPECT_FALSE(item->find("Fx")->getComponent<ParticleSystem>()->isPlaying());
    // The scene's own sprites are not in the picture.
    EXPECT_FALSE(near(pic.pixel(50, 30), kSky));

    ASSERT_TRUE(registerPictureOf("t_item_picture", *item, 100, 60));
    EXPECT_EQ(renderer->spriteNaturalSize("t_item_picture"), Vec2(100, 60));
    SpriteLibrary::get().unregister("t_item_picture");
}

// A window draws only frames whose picture changed; an off-screen picture asked for while the
// screen holds still (a list making its item pictures, a map's thumbnail) is drawn all the same.
TEST(CaptureInAWindowTest, PicturesDrawnWhileTheScreenHoldsStill) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("capture", 0, 0, 80, 60, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        World::get().newScene("CaptureInAWindow");
        std::unique_ptr<Renderer> renderer = Renderer::createForWindow(window);
        ASSERT_TRUE(renderer);
        GameObject* cam = createObject("Camera");
        cam->transform()->setPosition({0, 0, -10});
        auto* camera = cam->addComponent<Camera>();
        camera->orthographicSize = 3;
        camera->backgroundColor = kSky;
        GameObject* square = createObject("Square");
        auto* sr = square->addComponent<SpriteRenderer>();
        sr->sprite = "square";
        sr->size = {2, 2};
        sr->color = kRed;
        // The same picture frame after frame: the window stops sending it to the GPU.
        for (int i = 0; i < 6; ++i) World::get().frame(1.0 / 60.0);
        ASSERT_GT(renderer->framesSkipped(), 0);
        const Image pic = captureObject(*square, 40, 40);
        ASSERT_EQ(pic.width, 40);
        EXPECT_TRUE(near(pic.pixel(20, 20), kRed)) << str(pic.pixel(20, 20));
        const Image view = captureCamera(*camera, 80, 60);
        ASSERT_EQ(view.width, 80);
        EXPECT_TRUE(near(view.pixel(40, 30), kRed)) << str(view.pixel(40, 30));
        EXPECT_TRUE(near(view.pixel(5, 5), kSky)) << str(view.pixel(5, 5));
        renderer.reset();
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace td::test
