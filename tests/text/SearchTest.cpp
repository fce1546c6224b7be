/*
 * Checks the byte search and the line-end scanners against plain references:
 * std::string_view::find with an empty needle counted as absent, or a hand-worked index. The cases
 * sit around the 16- and 32-byte blocks the search steps through, and around its one-by-one
 * finish, so a needle or line end can fall before, across or after a block edge. The sweeping
 * tests use ASSERT_EQ, which stops at the first failing placement, and they stream the size and
 * position so the failure can be read.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "text/Search.h"

namespace {

// The "not found" value that FindBytes is compared against; the lone-line-end table also uses it
// for "none".
constexpr std::size_t npos = std::string_view::npos;

// What std::string_view::find answers, but with an empty needle occurring nowhere.
std::size_t Expected(std::string_view haystack, std::string_view needle, std::size_t pos) {
    // This differs from find only for an empty needle: find("abc", "", 0) answers 0, but here it
    // answers npos. A start past the end, such as 4 on "abc", already gives npos from find.
    return needle.empty() ? npos : haystack.find(needle, pos);
}

} // namespace

TEST(Search, FindBytesAgreesWithFindOnAwkwardTexts) {
    struct Case {
        const char* name;
        std::string haystack;
        std::string needle;
        // The start position is passed unchanged to both FindBytes and the reference, so a start
        // at or beyond the end must answer npos rather than fail.
        std::size_t pos;
    } cases[] = {
        {"empty needle", "abc", "", 0},
        {"needle longer than the text", "ab", "abc", 0},
        {"start beyond the end", "abc", "a", 4},
        {"start at the end", "abc", "c", 3},
        {"one byte", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxy", "y", 0},
        {"first and last byte agree everywhere", std::string(100, 'a') + "b" + std::string(9, 'a'),
         "aba", 0},
        {"a text that keeps almost matching", std::string(5000, 'a') + "b",
         std::string(40, 'a') + "b", 0},
        {"almost matching, and no match", std::string(5000, 'a'), std::string(40, 'a') + "b", 0},
        {"rare first byte, found late", std::string(3000, 'x') + "$#$", "$#$", 0},
        {"from a position past a match", "$#$..$#$", "$#$", 1},
        {"bytes above 0x7F", "\xD6\xD0\xD6\xD0\xA3\xC1", "\xD0\xD6", 0},
        {"NUL inside", std::string("a\0b\0c", 5), std::string("\0c", 2), 0},
    };
    // Each case must match the reference exactly, the index of the first match at or after pos, or
    // npos.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindBytes(c.haystack, c.needle, c.pos), Expected(c.haystack, c.needle, c.pos));
    }
}

// The search tests 16 or 32 positions at a time and finishes the rest one by one: a needle
// of every length, at every place of texts of every size around those blocks, is found
// where it first stands, and a near miss is not taken for it.
TEST(Search, FindBytesFindsEveryPlacementAroundTheBlockEdges) {
    // The lengths are 1, 4, 7 … 40. At length 1 the back byte overwrites the front, so the needle
    // is "l"; at length 4 it is "fnnl".
    for (std::size_t length = 1; length <= 40; length += 3) {
        std::string needle(length, 'n');
        needle.front() = 'f';
        needle.back() = 'l';
        std::string nearMiss = needle;
        nearMiss[length / 2] = length > 2 ? 'x' : nearMiss[length / 2];
        // The sizes run from the needle's length to 100 in steps of 7, so the needle lands at many
        // offsets relative to the block edges.
        for (std::size_t size = length; size <= 100; size += 7) {
            for (std::size_t at = 0; at + length <= size; ++at) {
                std::string text(size, '.');
                // Before the needle, the text gets as much of the near miss as fits. With length 4
                // and at 4 this gives "fnxlfnnl..."; with at 2 it gives "fnfnnl...", since the
                // needle is written second and overwrites any overlap.
                if (length > 2 && at > 0) {
                    text.replace(0, std::min(length, at), nearMiss.substr(0, std::min(length, at)));
                }
                text.replace(at, length, needle);
                // The result is compared with the reference, not with at, so whichever place the
                // needle first stands is the answer.
                ASSERT_EQ(FindBytes(text, needle), Expected(text, needle, 0))
                    << "needle " << length << " in " << size << " at " << at;
            }
        }
    }
}

TEST(Search, LineEndsAreFoundWhereverTheyFall) {
    // Sizes 1 to 70 span several blocks. Each text holds exactly one CR or LF among the 'a's, and
    // FindLineEnd must point at it.
    for (std::size_t size = 1; size <= 70; ++size) {
        for (std::size_t at = 0; at < size; ++at) {
            for (const char end : {'\r', '\n'}) {
                std::string text(size, 'a');
                text[at] = end;
                const char* begin = text.data();
                ASSERT_EQ(FindLineEnd(begin, begin + size) - begin, static_cast<long>(at))
                    << size << " " << at;
            }
        }
        // With no line end at all, FindLineEnd returns the end pointer it was given.
        const std::string plain(size, 'a');
        EXPECT_EQ(FindLineEnd(plain.data(), plain.data() + size), plain.data() + size);
    }
}

TEST(Search, OnlyLineEndsOtherThanCrLfAreLone) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t from;
        std::size_t lone; // npos: none before the end
    } cases[] = {
        {"CR LF is not lone", "ab\r\ncd\r\n", 0, npos},
        {"a lone LF", "ab\r\ncd\nef", 0, 6},
        {"a lone CR", "ab\rcd", 0, 2},
        {"CR at the very end", "ab\r", 0, 2},
        {"LF at the start of the text", "\nab", 0, 0},
        {"LF right after CR, seen from the LF's line", "a\r\nb", 3, npos},
        {"LF followed by CR is two lone ends", "a\n\rb", 0, 1},
        {"CR LF straddling a block edge", std::string(15, 'a') + "\r\n" + std::string(20, 'b'), 0,
         npos},
        {"lone LF right after a block edge", std::string(16, 'a') + "\n" + std::string(20, 'b'), 0,
         16},
        {"lone CR in the last byte of a block", std::string(16, 'a') + "\r" + std::string(20, 'b'),
         0, 16},
    };
    // FindLoneLineEnd returns the end pointer when it finds nothing, which is mapped to npos here.
    // A CR directly followed by LF is never reported, even when the pair is split by the edge at
    // 15/16. LF followed by CR reports the LF, at 1 in "a\n\rb".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* base = c.text.data();
        const char* end = base + c.text.size();
        const char* lone = FindLoneLineEnd(base, base + c.from, end);
        EXPECT_EQ(lone == end ? npos : static_cast<std::size_t>(lone - base), c.lone);
    }
}

TEST(Search, SkipLineEndPassesOneLineEndOfAnyKind) {
    // SkipLineEnd passes CR LF as two bytes and a lone CR or LF as one.
    for (const std::string end : {"\r\n", "\r", "\n"}) {
        const std::string text = end + "x";
        EXPECT_EQ(SkipLineEnd(text.data(), text.data() + text.size()), text.data() + end.size());
    }
    const std::string lfCr = "\n\rx";
    // In "\n\rx" the LF and CR are two separate line ends, so only the LF is skipped, which leaves
    // the result at offset 1.
    EXPECT_EQ(SkipLineEnd(lfCr.data(), lfCr.data() + 3), lfCr.data() + 1);
}
