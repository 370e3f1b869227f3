#pragma once
// What the vehicles, kits and hazards ask of the gameplay scene's controller (the
// follow camera's shake, the shared explosion sound, the use-kit button). The objects
// area sits below the controller, so the controller installs these when it wakes; a
// scene without one (unit tests, tools) leaves them empty and the calls do nothing.
#include <functional>

namespace td {

class AudioSource;

struct LaunchLinks {
    static inline std::function<void(float duration, float strength)> shake;
    static inline std::function<AudioSource*()> explosionAudio;
    static inline std::function<void()> hideUseKitButton;

    static void Shake(float duration, float strength) {
        if (shake) shake(duration, strength);
    }
    static AudioSource* ExplosionAudio() { return explosionAudio ? explosionAudio() : nullptr; }
    static void HideUseKitButton() {
        if (hideUseKitButton) hideUseKitButton();
    }
    static void clear() {
        shake = nullptr;
        explosionAudio = nullptr;
        hideUseKitButton = nullptr;
    }
};

}  // namespace td
