#pragma once

#include "platform/FileHandle.h"

// Opens anew, with flags, the very file that the descriptor fd refers to (through
// /proc/self/fd), whatever its names have become since: a way to reach one file again
// without looking up any path. Fails with ENOENT where /proc is not mounted.
TFileHandle ReopenThroughProc(const TFileHandle& file, int flags);
