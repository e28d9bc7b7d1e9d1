// src/text/utf8.h — stepping through UTF-8 one UCS-2 unit at a time, and its validator: what the
// INI store, the language tables and the build's table step read texts with.
#pragma once
#include <cstddef>
#include <string_view>

constexpr char16_t UCS2_REPLACEMENT = 0xFFFD;

// The character at `pos` as one UCS-2 unit, moving `pos` past its bytes (at least one). A
// malformed sequence, one cut off by the end of `text`, or a 4-byte one gives one U+FFFD.
char16_t Utf8NextUnit(std::string_view text, std::size_t& pos);
// Whether the text is well-formed UTF-8, 4-byte sequences included: no stray, over-long,
// surrogate or cut-off sequence.
bool Utf8WellFormed(std::string_view text);
// Writes the unit as 1 to 3 UTF-8 bytes (a lone surrogate as U+FFFD); returns the bytes written.
std::size_t Utf8PutUnit(char16_t unit, char* out);
