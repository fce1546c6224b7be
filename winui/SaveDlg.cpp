/*
 * Runs the system's save dialog for the result list and remembers the directory of each chosen
 * file, so the next call opens there; a cancel or a failed dialog yields an empty path.
 */
#include "winui/SaveDlg.h"

#include <commdlg.h>

#include "winui/WideText.h"

std::string TSaveDlg::Execute(HWND owner) {
    // Long paths too: the buffer holds what Windows' longest path takes.
    std::wstring file(32768, L'\0');
    static const wchar_t kFilter[] = L"Text files(*.txt)\0*.txt\0All files(*.*)\0*.*\0";
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = kFilter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = FDirectory.empty() ? nullptr : FDirectory.c_str();
    dialog.lpstrTitle = L"搜索结果保存为";
    dialog.lpstrDefExt = L"txt";
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER |
                   OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (!::GetSaveFileNameW(&dialog)) {
        return {};
    }
    // The dialog writes a NUL-terminated path into the zero-filled buffer, and cutting at the
    // first NUL drops the unused zeros.
    file.resize(wcslen(file.c_str()));
    if (dialog.nFileOffset > 0 && dialog.nFileOffset <= file.size()) {
        FDirectory = file.substr(0, dialog.nFileOffset);
    }
    return PathOfWide(file);
}
