/*
 * Shows a downloaded advert picture as a button in a screen corner. SetData stores the links and
 * starts a worker that downloads and decodes the picture; the posted callback registers it as a
 * sprite and fills TextureLoaded. onGUI waits for that name as well as canShow, so showing before
 * the picture arrives draws nothing. A counter raised for each download lets a late callback see
 * that a newer one has replaced it.
 */
#include "game/ads/PromotionManager.h"

#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/platform/ImageDecoder.h"
#include "engine/platform/Web.h"
#include "engine/platform/Worker.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Gui.h"
#include "game/ads/HouseAdPresenter.h"
#include "game/ads/VelmaroBridge.h"

namespace td {

TD_REGISTER_COMPONENT(PromotionManager)

void PromotionManager::reflect(TypeBuilder<PromotionManager>& t) {
    t.field("CrossPromotionUrl", &PromotionManager::CrossPromotionUrl)
        .field("ImageUrl", &PromotionManager::ImageUrl)
        .field("TextureLoaded", &PromotionManager::TextureLoaded)
        .field("canShow", &PromotionManager::canShow)
        .field("size", &PromotionManager::size)
        .field("position", &PromotionManager::position)
        .field("downloadsStarted", &PromotionManager::downloadsStarted);
}

void PromotionManager::SetData(const std::string& clickUrl, const std::string& imageUrl, Vec2 buttonSize) {
    CrossPromotionUrl = clickUrl;
    ImageUrl = imageUrl;
    size = buttonSize;
    // Without both links nothing is downloaded, though the fields above already hold the new
    // values.
    if (clickUrl.empty() || imageUrl.empty()) return;
    if (!web::isWebLink(imageUrl)) {
        log::info("Cross-promotion picture link refused: " + log::quoted(imageUrl));
        return;
    }
    ++downloadsStarted;
    // With two quick calls the first download carries 1 and the second 2; when the first lands,
    // serial_ is 2 and its picture is dropped.
    const uint64_t serial = ++serial_;
    Ref<PromotionManager> self(this);
    const std::string url = imageUrl;
    Worker::run([self, serial, url](const Worker::TokenPtr& token) {
        web::Response r = web::fetch({url, kMaxImageBytes, kDownloadSeconds, false}, token);
        auto pic = std::make_shared<DecodedImage>();
        std::string error = r.error;
        const bool ok = r.ok && decodeImage(r.body.data(), r.body.size(), kMaxImagePixels, *pic, error);
        Worker::post(token, [self, serial, url, ok, pic, error] {
            if (!self || serial != self->serial_) return;
            if (!ok) {
                log::info("Cross-promotion picture " + log::quoted(url) + " not loaded: " + error);
                return;
            }
            Image img(pic->width, pic->height);
            // Copies the smaller of the two sizes, so neither buffer is overrun if they differ.
            std::memcpy(img.rgba.data(), pic->rgba.data(), std::min(img.rgba.size(), pic->rgba.size()));
            SpriteLibrary::get().registerImage(kSpriteName, std::move(img));
            self->TextureLoaded = kSpriteName;
        });
    });
}

// On a screen 1080 wide a 200-wide button at TopRight starts at 1080 - 200 - 10 = 870.
Rect PromotionManager::buttonRect(Vec2 screen) const {
    const float w = size.x, h = size.y;
    switch (position) {
        case CrossPromotionPosition::TopLeft: return {10, 10, w, h};
        case CrossPromotionPosition::BottomLeft: return {10, screen.y - h - 10, w, h};
        case CrossPromotionPosition::TopRight: return {screen.x - w - 10, 10, w, h};
        case CrossPromotionPosition::BottomRight: return {screen.x - w - 10, screen.y - h - 10, w, h};
    }
    // Reached when position holds a number outside the four named corners; it then counts as top
    // left.
    return {10, 10, w, h};
}

void PromotionManager::onGUI() {
    if (!canShow || TextureLoaded.empty()) return;
    // A full-screen advert covers it, and takes the touches.
    if (HouseAdPresenter::instance && HouseAdPresenter::instance->showingFullScreen()) return;
    if (Gui::button(TextureLoaded, buttonRect(Canvas::screenSize()))) {
        web::openLink(CrossPromotionUrl);
        if (VelmaroBridge::instance) VelmaroBridge::instance->LogEvent("click_cross_promotion");
    }
}

}  // namespace td
