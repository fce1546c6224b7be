#pragma once

// Whether the open directory fd lies on a kernel pseudo-filesystem (proc, sysfs, devtmpfs,
// devpts, cgroup, debugfs, tracefs, securityfs, bpf, ...): its files are the kernel's
// interfaces, not pages, and reading some of them has effects or never ends.
bool IsPseudoFilesystem(int fd);
