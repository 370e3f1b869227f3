/*
 * Builds the replay and clip paths and the content fingerprint that goes into the best-replay
 * names. The fingerprint gathers relative file paths, sorts them, then mixes each name, size and
 * text into one 64-bit value. Changed content therefore leads to other file names, and older
 * replays are left where they are.
 */
#include "game/shared/ReplayFiles.h"

#include <algorithm>
#include <vector>

#include "engine/platform/Paths.h"
#include "engine/platform/SafeFile.h"

namespace td::replay_files {

namespace {
// Fills from the last digit backwards and keeps leading zeros, so the width is fixed: 255 gives
// fourteen zeros and "ff".
std::string hex(uint64_t v) {
    static const char* d = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = d[v & 15];
    return s;
}
}  // namespace

const std::string& contentHash() {
    static const std::string hash = [] {
        namespace fs = std::filesystem;
        const fs::path root = Paths::contentDir();
        std::vector<std::string> files;
        std::error_code ec;
        for (const char* dir : {"prefabs", "catalogue", "poses"}) {
            for (fs::recursive_directory_iterator it(root / dir, ec), end; !ec && it != end; it.increment(ec)) {
                if (!it->is_regular_file(ec)) continue;
                const std::string rel = fs::relative(it->path(), root, ec).generic_string();
                // What only shows on screen: the screens and the editor's own templates.
                if (rel.rfind("prefabs/UI/", 0) == 0 || rel.rfind("prefabs/Editor/", 0) == 0) continue;
                files.push_back(rel);
            }
            ec.clear();
        }
        files.push_back("scenes/Gameplay.json");
        // Directory iteration has no set order; unsorted, the same content could hash differently
        // on another machine.
        std::sort(files.begin(), files.end());
        uint64_t h = 1469598103934665603ull;  // FNV-1a: a version check, not a secret
        auto mix = [&h](const std::string& bytes) {
            for (unsigned char b : bytes) {
                h ^= b;
                h *= 1099511628211ull;
            }
        };
        for (const std::string& rel : files) {
            std::string text;
            // A file that cannot be read counts as empty, yet its name still enters the hash.
            if (safe_file::read(root / rel, 16u << 20, text) != safe_file::ReadStatus::Ok) text.clear();
            mix(rel);
            // The zero bytes and the size mark where name and text end; otherwise "a" holding "bc"
            // and "ab" holding "c" would feed in the same bytes.
            mix(std::string(1, '\0') + std::to_string(text.size()) + '\0');
            mix(text);
        }
        return hex(h);
    }();
    return hash;
}

std::filesystem::path folder() { return Paths::dataDir() / "replays"; }

std::filesystem::path bestOfLevel(int32_t id) {
    return folder() / ("best-level" + std::to_string(id) + "-" + contentHash() + ".json");
}

std::filesystem::path bestOfMap(int32_t id) {
    return folder() / ("best-map" + std::to_string(id) + "-" + contentHash() + ".json");
}

std::filesystem::path clipFolder() { return Paths::dataDir() / "clips"; }

}  // namespace td::replay_files
