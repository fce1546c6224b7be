#include "platform/DirectoryReader.h"

#include "platform/win32/Links.h"
#include "platform/win32/Native.h"
#include "platform/win32/ReparseSeam.h"

namespace {

// A listing of the system's, and the entry it gave last that is not yet handed out.
struct TListing {
    HANDLE Find = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW Found{};
    bool Pending = false;
};

TListing* Listing(void* stream) {
    return static_cast<TListing*>(stream);
}

} // namespace

TDirectoryReader::TDirectoryReader(TFileHandle directory) : FDirectory(std::move(directory)) {
    if (!FDirectory.Valid()) {
        return;
    }
    // The folder the handle holds (it cannot be renamed while held) is listed by its path;
    // every entry is then opened relative to the handle.
    const std::wstring path = FinalPath(NativeHandle(FDirectory));
    if (path.empty()) {
        return;
    }
    auto* listing = new TListing;
    listing->Find = ::FindFirstFileExW(
        (path.ends_with(L'\\') ? path + L"*" : path + L"\\*").c_str(), FindExInfoBasic,
        &listing->Found, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    listing->Pending = listing->Find != INVALID_HANDLE_VALUE;
    if (!listing->Pending && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
        delete listing; // cannot be listed; a folder with no entries at all lists nothing
        return;
    }
    FStream = listing;
}

TDirectoryReader::~TDirectoryReader() {
    if (TListing* listing = Listing(FStream)) {
        if (listing->Find != INVALID_HANDLE_VALUE) {
            ::FindClose(listing->Find);
        }
        delete listing;
    }
}

bool TDirectoryReader::Next(TDirectoryEntry& entry) {
    TListing* listing = Listing(FStream);
    if (listing == nullptr || listing->Find == INVALID_HANDLE_VALUE) {
        return false;
    }
    for (;;) {
        if (!listing->Pending && !::FindNextFileW(listing->Find, &listing->Found)) {
            return false;
        }
        listing->Pending = false;
        const WIN32_FIND_DATAW& found = listing->Found;
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        entry.Name = Utf8Text(name);
        const DWORD attributes = found.dwFileAttributes;
        const bool link = IsLinkReparse(attributes, found.dwReserved0) ||
                          PretendedLink(NativeHandle(FDirectory), std::wstring(name)) != nullptr;
        entry.IsDirectory = !link && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entry.Kind = link                                        ? TEntryKind::Link
                     : entry.IsDirectory                         ? TEntryKind::Other
                     : (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? TEntryKind::Other
                                                                 : TEntryKind::Regular;
        return true;
    }
}
