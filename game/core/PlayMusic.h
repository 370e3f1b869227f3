#pragma once
// The light loop under a launch: low, looping, held while the game is paused. The
// player's Sound switch silences it with everything else: while the gameplay scene runs,
// the switch mutes the whole output (sounds already ringing stop at once, not only the
// ones started later).
#include <string>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/shared/GameTypes.h"

namespace td {

class AudioSource;
class GameController;

class PlayMusic : public Component {
    TD_COMPONENT(PlayMusic, Component)
public:
    std::string clip = "play_music";
    float volume = 0.3f;
    Ref<GameController> gc;
    Ref<AudioSource> source;

    static void reflect(TypeBuilder<PlayMusic>& t);

    // The switch changed (or the scene started): mutes or unmutes the output and starts
    // or stops the loop.
    static void applySoundSwitch();
    static inline PlayMusic* instance = nullptr;

    void awake() override;
    void start() override;
    void onDestroy() override;
    void onState(GAMESTATE s);

private:
    void follow();
    bool paused_ = false;
};

}  // namespace td
