/*
 * Parses and rewrites Windows path text as the program holds it: UTF-8, with "\" or "/" between
 * names. RootLength alone decides where a root ends (a drive, a share or a "\\?\" form).
 * Splitting, cleaning, joining and the absolute test all measure from it, so the root is never cut
 * or climbed above. Text in another code page becomes UTF-8 through TCodePage.
 */
#include "platform/PathText.h"

#include <vector>

#include "platform/CodePage.h"
#include "platform/Utf8.h"

// Windows' paths: "\" between names ("/" taken as one too), a drive ("C:") or a share
// ("\\server\share") as the root, and "\\?\" before a path given whole.

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool StartsWithDrive(std::string_view path) {
    return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':';
}

// The length of the root of path: "C:\" (3), "C:" (2), "\\server\share\" or "\\?\C:\", "\"
// (1); 0 for a relative path.
std::size_t RootLength(std::string_view path) {
    // After "\\?\" or "\\.\", a drive adds its 2 or 3 characters. "\\?\UNC\server\share\x" is
    // measured as the share "\\server\share\x" (15), with its two leading "\" swapped for the 8
    // prefix characters: 4+4+15-2 = 21. Any other form ends at its first "\" after the prefix, or
    // at the path's end.
    if (path.starts_with("\\\\?\\") || path.starts_with("\\\\.\\")) {
        const std::string_view rest = path.substr(4);
        if (StartsWithDrive(rest)) {
            return 4 + (rest.size() > 2 && IsSeparator(rest[2]) ? 3 : 2);
        }
        if (rest.starts_with("UNC\\")) {
            return 4 + 4 + RootLength("\\\\" + std::string(rest.substr(4))) - 2;
        }
        const std::size_t end = rest.find('\\');
        return end == std::string_view::npos ? path.size() : 4 + end + 1;
    }
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        // \\server\share\ .
        std::size_t at = 2;
        // Steps over the server and share names, each with the separator after it, so
        // "\\server\share\x" gives 15. Without a trailing separator the count runs one past the
        // end, which min trims.
        for (int part = 0; part < 2 && at <= path.size(); ++part) {
            while (at < path.size() && !IsSeparator(path[at])) {
                ++at;
            }
            ++at;
        }
        return std::min(at, path.size());
    }
    if (StartsWithDrive(path)) {
        return path.size() > 2 && IsSeparator(path[2]) ? 3 : 2;
    }
    return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

} // namespace

std::string WithoutTrailingSlashes(std::string directory) {
    // Strips separators but never into the root, and always keeps at least one character: "C:\w\\"
    // becomes "C:\w", "a/" becomes "a", and "/" stays "/".
    const std::size_t root = RootLength(directory);
    while (directory.size() > std::max<std::size_t>(root, 1) && IsSeparator(directory.back())) {
        directory.pop_back();
    }
    // A drive's root is written as its letter and a colon.
    if (directory.size() == 3 && StartsWithDrive(directory) && IsSeparator(directory[2])) {
        directory.pop_back();
    }
    // A share, too, without its last "\".
    if (directory.size() > 2 && IsSeparator(directory[0]) && IsSeparator(directory[1]) &&
        !directory.starts_with("\\\\?\\") && IsSeparator(directory.back())) {
        directory.pop_back();
    }
    return directory;
}

std::string DirectoryPrefix(std::string_view directory) {
    std::string prefix(directory);
    if (prefix.empty() || !IsSeparator(prefix.back())) {
        prefix.push_back('\\');
    }
    return prefix;
}

// Joins text to base and resolves it. A leading separator keeps only base's root; "." and empty
// names vanish; ".." drops the name before it but never the root. So base "C:\w" with text
// "a/../b/./c" gives "C:\w\b\c", and "C:\.." gives "C:\".
std::string CleanPath(std::string_view base, std::string_view text) {
    std::string whole;
    if (IsAbsolutePath(text)) {
        whole = std::string(text);
    } else if (!text.empty() && IsSeparator(text[0])) {
        whole = std::string(base.substr(0, RootLength(base))) + std::string(text.substr(1));
    } else {
        whole = DirectoryPrefix(base) + std::string(text);
    }
    // A bare "C:" gets its "\" so that its root measures 3, not 2.
    if (whole.size() == 2 && StartsWithDrive(whole)) {
        whole.push_back('\\');
    }
    const std::size_t rootLength = RootLength(whole);
    std::string root = whole.substr(0, rootLength);
    for (char& c : root) {
        c = c == '/' ? '\\' : c;
    }
    if (!root.empty() && !IsSeparator(root.back())) {
        root.push_back('\\');
    }
    std::vector<std::string_view> parts;
    const std::string_view view(whole);
    for (std::size_t begin = rootLength; begin < view.size();) {
        std::size_t end = begin;
        while (end < view.size() && !IsSeparator(view[end])) {
            ++end;
        }
        const std::string_view part = view.substr(begin, end - begin);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        begin = end + 1;
    }
    std::string clean = root;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            clean += '\\';
        }
        clean += parts[i];
    }
    return clean;
}

std::string ParentDirectory(std::string_view path) {
    const std::string_view directory = SplitPath(path).Directory;
    return directory.empty() ? std::string(path.substr(0, RootLength(path)))
                             : std::string(directory);
}

// Scans back to the last separator, but not into the root: "C:\w\a" gives {"C:\w", "a"}, "C:\a"
// gives {"C:\", "a"}, and "C:\w\" gives {"C:\w", ""}.
TPathParts SplitPath(std::string_view path) {
    const std::size_t root = RootLength(path);
    std::size_t slash = path.size();
    while (slash > root && !IsSeparator(path[slash - 1])) {
        --slash;
    }
    if (slash == root) {
        // Nothing but the root before the name: the root keeps its separator.
        return {path.substr(0, root), path.substr(root)};
    }
    return {path.substr(0, slash - 1), path.substr(slash)};
}

std::string_view BaseName(std::string_view path) {
    return SplitPath(path).Name;
}

bool IsPathSeparator(char c) {
    return IsSeparator(c);
}

// A root of one "\" belongs to the current drive, so "\x" counts as relative, while "C:" and
// "\\server\share" count as absolute.
bool IsAbsolutePath(std::string_view path) {
    const std::size_t root = RootLength(path);
    return root > 1 && !(root == 2 && path.size() > 2); // "C:x" is relative to C:'s directory
}

std::string AbsolutePathOf(std::string_view base, std::string_view path) {
    if (IsAbsolutePath(path)) {
        return std::string(path);
    }
    // Only base's first two characters are kept: base "D:\w" with path "\x" gives "D:\x".
    if (!path.empty() && IsSeparator(path[0])) {
        // The root of the current drive.
        return std::string(base.substr(0, std::min<std::size_t>(RootLength(base), 2))) +
               std::string(path);
    }
    return DirectoryPrefix(base) + std::string(path);
}

std::string PathSpelling(std::string_view text, const TCodePage& page) {
    return page.Kind() == TCodePage::TKind::Utf8 ? std::string(text) : page.ToUtf8(text);
}

const TCodePage& PathCodePage() {
    // Made on the first call and shared by every later one.
    static const TCodePage utf8("UTF-8");
    return utf8;
}

// Reads one line of a list file: a UTF-8 byte order mark and the "\r" of a CRLF ending are
// dropped, and bytes that are not valid UTF-8 are read in the locale's code page.
std::string ListedPath(std::string_view entry) {
    if (entry.starts_with("\xEF\xBB\xBF")) {
        entry.remove_prefix(3);
    }
    if (entry.ends_with('\r')) {
        entry.remove_suffix(1);
    }
    return IsValidUtf8(entry) ? std::string(entry) : TCodePage::FromLocale().ToUtf8(entry);
}

// Gives the path below its root, with "/" between names and no leading "./" or "/": "C:\w\a" gives
// "w/a", and ".\a\b" gives "a/b".
std::string GlobPath(std::string_view path) {
    path.remove_prefix(RootLength(path));
    std::string slashed;
    slashed.reserve(path.size());
    for (const char c : path) {
        slashed.push_back(IsSeparator(c) ? '/' : c);
    }
    std::string_view rest = slashed;
    while (rest.starts_with("./")) {
        rest.remove_prefix(2);
    }
    while (rest.starts_with('/')) {
        rest.remove_prefix(1);
    }
    return std::string(rest);
}
