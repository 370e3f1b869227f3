#pragma once
// An RGBA8 pixel buffer (straight alpha, rows top to bottom) and PNG in and out.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Math.h"

namespace td {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4

    Image() = default;
    Image(int w, int h);
    bool empty() const { return width <= 0 || height <= 0; }
    uint8_t* at(int x, int y) { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
    const uint8_t* at(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
    // Colour of one pixel (0..1 channels); transparent black outside the image.
    Color pixel(int x, int y) const;

    // Writes the whole file to a temporary name and renames it over `path`.
    bool savePNG(const std::string& path) const;
    // The picture as PNG bytes (empty on failure), for files written by the caller.
    std::string encodePNG() const;
    // Any format SDL2_image reads; empty (with an error line) on failure.
    static Image load(const std::string& path);
    static Image decode(const void* bytes, size_t size, const std::string& what);
};

}  // namespace td
