#include "platform/TempFileReplace.h"

#include <windows.h>
#include <aclapi.h>

#include <cctype>
#include <random>

#include "platform/FileWrites.h"
#include "platform/PathText.h"
#include "platform/Signals.h"
#include "platform/Users.h"
#include "platform/WriteFaults.h"
#include "platform/win32/Links.h"
#include "platform/win32/Native.h"

namespace {

constexpr std::size_t kRandomLength = 6;

// A fresh temporary name beside name.
std::string TemporaryName(const std::string& name) {
    thread_local std::minstd_rand random(std::random_device{}());
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string_view base = BaseName(name);
    std::string temp = name.substr(0, name.size() - base.size()) + std::string(kTempFilePrefix) +
                       std::string(base) + ".";
    for (std::size_t i = 0; i < kRandomLength; ++i) {
        temp.push_back(kLetters[random() % (sizeof kLetters - 1)]);
    }
    return temp;
}

// The new file, made exclusively under a fresh temporary name and marked to go when it is
// closed, so that a process ended on the way leaves nothing behind.
TFileHandle MakeTemporary(HANDLE directory, const std::string& name, std::string& temp) {
    TRelativeOpen how;
    how.Access = GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC;
    how.Share = FILE_SHARE_READ | FILE_SHARE_DELETE;
    how.Disposition = FILE_CREATE;
    how.Options = FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = TemporaryName(name);
        TFileHandle out = OpenRelative(directory, WideText(temp), how);
        if (out.Valid()) {
            SetDeleteOnClose(NativeHandle(out), true);
            return out;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS && ::GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    return TFileHandle();
}

// The access list of the file name holds now, given to the new file, so that the file keeps
// who may use it.
void KeepAccessList(HANDLE directory, const std::string& name, HANDLE made) {
    TRelativeOpen how;
    how.Access = READ_CONTROL | SYNCHRONIZE;
    how.Options = FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT;
    const TFileHandle old = OpenRelative(directory, WideText(name), how);
    if (!old.Valid()) {
        return;
    }
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(NativeHandle(old), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                          nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION |
        ((control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION
                                            : UNPROTECTED_DACL_SECURITY_INFORMATION);
    ::SetSecurityInfo(made, SE_FILE_OBJECT, what, nullptr, nullptr, dacl, nullptr);
    ::LocalFree(descriptor);
}

// Whether name in the directory is the file of that stamp, with nothing written to it since.
bool NamesUnchanged(HANDLE directory, const std::string& name, const TFileStamp& file) {
    TEntryLook look;
    return LookAt(directory, WideText(name), look) && look.Facts.Info.Kind == TFileKind::Regular &&
           look.Facts.Info.Stamp.SameContent(file);
}

TTempReplaceResult PutInPlace(HANDLE directory, HANDLE temp, const std::string& name,
                              const TFileStamp* replaced, TReplaceMode mode) {
    if (InjectedFault(TWriteStep::Rename) != 0) {
        return TTempReplaceResult::Failed;
    }
    const bool replace = replaced != nullptr || mode == TReplaceMode::Replace;
    // The last look: the file put aside must be the one read, unwritten since.
    if (replaced != nullptr && !NamesUnchanged(directory, name, *replaced)) {
        return TTempReplaceResult::Changed;
    }
    const DWORD error = RenameInto(temp, directory, WideText(name), replace);
    if (error == ERROR_SUCCESS) {
        return TTempReplaceResult::Done;
    }
    if (!replace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)) {
        return TTempReplaceResult::Changed; // someone else's file appeared there meanwhile
    }
    ::SetLastError(error);
    return TTempReplaceResult::Failed;
}

} // namespace

bool IsTemporaryFileName(std::string_view name) {
    if (!name.starts_with(kTempFilePrefix) ||
        name.size() < kTempFilePrefix.size() + 1 + kRandomLength ||
        name[name.size() - kRandomLength - 1] != '.') {
        return false;
    }
    for (const char c : name.substr(name.size() - kRandomLength)) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

TTempReplaceResult ReplaceThroughTemporary(const TFileHandle& directory, const std::string& name,
                                           std::string_view content, const TReplacementOwner& owner,
                                           const TTempReplace& how, TFileStamp* written) {
    const HANDLE folder = NativeHandle(directory);
    if (InjectedFault(TWriteStep::TempCreate) != 0) {
        return TTempReplaceResult::NotStarted;
    }
    // A file is its maker's: one that must stay another's cannot be made here.
    if (owner.OwnerRequired && owner.Uid != CurrentUser()) {
        return TTempReplaceResult::NotStarted;
    }
    std::string tempName;
    const TFileHandle out = MakeTemporary(folder, name, tempName);
    if (!out.Valid()) {
        return TTempReplaceResult::NotStarted;
    }
    const HANDLE temp = NativeHandle(out);
    if (how.Replaced != nullptr) {
        KeepAccessList(folder, name, temp);
    }
    if (WriteAllAt(out, content, TWriteStep::TempWrite)) {
        return TTempReplaceResult::Failed; // the temporary file goes as it closes
    }
    TNativeFacts facts;
    const bool stamped = FactsOf(temp, facts, false);
    if (how.BeforePut && (!stamped || !how.BeforePut(facts.Info.Stamp))) {
        return TTempReplaceResult::NotStarted;
    }
    // From the moment the new file is to keep its name until it stands in place of the old.
    const TInterruptionsHeld held;
    if (!SetDeleteOnClose(temp, false)) {
        return TTempReplaceResult::Failed;
    }
    const TTempReplaceResult result = PutInPlace(folder, temp, name, how.Replaced, how.Mode);
    if (result != TTempReplaceResult::Done) {
        SetDeleteOnClose(temp, true);
        return result;
    }
    if ((owner.Mode & 0222) == 0) {
        FILE_BASIC_INFO basic{};
        if (::GetFileInformationByHandleEx(temp, FileBasicInfo, &basic, sizeof basic)) {
            basic.FileAttributes |= FILE_ATTRIBUTE_READONLY;
            ::SetFileInformationByHandle(temp, FileBasicInfo, &basic, sizeof basic);
        }
    }
    if (written != nullptr && stamped) {
        *written = facts.Info.Stamp;
    }
    return TTempReplaceResult::Done;
}
