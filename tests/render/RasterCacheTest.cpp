// The on-disk cache of rasterised sprites: pictures come back exactly, a changed sprite or
// scale never reads an old file, and a damaged file is ignored and written again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/render/RasterCache.h"
#include "engine/render/VectorArt.h"

namespace td::test {
namespace {

// Builds the same 40 x 30 picture for the same colour each time, so two separate calls can be
// compared by content hash.
VectorArt disc(Color c) {
    VectorArt art;
    art.size = {40, 30};
    Shape s;
    s.type = Shape::Circle;
    s.center = {20, 15};
    s.radius = 12;
    s.fill.a = s.fill.b = c;
    s.outline = 2;
    art.shapes.push_back(s);
    return art;
}

// Gives each test an empty cache folder of its own. The process id in the name keeps test
// processes running side by side apart, and SetUp clears what an earlier process with the same id
// may have left.
class RasterCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("td_raster_cache_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        raster_cache::setDirectory(dir);
    }
    void TearDown() override {
        // The cache is pointed elsewhere before its folder is deleted.
        raster_cache::setDirectory({});
        std::filesystem::remove_all(dir);
    }
    std::vector<std::filesystem::path> files() const {
        std::vector<std::filesystem::path> out;
        std::error_code ec;
        // With the error code a folder that does not exist yet gives an empty list instead of an
        // exception.
        for (const auto& e : std::filesystem::directory_iterator(dir, ec)) out.push_back(e.path());
        return out;
    }
    std::filesystem::path dir;
};

TEST_F(RasterCacheTest, StoredPicturesComeBackExactly) {
    const VectorArt art = disc(Color(0.9f, 0.2f, 0.1f, 1));
    const uint64_t h = raster_cache::contentHash(art);
    // Drawn without the cache, as the reference for both cached calls.
    const Image fresh = art.rasterise(1.5f);
    const Image first = raster_cache::rasterise(art, h, 1.5f);
    // Exactly one file must exist here, or the next call would have nothing to read back.
    ASSERT_EQ(files().size(), 1u);
    const Image second = raster_cache::rasterise(art, h, 1.5f);  // read from the file
    EXPECT_EQ(first.rgba, fresh.rgba);
    EXPECT_EQ(second.rgba, fresh.rgba);
    EXPECT_EQ(second.width, fresh.width);
    EXPECT_EQ(second.height, fresh.height);
}

TEST_F(RasterCacheTest, ChangedArtOrScaleNeverReadsAnOldPicture) {
    const VectorArt red = disc(Color(1, 0, 0, 1)), blue = disc(Color(0, 0, 1, 1));
    VectorArt moved = red;
    moved.shapes[0].center.x += 1;
    EXPECT_NE(raster_cache::contentHash(red), raster_cache::contentHash(blue));
    EXPECT_NE(raster_cache::contentHash(red), raster_cache::contentHash(moved));
    // The hash depends on content, not on the object: a second disc built alike hashes the same,
    // while a shift by one unit above changes it.
    EXPECT_EQ(raster_cache::contentHash(red), raster_cache::contentHash(disc(Color(1, 0, 0, 1))));

    raster_cache::rasterise(red, raster_cache::contentHash(red), 1);
    const Image b = raster_cache::rasterise(blue, raster_cache::contentHash(blue), 1);
    EXPECT_EQ(b.rgba, blue.rasterise(1).rgba);
    const Image big = raster_cache::rasterise(red, raster_cache::contentHash(red), 2);
    EXPECT_EQ(big.width, red.rasterise(2).width);
    // One file each for red at scale 1, blue at scale 1 and red at scale 2. The two red ones share
    // a content hash, so the scale must also tell files apart.
    EXPECT_EQ(files().size(), 3u);
}

TEST_F(RasterCacheTest, DamagedFilesAreIgnoredAndWrittenAgain) {
    const VectorArt art = disc(Color(0.2f, 0.8f, 0.3f, 1));
    const uint64_t h = raster_cache::contentHash(art);
    const Image want = art.rasterise(1);
    raster_cache::rasterise(art, h, 1);
    ASSERT_EQ(files().size(), 1u);
    const auto file = files()[0];
    const auto size = std::filesystem::file_size(file);

    // A cut-off file, flipped pixel bytes, garbage, an empty file: each is rebuilt.
    auto damage = [&](int how) {
        // Opening for both reading and writing keeps the old content, so the cases below overwrite
        // bytes in place; output mode alone would empty the file.
        std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
        if (how == 0) {
            f.close();
            std::filesystem::resize_file(file, size / 2);
        } else if (how == 1) {
            // Changes a byte ten from the end and leaves the length as it was, so comparing file
            // sizes could not reveal this damage.
            f.seekp(static_cast<std::streamoff>(size - 10));
            f.put('\x5a');
        } else if (how == 2) {
            f.seekp(0);
            f << "not a picture at all";
        } else {
            f.close();
            std::filesystem::resize_file(file, 0);
        }
    };
    for (int how = 0; how < 4; ++how) {
        SCOPED_TRACE(how);
        // Each round damages the file that the round before wrote again, which is why the size
        // check at the end of the loop matters for the next one.
        damage(how);
        const Image got = raster_cache::rasterise(art, h, 1);
        EXPECT_EQ(got.rgba, want.rgba);
        EXPECT_EQ(std::filesystem::file_size(file), size) << "the file is written whole again";
    }
}

TEST_F(RasterCacheTest, AnUnwritableFolderStillRasterises) {
    // Folders cannot be created under /proc, even by root, so storing must fail while the picture
    // still comes back right.
    raster_cache::setDirectory("/proc/td-no-such-folder/sprites");
    const VectorArt art = disc(Color(1, 1, 0, 1));
    const Image got = raster_cache::rasterise(art, raster_cache::contentHash(art), 1);
    EXPECT_EQ(got.rgba, art.rasterise(1).rgba);
}

}  // namespace
}  // namespace td::test
