/*
 * Converts between the plain RGBA buffer and SDL surfaces, leaving the picture formats themselves
 * to SDL2_image. Both readers end in fromSurface, which turns whatever was decoded into packed
 * RGBA rows; both writers wrap the existing buffer in a surface instead of copying it. Failure
 * comes back as an empty picture, an empty string or false, so callers have to test the result.
 */
#include "engine/render/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/base/Log.h"

namespace td {

// Negative sides become 0, which gives an empty picture with no storage. Otherwise the pixels
// start as transparent black.
Image::Image(int w, int h) : width(std::max(0, w)), height(std::max(0, h)) {
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
}

Color Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
    const uint8_t* p = at(x, y);
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

namespace {
// The caller keeps ownership of `s` and frees it. A null surface or a failed conversion gives an
// empty picture.
Image fromSurface(SDL_Surface* s) {
    Image img;
    if (!s) return img;
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!conv) return img;
    img = Image(conv->w, conv->h);
    // Copied row by row because a surface's pitch may be wider than w * 4 bytes, while the buffer
    // has no padding.
    for (int y = 0; y < conv->h; ++y)
        std::memcpy(img.at(0, y), static_cast<uint8_t*>(conv->pixels) + static_cast<size_t>(y) * conv->pitch,
                    static_cast<size_t>(conv->w) * 4);
    SDL_FreeSurface(conv);
    return img;
}
}  // namespace

bool Image::savePNG(const std::string& path) const {
    if (empty()) {
        log::error("Cannot write an empty picture to " + path);
        return false;
    }
    // The surface only borrows the pixels: freeing it leaves `rgba` alone, and the buffer must not
    // be resized while the surface lives.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32,
                                                        width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    const std::string tmp = path + ".tmp";
    const bool ok = IMG_SavePNG(s, tmp.c_str()) == 0;
    SDL_FreeSurface(s);
    if (!ok) {
        log::error("Cannot write " + path + ": " + IMG_GetError());
        std::remove(tmp.c_str());
        return false;
    }
    std::error_code ec;
    // With an error_code the rename reports failure instead of throwing, so the temporary file can
    // still be removed.
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        log::error("Cannot write " + path + ": " + ec.message());
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

std::string Image::encodePNG() const {
    if (empty()) return {};
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32,
                                                        width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return {};
    // A PNG is never much larger than its raw rows (stored deflate blocks, a filter byte a
    // row, a few chunk headers).
    std::string out(rgba.size() + static_cast<size_t>(height) * 8 + 65536, '\0');
    SDL_RWops* rw = SDL_RWFromMem(out.data(), static_cast<int>(out.size()));
    bool ok = rw && IMG_SavePNG_RW(s, rw, 0) == 0;
    // The stream position after the last write is the length of the PNG, so it has to be read
    // before the stream is closed.
    const Sint64 size = rw ? SDL_RWtell(rw) : -1;
    if (rw) SDL_RWclose(rw);
    SDL_FreeSurface(s);
    if (!ok || size <= 0) {
        log::error(std::string("Cannot encode a picture as PNG: ") + IMG_GetError());
        return {};
    }
    out.resize(static_cast<size_t>(size));
    return out;
}

Image Image::load(const std::string& path) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) {
        log::error("Cannot read picture " + path + ": " + IMG_GetError());
        return {};
    }
    Image img = fromSurface(s);
    SDL_FreeSurface(s);
    return img;
}

Image Image::decode(const void* bytes, size_t size, const std::string& what) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    // The 1 hands the stream to IMG_Load_RW, which closes it on failure too. `what` only names the
    // picture in the log.
    SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!s) {
        log::error("Cannot decode picture " + what + ": " + IMG_GetError());
        return {};
    }
    Image img = fromSurface(s);
    SDL_FreeSurface(s);
    return img;
}

}  // namespace td
