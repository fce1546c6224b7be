#pragma once

// A seam for tests on a system without links: Wine 8 has no reparse points, so a test names
// entries (real files or folders) that the platform is to take for links, with what their
// reparse data would say. Everything else, the judgement and the walk to the target, is the
// platform's own.

#include <string>
#include <vector>

#include <windows.h>

struct TPretendedLink {
    std::string Path;        // the entry's full path, as the program spells paths ("C:\w\a")
    DWORD Tag = 0;           // IO_REPARSE_TAG_SYMLINK, IO_REPARSE_TAG_MOUNT_POINT, ...
    std::string Owner;       // the link's owner, a security identifier as text
    std::wstring Substitute; // where it leads, as its reparse data says ("..\x", "\??\C:\x")
    bool Relative = false;
};

// Makes the platform take the entries for links while the object lives.
class TScopedPretendedLinks {
public:
    explicit TScopedPretendedLinks(std::vector<TPretendedLink> links);
    ~TScopedPretendedLinks();
    TScopedPretendedLinks(const TScopedPretendedLinks&) = delete;
    TScopedPretendedLinks& operator=(const TScopedPretendedLinks&) = delete;
};

// The pretended link at name in the open folder, if any.
const TPretendedLink* PretendedLink(HANDLE directory, const std::wstring& name);
