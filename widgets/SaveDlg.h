#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QDialog>
#include <QString>

class QComboBox;
class QPushButton;
class QShowEvent;
class QTreeWidgetItem;
class TCodePage;
class TDialogs;
class TDirTree;
class TDriveList;
class TFileList;
class TPathEdit;

// The save dialog: a file name typed or picked from the files of the directory shown, the
// directory tree, the file types and the mounted filesystems, built from the directory
// chooser's pieces. Paths are bytes as on disk: names are listed from the disk and shown
// through the code page ("?" for what it cannot show, and still working); typed text goes
// into the code page. The dialog can be resized and has no read-only check box; it adds the
// default extension to a name that has none, and asks before a file that exists is replaced.
class TSaveDlg : public QDialog {
    Q_OBJECT

public:
    // dialogs asks whether an existing file is to be replaced.
    explicit TSaveDlg(TDialogs& dialogs, QWidget* parent = nullptr);
    TSaveDlg(TDialogs& dialogs, const TCodePage& codePage, QWidget* parent = nullptr);

    // The file types, as "description|patterns|description|patterns..."; patterns are
    // separated by ";" and "*.*" matches every name. The first type is chosen.
    void SetFilter(const QString& filter);
    // The extension (without its dot) given to a name that has none; none when empty.
    void SetDefaultExt(const std::string& extension);

    // Shows the dialog modally on directory (the current directory when empty, or when it
    // is missing, its nearest existing parent). Answers true once a file has been chosen.
    bool Execute(const std::string& directory);
    // The file chosen by the last confirmation: an absolute, clean path.
    const std::string& FileName() const { return FFileName; }

    // Moves the dialog to directory, as Execute opens on it.
    void SetDirectory(const std::string& directory);
    // The directory selected in the tree.
    std::string CurrentDirectory() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SaveButtonClick();
    void ShowFiles();
    bool Wanted(const std::string& name) const;

    TDialogs& FDialogs;
    const TCodePage& FCodePage;
    TPathEdit* FFileNameEdit;
    TDirTree* FDirList;
    TFileList* FFileList;
    QComboBox* FFileTypeList;
    TDriveList* FDriveList;
    QPushButton* FSaveButton;
    QPushButton* FCancelButton;
    // The patterns of each file type, in the order of the type list.
    std::vector<std::vector<std::string>> FPatterns;
    std::string FDefaultExt;
    std::string FFileName;
};
