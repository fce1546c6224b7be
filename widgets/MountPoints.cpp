#include "widgets/MountPoints.h"

#include <algorithm>
#include <string_view>

#include "platform/MountTable.h"

namespace {

// Whether path is below or at directory.
bool IsAtOrBelow(std::string_view path, std::string_view directory) {
    if (directory == "/") {
        return !path.empty() && path.front() == '/';
    }
    return path.substr(0, directory.size()) == directory &&
           (path.size() == directory.size() || path[directory.size()] == '/');
}

// A filesystem that holds files of users: one on a device or a network share, or a memory
// filesystem (tmpfs); kernel interfaces mounted under /dev, /proc, /sys and /run are not.
bool HoldsUserFiles(const TMount& mount) {
    for (const std::string_view system : {"/dev", "/proc", "/sys", "/run"}) {
        if (IsAtOrBelow(mount.MountPoint, system)) {
            return false;
        }
    }
    return mount.Type == "tmpfs" || mount.Source.starts_with('/') ||
           mount.Source.find(':') != std::string::npos;
}

} // namespace

std::vector<std::string> MountPoints() {
    std::vector<std::string> roots{"/"};
    for (const TMount& mount : MountTable()) {
        if (HoldsUserFiles(mount) &&
            std::find(roots.begin(), roots.end(), mount.MountPoint) == roots.end()) {
            roots.push_back(mount.MountPoint);
        }
    }
    std::sort(roots.begin() + 1, roots.end());
    return roots;
}

std::string MountPointOf(const std::string& path) {
    std::string best = "/";
    for (const TMount& mount : MountTable()) {
        if (mount.MountPoint.size() > best.size() && IsAtOrBelow(path, mount.MountPoint)) {
            best = mount.MountPoint;
        }
    }
    return best;
}
