/*
 * Registers the component and exposes its source and button fields by name; nothing else runs
 * here.
 */
#include "game/frontend/SoundManager.h"

#include "engine/audio/AudioSource.h"

namespace td {

TD_REGISTER_COMPONENT(SoundManager)

void SoundManager::reflect(TypeBuilder<SoundManager>& t) {
    t.field("source", &SoundManager::source).field("button", &SoundManager::button);
}

}  // namespace td
