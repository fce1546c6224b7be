/*
 * Maps the program's own error codes to Windows error codes and turns an error into a single line
 * of the system's message text. ErrorOf stores both the portable code and its Windows number. Text
 * prefers the stored Windows number and uses the mapping only when that number is zero.
 */
#include "platform/SystemError.h"

#include "platform/win32/Native.h"

namespace {

// A Windows error code for each of the program's own, for its message.
DWORD NativeOf(TErrorCode code) {
    switch (code) {
    case TErrorCode::None:
        return ERROR_SUCCESS;
    case TErrorCode::NotFound:
        return ERROR_FILE_NOT_FOUND;
    case TErrorCode::AccessDenied:
        return ERROR_ACCESS_DENIED;
    case TErrorCode::NotPermitted:
        return ERROR_PRIVILEGE_NOT_HELD;
    case TErrorCode::ReadOnlyFilesystem:
        return ERROR_WRITE_PROTECT;
    case TErrorCode::NoSpace:
        return ERROR_DISK_FULL;
    case TErrorCode::FileTooLarge:
        return ERROR_FILE_TOO_LARGE;
    case TErrorCode::TooManyLinks:
        return ERROR_CANT_RESOLVE_FILENAME;
    case TErrorCode::NotDirectory:
        return ERROR_DIRECTORY;
    case TErrorCode::IsDirectory:
        return ERROR_DIRECTORY_NOT_SUPPORTED;
    case TErrorCode::Exists:
        return ERROR_FILE_EXISTS;
    case TErrorCode::NameTooLong:
        return ERROR_FILENAME_EXCED_RANGE;
    case TErrorCode::NotSupported:
        return ERROR_NOT_SUPPORTED;
    case TErrorCode::NoData:
        return ERROR_HANDLE_EOF;
    case TErrorCode::Other:
        break;
    }
    // Other, and any value the switch does not list, gives ERROR_IO_DEVICE, so these too get a
    // system message.
    return ERROR_IO_DEVICE;
}

} // namespace

TSystemError LastError() {
    // Read at once, before any other call can overwrite the thread's last error.
    return Win32Error(::GetLastError());
}

TSystemError ErrorOf(TErrorCode code) {
    return {code, static_cast<int>(NativeOf(code))};
}

std::string TSystemError::Text() const {
    // A stored number of zero counts as none recorded, so the portable code's mapping is used
    // instead.
    const DWORD error = Native != 0 ? static_cast<DWORD>(Native) : NativeOf(Code);
    wchar_t* buffer = nullptr;
    const DWORD size = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // Language 0 lets the system choose; when no message exists size is 0 and the text stays
    // empty.
    std::wstring text = size != 0 ? std::wstring(buffer, size) : std::wstring();
    ::LocalFree(buffer);
    // One line, without the full stop, as the messages it ends are written.
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                             text.back() == L'.')) {
        // Trailing line breaks, spaces and full stops are stripped, so a message ending in a full
        // stop and a line break becomes bare text.
        text.pop_back();
    }
    if (text.empty()) {
        // Example: a code with no message, such as 123456, gives "error 123456".
        return "error " + std::to_string(error);
    }
    return Utf8Text(text);
}
