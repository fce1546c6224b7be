/*
 * Gives a plain replacement pass to measure the real one against, and the random rounds that
 * compare them. SplitLines cuts the bytes into lines, and ReferencePass runs each pair over each
 * line through ReferenceReplaceAll, then joins the lines with CR LF. TRandomRules draws texts and
 * pairs from fixed piece tables with a seeded mt19937, so a seed repeats its rounds.
 * CompareWithReference loads each text into two TStringList copies, one whole and one touched so
 * it takes the line-by-line road. It runs the real dry run and pass on both copies and logs every
 * round that disagrees with the reference.
 */
#include "tests/text/ReferencePass.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/CodePage.h"
#include "text/StringList.h"

namespace {

// CR, LF and CR LF each count as one break, and cutting stops at the first NUL; find gives npos
// when there is none, so min falls back to the size. "a\r\n" gives {"a"} with no trailing empty
// line, and an empty text gives no lines. LF followed by CR is two breaks, so "a\n\rb" gives {"a",
// "", "b"}.
std::vector<std::string> SplitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t i = 0;
    const std::size_t end = std::min(bytes.find('\0'), bytes.size());
    while (i < end) {
        const std::size_t start = i;
        while (i < end && bytes[i] != '\n' && bytes[i] != '\r') {
            ++i;
        }
        lines.emplace_back(bytes.substr(start, i - start));
        if (i < end && bytes[i] == '\r') {
            ++i;
        }
        if (i < end && bytes[i] == '\n') {
            ++i;
        }
    }
    return lines;
}

// Replaces left to right without overlap, ignoring case by upper-casing both text and search with
// the page. Offsets found in the upper-cased copy cut the original text, so the bytes kept between
// hits keep their case, and the replacement is inserted as given.
std::string ReferenceReplaceAll(const std::string& text, const std::string& search,
                                const std::string& replacement, const TCodePage& page) {
    const std::string copy = page.UpperCase(text);
    const std::string upperSearch = page.UpperCase(search);
    std::string result;
    std::size_t rest = 0;
    std::size_t from = 0;
    while (rest < copy.size()) {
        const std::size_t hit = copy.find(upperSearch, from);
        if (hit == std::string::npos) {
            break;
        }
        // The character rule counts lead bytes back to the start of the remaining copy.
        if (!page.MayBeginMatch(std::string_view(copy).substr(rest), hit - rest)) {
            // A refused hit moves the search one byte on but keeps rest, so the next MayBeginMatch
            // still counts from the end of the last replacement.
            from = hit + 1;
            continue;
        }
        result += text.substr(rest, hit - rest) + replacement;
        // The search resumes after the replaced span: with search "aa", the text "aaa" is replaced
        // once, at 0, and keeps its last "a".
        rest = hit + upperSearch.size();
        from = rest;
    }
    return result + text.substr(std::min(rest, text.size()));
}

// Bytes as C escapes, for a report.
std::string Printable(const std::string& bytes) {
    std::string out;
    for (const unsigned char c : bytes) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
        out += buffer;
    }
    return out;
}

} // namespace

// Pairs run in order, each on what the earlier pairs left. A pair counts only if its search
// appears in the line byte for byte, even though its replacement then ignores case. Every line,
// the last one too, ends with CR LF.
std::pair<bool, std::string> ReferencePass(const std::string& bytes, const TReplacePairs& pairs,
                                           const TCodePage& page) {
    bool changed = false;
    std::string text;
    for (std::string line : SplitLines(bytes)) {
        for (const TReplacePair& pair : pairs) {
            if (pair.Search.empty() || line.find(pair.Search) == std::string::npos) {
                continue;
            }
            changed = true;
            line = ReferenceReplaceAll(line, pair.Search, pair.Replacement, page);
        }
        text += line + "\r\n";
    }
    return {changed, text};
}

// The result is uniform over 0 to n - 1, so n must be at least one.
std::size_t TRandomRules::Below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(FEngine);
}

// Each piece is a uniform pick from the table, so the byte length differs from pieces: one pick
// may add a multibyte piece, a NUL or twenty q's.
std::string TRandomRules::Text(std::size_t pieces) {
    static const std::vector<std::string> kPieces = {"a",
                                                     "A",
                                                     "b",
                                                     "B",
                                                     "ab",
                                                     "AB",
                                                     "$",
                                                     "#",
                                                     "$#$",
                                                     "x",
                                                     " ",
                                                     "\r",
                                                     "\n",
                                                     "\r\n",
                                                     "\n\r",
                                                     std::string(1, '\0'),
                                                     "\xD6\xD0",
                                                     "\xD0\xD6",
                                                     "\xD6",
                                                     "\xD0",
                                                     "\xA3\xC1",
                                                     "\xA3\xE1",
                                                     "\xB0\x61",
                                                     "\xE4\xB8\xAD",
                                                     "\xE4\xB8\xB8",
                                                     "\xB8",
                                                     "\xC3\xA9",
                                                     "\xC3\x89",
                                                     "\xE9",
                                                     "\xC9",
                                                     "\xFF",
                                                     std::string(20, 'q'),
                                                     "<p>",
                                                     "</p>"};
    std::string text;
    for (std::size_t i = 0; i < pieces; ++i) {
        text += kPieces[Below(kPieces.size())];
    }
    return text;
}

TReplacePairs TRandomRules::Pairs() {
    static const std::vector<std::string> kSearches = {
        "",         "a",    "A",        "ab",       "AB",
        "$#$",      "$",    "#$",       "\xD6\xD0", "\xD0\xD6",
        "\xA3\xC1", "\xB8", "\xC3\xA9", "\xE9",     "q",
        "qq",       "a\r",  "\n",       "<p>",      std::string(17, 'q')};
    static const std::vector<std::string> kReplacements = {
        "", "a", "AA", "$#$", "x", "\xD6\xD0", "ab", "\n", std::string(1, '\0'), "\r\n"};
    TReplacePairs pairs;
    for (TReplacePair& pair : pairs) {
        pair.Search = kSearches[Below(kSearches.size())];
        // Line breaks in a replacement are rare: they take the line-by-line road.
        do {
            // The replacement is drawn again while it holds CR, LF or NUL, unless Below(8) gives
            // zero, one chance in eight. The set is built with length 3 so that its NUL is not cut
            // off.
            pair.Replacement = kReplacements[Below(kReplacements.size())];
        } while (Below(8) != 0 &&
                 pair.Replacement.find_first_of(std::string("\r\n\0", 3)) != std::string::npos);
    }
    return pairs;
}

TEquivalence CompareWithReference(long rounds, unsigned seed) {
    const std::array<std::shared_ptr<const TCodePage>, 3> pages = {
        TCodePage::Named("UTF-8"), TCodePage::Named("GB2312"), TCodePage::Named("ISO-8859-1")};
    TRandomRules random(seed);
    TEquivalence result;
    for (long round = 0; round < rounds && result.Mismatches < 10; ++round) {
        ++result.Rounds;
        // The rounds cycle through the three pages, so round 4 runs under GB2312.
        const TCodePage& page = *pages[static_cast<std::size_t>(round) % pages.size()];
        // Every fiftieth round, round 0 included, draws up to 399 pieces, and the other rounds
        // draw up to 23.
        const std::string bytes = random.Text(random.Below(round % 50 == 0 ? 400 : 24));
        const TReplacePairs pairs = random.Pairs();

        TStringList whole;
        whole.LoadBytes(bytes);
        // The dry run goes before the pass so that both see the same loaded text.
        const bool wholeWould = WouldReplaceInLines(whole, pairs);
        const bool wholeChanged = ReplaceInLines(whole, pairs, page);

        TStringList byLine;
        byLine.LoadBytes(bytes);
        if (byLine.LineCount() > 0) {
            byLine.PutLine(0, byLine.GetLine(0)); // no longer fresh: the line-by-line road
        }
        const bool byLineWould = WouldReplaceInLines(byLine, pairs);
        const bool byLineChanged = ReplaceInLines(byLine, pairs, page);

        const auto [refChanged, refText] = ReferencePass(bytes, pairs, page);
        // Joining the lines that GetLine hands out with CR LF must also give the reference text,
        // which checks the line view against Text().
        std::vector<std::string> wholeLines;
        for (std::int32_t i = 0; i < whole.LineCount(); ++i) {
            wholeLines.push_back(whole.GetLine(i));
        }
        std::string wholeFromLines;
        for (const std::string& line : wholeLines) {
            wholeFromLines += line + "\r\n";
        }
        // A round passes only when all seven answers agree with the reference: both changed flags,
        // both dry runs, and the three texts.
        const bool same = wholeChanged == refChanged && byLineChanged == refChanged &&
                          wholeWould == refChanged && byLineWould == refChanged &&
                          whole.Text() == refText && byLine.Text() == refText &&
                          wholeFromLines == refText;
        if (!same) {
            ++result.Mismatches;
            result.Report += "MISMATCH (" + page.Name() + ") text \"" + Printable(bytes) + "\"\n";
            for (const TReplacePair& pair : pairs) {
                result.Report += "  pair \"" + Printable(pair.Search) + "\" -> \"" +
                                 Printable(pair.Replacement) + "\"\n";
            }
            result.Report += "  reference " + std::to_string(refChanged) + " \"" +
                             Printable(refText) + "\"\n  whole     " +
                             std::to_string(wholeChanged) + " \"" + Printable(whole.Text()) +
                             "\"\n  by line   " + std::to_string(byLineChanged) + " \"" +
                             Printable(byLine.Text()) + "\"\n";
        }
    }
    return result;
}
