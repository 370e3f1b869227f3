#pragma once
// The HUD's fixed captions, filled from the selected language pack: each of its labels
// gets the text of one key (an absent key leaves it empty), "score" and "best" with ":".
#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class Label;

class IngameMultilang : public Component {
    TD_COMPONENT(IngameMultilang, Component)
public:
    Ref<Label> lbScore, lbBest, lbSkeddle, lbReady, lbReset, lbClearProp, lbPause, lbToMenu, lbResume, lbComplete,
        lbcoins, lbdamage, lbair, lbflip, lbbone, lbvehicle, lbdis, lbagain, lbtolevel, lbeject, lbusekit, lbDoll,
        lbVehicle, lbProps, lbKit, lbPose;

    static void reflect(TypeBuilder<IngameMultilang>& t);

    void ChangeLanguage(const Json& langpack);
};

}  // namespace td
