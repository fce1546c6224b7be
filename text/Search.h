#pragma once

#include <cstddef>
#include <string_view>

// The byte searches the pass is made of, written for speed: the search for a text, and for
// the line ends of the line rules (CR LF, a lone CR, a lone LF).

// Position of the first occurrence of needle in haystack at or after pos, byte for byte, or
// npos. An empty needle occurs nowhere. Its time is linear in the haystack whatever the
// texts: where a text keeps almost matching, the search hands over to a Boyer-Moore search.
std::size_t FindBytes(std::string_view haystack, std::string_view needle, std::size_t pos = 0);

// The first CR or LF at or after p, or end.
const char* FindLineEnd(const char* p, const char* end);

// Just past the line end that begins at e: CR LF, a lone CR or a lone LF.
const char* SkipLineEnd(const char* e, const char* end);

// The first line end at or after p that is not CR LF: a CR not followed by LF, or an LF not
// preceded by CR; end if there is none. p begins a line of the text that starts at base.
const char* FindLoneLineEnd(const char* base, const char* p, const char* end);
