#pragma once
// The pause panel's two switches: sound and slow motion. Each button shows the stored
// state (its "on" or "off" sprite) whenever the panel opens, and a tap flips the stored
// switch; the sound switch silences the game at once.
#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class PauseSwitches : public Component {
    TD_COMPONENT(PauseSwitches, Component)
public:
    Ref<GameObject> sound;
    Ref<GameObject> slow;

    static constexpr const char* kSoundOn = "btn_tieng_bat";
    static constexpr const char* kSoundOff = "btn_tieng_tat";
    static constexpr const char* kSlowOn = "btn_oc_sen";
    static constexpr const char* kSlowOff = "ocsen";

    static void reflect(TypeBuilder<PauseSwitches>& t) {
        t.field("sound", &PauseSwitches::sound).field("slow", &PauseSwitches::slow);
    }

    void onEnable() override { refresh(); }
    void refresh();
    void toggleSound();
    void toggleSlow();
};

}  // namespace td
