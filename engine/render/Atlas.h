#pragma once
// Texture pages shared by every sprite and glyph of one renderer, so long runs of
// different sprites and text go out in one draw call. Shelf packing, with a one
// pixel border copied from each picture's edge so filtering never bleeds.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/render/Image.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace td {

class Atlas {
public:
    struct Region {
        SDL_Texture* texture = nullptr;
        Vec2 uv0{0, 0}, uv1{0, 0};
        int w = 0, h = 0;
    };

    Atlas(SDL_Renderer* r, int maxPages);
    ~Atlas();
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    // Places a picture; when every page is full the atlas is cleared first (beforeClear runs,
    // generation() changes) and the picture goes onto a fresh page. Too large pictures get a
    // texture of their own.
    Region add(const Image& img);
    // A small white block for solid colours (texture coordinates at its centre).
    Region white();
    uint64_t generation() const { return generation_; }
    int pageSize() const { return pageSize_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    // Starts the pages over. Page textures are kept (stale regions show wrong pixels for at
    // most a frame, never freed memory); large loose textures go at the next collect().
    void clear();
    void collect();
    std::function<void()> beforeClear;

private:
    struct Shelf {
        int y, h, x;
    };
    struct Page {
        SDL_Texture* texture = nullptr;
        std::vector<Shelf> shelves;
        int bottom = 0;
    };
    bool place(Page& p, int w, int h, int& x, int& y);
    Page* newPage();
    void upload(SDL_Texture* tex, int x, int y, const Image& img);

    SDL_Renderer* renderer_;
    int pageSize_ = 2048;
    int maxPages_;
    bool software_ = false;
    std::vector<Page> pages_;
    std::vector<SDL_Texture*> loose_;  // pictures larger than a page
    std::vector<SDL_Texture*> retired_;
    Region white_;
    uint64_t generation_ = 1;
};

}  // namespace td
