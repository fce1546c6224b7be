/*
 * Reads who owns an open file or folder and its access entries through the Windows security API,
 * turns every identifier into text, and judges from those plain facts whether the object may be
 * trusted as the user's own. The process's user is read from its token once, on first use, and
 * kept for the process. SecurityFactsOf and OwnerOf fill facts from a handle, while Distrust,
 * IsSystemSid and MayFollowLink judge only strings and masks, so they work the same on facts built
 * by hand.
 */
#include "platform/win32/Security.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <vector>

namespace {

// Compared as exact text against what SidText produces.
constexpr const char* kSystemSids[] = {
    "S-1-5-18",                                                       // SYSTEM
    "S-1-5-32-544",                                                   // Administrators
    "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", // TrustedInstaller
};
// Entries for whoever makes something inside; they never apply to the object itself.
constexpr const char* kCreatorSids[] = {"S-1-3-0", "S-1-3-1", "S-1-3-4"};

// Empty for a null SID or a failed conversion; the system's buffer is freed once its text is
// copied.
std::string SidText(PSID sid) {
    wchar_t* text = nullptr;
    if (sid == nullptr || !::ConvertSidToStringSidW(sid, &text)) {
        return {};
    }
    std::string result = Utf8Text(text);
    ::LocalFree(text);
    return result;
}

// Sid points into the bytes held in Buffer; Text is its text form, empty when the token could not
// be read.
struct TUser {
    std::vector<char> Buffer;
    PSID Sid = nullptr;
    std::string Text;
};

const TUser& User() {
    // Made on the first call only, once even across threads by the language's rule for local
    // statics; later calls return the same object.
    static const TUser user = [] {
        TUser made;
        HANDLE token = nullptr;
        if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
            // The first query passes no buffer and only learns the size needed.
            DWORD size = 0;
            ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
            made.Buffer.resize(size);
            if (size != 0 &&
                ::GetTokenInformation(token, TokenUser, made.Buffer.data(), size, &size)) {
                made.Sid = reinterpret_cast<TOKEN_USER*>(made.Buffer.data())->User.Sid;
                made.Text = SidText(made.Sid);
            }
            ::CloseHandle(token);
        }
        return made;
    }();
    return user;
}

// Exact, case-sensitive match against each C string of any range, such as the arrays above.
bool IsOneOf(const std::string& sid, const auto& list) {
    for (const char* known : list) {
        if (sid == known) {
            return true;
        }
    }
    return false;
}

// The rights that change an object, by what it is: for a directory, adding entries does not
// count (see Distrust).
ACCESS_MASK ChangingRights(bool directory) {
    constexpr ACCESS_MASK kAlways = DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_ALL;
    // Example: an entry granting only FILE_ADD_FILE, the same bit as FILE_WRITE_DATA, changes a
    // file, but on a directory it is outside this mask, so Distrust lets it pass.
    if (directory) {
        return kAlways | FILE_DELETE_CHILD;
    }
    return kAlways | FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES |
           GENERIC_WRITE;
}

} // namespace

PSID UserSid() {
    return User().Sid;
}

const std::string& UserSidText() {
    return User().Text;
}

bool IsSystemSid(const std::string& sid) {
    return IsOneOf(sid, kSystemSids);
}

// owner and dacl point into descriptor, so every text is copied out before descriptor is freed;
// when the query fails, false is returned and facts are left as they were.
bool SecurityFactsOf(HANDLE handle, TSecurityFacts& facts) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(handle, SE_FILE_OBJECT,
                          OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                          &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    facts.Owner = SidText(owner);
    facts.HasDacl = dacl != nullptr;
    // Entries are replaced, not appended, so one facts object can be filled again.
    facts.Entries.clear();
    for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        if (!::GetAce(dacl, i, reinterpret_cast<void**>(&header))) {
            continue;
        }
        TAccessEntry entry;
        entry.InheritOnly = (header->AceFlags & INHERIT_ONLY_ACE) != 0;
        switch (header->AceType) {
        case ACCESS_ALLOWED_ACE_TYPE:
        case ACCESS_DENIED_ACE_TYPE: {
            // Allowed and denied entries share their layout.
            auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
            entry.Allows = header->AceType == ACCESS_ALLOWED_ACE_TYPE;
            entry.Mask = ace->Mask;
            entry.Sid = SidText(&ace->SidStart);
            break;
        }
        default:
            // Any other kind of entry that may allow something is taken as allowing all.
            entry.Allows = header->AceType != ACCESS_DENIED_OBJECT_ACE_TYPE &&
                           header->AceType != ACCESS_DENIED_CALLBACK_ACE_TYPE;
            // GENERIC_ALL overlaps every mask ChangingRights returns, and the label set below
            // matches no listed or user SID, so Distrust refuses any allowing entry of another
            // type that is not inherit-only.
            entry.Mask = GENERIC_ALL;
            entry.Sid = "(an entry of type " + std::to_string(header->AceType) + ")";
            break;
        }
        facts.Entries.push_back(std::move(entry));
    }
    ::LocalFree(descriptor);
    return true;
}

// Checks the owner, then whether a list exists, then each entry in list order; the first reason
// found is returned.
std::string Distrust(const TSecurityFacts& facts, const std::string& user, bool directory) {
    if (facts.Owner != user && !IsSystemSid(facts.Owner)) {
        return "belongs to another user (" + (facts.Owner.empty() ? "unknown" : facts.Owner) + ")";
    }
    if (!facts.HasDacl) {
        return "may be changed by everyone (it has no access control list)";
    }
    const ACCESS_MASK changing = ChangingRights(directory);
    for (const TAccessEntry& entry : facts.Entries) {
        // Passed over: denied entries, entries for what is made inside, entries whose rights
        // change nothing here, and entries for the user, the system or a creator.
        if (!entry.Allows || entry.InheritOnly || (entry.Mask & changing) == 0 ||
            entry.Sid == user || IsSystemSid(entry.Sid) || IsOneOf(entry.Sid, kCreatorSids)) {
            continue;
        }
        return "may be changed by another account (" + entry.Sid + ")";
    }
    return {};
}

bool MayFollowLink(const std::string& linkOwner, const std::string& targetOwner,
                   const std::string& user) {
    // An empty link owner is never followed. Example: link owner A, target owner A, user B gives
    // true; link owner A, target owner C, user B gives false.
    return !linkOwner.empty() && (linkOwner == user || linkOwner == targetOwner);
}

// Only the owner is asked for; relativeId is left unchanged when the query fails.
std::string OwnerOf(HANDLE handle, std::uint32_t* relativeId) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                          nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return {};
    }
    std::string text = SidText(owner);
    if (relativeId != nullptr) {
        *relativeId = RelativeId(owner);
    }
    ::LocalFree(descriptor);
    return text;
}
