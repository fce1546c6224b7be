#pragma once

#include <string_view>

// Whether the open directory fd lies on a kernel pseudo-filesystem (proc, sysfs, devtmpfs,
// devpts, cgroup, debugfs, tracefs, securityfs, bpf, ...): its files are the kernel's
// interfaces, not pages, and reading some of them has effects or never ends.
bool IsPseudoFilesystem(int fd);

// The filesystem type that /proc/self/mountinfo (text) gives the device "major:minor", or
// empty.
std::string_view MountTypeOf(std::string_view mountinfo, std::string_view device);
