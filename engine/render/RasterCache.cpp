/*
 * Stores each rasterised picture in a file of its own and reads it back when the same art, scale
 * and rasteriser code come up again. The caller passes in the art's hash; mixed with the scale and
 * the code tag it gives a 64-bit key, which names the file and is repeated in its header. A read
 * that fails for any reason falls through to rasterising and writing the file anew. The functions
 * share one directory path, and while it is empty the disk is left alone.
 */
#include "engine/render/RasterCache.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/render/VectorArt.h"

#ifndef TD_RASTER_CODE
#define TD_RASTER_CODE "unversioned"
#endif

namespace td::raster_cache {

namespace {

std::filesystem::path& dirSlot() {
    static std::filesystem::path d;
    return d;
}

// FNV-1a over raw bytes. Floats go in by bit pattern, so 0 and -0 give different hashes, which
// costs no more than an extra file.
struct Hasher {
    uint64_t h = 14695981039346656037ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    void f(float v) { bytes(&v, sizeof v); }
    void i(int64_t v) { bytes(&v, sizeof v); }
    void v2(Vec2 v) { f(v.x), f(v.y); }
    void c(const Color& k) { f(k.r), f(k.g), f(k.b), f(k.a); }
};

constexpr char kMagic[4] = {'T', 'D', 'R', '1'};
// Written and read as raw memory, so a change to the fields needs a new kMagic or old files would
// be misread.
struct Header {
    char magic[4];
    uint32_t width, height;
    uint64_t key, checksum;
};

// Eight bytes a step: pictures run to megabytes and are checked at every start.
uint64_t checksum(const std::vector<uint8_t>& px) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ px.size();
    const size_t words = px.size() / 8;
    for (size_t i = 0; i < words; ++i) {
        uint64_t w;
        std::memcpy(&w, px.data() + i * 8, 8);
        h = (h ^ w) * 0xff51afd7ed558ccdull;
        h ^= h >> 29;
    }
    // The tail of up to seven bytes: 3 x 3 RGBA pixels are 36 bytes, four words and four bytes
    // here.
    for (size_t i = words * 8; i < px.size(); ++i) h = (h ^ px[i]) * 1099511628211ull;
    return h;
}

uint64_t keyOf(uint64_t content, float scale) {
    Hasher h;
    h.i(static_cast<int64_t>(content));
    h.f(scale);
    h.bytes(TD_RASTER_CODE, std::strlen(TD_RASTER_CODE));
    return h.h;
}

std::filesystem::path fileFor(uint64_t key) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.px", static_cast<unsigned long long>(key));
    return dirSlot() / name;
}

bool read(const std::filesystem::path& file, uint64_t key, Image& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    Header h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return false;
    // The size limits come before the allocation, so a damaged header cannot ask for a huge image.
    if (std::memcmp(h.magic, kMagic, 4) != 0 || h.key != key || h.width == 0 || h.height == 0 || h.width > 16384 ||
        h.height > 16384)
        return false;
    Image img(static_cast<int>(h.width), static_cast<int>(h.height));
    if (!in.read(reinterpret_cast<char*>(img.rgba.data()), static_cast<std::streamsize>(img.rgba.size()))) return false;
    // Bytes left over after the pixels mean the file is not what the header says. `out` is
    // assigned after this last test, so a failed read leaves it untouched.
    if (in.peek() != std::char_traits<char>::eof() || checksum(img.rgba) != h.checksum) return false;
    out = std::move(img);
    return true;
}

void write(const std::filesystem::path& file, uint64_t key, const Image& img) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // A private temporary name, then a rename: readers see a whole file or none.
    const std::filesystem::path tmp = file.string() + "." + std::to_string(::getpid()) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        Header h{};
        std::memcpy(h.magic, kMagic, 4);
        h.width = static_cast<uint32_t>(img.width);
        h.height = static_cast<uint32_t>(img.height);
        h.key = key;
        h.checksum = checksum(img.rgba);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(img.rgba.data()), static_cast<std::streamsize>(img.rgba.size()));
        if (!out) {
            log::errorOnce("Sprite cache: cannot write " + tmp.string() + "; pictures are rasterised every run");
            out.close();
            std::filesystem::remove(tmp, ec);
            return;
        }
    }
    std::filesystem::rename(tmp, file, ec);
    if (ec) std::filesystem::remove(tmp, ec);
}

}  // namespace

void setDirectory(const std::filesystem::path& dir) { dirSlot() = dir; }
const std::filesystem::path& directory() { return dirSlot(); }

uint64_t contentHash(const VectorArt& art) {
    Hasher h;
    h.v2(art.size);
    h.i(static_cast<int64_t>(art.shapes.size()));
    // A field added to Shape that changes pixels must be hashed here too, or old pictures would be
    // served for changed art. Counts go in ahead of the points so that a point moved from one
    // shape to the next changes the hash.
    for (const Shape& s : art.shapes) {
        h.i(s.type);
        h.v2(s.center), h.v2(s.half), h.f(s.radius), h.v2(s.a), h.v2(s.b);
        h.i(static_cast<int64_t>(s.points.size()));
        for (Vec2 p : s.points) h.v2(p);
        h.f(s.width), h.f(s.rotation);
        h.i(s.fill.kind), h.c(s.fill.a), h.c(s.fill.b), h.v2(s.fill.p0), h.v2(s.fill.p1);
        h.f(s.outline), h.c(s.outlineColor), h.f(s.opacity), h.f(s.grow), h.i(s.cut ? 1 : 0);
    }
    return h.h;
}

Image rasterise(const VectorArt& art, uint64_t content, float scale) {
    if (dirSlot().empty()) return art.rasterise(scale);
    const uint64_t key = keyOf(content, scale);
    const std::filesystem::path file = fileFor(key);
    Image img;
    if (read(file, key, img)) return img;
    img = art.rasterise(scale);
    // An empty picture is not stored, since read() rejects a zero width or height.
    if (!img.empty()) write(file, key, img);
    return img;
}

}  // namespace td::raster_cache
