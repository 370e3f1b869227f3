#pragma once
// `tumbledoll analytics [--json]`: the counts per event of the analytics file in the
// data folder.
#include <string>
#include <vector>

namespace td {
int runAnalyticsCommand(const std::vector<std::string>& args);
}
