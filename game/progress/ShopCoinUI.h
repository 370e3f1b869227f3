#pragma once
// The coin display: the player's balance (one instance kept across scene loads, on a
// canvas of its own above the scenes' screens), with a small jump on every change. Shops,
// the results and the level list ask it whether the coins suffice.
//
// It shows only in the scenes that use it: a scene says so when it is built (useInScene,
// the scene files' steps "CoinDisplay" and "CoinDisplayShown"), and when that scene goes
// the display hides, so a scene that does not ask for it (the splash, the showcases, the
// hazard bench) never shows it, however the player got there.
#include <cstdint>

#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class Label;

class ShopCoinUI : public Component {
    TD_COMPONENT(ShopCoinUI, Component)
public:
    static inline ShopCoinUI* instance = nullptr;

    Ref<Label> lbCoin;      // carries a position tween and a rotation tween
    Ref<GameObject> coin;   // the part that SetCoin hides
    Ref<GameObject> icon;   // where flying coins land

    static void reflect(TypeBuilder<ShopCoinUI>& t);
    // The live display, made from the screen prefab UI/CoinDisplay when there is none.
    static ShopCoinUI* ensure();
    // The active scene uses the display: ensure() it and leave a mark in the scene that
    // hides it when the scene goes. `show` shows it now; otherwise it stays hidden until
    // the scene's own code shows it (the gameplay's controls, the editor's gallery).
    static ShopCoinUI* useInScene(bool show);

    void awake() override;
    void start() override;
    void onDestroy() override;

    void showCoin(int32_t amount);
    // Coins already stored that the display does not count yet: the results pay a launch's
    // coins when they open and the display catches up when the coins fly in (release).
    void holdBack(int32_t amount);
    void release();
    int32_t heldBack() const { return held_; }
    // The balance covers `price`.
    bool CheckEnoughCoin(int32_t price) const;
    void SetCoin(bool active);

private:
    int32_t held_ = 0;
};

// The mark useInScene leaves in a scene: the display hides when it goes.
class ShopCoinUse : public Component {
    TD_COMPONENT(ShopCoinUse, Component)
public:
    void onDestroy() override;
};

}  // namespace td
