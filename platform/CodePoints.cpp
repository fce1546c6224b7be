/*
 * Maps a code page's bytes to Unicode code points and back to classes and case. TCodePoints::For
 * hands out one shared TCodePoints per code page name; its constructor fills lookup tables for
 * single bytes, lead-and-trail pairs and GB18030's four-byte BMP range through TCodePageConverter.
 * Decode and SafeStartBefore then read only those tables. The case tables are built lazily on the
 * first Upper or LowerForms call, by upper-casing each encoded character with the page's own
 * TCodePage::UpperCase and decoding the result.
 */
#include "platform/CodePoints.h"

#include <algorithm>
#include <map>
#include <string>

#include "platform/CodePageSystem.h"
#include "platform/Utf8.h"

namespace {

// Marks a byte or pair that the converter does not turn into exactly one code point; it lies far
// above every opaque code point, so the two never clash.
constexpr char32_t kNoChar = 0xFFFFFFFF;

bool IsLead(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}
bool IsDigitByte(unsigned char b) {
    return b >= 0x30 && b <= 0x39;
}
bool IsLineEnd(unsigned char b) {
    return b == '\r' || b == '\n';
}

// Opaque code points: a single byte, or a lead byte and the byte after it (at least 0x8100,
// so the two never meet). Their low 16 bits are never U+0085, U+2028 or U+2029, which the
// regular expression library takes for line separators by those bits alone.
char32_t OpaqueByte(unsigned char b) {
    // For example, the stray byte 0x80 becomes 0x110180, while the pair 81 40 becomes 0x118140.
    return TCodePoints::kOpaqueBase + 0x100 + b;
}
char32_t OpaquePair(unsigned char lead, unsigned char trail) {
    return TCodePoints::kOpaqueBase + (static_cast<char32_t>(lead) << 8 | trail);
}

// The code page's conversion to code points.
class TDecoder {
public:
    explicit TDecoder(const std::string& from) : FConverter(from) {}
    bool Valid() const { return FConverter.Valid(); }

    // The code points of bytes, all of them or nothing.
    bool Convert(std::string_view bytes, std::vector<char32_t>& out) {
        return FConverter.DecodeAll(bytes, out);
    }

    // The one code point that bytes name, or kNoChar.
    char32_t One(std::string_view bytes) {
        // FScratch is reused across calls so that the many one-character lookups made while
        // building tables do not allocate each time. Bytes that decode to zero or to several code
        // points give kNoChar.
        return Convert(bytes, FScratch) && FScratch.size() == 1 ? FScratch[0] : kNoChar;
    }

private:
    TCodePageConverter FConverter;
    std::vector<char32_t> FScratch;
};

// Length of the well-formed UTF-8 character at pos of text, 0 if there is none.
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& cp) {
    // text.substr(pos) needs pos <= text.size(); callers only pass the start of a character.
    return ::DecodeUtf8(text.substr(pos), cp);
}

std::string EncodeUtf8(char32_t cp) {
    char bytes[4];
    return std::string(bytes, ::EncodeUtf8(cp, bytes));
}

// Combines the locale-independent Unicode classes with this program's own rules: a digit is never
// also alpha, even where Unicode calls the full-width digits letters; the vertical characters,
// including U+0085, U+2028 and U+2029, count as space; and horizontal means space but not
// vertical.
std::uint16_t ClassesOf(char32_t cp) {
    using C = TCodePoints;
    const TUnicodeClasses unicode = UnicodeClassesOf(cp);
    const bool digit = (cp >= '0' && cp <= '9') || (cp >= 0xFF10 && cp <= 0xFF19);
    const bool vertical = cp == '\n' || cp == '\v' || cp == '\f' || cp == '\r' || cp == 0x85 ||
                          cp == 0x2028 || cp == 0x2029;
    const bool space = unicode.Space || vertical;
    std::uint16_t classes = 0;
    auto set = [&](bool on, std::uint16_t bit) {
        if (on) {
            classes |= bit;
        }
    };
    set(unicode.Alpha && !digit, C::kAlpha);
    set(digit, C::kDigit);
    set(space, C::kSpace);
    set(unicode.Blank, C::kBlank);
    set(unicode.Upper, C::kUpper);
    set(unicode.Lower, C::kLower);
    set(unicode.Punct, C::kPunct);
    set(unicode.Cntrl, C::kCntrl);
    set(unicode.Print, C::kPrint);
    set(unicode.Graph, C::kGraph);
    set((cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'f') || (cp >= 'A' && cp <= 'F'),
        C::kXDigit);
    set(cp == '_', C::kUnderscore);
    set(cp >= 0x100, C::kBeyondLatin1);
    set(space && !vertical, C::kHorizontal);
    set(vertical, C::kVertical);
    return classes;
}

// A function-local static, so the mutex exists before the first For call, whatever order statics
// are initialised in.
std::mutex& RegistryLock() {
    static std::mutex lock;
    return lock;
}

} // namespace

// The page's upper case of each character that has one, and the other way round.
struct TCodePoints::TCaseTables {
    std::vector<char16_t> Bmp = std::vector<char16_t>(0x10000, 0); // 0: no upper case
    std::vector<std::pair<char32_t, char32_t>> Beyond;             // sorted by the first
    std::vector<std::pair<char32_t, char32_t>> ByUpper;            // (upper, lower), sorted

    // An identity mapping, a failed decode or an opaque result is dropped, which is what lets 0 in
    // Bmp mean "no upper case". A pair with either side at or above U+10000 goes to Beyond
    // instead. Every kept pair is also recorded in ByUpper, and Cases sorts both lists afterwards.
    void Add(char32_t cp, char32_t upper) {
        if (upper == cp || upper == kNoChar || IsOpaque(upper)) {
            return;
        }
        if (cp < 0x10000 && upper < 0x10000) {
            Bmp[cp] = static_cast<char16_t>(upper);
        } else {
            Beyond.emplace_back(cp, upper);
        }
        ByUpper.emplace_back(upper, cp);
    }
};

std::shared_ptr<const TCodePoints> TCodePoints::For(const TCodePage& page) {
    static std::map<std::string, std::shared_ptr<const TCodePoints>> made;
    const std::lock_guard<std::mutex> locked(RegistryLock());
    // operator[] inserts an empty slot on first sight of a name. The tables are built while the
    // lock is held, so two threads asking for the same page share one object, and callers for
    // other pages wait meanwhile.
    std::shared_ptr<const TCodePoints>& slot = made[page.Name()];
    if (!slot) {
        slot = std::make_shared<const TCodePoints>(page.Name());
    }
    return slot;
}

// The order matters: CheckUnique reads FSingle, FPairs and FFourBmp, so all three must be filled
// first.
TCodePoints::TCodePoints(std::string_view name) : FPage(name), FKind(FPage.Kind()) {
    const std::string charset(name);
    std::string upper = charset;
    for (char& c : upper) {
        // The name is upper-cased in ASCII only so that, for example, "gb18030" is also recognised
        // as the four-byte page.
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
    }
    FFourByte = FKind == TCodePage::TKind::DoubleByte && upper == "GB18030";
    if (FKind != TCodePage::TKind::Utf8) {
        BuildSingleBytes(charset);
    }
    if (FKind == TCodePage::TKind::DoubleByte) {
        BuildPairs(charset);
    }
    if (FFourByte) {
        BuildFourByteBmp(charset);
    }
    CheckUnique();
    if (FKind != TCodePage::TKind::Utf8) {
        // Only non-UTF-8 pages need this check; for UTF-8 FAsciiIsItself keeps its default of
        // true, since UTF-8's ASCII bytes are themselves.
        for (char32_t b = 0; b < 0x80; ++b) {
            FAsciiIsItself = FAsciiIsItself && FSingle[b] == b;
        }
    }
}

// Collects every code point that some byte sequence of the page decodes to and looks for
// duplicates. Take a page where a single byte and a pair both decode to the same character: after
// sorting, the two entries sit side by side, adjacent_find finds them, and FUnique becomes false.
// GB18030's four-byte characters above the BMP are left out, because they are computed
// arithmetically and are distinct by construction.
void TCodePoints::CheckUnique() {
    if (FKind == TCodePage::TKind::Utf8) {
        return; // well-formed UTF-8 has one form for each character
    }
    std::vector<char32_t> all;
    for (const char32_t cp : FSingle) {
        if (cp != kNoChar) {
            all.push_back(cp);
        }
    }
    for (const char32_t cp : FPairs) {
        if (cp != kNoChar) {
            all.push_back(cp);
        }
    }
    for (const char16_t cp : FFourBmp) {
        if (cp != 0) {
            all.push_back(cp);
        }
    }
    std::sort(all.begin(), all.end());
    FUnique = std::adjacent_find(all.begin(), all.end()) == all.end();
}

TCodePoints::~TCodePoints() = default;

void TCodePoints::BuildSingleBytes(const std::string& name) {
    TDecoder decode(name);
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        // When the system does not know the page, bytes from 0x80 upwards stay kNoChar, and Decode
        // then turns them into opaque code points.
        char32_t cp = decode.Valid() ? decode.One({&byte, 1}) : kNoChar;
        if (!decode.Valid() && b < 0x80) {
            cp = static_cast<char32_t>(b); // without a converter only ASCII is sure
        }
        FSingle[static_cast<std::size_t>(b)] = cp;
    }
}

void TCodePoints::BuildPairs(const std::string& name) {
    // Pairs are left as kNoChar when there is no converter, and so are trail bytes outside 0x40 to
    // 0xFE; Decode maps each such pair to its own opaque code point.
    FPairs.assign(0x10000, kNoChar);
    TDecoder decode(name);
    if (!decode.Valid()) {
        return;
    }
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            FPairs[static_cast<std::size_t>(lead << 8 | trail)] = decode.One({pair, 2});
        }
    }
}

void TCodePoints::BuildFourByteBmp(const std::string& name) {
    // The four-byte characters from 81 30 81 30 to 84 31 A4 39 name the rest of the BMP, in
    // order of a running index; converted in one go where the converter takes them all.
    constexpr std::size_t kCount = 39420;
    std::string all;
    all.reserve(kCount * 4);
    // The index is written in mixed radix, 10, 126 and 10 from the last byte up. Tracing i =
    // 39419: 39419 / 12600 = 3 gives 0x84; 39419 / 1260 % 10 = 1 gives 0x31; 39419 / 10 % 126 = 35
    // gives 0xA4; and 39419 % 10 = 9 gives 0x39. DecodeDoubleByte inverts the same formula.
    for (std::size_t i = 0; i < kCount; ++i) {
        all.push_back(static_cast<char>(0x81 + i / 12600));
        all.push_back(static_cast<char>(0x30 + i / 1260 % 10));
        all.push_back(static_cast<char>(0x81 + i / 10 % 126));
        all.push_back(static_cast<char>(0x30 + i % 10));
    }
    TDecoder decode(name);
    FFourBmp.assign(kCount, 0);
    std::vector<char32_t> cps;
    // The batch result is trusted only when it yields exactly one code point per four bytes;
    // otherwise each sequence is decoded alone, so a single bad sequence costs only its own entry.
    if (decode.Convert(all, cps) && cps.size() == kCount) {
        for (std::size_t i = 0; i < kCount; ++i) {
            FFourBmp[i] = cps[i] < 0x10000 ? static_cast<char16_t>(cps[i]) : 0;
        }
        return;
    }
    for (std::size_t i = 0; i < kCount; ++i) {
        const char32_t cp = decode.One(std::string_view(all).substr(i * 4, 4));
        FFourBmp[i] = cp < 0x10000 ? static_cast<char16_t>(cp) : 0;
    }
}

std::size_t TCodePoints::Decode(std::string_view text, std::size_t pos, char32_t& cp) const {
    const auto b = static_cast<unsigned char>(text[pos]);
    switch (FKind) {
    case TCodePage::TKind::Utf8:
        if (const std::size_t n = DecodeUtf8(text, pos, cp)) {
            return n;
        }
        // A malformed byte, such as a stray continuation byte, takes one byte and becomes opaque,
        // so decoding always moves forward.
        cp = OpaqueByte(b);
        return 1;
    case TCodePage::TKind::DoubleByte:
        return DecodeDoubleByte(text, pos, cp);
    case TCodePage::TKind::SingleByte:
        break;
    }
    cp = FSingle[b] == kNoChar ? OpaqueByte(b) : FSingle[b];
    return 1;
}

std::size_t TCodePoints::DecodeDoubleByte(std::string_view text, std::size_t pos,
                                          char32_t& cp) const {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data()) + pos;
    const std::size_t left = text.size() - pos;
    // A lead byte at the end of the text, or one followed by CR or LF, is decoded alone, so a line
    // end is never swallowed into a character.
    if (!IsLead(s[0]) || left < 2 || IsLineEnd(s[1])) {
        cp = FSingle[s[0]] == kNoChar ? OpaqueByte(s[0]) : FSingle[s[0]];
        return 1;
    }
    if (FFourByte && IsDigitByte(s[1]) && left >= 4 && IsLead(s[2]) && IsDigitByte(s[3])) {
        // For example, 81 30 81 30 gives index 0, and 81 30 81 31 gives index 1.
        const std::size_t index =
            ((static_cast<std::size_t>(s[0] - 0x81) * 10 + (s[1] - 0x30)) * 126 + (s[2] - 0x81)) *
                10 +
            (s[3] - 0x30);
        if (index < FFourBmp.size() && FFourBmp[index] != 0) {
            cp = FFourBmp[index];
            return 4;
        }
        // Leads 0x90 to 0xE3 name the characters above the BMP: 90 30 81 30 is U+10000 and 90 30
        // 81 31 is U+10001. A sequence past U+10FFFF falls through and is read as a two-byte pair.
        if (s[0] >= 0x90 && s[0] <= 0xE3) {
            const std::size_t beyond =
                ((static_cast<std::size_t>(s[0] - 0x90) * 10 + (s[1] - 0x30)) * 126 +
                 (s[2] - 0x81)) *
                    10 +
                (s[3] - 0x30);
            if (beyond <= 0x10FFFF - 0x10000) {
                cp = static_cast<char32_t>(0x10000 + beyond);
                return 4;
            }
        }
    }
    // A digit trail in a page that is not GB18030, or a four-byte form that names nothing, ends up
    // here as a plain pair.
    const char32_t known = FPairs[static_cast<std::size_t>(s[0] << 8 | s[1])];
    cp = known == kNoChar ? OpaquePair(s[0], s[1]) : known;
    return 2;
}

std::size_t TCodePoints::SafeStartBefore(std::string_view text, std::size_t pos) const {
    if (pos == 0 || pos >= text.size()) {
        return pos;
    }
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    switch (FKind) {
    case TCodePage::TKind::SingleByte:
        return pos;
    case TCodePage::TKind::Utf8:
        // A well-formed character is at most four bytes and holds no lead byte but its
        // first: a lead byte up to three back either covers pos or nothing before it does.
        for (std::size_t back = 1; back <= 3 && back <= pos; ++back) {
            // For "é" (C3 A9) with pos 1, C3 is found one byte back. DecodeUtf8 gives length 2,
            // which is more than 1, so the answer is 0. For "A" followed by A9, with pos 1, 'A'
            // has length 1 and pos is kept.
            const unsigned char b = s[pos - back];
            if (b >= 0x80 && b <= 0xBF) {
                continue;
            }
            char32_t cp;
            const std::size_t n = DecodeUtf8(text, pos - back, cp);
            return n > back ? pos - back : pos;
        }
        return pos;
    case TCodePage::TKind::DoubleByte:
        break;
    }
    // A byte that is neither a lead byte nor (in GB18030) a digit ends a character, so a
    // character begins right after it.
    std::size_t q = pos;
    // Trail bytes share the lead range, so the walk goes back over the whole run. For "a" B0 A1
    // with pos 2, B0 is a lead byte and 'a' is not, so the answer is 1, where B0 A1 begins.
    while (q > 0) {
        const unsigned char b = s[q - 1];
        if (!IsLead(b) && !(FFourByte && IsDigitByte(b))) {
            return q;
        }
        --q;
    }
    return 0;
}

const TCodePoints::TCaseTables& TCodePoints::Cases() const {
    // call_once lets concurrent const callers share one build, and FCases is assigned only once
    // the sorted tables are complete.
    std::call_once(FCasesMade, [this] {
        auto tables = std::make_unique<TCaseTables>();
        auto addEncoded = [&](const std::string& bytes) {
            char32_t cp;
            // Only a sequence that decodes as exactly one non-opaque character is upper-cased; an
            // encoding of a code point the page cannot hold fails here.
            if (Decode(bytes, 0, cp) != bytes.size() || IsOpaque(cp)) {
                return;
            }
            // TCodePage::UpperCase keeps the length, so the upper form is again one character,
            // which is checked by decoding it over its full length.
            const std::string upper = FPage.UpperCase(bytes);
            if (upper == bytes) {
                return;
            }
            char32_t to;
            if (Decode(upper, 0, to) == upper.size()) {
                tables->Add(cp, to);
            }
        };
        switch (FKind) {
        case TCodePage::TKind::Utf8:
            // Only code points below 0x20000 are tried, and surrogates are skipped because they
            // have no well-formed UTF-8 form.
            for (char32_t cp = 0; cp < 0x20000; ++cp) {
                if (cp < 0xD800 || cp > 0xDFFF) {
                    addEncoded(EncodeUtf8(cp));
                }
            }
            break;
        case TCodePage::TKind::DoubleByte:
            for (int b = 0; b < 0x80; ++b) {
                addEncoded(std::string(1, static_cast<char>(b)));
            }
            // Here only ASCII bytes and defined pairs are tried, not the GB18030 four-byte
            // characters.
            for (std::size_t pair = 0x8100; pair < FPairs.size(); ++pair) {
                if (FPairs[pair] != kNoChar) {
                    addEncoded({static_cast<char>(pair >> 8), static_cast<char>(pair & 0xFF)});
                }
            }
            break;
        case TCodePage::TKind::SingleByte:
            for (int b = 0; b < 256; ++b) {
                addEncoded(std::string(1, static_cast<char>(b)));
            }
            break;
        }
        std::sort(tables->Beyond.begin(), tables->Beyond.end());
        std::sort(tables->ByUpper.begin(), tables->ByUpper.end());
        FCases = std::move(tables);
    });
    return *FCases;
}

char32_t TCodePoints::Upper(char32_t cp) const {
    const TCaseTables& cases = Cases();
    if (cp < 0x10000) {
        const char16_t upper = cases.Bmp[cp];
        return upper == 0 ? cp : upper;
    }
    if (cases.Beyond.empty() || IsOpaque(cp)) {
        return cp;
    }
    // Beyond is sorted by pair, so searching for (cp, 0) finds the first entry whose first member
    // is cp, if there is one.
    const auto it = std::lower_bound(cases.Beyond.begin(), cases.Beyond.end(),
                                     std::pair<char32_t, char32_t>(cp, 0));
    return it != cases.Beyond.end() && it->first == cp ? it->second : cp;
}

std::vector<char32_t> TCodePoints::LowerForms(char32_t upper) const {
    const TCaseTables& cases = Cases();
    std::vector<char32_t> forms;
    // ByUpper is sorted, so every lower form of upper lies in one run; several lower forms are
    // returned in ascending order, and none at all gives an empty vector.
    auto it = std::lower_bound(cases.ByUpper.begin(), cases.ByUpper.end(),
                               std::pair<char32_t, char32_t>(upper, 0));
    for (; it != cases.ByUpper.end() && it->first == upper; ++it) {
        forms.push_back(it->second);
    }
    return forms;
}

std::uint16_t TCodePoints::Classes(char32_t cp) {
    // The BMP table is built once, on the first call, by thread-safe static initialisation; code
    // points above it are classified on each call.
    static const std::vector<std::uint16_t> bmp = [] {
        std::vector<std::uint16_t> table(0x10000);
        for (char32_t c = 0; c < 0x10000; ++c) {
            table[c] = ClassesOf(c);
        }
        return table;
    }();
    if (cp < 0x10000) {
        return bmp[cp];
    }
    // Opaque code points belong to no class, so a class never matches bytes that are not a
    // character.
    return IsOpaque(cp) ? 0 : ClassesOf(cp);
}
