// Prints the text on Windows' clipboard as a program under Wine sees it, in UTF-8: the end-to-end
// tests wait until Wine has taken in the text they put on the X clipboard before they paste it.

#include <windows.h>

#include <cstdio>
#include <string>

int wmain() {
    std::string text;
    if (::OpenClipboard(nullptr)) {
        if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* wide = static_cast<const wchar_t*>(::GlobalLock(data))) {
                const int size =
                    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
                if (size > 1) {
                    text.resize(static_cast<std::size_t>(size));
                    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr,
                                          nullptr);
                    text.resize(static_cast<std::size_t>(size - 1));
                }
                ::GlobalUnlock(data);
            }
        }
        ::CloseClipboard();
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
