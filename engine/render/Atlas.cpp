/*
 * Packs many small pictures into a few large textures, so that drawing can stay on one texture,
 * and returns each picture's texture and coordinates. A picture goes to the first page with room,
 * then to a new page, and when the page limit is reached the atlas is cleared and filled again.
 * Clearing makes earlier regions invalid, which is announced through beforeClear and a raised
 * generation number. Pictures too big for a page get a texture of their own.
 */
#include "engine/render/Atlas.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/base/Log.h"

namespace td {

Atlas::Atlas(SDL_Renderer* r, int maxPages) : renderer_(r), maxPages_(std::max(1, maxPages)) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) == 0) {
        // A renderer reporting a width of 0 states no limit, and the default page size stays.
        if (info.max_texture_width > 0) pageSize_ = std::min({2048, info.max_texture_width, info.max_texture_height});
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
}

Atlas::~Atlas() {
    for (Page& p : pages_) SDL_DestroyTexture(p.texture);
    for (SDL_Texture* t : loose_) SDL_DestroyTexture(t);
    for (SDL_Texture* t : retired_) SDL_DestroyTexture(t);
}

void Atlas::clear() {
    // Runs first, while the regions handed out so far still match the pages.
    if (beforeClear) beforeClear();
    for (Page& p : pages_) {
        p.shelves.clear();
        p.bottom = 0;
    }
    // Textures of big pictures may still be in use by drawing already under way, so they are only
    // set aside here and destroyed by collect or the destructor.
    retired_.insert(retired_.end(), loose_.begin(), loose_.end());
    loose_.clear();
    white_ = {};
    ++generation_;
}

void Atlas::collect() {
    for (SDL_Texture* t : retired_) SDL_DestroyTexture(t);
    retired_.clear();
}

Atlas::Page* Atlas::newPage() {
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, pageSize_, pageSize_);
    if (!t) {
        log::errorOnce(std::string("Cannot make an atlas page: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    // Start transparent: a page is uploaded piece by piece.
    std::vector<uint8_t> zero(static_cast<size_t>(pageSize_) * 4 * 64, 0);
    for (int y = 0; y < pageSize_; y += 64) {
        SDL_Rect r{0, y, pageSize_, std::min(64, pageSize_ - y)};
        SDL_UpdateTexture(t, &r, zero.data(), pageSize_ * 4);
    }
    pages_.push_back({t, {}, 0});
    return &pages_.back();
}

// Shelves are rows of fixed height filled from left to right. A picture 12 high accepts shelves
// from 12 to 32 high and takes the lowest; if none has room, a new shelf opens at the page's
// bottom, and false means that did not fit either.
bool Atlas::place(Page& p, int w, int h, int& x, int& y) {
    // The lowest shelf that fits without wasting more than half its height.
    Shelf* best = nullptr;
    for (Shelf& s : p.shelves)
        if (s.h >= h && s.h <= h * 2 + 8 && s.x + w <= pageSize_ && (!best || s.h < best->h)) best = &s;
    if (!best) {
        if (p.bottom + h > pageSize_) return false;
        p.shelves.push_back({p.bottom, h, 0});
        p.bottom += h;
        best = &p.shelves.back();
    }
    x = best->x;
    y = best->y;
    best->x += w;
    return true;
}

void Atlas::upload(SDL_Texture* tex, int x, int y, const Image& img) {
    // The picture with its edge pixels repeated one pixel outward.
    const int w = img.width + 2, h = img.height + 2;
    std::vector<uint8_t> buf(static_cast<size_t>(w) * h * 4);
    for (int yy = 0; yy < h; ++yy) {
        // Clamping repeats the edge: for a picture 4 high, rows 0 to 5 read source rows 0, 0, 1,
        // 2, 3, 3. Linear filtering at the edge then blends with the same colour instead of a
        // neighbour's.
        const int sy = std::clamp(yy - 1, 0, img.height - 1);
        for (int xx = 0; xx < w; ++xx) {
            const int sx = std::clamp(xx - 1, 0, img.width - 1);
            std::memcpy(&buf[(static_cast<size_t>(yy) * w + xx) * 4], img.at(sx, sy), 4);
        }
    }
    SDL_Rect r{x, y, w, h};
    SDL_UpdateTexture(tex, &r, buf.data(), w * 4);
}

Atlas::Region Atlas::add(const Image& img) {
    Region out;
    if (img.empty()) return out;
    const int w = img.width + 2, h = img.height + 2;
    // The border counts: on a 2048 page a picture 2046 wide still fits, while 2047 needs 2049 and
    // gets its own texture. That one has no border and spans 0 to 1.
    if (w > pageSize_ || h > pageSize_) {
        SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, img.width, img.height);
        if (!t) return out;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        SDL_UpdateTexture(t, nullptr, img.rgba.data(), img.width * 4);
        loose_.push_back(t);
        return {t, {0, 0}, {1, 1}, img.width, img.height};
    }
    int x = 0, y = 0;
    Page* page = nullptr;
    for (Page& p : pages_)
        if (place(p, w, h, x, y)) {
            page = &p;
            break;
        }
    if (!page && static_cast<int>(pages_.size()) < maxPages_) {
        page = newPage();
        if (page && !place(*page, w, h, x, y)) page = nullptr;
    }
    if (!page) {
        clear();
        // The white patch was lost in the clear, so it is placed again before the new picture
        // takes space.
        white();
        for (Page& p : pages_)
            if (place(p, w, h, x, y)) {
                page = &p;
                break;
            }
        if (!page) return out;
    }
    upload(page->texture, x, y, img);
    const float inv = 1.0f / pageSize_;
    out.texture = page->texture;
    // The added 1 skips the border. A 30 x 10 picture placed at 0, 0 on a 2048 page spans 1/2048
    // to 31/2048 across and 1/2048 to 11/2048 down.
    out.uv0 = Vec2(x + 1, y + 1) * inv;
    out.uv1 = Vec2(x + 1 + img.width, y + 1 + img.height) * inv;
    // SDL's software triangles spread a span of n texels over n - 1; reaching one texel
    // further (into the copied border) shows every texel of the picture at its place.
    if (software_) out.uv1 += Vec2(inv);
    out.w = img.width;
    out.h = img.height;
    return out;
}

// Made on first use and kept until clear resets it, so callers should ask again after a clear
// rather than hold the region.
Atlas::Region Atlas::white() {
    if (!white_.texture) {
        Image img(4, 4);
        std::fill(img.rgba.begin(), img.rgba.end(), uint8_t(255));
        white_ = add(img);
        // Sample the middle only.
        const Vec2 mid = (white_.uv0 + white_.uv1) * 0.5f;
        // Both corners become the same point, so a shape of any size drawn with it is plain white.
        white_.uv0 = white_.uv1 = mid;
    }
    return white_;
}

}  // namespace td
