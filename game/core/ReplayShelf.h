#pragma once
// The replays the game keeps: the best launch of every level and saved map (written when the
// results find a new best), and with --replay-dir every finished launch, numbered. Files are
// written whole (a temporary file renamed over the old one); a folder that cannot be written
// costs only the file (one error line).
#include <filesystem>
#include <optional>
#include <string>

#include "game/core/ReplayRecord.h"

namespace td::replay_shelf {

// Every finished launch goes into `dir` as launch-1.json, launch-2.json, ... (the next free
// number); empty: none are kept.
void keepEvery(const std::filesystem::path& dir);
// A launch finished (the recorder's OnRecorded).
void recorded(const ReplayRecord& r);
// The launch set a new best on its level or map: it becomes the kept best. False when it
// could not be written.
bool keepBest(const ReplayRecord& r);
// A replay file read and checked (exit-2 reasons of the replay command in `why`).
std::optional<ReplayRecord> load(const std::filesystem::path& file, std::string& why);

}  // namespace td::replay_shelf
