#include "platform/DirectoryReader.h"

#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/FileAccess.h"
#include "platform/posix/Native.h"

namespace {

DIR* Stream(void* stream) {
    return static_cast<DIR*>(stream);
}

// What an entry is, from the listing where it tells, else from its own status (a link is
// not followed for this).
void KindOf(int fd, const dirent& entry, TDirectoryEntry& out) {
    unsigned char type = entry.d_type;
    if (type == DT_UNKNOWN) {
        struct stat st;
        if (::fstatat(fd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            type = S_ISDIR(st.st_mode)   ? DT_DIR
                   : S_ISREG(st.st_mode) ? DT_REG
                   : S_ISLNK(st.st_mode) ? DT_LNK
                                         : DT_FIFO;
        }
    }
    out.IsDirectory = type == DT_DIR;
    switch (type) {
    case DT_REG:
        out.Kind = TEntryKind::Regular;
        break;
    case DT_LNK:
        out.Kind = TEntryKind::Link;
        break;
    case DT_UNKNOWN:
        out.Kind = TEntryKind::Unknown;
        break;
    default:
        out.Kind = TEntryKind::Other;
    }
}

} // namespace

TDirectoryReader::TDirectoryReader(TFileHandle directory) : FDirectory(std::move(directory)) {
    if (!FDirectory.Valid()) {
        return;
    }
    // The listing reads through a descriptor of its own, so that the directory's handle stays
    // the directory's, open as long as the reader lives.
    TFileHandle listed = DuplicateHandle(FDirectory);
    if (!listed.Valid()) {
        return;
    }
    DIR* dir = ::fdopendir(Fd(listed));
    if (dir != nullptr) {
        static_cast<void>(listed.Release());
        FStream = dir;
    }
}

TDirectoryReader::~TDirectoryReader() {
    if (FStream != nullptr) {
        ::closedir(Stream(FStream));
    }
}

bool TDirectoryReader::Next(TDirectoryEntry& entry) {
    if (FStream == nullptr) {
        return false;
    }
    while (const dirent* found = ::readdir(Stream(FStream))) {
        const char* name = found->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        entry.Name.assign(name);
        KindOf(::dirfd(Stream(FStream)), *found, entry);
        return true;
    }
    return false;
}
