#pragma once

#include <string>
#include <string_view>

// How directory texts are written: never with a trailing "/", except the root "/" itself.

// The directory text without its trailing "/"s ("/w/site/" gives "/w/site", "/" stays "/").
std::string WithoutTrailingSlashes(std::string directory);

// The prefix of the paths of a directory's entries: the directory text followed by "/",
// unless it already ends with one (the root), so that no path holds "//".
std::string DirectoryPrefix(std::string_view directory);
