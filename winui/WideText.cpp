/*
 * Converts between UTF-16 and byte strings; the code-page and path conversions go through UTF-8 in
 * between.
 */
#include "winui/WideText.h"

#include <windows.h>

#include "platform/CodePage.h"
#include "platform/PathText.h"

std::wstring WideOfUtf8(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    // The first call only measures the UTF-16 length and the second fills a string of exactly that
    // size; empty input returns early because a zero length makes the call fail.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8OfWide(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    // The same two-pass sizing in the other direction; for CP_UTF8 the default-character arguments
    // have to be null.
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::wstring WideOfCodePage(std::string_view bytes) {
    return WideOfUtf8(TCodePage::FromLocale().ToUtf8(bytes));
}

std::string CodePageOfWide(std::wstring_view wide) {
    return TCodePage::FromLocale().FromUtf8(Utf8OfWide(wide));
}

std::wstring WideOfPath(std::string_view path) {
    return WideOfUtf8(PathCodePage().ToUtf8(path));
}

std::string PathOfWide(std::wstring_view wide) {
    return PathCodePage().FromUtf8(Utf8OfWide(wide));
}
