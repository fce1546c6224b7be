#include "platform/ProgramPaths.h"

#include <shlobj.h>

#include "platform/PathText.h"
#include "platform/win32/Native.h"

namespace {

// The variable's value, as UTF-8; empty when it is not set.
std::string Variable(const wchar_t* name) {
    std::wstring value(256, L'\0');
    for (;;) {
        const DWORD size =
            ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (size == 0) {
            return {};
        }
        if (size < value.size()) {
            value.resize(size);
            return Utf8Text(value);
        }
        value.resize(size);
    }
}

// The folder $variable names when it holds an absolute path, else the system's known folder.
std::string UserFolder(const wchar_t* variable, const KNOWNFOLDERID& known) {
    const std::string named = Variable(variable);
    if (IsAbsolutePath(named)) {
        return WithoutTrailingSlashes(named);
    }
    wchar_t* path = nullptr;
    std::string folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(known, KF_FLAG_DONT_VERIFY, nullptr, &path))) {
        folder = WithoutTrailingSlashes(Utf8Text(path));
    }
    ::CoTaskMemFree(path);
    return folder;
}

} // namespace

std::string ProgramFilePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (size == 0) {
            return {};
        }
        if (size < path.size()) {
            path.resize(size);
            return ProgramPath(path);
        }
        path.resize(path.size() * 2);
    }
}

// The settings file lies in the user's roaming application data (the Windows directory of
// old cannot be written without an administrator's rights).
std::string ConfigurationDirectory() {
    return UserFolder(L"APPDATA", FOLDERID_RoamingAppData);
}

std::string StateDirectory() {
    return UserFolder(L"LOCALAPPDATA", FOLDERID_LocalAppData);
}

const char* StateDirectoryVariable() {
    return "LOCALAPPDATA";
}
