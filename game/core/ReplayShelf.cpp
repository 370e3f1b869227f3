/*
 * Turns replay records into JSON files and back: both ways of keeping one share a single write
 * helper, and loading stops at the first stage that gives a reason.
 */
#include "game/core/ReplayShelf.h"

#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"
#include "engine/platform/SafeFile.h"

namespace td::replay_shelf {

namespace {
// Empty until keepEvery() sets it, which leaves recorded() doing nothing.
std::filesystem::path& everyDir() {
    static std::filesystem::path dir;
    return dir;
}

bool write(const std::filesystem::path& file, const ReplayRecord& r) {
    std::error_code ec;
    // The error goes unchecked here; the write below alone decides the result.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::string why;
    if (!safe_file::writeAtomic(file, replay_json::write(r), &why)) {
        log::error("Replay: cannot write " + file.string() + ": " + why);
        return false;
    }
    return true;
}
}  // namespace

void keepEvery(const std::filesystem::path& dir) { everyDir() = dir; }

void recorded(const ReplayRecord& r) {
    const std::filesystem::path& dir = everyDir();
    if (dir.empty()) return;
    std::error_code ec;
    for (int n = 1; n < 1000000; ++n) {
        // Gaps are filled: with launch-1 and launch-3 present, the next is launch-2, so numbers
        // need not follow launch order.
        const std::filesystem::path file = dir / ("launch-" + std::to_string(n) + ".json");
        if (std::filesystem::exists(file, ec)) continue;
        if (write(file, r)) log::info("Replay " + file.string());
        // Leaves even after a failed write, so one launch makes one attempt.
        return;
    }
}

bool keepBest(const ReplayRecord& r) {
    return write(r.map ? replay_files::bestOfMap(r.map->record.id) : replay_files::bestOfLevel(r.level), r);
}

std::optional<ReplayRecord> load(const std::filesystem::path& file, std::string& why) {
    std::string text;
    if (!json_read::readText(file, text, why, ReplayRecord::kMaxFileBytes)) return std::nullopt;
    ReplayRecord r;
    why = replay_json::read(text, r);
    if (!why.empty()) return std::nullopt;
    // Runs only on a record that parsed.
    why = checkAgainstGame(r);
    if (!why.empty()) return std::nullopt;
    return r;
}

}  // namespace td::replay_shelf
