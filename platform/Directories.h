#pragma once

#include <string>

// The directories of the file system by their bytes, as the directory chooser needs them.

// The process's current directory; "/" when it cannot be told.
std::string CurrentDirectory();

// The absolute path of an existing path with every symbolic link, "." and ".." resolved;
// empty when it cannot be resolved.
std::string CanonicalPath(const std::string& path);

// Makes the directory path (absolute) with every missing parent. Answers whether the
// directory exists afterwards.
bool MakeDirectories(const std::string& path);
