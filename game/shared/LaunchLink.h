#pragma once
// What the hazards ask of the launch controller and its camera, which sit above them:
// the game state, the shared explosion sound source and the camera shake. The
// controller fills the hooks while it lives; without one the state reads JUST_LOADED,
// there is no explosion source and shakes do nothing.
#include <functional>

#include "game/core/GameTypes.h"

namespace td {

class AudioSource;

namespace launch_link {

struct Hooks {
    const void* owner = nullptr;
    std::function<GAMESTATE()> state;
    std::function<AudioSource*()> explosionAudio;
    std::function<void(float duration, float strength)> shake;
};

// Installs hooks for `owner`; clear(owner) removes them only if that owner installed them.
void install(Hooks hooks);
void clear(const void* owner);

GAMESTATE state();
AudioSource* explosionAudio();
void shake(float duration, float strength);

}  // namespace launch_link
}  // namespace td
