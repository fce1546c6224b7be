#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/FileHandle.h"
#include "platform/FileInfo.h"
#include "platform/FileStamp.h"

// The prefix of the temporary files made beside a file that is replaced through one. Such a
// file has a name only for the moment of its rename, and a batch never processes one.
inline constexpr std::string_view kTempFilePrefix = ".zeroraz-";

// Whether name (a file name without directory) is one of those temporary files.
bool IsTemporaryFileName(std::string_view name);

// Who the new file belongs to and its mode bits.
struct TReplacementOwner {
    TUserId Uid;
    TGroupId Gid;
    std::uint32_t Mode; // the permission bits
    // Whether the owner must be kept: when it cannot be given, nothing is replaced. Otherwise
    // a file that cannot be given away stays its writer's own.
    bool OwnerRequired;
};

enum class TTempReplaceResult {
    Done,       // the file named name now holds content
    NotStarted, // no temporary file could be made or given the owner; nothing changed
    Failed,     // writing or renaming failed; nothing changed
    Changed,    // name no longer named the file to be replaced, or it was written meanwhile;
                // nothing changed
};

// Without a file to replace: whether name may stand for an existing file (replaced), or must
// name none (a file that appeared there meanwhile is someone else's: Changed).
enum class TReplaceMode { Replace, NoReplace };

// How a replacement goes, beyond what it writes.
struct TTempReplace {
    // The file to be replaced, as it was read: the file put aside must be that one, unwritten
    // since that stamp was taken; if name has come to name another file meanwhile, or someone
    // has written to it, everything is put back as it was (Changed).
    const TFileStamp* Replaced = nullptr;
    TReplaceMode Mode = TReplaceMode::Replace;
    // Told the new file's stamp right before it is put in place; false stops the replacement
    // there (NotStarted: nothing changed).
    std::function<bool(const TFileStamp& made)> BeforePut;
};

// Writes content to a new file in the open directory, unnamed while it is written where the
// filesystem allows, then puts it in place of the entry name there in one step, so that name holds
// either its old content or the whole new one, and a process killed on the way leaves no temporary
// file behind. written receives the new file's stamp.
TTempReplaceResult ReplaceThroughTemporary(const TFileHandle& directory, const std::string& name,
                                           std::string_view content, const TReplacementOwner& owner,
                                           const TTempReplace& how = {},
                                           TFileStamp* written = nullptr);
