#pragma once

#include <functional>
#include <string>
#include <string_view>

// One file's change as a git-style patch (three lines of context), the way --diff shows what a
// batch would write: `patch -p1` and `git apply` take it and write the file byte for byte as
// the batch would. Lines are split at LF alone, so a CR before it stays part of the line and
// changed line ends show as changed lines; a last line without LF is marked as diff marks it.
// Where the line ends change kind, a note above the patch says so (text before a patch is
// ignored by both tools).
//
// path is the file's path relative to where the patch will be applied, with '/' between its
// names; it is quoted the way git quotes names. When colour is on, the patch is for reading
// rather than applying: shown converts each line's bytes for the terminal, removed lines are
// red, added ones green, headers bold and hunk heads cyan. Without colour, shown is not used.
std::string UnifiedDiff(const std::string& path, std::string_view before, std::string_view after,
                        const std::function<std::string(std::string_view)>& shown, bool colour);

// A name as git writes it in a patch: as it stands, or in double quotes with C escapes where
// it holds a double quote, a backslash or a control character.
std::string PatchQuoted(std::string_view name);

// A path made relative to the directory a patch is applied in (workingDirectory, absolute):
// an absolute path is expressed from there (with ".." where it lies outside), a relative one
// is kept; "." names and repeated separators are dropped. Backslashes count as separators
// where backslash is one. The answer uses '/'.
std::string PatchPath(std::string_view path, std::string_view workingDirectory,
                      bool backslashSeparates);
