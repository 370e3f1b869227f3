/*
 * Each entry gets the arguments that follow the command's name and returns the exit status, except
 * runReplay, which ends the process itself.
 */
#pragma once
// The binary's commands besides playing.
#include <string>
#include <vector>

namespace td::app {
int runPrefs(const std::vector<std::string>& args);
int runCatalogue(const std::vector<std::string>& args);
int runSimulate(const std::vector<std::string>& args);
int runAnalytics(const std::vector<std::string>& args);
int runMaps(const std::vector<std::string>& args);
int runReplay(const std::vector<std::string>& args);
}  // namespace td::app
