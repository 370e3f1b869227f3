#pragma once
// A small clickable picture advertising another app, drawn by the immediate-mode GUI
// pass in one corner of the screen. The picture is downloaded (size cap, timeout) and
// decoded (pixel cap) on a worker; a link opens only when it is a web link.
#include <cstdint>
#include <string>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/render/Renderer.h"

namespace td {

enum class CrossPromotionPosition : int32_t { TopLeft = 0, BottomLeft = 1, TopRight = 2, BottomRight = 3 };

class PromotionManager : public Component {
    TD_COMPONENT(PromotionManager, Component)
public:
    std::string CrossPromotionUrl;
    std::string ImageUrl;
    // The downloaded picture's sprite name; empty until loaded.
    std::string TextureLoaded;
    bool canShow = false;
    Vec2 size{0, 0};  // screen pixels
    CrossPromotionPosition position = CrossPromotionPosition::TopLeft;
    int32_t downloadsStarted = 0;

    static constexpr size_t kMaxImageBytes = 2 * 1024 * 1024;
    static constexpr int64_t kMaxImagePixels = 2048LL * 2048LL;
    static constexpr double kDownloadSeconds = 10;
    static constexpr const char* kSpriteName = "crosspromotion";

    static void reflect(TypeBuilder<PromotionManager>& t);

    void SetData(const std::string& clickUrl, const std::string& imageUrl, Vec2 buttonSize);
    void SetPosition(CrossPromotionPosition p) { position = p; }
    void ShowPromotion() { canShow = true; }
    void HidePromotion() { canShow = false; }

    // Where the button goes on a screen of `screen` pixels, 10 pixels from the corner's edges.
    Rect buttonRect(Vec2 screen) const;
    void onGUI() override;

private:
    uint64_t serial_ = 0;
};

}  // namespace td
