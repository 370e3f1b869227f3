/*
 * Moves coin sprites along an arc to the coin display and removes them on arrival. launch()
 * creates them on the display's canvas and gives each a start, the common target and its own
 * delay. From then on each coin runs by itself in update() and destroys its own object at the end.
 */
#include "game/core/CoinFlight.h"

#include <algorithm>

#include "engine/base/Time.h"
#include "engine/base/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiBuilder.h"
#include "game/progress/ShopCoinUI.h"

namespace td {

void CoinFlight::reflect(TypeBuilder<CoinFlight>& t) {
    t.field("from", &CoinFlight::from)
        .field("to", &CoinFlight::to)
        .field("delay", &CoinFlight::delay)
        .field("duration", &CoinFlight::duration)
        .field("lift", &CoinFlight::lift);
}
TD_REGISTER_COMPONENT(CoinFlight)

void CoinFlight::launch(const Label& source, int count) {
    ShopCoinUI* display = ShopCoinUI::instance;
    if (!display || !display->icon || count <= 0) return;
    auto* target = display->icon->getComponent<Widget>();
    auto* origin = source.getComponent<Widget>();
    Canvas* canvas = target ? target->canvas() : nullptr;
    // A canvas is found only through a target, so testing `canvas` also covers a null `target`
    // before isShown() is called.
    if (!origin || !canvas || !target->isShown()) return;
    // The source may sit on another canvas, so both centres go through screen pixels into the
    // display's canvas units.
    const Vec2 from = canvas->screenToCanvas(origin->screenCenter());
    const Vec2 to = canvas->screenToCanvas(target->screenCenter());
    for (int i = 0; i < count; ++i) {
        UiSprite* coin = ui::makeSprite(canvas->gameObject(), "FlyingCoin", "coin", from, {56, 56});
        auto* fly = coin->gameObject()->addComponent<CoinFlight>();
        // The scatter is fixed, not random: coin 0 is offset by (-45, -30) and coin 1 by (-8, 23).
        fly->from = from + Vec2(static_cast<float>((i * 37) % 90 - 45), static_cast<float>((i * 53) % 60 - 30));
        fly->to = to;
        // Coins leave 0.05 seconds apart, so the fifth starts 0.2 seconds after the first.
        fly->delay = 0.05f * static_cast<float>(i);
        // Placed at once, so the coin does not appear at the unscattered point before its first
        // update.
        coin->gameObject()->transform()->setLocalPosition({fly->from.x, fly->from.y, 0});
    }
}

void CoinFlight::update() {
    t_ += Time::unscaledDeltaTime();
    // A duration of 0 or less cannot be divided by, so the default length is used instead.
    const float run = duration > 0 ? duration : 0.55f;
    // During the delay the fraction is negative and is held at 0, which keeps the coin at its
    // start.
    const float k = std::clamp((t_ - delay) / run, 0.0f, 1.0f);
    // Ease in: slow off the results, quick into the display.
    const float e = k * k;
    Vec2 p = from + (to - from) * e;
    // The added height is 0 at both ends and the full `lift` at k = 0.5, so the coin still lands
    // exactly on `to`.
    p.y += lift * 4 * k * (1 - k);
    transform()->setLocalPosition({p.x, p.y, 0});
    if (k >= 1) destroy(gameObject());
}

}  // namespace td
