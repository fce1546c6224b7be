/*
 * Gives access to the program's own files inside a directory handle that is already open. Each
 * file that is opened is checked with IsTrustedFile before it is used, reads are capped at a size,
 * and writes replace the whole file through a temporary.
 */
#include "platform/UserFiles.h"

#include "platform/FileAccess.h"
#include "platform/FileReads.h"
#include "platform/TempFileReplace.h"
#include "platform/TrustedPath.h"
#include "platform/Users.h"

// A file that fails the trust check is reset, so the caller gets back an invalid handle, the same
// as a file that could not be opened. The refusal's reason is thrown away here.
TFileHandle OpenUserFile(const TFileHandle& directory, const std::string& name, bool writable) {
    TFileHandle file = OpenFileAt(directory, name, writable ? TAccess::ReadWrite : TAccess::Read);
    TTrustRefusal refusal;
    if (file.Valid() && !IsTrustedFile(file, name, refusal)) {
        file.Reset();
    }
    return file;
}

bool ReadUserFile(const TFileHandle& directory, const std::string& name, std::uint64_t maxSize,
                  std::string& text) {
    const TFileHandle file = OpenUserFile(directory, name, false);
    // The size is checked before the buffer is sized, so a file larger than maxSize is never
    // allocated for. For example, with maxSize 1048576 a 2 MB file is refused without any of it
    // being read.
    TFileInfo info;
    if (!file.Valid() || !InfoOf(file, info) ||
        static_cast<std::uint64_t>(info.Stamp.Size) > maxSize) {
        return false;
    }
    text.resize(static_cast<std::size_t>(info.Stamp.Size));
    return ReadExactlyAt(file, 0, text.data(), text.size());
}

TFileHandle CreateUserFile(const TFileHandle& directory, const std::string& name) {
    return CreateFileAt(directory, name, 0600);
}

bool WriteUserFile(const TFileHandle& directory, const std::string& name,
                   std::string_view content) {
    // Only the Done result counts as success. The replacement is to belong to the current user and
    // group with mode 0600.
    return ReplaceThroughTemporary(directory, name, content,
                                   {CurrentUser(), CurrentGroup(), 0600, false}) ==
           TTempReplaceResult::Done;
}
