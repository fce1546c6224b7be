#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What the system knows of code pages, for TCodePage (CodePage.h) to build on: converting a
// code page's text to and from Unicode, and the case of a Unicode character. On POSIX systems
// through iconv and the C library's wide-character tables; on Windows through
// MultiByteToWideChar and the system's case mapping.

class TCodePageConverter {
public:
    // A converter for the code page of that name (as iconv or the system names it).
    explicit TCodePageConverter(std::string_view name);
    ~TCodePageConverter();
    TCodePageConverter(const TCodePageConverter&) = delete;
    TCodePageConverter& operator=(const TCodePageConverter&) = delete;

    // Whether the system knows the code page at all.
    bool Valid() const;

    // The one character bytes hold, as a code point; false when bytes are not exactly one
    // character of the code page.
    bool Decode(std::string_view bytes, char32_t& cp) const;
    // The code page's bytes for cp; false when the code page cannot hold it.
    bool Encode(char32_t cp, std::string& bytes) const;
    // The code points of bytes, all of them or nothing (false).
    bool DecodeAll(std::string_view bytes, std::vector<char32_t>& out) const;

    // Text to UTF-8 and back, each character the other side cannot hold becoming "?";
    // skip tells how many bytes of the rest of text such a character takes.
    using TSkip = std::function<std::size_t(std::string_view rest)>;
    std::string ToUtf8(std::string_view text, const TSkip& skip) const;
    std::string FromUtf8(std::string_view utf8) const;

private:
    struct TState;
    std::unique_ptr<TState> FState;
};

// The upper case of a Unicode character (itself where it has none), whatever the locale.
char32_t UpperOfCodePoint(char32_t cp);

// What Unicode says a character is, whatever the locale.
struct TUnicodeClasses {
    bool Alpha = false;
    bool Space = false;
    bool Blank = false;
    bool Upper = false;
    bool Lower = false;
    bool Punct = false;
    bool Cntrl = false;
    bool Print = false;
    bool Graph = false;
};
TUnicodeClasses UnicodeClassesOf(char32_t cp);

// The name of the code page of the user's locale ("UTF-8", "GB2312", "CP936", ...).
std::string LocaleCodePageName();
