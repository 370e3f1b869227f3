#pragma once
// The gameplay scene (content/scenes/Gameplay.json): camera, time and particle managers, the
// three random obstacle groups, the game controller and the HUD. This file holds the set-up
// steps the scene file names and the physics layers the game's content uses.
#include "engine/base/World.h"

namespace td {

class GameController;
class LevelSource;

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

// The set-up steps of the gameplay scene file: the front end's (defineFrontendSteps), and
// "GameLayers" and "AdvertCountdown".
void defineGameplaySteps();
// Builds the scene file's objects into `scene` (the active scene); returns its controller,
// or nullptr (after an error line) when the file does not load.
GameController* buildGameplay(Scene& scene, const GameplaySetup& setup);
// Chooses the scene's level source once, as the scene is built: the saved map the editor asked
// for (GameData::gameMode EDITOR; it fills `gc.prefabMap`), else the level the menu chose. The
// source installs itself as the scene's LevelSource link. Returns it.
LevelSource* installLevelSource(GameController& gc);
// Registers "Gameplay" with the engine.
void registerGameplayScene();

}  // namespace td
