#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <windows.h>

// What the Win32 tests share: a handle that closes itself, a fresh directory per test, the
// code page ctest registered the test for, and the probe program they start as a second process.

// A handle closed when it goes out of scope; Valid() for both of Windows' "no handle" values.
class THandle {
public:
    THandle() = default;
    explicit THandle(HANDLE handle) : FHandle(handle) {}
    ~THandle() { Close(); }
    THandle(THandle&& other) noexcept : FHandle(std::exchange(other.FHandle, nullptr)) {}
    THandle& operator=(THandle&& other) noexcept {
        if (this != &other) {
            Close();
            FHandle = std::exchange(other.FHandle, nullptr);
        }
        return *this;
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;

    HANDLE Get() const { return FHandle; }
    bool Valid() const { return FHandle != nullptr && FHandle != INVALID_HANDLE_VALUE; }
    void Close() {
        if (Valid()) {
            ::CloseHandle(FHandle);
        }
        FHandle = nullptr;
    }

private:
    HANDLE FHandle = nullptr;
};

// The code page the test was registered to run in (ZR_TEST_CODE_PAGE: 936 or 1252), 0 if none.
inline UINT RegisteredCodePage() {
    const char* value = std::getenv("ZR_TEST_CODE_PAGE");
    return value == nullptr ? 0 : static_cast<UINT>(std::strtoul(value, nullptr, 10));
}

// Wine's ntdll exports wine_get_version; Windows' does not.
inline bool RunsUnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

inline std::wstring ToWide(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                          size);
    return wide;
}

inline std::string ToUtf8(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                          nullptr, nullptr);
    return utf8;
}

// A path in the form that lifts MAX_PATH: \\?\C:\...
inline std::wstring LongForm(const std::wstring& path) {
    return path.starts_with(L"\\\\?\\") ? path : L"\\\\?\\" + path;
}

// Removes a file or a directory with everything below it, however long its path, read-only
// entries included.
inline void RemoveTree(const std::wstring& path) {
    const std::wstring longPath = LongForm(path);
    const DWORD attributes = ::GetFileAttributesW(longPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        ::SetFileAttributesW(longPath.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW entry;
        const HANDLE find = ::FindFirstFileExW((longPath + L"\\*").c_str(), FindExInfoBasic, &entry,
                                               FindExSearchNameMatch, nullptr, 0);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = entry.cFileName;
                if (name != L"." && name != L"..") {
                    RemoveTree(path + L"\\" + name);
                }
            } while (::FindNextFileW(find, &entry));
            ::FindClose(find);
        }
        ::RemoveDirectoryW(longPath.c_str());
    } else {
        ::DeleteFileW(longPath.c_str());
    }
}

// A fresh directory below %TEMP% for one test, removed with everything in it afterwards.
class TTempDirW {
public:
    explicit TTempDirW(const std::wstring& parent = TempPath()) {
        static unsigned counter = 0;
        for (;;) {
            FPath = parent + L"zeroraz-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                    std::to_wstring(++counter);
            if (::CreateDirectoryW(FPath.c_str(), nullptr)) {
                break;
            }
            if (::GetLastError() != ERROR_ALREADY_EXISTS) {
                throw std::runtime_error("cannot make a temporary directory");
            }
        }
    }
    ~TTempDirW() { RemoveTree(FPath); }
    TTempDirW(const TTempDirW&) = delete;
    TTempDirW& operator=(const TTempDirW&) = delete;

    const std::wstring& Path() const { return FPath; }
    std::wstring operator/(std::wstring_view name) const {
        return FPath + L"\\" + std::wstring(name);
    }

    // Writes bytes to a new file of the directory; answers its path.
    std::wstring Write(std::wstring_view name, std::string_view bytes) const {
        const std::wstring path = *this / name;
        THandle file(::CreateFileW(LongForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        if (!file.Valid() || !::WriteFile(file.Get(), bytes.data(),
                                          static_cast<DWORD>(bytes.size()), &written, nullptr)) {
            throw std::runtime_error("cannot write " + ToUtf8(path));
        }
        return path;
    }

    static std::wstring TempPath() {
        wchar_t buffer[MAX_PATH + 1];
        const DWORD size = ::GetTempPathW(MAX_PATH + 1, buffer);
        return std::wstring(buffer, size);
    }

private:
    std::wstring FPath;
};

// Every byte of a file, or an empty string when it cannot be read.
inline std::string ReadFileBytes(const std::wstring& path) {
    THandle file(::CreateFileW(LongForm(path).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (file.Valid() && ::ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr) &&
           got > 0) {
        bytes.append(buffer, got);
    }
    return bytes;
}

// The probe program (win32_probe.exe beside the test program) run as a second process, its
// standard input and output through pipes: it answers one line when ready, and ends when its
// input does.
class TProbe {
public:
    explicit TProbe(const std::vector<std::wstring>& arguments);
    ~TProbe();
    TProbe(const TProbe&) = delete;
    TProbe& operator=(const TProbe&) = delete;

    // The next line the probe wrote, without its end; empty when it ended first.
    std::string ReadLine();
    // Ends the probe's input and answers its exit status.
    DWORD Finish();

private:
    THandle FProcess;
    THandle FInput;
    THandle FOutput;
    bool FFinished = false;
    DWORD FStatus = 0;
};

// A command line that hands each argument to wmain as it is (the C runtime's quoting rules).
std::wstring QuoteArguments(const std::vector<std::wstring>& arguments);
// The path of win32_probe.exe, beside the running test program.
std::wstring ProbePath();
