#include <gtest/gtest.h>

#include "engine/render/Capture.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/TrailRenderer.h"
#include "tests/render/RenderFixture.h"

namespace td::test {
namespace {

class SpriteTest : public RenderTest {
protected:
    // The UI draw alone on black.
    Image screen(const std::function<void(Renderer&)>& draw) {
        renderer->beginFrame();
        draw(*renderer);
        renderer->endFrame();
        return renderer->readFrame();
    }
};

// The first name is used by two frames, a direct draw and a size query, the second by one draw,
// and still only two errors are logged: one for each name, not for each use.
TEST_F(SpriteTest, UnknownNamesDrawNothingAndLogOneLineEach) {
    LogCapture log;
    makeSprite("no_such_sprite", {0, 0}, {2, 2}, kRed);
    frame();
    frame();
    renderer->drawSprite("no_such_sprite", {0, 0, 10, 10}, kRed);
    EXPECT_EQ(renderer->spriteNaturalSize("no_such_sprite"), Vec2(0, 0));
    renderer->drawSprite("another_missing", {0, 0, 10, 10}, kRed);
    EXPECT_EQ(log.errorCount(), 2);
    EXPECT_TRUE(log.contains("Sprite not found: no_such_sprite"));
    EXPECT_TRUE(log.contains("Sprite not found: another_missing"));
    EXPECT_TRUE(near(frame().pixel(40, 30), kSky));
}

TEST_F(SpriteTest, DefinitionsTemplatesAndFaults) {
    auto& lib = SpriteLibrary::get();
    LogCapture log;
    // The return value counts the accepted sprites: t_red, t_two and t_dot. The other four log one
    // error each and do not stop the rest from loading. t_two refers to t_dot before that is
    // defined, so the order of entries must not matter.
    const int n = lib.loadDefinitions(R"({
        "templates": {"base": {"size": [10, 10], "shapes": [{"box": [0, 0, 10, 10], "fill": "$main"}]}},
        "sprites": {
            "t_red": {"like": "base", "colors": {"main": "#ff0000"}},
            "t_two": {"like": ["base", "t_dot"], "colors": {"main": "#00ff00"}},
            "t_dot": {"size": [10, 10], "pivot": [0, 1], "slice": 2, "shapes": [{"circle": [5, 5, 2], "fill": [0, 0, 1]}]},
            "t_bad_colour": {"like": "base", "colors": {"main": "#zz"}},
            "t_no_shapes": {"size": [4, 4]},
            "t_loop": {"like": "t_loop"},
            "t_escape": {"image": "../../etc/passwd"}
        }})",
                                      "test.json");
    EXPECT_EQ(n, 3);
    EXPECT_EQ(log.errorCount(), 4);
    EXPECT_TRUE(log.contains("t_bad_colour"));
    ASSERT_TRUE(lib.has("t_two"));
    // A list in "like" joins the shapes of all its entries: the box of base, then the circle of
    // t_dot.
    EXPECT_EQ(lib.find("t_two")->art->shapes.size(), 2u);
    EXPECT_EQ(lib.find("t_dot")->pivot, Vec2(0, 1));
    // A single slice number applies to all four sides.
    EXPECT_EQ(lib.find("t_dot")->slice, Vec4(2));
    const Image red = screen([](Renderer& r) { r.drawSprite("t_red", {0, 0, 20, 20}, Color::white()); });
    EXPECT_TRUE(near(red.pixel(10, 10), kRed));
    const Image two = screen([](Renderer& r) { r.drawSprite("t_two", {0, 0, 20, 20}, Color::white()); });
    // Drawn at twice its size, the circle has its centre at pixel (10, 10) and a radius of 4.
    // Pixel (2, 2) lies outside it and shows the box; the centre shows the circle, because later
    // shapes cover earlier ones.
    EXPECT_TRUE(near(two.pixel(2, 2), kGreen));
    EXPECT_TRUE(near(two.pixel(10, 10), Color(0, 0, 1, 1)));
    EXPECT_EQ(lib.loadDefinitions("not json", "broken.json"), 0);
}

TEST_F(SpriteTest, RasterisedEdgesAreSmooth) {
    VectorArt art;
    art.size = {20, 20};
    Shape disc;
    disc.type = Shape::Circle;
    disc.center = {10, 10};
    disc.radius = 8;
    art.shapes.push_back(disc);
    // At scale 2 the 20 units become 40 pixels and the disc a circle of radius 16 around (20, 20).
    // Row 20 therefore crosses its edge near x = 4 and x = 36, while (1, 1) is well outside.
    const Image img = art.rasterise(2);
    ASSERT_EQ(img.width, 40);
    EXPECT_EQ(img.at(20, 20)[3], 255);
    EXPECT_EQ(img.at(1, 1)[3], 0);
    int partial = 0;
    for (int x = 0; x < 40; ++x) partial += img.at(x, 20)[3] > 0 && img.at(x, 20)[3] < 255;
    EXPECT_GE(partial, 2);  // one blended pixel on each side of the row
}

TEST_F(SpriteTest, FilledSpritesShowThePartTheyFill) {
    struct Case {
        FillMethod method;
        float fill;
        // Both points are pixels of the whole picture, not offsets into the rectangle.
        Vec2 lit, dark;  // pixels inside a 40 x 40 rectangle at (20, 10)
    };
    // The rectangle spans x 20 to 60 and y 10 to 50. Half a horizontal fill ends at x = 40, so 25
    // is lit and 55 dark; a quarter of a vertical fill starts at the bottom and covers y 40 to 50.
    // A radial fill of 0.6 sweeps 216 degrees around (40, 30): (35, 45) lies at about 198 degrees
    // and is lit, (30, 20) at 315 is not.
    const Case cases[] = {
        {FillMethod::Horizontal, 0.5f, {25, 30}, {55, 30}},
        {FillMethod::Vertical, 0.25f, {40, 45}, {40, 20}},
        {FillMethod::Radial360, 0.25f, {55, 22}, {30, 20}},  // clockwise from twelve: top-right first
        {FillMethod::Radial360, 0.6f, {35, 45}, {30, 20}},
        {FillMethod::Horizontal, 0, {25, 30}, {25, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method));
        const Image img = screen([&](Renderer& r) { r.drawSprite("square", {20, 10, 40, 40}, kRed, 0, c.fill, c.method); });
        // An empty fill has no lit pixel to check; its case only asks that the point stays black.
        if (c.fill > 0) {
            EXPECT_TRUE(near(img.pixel(static_cast<int>(c.lit.x), static_cast<int>(c.lit.y)), kRed));
        }
        EXPECT_TRUE(near(img.pixel(static_cast<int>(c.dark.x), static_cast<int>(c.dark.y)), Color::black()));
    }
}

TEST_F(SpriteTest, ARasterBudgetSpreadsNewSizesOverFramesButCapturesShowEverySprite) {
    SpriteLibrary::get().loadDefinitions(R"({"sprites": {
        "budget_a": {"size": [10, 10], "shapes": [{"box": [0, 0, 10, 10], "fill": "#ff0000"}]},
        "budget_b": {"size": [10, 10], "shapes": [{"box": [0, 0, 10, 10], "fill": "#00ff00"}]},
        "budget_c": {"size": [10, 10], "shapes": [{"box": [0, 0, 10, 10], "fill": "#0000ff"}]}}})",
                                         "test.json");
    renderer->setRasterBudget(1e-9);  // any rasterising spends it
    SpriteRenderer* a = makeSprite("budget_a", {-2, 0}, {2, 2}, Color::white());
    SpriteRenderer* b = makeSprite("budget_b", {2, 0}, {2, 2}, Color::white());
    SpriteRenderer* c = makeSprite("budget_c", {0, 2}, {1, 1}, Color::white());
    c->gameObject()->setActive(false);
    // 10 pixels a unit, the origin at (40, 30): a at x = 20, b at x = 60.
    Image f = frame();
    EXPECT_TRUE(near(f.pixel(20, 30), kRed));
    EXPECT_TRUE(near(f.pixel(60, 30), kSky));  // left for the next frame
    f = frame();
    EXPECT_TRUE(near(f.pixel(60, 30), kGreen));
    // Both wanted at a new size: the first rasterised, the second drawn from the size it has.
    a->size = b->size = {4, 4};
    f = frame();
    EXPECT_TRUE(near(f.pixel(20, 30), kRed));
    EXPECT_TRUE(near(f.pixel(60, 30), kGreen));
    // A capture over the budget still shows a sprite never drawn before.
    c->gameObject()->setActive(true);
    const Image pic = captureCamera(*camera, 80, 60);
    EXPECT_TRUE(near(pic.pixel(40, 10), Color{0, 0, 1, 1}));
    EXPECT_TRUE(near(pic.pixel(20, 30), kRed));
    renderer->setRasterBudget(0);
    EXPECT_EQ(renderer->rasterBudget(), 0);
}

TEST_F(SpriteTest, RotationFlipAndSlices) {
    Image half(2, 1);
    half.at(0, 0)[0] = 255;  // left red, right blue
    half.at(0, 0)[3] = 255;
    half.at(1, 0)[2] = 255;
    half.at(1, 0)[3] = 255;
    SpriteLibrary::get().registerImage("t_half", half);
    // Four by two units cover pixels 20 to 60 across, so x = 30 is in the left half, which shows
    // blue once flipped.
    makeSprite("t_half", {0, 0}, {4, 2}, Color::white())->flipX = true;
    Image img = frame();
    EXPECT_TRUE(near(img.pixel(30, 30), Color(0, 0, 1, 1)));
    EXPECT_TRUE(near(img.pixel(50, 30), kRed));

    // Rotated a quarter turn counter-clockwise, the left (red) half points down.
    img = screen([](Renderer& r) { r.drawSprite("t_half", {20, 20, 40, 20}, Color::white(), 90); });
    // The 40 x 20 rectangle turns around its centre (40, 30) and then reaches from y = 10 to y =
    // 50, so y = 42 is in its lower half.
    EXPECT_TRUE(near(img.pixel(40, 42), kRed));
    EXPECT_TRUE(near(img.pixel(40, 18), Color(0, 0, 1, 1)));

    // A sliced rounded box stretched wide keeps round corners of its own size.
    img = screen([](Renderer& r) { r.drawSprite("rounded", {0, 10, 80, 20}, Color::white()); });
    EXPECT_EQ(img.at(0, 10)[0], 0);      // the corner is cut away
    EXPECT_GT(img.at(40, 10)[0], 200);   // the middle of the top edge is full
    EXPECT_GT(img.at(4, 20)[0], 200);    // so is the middle of the left edge
}

TEST_F(SpriteTest, RegisteredPicturesReplaceEarlierOnes) {
    Image one(1, 1);
    one.at(0, 0)[0] = 255;
    one.at(0, 0)[3] = 255;
    SpriteLibrary::get().registerImage("t_thumb", one);
    EXPECT_TRUE(near(screen([](Renderer& r) { r.drawSprite("t_thumb", {0, 0, 80, 60}, Color::white()); }).pixel(5, 5), kRed));
    one.at(0, 0)[0] = 0;
    one.at(0, 0)[1] = 255;
    // The first picture has already been drawn under this name, so anything the renderer kept from
    // it must give way to the new one.
    SpriteLibrary::get().registerImage("t_thumb", one);
    EXPECT_TRUE(near(screen([](Renderer& r) { r.drawSprite("t_thumb", {0, 0, 80, 60}, Color::white()); }).pixel(5, 5), kGreen));
    SpriteLibrary::get().unregister("t_thumb");
    EXPECT_FALSE(SpriteLibrary::get().has("t_thumb"));
}

TEST_F(SpriteTest, TrailFollowsThePathAndFades) {
    GameObject* g = createObject("Trail");
    auto* t = g->addComponent<TrailRenderer>();
    t->time = 0.5f;
    t->startWidth = t->endWidth = 1;
    t->startColor = t->endColor = kRed;
    // The object moves 0.2 units a frame from x = -3 to x = 3, which is pixel 10 to pixel 70.
    // Pixel 60 is x = 2, passed only five frames before the end.
    for (int i = 0; i <= 30; ++i) {
        g->transform()->setPosition({-3 + i * 0.2f, 0, 0});
        World::get().frame(1.0 / 60);
    }
    Image img = renderer->readFrame();
    EXPECT_TRUE(near(img.pixel(60, 30), kRed));  // behind the head
    EXPECT_TRUE(near(img.pixel(5, 30), kSky));   // older than its time
    EXPECT_GT(t->pointCount(), 5);
    t->emitting = false;
    // 40 frames are about 0.67 s, longer than the trail's 0.5 s, so with emission off every point
    // expires.
    for (int i = 0; i < 40; ++i) World::get().frame(1.0 / 60);
    EXPECT_EQ(t->pointCount(), 0);
}

TEST_F(SpriteTest, MeshDrawsItsTrianglesAndSkipsBadIndices) {
    GameObject* g = createObject("Mesh");
    auto* m = g->addComponent<MeshRenderer>();
    m->buildGrid(4, 2, 1);  // 4 x 2 units around the centre
    m->color = kGreen;
    // Adds two triangles with one index out of range each, one too high and one negative. Neither
    // may be drawn or read out of bounds, and the grid's own triangles must still appear.
    m->triangles.insert(m->triangles.end(), {0, 1, 999, -1, 2, 3});
    Image img = frame();
    EXPECT_TRUE(near(img.pixel(25, 25), kGreen));
    EXPECT_TRUE(near(img.pixel(25, 45), kSky));
    m->sprite = "grid_cell";
    m->color = Color::white();
    // Column 40 is x = 0, the border between two cells, and column 35 is x = -0.5, the middle of
    // one.
    img = frame();
    // Cell lines are brighter than the cell middles.
    EXPECT_GT(img.at(40, 25)[0], img.at(35, 25)[0]);
}

}  // namespace
}  // namespace td::test

namespace td::test {
namespace {

// SDL's software rasteriser used to read outside its texture on triangles this large (a
// crash under the address sanitizer); the renderer draws them in smaller pieces.
TEST(SoftwareRendererTest, ScreenSizedSpritesDrawWhole) {
    World::get().newScene("Big");
    auto r = Renderer::createHeadless(1280, 720);
    ASSERT_TRUE(r);
    GameObject* g = createObject("Camera");
    g->transform()->setPosition({0, 0, -10});
    g->addComponent<Camera>()->orthographicSize = 3.6f;
    // The rectangle sticks out of the 1280 x 720 picture on every side, so each pixel should be
    // green; the points checked are near two opposite corners and at the centre.
    r->addOverlay(0, [](Renderer& out) { out.drawSprite("white", {-200, -100, 1700, 950}, kGreen); });
    World::get().frame(1.0 / 60.0);
    Image img = r->readFrame();
    for (auto [x, y] : {std::pair{2, 2}, {640, 360}, {1277, 717}}) EXPECT_TRUE(near(img.pixel(x, y), kGreen)) << x << "," << y;
}

}  // namespace
}  // namespace td::test
