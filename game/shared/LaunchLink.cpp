/*
 * Keeps one process-wide set of hooks and forwards calls to it; an unset hook yields null or does
 * nothing.
 */
#include "game/shared/LaunchLink.h"

namespace td::launch_link {

namespace {
Hooks& current() {
    static Hooks h;
    return h;
}
}  // namespace

void install(Hooks hooks) { current() = std::move(hooks); }

void clear(const void* owner) {
    // An old owner clearing late leaves a newer owner's hooks in place.
    if (current().owner == owner) current() = Hooks{};
}

AudioSource* explosionAudio() { return current().explosionAudio ? current().explosionAudio() : nullptr; }

void shake(float duration, float strength) {
    if (current().shake) current().shake(duration, strength);
}

}  // namespace td::launch_link
