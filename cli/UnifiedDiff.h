#pragma once

#include <functional>
#include <string>
#include <string_view>

// One file's change as a unified diff (three lines of context), the way --diff shows what a
// batch would write. A rewritten file has CR LF after every line; where its line ends were
// others, that is said once, in a line above its diff, and its lines are compared without
// them. shownPath names the file; shown converts a line's bytes for the terminal; colour
// marks removed lines red, added ones green and the rest as diff viewers do.
std::string UnifiedDiff(const std::string& shownPath, std::string_view before,
                        std::string_view after,
                        const std::function<std::string(std::string_view)>& shown, bool colour);
