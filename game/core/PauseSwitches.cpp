/*
 * Flips the stored sound and slow-motion switches and redraws both buttons from the store. A
 * toggle writes the new value first, then passes it on to the running game, and ends in refresh,
 * so the sprites follow what is stored rather than a copy kept here.
 */
#include "game/core/PauseSwitches.h"

#include "game/core/GameController.h"

#include "engine/ui/UiSprite.h"
#include "game/core/PlayMusic.h"
#include "game/progress/PlayerPersistentData.h"

namespace td {

TD_REGISTER_COMPONENT(PauseSwitches)

namespace {
void setSprite(const Ref<GameObject>& g, const char* name) {
    if (g)
        if (auto* s = g->getComponent<UiSprite>()) s->sprite = name;
}
}  // namespace

void PauseSwitches::refresh() {
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    setSprite(sound, data->Sound() ? kSoundOn : kSoundOff);
    setSprite(slow, data->Slow() ? kSlowOn : kSlowOff);
}

void PauseSwitches::toggleSound() {
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    data->setSound(!data->Sound());
    // Takes no argument and asks progress_link for the state, so the new value has to be stored
    // before this call.
    PlayMusic::applySoundSwitch();
    refresh();
}

void PauseSwitches::toggleSlow() {
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    data->setSlow(!data->Slow());
    // The running launch follows the switch from the next step on (and its replay notes it).
    if (GameController* gc = GameController::instance) gc->setSlowSwitch(data->Slow());
    refresh();
}

}  // namespace td
