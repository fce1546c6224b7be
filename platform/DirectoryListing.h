#pragma once

#include <string>
#include <vector>

// What a directory holds, as the directory chooser shows it: the names (bytes, as on disk) of
// its subdirectories and of its regular files, each list sorted by name with ASCII letters
// compared without regard to case. Names beginning with "." are left out; an entry that is a
// symbolic link counts as what it points to, and a dangling link is left out. A directory
// that cannot be opened holds nothing.
struct TDirectoryListing {
    std::vector<std::string> Directories;
    std::vector<std::string> Files;
};

TDirectoryListing ListDirectory(const std::string& directory);

// Whether path names a directory, symbolic links followed.
bool IsDirectory(const std::string& path);
