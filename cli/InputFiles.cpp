/*
 * Reads what the command line names as sources of pairs and of paths, either from a named file or,
 * for "-", from standard input through FIn. Read is the single reader: when the content cannot be
 * had, it throws EUsage naming what was being read. PairOfFiles makes one pair from two whole
 * files, PairList makes one pair from each tab-split line, and FileList makes one path from each
 * line or NUL-ended entry. Text that holds a NUL byte is refused, except in a NUL-ended list.
 */
#include "cli/InputFiles.h"

#include <cerrno>
#include <cstring>

#include "cli/CliErrors.h"
#include "cli/Messages.h"
#include "cli/ShellQuote.h"
#include "platform/FileReads.h"
#include "platform/PathText.h"
#include "platform/SystemError.h"

namespace {

std::string Shown(const std::string& path) {
    // "-" is shown as a phrase, and every other path is shell-escaped, so a path with blanks or
    // quotes reads unambiguously in a message.
    return path == "-" ? Text("(standard input)") : ShellEscaped(path);
}

// text without one line break at its end (LF, CR LF or CR).
std::string WithoutLastLineBreak(std::string text) {
    // Only one break goes: "a\n\n" becomes "a\n", and "a\r\n" and "a\r" both become "a".
    if (text.ends_with('\n')) {
        text.pop_back();
        if (text.ends_with('\r')) {
            text.pop_back();
        }
    } else if (text.ends_with('\r')) {
        text.pop_back();
    }
    return text;
}

// One text of a pair list, its escapes worked out.
std::string Unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end, or one before any other character, is kept as it stands. A
        // source text of backslash, backslash, t becomes backslash and t, because the pair is
        // consumed before the t is looked at.
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == 't' || next == 'n' || next == '\\') {
                out.push_back(next == 't' ? '\t' : next == 'n' ? '\n' : '\\');
                ++i;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// Where the tabs of a pair list's line stand that are not escaped (none is: a tab is a byte,
// and "\t" is two).
std::vector<std::size_t> Tabs(std::string_view line) {
    std::vector<std::size_t> tabs;
    for (std::size_t at = line.find('\t'); at != std::string_view::npos;
         at = line.find('\t', at + 1)) {
        tabs.push_back(at);
    }
    return tabs;
}

} // namespace

std::string TInputFiles::Read(const std::string& path, TWhatIsRead what) {
    const std::string whatShown = what == TWhatIsRead::PairFile   ? Text("the pair file")
                                  : what == TWhatIsRead::PairList ? Text("the pair list")
                                                                  : Text("the list of files");
    std::string content;
    if (path != "-") {
        if (!ReadNamedFile(path, content)) {
            throw EUsage(
                Text("cannot read {1} {2}: {3}", {whatShown, Shown(path), LastError().Text()}));
        }
        return content;
    }
    // Reads in 64 KiB chunks until a short read. A short read means either end of input or an
    // error, and ferror below tells the two apart.
    char buffer[65536];
    while (true) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, FIn);
        content.append(buffer, got);
        if (got < sizeof buffer) {
            break;
        }
    }
    if (std::ferror(FIn)) {
        throw EUsage(
            Text("cannot read {1} from standard input: {2}", {whatShown, std::strerror(errno)}));
    }
    return content;
}

TReplacePair TInputFiles::PairOfFiles(const std::string& search, const std::string& replacement) {
    TReplacePair pair;
    // Each path is paired with a reference to the field it fills, so both files go through the
    // same read and NUL check. The search file comes first, so a failure on it is reported before
    // the replacement file is read.
    for (const auto& [path, text] :
         {std::pair<const std::string&, std::string&>{search, pair.Search},
          {replacement, pair.Replacement}}) {
        text = WithoutLastLineBreak(Read(path, TWhatIsRead::PairFile));
        if (text.find('\0') != std::string::npos) {
            throw EUsage(Text("the pair file {1} is not text: it holds a NUL byte", {Shown(path)}));
        }
    }
    return pair;
}

std::vector<TReplacePair> TInputFiles::PairList(const std::string& path) {
    const std::string content = Read(path, TWhatIsRead::PairList);
    if (content.find('\0') != std::string::npos) {
        throw EUsage(Text("the pair list {1} is not text: it holds a NUL byte", {Shown(path)}));
    }
    std::vector<TReplacePair> pairs;
    std::size_t number = 0;
    // Numbers count every line from 1, blank ones included, so a message points at the file's own
    // line. A last line without LF is still read, and a final LF adds no empty line, because start
    // then equals the size.
    for (std::size_t start = 0; start < content.size();) {
        std::size_t end = content.find('\n', start);
        end = end == std::string::npos ? content.size() : end;
        std::string_view line = std::string_view(content).substr(start, end - start);
        start = end + 1;
        ++number;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        // The split happens before unescaping, so a \t written inside a text never splits the
        // line, and exactly one raw tab is required.
        const std::vector<std::size_t> tabs = Tabs(line);
        const std::string where =
            Text("{1}, line {2}", {Shown(path), std::to_string(number)}) + ": ";
        if (tabs.empty()) {
            throw EUsage(where + Text("no tab between the search text and its replacement"));
        }
        if (tabs.size() > 1) {
            throw EUsage(where + Text("more than one tab; write a tab inside a text as \\t"));
        }
        TReplacePair& pair = pairs.emplace_back();
        pair.Search = Unescaped(line.substr(0, tabs[0]));
        pair.Replacement = Unescaped(line.substr(tabs[0] + 1));
        // Only the search text must be non-empty after unescaping; an empty replacement is
        // allowed.
        if (pair.Search.empty()) {
            throw EUsage(where + Text("the search text is empty"));
        }
    }
    return pairs;
}

std::vector<std::string> TInputFiles::FileList(const std::string& path, bool nulEnded) {
    const std::string content = Read(path, TWhatIsRead::FileList);
    const char separator = nulEnded ? '\0' : '\n';
    // In a line-ended list a NUL cannot separate entries, so it is refused with a pointer to
    // --files0-from.
    if (!nulEnded && content.find('\0') != std::string::npos) {
        throw EUsage(Text("the list of files {1} holds a NUL byte; for paths ended by NUL use "
                          "--files0-from",
                          {Shown(path)}));
    }
    std::vector<std::string> paths;
    for (std::size_t start = 0; start < content.size();) {
        std::size_t end = content.find(separator, start);
        end = end == std::string::npos ? content.size() : end;
        // Each entry goes through ListedPath, and an entry it turns into an empty string is
        // dropped rather than kept as a path.
        if (std::string listed = ListedPath(std::string_view(content).substr(start, end - start));
            !listed.empty()) {
            paths.push_back(std::move(listed));
        }
        start = end + 1;
    }
    return paths;
}
