// The trust check of the settings and journal folders in Windows' terms: owned by the user, and
// no account but the user and the system's own granted a right to change them. Wine builds
// these security descriptors from Linux's owner and permission bits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "tests/win32/Win32TestSupport.h"

namespace {

const char* const kSystem = "S-1-5-18";
const char* const kAdministrators = "S-1-5-32-544";

std::string SidText(PSID sid) {
    LPWSTR text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text)) {
        return "?";
    }
    const std::string result = ToUtf8(text);
    ::LocalFree(text);
    return result;
}

std::string CurrentUser() {
    HANDLE token = nullptr;
    ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token);
    alignas(TOKEN_USER) char buffer[256];
    DWORD size = 0;
    const BOOL got = ::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
    ::CloseHandle(token);
    return got ? SidText(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid) : "";
}

struct TSecurity {
    std::string Owner;
    std::set<std::string> Writers; // accounts an allowing entry grants a right to change it
    bool Denies = false;
};

// The owner, and who may change the file or folder, from the security descriptor of an open
// handle, as the port reads it.
TSecurity SecurityOf(const std::wstring& path) {
    TSecurity security;
    THandle file(::CreateFileW(path.c_str(), READ_CONTROL,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD error = ::GetSecurityInfo(file.Get(), SE_FILE_OBJECT,
                                          OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                          &owner, nullptr, &dacl, nullptr, &descriptor);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS)) << ToUtf8(path);
    if (error != ERROR_SUCCESS) {
        return security;
    }
    security.Owner = SidText(owner);
    const DWORD change = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                         FILE_WRITE_ATTRIBUTES | FILE_DELETE_CHILD | DELETE | WRITE_DAC |
                         WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
    for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        ::GetAce(dacl, i, reinterpret_cast<void**>(&header));
        if (header->AceType == ACCESS_ALLOWED_ACE_TYPE) {
            auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
            if (ace->Mask & change) {
                security.Writers.insert(SidText(&ace->SidStart));
            }
        } else if (header->AceType == ACCESS_DENIED_ACE_TYPE) {
            security.Denies = true;
        }
    }
    ::LocalFree(descriptor);
    return security;
}

std::wstring Folder(const wchar_t* variable) {
    wchar_t buffer[MAX_PATH];
    const DWORD size = ::GetEnvironmentVariableW(variable, buffer, MAX_PATH);
    return std::wstring(buffer, size);
}

// The Windows path, through Z:, of a fixture the Linux side made (MakeUnixFixtures.cmake).
std::wstring UnixFixture(const wchar_t* name) {
    const char* dir = std::getenv("ZR_TEST_UNIX_FIXTURES");
    std::wstring path = L"Z:" + ToWide(dir == nullptr ? "" : dir) + L"/" + name;
    for (wchar_t& c : path) {
        c = c == L'/' ? L'\\' : c;
    }
    return path;
}

} // namespace

TEST(Security, ApplicationDataFoldersAndTheirFilesAreTheUsers) {
    const std::string user = CurrentUser();
    ASSERT_FALSE(user.empty());
    for (const wchar_t* variable : {L"APPDATA", L"LOCALAPPDATA"}) {
        const std::wstring folder = Folder(variable);
        ASSERT_FALSE(folder.empty()) << ToUtf8(variable);
        TTempDirW dir(folder + L"\\");
        const std::wstring file = dir.Write(L"zeroraz.ini", "[Settings]\r\n");
        for (const std::wstring& path : {folder, dir.Path(), file}) {
            SCOPED_TRACE(ToUtf8(path));
            const TSecurity security = SecurityOf(path);
            EXPECT_EQ(security.Owner, user);
            EXPECT_EQ(security.Writers.count(user), 1u);
            for (const std::string& writer : security.Writers) {
                EXPECT_TRUE(writer == user || writer == kSystem || writer == kAdministrators)
                    << writer << " may change it";
            }
        }
    }
}

TEST(Security, LinuxPermissionsBecomeTheDaclUnderWine) {
    if (!RunsUnderWine()) {
        GTEST_SKIP() << "records how Wine maps Linux's permissions";
    }
    // Wine's user is S-1-5-21-0-0-0-1000 whatever the Linux user; the owner's bits go to it,
    // the others' bits to Everyone (S-1-1-0); the group's bits are left out.
    const std::string user = CurrentUser();
    EXPECT_EQ(user, "S-1-5-21-0-0-0-1000");
    const struct {
        const wchar_t* Fixture;
        std::set<std::string> Writers;
    } cases[] = {
        {L"open", {kSystem, user, "S-1-1-0"}},            // drwxrwxrwx
        {L"open\\page.html", {kSystem, user, "S-1-1-0"}}, // -rw-rw-rw-
        {L"private", {kSystem, user}},                    // drwx------
        {L"private\\page.html", {kSystem, user}},         // -rw-------
        {L"file.html", {kSystem, user}},                  // -rw-r--r--
    };
    for (const auto& c : cases) {
        const TSecurity security = SecurityOf(UnixFixture(c.Fixture));
        EXPECT_EQ(security.Owner, user) << ToUtf8(c.Fixture);
        EXPECT_EQ(security.Writers, c.Writers) << ToUtf8(c.Fixture);
    }
}
