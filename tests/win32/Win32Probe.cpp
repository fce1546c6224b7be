// A second process for the Win32 tests, started by them (TProbe) or by ctest:
//   win32_probe check-arguments ARGUMENT...   status 0 when wmain got exactly kExpected
//   win32_probe hold PATH ACCESS SHARE         opens PATH (ACCESS, SHARE: letters of r, w, d),
//                                              writes "held" and waits for its input to end
//   win32_probe lock PATH                      locks the first 16 bytes of PATH for itself,
//                                              writes "locked" and waits for its input to end
//   win32_probe wait-for-control-event         writes "ready", then waits up to 30 s for a
//                                              console control event; its status is the
//                                              event's number plus 10, or 1 when none came
// A failure writes "failed N" (GetLastError) instead.
#include <string>
#include <string_view>

#include <windows.h>

namespace {

const wchar_t* const kExpected[] = {L"中文", L"網頁 空格.html", L"ä€", L"quote\"back\\"};

void Write(std::string_view text) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                &written, nullptr);
}

void WriteWide(std::wstring_view text) {
    std::string utf8(text.size() * 4, '\0');
    utf8.resize(static_cast<size_t>(
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(),
                              static_cast<int>(utf8.size()), nullptr, nullptr)));
    Write(utf8);
}

int Failed() {
    Write("failed " + std::to_string(::GetLastError()) + "\n");
    return 1;
}

void WaitForInputToEnd() {
    char buffer[64];
    DWORD got = 0;
    while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) &&
           got > 0) {
    }
}

DWORD Letters(std::wstring_view letters, DWORD r, DWORD w, DWORD d) {
    DWORD flags = 0;
    for (const wchar_t letter : letters) {
        flags |= letter == L'r' ? r : letter == L'w' ? w : letter == L'd' ? d : 0;
    }
    return flags;
}

int CheckArguments(int count, wchar_t** arguments) {
    bool same = count == static_cast<int>(std::size(kExpected));
    for (int i = 0; i < count; ++i) {
        WriteWide(arguments[i]);
        Write("\n");
        same = same && std::wstring_view(arguments[i]) == kExpected[i];
    }
    return same ? 0 : 1;
}

HANDLE gControlEvent = nullptr;
DWORD gControlEventType = 0;

BOOL WINAPI OnControlEvent(DWORD type) {
    gControlEventType = type;
    ::SetEvent(gControlEvent);
    return TRUE;
}

int WaitForControlEvent() {
    gControlEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!::SetConsoleCtrlHandler(OnControlEvent, TRUE)) {
        return Failed();
    }
    Write("ready\n");
    if (::WaitForSingleObject(gControlEvent, 30000) != WAIT_OBJECT_0) {
        return 1;
    }
    return static_cast<int>(gControlEventType) + 10;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring_view mode = argc > 1 ? argv[1] : L"";
    if (mode == L"check-arguments") {
        return CheckArguments(argc - 2, argv + 2);
    }
    if (mode == L"hold" && argc == 5) {
        const HANDLE file =
            ::CreateFileW(argv[2], Letters(argv[3], GENERIC_READ, GENERIC_WRITE, DELETE),
                          Letters(argv[4], FILE_SHARE_READ, FILE_SHARE_WRITE, FILE_SHARE_DELETE),
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return Failed();
        }
        Write("held\n");
        WaitForInputToEnd();
        ::CloseHandle(file);
        return 0;
    }
    if (mode == L"lock" && argc == 3) {
        const HANDLE file =
            ::CreateFileW(argv[2], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        OVERLAPPED at{};
        if (file == INVALID_HANDLE_VALUE ||
            !::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 16, 0,
                          &at)) {
            return Failed();
        }
        Write("locked\n");
        WaitForInputToEnd();
        ::CloseHandle(file);
        return 0;
    }
    if (mode == L"wait-for-control-event") {
        return WaitForControlEvent();
    }
    Write("usage: win32_probe check-arguments ARGUMENT... | hold PATH ACCESS SHARE | lock PATH | "
          "wait-for-control-event\n");
    return 2;
}
