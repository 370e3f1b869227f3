#pragma once
// `tumbledoll prefs ...`: list, read and change the preference store by hand.
#include <string>
#include <string_view>
#include <vector>

namespace td {

// args are the words after "prefs": [--help] [--data-dir DIR] then list [--json] |
// get KEY | set KEY int|float|text VALUE | delete KEY. Prints to stdout (results) and
// stderr (refusals). Returns the exit status: 0 done, 1 key not found (get), 2 usage
// error or a value that does not parse as its kind (nothing changed), 3 the store
// could not be read or written (the reason on stderr; nothing is reported as done).
int runPrefsCommand(const std::vector<std::string>& args);
const char* prefsUsage();

// A key or text value for the tab-separated listing: backslash, tab, newline, carriage
// return and other control characters are written as escapes (\\ \t \n \r \xHH), so
// every entry is one line of three fields.
std::string escapeListField(std::string_view s);

}  // namespace td
