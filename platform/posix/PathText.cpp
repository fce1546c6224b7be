/*
 * Path text for POSIX, where '/' is the only separator and names are bytes used as they stand.
 * CleanPath resolves "." and ".." by text alone against a base directory, without touching the
 * filesystem. SplitPath cuts at the last slash, and ParentDirectory and BaseName both build on it.
 * The spelling, listing and code-page functions pass text through unchanged.
 */
#include "platform/PathText.h"

#include <vector>

#include "platform/CodePage.h"

std::string WithoutTrailingSlashes(std::string directory) {
    // A size above 1 keeps a lone "/" as the root, while "a//" becomes "a".
    while (directory.size() > 1 && directory.back() == '/') {
        directory.pop_back();
    }
    return directory;
}

std::string DirectoryPrefix(std::string_view directory) {
    std::string prefix(directory);
    // An empty directory gives "/", so a name joined to an empty base becomes absolute.
    if (prefix.empty() || prefix.back() != '/') {
        prefix.push_back('/');
    }
    return prefix;
}

std::string CleanPath(std::string_view base, std::string_view text) {
    const std::string whole = !text.empty() && text.front() == '/'
                                  ? std::string(text)
                                  : DirectoryPrefix(base) + std::string(text);
    std::vector<std::string_view> parts;
    const std::string_view view(whole);
    for (std::size_t begin = 0; begin < view.size();) {
        std::size_t end = view.find('/', begin);
        if (end == std::string_view::npos) {
            end = view.size();
        }
        const std::string_view part = view.substr(begin, end - begin);
        // ".." at the root is dropped, so "/../a" cleans to "/a". Example: base "/x/y" with
        // "../z/./w" gives "/x/y/../z/./w", then the parts x, z, w, then "/x/z/w".
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        begin = end + 1;
    }
    std::string clean;
    for (const std::string_view part : parts) {
        clean += '/';
        clean += part;
    }
    return clean.empty() ? "/" : clean;
}

std::string ParentDirectory(std::string_view path) {
    // A bare name such as "a" has no directory text, so its parent is answered as "/".
    const std::string_view directory = SplitPath(path).Directory;
    return directory.empty() ? "/" : std::string(directory);
}

TPathParts SplitPath(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        // Without a slash the whole text is the name and the directory is empty.
        return {{}, path};
    }
    // The root keeps its "/": the directory text is never empty where there was one.
    return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
}

std::string_view BaseName(std::string_view path) {
    return SplitPath(path).Name;
}

bool IsPathSeparator(char c) {
    return c == '/';
}

bool IsAbsolutePath(std::string_view path) {
    return path.starts_with('/');
}

std::string AbsolutePathOf(std::string_view base, std::string_view path) {
    return IsAbsolutePath(path) ? std::string(path) : DirectoryPrefix(base) + std::string(path);
}

std::string PathSpelling(std::string_view text, const TCodePage&) {
    return std::string(text);
}

const TCodePage& PathCodePage() {
    return TCodePage::FromLocale();
}

std::string ListedPath(std::string_view entry) {
    return std::string(entry);
}

std::string GlobPath(std::string_view path) {
    // "./" prefixes go first, then leading slashes: "././a" and "/a" both give "a", while "/./a"
    // gives "./a".
    while (path.starts_with("./")) {
        path.remove_prefix(2);
    }
    while (path.starts_with('/')) {
        path.remove_prefix(1);
    }
    return std::string(path);
}
