/*
 * Implements TCodePage, which upper-cases and converts text kept in one code page. The constructor
 * sorts the page by name into single-byte, double-byte or UTF-8. For the first two it fills lookup
 * tables by decoding each byte or byte pair, upper-casing the code point and encoding it back.
 * UpperCase then works in place through those tables and never changes the text's length.
 * Conversion to and from UTF-8 goes through the TCodePageConverter held in TConverters, except on
 * a UTF-8 page, where the text is only checked. CodePageSupport probes a named page.
 */
#include "platform/CodePage.h"

#include <cctype>

#include "platform/CodePageSystem.h"
#include "platform/Utf8.h"

namespace {

std::string UpperAscii(std::string_view text) {
    std::string name(text);
    for (char& c : name) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

} // namespace

struct TCodePage::TConverters {
    explicit TConverters(const std::string& name) : Converter(name) {}
    TCodePageConverter Converter;
};

// Names are compared without regard to ASCII case, so "gbk" is double-byte. Every name not listed,
// unknown ones included, counts as single-byte.
TCodePage::TKind CodePageKindOf(std::string_view charset) {
    const std::string name = UpperAscii(charset);
    if (name == "GB2312" || name == "GBK" || name == "GB18030" || name == "CP936" ||
        name == "EUC-CN") {
        return TCodePage::TKind::DoubleByte;
    }
    if (name == "UTF-8" || name == "UTF8") {
        return TCodePage::TKind::Utf8;
    }
    return TCodePage::TKind::SingleByte;
}

// FConverters is built from FName, so FName must come before it among the class's members to be
// set by then. FByteUpper starts by mapping ASCII a to z onto A to Z ('q', 0x71, to 'Q', 0x51) and
// every other byte to itself; only a single-byte page extends it above 0x7F.
TCodePage::TCodePage(std::string_view name)
    : FName(name), FKind(CodePageKindOf(name)), FConverters(std::make_unique<TConverters>(FName)) {
    for (int b = 0; b < 256; ++b) {
        FByteUpper[static_cast<std::size_t>(b)] =
            static_cast<unsigned char>(b >= 'a' && b <= 'z' ? b - 0x20 : b);
    }
    if (FKind == TKind::SingleByte) {
        BuildSingleByteTable();
    } else if (FKind == TKind::DoubleByte) {
        BuildDoubleByteTable();
    }
}

TCodePage::~TCodePage() = default;

void TCodePage::BuildSingleByteTable() {
    const TCodePageConverter& converter = FConverters->Converter;
    for (int b = 0x80; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        char32_t cp;
        if (!converter.Decode({&byte, 1}, cp)) {
            continue;
        }
        const char32_t upper = UpperOfCodePoint(cp);
        std::string back;
        // Kept only when the upper case encodes back to a single byte, so upper-casing never
        // changes the text's length. Otherwise the byte maps to itself, and so does a byte that
        // decodes to nothing.
        if (upper != cp && converter.Encode(upper, back) && back.size() == 1) {
            FByteUpper[static_cast<std::size_t>(b)] = static_cast<unsigned char>(back[0]);
        }
    }
}

void TCodePage::BuildDoubleByteTable() {
    // One entry per key lead << 8 | trail; 0 means the pair has no upper case in the page.
    FPairUpper.assign(0x10000, 0);
    const TCodePageConverter& converter = FConverters->Converter;
    std::string back;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) {
                continue;
            }
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            char32_t cp;
            if (!converter.Decode({pair, 2}, cp)) {
                continue;
            }
            const char32_t upper = UpperOfCodePoint(cp);
            // The upper case must again be one pair that begins with a lead byte, so the
            // replacement keeps both the text's length and its pairing.
            if (upper == cp || !converter.Encode(upper, back) || back.size() != 2 ||
                !IsLeadByte(static_cast<unsigned char>(back[0]))) {
                continue;
            }
            FPairUpper[static_cast<std::size_t>(lead << 8 | trail)] = static_cast<std::uint16_t>(
                static_cast<unsigned char>(back[0]) << 8 | static_cast<unsigned char>(back[1]));
        }
    }
}

const TCodePage& TCodePage::FromLocale() {
    // Created once, under the initialisation rules of a function-local static, and never deleted,
    // so the reference stays valid through the program's exit.
    static const TCodePage* page = new TCodePage(LocaleCodePageName());
    return *page;
}

std::shared_ptr<const TCodePage> TCodePage::Named(std::string_view name) {
    // Each call gives a new page and builds its tables again.
    return std::make_shared<const TCodePage>(name);
}

// Tells whether a match may start at pos without splitting a character. A position at or past the
// end always may, and so may any position in a single-byte page.
bool TCodePage::MayBeginMatch(std::string_view text, std::size_t pos) const {
    if (pos >= text.size()) {
        return true;
    }
    if (FKind == TKind::Utf8) {
        return !IsContinuationByte(static_cast<unsigned char>(text[pos]));
    }
    if (FKind != TKind::DoubleByte) {
        return true;
    }
    // Counts the bytes just before pos that IsLeadByte accepts. The byte before that run is not a
    // lead, so a character ends there, and the run pairs off from that point: an even count means
    // pos starts a character. Example: two such bytes before pos form one pair, giving true; one
    // gives false, since pos is its trail.
    std::size_t run = 0;
    while (run < pos && IsLeadByte(static_cast<unsigned char>(text[pos - run - 1]))) {
        ++run;
    }
    return run % 2 == 0;
}

std::string TCodePage::UpperCase(std::string_view text) const {
    std::string upper;
    UpperCase(text, upper);
    return upper;
}

void TCodePage::UpperCase(std::string_view text, std::string& upper) const {
    upper.assign(text);
    const std::size_t n = upper.size();
    switch (FKind) {
    case TKind::SingleByte:
        for (char& c : upper) {
            c = static_cast<char>(FByteUpper[static_cast<unsigned char>(c)]);
        }
        return;
    case TKind::DoubleByte:
        for (std::size_t i = 0; i < n; ++i) {
            const auto b = static_cast<unsigned char>(upper[i]);
            // A lead byte at the very end has no trail and goes through FByteUpper, which in a
            // double-byte page changes only ASCII.
            if (IsLeadByte(b) && i + 1 < n) {
                const auto pair =
                    static_cast<std::size_t>(b << 8 | static_cast<unsigned char>(upper[i + 1]));
                if (const std::uint16_t to = FPairUpper[pair]) {
                    upper[i] = static_cast<char>(to >> 8);
                    upper[i + 1] = static_cast<char>(to & 0xFF);
                }
                // Skips the trail, so it is never read as a lead.
                ++i;
            } else {
                upper[i] = static_cast<char>(FByteUpper[b]);
            }
        }
        return;
    case TKind::Utf8:
        UpperCaseUtf8(upper);
        return;
    }
}

void TCodePage::UpperCaseUtf8(std::string& upper) const {
    const std::size_t n = upper.size();
    for (std::size_t i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(upper[i]);
        if (b < 0x80) {
            upper[i] = static_cast<char>(FByteUpper[b]);
            ++i;
            continue;
        }
        char32_t cp;
        const std::size_t len = DecodeUtf8(std::string_view(upper).substr(i), cp);
        // An invalid byte is left as it is and passed one byte at a time.
        if (len == 0) {
            ++i;
            continue;
        }
        const char32_t to = UpperOfCodePoint(cp);
        char encoded[4];
        // Replaced only when the upper case takes as many bytes as the original, so n and i stay
        // valid. A character whose upper case is longer or shorter is left as it is.
        if (to != cp && EncodeUtf8(to, encoded) == len) {
            upper.replace(i, len, encoded, len);
        }
        i += len;
    }
}

std::string TCodePage::ToUtf8(std::string_view text) const {
    std::string out;
    if (FKind == TKind::Utf8) {
        // Only checks the text: what is not well-formed becomes "?".
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size();) {
            char32_t cp;
            const std::size_t len = DecodeUtf8(text.substr(i), cp);
            if (len == 0) {
                out.push_back('?');
                ++i;
            } else {
                out.append(text.substr(i, len));
                i += len;
            }
        }
        return out;
    }
    // The callback tells the converter how many bytes the next character spans: two for a lead
    // byte with a byte after it, otherwise one.
    return FConverters->Converter.ToUtf8(text, [this](std::string_view rest) -> std::size_t {
        return IsLeadByte(static_cast<unsigned char>(rest[0])) && rest.size() > 1 ? 2 : 1;
    });
}

std::string TCodePage::FromUtf8(std::string_view utf8) const {
    if (FKind == TKind::Utf8) {
        // A UTF-8 page needs no conversion, only the same check, which replaces each malformed
        // byte with "?".
        return ToUtf8(utf8);
    }
    return FConverters->Converter.FromUtf8(utf8);
}

TCodePageSupport CodePageSupport(std::string_view name) {
    if (name.empty()) {
        return TCodePageSupport::Unknown;
    }
    // An empty name, or one the converter cannot open, is Unknown. Names sorted as double-byte or
    // UTF-8 are taken as Supported without probing.
    const TCodePageConverter converter(name);
    if (!converter.Valid()) {
        return TCodePageSupport::Unknown;
    }
    if (CodePageKindOf(name) != TCodePage::TKind::SingleByte) {
        return TCodePageSupport::Supported;
    }
    // A single-byte page: every byte alone is a whole character, or none; none begins a
    // character of two bytes.
    for (int b = 0x80; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        char32_t cp;
        if (converter.Decode({&byte, 1}, cp)) {
            continue;
        }
        // A byte that decodes to nothing alone, but decodes when followed by 0x41 or 0xA1, begins
        // a two-byte character that TCodePage would treat as single bytes, so the page is refused.
        for (const char trail : {'\x41', '\xA1'}) {
            const char pair[2] = {byte, trail};
            if (converter.Decode({pair, 2}, cp)) {
                return TCodePageSupport::NotSupported;
            }
        }
    }
    return TCodePageSupport::Supported;
}
