#pragma once
// The gameplay scene: camera, time and particle managers, the three random obstacle
// groups, the game controller and the HUD, built by code.
#include "engine/base/World.h"

namespace td {

class GameController;

// Physics layers the game's content uses (set once per run, idempotent).
namespace layers {
inline constexpr int Default = 0;
inline constexpr int Doll = 8;
inline constexpr int Vehicle = 9;
inline constexpr int PropSlot = 10;
// Vehicle trim (doors, windows, bumpers): meets the level only.
inline constexpr int VehicleTrim = 11;
}  // namespace layers
void setupGameLayers();

struct GameplaySetup {
    bool hud = true;  // the simulate command runs without one
};

// Builds the scene's objects into `scene` (the active scene); returns its controller.
GameController* buildGameplay(Scene& scene, const GameplaySetup& setup);
// Registers "Gameplay" with the engine.
void registerGameplayScene();

}  // namespace td
