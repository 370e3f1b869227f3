#pragma once
// Named sprites: vector definitions from content/sprites/*.json (format in
// docs/sprites.md), PNG images, and pictures registered at run time (thumbnails,
// item pictures drawn from their prefabs). Renderers rasterise them on demand.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/VectorArt.h"

namespace td {

struct SpriteDef {
    std::string name;
    Vec2 size{0, 0};                 // natural size in pixels at the 1920 x 1080 reference
    Vec2 pivot{0.5f, 0.5f};          // 0..1 from the bottom-left corner
    float pixelsPerUnit = 100;       // reference pixels per world unit
    Vec4 slice{0, 0, 0, 0};          // left, top, right, bottom borders in reference pixels
    std::shared_ptr<const VectorArt> art;  // vector sprites
    std::shared_ptr<const Image> image;    // image sprites (drawn at their own resolution)
    uint64_t version = 0;                  // changes whenever the name is defined again

    bool sliced() const { return slice.x > 0 || slice.y > 0 || slice.z > 0 || slice.w > 0; }
    // World size of the sprite at its natural size.
    Vec2 worldSize() const { return size / (pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f); }
};

class SpriteLibrary {
public:
    static SpriteLibrary& get();

    // The definition, or null; an unknown name logs one error line per name
    // ("Sprite not found: <name>") and `quiet` suppresses even that.
    const SpriteDef* find(const std::string& name, bool quiet = false);
    bool has(const std::string& name) { return find(name, true) != nullptr; }
    std::vector<std::string> names();

    // Run-time pictures; a later registration under the same name replaces the earlier one.
    void registerImage(const std::string& name, Image image, float pixelsPerUnit = 100,
                       Vec2 pivot = {0.5f, 0.5f});
    void registerArt(const std::string& name, VectorArt art, float pixelsPerUnit = 100, Vec2 pivot = {0.5f, 0.5f});
    void unregister(const std::string& name);

    // Parses one definition file's text; returns how many sprites it defined. Faults
    // are logged with `source` and the sprite's name, and that sprite is skipped.
    int loadDefinitions(const std::string& jsonText, const std::string& source,
                        const std::filesystem::path& imageDir = {});
    // Forgets everything and reads <content>/sprites again on next use.
    void reload();

private:
    SpriteLibrary() = default;
    void ensureLoaded();
    void put(SpriteDef def);

    bool loaded_ = false;
    uint64_t nextVersion_ = 1;
    std::map<std::string, SpriteDef, std::less<>> defs_;
    std::map<std::string, bool, std::less<>> reported_;
};

}  // namespace td
