/*
 * Tests RunRules, which applies ordered search and replacement pairs to a text in a code page
 * under option letters, and reports whether the text changed and, if so, the bytes to write. As
 * the cases show, "E" reads searches as regular expressions, "i" matches any case, "w" takes whole
 * words only, and "k" keeps each line's own line end. Without "k", each line is written with CR
 * LF, the last one included. A random test checks the plain path against ReferencePass, and the
 * rest pin down blocks, word boundaries, case, character boundaries, invalid bytes and the
 * chaining of pairs.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/text/ExtendedRun.h"
#include "tests/text/ReferencePass.h"
#include "text/CrLfLines.h"

namespace {

// Page defaults to UTF-8; Expected is only looked at when Changed is true.
struct TCase {
    const char* Name;
    std::string Text;
    std::vector<TReplacePair> Pairs;
    const char* Options;
    bool Changed;
    std::string Expected; // the bytes to write, when changed
    const TCodePage* Page = &Utf8();
};

// An unchanged outcome must carry empty text, whatever Expected holds.
void RunCases(std::initializer_list<TCase> cases) {
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (!SystemKnowsCodePage(c.Page->Name())) {
            continue;
        }
        const TOutcome outcome = RunRules(c.Text, c.Pairs, c.Options, *c.Page);
        EXPECT_EQ(outcome, (TOutcome{c.Changed, c.Changed ? c.Expected : ""}));
    }
}

// The lines of a text written with its own line ends, written with CR LF instead. A last line
// without a line end that the pairs emptied (or ended with one) is a line all the same.
std::string WithCrLf(const std::string& original, const std::string& text) {
    // Puts a kept result in the form the reference pass writes, so the two can be compared byte
    // for byte.
    std::string out;
    const char* end = text.data() + text.size();
    AppendLines(out, text.data(), text.data(), end, end);
    auto endsLine = [](const std::string& t) {
        return !t.empty() && (t.back() == '\r' || t.back() == '\n');
    };
    // An original without a line end at its close, such as "ab", whose kept result is empty or
    // ends in CR or LF gets one more CR LF; an original ending in a line end never gets one here.
    if (!original.empty() && !endsLine(original) && (text.empty() || endsLine(text))) {
        out += "\r\n";
    }
    return out;
}

} // namespace

TEST(ExtendedPass, PlainPairsKeepTheWindowsCaseRule) {
    // A plain pair changes a line only where the exact case occurs, and then changes every case in
    // that line: "abc ABC" becomes "x x" while the line "ABC" stays. In the GB2312 case the bytes
    // are found only across two characters, so the outcome counts as changed yet the bytes come
    // back as they were, apart from the CR LF.
    RunCases({
        {"a line changes where it holds the exact case, then every case in it",
         "abc ABC\nABC\n",
         {{"abc", "x"}},
         "",
         true,
         "x x\r\nABC\r\n"},
        {"the same with the file's own line ends",
         "abc ABC\nABC\r\nx",
         {{"abc", "x"}},
         "k",
         true,
         "x x\nABC\r\nx"},
        {"any number of pairs, chained in order",
         "a",
         {{"a", "b"}, {"b", "c"}, {"c", "d"}, {"d", "e"}, {"e", "f"}, {"f", "g"}},
         "",
         true,
         "g\r\n"},
        {"no search text anywhere", "plain\n", {{"$#$", ""}}, "", false, ""},
        {"an empty search text never matches", "abc", {{"", "x"}}, "", false, ""},
        {"a test that succeeds only across a character still counts",
         "\xD6\xD0\xD6\xD0",
         {{"\xD0\xD6", "X"}},
         "",
         true,
         "\xD6\xD0\xD6\xD0\r\n",
         &Gb2312()},
    });
}

// The plain road must give what the window's pass gives, byte for byte, and with the file's
// own line ends the same lines.
TEST(ExtendedPass, PlainPairsGiveTheReferencePassResultOnRandomTexts) {
    const std::array<const TCodePage*, 3> pages = {&Utf8(), &Gb2312(), &Latin1()};
    // Seeded with 7, so every run draws the same texts and pairs; pages rotate by round through
    // UTF-8, GB2312 and Latin-1.
    TRandomRules random(7);
    long compared = 0;
    long changed = 0;
    for (long round = 0; round < 20000; ++round) {
        const TCodePage& page = *pages[static_cast<std::size_t>(round) % pages.size()];
        std::string bytes = random.Text(random.Below(30));
        const TReplacePairs pairs = random.Pairs();
        // Line ends are not part of lines in the window's pass: such pairs are for blocks.
        const bool lineEnds = std::any_of(pairs.begin(), pairs.end(), [](const TReplacePair& p) {
            return p.Search.find_first_of("\r\n") != std::string::npos ||
                   p.Replacement.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
        });
        // The reference works line by line, so pairs with CR or LF in the search, or CR, LF or NUL
        // in the replacement, are not compared.
        if (lineEnds) {
            continue;
        }
        ++compared;
        const auto [refChanged, refText] = ReferencePass(bytes, pairs, page);
        changed += refChanged;
        bytes.resize(std::min(bytes.size(), bytes.find('\0'))); // what the line list holds
        const std::vector<TReplacePair> list(pairs.begin(), pairs.end());
        const TOutcome plain = RunRules(bytes, list, "", page);
        ASSERT_EQ(plain, (TOutcome{refChanged, refChanged ? refText : ""}))
            << page.Name() << " \"" << Escaped(bytes) << "\"";
        // With "k", WithCrLf turns the kept text into CR LF lines before comparing.
        const TOutcome kept = RunRules(bytes, list, "k", page);
        ASSERT_EQ(kept.Changed, refChanged);
        if (kept.Changed) {
            ASSERT_EQ(WithCrLf(bytes, kept.Text), refText) << "\"" << Escaped(bytes) << "\"";
        }
    }
    // These floors keep the test from passing with too few comparable rounds or too few changes.
    EXPECT_GT(compared, 5000);
    EXPECT_GT(changed, 1000);
}

TEST(ExtendedPass, BlocksOfSeveralLinesMatchAnyLineEnds) {
    // A line end in a search matches LF, CR LF or a lone CR, and one typed as CR LF counts the
    // same; "\n\n" needs two line ends, so neither "a\nb" nor "a\r\nb" holds it. Under "k" a match
    // never starts at the LF of a CR LF, so "\nb" in "a\r\nb" takes the whole CR LF and gives
    // "a-".
    const std::string block = "<s>\nx\n</s>";
    RunCases({
        {"LF page", "<s>\nx\n</s>\nrest\n", {{block, "B"}}, "", true, "B\r\nrest\r\n"},
        {"CR LF page", "<s>\r\nx\r\n</s>\r\nrest\r\n", {{block, "B"}}, "", true, "B\r\nrest\r\n"},
        {"lone CR and mixed line ends", "<s>\rx\r\n</s>\n", {{block, "B"}}, "", true, "B\r\n"},
        {"a block typed with CR LF matches an LF page",
         "<s>\nx\n</s>\n",
         {{"<s>\r\nx\r\n</s>", "B"}},
         "",
         true,
         "B\r\n"},
        {"exact case", "<S>\nx\n</S>\n", {{block, "B"}}, "", false, ""},
        {"any case with -i", "<S>\nX\n</S>\n", {{block, "B"}}, "i", true, "B\r\n"},
        {"an empty line inside", "a\n\nb\n", {{"a\n\nb", "X"}}, "", true, "X\r\n"},
        {"two line ends are not one", "a\nb", {{"a\n\nb", "X"}}, "", false, ""},
        {"CR LF is one line end", "a\r\nb", {{"a\n\nb", "X"}}, "", false, ""},
        {"beginning with a line end", "a\r\nb\n", {{"\nb", "-"}}, "", true, "a-\r\n"},
        {"ending with a line end", "a\r\nb\n", {{"a\n", "-"}}, "", true, "-b\r\n"},
        {"only a line end: every one", "a\r\nb\nc", {{"\n", ","}}, "", true, "a,b,c\r\n"},
        {"never from the LF of a CR LF", "a\r\nb", {{"\nb", "-"}}, "k", true, "a-"},
        {"the replacement's lines take the line end of the page",
         "<s>\r\nx\r\n</s>\r\nz",
         {{block, "N1\nN2"}},
         "k",
         true,
         "N1\r\nN2\r\nz"},
        {"GB2312 page, whole characters",
         "\xD6\xD0\n\xCE\xC4\n",
         {{"\xD6\xD0\n\xCE\xC4", "X"}},
         "",
         true,
         "X\r\n",
         &Gb2312()},
    });
}

TEST(ExtendedPass, KeepLineEndsKeepsEachLinesOwn) {
    // Under "k" a replacement's line breaks take the line end of the line they land in; on a last
    // line with none, the one of the line before; in a text with none, LF. A line emptied between
    // a lone CR and an LF stays a line: "a\rX\nb" becomes "a\r\r\nb".
    RunCases({
        {"LF", "a\nb\n", {{"a", "x"}}, "k", true, "x\nb\n"},
        {"CR LF", "a\r\nb\r\n", {{"a", "x"}}, "k", true, "x\r\nb\r\n"},
        {"lone CR", "a\rb\r", {{"a", "x"}}, "k", true, "x\rb\r"},
        {"no line end at the end", "b\na", {{"a", "x"}}, "k", true, "b\nx"},
        {"mixed", "a\nb\r\nc\rd", {{"b", "x"}}, "k", true, "a\nx\r\nc\rd"},
        {"without it: CR LF after every line",
         "a\nb\rc",
         {{"a", "x"}},
         "",
         true,
         "x\r\nb\r\nc\r\n"},
        {"a replacement of lines on an LF line",
         "a\r\nza\nb",
         {{"za", "1\n2"}},
         "k",
         true,
         "a\r\n1\n2\nb"},
        {"on a CR LF line", "za\r\nb\n", {{"za", "1\n2"}}, "k", true, "1\r\n2\r\nb\n"},
        {"on a lone CR line", "za\rb", {{"za", "1\n2"}}, "k", true, "1\r2\rb"},
        {"on a last line without one: the line before's",
         "x\r\nza",
         {{"za", "1\n2"}},
         "k",
         true,
         "x\r\n1\r\n2"},
        {"in a text without any line end: LF", "za", {{"za", "1\n2"}}, "k", true, "1\n2"},
        {"a replacement typed with CR LF", "za\nb", {{"za", "1\r\n2"}}, "k", true, "1\n2\nb"},
        {"without it, a replacement's lines end in CR LF",
         "za\nb",
         {{"za", "1\n2"}},
         "",
         true,
         "1\r\n2\r\nb\r\n"},
        {"a line emptied between a lone CR and an LF stays a line",
         "a\rX\nb",
         {{"X", ""}},
         "k",
         true,
         "a\r\r\nb"},
        {"the same written with CR LF", "a\rX\nb", {{"X", ""}}, "", true, "a\r\n\r\nb\r\n"},
        {"a replacement ending in a lone CR before an LF",
         "a\rb\n",
         {{"a\nb", "X\n"}},
         "k",
         true,
         "X\r\r\n"},
        {"regular expressions too", "a\rX\nb", {{"X", ""}}, "Ek", true, "a\r\r\nb"},
        {"a group keeps its own line end",
         "a\r\nb",
         {{"(a\\n)b", "$1$1"}},
         "Ek",
         true,
         "a\r\na\r\n"},
    });
}

TEST(ExtendedPass, WholeWordsStandBetweenNonWordCharacters) {
    // A match must have no word character just before or after it; letters, digits, "_" and
    // Chinese characters count as word characters, and full-width punctuation does not. As an
    // expression, "ab|abc" on "abc d" falls back to "abc" once "ab" fails the boundary, and
    // patterns ending inside \Q or in an (?x) comment still get the rule.
    RunCases({
        {"old, oldschool, Oldfield, bold",
         "old oldschool Oldfield bold",
         {{"old", "new"}},
         "w",
         true,
         "new oldschool Oldfield bold\r\n"},
        {"with any case",
         "old oldschool Oldfield bold OLD",
         {{"old", "new"}},
         "wi",
         true,
         "new oldschool Oldfield bold new\r\n"},
        {"as a regular expression",
         "old oldschool Oldfield bold",
         {{"o.d", "new"}},
         "Ew",
         true,
         "new oldschool Oldfield bold\r\n"},
        {"underscore and digits are word characters",
         "old_x old1 (old)",
         {{"old", "new"}},
         "w",
         true,
         "old_x old1 (new)\r\n"},
        {"the ends of the text and of lines",
         "old\nold",
         {{"old", "new"}},
         "w",
         true,
         "new\r\nnew\r\n"},
        {"Chinese characters are word characters",
         "中old文 中 old",
         {{"old", "new"}},
         "w",
         true,
         "中old文 中 new\r\n"},
        {"full-width punctuation is not", "，old。", {{"old", "new"}}, "w", true, "，new。\r\n"},
        {"a search beginning with punctuation", "a.b .b", {{".b", "X"}}, "w", true, "a.b X\r\n"},
        {"GB2312 page",
         "\xD6\xD0old old",
         {{"old", "new"}},
         "w",
         true,
         "\xD6\xD0old new\r\n",
         &Gb2312()},
        {"the expression backtracks to a whole word",
         "abc d",
         {{"ab|abc", "X"}},
         "Ew",
         true,
         "X d\r\n"},
        {"a pattern ending inside \\Q", "a.b a.bc", {{"\\Qa.b", "X"}}, "Ew", true, "X a.bc\r\n"},
        {"a pattern ending in a comment",
         "a ab",
         {{"(?x) a # a comment", "X"}},
         "Ew",
         true,
         "X ab\r\n"},
        {"groups keep their numbers", "ab ab1", {{"(a)(b)", "$2$1"}}, "Ew", true, "ba ab1\r\n"},
    });
}

TEST(ExtendedPass, IgnoreCaseFollowsTheCodePage) {
    // Case is folded by the page. In "\xB0\x61aA" the 0x61 is the trail byte of a GB2312
    // character, not a letter, so only the two standalone letters change; a group keeps the case
    // it matched, "l" and then "L".
    RunCases({
        {"ASCII, in every line", "Old\nOLD old", {{"old", "x"}}, "i", true, "x\r\nx x\r\n"},
        {"GB2312 full-width letters",
         "\xA3\xC1\xA3\xE1",
         {{"\xA3\xE1", "!"}},
         "i",
         true,
         "!!\r\n",
         &Gb2312()},
        {"GB2312 Greek letters",
         "\xA6\xA1\xA6\xC1",
         {{"\xA6\xC1", "!"}},
         "i",
         true,
         "!!\r\n",
         &Gb2312()},
        {"a trail byte that is an ASCII letter",
         "\xB0\x61"
         "aA",
         {{"A", "-"}},
         "i",
         true,
         "\xB0\x61--\r\n",
         &Gb2312()},
        {"UTF-8 letters", "Éé", {{"é", "e"}}, "i", true, "ee\r\n"},
        {"full-width letters in UTF-8", "Ａａ", {{"ａ", "!"}}, "i", true, "!!\r\n"},
        {"as a regular expression", "Old OLD", {{"o(l)d", "<$1>"}}, "Ei", true, "<l> <L>\r\n"},
        {"a class as a regular expression", "ABC", {{"[a-z]+", "x"}}, "Ei", true, "x\r\n"},
        {"regular expressions match exact case without it",
         "Old old",
         {{"o.d", "x"}},
         "E",
         true,
         "Old x\r\n"},
        {"Latin-1 letters", "\xC9\xE9", {{"\xE9", "e"}}, "i", true, "ee\r\n", &Latin1()},
    });
}

TEST(ExtendedPass, MatchesNeverBeginOrEndInsideACharacter) {
    // In each mode tested, a match must start and end on character boundaries: bytes found across
    // two GB2312 characters, inside a GB18030 four-byte character or in the middle of a UTF-8
    // sequence don't count, while whole characters do, as "aXX" shows.
    RunCases({
        {"GB2312: across the boundary of two characters",
         "\xD6\xD0\xD6\xD0",
         {{"\xD0\xD6", "X"}},
         "i",
         false,
         "",
         &Gb2312()},
        {"GB2312: the same as a whole word",
         "\xD6\xD0\xD6\xD0",
         {{"\xD0\xD6", "X"}},
         "w",
         false,
         "",
         &Gb2312()},
        {"GB2312: as a literal expression",
         "\xD6\xD0\xD6\xD0",
         {{"\xD0\xD6", "X"}},
         "E",
         false,
         "",
         &Gb2312()},
        {"GB2312: as an expression",
         "\xD6\xD0\xD6\xD0",
         {{"(\xD0\xD6)", "X"}},
         "E",
         false,
         "",
         &Gb2312()},
        {"GB2312: on the boundaries",
         "a\xD6\xD0\xD6\xD0",
         {{"\xD6\xD0", "X"}},
         "E",
         true,
         "aXX\r\n",
         &Gb2312()},
        {"UTF-8: a continuation byte", "中丸", {{"\xB8", "X"}}, "E", false, ""},
        {"UTF-8: the first bytes of a character", "中丸", {{"\xE4\xB8", "X"}}, "i", false, ""},
        {"GB18030: inside a four-byte character",
         "\x81\x30\x81\x30",
         {{"\x81\x30", "X"}},
         "E",
         false,
         "",
         &Gb18030()},
        {"GB18030: a four-byte character whole",
         "a\x81\x30\x81\x30",
         {{"\x81\x30\x81\x30", "X"}},
         "E",
         true,
         "aX\r\n",
         &Gb18030()},
    });
}

TEST(ExtendedPass, InvalidBytesPassThroughAndMatchOnlyThemselves) {
    // Invalid bytes are copied unchanged. "." takes one, \w does not but a negated class does, and
    // they have no case. A GB2312 lead byte before a line end stands alone, so "x.$" covers
    // "x\xD6", but before "a" it takes the "a" with it, leaving no "a" to find.
    RunCases({
        {"UTF-8: stray bytes are kept",
         "a\xFF"
         "b\x80",
         {{"b", "c"}},
         "E",
         true,
         "a\xFF"
         "c\x80\r\n"},
        {"a dot takes one invalid byte",
         "a\xFF"
         "b",
         {{"a.b", "X"}},
         "E",
         true,
         "X\r\n"},
        {"no class holds one",
         "a\xFF"
         "b",
         {{"\\w+", "X"}},
         "E",
         true,
         "X\xFFX\r\n"},
        {"a negated class does",
         "a\xFF"
         "b",
         {{"[^b]+", "X"}},
         "E",
         true,
         "Xb\r\n"},
        {"an invalid byte has no case",
         "\xC3"
         "a\xC3",
         {{"A", "x"}},
         "i",
         true,
         "\xC3x\xC3\r\n"},
        {"the same invalid byte in the search text",
         "a\xFF"
         "b\xFE",
         {{"\xFF", "-"}},
         "i",
         true,
         "a-b\xFE\r\n"},
        {"GB2312: a lead byte before a line end stands alone",
         "x\xD6\ny",
         {{"x.$", "X"}},
         "E",
         true,
         "X\r\ny\r\n",
         &Gb2312()},
        {"GB2312: a lead byte takes the next byte with it",
         "\xD6"
         "a",
         {{"a", "X"}},
         "E",
         false,
         "",
         &Gb2312()},
    });
}

TEST(ExtendedPass, PairsChainInOrder) {
    // Each pair works on what the ones before it left, so a line end made by one pair is a line
    // end to the next. With "wi", no "a" in "Aa aA" is a whole word, so nothing changes; in "Aa a"
    // the lone "a" becomes "b" and then, in any case, "c".
    RunCases({
        {"each pair sees what the ones before left",
         "foo",
         {{"foo", "bar"}, {"b.r", "baz"}},
         "E",
         true,
         "baz\r\n"},
        {"a line end made by one pair is matched by the next",
         "a b",
         {{" ", "\n"}, {"a\nb", "X"}},
         "",
         true,
         "X\r\n"},
        {"with the file's line ends", "a b\n", {{" ", "\n"}, {"b\n", "c"}}, "k", true, "a\nc"},
        {"a pair that matches nothing leaves the text to the next",
         "abc",
         {{"zzz", "y"}, {"", "q"}, {"c", "d"}},
         "w",
         false,
         ""},
        {"modes mixed by the same options", "Aa aA", {{"a", "b"}, {"B", "c"}}, "wi", false, ""},
        {"modes mixed", "Aa a", {{"a", "b"}, {"B", "c"}}, "wi", true, "Aa c\r\n"},
    });
}

// A page that keeps almost matching a long search text: the search on the page as it stands
// gives up and the page is matched on its upper case, with the same result.
TEST(ExtendedPass, IgnoreCaseOnAPageThatKeepsAlmostMatching) {
    const std::string page = std::string(20000, 'a') + "B";
    const std::string search = std::string(300, 'A') + "b";
    // The match is the last 300 letters and the "B": 20000 minus 300 leaves 19700 "a" in front of
    // "!". With a "c" added to the end, the search can't match and nothing changes.
    EXPECT_EQ(RunRules(page, {{search, "!"}}, "i"),
              (TOutcome{true, std::string(19700, 'a') + "!\r\n"}));
    EXPECT_EQ(RunRules(page, {{search + "c", "!"}}, "i"), (TOutcome{false, ""}));
}
