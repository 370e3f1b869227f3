#pragma once
// Decodes downloaded pictures (PNG, JPEG, GIF, BMP) by SDL_image into RGBA8 pixels.
// The size is read from the file's header first: a picture with more pixels than the
// cap is refused before anything is decoded, so a small file that claims 20000 x 20000
// pixels never allocates gigabytes. Any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace td {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // straight alpha, rows top to bottom
};

// The default cap: 4096 x 4096 pixels.
inline constexpr int64_t kMaxDecodedPixels = 4096LL * 4096LL;

// The format and size stated by the header; false when it is none of the four formats.
bool readImageHeader(const void* bytes, size_t size, std::string& format, int& width, int& height);
// Fills `out`; false with `error` set when the bytes are no picture or too large.
bool decodeImage(const void* bytes, size_t size, int64_t maxPixels, DecodedImage& out, std::string& error);

}  // namespace td
