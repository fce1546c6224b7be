#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/FileStamp.h"
#include "platform/SystemError.h"
#include "platform/TempFileReplace.h"
#include "platform/WholeFile.h"
#include "platform/WriteFaults.h"

// Replaces the content of a file with content, keeping what the file is (inode, links,
// owner, mode, extended attributes; a symbolic link stays a link). Nothing is left
// shortened or half-written on a failure the program can see: on any failure the former
// content is put back, and SIGINT, SIGTERM and SIGHUP wait until the file is whole.
//
// loaded, when given, is the file as it was read from path: the write goes into that very file,
// through the descriptors that read it, and only if nobody has changed it since
// (EFileChanged otherwise; a file deleted meanwhile is not made again). Without loaded,
// path is opened for writing (a missing file is created).
//
// Raises EFCreateError when the file is read-only, not a regular file or cannot be opened
// for writing (nothing is touched), EWriteError when there is no room for the new content
// or the write fails (the former content is back); both carry the system's error.
// Answers the stamp of the file that now holds the content (which file it is, and its new
// size; its times are not looked at again): a new file where it was put in place of the old
// one.
//
// On a copy-on-write filesystem (where an overwrite needs new room) the new content is written
// to a file of its own first, which is where a full disk shows, and then cloned into the file:
// the file stays the same file, and an open writer's later writes reach it. Where even putting
// the former content back fails, EWriteError says the file was damaged, and how it was left.
//
// observer, when given, is told of the step an undo must know of.
struct TWriteObserver {
    // Right before a new file (of that stamp) is put in the place of the old one, which is how
    // a file is written where it can be neither written in place nor cloned into; false
    // stops the write there, nothing changed (EFCreateError).
    std::function<bool(const TFileStamp& newFile)> BeforeExchange;
};
TFileStamp WriteFileSafely(const std::string& path, std::string_view content,
                           const TFileContent* loaded = nullptr,
                           const TWriteObserver* observer = nullptr);

// What a write-back of loaded would answer before its first byte, without writing: nothing
// when this user may write the file as the system decides it (a read-only mount, an
// immutable file refuse even root), else the refusal; AccessDenied also for a file none of
// whose write bits is set.
TSystemError WriteBackRefusal(const TFileContent& loaded);
