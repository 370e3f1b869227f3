#include "engine/platform/ImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace td {

namespace {

uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le24(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16); }
uint32_t le32(const uint8_t* p) { return le24(p) | (uint32_t(p[3]) << 24); }

// What a walk over the file found: the first frame's size (what the picture is) and the
// largest size any frame or canvas declares (what a decoder may be asked to allocate).
struct Frames {
    int width = 0, height = 0;
    int64_t largest = 0;
    bool any = false;
    void add(int64_t w, int64_t h) {
        w = std::clamp<int64_t>(w, 0, INT32_MAX);
        h = std::clamp<int64_t>(h, 0, INT32_MAX);
        if (!any) {
            width = static_cast<int>(std::min<int64_t>(w, INT_MAX));
            height = static_cast<int>(std::min<int64_t>(h, INT_MAX));
            any = true;
        }
        largest = std::max(largest, w * h);
        if (w <= 0 || h <= 0) empty = true;
    }
    bool empty = false;  // some frame has no pixels
};

// PNG: the header's size, and every APNG frame control chunk's.
bool walkPng(const uint8_t* p, size_t n, Frames& f) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n < 24 || std::memcmp(p, sig, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0) return false;
    f.add(be32(p + 16), be32(p + 20));
    for (size_t i = 8; i + 8 <= n;) {
        const uint64_t len = be32(p + i);
        const uint8_t* type = p + i + 4;
        if (std::memcmp(type, "fcTL", 4) == 0 && len >= 12 && i + 8 + 12 <= n) f.add(be32(p + i + 12), be32(p + i + 16));
        if (std::memcmp(type, "IEND", 4) == 0) break;
        i += 12 + len;  // length, type, data, CRC
    }
    return true;
}

// JPEG: the markers up to the start of the scan; the frame header gives the size.
bool walkJpeg(const uint8_t* p, size_t n, Frames& f) {
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8 || p[2] != 0xFF) return false;
    size_t i = 2;
    while (i + 4 <= n) {
        if (p[i] != 0xFF) return false;
        const uint8_t marker = p[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) break;  // the scan (or the end) begins
        const uint16_t len = be16(p + i + 2);
        if (len < 2) return false;
        const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            if (i + 9 > n) return false;
            f.add(be16(p + i + 7), be16(p + i + 5));  // width, height (0 height: "defined later")
        }
        i += 2 + len;
    }
    return f.any;
}

// GIF: the logical screen, then every image descriptor (each frame is allocated at its own
// size, which nothing ties to the screen's: a 1 x 1 screen may hold a 65535 x 65535 frame).
bool walkGif(const uint8_t* p, size_t n, Frames& f) {
    if (n < 13 || (std::memcmp(p, "GIF87a", 6) != 0 && std::memcmp(p, "GIF89a", 6) != 0)) return false;
    const int64_t screenW = le16(p + 6), screenH = le16(p + 8);
    size_t i = 13;
    if (p[10] & 0x80) i += 3u * (2u << (p[10] & 7));  // global colour table
    auto skipSubBlocks = [&] {
        while (i < n) {
            const uint8_t len = p[i++];
            if (len == 0) return true;
            i += len;
        }
        return false;
    };
    Frames frames;
    while (i < n) {
        const uint8_t block = p[i++];
        if (block == 0x3B) break;  // trailer
        if (block == 0x21) {       // extension: label, then sub-blocks
            if (i >= n) break;
            ++i;
            if (!skipSubBlocks()) break;
        } else if (block == 0x2C) {  // image descriptor
            if (i + 9 > n) break;
            frames.add(le16(p + i + 4), le16(p + i + 6));
            const uint8_t packed = p[i + 8];
            i += 9;
            if (packed & 0x80) i += 3u * (2u << (packed & 7));  // local colour table
            ++i;                                                // LZW minimum code size
            if (!skipSubBlocks()) break;
        } else {
            break;  // not GIF any more: the decoder stops here too
        }
    }
    // The picture is the first frame; the screen counts among what is allocated.
    if (!frames.any) frames.add(screenW, screenH);
    frames.largest = std::max(frames.largest, screenW * screenH);
    if (screenW <= 0 || screenH <= 0) frames.empty = true;
    f = frames;
    return true;
}

// WebP: the RIFF chunks. A lossy or lossless bitstream states its size; an extended file
// states its canvas and each animation frame its own.
bool walkWebp(const uint8_t* p, size_t n, Frames& f) {
    if (n < 20 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WEBP", 4) != 0) return false;
    const size_t end = std::min<size_t>(n, 8 + static_cast<size_t>(le32(p + 4)));
    auto bitstream = [&](const uint8_t* type, const uint8_t* d, size_t len) {
        if (std::memcmp(type, "VP8 ", 4) == 0 && len >= 10 && d[3] == 0x9D && d[4] == 0x01 && d[5] == 0x2A)
            f.add(le16(d + 6) & 0x3FFF, le16(d + 8) & 0x3FFF);
        else if (std::memcmp(type, "VP8L", 4) == 0 && len >= 5 && d[0] == 0x2F) {
            const uint32_t bits = le32(d + 1);
            f.add((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
        }
    };
    for (size_t i = 12; i + 8 <= end;) {
        const uint8_t* type = p + i;
        const size_t len = le32(p + i + 4);
        const uint8_t* d = p + i + 8;
        const size_t avail = std::min(len, end - (i + 8));
        if (std::memcmp(type, "VP8X", 4) == 0 && avail >= 10) {
            f.add(int64_t(le24(d + 4)) + 1, int64_t(le24(d + 7)) + 1);
        } else if (std::memcmp(type, "ANMF", 4) == 0 && avail >= 16) {
            f.add(int64_t(le24(d + 6)) + 1, int64_t(le24(d + 9)) + 1);
            for (size_t j = 16; j + 8 <= avail;) {  // the frame's own bitstream
                const size_t sub = le32(d + j + 4);
                bitstream(d + j, d + j + 8, std::min(sub, avail - (j + 8)));
                j += 8 + sub + (sub & 1);
            }
        } else {
            bitstream(type, d, avail);
        }
        i += 8 + len + (len & 1);  // chunks are padded to an even size
    }
    return f.any;
}

bool walk(const uint8_t* p, size_t n, std::string& format, Frames& f) {
    if (walkPng(p, n, f)) return format = "PNG", true;
    f = {};
    if (walkJpeg(p, n, f)) return format = "JPG", true;
    f = {};
    if (walkGif(p, n, f)) return format = "GIF", true;
    f = {};
    if (walkWebp(p, n, f)) return format = "WEBP", true;
    f = {};
    return false;
}

}  // namespace

bool readImageHeader(const void* bytes, size_t size, std::string& format, int& width, int& height) {
    width = height = 0;
    if (!bytes) return false;
    Frames f;
    if (!walk(static_cast<const uint8_t*>(bytes), size, format, f)) return false;
    width = f.width;
    height = f.height;
    return true;
}

bool decodeImage(const void* bytes, size_t size, int64_t maxPixels, DecodedImage& out, std::string& error) {
    out = {};
    std::string format;
    Frames f;
    if (!bytes || !walk(static_cast<const uint8_t*>(bytes), size, format, f)) {
        error = "not a PNG, JPEG, GIF or WebP picture";
        return false;
    }
    if (f.empty) {
        error = "a picture without pixels";
        return false;
    }
    // Every frame and canvas the file declares, before anything is decoded.
    if (f.largest > maxPixels) {
        error = "a picture of " + std::to_string(f.width) + " x " + std::to_string(f.height) +
                " pixels (or a frame in it) is too large";
        return false;
    }
    if (size > static_cast<size_t>(INT32_MAX)) {
        error = "the file is too large";
        return false;
    }
    // Only the four formats, each by its own loader: nothing SDL_image would guess from the
    // bytes (TGA, SVG, XCF ...) is ever decoded from a download.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    SDL_Surface* s = nullptr;
    if (rw) {
        if (format == "PNG") s = IMG_LoadPNG_RW(rw);
        else if (format == "JPG") s = IMG_LoadJPG_RW(rw);
        else if (format == "GIF") s = IMG_LoadGIF_RW(rw);
        else if (format == "WEBP") s = IMG_LoadWEBP_RW(rw);
        SDL_RWclose(rw);
    }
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
    for (int y = 0; y < conv->h; ++y)
        std::memcpy(out.rgba.data() + static_cast<size_t>(y) * conv->w * 4,
                    static_cast<const uint8_t*>(conv->pixels) + static_cast<size_t>(y) * conv->pitch,
                    static_cast<size_t>(conv->w) * 4);
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
    return true;
}

}  // namespace td
