// The trust the program puts in its state and settings folders, in Windows' terms: the owner
// is the user (or the system's own accounts), and the access list lets no other account change
// them; in a folder others may add entries, as in a sticky folder, but never remove or replace
// them. The judgement is tested with the facts given; the walk on the folders Wine shows.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "platform/TrustedPath.h"
#include "platform/win32/Security.h"
#include "tests/common/TempDir.h"

namespace {

// Everyone's well-known SID, and an account SID that is neither the user's nor a system account's,
// so the judgement must count it as another account.
const std::string kEveryone = "S-1-1-0";
const std::string kStranger = "S-1-5-21-1111-2222-3333-1001";
// Read and execute together; the "others may read" case uses it to show that reading by others
// does not stop trust.
constexpr ACCESS_MASK kRead = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;

// The third field marks the entry as allowing, which is why the denying case below spells out
// false there; inheritOnly marks an entry that applies only to what is made inside.
TAccessEntry Allow(const std::string& sid, ACCESS_MASK mask, bool inheritOnly = false) {
    return {sid, mask, true, inheritOnly};
}

// Gives path an access list that also lets others (Everyone) do what mask says.
bool GrantEveryone(const std::string& path, ACCESS_MASK mask) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    wchar_t sddl[256];
    // SDDL for a protected list ("D:P") that gives full access to SYSTEM ("SY") and to the user,
    // whose SID is put in as text, and gives mask, written in hex, to Everyone ("WD").
    std::swprintf(sddl, 256, L"D:P(A;;FA;;;SY)(A;;FA;;;%ls)(A;;0x%lx;;;WD)",
                  FsPath(UserSidText()).wstring().c_str(), static_cast<unsigned long>(mask));
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor,
                                                                nullptr)) {
        return false;
    }
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    // The list points into descriptor, so descriptor is freed only after SetNamedSecurityInfoW has
    // applied it.
    PACL dacl = nullptr;
    ::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    // PROTECTED_DACL_SECURITY_INFORMATION keeps the parent's inheritable entries out, so the
    // object ends up with just the three entries above.
    const DWORD error = ::SetNamedSecurityInfoW(
        const_cast<wchar_t*>(FsPath(path).wstring().c_str()), SE_FILE_OBJECT,
        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl,
        nullptr);
    ::LocalFree(descriptor);
    return error == ERROR_SUCCESS;
}

} // namespace

// Distrust is judged on facts built by hand, with no file behind them, so each case changes
// exactly one owner or entry.
TEST(TrustedPathWindows, OwnersAndAccessListsThatMayBeTrusted) {
    const std::string user = UserSidText();
    ASSERT_FALSE(user.empty());
    // The baseline every case starts from: full access for SYSTEM, Administrators and the user,
    // which on its own is trusted.
    const std::vector<TAccessEntry> own = {Allow("S-1-5-18", FILE_ALL_ACCESS),
                                           Allow("S-1-5-32-544", FILE_ALL_ACCESS),
                                           Allow(user, FILE_ALL_ACCESS)};
    // Takes the list by value and appends it to a copy of own, so the cases never share or change
    // one another's entries.
    auto with = [&](std::vector<TAccessEntry> more) {
        std::vector<TAccessEntry> entries = own;
        entries.insert(entries.end(), more.begin(), more.end());
        return entries;
    };
    // Facts are {owner, whether an access list exists, entries}. Directory matters because
    // FILE_DELETE_CHILD and the add-entry rights only mean something for a folder.
    const struct {
        const char* Name;
        TSecurityFacts Facts;
        bool Directory;
        bool Trusted;
    } cases[] = {
        {"the user's own", {user, true, own}, true, true},
        {"the system's", {"S-1-5-18", true, own}, true, true},
        {"the Administrators'", {"S-1-5-32-544", true, own}, false, true},
        {"TrustedInstaller's",
         {"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", true, own},
         true,
         true},
        {"another user's", {kStranger, true, own}, true, false},
        {"no access list at all", {user, false, {}}, false, false},
        {"others may read", {user, true, with({Allow(kEveryone, kRead)})}, false, true},
        {"others may write the file",
         {user, true, with({Allow(kEveryone, FILE_WRITE_DATA)})},
         false,
         false},
        {"others may change its attributes",
         {user, true, with({Allow(kStranger, FILE_WRITE_ATTRIBUTES)})},
         false,
         false},
        {"others may remove entries of the folder",
         {user, true, with({Allow(kEveryone, FILE_DELETE_CHILD)})},
         true,
         false},
        {"others may change who may use it",
         {user, true, with({Allow(kStranger, WRITE_DAC)})},
         true,
         false},
        {"others may do anything",
         {user, true, with({Allow(kEveryone, GENERIC_ALL)})},
         true,
         false},
        {"others may add entries to the folder, as to a sticky one",
         {user, true, with({Allow("S-1-5-11", FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY)})},
         true,
         true},
        {"what others may do only in what is made inside",
         {user, true, with({Allow(kEveryone, GENERIC_ALL, true)})},
         true,
         true},
        {"whoever makes something inside",
         {user, true, with({Allow("S-1-3-0", GENERIC_ALL)})},
         true,
         true},
        {"a denying entry",
         {user, true, with({{kEveryone, FILE_ALL_ACCESS, false, false}})},
         false,
         true},
    };
    for (const auto& c : cases) {
        // Distrust answers an empty text when it trusts and a reason when it does not; the reason
        // is printed when a case disagrees.
        EXPECT_EQ(Distrust(c.Facts, user, c.Directory).empty(), c.Trusted)
            << c.Name << ": " << Distrust(c.Facts, user, c.Directory);
    }
}

TEST(TrustedPathWindows, MissingFoldersAreMadeForTheUserAlone) {
    TTempDir dir;
    TFileHandle made;
    TTrustRefusal refusal;
    // With create set, both the missing "state" and "zeroraz" are made, not just the last one.
    ASSERT_TRUE(OpenTrustedDirectory(dir / "state/zeroraz", true, made, refusal)) << refusal.Text();
    EXPECT_TRUE(made.Valid());
    // Each level is checked, and every entry must be the user's or a system SID, so nothing was
    // inherited from the temporary folder above.
    for (const std::string& path : {dir / "state", dir / "state/zeroraz"}) {
        const HANDLE folder = ::CreateFileW(FsPath(path).wstring().c_str(), READ_CONTROL,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        ASSERT_NE(folder, INVALID_HANDLE_VALUE) << path;
        TSecurityFacts facts;
        ASSERT_TRUE(SecurityFactsOf(folder, facts));
        ::CloseHandle(folder);
        EXPECT_EQ(Distrust(facts, UserSidText(), true), "") << path;
        for (const TAccessEntry& entry : facts.Entries) {
            EXPECT_TRUE(entry.Sid == UserSidText() || IsSystemSid(entry.Sid)) << entry.Sid;
        }
    }
    // Without create, an existing trusted folder opens, while a missing one fails with Missing set
    // rather than a reason.
    TFileHandle again;
    EXPECT_TRUE(OpenTrustedDirectory(dir / "state/zeroraz", false, again, refusal));
    EXPECT_FALSE(OpenTrustedDirectory(dir / "missing", false, again, refusal));
    EXPECT_TRUE(refusal.Missing);
}

TEST(TrustedPathWindows, AFolderOrAFileOthersMayChangeIsRefused) {
    TTempDir dir;
    const std::string file = dir.Write("state/zeroraz/index.txt", "x");
    TTrustedEntry entry;
    TTrustRefusal refusal;
    ASSERT_TRUE(FindTrustedEntry(file, entry, refusal)) << refusal.Text();
    EXPECT_TRUE(entry.Exists);
    EXPECT_EQ(entry.Name, "index.txt");
    ASSERT_TRUE(FindTrustedEntry(dir / "state/zeroraz/missing.txt", entry, refusal));
    EXPECT_FALSE(entry.Exists);

    // Once Everyone may write the file, the entry at the end is refused and the refusal names the
    // file itself.
    ASSERT_TRUE(GrantEveryone(file, FILE_GENERIC_WRITE));
    EXPECT_FALSE(FindTrustedEntry(file, entry, refusal));
    EXPECT_EQ(refusal.Path, file);
    EXPECT_NE(refusal.Why.find("another account"), std::string::npos) << refusal.Why;

    // Everyone may now do anything to "state", so opening the child below it is refused at
    // "state", the first untrusted step on the way.
    ASSERT_TRUE(GrantEveryone(dir / "state", FILE_ALL_ACCESS));
    TFileHandle folder;
    EXPECT_FALSE(OpenTrustedDirectory(dir / "state/zeroraz", false, folder, refusal));
    EXPECT_EQ(refusal.Path, dir / "state");
}
