/*
 * Draws text into a small headless picture and judges it by its pixels, next to direct checks of
 * text measuring and UTF-8 decoding. Most tests call draw(), which needs no scene or camera, and
 * then count ink or find its left and right bounds. Ink is read from the red channel alone, so the
 * letter colour decides what the helpers see. Exact comparisons of whole pictures show that two
 * texts or styles differ, or that a repeated draw is the same.
 */
#include <gtest/gtest.h>

#include "engine/render/Text.h"
#include "engine/render/TextEngine.h"
#include "tests/render/RenderFixture.h"

namespace td::test {
namespace {

class TextTest : public ::testing::Test {
protected:
    void SetUp() override { renderer = Renderer::createHeadless(240, 60); }
    void TearDown() override { renderer.reset(); }

    // The text drawn alone on black (or `ground`), as a picture.
    Image draw(std::string_view text, TextStyle s = {}, Color ground = Color::black()) {
        renderer->beginFrame();
        // The ground fills the whole picture and has to come before the text, which would
        // otherwise be covered.
        renderer->drawRect({0, 0, 240, 60}, ground);
        renderer->drawText(text, {0, 0, 240, 60}, s);
        renderer->endFrame();
        return renderer->readFrame();
    }
    // Counts pixels with a red value over 128: white and red letters count, green and blue ones do
    // not, and faint edge pixels are left out.
    static int inked(const Image& img) {
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) n += img.at(x, y)[0] > 128;
        return n;
    }
    // Finds the leftmost and rightmost inked columns. Without any ink x0 stays at the width and x1
    // at -1, so x0 > x1 marks an empty picture.
    static void inkBox(const Image& img, int& x0, int& x1) {
        x0 = img.width;
        x1 = -1;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (img.at(x, y)[0] > 128) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                }
    }
    std::unique_ptr<Renderer> renderer;
};

TEST_F(TextTest, LatinCyrillicAndChineseRenderDistinctGlyphs) {
    const char* texts[] = {"Tumbledoll", "Кукла летит", "布娃娃飞"};
    std::vector<Image> pics;
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        for (uint32_t cp : TextEngine::decode(t))
            if (cp != ' ') {
                // Ink alone would not prove that a character is in the fonts, since a replacement
                // glyph leaves ink too.
                EXPECT_TRUE(TextEngine::hasGlyph(cp)) << std::hex << cp;
            }
        pics.push_back(draw(t));
        EXPECT_GT(inked(pics.back()), 150);
        EXPECT_GT(measureText(t, {}).x, 40);
    }
    for (size_t i = 0; i < pics.size(); ++i)
        for (size_t j = i + 1; j < pics.size(); ++j) EXPECT_NE(pics[i].rgba, pics[j].rgba) << i << " vs " << j;
    // Different characters of one script differ too.
    EXPECT_NE(draw("布").rgba, draw("娃").rgba);
}

TEST_F(TextTest, SizeColourAndAlignment) {
    TextStyle s;
    s.size = 20;
    const Vec2 small = measureText("Hello", s);
    s.size = 40;
    const Vec2 big = measureText("Hello", s);
    // Twice the size gives only about twice the extent; the tolerance leaves room for rounding in
    // the glyph metrics.
    EXPECT_NEAR(big.x / small.x, 2, 0.25);
    EXPECT_NEAR(big.y / small.y, 2, 0.25);

    s.size = 24;
    s.color = Color(0, 1, 0, 1);
    const Image green = draw("Go", s);
    // inked() would find nothing here, as pure green has no red, so the green pixels are counted
    // directly.
    int greenPixels = 0;
    for (int y = 0; y < green.height; ++y)
        for (int x = 0; x < green.width; ++x) greenPixels += green.at(x, y)[1] > 200 && green.at(x, y)[0] < 50;
    EXPECT_GT(greenPixels, 20);

    // Back to white, because inkBox reads the red channel.
    s.color = Color::white();
    int x0, x1;
    s.align = TextStyle::Left;
    inkBox(draw("Go", s), x0, x1);
    EXPECT_LT(x1, 60);
    s.align = TextStyle::Right;
    inkBox(draw("Go", s), x0, x1);
    EXPECT_GT(x0, 180);
    s.align = TextStyle::Center;
    inkBox(draw("Go", s), x0, x1);
    EXPECT_NEAR((x0 + x1) / 2.0, 120, 6);
}

TEST_F(TextTest, OutlineAndShadowAddInkAroundTheLetters) {
    TextStyle s;
    s.size = 24;
    s.color = Color(1, 0, 0, 1);  // letters red: the red channel counts them alone
    const int plain = inked(draw("Outline", s));
    s.outline = 2;
    s.outlineColor = Color(0, 0, 1, 1);
    const Image outlined = draw("Outline", s);
    // The outline must go around the letters, not over them, so the red area may change by 15 % at
    // most while blue pixels appear.
    EXPECT_NEAR(inked(outlined), plain, plain * 0.15);
    int blue = 0;
    for (int y = 0; y < outlined.height; ++y)
        for (int x = 0; x < outlined.width; ++x) blue += outlined.at(x, y)[2] > 128;
    EXPECT_GT(blue, plain / 2);
    s.outline = 0;
    s.shadow = true;
    TextStyle plainStyle;
    plainStyle.size = 24;
    plainStyle.color = s.color;
    // A dark shadow would not show on the default black ground, hence the grey.
    const Color grey(0.5f, 0.5f, 0.5f, 1);
    EXPECT_NE(draw("Outline", s, grey).rgba, draw("Outline", plainStyle, grey).rgba);
}

TEST_F(TextTest, WrappingBreaksAtSpacesAndBetweenChineseCharacters) {
    TextStyle s;
    s.size = 20;
    // The height of one line is the unit in which the cases below count their lines.
    const float line = measureText("x", s).y;
    // The width to wrap at is that of `fits` (plus a little).
    struct Case {
        const char* text;
        const char* fits;
        int lines;
    };
    // With room for "aaa aaa" four words take two lines. Seven Chinese characters at two a line
    // break as 2 + 2 + 2 + 1, and sixteen letters at five a line as 5 + 5 + 5 + 1, four lines
    // each. An empty text has no line and no height.
    const Case cases[] = {
        {"aaa aaa aaa aaa", nullptr, 1},  // no width: no wrapping
        {"aaa aaa aaa aaa", "aaa aaa aaa aaa aaa", 1},
        {"aaa aaa aaa aaa", "aaa aaa", 2},
        {"aaa aaa aaa aaa", "aaa", 4},
        {"line\nbreaks\nkept", nullptr, 3},
        {"布娃娃飞过天空", "布娃", 4},  // two characters a line, no spaces needed
        {"aaaaaaaaaaaaaaaa", "aaaaa", 4},  // a word wider than the line breaks inside
        {"", "a", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The extra pixel keeps `fits` itself from wrapping through a rounding error; a width of 0
        // turns wrapping off.
        const float width = c.fits ? measureText(c.fits, s).x + 1 : 0;
        const Vec2 m = measureText(c.text, s, width);
        EXPECT_NEAR(m.y, line * c.lines, 0.5f);
        if (width > 0) {
            EXPECT_LE(m.x, width);
        }
    }
}

TEST_F(TextTest, MalformedUtf8BecomesReplacementCharacters) {
    struct Case {
        std::string bytes;
        std::vector<uint32_t> cps;
    };
    // Valid sequences join their payload bits: C3 A9 gives 3 * 64 + 0x29 = 0xE9. In a broken one
    // each byte becomes a replacement character of its own, so the three bytes of a surrogate give
    // three.
    const Case cases[] = {
        {"A\xC3\xA9", {'A', 0xE9}},
        {"\xE4\xB8\xAD", {0x4E2D}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xFF", {0xFFFD}},
        {"\xE4\xB8", {0xFFFD, 0xFFFD}},      // cut short
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},      // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // a surrogate
    };
    for (const Case& c : cases) EXPECT_EQ(TextEngine::decode(c.bytes), c.cps);
    EXPECT_GT(measureText("\xFF\xFE broken", {}).x, 0);
    // Nothing is compared here; drawing a cut-off sequence only has to return.
    draw("\xE4\xB8");
}

TEST_F(TextTest, WorldTextFollowsItsObject) {
    World::get().newScene("Text");
    GameObject* cam = createObject("Camera");
    cam->transform()->setPosition({0, 0, -10});
    cam->addComponent<Camera>()->backgroundColor = Color::black();
    GameObject* g = createObject("Label");
    auto* t = g->addComponent<TextRenderer>();
    t->text = "HI";
    t->size = 2;
    g->transform()->setPosition({-6, 0, 0});
    World::get().frame(1.0 / 60);
    int x0, x1;
    inkBox(renderer->readFrame(), x0, x1);
    g->transform()->setPosition({6, 0, 0});
    World::get().frame(1.0 / 60);
    // Despite their names these are again left and right bounds, now of the second picture.
    int y0, y1;
    inkBox(renderer->readFrame(), y0, y1);
    // 60 pixels high for 10 units: six units are 36 pixels each way from the centre.
    EXPECT_NEAR((x0 + x1) / 2.0, 120 - 36, 4);
    EXPECT_NEAR((y0 + y1) / 2.0, 120 + 36, 4);
}

}  // namespace
}  // namespace td::test

namespace td::test {
namespace {

// Kept layouts: the same text at the same place draws the same, and a change of text or
// alignment shows at once, also after many other texts have filled the atlas.
TEST_F(TextTest, KeptLayoutsFollowEveryChange) {
    TextStyle s;
    s.size = 30;
    const Image ones = draw("111", s);
    // The second draw may reuse the kept layout and must match the first pixel for pixel.
    EXPECT_EQ(draw("111", s).rgba, ones.rgba);
    const Image eights = draw("888", s);
    EXPECT_NE(eights.rgba, ones.rgba);
    EXPECT_GT(inked(eights), inked(ones));
    s.align = TextStyle::Left;
    int x0 = 0, x1 = 0;
    inkBox(draw("111", s), x0, x1);
    EXPECT_LT(x0, 10) << "a new alignment is laid out anew";
    // Many other glyphs later, the first text still draws as it did.
    for (int size = 40; size < 200; size += 2) {
        // Eighty sizes from 40 to 198 bring in many large glyphs, enough to put pressure on the
        // room the small ones were kept in.
        TextStyle big;
        big.size = static_cast<float>(size);
        draw("布娃娃飞起来了", big);
    }
    // `ones` was drawn with the default alignment, which is Center, so the style must return to it
    // before comparing.
    s.align = TextStyle::Center;
    EXPECT_EQ(draw("111", s).rgba, ones.rgba);
}

}  // namespace
}  // namespace td::test
