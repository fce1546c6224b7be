#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/CodePage.h"

// The characters of a code page as Unicode code points, for matching by character rather than
// by byte: how the page's bytes split into characters and what each one is, the page's own
// upper-casing of one character, and the character classes of a code point.
//
// Splitting follows the code page's family:
//  - double-byte (GB2312, GBK, CP936, GB18030): a lead byte (0x81 to 0xFE) and the byte after
//    it are one character; in GB18030 a lead byte, a digit, a lead byte and a digit are one
//    four-byte character;
//  - UTF-8: a well-formed sequence (no overlong forms, surrogates or values past U+10FFFF);
//  - single-byte: every byte.
// A CR or LF is never part of a character: the line list splits lines before anything else.
// Bytes that form no character of the page (a stray UTF-8 continuation byte, a byte the page
// does not define, a lead and trail that name nothing) still split the same way, and each such
// unit becomes one opaque code point above U+10FFFF, unique to its bytes: no class holds it
// and it has no case, so it matches only itself.
class TCodePoints {
public:
    // The tables of a code page, made once per code page name and shared.
    static std::shared_ptr<const TCodePoints> For(const TCodePage& page);

    // The tables of the code page of this iconv name ("GB2312", "UTF-8", ...).
    explicit TCodePoints(std::string_view name);
    ~TCodePoints();
    TCodePoints(const TCodePoints&) = delete;
    TCodePoints& operator=(const TCodePoints&) = delete;

    TCodePage::TKind Kind() const { return FKind; }
    // Whether every character of the page is written one way only, so that equal characters
    // are equal bytes.
    bool EncodesUniquely() const { return FUnique; }
    // Whether each byte below 0x80 is that ASCII character (true of every page in use).
    bool AsciiIsItself() const { return FAsciiIsItself; }

    // The character that begins at pos (< text.size()): its code point in cp, its length in
    // bytes (1 to 4) as the answer.
    std::size_t Decode(std::string_view text, std::size_t pos, char32_t& cp) const;

    // A position at or before pos at which a character surely begins, found by looking back
    // only as far as needed (0 at worst).
    std::size_t SafeStartBefore(std::string_view text, std::size_t pos) const;

    // Code points of units that are no character of the page.
    static constexpr char32_t kOpaqueBase = 0x110000;
    static bool IsOpaque(char32_t cp) { return cp >= kOpaqueBase; }

    // The upper case of a character by the code page's rule (the one TCodePage::UpperCase
    // applies to texts); cp itself where it has none. The table is made on first use.
    char32_t Upper(char32_t cp) const;
    // The characters other than upper itself whose upper case is upper.
    std::vector<char32_t> LowerForms(char32_t upper) const;

    // Character classes, by Unicode as the C library's UTF-8 tables classify code points.
    // Digits are the ASCII and the full-width ones (which are then not letters); word
    // characters are letters, digits and the underscore.
    enum TClass : std::uint16_t {
        kAlpha = 1 << 0,
        kDigit = 1 << 1,
        kSpace = 1 << 2,
        kBlank = 1 << 3,
        kUpper = 1 << 4,
        kLower = 1 << 5,
        kPunct = 1 << 6,
        kCntrl = 1 << 7,
        kPrint = 1 << 8,
        kGraph = 1 << 9,
        kXDigit = 1 << 10,
        kUnderscore = 1 << 11,
        kBeyondLatin1 = 1 << 12, // U+0100 and above
        kHorizontal = 1 << 13,
        kVertical = 1 << 14,
    };
    static constexpr std::uint16_t kWord = kAlpha | kDigit | kUnderscore;
    static std::uint16_t Classes(char32_t cp);

private:
    struct TCaseTables;
    void BuildSingleBytes(const std::string& name);
    void BuildPairs(const std::string& name);
    void BuildFourByteBmp(const std::string& name);
    void CheckUnique();
    std::size_t DecodeDoubleByte(std::string_view text, std::size_t pos, char32_t& cp) const;
    const TCaseTables& Cases() const;

    TCodePage FPage; // the page's own upper-casing, for the case table
    TCodePage::TKind FKind;
    bool FFourByte = false; // GB18030
    bool FUnique = true;
    bool FAsciiIsItself = true;
    static constexpr char32_t kNone = 0xFFFFFFFF;
    std::array<char32_t, 256> FSingle{};
    std::vector<char32_t> FPairs;   // lead << 8 | trail
    std::vector<char16_t> FFourBmp; // GB18030 four-byte characters below U+10000, by index
    mutable std::once_flag FCasesMade;
    mutable std::unique_ptr<TCaseTables> FCases;
};
