#pragma once

#include <string>

#include <QTreeWidget>

class TCodePage;
class TDialogs;

// The directory tree of the directory chooser and the save dialog: one mounted filesystem
// from its root down, each directory listed from the disk when it first opens. Directories
// are the bytes of their paths; their names are shown through the code page, so a name the
// code page cannot show appears with "?" and still leads to its directory.
class TDirTree : public QTreeWidget {
    Q_OBJECT

public:
    // dialogs shows a failure to list a directory that is opened.
    TDirTree(TDialogs& dialogs, const TCodePage& codePage, QWidget* parent = nullptr);

    // Shows the filesystem mounted at root, its root open.
    void ShowMount(const std::string& root);
    // Shows the nearest existing directory at or above path (clean, absolute), selected and
    // open, in the tree of its filesystem; answers that filesystem's root.
    std::string ShowDirectory(const std::string& path);
    // The directory selected; empty when none is.
    std::string CurrentDirectory() const;
    // The directory of an item of the tree.
    static std::string ItemDirectory(const QTreeWidgetItem* item);

private:
    void FillChildren(QTreeWidgetItem* item);
    QTreeWidgetItem* NewDirItem(const std::string& name, const std::string& path) const;

    TDialogs& FDialogs;
    const TCodePage& FCodePage;
};
