/*
 * Converts between a named code page and Unicode by way of UTF-16. The constructor maps the name
 * to a Windows code page number once, and TState's Wide and Narrow carry every conversion that
 * Decode, Encode, DecodeAll, ToUtf8 and FromUtf8 build on. An unknown or unavailable page leaves
 * the converter invalid: ToUtf8 and FromUtf8 then keep only ASCII and write "?" for the rest, and
 * the other conversions fail. Free functions give a code point's upper case through the invariant
 * locale, its character classes from the system's character types, and the name of the process's
 * ANSI code page.
 */
#include "platform/CodePageSystem.h"

#include <cctype>
#include <cstdlib>

#include "platform/Utf8.h"
#include "platform/win32/Native.h"

// Code pages through Windows' own conversions (MultiByteToWideChar, WideCharToMultiByte) and
// the system's case mapping and character types, by way of UTF-16.

namespace {

// Upper-cases byte by byte with std::toupper so the table below matches in any case; e.g. "utf-8"
// becomes "UTF-8".
std::string UpperAscii(std::string_view text) {
    std::string name(text);
    for (char& c : name) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

// The decimal number after prefix, or 0 when name lacks the prefix, has nothing after it or has a
// non-digit after it; e.g. "CP1252" with "CP" gives 1252, "CP12a" gives 0. An empty prefix accepts
// a bare number such as "1252".
UINT NumberAfter(const std::string& name, std::string_view prefix) {
    if (!name.starts_with(prefix) || name.size() == prefix.size() ||
        name.find_first_not_of("0123456789", prefix.size()) != std::string::npos) {
        return 0;
    }
    return static_cast<UINT>(std::strtoul(name.c_str() + prefix.size(), nullptr, 10));
}

// The Windows code page of a name as iconv and the locales spell it.
UINT CodePageNumber(std::string_view spelled) {
    const std::string name = UpperAscii(spelled);
    struct TNamed {
        const char* Name;
        UINT Number;
    };
    // Names tried first, whole and exact after upper-casing; anything not here falls to the
    // numbered forms below.
    static constexpr TNamed kNames[] = {
        {"UTF-8", CP_UTF8},     {"UTF8", CP_UTF8},         {"GB2312", 20936},
        {"GBK", 936},           {"EUC-CN", 20936},         {"GB18030", 54936},
        {"BIG5", 950},          {"SHIFT_JIS", 932},        {"SJIS", 932},
        {"EUC-KR", 51949},      {"EUC-JP", 20932},         {"KOI8-R", 20866},
        {"KOI8-U", 21866},      {"LATIN1", 28591},         {"ASCII", 20127},
        {"US-ASCII", 20127},    {"ANSI_X3.4-1968", 20127}, {"ISO-8859-13", 28603},
        {"ISO-8859-15", 28605}, {"ISO8859-15", 28605},
    };
    for (const TNamed& known : kNames) {
        if (name == known.Name) {
            return known.Number;
        }
    }
    // CP, WINDOWS- or IBM followed by digits, or digits alone through the empty prefix, give that
    // number as it stands; e.g. "windows-1251" gives 1251. A number of 0 counts as no match.
    for (const std::string_view prefix : {"CP", "WINDOWS-", "IBM", ""}) {
        if (const UINT number = NumberAfter(name, prefix)) {
            return number;
        }
    }
    // ISO 8859 parts 1 to 9 map to 28590 + part, e.g. "ISO-8859-5" gives 28595; higher parts match
    // only where the table names them.
    for (const std::string_view prefix : {"ISO-8859-", "ISO8859-", "ISO_8859-"}) {
        if (const UINT part = NumberAfter(name, prefix); part >= 1 && part <= 9) {
            return 28590 + part;
        }
    }
    // 0 means unknown; the constructor then leaves the converter invalid.
    return 0;
}

// Code pages whose conversions take no flags (and report no default character used).
bool TakesNoFlags(UINT page) {
    // For these pages both conversions are called with flags 0 and no default character, so Narrow
    // cannot learn from the system whether a character was replaced.
    return page == CP_UTF8 || page == 54936 || page == 65000 || (page >= 50220 && page <= 50229);
}

// One code point as one or two UTF-16 units; above 0xFFFF a surrogate pair is built, e.g. 0x1F600
// becomes 0xD83D 0xDE00.
std::wstring Utf16Of(char32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        return {static_cast<wchar_t>(0xD800 + (cp >> 10)),
                static_cast<wchar_t>(0xDC00 + (cp & 0x3FF))};
    }
    return std::wstring(1, static_cast<wchar_t>(cp));
}

// The code points of UTF-16 text; false at a lone surrogate.
bool CodePointsOf(std::wstring_view wide, std::vector<char32_t>& out) {
    // Cleared first, so on false out holds only the points before the lone surrogate.
    out.clear();
    for (std::size_t i = 0; i < wide.size(); ++i) {
        // Read through char16_t so every unit is taken as a value from 0 to 0xFFFF.
        const char32_t unit = static_cast<char16_t>(wide[i]);
        // A high surrogate followed by a low one forms one point, e.g. 0xD83D 0xDE00 gives
        // 0x1F600; a high one at the end or before anything else falls through to the
        // lone-surrogate check.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size()) {
            const char32_t low = static_cast<char16_t>(wide[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                out.push_back(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            return false;
        }
        out.push_back(unit);
    }
    return true;
}

} // namespace

// Page is the Windows code page chosen in the constructor, 0 when there is none; Wide and Narrow
// are the only places the system converts.
struct TCodePageConverter::TState {
    UINT Page = 0;

    // bytes as UTF-16, all of them or nothing.
    bool Wide(std::string_view bytes, std::wstring& wide) const {
        wide.clear();
        if (bytes.empty()) {
            return true;
        }
        // The first call only measures; MB_ERR_INVALID_CHARS makes any invalid sequence fail the
        // whole call, so no partial text is ever produced.
        const int size = ::MultiByteToWideChar(Page, MB_ERR_INVALID_CHARS, bytes.data(),
                                               static_cast<int>(bytes.size()), nullptr, 0);
        if (size <= 0) {
            return false;
        }
        // The second call fills the measured buffer, and anything short of that size counts as
        // failure.
        wide.resize(static_cast<std::size_t>(size));
        return ::MultiByteToWideChar(Page, MB_ERR_INVALID_CHARS, bytes.data(),
                                     static_cast<int>(bytes.size()), wide.data(), size) == size;
    }

    // UTF-16 as the code page's bytes; with exact, false where a character does not fit,
    // else such a character becomes "?".
    bool Narrow(std::wstring_view wide, std::string& bytes, bool exact) const {
        bytes.clear();
        if (wide.empty()) {
            return true;
        }
        const bool noFlags = TakesNoFlags(Page);
        // WC_NO_BEST_FIT_CHARS keeps a character the page lacks from becoming a look-alike, so it
        // becomes "?" and usedDefault reports it; pages that take no flags get neither.
        const DWORD flags = noFlags ? 0 : WC_NO_BEST_FIT_CHARS;
        BOOL usedDefault = FALSE;
        BOOL* used = noFlags ? nullptr : &usedDefault;
        const char* fallback = noFlags ? nullptr : "?";
        const int size = ::WideCharToMultiByte(
            Page, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0, fallback, used);
        if (size <= 0) {
            return false;
        }
        bytes.resize(static_cast<std::size_t>(size));
        ::WideCharToMultiByte(Page, flags, wide.data(), static_cast<int>(wide.size()), bytes.data(),
                              size, fallback, used);
        if (exact && noFlags) {
            // These report no default character: the way back tells.
            std::wstring back;
            return Wide(bytes, back) && back == wide;
        }
        // Without exact any replacement is accepted; with it, a used default character means
        // something did not fit.
        return !exact || !usedDefault;
    }
};

TCodePageConverter::TCodePageConverter(std::string_view name) : FState(std::make_unique<TState>()) {
    UINT page = CodePageNumber(name);
    // GB2312 itself (20936), as iconv knows it; where the system lacks it, the GBK that
    // holds it (936), as Windows' own ANSI code page does.
    if (page == 20936 && !::IsValidCodePage(page)) {
        page = 936;
    }
    // An unknown name, or a page the system cannot convert, leaves Page at 0, and every call then
    // takes its invalid path.
    FState->Page = page != 0 && ::IsValidCodePage(page) ? page : 0;
}

TCodePageConverter::~TCodePageConverter() = default;

bool TCodePageConverter::Valid() const {
    return FState->Page != 0;
}

// True only when bytes are exactly one character: they must convert as a whole, give one code
// point, and convert back to the very same bytes.
bool TCodePageConverter::Decode(std::string_view bytes, char32_t& cp) const {
    std::wstring wide;
    std::vector<char32_t> points;
    if (!Valid() || !FState->Wide(bytes, wide) || !CodePointsOf(wide, points) ||
        points.size() != 1) {
        return false;
    }
    // A byte sequence that stands for the character only through a best fit is none of it.
    std::string back;
    if (!FState->Narrow(wide, back, true) || back != bytes) {
        return false;
    }
    cp = points.front();
    return true;
}

// Exact: a character the page cannot hold fails rather than becoming "?".
bool TCodePageConverter::Encode(char32_t cp, std::string& bytes) const {
    return Valid() && FState->Narrow(Utf16Of(cp), bytes, true);
}

// All or nothing: one invalid sequence or lone surrogate fails the whole text.
bool TCodePageConverter::DecodeAll(std::string_view bytes, std::vector<char32_t>& out) const {
    std::wstring wide;
    return Valid() && FState->Wide(bytes, wide) && CodePointsOf(wide, out);
}

std::string TCodePageConverter::ToUtf8(std::string_view text, const TSkip& skip) const {
    std::wstring wide;
    if (!Valid()) {
        std::string out;
        for (const char c : text) {
            out.push_back(static_cast<unsigned char>(c) < 0x80 ? c : '?');
        }
        return out;
    }
    if (FState->Wide(text, wide)) {
        return Utf8Text(wide);
    }
    // Character by character: each unit that is no character of the page becomes "?".
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = 0;
        // The shortest prefix is tried first, up to 4 bytes, so a two-byte character is found on
        // the second try.
        for (std::size_t tried = 1; tried <= 4 && pos + tried <= text.size(); ++tried) {
            if (FState->Wide(text.substr(pos, tried), wide)) {
                length = tried;
                break;
            }
        }
        if (length == 0) {
            out.push_back('?');
            // skip says how many bytes a bad unit spans; at least 1 so the loop always advances,
            // and never past the end of text.
            pos += std::min(text.size() - pos, std::max<std::size_t>(1, skip(text.substr(pos))));
            continue;
        }
        out += Utf8Text(wide);
        pos += length;
    }
    return out;
}

// Each invalid UTF-8 sequence becomes one "?", spanning what SkipUtf8 measures; characters the
// page lacks then become "?" too through the inexact Narrow.
std::string TCodePageConverter::FromUtf8(std::string_view utf8) const {
    std::wstring wide;
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t cp = 0;
        const std::size_t length = DecodeUtf8(utf8.substr(pos), cp);
        if (length == 0) {
            wide.push_back(L'?');
            pos += SkipUtf8(utf8.substr(pos));
            continue;
        }
        wide += Utf16Of(cp);
        pos += length;
    }
    std::string out;
    if (!Valid()) {
        for (const wchar_t c : wide) {
            out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        }
        return out;
    }
    FState->Narrow(wide, out, false);
    return out;
}

// Upper case through the invariant locale, kept only when it is exactly one code point;
// surrogates, values beyond 0x10FFFF, results longer than 4 units and any failure return cp
// unchanged.
char32_t UpperOfCodePoint(char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        return cp;
    }
    const std::wstring wide = Utf16Of(cp);
    wchar_t upper[4] = {};
    const int size = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(),
                                     static_cast<int>(wide.size()), upper, 4, nullptr, nullptr, 0);
    std::vector<char32_t> points;
    if (size <= 0 ||
        !CodePointsOf(std::wstring_view(upper, static_cast<std::size_t>(size)), points) ||
        points.size() != 1) {
        return cp;
    }
    return points.front();
}

// Classes from the system's CT_CTYPE1 types; surrogates, values beyond 0x10FFFF and a failed query
// give a default TUnicodeClasses.
TUnicodeClasses UnicodeClassesOf(char32_t cp) {
    TUnicodeClasses classes;
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        return classes;
    }
    const std::wstring wide = Utf16Of(cp);
    WORD types[2] = {};
    if (!::GetStringTypeW(CT_CTYPE1, wide.data(), static_cast<int>(wide.size()), types)) {
        return classes;
    }
    WORD type = types[0];
    if (cp >= 0x10000) {
        // The system types UTF-16 units; beyond them, what is assigned is taken as a letter
        // where it lies in the planes of ideographs, and as printable elsewhere.
        type =
            static_cast<WORD>(cp >= 0x20000 && cp <= 0x3FFFF ? C1_ALPHA | C1_DEFINED : C1_DEFINED);
    }
    classes.Alpha = (type & C1_ALPHA) != 0;
    classes.Space = (type & C1_SPACE) != 0;
    classes.Blank = (type & C1_BLANK) != 0;
    classes.Upper = (type & C1_UPPER) != 0;
    classes.Lower = (type & C1_LOWER) != 0;
    classes.Punct = (type & C1_PUNCT) != 0;
    classes.Cntrl = (type & C1_CNTRL) != 0;
    // Printable is any defined character that is no control, and graphic is printable and no
    // space, so a space is printable but not graphic.
    classes.Print = (type & C1_DEFINED) != 0 && !classes.Cntrl;
    classes.Graph = classes.Print && !classes.Space;
    return classes;
}

// Spelled so CodePageNumber reads it back: e.g. page 1252 gives "CP1252", which maps to 1252
// again.
std::string LocaleCodePageName() {
    const UINT page = ::GetACP();
    switch (page) {
    case CP_UTF8:
        return "UTF-8";
    case 54936:
        return "GB18030";
    default:
        return "CP" + std::to_string(page);
    }
}
