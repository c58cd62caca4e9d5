#pragma once
// Base64 and hexadecimal text forms of binary data.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// lineLength > 0 breaks the text with CR LF after every lineLength characters, as MIME writers do.
std::string Base64Encode(std::span<const uint8_t> bytes, size_t lineLength = 0);
// Blanks and line breaks anywhere are skipped; any other character outside the alphabet, a misplaced "=" or a
// length that is no whole number of groups gives nothing.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);

// Two upper-case digits per byte.
std::string HexEncode(std::span<const uint8_t> bytes);
// Pairs of digits in either case; blanks and line breaks are skipped; anything else gives nothing.
std::optional<std::vector<uint8_t>> HexDecode(std::string_view text);
