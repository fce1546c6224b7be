/*
 * While a TScopedPretendedLinks lives, holds the test's pretended links in one global list, and
 * matches an entry against them by its folded full path.
 */
#include "platform/win32/ReparseSeam.h"

#include <algorithm>

#include "platform/win32/Links.h"
#include "platform/win32/Native.h"

namespace {

std::vector<TPretendedLink>* gLinks = nullptr;

// Folds ASCII capitals to lowercase and "/" to "\", so "C:/W/A" matches "c:\w\a"; characters
// outside ASCII keep their case.
std::string Folded(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c == '/' ? '\\' : c;
    });
    return text;
}

} // namespace

TScopedPretendedLinks::TScopedPretendedLinks(std::vector<TPretendedLink> links) {
    for (TPretendedLink& link : links) {
        link.Path = Folded(link.Path);
    }
    gLinks = new std::vector<TPretendedLink>(std::move(links));
}

TScopedPretendedLinks::~TScopedPretendedLinks() {
    delete gLinks;
    gLinks = nullptr;
}

const TPretendedLink* PretendedLink(HANDLE directory, const std::wstring& name) {
    if (gLinks == nullptr || name.empty()) {
        return nullptr;
    }
    // The directory's path as the system resolves it, then one "\" and the name, folded like the
    // stored paths before the linear search.
    std::string folder = ProgramPath(FinalPath(directory));
    if (!folder.ends_with('\\')) {
        folder.push_back('\\');
    }
    const std::string path = Folded(folder + Utf8Text(name));
    for (const TPretendedLink& link : *gLinks) {
        if (link.Path == path) {
            return &link;
        }
    }
    return nullptr;
}
