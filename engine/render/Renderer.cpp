#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>

namespace td {

namespace {
Renderer* gCurrent = nullptr;
}

std::unique_ptr<Renderer> Renderer::createForWindow(SDL_Window* window) {
    std::unique_ptr<Renderer> r(new Renderer());
    r->window_ = window;
    r->renderer_ = SDL_CreateRenderer(window, -1, 0);
    if (!r->renderer_) return nullptr;
    gCurrent = r.get();
    return r;
}

std::unique_ptr<Renderer> Renderer::createHeadless(int w, int h) {
    std::unique_ptr<Renderer> r(new Renderer());
    r->surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_RGBA32);
    if (!r->surface_) return nullptr;
    r->renderer_ = SDL_CreateSoftwareRenderer(r->surface_);
    if (!r->renderer_) return nullptr;
    gCurrent = r.get();
    return r;
}

Renderer::~Renderer() {
    if (gCurrent == this) gCurrent = nullptr;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

Renderer* Renderer::current() { return gCurrent; }

int Renderer::width() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}
int Renderer::height() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

void Renderer::drawSprite(const std::string&, const Rect&, Color, float, float, FillMethod) {}
Vec2 Renderer::spriteNaturalSize(const std::string&) { return {0, 0}; }
void Renderer::drawRect(const Rect&, Color) {}
void Renderer::drawText(std::string_view, const Rect&, const TextStyle&) {}
Vec2 Renderer::measureText(std::string_view, const TextStyle&, float) { return {0, 0}; }
void Renderer::pushClip(const Rect& r) { clips_.push_back(r); }
void Renderer::popClip() {
    if (!clips_.empty()) clips_.pop_back();
}
void Renderer::drawTexture(SDL_Texture*, const Rect&, Color) {}

Renderer::OverlayId Renderer::addOverlay(int order, std::function<void(Renderer&)> draw) {
    OverlayId id = nextOverlay_++;
    overlays_.push_back({id, order, std::move(draw)});
    return id;
}
void Renderer::removeOverlay(OverlayId id) {
    std::erase_if(overlays_, [id](const Overlay& o) { return o.id == id; });
}

}  // namespace td
