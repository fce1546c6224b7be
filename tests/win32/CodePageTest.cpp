// The ANSI code page services the port uses for contents and rules: the lead bytes of code page
// 936, upper-casing in the user's code page (CharUpperBuffA), and strict conversion to UTF-16.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>

#include <windows.h>

#include "tests/win32/Win32TestSupport.h"

namespace {

// The UTF-16 text of bytes in a code page; failed is set when the conversion refused them.
struct TConversion {
    std::wstring Text;
    bool Failed = false;
    DWORD Error = 0;
};

TConversion Convert(UINT codePage, const std::string& bytes, DWORD flags) {
    TConversion result;
    wchar_t buffer[64];
    const int size = ::MultiByteToWideChar(codePage, flags, bytes.data(),
                                           static_cast<int>(bytes.size()), buffer, 64);
    result.Failed = size == 0;
    result.Error = size == 0 ? ::GetLastError() : 0;
    result.Text.assign(buffer, static_cast<size_t>(size));
    return result;
}

std::string UpperA(std::string bytes) {
    ::CharUpperBuffA(bytes.data(), static_cast<DWORD>(bytes.size()));
    return bytes;
}

// The upper case of one double-byte character, derived as the port derives its table: through
// UTF-16, kept only when the code page holds it in two bytes again without a best fit.
std::string DerivedUpper(UINT codePage, const std::string& character) {
    const TConversion wide = Convert(codePage, character, MB_ERR_INVALID_CHARS);
    if (wide.Failed || wide.Text.size() != 1) {
        return character;
    }
    wchar_t upper = wide.Text[0];
    ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, &wide.Text[0], 1, &upper, 1, nullptr,
                    nullptr, 0);
    char bytes[8];
    BOOL usedDefault = FALSE;
    const int size = ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, &upper, 1, bytes,
                                           sizeof bytes, nullptr, &usedDefault);
    return size == 2 && !usedDefault ? std::string(bytes, 2) : character;
}

// Every double-byte character of code page 936 that the conversion accepts.
template <typename Visit> void ForEachDoubleByteCharacter(Visit visit) {
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const std::string character{static_cast<char>(lead), static_cast<char>(trail)};
            if (trail != 0x7F && !Convert(936, character, MB_ERR_INVALID_CHARS).Failed) {
                visit(character);
            }
        }
    }
}

} // namespace

// Some tests need the ANSI code page to be the one named: they run as cp936.* or cp1252.*.
#define SKIP_UNLESS_CODE_PAGE(codePage)                                                            \
    if (::GetACP() != (codePage)) {                                                                \
        GTEST_SKIP() << "needs the ANSI code page " << (codePage) << " (runs as cp" << (codePage)  \
                     << ")";                                                                       \
    }

TEST(CodePage936, LeadBytesAre81ToFE) {
    for (int byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(::IsDBCSLeadByteEx(936, static_cast<BYTE>(byte)) != 0,
                  byte >= 0x81 && byte <= 0xFE)
            << "byte " << byte;
    }
    CPINFO info{};
    ASSERT_TRUE(::GetCPInfo(936, &info));
    EXPECT_EQ(info.MaxCharSize, 2u);
    EXPECT_EQ(info.LeadByte[0], 0x81);
    EXPECT_EQ(info.LeadByte[1], 0xFE);
    EXPECT_EQ(info.LeadByte[2], 0);
}

TEST(CodePage936, UpperCaseTableDerivedThroughUtf16) {
    // Full-width Latin, Greek and Cyrillic letters, and in GBK the small Roman numerals.
    EXPECT_EQ(DerivedUpper(936, "\xA3\xE1"), "\xA3\xC1"); // ａ -> Ａ
    EXPECT_EQ(DerivedUpper(936, "\xA6\xC1"), "\xA6\xA1"); // α -> Α
    EXPECT_EQ(DerivedUpper(936, "\xA7\xD1"), "\xA7\xA1"); // а -> А
    EXPECT_EQ(DerivedUpper(936, "\xA2\xA1"), "\xA2\xF1"); // ⅰ -> Ⅰ
    EXPECT_EQ(DerivedUpper(936, "\xA8\xBD"), "\xA8\xBD"); // ń: Ń is not in the code page
    EXPECT_EQ(DerivedUpper(936, "\xD6\xD0"), "\xD6\xD0"); // 中
    // Which characters change, counted by their lead byte (the row of the code page).
    std::map<int, int> changedInRow;
    ForEachDoubleByteCharacter([&](const std::string& character) {
        if (DerivedUpper(936, character) != character) {
            ++changedInRow[static_cast<unsigned char>(character[0])];
        }
    });
    const std::map<int, int> expected{{0xA2, 10}, {0xA3, 26}, {0xA6, 24}, {0xA7, 33}};
    EXPECT_EQ(changedInRow, expected) << "Roman numerals, Latin, Greek and Cyrillic letters";
}

TEST(CodePage936, CharUpperBuffAKeepsTrailBytesAndFullWidthLetters) {
    SKIP_UNLESS_CODE_PAGE(936);
    EXPECT_EQ(UpperA("\xA3\xE1\xA3\xFA"), "\xA3\xC1\xA3\xDA");             // ａｚ -> ＡＺ
    EXPECT_EQ(UpperA("\xA6\xC1\xA7\xD1"), "\xA6\xA1\xA7\xA1");             // αа -> ΑА
    EXPECT_EQ(UpperA("abc\xD6\xD0\xCE\xC4xyz"), "ABC\xD6\xD0\xCE\xC4XYZ"); // 中文 stays
    // GBK's trail bytes include ASCII letters: 0x81 0x61 is one character, never "a".
    EXPECT_EQ(UpperA("a\x81\x61z"), "A\x81\x61Z");
}

TEST(CodePage936, CharUpperBuffADamagesFourCharactersUnderWine) {
    SKIP_UNLESS_CODE_PAGE(936);
    if (!RunsUnderWine()) {
        GTEST_SKIP() << "records Wine's behaviour";
    }
    // ɑ ń ň ɡ have upper cases outside the code page: Wine puts "?" over the lead byte and
    // leaves the trail byte, so the port must not upper-case text with CharUpperBuffA.
    for (const std::string character : {"\xA8\xBB", "\xA8\xBD", "\xA8\xBE", "\xA8\xC0"}) {
        std::string damaged = character;
        damaged[0] = '?';
        EXPECT_EQ(UpperA(character), damaged);
    }
    int changed = 0;
    ForEachDoubleByteCharacter(
        [&](const std::string& character) { changed += UpperA(character) != character; });
    EXPECT_EQ(changed, 93 + 4);
}

TEST(CodePage1252, CharUpperBuffAUpperCasesLatinLetters) {
    SKIP_UNLESS_CODE_PAGE(1252);
    EXPECT_EQ(UpperA("abc\xE4\xE9\xFE"), "ABC\xC4\xC9\xDE"); // äéþ -> ÄÉÞ
    EXPECT_EQ(UpperA("\xD7\xF7"), "\xD7\xF7");               // × and ÷ stay
}

// The conversions' cases: the text, or nullptr for bytes refused with
// ERROR_NO_UNICODE_TRANSLATION.
struct TConversionCase {
    UINT CodePage;
    std::string Bytes;
    const wchar_t* Text;
};

void ExpectConversions(std::initializer_list<TConversionCase> cases) {
    for (const TConversionCase& c : cases) {
        const TConversion result = Convert(c.CodePage, c.Bytes, MB_ERR_INVALID_CHARS);
        if (c.Text == nullptr) {
            EXPECT_TRUE(result.Failed) << c.CodePage << ": " << ToUtf8(result.Text);
            EXPECT_EQ(result.Error, static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION)) << c.CodePage;
        } else {
            EXPECT_EQ(result.Text, c.Text) << c.CodePage << " " << result.Error;
        }
    }
}

TEST(MultiByteToWideChar, StrictConversionRefusesWhatTheCodePageCannotHold) {
    ExpectConversions({
        {936, "\xD6\xD0\xCE\xC4", L"中文"},
        {936, "a\x81\x61", L"a\u4E64"},
        {936, "\x80", L"€"},
        {936, "\xD6", nullptr},     // a lead byte at the end
        {936, "\xD6\x20", nullptr}, // a lead byte before a byte that cannot follow it
        {936, "\xFF", nullptr},
        {CP_UTF8, "\xE4\xB8\xAD", L"中"},
        {CP_UTF8, "\xE4\xB8", nullptr},
        {CP_UTF8, "\xC0\x80", nullptr},
        {1252, "\x80\xE4", L"€ä"},
    });
}

TEST(MultiByteToWideChar, LenientConversionGivesQuestionMarks) {
    // Without MB_ERR_INVALID_CHARS a byte that is no character becomes "?", or a private-use
    // character where the code page's table says so.
    EXPECT_EQ(Convert(936, "\xD6", 0).Text, L"?");
    EXPECT_EQ(Convert(936, "\xD6\x20", 0).Text, L"?");
    EXPECT_EQ(Convert(936, "\xFF", 0).Text, L"\xF8F5");
}

TEST(MultiByteToWideChar, CodePage54936MissingUnderWine) {
    if (!::IsValidCodePage(54936)) {
        ASSERT_TRUE(RunsUnderWine());
        GTEST_SKIP() << "Wine 8 has no code page 54936 (GB18030): ERROR_INVALID_PARAMETER";
    }
    ExpectConversions({
        {54936, "\xD6\xD0\xCE\xC4", L"中文"},
        {54936, "\x81\x30\x81\x30", L"\u0080"},
        {54936, "\x95\x32\x82\x36", L"\U00010000"},
        {54936, "\x81\x30", nullptr},
        {54936, "\xD6", nullptr},
    });
}
