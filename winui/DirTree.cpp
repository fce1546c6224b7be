/*
 * Keeps a Win32 tree view of directories in step with the disk. Each item's lParam is an index
 * into FPaths (its full path) and FFilled (whether its subdirectories were listed). New items
 * claim to have children until Fill lists them, so each shows an expand button, and Expanding
 * fills an item when the tree opens it. ShowRoot and ShowDirectory clear the tree and both vectors
 * and rebuild from a root; ShowDirectory also opens the chain of items down to the chosen
 * directory.
 */
#include "winui/DirTree.h"

#include "platform/DirectoryListing.h"
#include "platform/PathText.h"
#include "winui/WideText.h"

namespace {

// The nearest directory at or above path (clean, absolute) that exists.
std::string ExistingDirectory(std::string path) {
    while (!IsDirectory(path)) {
        std::string parent = ParentDirectory(path);
        // A root is its own parent, so the walk stops there even when the root is missing, and
        // that root is answered.
        if (parent == path) {
            break;
        }
        path = std::move(parent);
    }
    return path;
}

// The names of the directories from root down to path, which lies at or below root.
std::vector<std::string> NamesBelow(const std::string& root, const std::string& path) {
    std::vector<std::string> names;
    const std::string prefix = DirectoryPrefix(root);
    // A path equal to root or outside it gives no names.
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) {
        return names;
    }
    std::size_t begin = prefix.size();
    while (begin < path.size()) {
        std::size_t end = begin;
        // Consecutive separators give no empty names: such pieces are skipped below.
        while (end < path.size() && !IsPathSeparator(path[end])) {
            ++end;
        }
        if (end > begin) {
            names.push_back(path.substr(begin, end - begin));
        }
        begin = end + 1;
    }
    return names;
}

} // namespace

std::string RootOf(const std::string& path) {
    std::string root = path;
    // Climbs until ParentDirectory no longer changes the path or gives empty, keeping the last
    // non-empty one.
    for (std::string parent = ParentDirectory(root); parent != root && !parent.empty();
         parent = ParentDirectory(root)) {
        root = parent;
    }
    return root;
}

std::size_t TDirTree::IndexOf(HTREEITEM item) const {
    TVITEMW data{};
    data.mask = TVIF_PARAM | TVIF_HANDLE;
    data.hItem = item;
    TreeView_GetItem(FHandle, &data);
    // The index NewItem stored; a failed lookup leaves lParam at 0, and callers check the index
    // against the vectors.
    return static_cast<std::size_t>(data.lParam);
}

std::string TDirTree::ItemDirectory(HTREEITEM item) const {
    const std::size_t index = IndexOf(item);
    return index < FPaths.size() ? FPaths[index] : std::string();
}

std::string TDirTree::CurrentDirectory() const {
    HTREEITEM item = TreeView_GetSelection(FHandle);
    return item != nullptr ? ItemDirectory(item) : std::string();
}

HTREEITEM TDirTree::NewItem(HTREEITEM parent, const std::string& name, const std::string& path) {
    const std::wstring text = WideOfPath(name);
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
    insert.item.pszText = const_cast<wchar_t*>(text.c_str());
    // The index is the size before push_back, so lParam and both vectors stay in step; indices are
    // not reused until the tree is cleared.
    insert.item.lParam = static_cast<LPARAM>(FPaths.size());
    insert.item.cChildren = 1; // until it is listed
    FPaths.push_back(path);
    FFilled.push_back(false);
    return TreeView_InsertItem(FHandle, &insert);
}

void TDirTree::Fill(HTREEITEM item) {
    const std::size_t index = IndexOf(item);
    // Each item is listed at most once; unknown indices are ignored.
    if (index >= FFilled.size() || FFilled[index]) {
        return;
    }
    FFilled[index] = true;
    // Copied, not referenced, because NewItem pushes onto FPaths and may reallocate it.
    const std::string path = FPaths[index];
    const std::vector<std::string> directories = ListDirectory(path).Directories;
    for (const std::string& name : directories) {
        NewItem(item, name, DirectoryPrefix(path) + name);
    }
    // An empty directory loses its expand button once it is known to have no children.
    if (directories.empty()) {
        TVITEMW data{};
        data.mask = TVIF_CHILDREN | TVIF_HANDLE;
        data.hItem = item;
        data.cChildren = 0;
        TreeView_SetItem(FHandle, &data);
    }
}

void TDirTree::Expanding(HTREEITEM item) {
    Fill(item);
}

void TDirTree::ShowRoot(const std::string& root) {
    TreeView_DeleteAllItems(FHandle);
    FPaths.clear();
    FFilled.clear();
    HTREEITEM top = NewItem(TVI_ROOT, root, root);
    Fill(top);
    TreeView_Expand(FHandle, top, TVE_EXPAND);
    TreeView_SelectItem(FHandle, top);
}

std::string TDirTree::ShowDirectory(const std::string& path) {
    const std::string shown = ExistingDirectory(path);
    const std::string root = RootOf(shown);
    TreeView_DeleteAllItems(FHandle);
    FPaths.clear();
    FFilled.clear();
    HTREEITEM item = NewItem(TVI_ROOT, root, root);
    // For a chosen directory two levels below root, this runs twice: fill the root and find or add
    // the first name, then do the same one level down.
    for (const std::string& name : NamesBelow(root, shown)) {
        Fill(item);
        // Built from the item's stored path the same way Fill builds its children's, so the
        // comparison below matches a listed child.
        const std::string childPath = DirectoryPrefix(ItemDirectory(item)) + name;
        HTREEITEM child = nullptr;
        for (HTREEITEM at = TreeView_GetChild(FHandle, item); at != nullptr && child == nullptr;
             at = TreeView_GetNextSibling(FHandle, at)) {
            if (ItemDirectory(at) == childPath) {
                child = at;
            }
        }
        if (child == nullptr) {
            // Hidden directories are not listed but may lie on the way.
            child = NewItem(item, name, childPath);
        }
        // Each item is expanded after its child is found, so the branch stands open on the way
        // down.
        TreeView_Expand(FHandle, item, TVE_EXPAND);
        item = child;
    }
    // The directory opens on its own subdirectories.
    Fill(item);
    TreeView_Expand(FHandle, item, TVE_EXPAND);
    TreeView_SelectItem(FHandle, item);
    TreeView_EnsureVisible(FHandle, item);
    return root;
}
