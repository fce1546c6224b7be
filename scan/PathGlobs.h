#pragma once

#include <string>
#include <string_view>
#include <vector>

// Patterns of paths a walk leaves out, read as git reads the lines of a .gitignore, matched
// byte for byte against a path relative to where the walk began:
//  - a pattern without a "/" (but for one at its end) matches a name at any depth; with one
//    at its start or in its middle, the path from the start ("/" first only anchors it);
//  - a "/" at its end: directories only;
//  - "*" any run of bytes but "/", "?" one byte but "/", "[...]" one byte of a class ("!" or
//    "^" first negates it; ranges and [:alpha:] and the other POSIX classes), "\" takes the
//    next byte as itself; "**/" at the start, "/**/" inside and "/**" at the end match any
//    number of directories;
//  - "!" first takes back what an earlier pattern left out; of the patterns that match, the
//    last decides. What lies in a directory left out is left out with it.
class TPathGlobs {
public:
    // Why pattern cannot be used (empty, or a "\" with nothing after it), or "" when it can.
    static std::string Problem(std::string_view pattern);
    // Adds a pattern that has no Problem.
    void Add(std::string_view pattern);
    bool Empty() const { return FPatterns.empty(); }

    // Whether the entry at relative path (no "/" first or last) is left out, its parent
    // directories not considered (a walk never enters a directory left out).
    bool Excluded(std::string_view relative, bool directory) const;
    // Whether a file at relative path is left out, or lies in a directory that is.
    bool ExcludedWithParents(std::string_view relative) const;

private:
    struct TPattern {
        std::string Glob;
        bool Negated = false;
        bool DirectoryOnly = false;
        bool Anchored = false; // matched against the whole path, else the name alone
    };
    std::vector<TPattern> FPatterns;
};

// Whether text matches glob as a pattern above does (no "!", no "/" at the end), "*" and "?"
// never matching "/".
bool GlobMatches(std::string_view glob, std::string_view text);
