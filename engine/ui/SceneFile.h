#pragma once
// Scenes as data: every scene is a file content/scenes/<Name>.json (format in docs/scenes.md):
// the set-up steps it needs, the prefabs to load ahead of it, and its objects as prefab nodes
// whose references are typed fields resolved when the file loads. A missing or misspelt
// reference, a required one left out, or a button naming an action nothing answers is a load
// error naming the file and the place, and the scene is not built.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/World.h"

namespace td {

struct SceneBuildOptions {
    // Off: the scene is built without what only a player watching needs (the file's
    // "presentation": the HUD, the music); the simulate command builds the gameplay scene so.
    bool presentation = true;
};

class SceneFile {
public:
    using Step = std::function<void()>;
    // A set-up step scene files may name in "needs": code that makes what a scene relies on
    // but does not own (the run's objects, the physics layers). Defined once by the area that
    // owns it; a later definition under the same name replaces it.
    static void defineStep(const std::string& name, Step step);
    static bool hasStep(std::string_view name);

    // Reads and checks content/scenes/<name>.json (parsed again only when its text changed).
    // On a fault logs one error line ("scenes/Gameplay.json: /objects/7/components/0/
    // ejectButton: no object at ...") and returns false.
    static bool check(std::string_view name);
    // Builds the scene's objects into `scene` (runs its steps first); false after the error
    // line when the file does not load, and then nothing of it is made.
    static bool build(std::string_view name, Scene& scene, const SceneBuildOptions& options = {});
    // The scene files there are (names without the extension), sorted.
    static std::vector<std::string> names();
    // Registers the scene file with the engine under its name, with its preload list.
    static void registerScene(const std::string& name);
    // The same for every scene file.
    static void registerAll();
    // The scene `name` reads this text instead of its file (tests), until clearCache.
    static void useText(const std::string& name, std::string text);
    // Forgets parsed files and given texts.
    static void clearCache();
};

}  // namespace td
