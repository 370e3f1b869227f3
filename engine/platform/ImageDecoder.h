#pragma once
// Decodes downloaded pictures (PNG, JPEG, GIF, WebP: what a promotion image comes as) by
// SDL_image into RGBA8 pixels; nothing else is decoded. Every size the file declares is read
// first, by a walk over its chunks, markers or blocks: the header's, each GIF frame's, each
// APNG and animated WebP frame's and the WebP canvas. A file with any of them over the pixel
// cap is refused before anything is decoded, so a 35-byte GIF whose one frame claims
// 65535 x 65535 pixels never allocates gigabytes. Any thread.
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

// The format ("PNG", "JPG", "GIF", "WEBP") and the first frame's size; false when it is
// none of the four.
bool readImageHeader(const void* bytes, size_t size, std::string& format, int& width, int& height);
// Fills `out`; false with `error` set when the bytes are no picture or too large.
bool decodeImage(const void* bytes, size_t size, int64_t maxPixels, DecodedImage& out, std::string& error);

}  // namespace td
