#pragma once

// Boost.Regex over the code points of a page (char32_t), with the classes and the case rule
// of the page's code page (TCodePoints): "." is one character, \w \d \s and [[:alpha:]]
// classify by Unicode, case is ignored by the code page's upper-casing. Included by the
// sources that match, never by a header of the core.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

// Room for the backtracking of one search, in blocks of 4 KiB: the library's 1,024 stop a
// repeated group such as (.|\n)*? after some 40,000 characters; 4,096 (16 MiB at most, taken
// only as needed) carry it over a script block of a few hundred thousand. Only the matching
// over code points (these traits) is built with it.
#ifndef BOOST_REGEX_MAX_BLOCKS
#define BOOST_REGEX_MAX_BLOCKS 4096
#endif
#include <boost/regex.hpp>

#include "platform/CodePoints.h"

class TCodePointTraits {
public:
    using char_type = char32_t;
    using size_type = std::size_t;
    using string_type = std::u32string;
    // The code page whose case rule applies; none before imbue(), and then case is not folded.
    using locale_type = const TCodePoints*;
    using char_class_type = std::uint32_t;
    struct boost_extensions_tag {};

    TCodePointTraits() = default;
    TCodePointTraits(const TCodePointTraits&) = delete;
    TCodePointTraits& operator=(const TCodePointTraits&) = delete;

    static size_type length(const char_type* p) { return std::char_traits<char32_t>::length(p); }

    boost::regex_constants::syntax_type syntax_type(char_type c) const {
        return c > 0 && c < 0x7F
                   ? boost::BOOST_REGEX_DETAIL_NS::get_default_syntax_type(static_cast<char>(c))
                   : boost::regex_constants::syntax_char;
    }
    boost::regex_constants::escape_syntax_type escape_syntax_type(char_type c) const {
        return c > 0 && c < 0x7F ? boost::BOOST_REGEX_DETAIL_NS::get_default_escape_syntax_type(
                                       static_cast<char>(c))
                                 : boost::regex_constants::escape_type_identity;
    }

    char_type translate(char_type c) const { return c; }
    char_type translate_nocase(char_type c) const {
        return FPoints == nullptr ? c : FPoints->Upper(c);
    }
    char_type translate(char_type c, bool icase) const { return icase ? translate_nocase(c) : c; }
    char_type toupper(char_type c) const { return translate_nocase(c); }
    char_type tolower(char_type c) const {
        if (FPoints == nullptr) {
            return c;
        }
        const auto forms = FPoints->LowerForms(c);
        return forms.empty() ? c : forms.front();
    }

    // Ranges compare code points; an equivalence class [[=a=]] holds a character's cases.
    string_type transform(const char_type* p1, const char_type* p2) const {
        return string_type(p1, p2);
    }
    string_type transform_primary(const char_type* p1, const char_type* p2) const {
        string_type key(p1, p2);
        for (char32_t& c : key) {
            c = translate_nocase(c);
        }
        return key;
    }

    char_class_type lookup_classname(const char_type* p1, const char_type* p2) const {
        using C = TCodePoints;
        static constexpr char_class_type kMasks[] = {
            C::kAlpha | C::kDigit, // alnum
            C::kAlpha,             // alpha
            C::kBlank,             // blank
            C::kCntrl,             // cntrl
            C::kDigit,             // d
            C::kDigit,             // digit
            C::kGraph,             // graph
            C::kHorizontal,        // h
            C::kLower,             // l
            C::kLower,             // lower
            C::kPrint,             // print
            C::kPunct,             // punct
            C::kSpace,             // s
            C::kSpace,             // space
            C::kUpper,             // u
            C::kBeyondLatin1,      // unicode
            C::kUpper,             // upper
            C::kVertical,          // v
            C::kWord,              // w
            C::kWord,              // word
            C::kXDigit,            // xdigit
        };
        int id = boost::BOOST_REGEX_DETAIL_NS::get_default_class_id(p1, p2);
        if (id < 0) {
            // "Alpha", "Word": the names in any case.
            string_type lower(p1, p2);
            for (char32_t& c : lower) {
                c = c >= 'A' && c <= 'Z' ? c + 0x20 : c;
            }
            id = boost::BOOST_REGEX_DETAIL_NS::get_default_class_id(lower.data(),
                                                                    lower.data() + lower.size());
        }
        return id < 0 ? 0 : kMasks[id];
    }

    string_type lookup_collatename(const char_type* p1, const char_type* p2) const {
        std::string name;
        for (const char_type* p = p1; p != p2; ++p) {
            if (*p >= 0x80) {
                return p2 - p1 == 1 ? string_type(1, *p1) : string_type();
            }
            name.push_back(static_cast<char>(*p));
        }
        const std::string known = boost::BOOST_REGEX_DETAIL_NS::lookup_default_collate_name(name);
        if (!known.empty()) {
            return string_type(known.begin(), known.end());
        }
        return p2 - p1 == 1 ? string_type(1, *p1) : string_type();
    }

    bool isctype(char_type c, char_class_type mask) const {
        return (TCodePoints::Classes(c) & mask) != 0;
    }

    int value(char_type c, int radix) const {
        int v = -1;
        if (c >= '0' && c <= '9') {
            v = static_cast<int>(c - '0');
        } else if (c >= 'a' && c <= 'z') {
            v = static_cast<int>(c - 'a') + 10;
        } else if (c >= 'A' && c <= 'Z') {
            v = static_cast<int>(c - 'A') + 10;
        }
        return v < radix ? v : -1;
    }
    std::intmax_t toi(const char_type*& p1, const char_type* p2, int radix) const {
        return boost::BOOST_REGEX_DETAIL_NS::global_toi(p1, p2, radix, *this);
    }

    locale_type imbue(locale_type points) {
        const locale_type before = FPoints;
        FPoints = points;
        return before;
    }
    locale_type getloc() const { return FPoints; }

    std::string error_string(boost::regex_constants::error_type code) const {
        return boost::BOOST_REGEX_DETAIL_NS::get_default_error_string(code);
    }

private:
    const TCodePoints* FPoints = nullptr;
};

using TCodePointRegex = boost::basic_regex<char32_t, TCodePointTraits>;

namespace boost::BOOST_REGEX_DETAIL_NS {

// How many steps one search may take before the library gives up (error_complexity). The
// library allows the greater of n * n (at most 100 million) and s * s * n + 100000 for a text
// of n characters and a pattern of s; the second grows with the square of the pattern, so a
// long pattern (and every pattern is long with -w's lookarounds) would run for minutes on a
// page of ten million characters before giving up. Here the second is 16 * n instead: the
// same bound on ordinary pages, a few seconds at most on the largest.
template <>
inline void
perl_matcher<const char32_t*, std::allocator<sub_match<const char32_t*>>,
             TCodePointTraits>::estimate_max_state_count(std::random_access_iterator_tag*) {
    constexpr std::ptrdiff_t kSquareCap = BOOST_REGEX_MAX_STATE_COUNT;
    const std::ptrdiff_t n = last - base > 0 ? last - base : 1;
    const std::ptrdiff_t square = n < 100000 ? n * n + 100000 : kSquareCap;
    max_state_count = std::max(std::min(square, kSquareCap), 16 * n);
}

} // namespace boost::BOOST_REGEX_DETAIL_NS
