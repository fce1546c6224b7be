/*
 * Fills a tree widget lazily from the disk. Each item keeps its directory's path bytes under
 * kPathRole and, once listed, a flag under kFilledRole, so FillChildren reads each directory at
 * most once. Expanding an item lists it inside Guarded, with FDialogs. ShowDirectory rebuilds the
 * tree from the path's mount point, then walks down the names below it, listing and opening each
 * level on the way.
 */
#include "widgets/DirTree.h"

#include <vector>

#include <QByteArray>

#include "platform/Directories.h"
#include "platform/DirectoryListing.h"
#include "platform/PathText.h"
#include "widgets/CodePageText.h"
#include "widgets/Dialogs.h"
#include "widgets/Guard.h"
#include "widgets/MountPoints.h"

namespace {
constexpr int kPathRole = Qt::UserRole;
constexpr int kFilledRole = Qt::UserRole + 1;

// The nearest directory at or above path (clean, absolute) that exists.
std::string ExistingDirectory(std::string path) {
    // The loop stops at "/", so a path none of whose directories exist ends at the root.
    while (!IsDirectory(path) && path != "/") {
        path = ParentDirectory(path);
    }
    return path;
}

// The names of the directories from root down to path, which lies at or below root.
std::vector<std::string> NamesBelow(const std::string& root, const std::string& path) {
    std::vector<std::string> names;
    const std::string prefix = DirectoryPrefix(root);
    // A path equal to the root's prefix or lying outside it yields no names, and ShowDirectory
    // then stays on the top item. For example, a prefix "/mnt/" and the path "/mnt/a/b" give "a"
    // and then "b".
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) {
        return names;
    }
    for (std::size_t begin = prefix.size(); begin < path.size();) {
        std::size_t end = path.find('/', begin);
        if (end == std::string::npos) {
            end = path.size();
        }
        names.push_back(path.substr(begin, end - begin));
        // A trailing '/' adds no empty name, because begin then reaches path.size() and the loop
        // ends.
        begin = end + 1;
    }
    return names;
}
} // namespace

TDirTree::TDirTree(TDialogs& dialogs, const TCodePage& codePage, QWidget* parent)
    : QTreeWidget(parent), FDialogs(dialogs), FCodePage(codePage) {
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        Guarded(FDialogs, this, [&] { FillChildren(item); });
    });
}

std::string TDirTree::ItemDirectory(const QTreeWidgetItem* item) {
    // Paths are stored as a QByteArray rather than a QString, so bytes the code page cannot show
    // come back unchanged.
    return item->data(0, kPathRole).toByteArray().toStdString();
}

std::string TDirTree::CurrentDirectory() const {
    const QTreeWidgetItem* item = currentItem();
    return item != nullptr ? ItemDirectory(item) : std::string();
}

void TDirTree::ShowMount(const std::string& root) {
    clear();
    QTreeWidgetItem* top = NewDirItem(root, root);
    addTopLevelItem(top);
    // The top item is listed before it is expanded, so the itemExpanded handler finds it filled
    // and does not list it a second time.
    FillChildren(top);
    top->setExpanded(true);
}

std::string TDirTree::ShowDirectory(const std::string& path) {
    const std::string existing = ExistingDirectory(path);
    // Symbolic links on the way are resolved so that the path descends from its mount point.
    std::string shown = CanonicalPath(existing);
    // An empty answer from CanonicalPath falls back to the existing path as it is.
    if (shown.empty()) {
        shown = existing;
    }
    const std::string root = MountPointOf(shown);
    ShowMount(root);

    // ShowMount has just left exactly one top-level item, the root.
    QTreeWidgetItem* item = topLevelItem(0);
    for (const std::string& name : NamesBelow(root, shown)) {
        // Each level is listed before its children are searched, so a directory is added by hand
        // only when the listing leaves it out.
        FillChildren(item);
        const std::string childPath = DirectoryPrefix(ItemDirectory(item)) + name;
        QTreeWidgetItem* child = nullptr;
        for (int i = 0; i < item->childCount() && child == nullptr; ++i) {
            if (ItemDirectory(item->child(i)) == childPath) {
                child = item->child(i);
            }
        }
        if (child == nullptr) {
            // Hidden directories are not listed but may lie on the way.
            child = NewDirItem(name, childPath);
            item->addChild(child);
        }
        // Expanding an item that is already filled runs FillChildren, which returns at once.
        item->setExpanded(true);
        item = child;
    }
    // The directory opens on its own subdirectories.
    FillChildren(item);
    item->setExpanded(true);
    setCurrentItem(item);
    scrollToItem(item, QAbstractItemView::PositionAtCenter);
    return root;
}

QTreeWidgetItem* TDirTree::NewDirItem(const std::string& name, const std::string& path) const {
    auto* item = new QTreeWidgetItem(QStringList{FromCodePage(name, FCodePage)});
    item->setData(0, kPathRole, QByteArray::fromStdString(path));
    // ShowIndicator shows an expand arrow before the directory has been listed, because whether it
    // has subdirectories is not known until then.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

void TDirTree::FillChildren(QTreeWidgetItem* item) {
    if (item->data(0, kFilledRole).toBool()) {
        return;
    }
    // The flag is set before the listing, so a listing that throws leaves it set, and the item is
    // not listed again.
    item->setData(0, kFilledRole, true);
    const std::string path = ItemDirectory(item);
    for (const std::string& name : ListDirectory(path).Directories) {
        item->addChild(NewDirItem(name, DirectoryPrefix(path) + name));
    }
    // Once the item is listed, its arrow stays only if subdirectories were found.
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}
