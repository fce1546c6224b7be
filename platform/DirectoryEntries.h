#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileHandle.h"

// The entries of an open directory by name, as the program's own state directory needs them.

// The names the directory lists ("." and ".." left out), in the order it lists them.
std::vector<std::string> ListEntryNames(const TFileHandle& directory);

// Removes the entry name (not a directory); a missing one is no failure.
void RemoveEntry(const TFileHandle& directory, const std::string& name);

// The size of the entry name (not followed, if a link), 0 when there is none.
std::uint64_t EntrySize(const TFileHandle& directory, const std::string& name);
