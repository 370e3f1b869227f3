#pragma once
// The screens' own sounds (clicks, the buy chime, count-up ticks, coins): one whole-run
// source that plays one-shots while the player's Sound switch is on.
#include <string>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class UiSounds : public Component {
    TD_COMPONENT(UiSounds, Component)
public:
    static inline UiSounds* instance = nullptr;

    // The live one, made (and kept across loads) when there is none.
    static UiSounds* ensure();
    // Plays `clip` (a name under content/sounds) unless the sound switch is off.
    static void play(const std::string& clip, float volume = 1);

    void awake() override;
    void onDestroy() override;
};

}  // namespace td
