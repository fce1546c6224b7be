#pragma once

#include <string>
#include <vector>

// The root paths (bytes, as on disk) of the mounted filesystems the directory chooser offers
// as places to start from: "/" first, then the others in path order, each once. Pseudo
// filesystems (proc, sysfs, devices, control groups and the like) are left out.
std::vector<std::string> MountPoints();

// The root path of the filesystem that holds path (a clean absolute path): the longest
// mount point at or above it; "/" when none is.
std::string MountPointOf(const std::string& path);
