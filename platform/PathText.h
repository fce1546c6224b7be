#pragma once

#include <string>
#include <string_view>

// How directory texts are written: never with a trailing "/", except the root "/" itself.

// The directory text without its trailing "/"s ("/w/site/" gives "/w/site", "/" stays "/").
std::string WithoutTrailingSlashes(std::string directory);

// The prefix of the paths of a directory's entries: the directory text followed by "/",
// unless it already ends with one (the root), so that no path holds "//".
std::string DirectoryPrefix(std::string_view directory);

// The path text with "//", "." and ".." worked out without looking at the disk, as an
// absolute path ("/w/./a/../b/" gives "/w/b"; ".." above the root stays at the root). A
// relative text is taken below base, an absolute directory text.
std::string CleanPath(std::string_view base, std::string_view text);

// The directory that holds path (a clean absolute path): "/w/a" gives "/w", "/w" gives "/".
std::string ParentDirectory(std::string_view path);

// A path cut at its last "/": the directory text before it and the entry's name after it.
// "/w/a.htm" gives "/w" and "a.htm", "/a" gives "/" and "a", "w/" gives "w" and "". A bare
// name has an empty directory: it lies in the current one. Both view path's own bytes.
struct TPathParts {
    std::string_view Directory;
    std::string_view Name;
};
TPathParts SplitPath(std::string_view path);

// The entry's name: what follows the last "/", or the whole of a bare name.
std::string_view BaseName(std::string_view path);
