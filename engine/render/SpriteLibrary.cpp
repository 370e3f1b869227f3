/*
 * Reads sprite definitions from JSON, checks them and keeps the results in a map by name, which
 * the lookup and register calls share. A lookup first calls ensureLoaded, which reads the sprite
 * folder once and hands the text of its .json files to loadDefinitions. That merges a sprite with
 * the bases it names, builds shapes and paints with the helpers above it, and stores the result
 * through put. Pictures registered at run time also go through put, so they draw version numbers
 * from the same counter. Helpers throw ParseError on bad input; loadDefinitions catches it per
 * sprite, so the remaining sprites still load.
 */
#include "engine/render/SpriteLibrary.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "engine/base/World.h"

namespace td {

namespace {

// Carries a message from the parsing helpers to loadDefinitions, which adds the sprite and source
// names. It does not derive from std::exception, so a handler for that type would not catch it.
struct ParseError {
    std::string what;
};

using Vars = std::map<std::string, Color, std::less<>>;

float num(const Json& j, const char* what) {
    if (!j.is_number() || !std::isfinite(j.get<double>())) throw ParseError{std::string(what) + " expects a number"};
    return j.get<float>();
}

// The exact length check is what lets callers index the result without testing its size again.
std::vector<float> nums(const Json& j, size_t n, const char* what) {
    if (!j.is_array() || j.size() != n)
        throw ParseError{std::string(what) + " expects " + std::to_string(n) + " numbers"};
    std::vector<float> out;
    for (const Json& e : j) out.push_back(num(e, what));
    return out;
}

Vec2 vec2(const Json& j, const char* what) {
    auto v = nums(j, 2, what);
    return {v[0], v[1]};
}

// Guarantees at least one point, which the extents loop in shape relies on; a polygon needs three
// and checks that itself.
std::vector<Vec2> points(const Json& j, const char* what) {
    if (!j.is_array() || j.empty()) throw ParseError{std::string(what) + " expects a list of [x, y] points"};
    std::vector<Vec2> out;
    for (const Json& e : j) out.push_back(vec2(e, what));
    return out;
}

// Accepts "$name", a hex string, or an array of three or four numbers. Array components are stored
// as given, and alpha is 1 when the fourth is left out.
Color color(const Json& j, const Vars& vars, const char* what) {
    Color c;
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '$') {
            // The table holds finished colours, not references, so redefining a name later does
            // not alter colours that were already derived from it.
            auto it = vars.find(s.substr(1));
            if (it == vars.end()) throw ParseError{std::string(what) + ": no colour named " + s};
            return it->second;
        }
        if (!parseHexColor(s.c_str(), c)) throw ParseError{std::string(what) + ": bad colour " + s};
        return c;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        c.r = num(j[0], what);
        c.g = num(j[1], what);
        c.b = num(j[2], what);
        c.a = j.size() == 4 ? num(j[3], what) : 1;
        return c;
    }
    throw ParseError{std::string(what) + " expects a colour"};
}

// The JSON type picks the kind: null paints nothing, a string or array is a solid colour, and an
// object is a gradient. An object with both keys is taken as linear, since that is tested first.
// lo and hi are the shape's extents and supply the default gradient geometry.
Paint paint(const Json& j, const Vars& vars, Vec2 lo, Vec2 hi) {
    Paint p;
    if (j.is_null()) {
        p.kind = Paint::None;
        return p;
    }
    if (!j.is_object()) {
        p.kind = Paint::Solid;
        // Both ends get the same colour, so code reading either one sees the solid fill.
        p.a = p.b = color(j, vars, "fill");
        return p;
    }
    if (auto it = j.find("linear"); it != j.end()) {
        if (!it->is_array() || it->size() != 2) throw ParseError{"linear expects two colours"};
        p.kind = Paint::Linear;
        p.a = color((*it)[0], vars, "linear");
        p.b = color((*it)[1], vars, "linear");
        // Top to bottom of the shape unless told otherwise.
        p.p0 = j.contains("from") ? vec2(j["from"], "from") : Vec2((lo.x + hi.x) / 2, lo.y);
        p.p1 = j.contains("to") ? vec2(j["to"], "to") : Vec2((lo.x + hi.x) / 2, hi.y);
        return p;
    }
    if (auto it = j.find("radial"); it != j.end()) {
        if (!it->is_array() || it->size() != 2) throw ParseError{"radial expects two colours"};
        p.kind = Paint::Radial;
        p.a = color((*it)[0], vars, "radial");
        p.b = color((*it)[1], vars, "radial");
        p.p0 = j.contains("center") ? vec2(j["center"], "center") : (lo + hi) * 0.5f;
        // For radial paint p1.x holds the radius, not a coordinate. The default is half the
        // diagonal, which reaches the corners from the centre: a 60 x 80 box gives 100 / 2 = 50.
        p.p1.x = j.contains("radius") ? num(j["radius"], "radius") : glm::length(hi - lo) * 0.5f;
        return p;
    }
    throw ParseError{"fill expects a colour, null, {\"linear\": ...} or {\"radial\": ...}"};
}

// A point on a circle, angle counter-clockwise from +x as seen (y down).
Vec2 onCircle(Vec2 c, float r, float deg) { return c + Vec2(std::cos(deg * kDeg2Rad), -std::sin(deg * kDeg2Rad)) * r; }

// The first geometry key found, in the order tested here, decides the type, and further geometry
// keys are ignored. The common keys such as rotate and outline are read afterwards, because the
// default fill depends on the finished geometry.
Shape shape(const Json& j, const Vars& vars) {
    if (!j.is_object()) throw ParseError{"a shape is an object"};
    Shape s;
    if (auto it = j.find("box"); it != j.end()) {
        auto v = nums(*it, 4, "box");
        s.type = Shape::Box;
        // The file gives a corner and a full size, while Shape stores centre and half size: [10,
        // 20, 40, 30] becomes half (20, 15) and centre (30, 35).
        s.half = Vec2(v[2], v[3]) * 0.5f;
        s.center = Vec2(v[0], v[1]) + s.half;
        if (j.contains("radius")) s.radius = num(j["radius"], "radius");
    } else if (auto it = j.find("circle"); it != j.end()) {
        auto v = nums(*it, 3, "circle");
        s.type = Shape::Circle;
        s.center = {v[0], v[1]};
        s.radius = v[2];
    } else if (auto it = j.find("ellipse"); it != j.end()) {
        auto v = nums(*it, 4, "ellipse");
        s.type = Shape::Ellipse;
        s.center = {v[0], v[1]};
        s.half = {v[2], v[3]};
    } else if (auto it = j.find("capsule"); it != j.end()) {
        auto v = nums(*it, 5, "capsule");
        s.type = Shape::Capsule;
        s.a = {v[0], v[1]};
        s.b = {v[2], v[3]};
        s.radius = v[4];
        s.center = (s.a + s.b) * 0.5f;
    } else if (auto it = j.find("polygon"); it != j.end()) {
        s.type = Shape::Polygon;
        s.points = points(*it, "polygon");
        if (s.points.size() < 3) throw ParseError{"polygon expects at least three points"};
        if (j.contains("radius")) s.radius = num(j["radius"], "radius");
    } else if (auto it = j.find("star"); it != j.end()) {
        auto v = nums(*it, 5, "star");
        // The count arrives as a float and is cut to a whole number, then held to 3..64, so 5.9
        // gives five tips and 1 gives three.
        const int n = std::clamp(static_cast<int>(v[4]), 3, 64);
        s.type = Shape::Polygon;
        // Two points per tip, alternating between radius v[2] on even steps and v[3] on odd ones,
        // starting straight up at 90 degrees. With n = 5 that is ten points, 36 degrees apart.
        for (int i = 0; i < 2 * n; ++i)
            s.points.push_back(onCircle({v[0], v[1]}, i % 2 ? v[3] : v[2], 90.0f + 180.0f * i / n));
        if (j.contains("radius")) s.radius = num(j["radius"], "radius");
    } else if (auto it = j.find("regular"); it != j.end()) {
        auto v = nums(*it, 4, "regular");
        const int n = std::clamp(static_cast<int>(v[3]), 3, 64);
        s.type = Shape::Polygon;
        for (int i = 0; i < n; ++i) s.points.push_back(onCircle({v[0], v[1]}, v[2], 90.0f + 360.0f * i / n));
        if (j.contains("radius")) s.radius = num(j["radius"], "radius");
    } else if (auto it = j.find("line"); it != j.end()) {
        s.type = Shape::Polyline;
        s.points = points(*it, "line");
        s.width = j.contains("width") ? num(j["width"], "width") : 4;
    } else if (auto it = j.find("arc"); it != j.end()) {
        auto v = nums(*it, 5, "arc");
        s.type = Shape::Polyline;
        // Roughly one segment per 6 degrees of sweep: 90 degrees gives 15 + 2 = 17 points, so 16
        // segments of 5.625 degrees. The minimum of two keeps the division by steps - 1 below from
        // being by zero, even for an arc with no sweep.
        const int steps = std::clamp(static_cast<int>(std::abs(v[4] - v[3]) / 6.0f) + 2, 2, 128);
        for (int i = 0; i < steps; ++i)
            s.points.push_back(onCircle({v[0], v[1]}, v[2], v[3] + (v[4] - v[3]) * i / (steps - 1)));
        s.width = j.contains("width") ? num(j["width"], "width") : 4;
    } else {
        throw ParseError{"a shape needs one of box, circle, ellipse, capsule, polygon, star, regular, line, arc"};
    }
    // Point-based shapes have no centre in the file, so the middle of their extents is used. This
    // is not the average of the points, and an uneven outline can make the two differ.
    if (s.type == Shape::Polygon || s.type == Shape::Polyline) {
        Vec2 lo(1e9f), hi(-1e9f);
        for (Vec2 p : s.points) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        s.center = (lo + hi) * 0.5f;
    }
    if (j.contains("rotate")) s.rotation = num(j["rotate"], "rotate");
    if (j.contains("outline")) s.outline = std::max(0.0f, num(j["outline"], "outline"));
    if (j.contains("outlineColor")) s.outlineColor = color(j["outlineColor"], vars, "outlineColor");
    if (j.contains("opacity")) s.opacity = num(j["opacity"], "opacity");
    if (j.contains("grow")) s.grow = num(j["grow"], "grow");
    if (j.contains("cut")) {
        if (!j["cut"].is_boolean()) throw ParseError{"cut expects true or false"};
        s.cut = j["cut"].get<bool>();
    }
    // Extents are taken with the rotation set to zero, so default gradient ends follow the
    // unturned shape. The real angle must be put back before the shape is returned.
    Vec2 lo, hi;
    const float rot = s.rotation;
    s.rotation = 0;
    s.bounds(lo, hi);
    s.rotation = rot;
    s.fill = j.contains("fill") ? paint(j["fill"], vars, lo, hi) : Paint{};
    // A line or arc with neither a fill key nor an outline gets black as its colour. An explicit
    // null fill counts as a key and stays unpainted.
    if (!j.contains("fill") && s.type == Shape::Polyline && s.outline <= 0) s.fill.a = s.fill.b = Color::black();
    return s;
}

// A file that cannot be opened yields an empty string, which loadDefinitions then logs as not
// being a JSON object.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

// The static initialiser runs on the first call only, so the reset hook is added once however
// often get is called. The lambda reaches lib without a capture because lib is static.
SpriteLibrary& SpriteLibrary::get() {
    static SpriteLibrary lib;
    static const bool hooked = [] {
        // Each test starts with a fresh set of reported names.
        World::resetHooks().push_back([] { lib.reported_.clear(); });
        return true;
    }();
    (void)hooked;
    return lib;
}

// The name is copied out first because it is still needed after def has been moved from. Clearing
// it from reported_ means that if the sprite is later removed, a failed lookup is logged again.
void SpriteLibrary::put(SpriteDef def) {
    def.version = nextVersion_++;
    std::string name = def.name;
    defs_[name] = std::move(def);
    reported_.erase(name);
}

void SpriteLibrary::ensureLoaded() {
    if (loaded_) return;
    // Set before any reading, so a missing folder is logged once and not tried again until reload.
    loaded_ = true;
    const std::filesystem::path dir = Resources::contentRoot() / "sprites";
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        log::error("No sprite folder at " + dir.string());
        return;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());  // a name defined twice: the later file wins, in a fixed order
    for (const auto& f : files) loadDefinitions(readFile(f), f.filename().string(), dir);
}

int SpriteLibrary::loadDefinitions(const std::string& text, const std::string& source,
                                   const std::filesystem::path& imageDir) {
    // The last argument turns exceptions off; malformed text comes back as a discarded value,
    // tested next.
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        log::error("Sprite file " + source + " is not a JSON object");
        return 0;
    }
    const Json empty = Json::object();
    const Json& templates = doc.contains("templates") && doc["templates"].is_object() ? doc["templates"] : empty;
    const Json& sprites = doc.contains("sprites") && doc["sprites"].is_object() ? doc["sprites"] : empty;
    // A colour may use $ to name one stored earlier in this loop. A bad entry ends the loop, but
    // the colours read before it are kept and the sprites are still processed.
    Vars fileVars;
    try {
        if (doc.contains("colors") && doc["colors"].is_object())
            for (auto& [k, v] : doc["colors"].items()) fileVars[k] = color(v, fileVars, "colors");
    } catch (const ParseError& e) {
        log::error("Sprite file " + source + ": " + e.what);
    }

    int count = 0;
    for (auto& [name, node] : sprites.items()) {
        try {
            if (!node.is_object()) throw ParseError{"a sprite is an object"};
            // "like" starts from one template or several (in order), each of which may be
            // like others; the sprite's own keys come last and win.
            std::vector<const Json*> chain;
            // Bases are pushed before the node that names them. If A is like [B, C] and B is like
            // D, the chain is D, B, C, A. A base reached by two routes appears twice. The depth
            // limit is what ends a circular reference.
            std::function<void(const Json&, int)> collect = [&](const Json& n, int depth) {
                if (depth > 8) throw ParseError{"like goes round in a circle"};
                if (n.contains("like")) {
                    const Json& like = n["like"];
                    std::vector<std::string> bases;
                    if (like.is_string()) bases.push_back(like.get<std::string>());
                    else if (like.is_array())
                        for (const Json& b : like)
                            if (b.is_string()) bases.push_back(b.get<std::string>());
                    if (bases.empty()) throw ParseError{"like expects a template name or a list of them"};
                    for (const std::string& base : bases) {
                        // Templates are searched before sprites, so a template hides a sprite of
                        // the same name. The pointers refer into doc, which outlives the chain.
                        const Json* next = templates.contains(base) ? &templates[base]
                                           : sprites.contains(base) ? &sprites[base]
                                                                    : nullptr;
                        if (!next || !next->is_object()) throw ParseError{"like names no template: " + base};
                        collect(*next, depth + 1);
                    }
                }
                chain.push_back(&n);
            };
            collect(node, 0);
            // Colours from the whole chain are merged before shapes are parsed, so a sprite can
            // recolour what it inherits: if a base fills with $main as red and the sprite sets
            // main to blue, the inherited shape comes out blue.
            Vars vars = fileVars;
            for (const Json* n : chain)
                if (n->contains("colors") && (*n)["colors"].is_object())
                    for (auto& [k, v] : (*n)["colors"].items()) vars[k] = color(v, vars, "colors");

            SpriteDef def;
            def.name = name;
            auto art = std::make_shared<VectorArt>();
            std::string imageFile;
            // Single values such as size and pivot are replaced by later nodes, whereas shapes are
            // appended, so inherited shapes come first in the list.
            for (const Json* n : chain) {
                const Json& d = *n;
                if (d.contains("size")) def.size = vec2(d["size"], "size");
                if (d.contains("pivot")) def.pivot = vec2(d["pivot"], "pivot");
                if (d.contains("pixelsPerUnit")) def.pixelsPerUnit = num(d["pixelsPerUnit"], "pixelsPerUnit");
                if (d.contains("slice")) {
                    if (d["slice"].is_number()) {
                        def.slice = Vec4(num(d["slice"], "slice"));
                    } else {
                        auto v = nums(d["slice"], 4, "slice");
                        def.slice = {v[0], v[1], v[2], v[3]};
                    }
                }
                if (d.contains("image")) {
                    if (!d["image"].is_string()) throw ParseError{"image expects a file name"};
                    imageFile = d["image"].get<std::string>();
                }
                if (d.contains("shapes")) {
                    if (!d["shapes"].is_array()) throw ParseError{"shapes expects a list"};
                    for (const Json& s : d["shapes"]) art->shapes.push_back(shape(s, vars));
                }
            }
            if (!(def.pixelsPerUnit > 0)) throw ParseError{"pixelsPerUnit must be above 0"};
            // A named image takes precedence: shapes gathered from the chain are then dropped, and
            // a size that is not positive in both directions is replaced by the picture's pixel
            // size.
            if (!imageFile.empty()) {
                // Only plain names inside the sprite folder: a definition cannot reach elsewhere.
                const std::filesystem::path rel(imageFile);
                if (rel.is_absolute() || imageFile.find("..") != std::string::npos)
                    throw ParseError{"image must be a file in the sprite folder"};
                auto img = std::make_shared<Image>(Image::load((imageDir / rel).string()));
                if (img->empty()) throw ParseError{"cannot read image " + imageFile};
                if (def.size.x <= 0 || def.size.y <= 0)
                    def.size = Vec2(static_cast<float>(img->width), static_cast<float>(img->height));
                def.image = std::move(img);
            } else {
                if (!(def.size.x > 0 && def.size.y > 0)) throw ParseError{"size must be two numbers above 0"};
                if (art->shapes.empty()) throw ParseError{"no shapes"};
                art->size = def.size;
                def.art = std::move(art);
            }
            // Reached only when all checks have passed, so a faulty redefinition leaves an earlier
            // sprite of that name in place.
            put(std::move(def));
            ++count;
        } catch (const ParseError& e) {
            log::error("Sprite " + name + " in " + source + ": " + e.what);
        } catch (const Json::exception& e) {
            log::error("Sprite " + name + " in " + source + ": " + e.what());
        }
    }
    return count;
}

// The pointer refers to the map's own entry. Adding other names leaves it valid, redefining this
// name changes what it points at, and unregister or reload makes it dangle.
const SpriteDef* SpriteLibrary::find(const std::string& name, bool quiet) {
    ensureLoaded();
    auto it = defs_.find(name);
    if (it != defs_.end()) return &it->second;
    if (!quiet && !reported_.count(name)) {
        reported_[name] = true;
        log::error("Sprite not found: " + name);
    }
    return nullptr;
}

std::vector<std::string> SpriteLibrary::names() {
    ensureLoaded();
    std::vector<std::string> out;
    for (auto& [k, v] : defs_) out.push_back(k);
    return out;
}

void SpriteLibrary::registerImage(const std::string& name, Image image, float pixelsPerUnit, Vec2 pivot) {
    // The folder is read first so that a file sprite of the same name cannot later overwrite this
    // registration.
    ensureLoaded();
    if (image.empty()) {
        log::error("Sprite " + name + ": empty picture");
        return;
    }
    SpriteDef def;
    def.name = name;
    // Width and height must be read before the picture is moved into the shared pointer below.
    def.size = Vec2(static_cast<float>(image.width), static_cast<float>(image.height));
    def.pivot = pivot;
    def.pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    def.image = std::make_shared<Image>(std::move(image));
    put(std::move(def));
}

void SpriteLibrary::registerArt(const std::string& name, VectorArt art, float pixelsPerUnit, Vec2 pivot) {
    ensureLoaded();
    if (!(art.size.x > 0 && art.size.y > 0)) {
        log::error("Sprite " + name + ": size must be above 0");
        return;
    }
    SpriteDef def;
    def.name = name;
    def.size = art.size;
    def.pivot = pivot;
    def.pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    def.art = std::make_shared<VectorArt>(std::move(art));
    put(std::move(def));
}

// An unknown name is ignored. If the entry had replaced a sprite from a file, the file's version
// does not return until reload.
void SpriteLibrary::unregister(const std::string& name) {
    auto it = defs_.find(name);
    if (it != defs_.end()) defs_.erase(it);
}

// Run-time registrations are dropped too. nextVersion_ is deliberately not reset, so a sprite
// loaded again gets a new version number.
void SpriteLibrary::reload() {
    defs_.clear();
    reported_.clear();
    loaded_ = false;
}

}  // namespace td
