/*
 * Shows a path's bytes as wide text. On reading, it gives back the original bytes for as much of
 * the text as still matches their conversion, and converts only the remainder.
 */
#include "winui/PathEdit.h"

#include <string_view>

#include "platform/CodePage.h"
#include "platform/PathText.h"
#include "winui/WideText.h"

std::wstring WindowText(HWND window) {
    // Leaves room for the terminating null; the string is then cut to the count actually copied,
    // which is 0 for an empty window.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

void TPathEdit::SetBytes(const std::string& bytes) {
    FBytes = bytes;
    ::SetWindowTextW(FHandle, WideOfPath(bytes).c_str());
}

std::string TPathEdit::Bytes() const {
    const std::wstring current = WindowText(FHandle);
    const std::string_view bytes = FBytes;
    const TCodePage& codePage = PathCodePage();
    // Character by character, as long as the text still shows what the bytes showed.
    std::size_t kept = 0;
    std::size_t shown = 0;
    // Each piece runs from kept to the next position where MayBeginMatch holds. If nothing was
    // edited, every piece matches, shown reaches the text's end and the bytes come back unchanged.
    while (kept < bytes.size()) {
        std::size_t end = kept + 1;
        while (end < bytes.size() && !codePage.MayBeginMatch(bytes, end)) {
            ++end;
        }
        const std::wstring piece = WideOfPath(bytes.substr(kept, end - kept));
        if (current.compare(shown, piece.size(), piece) != 0) {
            break;
        }
        shown += piece.size();
        kept = end;
    }
    return std::string(bytes.substr(0, kept)) +
           PathOfWide(std::wstring_view(current).substr(shown));
}
