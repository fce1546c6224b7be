#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The entries of an open directory by name, as the program's own state directory needs them.

// The names the directory lists ("." and ".." left out), in the order it lists them.
std::vector<std::string> ListEntryNames(int directoryFd);

// Removes the entry name (not a directory); a missing one is no failure.
void RemoveEntry(int directoryFd, const std::string& name);

// The size of the entry name (not followed, if a link), 0 when there is none.
std::uint64_t EntrySize(int directoryFd, const std::string& name);
