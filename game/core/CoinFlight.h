#pragma once
// Coins flying from a point of a screen into the coin display, when coins are paid: a
// handful of coin sprites on the display's own canvas, each on a short arc, in real time.
#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class Widget;
class Label;

class CoinFlight : public Component {
    TD_COMPONENT(CoinFlight, Component)
public:
    Vec2 from{0, 0};  // canvas units of the coin display's canvas
    Vec2 to{0, 0};
    float delay = 0;
    float duration = 0.55f;
    float lift = 160;  // how high the arc rises above the straight line

    static void reflect(TypeBuilder<CoinFlight>& t);

    // Sends `count` coins from `source` to the coin display (nothing without one).
    static void launch(const Label& source, int count);

    void update() override;

private:
    float t_ = 0;
};

}  // namespace td
