/*
 * Turns the shared enumerations into fixed text, each name matching its enumerator. The returned
 * pointers are string literals, so callers must not free them.
 */
#include "game/shared/GameTypes.h"

namespace td {

const char* gameStateName(GAMESTATE s) {
    switch (s) {
        case GAMESTATE::JUST_LOADED: return "JUST_LOADED";
        case GAMESTATE::PREGAME_READY: return "PREGAME_READY";
        case GAMESTATE::PREGAME_PROPS: return "PREGAME_PROPS";
        case GAMESTATE::SIMULATING: return "SIMULATING";
        case GAMESTATE::POSTGAME: return "POSTGAME";
        case GAMESTATE::PAUSE: return "PAUSE";
    }
    // Reached when an integer outside the enumerators was cast to the type, as a value read from
    // stored data could be. Without a default case, compilers can warn when a new enumerator lacks
    // a name here; the two functions below work the same way.
    return "UNKNOWN";
}

const char* scoreTypeName(SCORE_TYPE t) {
    switch (t) {
        case SCORE_TYPE::DAMAGE: return "DAMAGE";
        case SCORE_TYPE::AIR: return "AIR";
        case SCORE_TYPE::FLIP: return "FLIP";
        case SCORE_TYPE::BONEBREAK: return "BONEBREAK";
        case SCORE_TYPE::VEHICLE: return "VEHICLE";
        case SCORE_TYPE::DISMEMBER: return "DISMEMBER";
    }
    return "UNKNOWN";
}

const char* dollStateName(DOLL_SIMULATE_STATE s) {
    switch (s) {
        case DOLL_SIMULATE_STATE::ON_VEHICLE: return "ON_VEHICLE";
        case DOLL_SIMULATE_STATE::GROUND_DEFEND: return "GROUND_DEFEND";
        case DOLL_SIMULATE_STATE::FLY_UP: return "FLY_UP";
        case DOLL_SIMULATE_STATE::FLY_DOWN: return "FLY_DOWN";
        case DOLL_SIMULATE_STATE::RELAX: return "RELAX";
    }
    return "UNKNOWN";
}

}  // namespace td
