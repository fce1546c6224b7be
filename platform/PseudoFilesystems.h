#pragma once

#include "platform/FileHandle.h"

// Whether the open directory lies on a kernel pseudo-filesystem (proc, sysfs, devtmpfs,
// devpts, cgroup, debugfs, tracefs, securityfs, bpf, ...): its files are the kernel's
// interfaces, not pages, and reading some of them has effects or never ends.
bool IsPseudoFilesystem(const TFileHandle& directory);
