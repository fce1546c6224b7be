#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class TCodePoints;

// A quick test that a text may hold a match that ignores case, without upper-casing the
// text: a run of bytes that every such match holds, where an ASCII letter may stand in
// either case. Bytes[i] has bit 0x20 set wherever Mask[i] has it; a text byte b agrees with
// it when (b | Mask[i]) == Bytes[i].
struct TFoldedRun {
    std::string Bytes;
    std::string Mask;
    bool Empty() const { return Bytes.empty(); }
};

// The longest run (at most a few dozen bytes) of characters of upper, a text already
// upper-cased by the code page, whose every other-case form is known to the byte: an ASCII
// capital whose only lower form is its ASCII small letter, or a character that nothing else
// upper-cases to. Empty where upper holds none.
TFoldedRun MakeFoldedRun(std::string_view upper, const TCodePoints& points);

// Whether text may hold, at or after from, a text whose upper case holds the run. Time
// linear in the text.
bool MayHoldFolded(std::string_view text, const TFoldedRun& run, std::size_t from = 0);
