// The same scene in a window and headless gives the same picture within a tolerance.
// tests/render/window_vs_headless.cmake makes the two screenshots (the game run headless and
// under Xvfb) and runs this test on them; run alone it has nothing to compare and skips.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/render/ImageCompare.h"

namespace td::test {
namespace {

TEST(ScreenshotMatch, WindowAndHeadlessPicturesMatch) {
    const char* headless = std::getenv("TD_MATCH_HEADLESS");
    const char* window = std::getenv("TD_MATCH_WINDOW");
    if (!headless || !window) GTEST_SKIP() << "no screenshots named (see window_vs_headless.cmake)";
    const Image a = Image::load(headless), b = Image::load(window);
    ASSERT_FALSE(a.empty()) << headless;
    ASSERT_FALSE(b.empty()) << window;
    // Neither picture may be a blank frame passed off as a screenshot.
    auto spread = [](const Image& img) {
        int lo = 255, hi = 0;
        for (size_t i = 0; i < img.rgba.size(); i += 4) lo = std::min<int>(lo, img.rgba[i]), hi = std::max<int>(hi, img.rgba[i]);
        return hi - lo;
    };
    EXPECT_GT(spread(a), 64);
    EXPECT_GT(spread(b), 64);
    const ImageDiff d = compareImages(a, b, 24);
    std::printf("window against headless: %s\n", d.describe().c_str());
    EXPECT_TRUE(imagesMatch(d)) << d.describe();
}

}  // namespace
}  // namespace td::test
