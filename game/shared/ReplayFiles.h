#pragma once
// Where replays live and what tells one content from another: the folder
// `<data folder>/replays`, the best launch of each level or saved map kept there, and the
// fingerprint of the content a launch uses, which names the game's replays apart from those
// of other content (a replay of other content would not play the same).
#include <cstdint>
#include <filesystem>
#include <string>

namespace td::replay_files {

// 16 hex digits over the content a launch reads (the prefabs but the screens' and the
// editor's, the catalogue, the poses and the gameplay scene file), worked out once per run.
const std::string& contentHash();

std::filesystem::path folder();
// The best launch of level `id` (or saved map `id`) with this content.
std::filesystem::path bestOfLevel(int32_t id);
std::filesystem::path bestOfMap(int32_t id);
// Where saved clips go: `<data folder>/clips`.
std::filesystem::path clipFolder();

}  // namespace td::replay_files
