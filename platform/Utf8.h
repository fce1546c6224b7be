#pragma once

#include <cstddef>
#include <string_view>

// UTF-8 as the program reads and writes it, by its own rules (no locale involved).

// Length of the sequence that begins with lead, 0 for a byte that cannot begin one.
std::size_t Utf8SequenceLength(unsigned char lead);

// Decodes one well-formed character at the start of text into cp; its length, or 0 when none
// begins there (an overlong form, a surrogate or a stray byte).
std::size_t DecodeUtf8(std::string_view text, char32_t& cp);

// Encodes cp into out (room for 4 bytes); its length.
std::size_t EncodeUtf8(char32_t cp, char* out);

// Bytes to pass over a character at the start of text that is of no use (at least one).
std::size_t SkipUtf8(std::string_view text);

// Whether the whole of text is well-formed UTF-8 (as DecodeUtf8 reads it; plain ASCII is).
bool IsValidUtf8(std::string_view text);
