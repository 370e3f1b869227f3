#pragma once
// Prefabs: object trees described in JSON (format in docs/prefabs.md), loaded into
// sleeping templates that instantiate() copies into a running scene.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/Reflect.h"

namespace td {

class Prefab {
public:
    // Builds a sleeping template from a prefab document (a variant: a copy of its base with
    // the document's edits). On any fault logs one error line naming `source` and the place
    // in the document, and returns nullptr (no object is left).
    static GameObject* fromJson(const Json& doc, const std::string& source);
    static GameObject* fromText(std::string_view text, const std::string& source);
    // The objects of a scene document (a list of nodes, at `where` in it) as the sleeping
    // children of one holder object, with references naming objects from the holder
    // ("GameController/Camera"). Also checks that every reference a component declares
    // required is set. On a fault logs one error line naming `source` and the place, and
    // returns nullptr.
    static GameObject* sceneFromJson(const Json& objects, const std::string& source, const std::string& where);
    // Writes an object tree (live or template) in the prefab format; fromJson of the result
    // gives back an equal tree. References inside the tree are written as paths, others as
    // {"prefab": ...} or {"scene": ...} (docs/prefabs.md, "Saving").
    static OrderedJson toJson(const GameObject* root);
};

// Templates and text assets under the content folder, by path without extension.
class Resources {
public:
    // "Item/Item6" -> content/prefabs/Item/Item6.json, loaded once and cached.
    // nullptr (with an error line) when missing or broken.
    static GameObject* load(std::string_view path);
    // Whether a prefab file exists at that path (no error line); it may still fail to load.
    static bool exists(std::string_view path);
    // Why the last load of that path failed (the error line it logged: not found, not JSON,
    // a bad field ...); "" when it loaded or was never asked for.
    static std::string loadError(std::string_view path);
    // A registered code-built template takes precedence over files (tests, generated content).
    static void registerTemplate(const std::string& path, GameObject* templ);
    // "lang/en.json" -> the file's text under the content folder.
    static std::optional<std::string> loadText(std::string_view relativePath);
    static std::filesystem::path contentRoot();
    static void setContentRoot(const std::filesystem::path& root);
    static void clearCache();
    // Path a template was loaded from ("" for objects that are not templates).
    static std::string pathOf(const GameObject* templ);
};

}  // namespace td
