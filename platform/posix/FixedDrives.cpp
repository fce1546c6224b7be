/*
 * Lists the mount points of fixed block devices, one per device. Mounts come from the system table
 * or from given mountinfo text. They are then filtered by a predicate, which by default wants a
 * block-device source not flagged removable in sysfs.
 */
#include "platform/FixedDrives.h"
#include "platform/posix/MountDrives.h"

#include <fstream>
#include <set>

#include <sys/stat.h>

#include "platform/MountTable.h"

namespace {

// CD-ROMs, memory cards and USB sticks say so in sysfs (a partition, in its disk's folder).
bool IsRemovable(const std::string& device) {
    const std::string base = "/sys/dev/block/" + device;
    // The device's own flag is tried first, then the parent folder's, which serves a partition.
    // The first readable character decides, and when neither file is readable the device counts as
    // fixed.
    for (const char* file : {"/removable", "/../removable"}) {
        std::ifstream flag(base + file);
        char value = '0';
        if (flag >> value) {
            return value == '1';
        }
    }
    return false;
}

} // namespace

namespace {

std::vector<std::string> FixedRoots(
    const std::vector<TMount>& mounts,
    const std::function<bool(const std::string& source, const std::string& device)>& isFixed) {
    std::vector<std::string> roots;
    std::set<std::string> devices;
    for (const TMount& mount : mounts) {
        // The first mount of a device wins and later mounts of the same device are left out; the
        // order follows the mount list.
        if (isFixed(mount.Source, mount.Device) && devices.insert(mount.Device).second) {
            roots.push_back(mount.MountPoint);
        }
    }
    return roots;
}

} // namespace

std::vector<std::string> FixedDriveRoots(
    std::string_view mountinfo,
    const std::function<bool(const std::string& source, const std::string& device)>& isFixed) {
    return FixedRoots(ParseMountInfo(mountinfo), isFixed);
}

std::vector<std::string> FixedDriveRoots() {
    return FixedRoots(MountTable(), [](const std::string& source, const std::string& device) {
        struct stat st;
        // stat follows the source path to its node, so sources that aren't block devices are
        // skipped.
        return ::stat(source.c_str(), &st) == 0 && S_ISBLK(st.st_mode) && !IsRemovable(device);
    });
}
