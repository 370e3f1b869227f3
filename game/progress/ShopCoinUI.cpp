/*
 * Puts the stored balance on a label and keeps one display alive across scene loads. ensure()
 * builds the canvas and prefab, awake() claims `instance`, and start() shows the balance and
 * subscribes to its changes. The number shown is the balance less held_, which holdBack() sets and
 * release() clears; the balance itself is never written here. useInScene() leaves a ShopCoinUse in
 * the scene, whose onDestroy() hides the display.
 */
#include "game/progress/ShopCoinUI.h"

#include <algorithm>

#include "engine/base/Transform.h"
#include "engine/ui/Label.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Tween.h"
#include "engine/ui/UiBuilder.h"
#include "game/progress/PlayerPersistentData.h"

namespace td {

void ShopCoinUI::reflect(TypeBuilder<ShopCoinUI>& t) {
    t.field("lbCoin", &ShopCoinUI::lbCoin).field("coin", &ShopCoinUI::coin).field("icon", &ShopCoinUI::icon);
}
TD_REGISTER_COMPONENT(ShopCoinUI)
TD_REGISTER_COMPONENT(ShopCoinUse)

ShopCoinUI* ShopCoinUI::ensure() {
    if (instance) return instance;
    // Its own canvas, above every scene's screens, kept with the display.
    Canvas* canvas = ui::makeCanvas("CoinCanvas", 40);
    dontDestroyOnLoad(canvas->gameObject());
    GameObject* screen = ui::loadScreen("UI/CoinDisplay", canvas->gameObject());
    if (!screen) {
        destroy(canvas->gameObject());
        return nullptr;
    }
    // Nothing here assigns `instance`: it is what the prefab's awake() set, and null if that has
    // not run.
    return instance;
}

ShopCoinUI* ShopCoinUI::useInScene(bool show) {
    ShopCoinUI* display = ensure();
    if (!display) return nullptr;
    Scene* scene = World::get().activeScene();
    bool marked = false;
    if (scene)
        for (ShopCoinUse* mark : findObjectsOfType<ShopCoinUse>(true))
            marked = marked || mark->gameObject()->scene() == scene;
    if (!marked) createObject("CoinDisplayUse")->addComponent<ShopCoinUse>();
    display->SetCoin(show);
    return display;
}

void ShopCoinUse::onDestroy() {
    if (ShopCoinUI* display = ShopCoinUI::instance) display->SetCoin(false);
}

void ShopCoinUI::awake() {
    // The canvas above is what survives loads: the display lives and dies with it.
    GameObject* keep = gameObject();
    while (keep->transform()->parent()) keep = keep->transform()->parent()->gameObject();
    // A second display removes its whole root and leaves the first in charge; onDestroy() clears
    // `instance` only for its owner, so this removal does not lose the first.
    if (instance && instance != this) {
        destroy(keep);
        return;
    }
    instance = this;
    dontDestroyOnLoad(keep);
}

void ShopCoinUI::start() {
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    showCoin(data->Coin());
    // min() stops the number at 0: with 50 held, a balance of 120 shows 70 and a balance of 30
    // shows 0.
    data->OnCoinChange.subscribe(this, [this](int32_t c) { showCoin(c - std::min(c, held_)); });
}

void ShopCoinUI::holdBack(int32_t amount) {
    held_ = std::max(0, amount);
    const int32_t c = PlayerPersistentData::ensure()->Coin();
    showCoin(c - std::min(c, held_));
}

void ShopCoinUI::release() {
    // With nothing held the number is already right, and showing it again would replay the tweens.
    if (held_ == 0) return;
    held_ = 0;
    showCoin(PlayerPersistentData::ensure()->Coin());
}

void ShopCoinUI::onDestroy() {
    if (instance == this) instance = nullptr;
}

void ShopCoinUI::showCoin(int32_t amount) {
    Label* l = lbCoin.get();
    if (!l) return;
    l->setText(std::to_string(amount));
    for (Tween* t : l->gameObject()->getComponents<Tween>()) {
        t->resetToBeginning();
        t->playForward();
    }
}

bool ShopCoinUI::CheckEnoughCoin(int32_t price) const { return PlayerPersistentData::ensure()->Coin() >= price; }

void ShopCoinUI::SetCoin(bool active) {
    if (coin) coin->setActive(active);
}

}  // namespace td
