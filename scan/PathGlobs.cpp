/*
 * Matches slash-separated paths against globs read the way git reads .gitignore lines, and keeps
 * an ordered list of such patterns to decide whether a walk leaves an entry out. Inside one
 * component, ComponentMatches walks glob and name together and asks ElementMatches about each
 * single-byte element; ElementMatches hands brackets to InClass, and InClass hands POSIX names to
 * InNamedClass. GlobMatches splits both strings at "/" when either holds one. ComponentsMatch then
 * pairs the parts, lets a "**" part take a run of path parts, and records failed pairs in a flat
 * table. Add turns "!" and slashes into flags, and Excluded tries patterns newest first, so the
 * latest match decides.
 */
#include "scan/PathGlobs.h"

#include <cstring>

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The POSIX class named at the start of text ("alpha:]" after "[:"), and whether byte is of
// it; the length of the name and its ":]" in length, 0 where none is named there.
bool InNamedClass(std::string_view text, unsigned char byte, std::size_t& length) {
    struct TNamed {
        const char* Name;
        bool (*Holds)(unsigned char);
    };
    // Every test works on single bytes, and no class holds a byte of 0x80 or above.
    static constexpr TNamed kClasses[] = {
        {"alnum",
         [](unsigned char c) {
             // Setting bit 0x20 maps A..Z onto a..z and moves no other byte into that range, so
             // 'Q' (0x51) tests as 'q' (0x71).
             return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || (c >= '0' && c <= '9');
         }},
        {"alpha", [](unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }},
        {"blank", [](unsigned char c) { return c == ' ' || c == '\t'; }},
        {"cntrl", [](unsigned char c) { return c < 0x20 || c == 0x7F; }},
        {"digit", [](unsigned char c) { return c >= '0' && c <= '9'; }},
        {"graph", [](unsigned char c) { return c > 0x20 && c < 0x7F; }},
        {"lower", [](unsigned char c) { return c >= 'a' && c <= 'z'; }},
        {"print", [](unsigned char c) { return c >= 0x20 && c < 0x7F; }},
        {"punct",
         [](unsigned char c) {
             // The punct bytes are the graph bytes that are neither digits (0x30..0x39) nor
             // letters (0x41..0x5A, 0x61..0x7A).
             return (c > 0x20 && c < 0x30) || (c > 0x39 && c < 0x41) || (c > 0x5A && c < 0x61) ||
                    (c > 0x7A && c < 0x7F);
         }},
        {"space", [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }},
        {"upper", [](unsigned char c) { return c >= 'A' && c <= 'Z'; }},
        {"xdigit",
         [](unsigned char c) {
             return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
         }},
    };
    for (const TNamed& named : kClasses) {
        const std::size_t n = std::strlen(named.Name);
        // The name must be followed at once by ":]". "[:alpha]" has no ":]" after "alpha", so no
        // class is named there.
        if (text.substr(0, n) == named.Name && text.substr(n, 2) == ":]") {
            length = n + 2;
            return named.Holds(byte);
        }
    }
    // A length of 0 tells InClass to read the "[" of "[:" as an ordinary member.
    length = 0;
    return false;
}

// Whether the class that opens at glob[at] ("[") holds byte; its length in glob in length, 0
// where the "[" is not closed (and so stands for itself).
bool InClass(std::string_view glob, std::size_t at, unsigned char byte, std::size_t& length) {
    std::size_t i = at + 1;
    // Only a "!" or "^" directly after the "[" negates; one found later is an ordinary member.
    const bool negated = i < glob.size() && (glob[i] == '!' || glob[i] == '^');
    if (negated) {
        ++i;
    }
    bool held = false;
    // first lets a "]" directly after "[" (or after the negation) be a member, so "[]a]" holds ']'
    // and 'a'.
    for (bool first = true; i < glob.size(); first = false) {
        if (glob[i] == ']' && !first) {
            length = i + 1 - at;
            // held != negated flips the answer for a negated class: "[!a-c]" against 'b' finds
            // held true and returns false.
            return held != negated;
        }
        if (glob.substr(i, 2) == "[:") {
            std::size_t named = 0;
            const bool in = InNamedClass(glob.substr(i + 2), byte, named);
            // An unknown name such as "[:foo:]" falls through, and "[" becomes a member byte.
            if (named != 0) {
                held = held || in;
                i += 2 + named;
                continue;
            }
        }
        unsigned char low = static_cast<unsigned char>(glob[i]);
        // A backslash makes the next byte a plain member, even "]" or "-". A backslash that is the
        // last byte of glob stays itself.
        if (low == '\\' && i + 1 < glob.size()) {
            low = static_cast<unsigned char>(glob[++i]);
        }
        ++i;
        unsigned char high = low;
        // A "-" forms a range only when something other than "]" follows it, so "[a-]" holds 'a'
        // and '-'.
        if (i + 1 < glob.size() && glob[i] == '-' && glob[i + 1] != ']') {
            high = static_cast<unsigned char>(glob[i + 1]);
            if (high == '\\' && i + 2 < glob.size()) {
                // ++i steps past the backslash so that glob[i + 1] is the escaped byte; the i += 2
                // below then moves past it.
                high = static_cast<unsigned char>(glob[++i + 1]);
            }
            i += 2;
        }
        // A reversed range such as "z-a" holds no byte, since no byte is both >= low and <= high.
        held = held || (byte >= low && byte <= high);
    }
    // The glob ended before any "]"; length 0 makes the caller compare "[" as a literal byte.
    length = 0;
    return false;
}

// Whether the pattern element at glob[at] matches byte; its length in glob.
bool ElementMatches(std::string_view glob, std::size_t at, unsigned char byte,
                    std::size_t& length) {
    const char c = glob[at];
    if (c == '?') {
        length = 1;
        return true;
    }
    // A backslash that is the last byte of glob skips this branch and matches a backslash byte
    // below.
    if (c == '\\' && at + 1 < glob.size()) {
        length = 2;
        return static_cast<unsigned char>(glob[at + 1]) == byte;
    }
    if (c == '[') {
        const bool in = InClass(glob, at, byte, length);
        // An unclosed "[" falls through to the literal comparison.
        if (length != 0) {
            return in;
        }
    }
    length = 1;
    return static_cast<unsigned char>(c) == byte;
}

// One name against one component of a glob (neither holds "/"): every "*" takes the least it
// can, and a failure goes back to the last "*" only, so the time stays the product of the
// lengths at worst.
bool ComponentMatches(std::string_view glob, std::string_view name) {
    std::size_t g = 0;
    std::size_t t = 0;
    // starGlob is the glob position just after the last "*" seen; starText is the name position
    // where that star's run now ends.
    std::size_t starGlob = npos;
    std::size_t starText = 0;
    while (t < name.size()) {
        if (g < glob.size()) {
            // Each star first tries an empty run; later failures widen it one byte at a time.
            if (glob[g] == '*') {
                starGlob = ++g;
                starText = t;
                continue;
            }
            std::size_t length = 0;
            if (ElementMatches(glob, g, static_cast<unsigned char>(name[t]), length)) {
                g += length;
                ++t;
                continue;
            }
        }
        // With no star behind, a mismatch or leftover name bytes are final.
        if (starGlob == npos) {
            return false;
        }
        // This retries from just after the last star, with one more byte in its run. For "*.c"
        // against "a.b.c", the star's run grows to "a", then "a.b", and the rest matches.
        g = starGlob;
        t = ++starText;
    }
    // Trailing stars match the empty rest, so "ab*" matches "ab".
    while (g < glob.size() && glob[g] == '*') {
        ++g;
    }
    return g == glob.size();
}

// Splits at every "/" and keeps empty parts: "a//b" gives "a", "", "b", and "" gives one empty
// part.
std::vector<std::string_view> Components(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = text.find('/', start);
        parts.push_back(text.substr(start, slash == npos ? npos : slash - start));
        if (slash == npos) {
            return parts;
        }
        start = slash + 1;
    }
}

// Components of a glob against those of a path, from g and t on. A "**" component takes any
// number of components (at least one when it is the last); known failures are kept in failed.
bool ComponentsMatch(const std::vector<std::string_view>& glob,
                     const std::vector<std::string_view>& path, std::size_t g, std::size_t t,
                     std::vector<char>& failed) {
    // failed has (glob parts + 1) × (path parts + 1) cells indexed by (g, t), and a 1 marks a pair
    // already known to fail. So each pair is worked out in full at most once, and "**" cannot make
    // the time grow exponentially.
    char& known = failed[g * (path.size() + 1) + t];
    if (known != 0) {
        return false;
    }
    bool matches = false;
    if (g == glob.size()) {
        matches = t == path.size();
    } else if (glob[g] == "**") {
        const std::size_t least = g + 1 == glob.size() ? 1 : 0;
        for (std::size_t skip = least; t + skip <= path.size() && !matches; ++skip) {
            matches = ComponentsMatch(glob, path, g + 1, t + skip, failed);
        }
    } else {
        // A part that is not exactly "**" is an ordinary component, so "a**b" is read as two
        // stars.
        matches = t < path.size() && ComponentMatches(glob[g], path[t]) &&
                  ComponentsMatch(glob, path, g + 1, t + 1, failed);
    }
    // A true result carries straight up to the top call, so only failures need keeping.
    known = matches ? 0 : 1;
    return matches;
}

} // namespace

bool GlobMatches(std::string_view glob, std::string_view text) {
    // When neither string holds a "/", one component comparison is enough and no table is built.
    if (glob.find('/') == npos && text.find('/') == npos) {
        return ComponentMatches(glob, text);
    }
    const std::vector<std::string_view> globParts = Components(glob);
    const std::vector<std::string_view> textParts = Components(text);
    std::vector<char> failed((globParts.size() + 1) * (textParts.size() + 1), 0);
    return ComponentsMatch(globParts, textParts, 0, 0, failed);
}

// Strips "!" and the outer slashes the way Add does, so "!", "/" and "!//" each name no path.
std::string TPathGlobs::Problem(std::string_view pattern) {
    std::string_view glob = pattern;
    if (glob.starts_with('!')) {
        glob.remove_prefix(1);
    }
    while (glob.starts_with('/')) {
        glob.remove_prefix(1);
    }
    while (glob.ends_with('/')) {
        glob.remove_suffix(1);
    }
    if (glob.empty()) {
        return "it names no path";
    }
    std::size_t backslashes = 0;
    // Counts the run of trailing backslashes. Two at the end are one escaped backslash, while
    // three leave one with nothing to escape.
    while (backslashes < glob.size() && glob[glob.size() - 1 - backslashes] == '\\') {
        ++backslashes;
    }
    if (backslashes % 2 == 1) {
        return "a backslash at its end escapes nothing";
    }
    return {};
}

// The trailing slashes are removed before the anchor test. So "build/" matches a directory named
// build at any depth, while "/build" and "src/build" are anchored.
void TPathGlobs::Add(std::string_view pattern) {
    TPattern added;
    if (pattern.starts_with('!')) {
        added.Negated = true;
        pattern.remove_prefix(1);
    }
    while (pattern.ends_with('/')) {
        added.DirectoryOnly = true;
        pattern.remove_suffix(1);
    }
    added.Anchored = pattern.find('/') != npos;
    while (pattern.starts_with('/')) {
        pattern.remove_prefix(1);
    }
    added.Glob = pattern;
    FPatterns.push_back(std::move(added));
}

// An unanchored pattern sees only the last component, name. Directory-only patterns are skipped
// for files rather than made to fail, so an older pattern can still decide.
bool TPathGlobs::Excluded(std::string_view relative, bool directory) const {
    const std::size_t slash = relative.rfind('/');
    const std::string_view name = slash == npos ? relative : relative.substr(slash + 1);
    // Newest pattern first, so with "*.log" added before "!keep.log", keep.log meets the negation
    // first and is kept.
    for (auto pattern = FPatterns.rbegin(); pattern != FPatterns.rend(); ++pattern) {
        if (pattern->DirectoryOnly && !directory) {
            continue;
        }
        if (GlobMatches(pattern->Glob, pattern->Anchored ? relative : name)) {
            return !pattern->Negated;
        }
    }
    // No pattern matched, so the entry is kept.
    return false;
}

// Tests each leading directory, shortest first, then the file itself: "a/b/c" tests "a", then
// "a/b", then the file. slash > 0 skips the empty prefix before a leading "/".
bool TPathGlobs::ExcludedWithParents(std::string_view relative) const {
    for (std::size_t slash = relative.find('/'); slash != npos;
         slash = relative.find('/', slash + 1)) {
        if (slash > 0 && Excluded(relative.substr(0, slash), true)) {
            return true;
        }
    }
    return Excluded(relative, false);
}
