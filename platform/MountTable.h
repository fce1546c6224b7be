#pragma once

#include <string>
#include <string_view>
#include <vector>

// One mounted filesystem as /proc/self/mountinfo describes it, escapes undone: paths are the
// bytes as on disk.
struct TMount {
    std::string Device; // "major:minor"
    std::string MountPoint;
    std::string Type;
    std::string Source;
};

// The mounts of a mountinfo text, in mount order; lines that do not parse are left out.
std::vector<TMount> ParseMountInfo(std::string_view mountinfo);

// The mounts of the running system (/proc/self/mountinfo); none when it cannot be read.
std::vector<TMount> MountTable();
