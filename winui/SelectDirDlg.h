#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "winui/DirTree.h"
#include "winui/PathEdit.h"

class TFonts;

// The directory chooser "选择目录", as the Linux window has it, in Windows' controls: an
// editable directory name, the directory tree, the files of the directory shown, the drive
// list, and "网络[&t]...", which opens Windows' network connection dialog (a drive mapped there
// joins the list), where the system offers that dialog. A typed directory that does not exist is created, with its parents, once the
// user has agreed to it ("指定的目录不存在. 创建吗?"); "否" keeps the chooser open.
class TSelectDirDlg {
public:
    TSelectDirDlg() = default;
    TSelectDirDlg(const TSelectDirDlg&) = delete;
    TSelectDirDlg& operator=(const TSelectDirDlg&) = delete;
    ~TSelectDirDlg();

    // Shows the chooser modally in front of owner, on directory (the current directory when
    // empty). On confirmation, creates the chosen directory if it is missing, stores it in
    // directory (absolute, without a trailing separator: a drive's root as "C:") and answers
    // true; false when cancelled. Throws Exception("Unable to create directory") for an empty
    // text or a failed creation.
    bool Execute(HWND owner, std::string& directory);

    INT_PTR DialogProc(HWND dialog, UINT message, WPARAM w, LPARAM l);

private:
    void Create(HWND dialog);
    void LayOut(UINT dpi);
    void SetDirectory(const std::string& directory);
    std::string CurrentDirectory() const;
    void FillDrives(const std::string& selected);
    void ShowFiles(const std::string& directory);
    void OKButtonClick();
    void DriveListChange();
    void NetworkButtonClick();
    LRESULT Notify(const NMHDR& notice);

    HWND FHandle = nullptr;
    std::string FStart;
    std::string FChosen;
    bool FConfirmed = false;
    TPathEdit FDirEdit;
    TDirTree FDirList;
    HWND FFileList = nullptr;
    HWND FDriveList = nullptr;
    HWND FNetworkButton = nullptr;
    std::vector<std::string> FRoots;
    std::unique_ptr<TFonts> FFonts;
};
