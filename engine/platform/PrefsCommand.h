#pragma once
// `tumbledoll prefs ...`: list, read and change the preference store by hand.
#include <string>
#include <vector>

namespace td {

// args are the words after "prefs": list | get KEY | set KEY int|float|text VALUE |
// delete KEY. Prints to stdout (results) and stderr (refusals). Returns the exit
// status: 0 done, 1 key not found (get), 2 usage error or a value that does not
// parse as its kind (nothing changed).
int runPrefsCommand(const std::vector<std::string>& args);

}  // namespace td
