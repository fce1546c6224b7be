/*
 * Tells whether an open descriptor lies on a kernel pseudo-filesystem. It compares fstatfs's type
 * number with a fixed list. A tmpfs number gets one more check against /proc/self/mountinfo by
 * device number, since a devtmpfs mount reports tmpfs's number too. MountTypeOf does that parsing
 * on any mountinfo text given to it.
 */
#include "scan/PseudoFilesystems.h"

#include <fstream>
#include <sstream>
#include <string>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

namespace {

// TMPFS_MAGIC is not in this list; IsPseudoFilesystem counts a tmpfs only when the mount table
// calls it devtmpfs.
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
    // When fstat fails the device is unknown, and the answer is no.
    if (::fstat(fd, &st) != 0) {
        return false;
    }
    // The whole table is read into memory. If it cannot be read, text stays empty, MountTypeOf
    // gives empty, and the answer is false.
    std::ifstream file("/proc/self/mountinfo");
    std::stringstream text;
    text << file.rdbuf();
    // The device is written as decimal "major:minor", for example "0:5", the form of mountinfo's
    // third field.
    const std::string device =
        std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    return MountTypeOf(text.str(), device) == "devtmpfs";
}

} // namespace

std::string_view MountTypeOf(std::string_view mountinfo, std::string_view device) {
    std::size_t start = 0;
    while (start < mountinfo.size()) {
        std::size_t end = mountinfo.find('\n', start);
        if (end == std::string_view::npos) {
            end = mountinfo.size();
        }
        const std::string_view line = mountinfo.substr(start, end - start);
        start = end + 1;
        // "id parent major:minor root mount-point options [optional...] - type source ..."
        std::size_t field = 0;
        std::size_t pos = 0;
        // Steps past two space-separated fields to the start of the third. A line with fewer
        // fields leaves pos at npos and is skipped.
        for (; field < 2 && pos != std::string_view::npos; ++field) {
            pos = line.find(' ', pos);
            pos = pos == std::string_view::npos ? pos : pos + 1;
        }
        if (pos == std::string_view::npos ||
            line.substr(pos, line.find(' ', pos) - pos) != device) {
            continue;
        }
        // The type is the first field after the " - " separator. The first line whose device
        // matches gives the answer, even when no type follows.
        const std::size_t dash = line.find(" - ");
        if (dash == std::string_view::npos) {
            continue;
        }
        const std::size_t typeStart = dash + 3;
        return line.substr(typeStart, line.find(' ', typeStart) - typeStart);
    }
    return {};
}

bool IsPseudoFilesystem(int fd) {
    struct statfs fs;
    if (::fstatfs(fd, &fs) != 0) {
        return false;
    }
    // The cast makes f_type comparable with the unsigned long magics.
    const auto type = static_cast<unsigned long>(fs.f_type);
    for (const unsigned long magic : kPseudoMagics) {
        if (type == magic) {
            return true;
        }
    }
    return type == TMPFS_MAGIC && IsDevtmpfs(fd);
}
