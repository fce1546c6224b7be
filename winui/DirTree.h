#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

// The directory chooser's tree: one drive (or share) from its root down, each directory listed
// from the disk when it first opens. Directories are the bytes of their paths, as the core
// keeps them; their names are shown through the paths' code page.
class TDirTree {
public:
    void Attach(HWND tree) { FHandle = tree; }
    HWND Handle() const { return FHandle; }

    // Shows the tree of root, its root open and selected.
    void ShowRoot(const std::string& root);
    // Shows the nearest existing directory at or above path (clean, absolute), selected and
    // open, in the tree of its root; answers that root.
    std::string ShowDirectory(const std::string& path);
    // The directory selected; empty when none is.
    std::string CurrentDirectory() const;
    std::string ItemDirectory(HTREEITEM item) const;
    // An item is about to open: its subdirectories are listed, once.
    void Expanding(HTREEITEM item);

private:
    HTREEITEM NewItem(HTREEITEM parent, const std::string& name, const std::string& path);
    void Fill(HTREEITEM item);
    std::size_t IndexOf(HTREEITEM item) const;

    HWND FHandle = nullptr;
    std::vector<std::string> FPaths;
    std::vector<bool> FFilled;
};

// The root of a clean absolute path: "C:\" for "C:\a\b", "\\server\share\" below a share.
std::string RootOf(const std::string& path);
