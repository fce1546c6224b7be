/*
 * Trims a directory text's trailing slashes, keeping a lone root "/", and gives an entry prefix
 * exactly one slash.
 */
#include "platform/PathText.h"

std::string WithoutTrailingSlashes(std::string directory) {
    while (directory.size() > 1 && directory.back() == '/') {
        directory.pop_back();
    }
    return directory;
}

std::string DirectoryPrefix(std::string_view directory) {
    std::string prefix(directory);
    // An empty text gives "/".
    if (prefix.empty() || prefix.back() != '/') {
        prefix.push_back('/');
    }
    return prefix;
}
