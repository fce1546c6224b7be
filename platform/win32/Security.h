#pragma once

// Who owns a file or folder and who may change it, in Windows' terms, for the trust the program
// puts in its own state and settings folders (TrustedPath.h) and in links (FollowLink.h). The
// judgements are plain functions of the facts, so that tests can give the facts themselves.

#include <string>
#include <vector>

#include "platform/win32/Native.h"

// The user the program runs as (its token's user), kept for the process.
PSID UserSid();
// The same as text ("S-1-5-21-...-1001").
const std::string& UserSidText();

// One entry of a discretionary access control list.
struct TAccessEntry {
    std::string Sid;
    ACCESS_MASK Mask = 0;
    bool Allows = true;
    bool InheritOnly = false; // applies to what is made inside, not to the object itself
};

struct TSecurityFacts {
    std::string Owner;   // the owner's security identifier as text
    bool HasDacl = true; // a null list lets everyone do everything
    std::vector<TAccessEntry> Entries;
};

// The owner and the access list of the open handle (opened with READ_CONTROL).
bool SecurityFactsOf(HANDLE handle, TSecurityFacts& facts);

// Whether sid is the system's own: SYSTEM, the Administrators, TrustedInstaller. Such an
// owner is trusted as root is on Linux.
bool IsSystemSid(const std::string& sid);

// Why what the facts describe may not be trusted as the program's own (by the user user): its
// owner is neither that user nor the system, or the list grants another account a right to
// change it. In a directory others may be allowed to add entries, as in a sticky directory,
// but never to remove or replace them, or to change the directory itself. Empty when trusted.
std::string Distrust(const TSecurityFacts& facts, const std::string& user, bool directory);

// Whether a link owned by linkOwner may be followed to what targetOwner owns, by user: the
// link is the user's own, or belongs to the owner of what it leads to.
bool MayFollowLink(const std::string& linkOwner, const std::string& targetOwner,
                   const std::string& user);

// The owner of the open handle as text; empty when it cannot be told. relativeId, when given,
// receives its last part.
std::string OwnerOf(HANDLE handle, std::uint32_t* relativeId = nullptr);
