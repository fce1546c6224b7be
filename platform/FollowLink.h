#pragma once

#include <string>
#include <string_view>

#include <sys/stat.h>

#include "platform/FileDescriptor.h"

// What following a name that may be a symbolic link came to.
enum class TLinkVerdict {
    Followed,    // Handle leads to the end of the chain
    NotFollowed, // a link met on the way may not be followed
    Failed,      // the chain leads nowhere: Error says why (dangling, a loop, no search right)
};

struct TFollowedLink {
    TLinkVerdict Verdict = TLinkVerdict::Failed;
    // Followed: a handle that opens nothing (O_PATH) on the end of the chain, and its status.
    // NotFollowed: Status is what the refused link points to where that is also where the
    // name would have led, else its st_mode is 0.
    TFd Handle;
    struct stat Status {};
    int Error = 0;
    // Whether name itself was a symbolic link when it was looked at.
    bool WasLink = false;
};

// Follows the entry name of the open directory directoryFd one link at a time, the way the
// kernel's path walk would, but judging every symbolic link met on the way, in name itself
// and in the targets of links alike: a link is followed only when it belongs to the user
// running the program or to the owner of what it points to. A chain that ends on a kernel
// pseudo-filesystem (proc, sysfs, ...) other than the directory's own is not followed either:
// its files are the kernel's interfaces, not pages. At most 40 links are followed, as the
// kernel does. Nothing is opened for reading on the way, and nothing that is not a link is
// looked up twice.
TFollowedLink FollowLink(int directoryFd, const char* name);

// The directory at path opened as a walk opens the directory it starts from: the user named
// it, so links on the way are followed as the system follows them. Invalid, with errno, when
// it cannot be opened.
TFd OpenStartDirectory(const std::string& path);

// The directory at relative (a path of names, "/"-separated) below the open directory at,
// reached one name at a time, as a walk reaches it: every symbolic link on the way followed
// only as FollowLink allows. Invalid, with errno, when it cannot be reached (ELOOP for a link
// that is not followed).
TFd OpenDirectoryBelow(int at, std::string_view relative);
