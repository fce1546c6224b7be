/*
 * Tells whether an open directory lies on a kernel pseudo filesystem, by matching the filesystem
 * type from fstatfs against a list of magic numbers. A tmpfs also counts when the mount table
 * lists its device as devtmpfs. A failing fstatfs or fstat answers false.
 */
#include "platform/PseudoFilesystems.h"

#include <string>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include "platform/MountTable.h"
#include "platform/posix/Native.h"

namespace {

constexpr unsigned long kPseudoMagics[] = {
    PROC_SUPER_MAGIC,    SYSFS_MAGIC,    DEVPTS_SUPER_MAGIC, CGROUP_SUPER_MAGIC,
    CGROUP2_SUPER_MAGIC, DEBUGFS_MAGIC,  TRACEFS_MAGIC,      SECURITYFS_MAGIC,
    BPF_FS_MAGIC,        PSTOREFS_MAGIC, EFIVARFS_MAGIC,     SELINUX_MAGIC,
    SMACK_MAGIC,         BINFMTFS_MAGIC, NSFS_MAGIC,         HUGETLBFS_MAGIC,
    0x62656570, // configfs
    0x65735543, // fusectl
    0x19800202, // mqueue
};

// devtmpfs is a tmpfs to fstatfs; only the mount table tells the two apart.
bool IsDevtmpfs(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        return false;
    }
    // The device number is spelled as mountinfo's "major:minor", such as "0:5", to match
    // TMount::Device.
    const std::string device =
        std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    // The whole mount table is read and parsed on each call, and the first mount with this device
    // decides.
    for (const TMount& mount : MountTable()) {
        if (mount.Device == device) {
            return mount.Type == "devtmpfs";
        }
    }
    return false;
}

} // namespace

bool IsPseudoFilesystem(const TFileHandle& directory) {
    const int fd = Fd(directory);
    struct statfs fs;
    if (::fstatfs(fd, &fs) != 0) {
        // A directory whose filesystem cannot be queried is not treated as pseudo.
        return false;
    }
    const auto type = static_cast<unsigned long>(fs.f_type);
    for (const unsigned long magic : kPseudoMagics) {
        if (type == magic) {
            return true;
        }
    }
    return type == TMPFS_MAGIC && IsDevtmpfs(fd);
}
