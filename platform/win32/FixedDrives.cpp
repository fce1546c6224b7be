#include "platform/FixedDrives.h"

#include "platform/win32/Native.h"

std::vector<std::string> FixedDriveRoots() {
    std::vector<std::string> roots;
    wchar_t buffer[512];
    const DWORD size = ::GetLogicalDriveStringsW(512, buffer);
    if (size == 0 || size > 512) {
        return roots;
    }
    for (const wchar_t* drive = buffer; drive < buffer + size && *drive != L'\0';
         drive += wcslen(drive) + 1) {
        // Asked with the root as listed ("C:\"), walked as letter and colon.
        if (::GetDriveTypeW(drive) == DRIVE_FIXED) {
            roots.push_back(Utf8Text(std::wstring_view(drive).substr(0, 2)));
        }
    }
    return roots;
}
