#pragma once

#include <windows.h>

#include <string>

// The save dialog of the result list, SaveDialog1: Windows' own (GetSaveFileNameW), titled
// "搜索结果保存为", with the file types "Text files(*.txt)" and "All files(*.*)", the default
// extension "txt", a question before a file that exists is replaced, no read-only check box,
// resizable. It opens on the directory of the file chosen last (the current directory at
// first) and leaves the process's current directory where it was.
class TSaveDlg {
public:
    // The chosen file's path, as the core spells paths; empty when cancelled.
    std::string Execute(HWND owner);

private:
    std::wstring FDirectory;
};
