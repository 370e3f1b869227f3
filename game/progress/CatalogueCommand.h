#pragma once
// `tumbledoll catalogue [--json]`: prints the catalogue (pools with ids, names and
// prices; levels in list order with their missions; achievements) for players and
// designers, or as JSON.
#include <string>
#include <vector>

namespace td {

// args are the words after "catalogue". Returns the exit status (2 for a usage error).
int runCatalogueCommand(const std::vector<std::string>& args);

}  // namespace td
