#pragma once
// Whole-file reads and writes that never leave a half-written file behind, and the
// setting aside of a file that cannot be used. For saves the player makes (the map
// editor's files): a write goes to a private temporary file in the same folder, is
// synced to disk and renamed over the old file, and the folder is synced, so a kill or a
// power loss at any moment leaves either the old or the new content.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace td::safe_file {

enum class ReadStatus { Ok, Missing, TooLarge, Error };

// Reads the whole file into `out`. Missing when there is no such file, TooLarge when it
// holds more than `maxBytes` (nothing is read then), Error when it cannot be read (`why`
// says why).
ReadStatus read(const std::filesystem::path& path, size_t maxBytes, std::string& out, std::string* why = nullptr);

// Writes `bytes` as the whole new content of `path` (created if missing): temporary
// file, fsync, rename, fsync of the folder. False with `why` on failure; the old file is
// then untouched and no temporary file is left.
bool writeAtomic(const std::filesystem::path& path, std::string_view bytes, std::string* why = nullptr);

// Writes `bytes` to `path` and syncs it (no rename): a staging file of a multi-file save.
bool writeSynced(const std::filesystem::path& path, std::string_view bytes, std::string* why = nullptr);

// Syncs a folder's entries (after renames into it). False when it cannot be opened.
bool syncFolder(const std::filesystem::path& dir);

// Renames a file that cannot be used to "<name>.corrupt-<YYYYmmdd>-<HHMMSS>" beside it
// (with "-2", "-3"... when that name is taken) and returns the new path; empty when the
// rename failed (the file is then left where it was).
std::filesystem::path setAside(const std::filesystem::path& path);

}  // namespace td::safe_file
