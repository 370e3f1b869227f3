/*
 * Works out a picture's format and size from its first bytes, then lets SDL_image decode it into
 * tightly packed RGBA rows. decodeImage calls readImageHeader first, holds the stated size against
 * the caller's cap and passes the format name on to SDL_image. The decoded surface is measured
 * again, converted to one pixel layout and copied out.
 */
#include "engine/platform/ImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstring>

namespace td {

namespace {

uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
int32_t le32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

// JPEG: walk the markers up to the first start-of-frame.
bool jpegSize(const uint8_t* p, size_t n, int& w, int& h) {
    // Starts behind the two-byte start-of-image marker, which the caller has matched. A segment
    // opens with a two-byte marker and a two-byte length, hence the four bytes.
    size_t i = 2;
    while (i + 4 <= n) {
        if (p[i] != 0xFF) return false;
        const uint8_t marker = p[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        // These markers stand alone; the bytes behind them are not a length.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        const uint16_t len = be16(p + i + 2);
        if (len < 2) return false;
        // C4, C8 and CC lie inside the start-of-frame range but are no frame headers, so they are
        // skipped by their length.
        const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            if (i + 9 > n) return false;
            h = be16(p + i + 5);
            w = be16(p + i + 7);
            return true;
        }
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // puts the next marker at 20.
        i += 2 + len;
    }
    return false;
}

}  // namespace

bool readImageHeader(const void* bytes, size_t size, std::string& format, int& width, int& height) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    width = height = 0;
    if (!p) return false;
    static const uint8_t pngSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size >= 24 && std::memcmp(p, pngSig, 8) == 0 && std::memcmp(p + 12, "IHDR", 4) == 0) {
        const uint32_t w = be32(p + 16), h = be32(p + 20);
        if (w > 0x7fffffff || h > 0x7fffffff) return false;
        format = "PNG";
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        return true;
    }
    if (size >= 4 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) {
        format = "JPG";
        return jpegSize(p, size, width, height);
    }
    if (size >= 10 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0)) {
        format = "GIF";
        width = le16(p + 6);
        height = le16(p + 8);
        return true;
    }
    if (size >= 26 && p[0] == 'B' && p[1] == 'M') {
        const int32_t w = le32(p + 18), h = le32(p + 22);
        format = "BMP";
        width = w < 0 ? 0 : w;
        // A height of -600 gives 600. INT32_MIN cannot be negated in 32 bits, so it becomes 0 and
        // is refused below.
        height = h < 0 ? (h == INT32_MIN ? 0 : -h) : h;  // negative: rows top to bottom
        return width > 0 && height > 0;
    }
    return false;
}

bool decodeImage(const void* bytes, size_t size, int64_t maxPixels, DecodedImage& out, std::string& error) {
    out = {};
    std::string format;
    int w = 0, h = 0;
    if (!readImageHeader(bytes, size, format, w, h)) {
        error = "not a PNG, JPEG, GIF or BMP picture";
        return false;
    }
    if (w <= 0 || h <= 0) {
        error = "a picture without pixels";
        return false;
    }
    // Multiplied in 64 bits: 65535 x 65535 is 4294836225, more than a 32-bit int holds.
    if (static_cast<int64_t>(w) * h > maxPixels) {
        error = "a picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is too large";
        return false;
    }
    if (size > static_cast<size_t>(INT32_MAX)) {
        error = "the file is too large";
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    // The 1 makes SDL_image close rw whether or not decoding succeeds, so it is not closed here.
    SDL_Surface* s = rw ? IMG_LoadTyped_RW(rw, 1, format.c_str()) : nullptr;
    if (!s) {
        error = std::string("cannot decode the picture: ") + IMG_GetError();
        return false;
    }
    // The decoder's own size wins over the header's (they agree for a sound file).
    if (static_cast<int64_t>(s->w) * s->h > maxPixels || s->w <= 0 || s->h <= 0) {
        SDL_FreeSurface(s);
        error = "the picture is too large";
        return false;
    }
    // RGBA32 means the bytes R, G, B, A in memory order on any endianness.
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!conv) {
        error = std::string("cannot convert the picture: ") + SDL_GetError();
        return false;
    }
    out.width = conv->w;
    out.height = conv->h;
    out.rgba.resize(static_cast<size_t>(conv->w) * conv->h * 4);
    SDL_LockSurface(conv);
    // Surface rows may be padded, so pitch can exceed width * 4; copying row by row drops the
    // padding.
    for (int y = 0; y < conv->h; ++y)
        std::memcpy(out.rgba.data() + static_cast<size_t>(y) * conv->w * 4,
                    static_cast<const uint8_t*>(conv->pixels) + static_cast<size_t>(y) * conv->pitch,
                    static_cast<size_t>(conv->w) * 4);
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
    return true;
}

}  // namespace td
