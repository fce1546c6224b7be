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
