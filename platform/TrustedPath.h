#pragma once

#include <string>

#include "platform/FileHandle.h"
#include "platform/FileInfo.h"

// The program's own state and settings (the journal, the settings file) are trusted only as
// ssh trusts ~/.ssh: every directory from the root down to them, every link on the way and the
// file itself belongs to the user running the program or to root, and no other user may write
// to them. A directory writable by its group counts as safe only where that group is the
// user's own personal group (one named after the user, with no other member), and a sticky
// directory (/tmp) where only its entries' owners may rename or remove them. Otherwise
// another user could put a file, a directory or a link there that the program then obeys
// or writes through.

// Where an untrusted step was met, and why, for a one-line message.
struct TTrustRefusal {
    std::string Path; // the directory, link or file that is not safe
    std::string Why;  // "belongs to user 1000", "is writable by others (mode 0777)", ...
    // Nothing is wrong but that a step does not exist (and was not to be made).
    bool Missing = false;
    // "PATH WHY": the whole reason as a user reads it.
    std::string Text() const { return Path + " " + Why; }
};

// The place of an entry reached through trusted directories and links only: the directory
// that lists it (opened), its name there, and, when it exists, what it is (the entry itself,
// never followed further: a link at the end has been followed already).
struct TTrustedEntry {
    TFileHandle Directory;
    std::string DirectoryPath; // the directory as reached, for messages
    std::string Name;
    bool Exists = false;
    TFileInfo Info;
};

// Opens the directory at path (a relative one below the current directory) with every
// directory and link on the way trusted; with create, missing directories are made (mode 0700,
// the user's alone). False, with refusal filled, when a step is not trusted, does not exist
// (without create) or cannot be opened.
bool OpenTrustedDirectory(const std::string& path, bool create, TFileHandle& directory,
                          TTrustRefusal& refusal);

// Finds the entry at path the same way: its directory must be trusted, and a link at the end
// is followed (a link of the user's to keep the file elsewhere) as long as it and everything it
// leads through are trusted too. An entry that exists must be trusted itself: a regular file
// of the user's (or root's) that no one else may write. False, with refusal filled, otherwise;
// a missing entry in a trusted directory is no refusal (Exists is false).
bool FindTrustedEntry(const std::string& path, TTrustedEntry& entry, TTrustRefusal& refusal);

// Whether the open file may be trusted as the program's own state: a regular file of the
// user's (or root's) that no other user may write. False, with refusal filled for path.
bool IsTrustedFile(const TFileHandle& file, const std::string& path, TTrustRefusal& refusal);
