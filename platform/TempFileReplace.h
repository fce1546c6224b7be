#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

// The prefix of the temporary files made beside a file that is replaced through one.
inline constexpr std::string_view kTempFilePrefix = ".zeroraz-";

// Who the new file belongs to and its mode bits.
struct TReplacementOwner {
    uid_t Uid;
    gid_t Gid;
    mode_t Mode;
    // Whether the owner must be kept: when it cannot be given, nothing is replaced. Otherwise
    // a file that cannot be given away stays its writer's own.
    bool OwnerRequired;
};

enum class TTempReplaceResult {
    Done,       // the file named name now holds content
    NotStarted, // no temporary file could be made or given the owner; nothing changed
    Failed,     // writing or renaming failed; nothing changed
};

// Writes content to a new hidden file in the directory directoryFd (AT_FDCWD: the current
// one), then renames it over name there, so that name holds either its old content or the
// whole new one. No temporary file is left behind.
TTempReplaceResult ReplaceThroughTemporary(int directoryFd, const std::string& name,
                                           std::string_view content,
                                           const TReplacementOwner& owner);
