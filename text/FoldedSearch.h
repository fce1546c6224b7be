#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class TCodePoints;

// Texts that ignore case, found without upper-casing the page: a run of bytes where an ASCII
// letter may stand in either case. Bytes[i] has bit 0x20 set wherever Mask[i] has it; a text
// byte b agrees with it when (b | Mask[i]) == Bytes[i].
//
// A character of an upper-cased text goes into a run when its every other-case form is known
// to the byte: an ASCII capital whose only lower form is its ASCII small letter, or a
// character that nothing else upper-cases to. Matching a run byte for byte then finds what
// matching the upper case of the page finds: ASCII letters are never a lead byte, so the
// characters of the page line up with those of the run.
struct TFoldedRun {
    std::string Bytes;
    std::string Mask;
    bool Empty() const { return Bytes.empty(); }
};

// The longest run (at most a few dozen bytes) of such characters of upper, a text already
// upper-cased by the code page: bytes that every match holds. Empty where upper has none.
TFoldedRun MakeFoldedRun(std::string_view upper, const TCodePoints& points);

// All of upper as a run, where every one of its characters can be in one.
std::optional<TFoldedRun> FoldWhole(std::string_view upper, const TCodePoints& points);

// Whether text agrees with the run at pos (the run fits there).
bool AgreesAt(std::string_view text, std::size_t pos, const TFoldedRun& run);

// Whether text may hold, at or after from, a text whose upper case holds the run. Time
// linear in the text.
bool MayHoldFolded(std::string_view text, const TFoldedRun& run, std::size_t from = 0);

// Where text first agrees with the run at or after from: npos if nowhere, kGaveUp once the
// comparisons spent budget (which they draw on), so that a text that keeps almost matching
// a long run costs no more than a search by another road.
constexpr std::size_t kGaveUp = static_cast<std::size_t>(-2);
std::size_t FindFolded(std::string_view text, const TFoldedRun& run, std::size_t from,
                       std::size_t& budget);
