#pragma once

#include <string>
#include <string_view>

#include "platform/FileHandle.h"
#include "platform/FileInfo.h"
#include "platform/SystemError.h"

// What following a name that may be a symbolic link came to.
enum class TLinkVerdict {
    Followed,    // Handle leads to the end of the chain
    NotFollowed, // a link met on the way may not be followed
    Failed,      // the chain leads nowhere: Error says why (dangling, a loop, no search right)
};

struct TFollowedLink {
    TLinkVerdict Verdict = TLinkVerdict::Failed;
    // Followed: a handle that opens nothing (it only names the file) on the end of the chain,
    // and what that is. NotFollowed: Info is what the refused link points to where that is
    // also where the name would have led, else nothing (of kind Other).
    TFileHandle Handle;
    TFileInfo Info;
    TSystemError Error;
    // Whether name itself was a symbolic link when it was looked at.
    bool WasLink = false;
};

// Follows the entry name of the open directory one link at a time, the way the system's path
// walk would, but judging every symbolic link met on the way, in name itself and in the
// targets of links alike: a link is followed only when it belongs to the user running the
// program or to the owner of what it points to. A chain that ends on a kernel pseudo-
// filesystem (proc, sysfs, ...) other than the directory's own is not followed either: its
// files are the kernel's interfaces, not pages. At most 40 links are followed, as the kernel
// does. Nothing is opened for reading on the way, and nothing that is not a link is looked up
// twice.
TFollowedLink FollowLink(const TFileHandle& directory, const std::string& name);

// The directory at relative (a path of names, "/"-separated) below the open directory at,
// reached one name at a time, as a walk reaches it: every symbolic link on the way followed
// only as FollowLink allows. Invalid, with LastError() set, when it cannot be reached
// (TooManyLinks for a link that is not followed).
TFileHandle OpenDirectoryBelow(const TFileHandle& at, std::string_view relative);
