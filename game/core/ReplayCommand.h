#pragma once
// `tumbledoll replay FILE [--verify] [--clip OUT.webp] [--size WxH] [--fps N]`: plays a replay
// file headless and says what it holds and how it ends; --verify checks the re-run against
// the record (exit 1 naming the step it left it), --clip films it into an animated WebP.
// A file that is not a replay of this game exits 2 naming what is wrong (docs/replays.md).
#include <string>
#include <vector>

namespace td {

int runReplayCommand(const std::vector<std::string>& args);
std::string replayUsage();

}  // namespace td
