// Reading pixels back: the frame on screen, one camera or an object tree drawn off-screen
// into a target of their own.
#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Drawable.h"
#include "engine/render/RendererImpl.h"
#include "engine/render/SpriteLibrary.h"

namespace td {

// ---------------- pixels ----------------

namespace {
// Copies the render target that is bound at the moment, so callers bind theirs first. Rows are
// packed at w * 4 bytes, four bytes a pixel, and a failed read gives an empty Image rather than a
// half-filled one.
Image readTarget(SDL_Renderer* sdl, int w, int h) {
    Image img(w, h);
    if (img.empty()) return img;
    if (SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), w * 4) != 0) {
        log::error(std::string("Cannot read the picture back: ") + SDL_GetError());
        return {};
    }
    return img;
}
}  // namespace

// The batch is flushed first so that triangles still waiting in it reach the frame before its
// pixels are copied. Failure is reported as an empty Image.
Image Renderer::readFrame() {
    Impl& m = *impl_;
    flush();
    if (!m.haveFrame) {
        // Never hand out an empty or stale picture as if it were the frame.
        log::error("Renderer: no frame has been drawn yet (or it was lost); nothing to read");
        return {};
    }
    if (m.surface) {
        SDL_RenderFlush(m.sdl);
        return readTarget(m.sdl, m.surface->w, m.surface->h);
    }
    SDL_Texture* prev = SDL_GetRenderTarget(m.sdl);
    if (m.frame) SDL_SetRenderTarget(m.sdl, m.frame);
    Image img = readTarget(m.sdl, m.frame ? m.frameW : width(), m.frame ? m.frameH : height());
    SDL_SetRenderTarget(m.sdl, prev);
    // The target was switched and switched back, so the top of the clip stack is set again for the
    // drawing that follows.
    m.applyClip();
    return img;
}

Image Renderer::renderObject(const GameObject& root, int w, int h, Color background, float margin) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        log::error("Cannot draw a picture of " + std::to_string(w) + " x " + std::to_string(h));
        return {};
    }
    // The object's own renderers, drawn as a camera would order them.
    std::vector<Drawable*> list = root.getComponentsInChildren<Drawable>(false);
    // Lower sortingOrder is drawn first, and within one order the larger sortDepth, so nearer
    // things cover farther ones. The sort is stable: full ties keep the order in which the
    // components were collected.
    std::stable_sort(list.begin(), list.end(), [](const Drawable* a, const Drawable* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->sortDepth() > b->sortDepth();
    });
    // Starts inside out, so the first usable box replaces both corners. If no drawable gives one,
    // lo stays above hi and the object's own position stands in for the bounds.
    Vec2 lo(1e30f), hi(-1e30f);
    for (Drawable* d : list) {
        Vec2 l, h2;
        if (d->worldBounds(l, h2) && l.x <= h2.x && l.y <= h2.y && isFinite(l) && isFinite(h2)) {
            lo = glm::min(lo, l);
            hi = glm::max(hi, h2);
        }
    }
    if (!(lo.x <= hi.x)) lo = hi = Vec2(root.transform()->position());
    // Fit the bounds, centred, keeping proportions, with a margin on every side.
    const Vec2 size = glm::max(hi - lo, Vec2(1e-3f));
    // Margin is a share of the picture on each side, and the 0.45 cap leaves at least a tenth for
    // the object. Bounds of 4 x 1 in 200 x 100 pixels with margin 0.1 give min(160 / 4, 80 / 1) =
    // 40 pixels per unit.
    const float k = std::clamp(finiteOr(margin, 0), 0.0f, 0.45f);
    const float ppu = std::min(w * (1 - 2 * k) / size.x, h * (1 - 2 * k) / size.y);
    const Vec2 c = (lo + hi) * 0.5f;
    // Applied right to left: the centre of the bounds goes to the origin, is scaled with y flipped
    // to point down, then moves to the middle of the picture.
    const Affine2 toScreen = Affine2::translate({w * 0.5f, h * 0.5f}) * Affine2::scale({ppu, -ppu}) * Affine2::translate(-c);

    return drawOffscreen(w, h, background, "Cannot draw off-screen: ", [&] {
        RenderContext ctx{*this, nullptr, toScreen, ppu, lo, hi};
        for (Drawable* d : list) d->draw(ctx);
    });
}

Image Renderer::renderCamera(Camera& cam, int w, int h) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        log::error("Cannot capture a picture of " + std::to_string(w) + " x " + std::to_string(h));
        return {};
    }
    return drawOffscreen(w, h, Color::clear(), "Cannot capture off-screen: ", [&] {
        // The camera's own size override is kept and put back after the draw, so a capture does
        // not change how it renders later.
        const int oldW = cam.targetWidthOverride(), oldH = cam.targetHeightOverride();
        cam.setTargetSize(w, h);
        drawCamera(cam);
        cam.setTargetSize(oldW, oldH);
    });
}

Image Renderer::drawOffscreen(int w, int h, Color background, const char* failure, const std::function<void()>& draw) {
    Impl& m = *impl_;
    // Triangles batched so far belong to the target bound now, so they must go out before it
    // changes.
    flush();
    if (w > m.maxTexture || h > m.maxTexture) {
        log::error(std::string(failure) + std::to_string(w) + " x " + std::to_string(h) +
                   " is larger than the largest texture here (" + std::to_string(m.maxTexture) + ")");
        return {};
    }
    SDL_Texture* target = SDL_CreateTexture(m.sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target) {
        log::error(std::string(failure) + SDL_GetError());
        return {};
    }
    SDL_Texture* prev = SDL_GetRenderTarget(m.sdl);
    std::vector<SDL_Rect> savedClips;
    // The caller's clips are set aside, since they would cut the off-screen picture; they return
    // after the read.
    savedClips.swap(m.clips);
    SDL_SetRenderTarget(m.sdl, target);
    SDL_RenderSetClipRect(m.sdl, nullptr);
    const SDL_Color bg = toSdl(background);
    SDL_SetRenderDrawBlendMode(m.sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m.sdl, bg.r, bg.g, bg.b, bg.a);
    SDL_RenderClear(m.sdl);
    SDL_SetRenderDrawBlendMode(m.sdl, SDL_BLENDMODE_BLEND);
    const bool wasDrawing = m.drawing;
    m.drawing = true;
    // A window's frame built only to be compared (the screen holds still) sends nothing to the
    // GPU; a picture asked for meanwhile is drawn all the same.
    const bool wasDry = m.dry;
    m.dry = false;
    draw();
    // Sends the last batch while the new target is still bound and `dry` is still off; after
    // either is restored these triangles would miss the picture.
    flush();
    m.dry = wasDry;
    m.drawing = wasDrawing;
    Image img = readTarget(m.sdl, w, h);
    SDL_SetRenderTarget(m.sdl, prev);
    m.clips.swap(savedClips);
    m.applyClip();
    SDL_DestroyTexture(target);
    return img;
}

}  // namespace td
