// The code page's characters as code points (platform/CodePoints), tested here beside the
// matching modes that stand on them.

#include <gtest/gtest.h>

#include "platform/CodePoints.h"
#include "tests/common/CodePages.h"

namespace {

// The result of one Decode call; the defaulted == lets EXPECT_EQ compare code point and length
// together.
struct TDecoded {
    char32_t Cp;
    std::size_t Length;
    bool operator==(const TDecoded&) const = default;
};

// Decode returns how many bytes it took from pos and writes the code point through cp; a fresh
// TCodePoints is built for the page on each call.
TDecoded DecodeAt(const char* page, std::string_view text, std::size_t pos = 0) {
    char32_t cp;
    const std::size_t length = TCodePoints(page).Decode(text, pos, cp);
    return {cp, length};
}

bool Opaque(const char* page, std::string_view text, std::size_t pos = 0) {
    return TCodePoints::IsOpaque(DecodeAt(page, text, pos).Cp);
}

} // namespace

TEST(CodePoints, CharactersByTheCodePagesOwnRules) {
    struct Case {
        const char* Name;
        const char* Page;
        std::string Text;
        TDecoded Expected;
    } cases[] = {
        {"GB2312", "GB2312", "\xD6\xD0", {0x4E2D, 2}},
        {"GB2312 full-width", "GB2312", "\xA3\xC1", {0xFF21, 2}},
        {"GBK beyond GB2312", "GBK", "\x81\x40", {0x4E02, 2}},
        {"GB18030 four bytes in the BMP", "GB18030", "\x81\x30\x81\x30", {0x80, 4}},
        {"GB18030 four bytes beyond", "GB18030", "\x94\x39\xFC\x36", {0x1F600, 4}},
        {"ASCII in a double-byte page", "GB2312", "a\xD6", {'a', 1}},
        {"UTF-8", "UTF-8", "\xE4\xB8\xAD", {0x4E2D, 3}},
        {"UTF-8 four bytes", "UTF-8", "\xF0\x9F\x98\x80", {0x1F600, 4}},
        {"Latin-1", "ISO-8859-1", "\xE9", {0xE9, 1}},
    };
    // A page the system doesn't know skips its case instead of failing it. Lengths follow the
    // page: 1 for ASCII, 2 for a GB2312 or GBK pair, 3 or 4 in UTF-8, and 4 for GB18030's
    // four-byte forms.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (!SystemKnowsCodePage(c.Page)) {
            continue;
        }
        EXPECT_EQ(DecodeAt(c.Page, c.Text), c.Expected);
    }
}

TEST(CodePoints, BytesThatAreNoCharacterBecomeOpaqueUnits) {
    struct Case {
        const char* Name;
        const char* Page;
        std::string Text;
        std::size_t Length;
    } cases[] = {
        {"GBK lead and trail in a GB2312 page", "GB2312", "\x81\x40", 2},
        {"a lead byte and an ASCII byte", "GB2312",
         "\xD6"
         "a",
         2},
        {"a lead byte at the end", "GB2312", "\xD6", 1},
        {"a lead byte before CR", "GB2312", "\xD6\r", 1},
        {"a lead byte before LF", "GB18030", "\xD6\n", 1},
        {"0xFF", "GB18030", "\xFF", 1},
        {"a four-byte form that names nothing", "GB2312", "\x81\x30\x81\x30", 2},
        {"UTF-8 stray continuation", "UTF-8", "\xB8", 1},
        {"UTF-8 overlong", "UTF-8", "\xC0\x80", 1},
        {"UTF-8 surrogate", "UTF-8", "\xED\xA0\x80", 1},
        {"UTF-8 cut short", "UTF-8", "\xE4\xB8", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // GB2312 cases also need SystemHasGb2312Itself, since the first case's bytes are a
        // character in GBK.
        if (!SystemKnowsCodePage(c.Page) ||
            (std::string_view(c.Page) == "GB2312" && !SystemHasGb2312Itself())) {
            continue;
        }
        EXPECT_TRUE(Opaque(c.Page, c.Text));
        // The length shows how far an invalid unit reaches: a GB2312 lead byte takes a following
        // ASCII byte with it, but not CR, LF or the end of the text. Classes giving 0 means no
        // character class matches it.
        EXPECT_EQ(DecodeAt(c.Page, c.Text).Length, c.Length);
        EXPECT_EQ(TCodePoints::Classes(DecodeAt(c.Page, c.Text).Cp), 0);
    }
    // Each unit its own code point.
    EXPECT_NE(DecodeAt("GB2312", "\xD6"
                                 "a")
                  .Cp,
              DecodeAt("GB2312", "\xD6").Cp);
    // Different bytes give different code points, and the same byte gives the same one at any
    // position.
    EXPECT_NE(DecodeAt("UTF-8", "\xB8").Cp, DecodeAt("UTF-8", "\xB9").Cp);
    EXPECT_EQ(DecodeAt("UTF-8", "x\xB8", 1).Cp, DecodeAt("UTF-8", "\xB8").Cp);
}

TEST(CodePoints, ASafeStartIsWhereACharacterBegins) {
    const TCodePoints gb("GB2312");
    // a D6 D0 D6 D0: characters begin at 0, 1, 3.
    const std::string text = "a\xD6\xD0\xD6\xD0";
    // Decoding forward from each safe start must land exactly on pos when pos begins a character;
    // in "a D6 D0 D6 D0", positions 2 and 4 fall inside characters, so the steps go from 1 to 3
    // and from 3 to 5.
    for (std::size_t pos = 0; pos <= text.size(); ++pos) {
        std::size_t start = gb.SafeStartBefore(text, pos);
        EXPECT_LE(start, pos);
        while (start < pos) {
            char32_t cp;
            start += gb.Decode(text, start, cp);
        }
        EXPECT_EQ(start == pos, pos != 2 && pos != 4) << pos;
    }
    const TCodePoints utf8("UTF-8");
    const std::string chinese = "\xE4\xB8\xAD\xE4\xB8\xB8";
    // Position 4 is inside the second character, so the safe start is 3, where that character
    // begins.
    EXPECT_EQ(utf8.SafeStartBefore(chinese, 4), 3u);
    EXPECT_EQ(utf8.SafeStartBefore(chinese, 3), 3u);
    EXPECT_EQ(utf8.SafeStartBefore("\xB8\xB8\xB8\xB8", 3), 3u); // stray bytes stand alone
}

TEST(CodePoints, UpperCaseIsTheCodePages) {
    const TCodePoints gb("GB2312");
    // Upper maps within the page: GB2312 full-width and Greek letters gain their capitals, while a
    // Chinese character has none; LowerForms lists every lower form.
    EXPECT_EQ(gb.Upper(U'ａ'), U'Ａ');
    EXPECT_EQ(gb.Upper(U'α'), U'Α');
    EXPECT_EQ(gb.Upper('a'), U'A');
    EXPECT_EQ(gb.Upper(U'中'), U'中');
    EXPECT_EQ(gb.LowerForms(U'Ａ'), std::vector<char32_t>{U'ａ'});
    const TCodePoints utf8("UTF-8");
    EXPECT_EQ(utf8.Upper(U'é'), U'É');
    // Dotless i upper-cases to I, one byte shorter: UTF-8 keeps lengths, so it stays.
    EXPECT_EQ(utf8.Upper(U'ı'), U'ı');
    EXPECT_EQ(utf8.LowerForms('I'), std::vector<char32_t>{'i'});
    EXPECT_EQ(TCodePoints("ISO-8859-1").Upper(0xE9), 0xC9u);
}

TEST(CodePoints, ClassesByUnicode) {
    using C = TCodePoints;
    // Classes returns bit flags tested with &, so one code point can be a word character and a
    // letter at once, while a full-width digit is a digit but not a letter.
    EXPECT_TRUE(C::Classes(U'中') & C::kAlpha);
    EXPECT_TRUE(C::Classes(U'中') & C::kWord);
    EXPECT_TRUE(C::Classes('_') & C::kWord);
    EXPECT_TRUE(C::Classes(U'３') & C::kDigit);
    EXPECT_FALSE(C::Classes(U'３') & C::kAlpha);
    EXPECT_TRUE(C::Classes(U'\u3000') & C::kSpace);
    EXPECT_FALSE(C::Classes(U'，') & C::kWord);
    EXPECT_TRUE(C::Classes(U'，') & C::kPunct);
    EXPECT_TRUE(C::Classes('\n') & C::kVertical);
    EXPECT_FALSE(C::Classes(' ') & C::kVertical);
}
