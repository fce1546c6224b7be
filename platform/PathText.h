#pragma once

#include <string>
#include <string_view>

class TCodePage;

// How directory texts are written: never with a trailing "/", except the root "/" itself.
// These are the POSIX rules; on Windows the separator is "\" ("/" is taken as one too), a
// root is a drive ("C:", whose prefix is "C:\") or a share ("\\server\share"), and the
// functions below follow the same rules in those terms.

// The directory text without its trailing "/"s ("/w/site/" gives "/w/site", "/" stays "/").
std::string WithoutTrailingSlashes(std::string directory);

// The prefix of the paths of a directory's entries: the directory text followed by "/",
// unless it already ends with one (the root), so that no path holds "//".
std::string DirectoryPrefix(std::string_view directory);

// The path text with "//", "." and ".." worked out without looking at the disk, as an
// absolute path ("/w/./a/../b/" gives "/w/b"; ".." above the root stays at the root). A
// relative text is taken below base, an absolute directory text.
std::string CleanPath(std::string_view base, std::string_view text);

// The directory that holds path (a clean absolute path): "/w/a" gives "/w", "/w" gives "/".
std::string ParentDirectory(std::string_view path);

// A path cut at its last "/": the directory text before it and the entry's name after it.
// "/w/a.htm" gives "/w" and "a.htm", "/a" gives "/" and "a", "w/" gives "w" and "". A bare
// name has an empty directory: it lies in the current one. Both view path's own bytes.
struct TPathParts {
    std::string_view Directory;
    std::string_view Name;
};
TPathParts SplitPath(std::string_view path);

// The entry's name: what follows the last "/", or the whole of a bare name.
std::string_view BaseName(std::string_view path);

// Whether c separates the names of a path ("/"; on Windows "\\" and "/").
bool IsPathSeparator(char c);

// Whether path names the same place whatever the current directory ("/w"; on Windows
// "C:\w", "\\server\share\w", and a drive alone, "C:", which stands for its root).
bool IsAbsolutePath(std::string_view path);

// path as an absolute path: as it is when it is one, else below base (an absolute directory
// text). No "." or ".." is worked out.
std::string AbsolutePathOf(std::string_view base, std::string_view path);

// A text of the code page (a file-name filter) as the system's paths spell it, so that it can be
// looked for in them: paths are bytes on POSIX systems, where the text is taken as it is; on
// Windows they are UTF-8 inside the program, and the text is converted.
std::string PathSpelling(std::string_view text, const TCodePage& page);

// The code page paths are text of, for splitting them into characters: the locale's on POSIX
// systems, UTF-8 on Windows.
const TCodePage& PathCodePage();

// The path that an entry of a list of files names (a line of --files-from), as the system's
// paths spell it: on POSIX systems the entry's bytes; on Windows, where lists come from programs
// that write UTF-8 and from others that write the ANSI code page (cmd's "dir /b"), the entry
// as UTF-8 when it is, else converted from the ANSI code page, without a byte-order mark before
// it or a carriage return after it (no name holds either).
std::string ListedPath(std::string_view entry);

// path as patterns of paths are matched against it (PathGlobs.h): "/" between its names,
// without its root and any "./" before it ("/w/a" and "./w/a" give "w/a"; on Windows "C:\w\a"
// and ".\w\a" too).
std::string GlobPath(std::string_view path);
