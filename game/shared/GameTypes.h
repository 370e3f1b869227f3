#pragma once
// The enumerations the launch shares with the rest of the game. Values are fixed:
// prefabs and saved data store them as integers. Scoped, because the catalogue's
// item kinds reuse names such as VEHICLE.
#include <cstdint>

namespace td {

enum class GAMESTATE : int32_t {
    JUST_LOADED = 0,
    PREGAME_READY = 1,
    PREGAME_PROPS = 2,
    SIMULATING = 3,
    POSTGAME = 4,
    PAUSE = 5,
};

enum class SCORE_TYPE : int32_t {
    DAMAGE = 0,
    AIR = 1,
    FLIP = 2,
    BONEBREAK = 3,
    VEHICLE = 4,
    DISMEMBER = 5,
};

enum class DOLL_SIMULATE_STATE : int32_t {
    ON_VEHICLE = 0,
    GROUND_DEFEND = 1,
    FLY_UP = 2,
    FLY_DOWN = 3,
    RELAX = 4,
};

const char* gameStateName(GAMESTATE s);
const char* scoreTypeName(SCORE_TYPE t);
const char* dollStateName(DOLL_SIMULATE_STATE s);

}  // namespace td
