#pragma once

#include <string>

#include <QDialog>

class QPushButton;
class QShowEvent;
class QTreeWidgetItem;
class TCodePage;
class TDialogs;
class TDirTree;
class TDriveList;
class TFileList;
class TPathEdit;

// The directory chooser: an editable directory name, the directory tree, the files of the
// directory shown, and the mounted filesystems to start from. A typed directory
// that does not exist is created, with its parents, once the user has agreed to it.
//
// Directories are the bytes of their paths, as on disk: the chooser lists them itself and
// shows their names through the code page, so a name the code page cannot show appears with
// "?" and still leads to its directory, also when the text after it is edited by hand. Typed
// text goes into the code page.
class TSelectDirDlg : public QDialog {
    Q_OBJECT

public:
    // dialogs asks whether a missing directory is to be created.
    explicit TSelectDirDlg(TDialogs& dialogs, QWidget* parent = nullptr);
    TSelectDirDlg(TDialogs& dialogs, const TCodePage& codePage, QWidget* parent = nullptr);

    // Shows the chooser modally on directory (the current directory when empty). On
    // confirmation, creates the chosen directory if it is missing, stores it in directory
    // (absolute, no trailing "/" except the root) and answers true; false when cancelled.
    // Throws Exception("Unable to create directory") for an empty text or a failed creation.
    bool Execute(std::string& directory);

    // Moves the chooser to directory, or to the process's current directory when empty; a
    // missing directory shows its nearest existing parent in the tree and its text in the
    // name field.
    void SetDirectory(const std::string& directory);
    // The directory selected in the tree.
    std::string CurrentDirectory() const;
    // The directory accepted by the last confirmation: absolute and clean; empty for an
    // empty text.
    const std::string& ChosenDirectory() const { return FChosen; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OKButtonClick();
    void DriveListChange(int index);
    void DirListCurrentChange(QTreeWidgetItem* current);

    TDialogs& FDialogs;
    TPathEdit* FDirEdit;
    TDirTree* FDirList;
    TFileList* FFileList;
    TDriveList* FDriveList;
    QPushButton* FOKButton;
    QPushButton* FCancelButton;
    std::string FChosen;
};
