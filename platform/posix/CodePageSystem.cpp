/*
 * Converts between a named code page and Unicode through iconv. UTF-32LE is the pivot for single
 * characters, and direct UTF-8 converters handle whole texts. Each TCodePageConverter holds four
 * iconv descriptors, and each one is reset before every conversion, so shift state never carries
 * over from one call to the next. Character classes and upper-casing come from a UTF-8 locale that
 * is found once and kept. Lossy conversions put one '?' for each character that does not convert,
 * using a skip function to learn how many bytes that character spans.
 */
#include "platform/CodePageSystem.h"

#include <algorithm>
#include <cerrno>
#include <cwctype>

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include "platform/Utf8.h"

namespace {

// The byte order is named explicitly, so each 4-byte unit is low byte first with no byte-order
// mark. Decode, DecodeAll and Encode rely on this when they assemble or split code points.
constexpr const char* kUtf32 = "UTF-32LE";

// A locale whose wide-character tables cover all of Unicode, for towupper_l.
locale_t UnicodeLocale() {
    // The locale is built once, on first use, and kept for the life of the program. Names are
    // tried in order, and the C locale is the last fallback.
    static locale_t loc = [] {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
            if (locale_t l = newlocale(LC_CTYPE_MASK, name, nullptr)) {
                return l;
            }
        }
        return newlocale(LC_CTYPE_MASK, "C", nullptr);
    }();
    return loc;
}

// One iconv conversion descriptor, reset before every use.
class TIconv {
public:
    TIconv(const std::string& to, const std::string& from)
        : FHandle(iconv_open(to.c_str(), from.c_str())) {}
    ~TIconv() {
        if (Valid()) {
            iconv_close(FHandle);
        }
    }
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;
    bool Valid() const { return FHandle != reinterpret_cast<iconv_t>(-1); }

    // Converts text whole; false when any part of it does not convert.
    bool Exact(std::string_view in, std::string& out) {
        out.clear();
        return Run(in, out, nullptr);
    }

    // Converts text, replacing what does not convert by "?"; skipOne tells how many input
    // bytes the unconvertible character at a position takes.
    void Lossy(std::string_view in, std::string& out, const TCodePageConverter::TSkip& skipOne) {
        out.clear();
        if (!Valid()) {
            // No converter for this pair: only ASCII is sure to survive.
            for (char c : in) {
                out.push_back(static_cast<unsigned char>(c) < 0x80 ? c : '?');
            }
            return;
        }
        Run(in, out, &skipOne);
    }

private:
    bool Run(std::string_view in, std::string& out, const TCodePageConverter::TSkip* skipOne) {
        if (!Valid()) {
            return false;
        }
        // Resets the shift state, so a conversion that an earlier call left half done cannot
        // affect this one.
        iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char buffer[4096];
        bool exact = true;
        while (true) {
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            // Once all input is used up, a call with null input asks iconv to write any closing
            // shift sequence.
            const std::size_t rc = srcLeft == 0 ? iconv(FHandle, nullptr, nullptr, &dst, &dstLeft)
                                                : iconv(FHandle, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            if (rc != static_cast<std::size_t>(-1)) {
                if (srcLeft == 0) {
                    // A second call with no input flushes any shift state.
                    char* tail = buffer;
                    std::size_t tailLeft = sizeof buffer;
                    iconv(FHandle, nullptr, nullptr, &tail, &tailLeft);
                    out.append(buffer, static_cast<std::size_t>(tail - buffer));
                    return exact;
                }
                continue;
            }
            // E2BIG only means the 4096-byte buffer filled. Its contents were already appended, so
            // the loop continues with an empty buffer.
            if (errno == E2BIG) {
                continue;
            }
            // EILSEQ or EINVAL: a byte sequence that does not convert.
            exact = false;
            if (skipOne == nullptr) {
                return false;
            }
            // The skip is clamped to at least one byte, so the loop always advances, and to the
            // bytes that remain, so src never passes the end. For example, a skip of 4 with 2
            // bytes left skips 2.
            const std::size_t skip =
                std::min(srcLeft, std::max<std::size_t>(1, (*skipOne)({src, srcLeft})));
            src += skip;
            srcLeft -= skip;
            out.push_back('?');
            // Reset after a bad sequence so that conversion resumes from the initial state.
            iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
        }
    }

    iconv_t FHandle;
};

} // namespace

struct TCodePageConverter::TState {
    // Decode and Encode pivot through UTF-32LE, while ToUtf8 and FromUtf8 convert whole texts
    // directly.
    explicit TState(const std::string& name)
        : Decode(kUtf32, name), Encode(name, kUtf32), ToUtf8("UTF-8", name),
          FromUtf8(name, "UTF-8") {}
    // iconv descriptors hold a shift state: one conversion at a time each.
    mutable TIconv Decode;
    mutable TIconv Encode;
    mutable TIconv ToUtf8;
    mutable TIconv FromUtf8;
};

TCodePageConverter::TCodePageConverter(std::string_view name)
    : FState(std::make_unique<TState>(std::string(name))) {}

TCodePageConverter::~TCodePageConverter() = default;

bool TCodePageConverter::Valid() const {
    // Only the UTF-32 pair is checked. If a UTF-8 descriptor could not be opened, Lossy keeps
    // ASCII and turns every other byte into '?'.
    return FState->Decode.Valid() && FState->Encode.Valid();
}

bool TCodePageConverter::Decode(std::string_view bytes, char32_t& cp) const {
    std::string out;
    // Exactly one code point must come out. Bytes that hold two characters, or only part of one,
    // are refused.
    if (!FState->Decode.Exact(bytes, out) || out.size() != 4) {
        return false;
    }
    const auto* u = reinterpret_cast<const unsigned char*>(out.data());
    // The code point is assembled low byte first: bytes 41 00 00 00 give U+0041.
    cp = static_cast<char32_t>(u[0] | u[1] << 8 | u[2] << 16 | static_cast<unsigned>(u[3]) << 24);
    return true;
}

bool TCodePageConverter::DecodeAll(std::string_view bytes, std::vector<char32_t>& out) const {
    out.clear();
    std::string utf32;
    if (!FState->Decode.Exact(bytes, utf32)) {
        return false;
    }
    // Each 4-byte unit of the UTF-32LE output is one code point.
    for (std::size_t i = 0; i + 4 <= utf32.size(); i += 4) {
        const auto* u = reinterpret_cast<const unsigned char*>(utf32.data() + i);
        out.push_back(static_cast<char32_t>(u[0] | u[1] << 8 | u[2] << 16 |
                                            static_cast<unsigned>(u[3]) << 24));
    }
    return true;
}

bool TCodePageConverter::Encode(char32_t cp, std::string& bytes) const {
    // cp is split into four bytes, low byte first, matching kUtf32. For example, U+20AC becomes AC
    // 20 00 00.
    std::string utf32(4, '\0');
    for (int i = 0; i < 4; ++i) {
        utf32[static_cast<std::size_t>(i)] = static_cast<char>((cp >> (8 * i)) & 0xFF);
    }
    return FState->Encode.Exact(utf32, bytes);
}

std::string TCodePageConverter::ToUtf8(std::string_view text, const TSkip& skip) const {
    std::string out;
    FState->ToUtf8.Lossy(text, out, skip);
    return out;
}

std::string TCodePageConverter::FromUtf8(std::string_view utf8) const {
    std::string out;
    // The input is UTF-8, so SkipUtf8 passes over a character that does not convert by its own
    // sequence length, or by one byte when it is malformed.
    FState->FromUtf8.Lossy(utf8, out, SkipUtf8);
    return out;
}

char32_t UpperOfCodePoint(char32_t cp) {
    // Uses the fixed Unicode locale, not the user's, so the result does not depend on the locale
    // set in the environment.
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), UnicodeLocale()));
}

std::string LocaleCodePageName() {
    // When the user's locale cannot be made, the default is the iconv name of plain ASCII.
    std::string charset = "ANSI_X3.4-1968";
    // An empty name takes the locale from the environment. The codeset string is copied into
    // charset before freelocale, since the string belongs to that locale.
    if (locale_t loc = newlocale(LC_CTYPE_MASK, "", nullptr)) {
        charset = nl_langinfo_l(CODESET, loc);
        freelocale(loc);
    }
    return charset;
}

TUnicodeClasses UnicodeClassesOf(char32_t cp) {
    // Every class is asked of the same Unicode locale as UpperOfCodePoint, so the classes and the
    // upper-casing agree.
    const locale_t loc = UnicodeLocale();
    const auto wc = static_cast<wint_t>(cp);
    TUnicodeClasses classes;
    classes.Alpha = iswalpha_l(wc, loc) != 0;
    classes.Space = iswspace_l(wc, loc) != 0;
    classes.Blank = iswblank_l(wc, loc) != 0;
    classes.Upper = iswupper_l(wc, loc) != 0;
    classes.Lower = iswlower_l(wc, loc) != 0;
    classes.Punct = iswpunct_l(wc, loc) != 0;
    classes.Cntrl = iswcntrl_l(wc, loc) != 0;
    classes.Print = iswprint_l(wc, loc) != 0;
    classes.Graph = iswgraph_l(wc, loc) != 0;
    return classes;
}
