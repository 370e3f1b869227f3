#pragma once
// What the hazards ask of the gameplay scene beyond the launch itself (Launch.h): the
// shared explosion sound source and the follow camera's shake. The controller fills
// the hooks while it lives; without one there is no explosion source and shakes do
// nothing.
#include <functional>

namespace td {

class AudioSource;

namespace launch_link {

struct Hooks {
    const void* owner = nullptr;
    std::function<AudioSource*()> explosionAudio;
    std::function<void(float duration, float strength)> shake;
};

// Installs hooks for `owner`; clear(owner) removes them only if that owner installed them.
void install(Hooks hooks);
void clear(const void* owner);

AudioSource* explosionAudio();
void shake(float duration, float strength);

}  // namespace launch_link
}  // namespace td
