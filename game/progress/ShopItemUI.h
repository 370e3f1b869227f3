#pragma once
// One priced row, the same in every list that sells catalogue items: the in-game
// selection list, the menu shop and the level list. It shows the item's picture and name
// and, by the item's state:
// - locked: the lock and the price button, green while the balance covers the price and
//   grey otherwise, following every change of the balance; while the price is out of
//   reach a list may offer a rewarded play instead (the level list's advert button);
// - owned: no price, but a tag saying "Use" (or "Play") where the list can use the item,
//   "Owned" where it cannot, and the tick on the item in use.
// A tap on a locked row buys it through the one purchase call when the coins cover the
// price (nothing happens otherwise); a price above `confirmAbove` first asks for a second
// tap on the same row within `confirmSeconds` ("Tap again to buy"), so a stray tap never
// spends much. A tap on an owned row raises OnUse. Sprites and captions are prefab fields.
#include <cstdint>
#include <string>

#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/progress/ShopType.h"

namespace td {

class Label;
class UiSprite;

class ShopItemUI : public Component {
    TD_COMPONENT(ShopItemUI, Component)
public:
    // What the row offers (setItem).
    int32_t id = 0;
    int32_t price = 0;
    SHOP_TYPE t = SHOP_TYPE::DOLL;
    std::string itemString;

    // Its parts.
    Ref<Label> labelName;
    Ref<Label> labelPrice;
    Ref<UiSprite> sprItem;
    Ref<UiSprite> sprPrice;       // the price button
    Ref<GameObject> locker;       // shown while the item is not owned
    Ref<GameObject> current;      // the tick on the item in use
    Ref<GameObject> ownedTag;     // in place of the price once the item is owned
    Ref<Label> lbOwned;           // its caption
    Ref<GameObject> confirmTag;   // "Tap again to buy", while a tap waits for its second
    Ref<GameObject> videoButton;  // a rewarded play while the price is out of reach

    // Its look and rules.
    std::string affordableSprite;    // the price button while the balance covers the price
    std::string unaffordableSprite;  // and while it does not
    std::string useSprite;           // the owned tag where a tap uses the item
    std::string ownedSprite;         // the owned tag where it does not, and on the item in use
    std::string noneSprite;          // the picture of the "nothing" row (id -1)
    std::string missingSprite;       // the picture of an item that has none yet
    std::string useKey;              // the owned tag's caption where the list uses items
    std::string ownedKey;            // where it does not, and on the item in use
    // The largest size a picture is shown at (never stretched; a larger one is scaled down).
    Vec2 pictureBox{150, 100};
    // A price above this asks for a second tap within confirmSeconds of real time.
    int32_t confirmAbove = 500;
    float confirmSeconds = 3;

    // Set by the list that made the row.
    bool usable = true;       // an owned row can be used (its tag says useKey)
    bool offerVideo = false;  // show videoButton while the price is out of reach

    Event<> OnUse;         // an owned (or free) row was tapped
    Event<> OnBought;      // the row's item was just bought
    Event<> OnWatchVideo;  // the advert button was tapped

    static void reflect(TypeBuilder<ShopItemUI>& t);

    void setItem(int32_t id, const std::string& name, int32_t price, SHOP_TYPE type);
    // Reads ownership and the balance again.
    void refresh();
    void OnCoinAmountChange(int32_t coin);
    void markCurrent(bool on);
    bool inUse() const { return inUse_; }
    // The row's tap (also its price button's).
    void clickItem();
    void watchVideo() { OnWatchVideo(); }
    bool owned() const;
    // A first tap on an expensive item is waiting for its second.
    bool waitingForSecondTap() const { return armed_ > 0; }

    void update() override;
    void onDisable() override;

private:
    void showPicture();
    void showState(int32_t coin);
    float armed_ = 0;  // real seconds left for the second tap
    bool inUse_ = false;
    bool subscribed_ = false;
};

}  // namespace td
