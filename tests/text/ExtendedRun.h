/*
 * Lets a test state a replacement run in one call. Letters become match options, the pairs compile
 * against a code page, and ReplaceExtended runs. The changed flag and the text come back as a
 * value that compares with == and prints in failure messages with unreadable bytes escaped.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/CodePage.h"
#include "tests/common/CodePages.h"
#include "text/ExtendedPass.h"

// Helpers of the tests of the matching modes.

inline const TCodePage& Gb18030() {
    // A function-local static is built on first use and shared by every later call, so the
    // returned reference stays valid for the whole test run.
    static const TCodePage page("GB18030");
    return page;
}

inline const TCodePage& Latin1() {
    static const TCodePage page("ISO-8859-1");
    return page;
}

// Options by letters, as the command line spells them: "E" regex, "w" whole words, "i"
// ignore case, "k" keep line ends.
inline TMatchOptions Options(std::string_view letters) {
    // Letters count anywhere and in any order, and other letters are ignored, so "Ew" sets only
    // Regex and WholeWord.
    TMatchOptions options;
    options.Regex = letters.find('E') != std::string_view::npos;
    options.WholeWord = letters.find('w') != std::string_view::npos;
    options.IgnoreCase = letters.find('i') != std::string_view::npos;
    options.KeepLineEnds = letters.find('k') != std::string_view::npos;
    return options;
}

struct TOutcome {
    bool Changed;
    std::string Text;
    bool operator==(const TOutcome&) const = default;
};

inline TOutcome RunRules(std::string_view text, std::vector<TReplacePair> pairs,
                         std::string_view options, const TCodePage& page = Utf8()) {
    // RunRules does not catch an error thrown while compiling, so that error reaches the caller.
    const TCompiledRules rules({std::move(pairs), Options(options)}, page);
    TExtendedResult result = ReplaceExtended(text, rules);
    return {result.Changed, std::move(result.Text)};
}

// Bytes as C escapes, for messages.
inline std::string Escaped(std::string_view bytes) {
    std::string out;
    for (const unsigned char c : bytes) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            static const char* const kHex = "0123456789ABCDEF";
            out += "\\x";
            // For byte 0xC3, c >> 4 is 12, which gives C, and c & 15 is 3, so the byte prints as
            // \xC3.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// googletest finds this overload by argument-dependent lookup and uses it to print TOutcome values
// in failed expectations.
inline void PrintTo(const TOutcome& outcome, std::ostream* os) {
    *os << (outcome.Changed ? "changed \"" : "unchanged \"") << Escaped(outcome.Text) << "\"";
}
