/*
 * Converts bytes to Base64 and hexadecimal text and back. Encoding packs three bytes at a time
 * into a 24-bit group and writes it as four 6-bit digits. Decoding looks each character up in a
 * 256-entry table built at compile time, gathers the sextets into groups of four and turns every
 * full group back into three bytes. Both decoders return nullopt at the first character or ending
 * they cannot accept, so no partial result is returned.
 */
#include "platform/Codecs.h"

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHexDigits[] = "0123456789ABCDEF";

// These markers sit in the table for blanks, which are skipped, and for characters that make
// decoding fail; every real digit maps to 0..63, so it never collides with either marker.
constexpr int8_t kSkip = -2;
constexpr int8_t kInvalid = -1;

constexpr std::array<int8_t, 256> MakeBase64Table()
{
    std::array<int8_t, 256> table{};
    for (auto& v : table) v = kInvalid;
    for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    for (char c : {' ', '\t', '\r', '\n'}) table[static_cast<uint8_t>(c)] = kSkip;
    return table;
}
constexpr auto kBase64Table = MakeBase64Table();

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string Base64Encode(std::span<const uint8_t> bytes, size_t lineLength)
{
    std::string text;
    // Room for four characters per started group of three bytes, plus one CR LF per full line and
    // a spare pair.
    text.reserve((bytes.size() + 2) / 3 * 4 + (lineLength ? bytes.size() / lineLength * 2 + 2 : 0));
    size_t column = 0;
    const auto put = [&](char c) {
        // The break goes before the next character once a line is full, so the text never ends
        // with CR LF.
        if (lineLength && column == lineLength) {
            text += "\r\n";
            column = 0;
        }
        text += c;
        ++column;
    };
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) put(kAlphabet[(group >> shift) & 63]);
    }
    const size_t rest = bytes.size() - i;
    if (rest) {
        uint32_t group = uint32_t{bytes[i]} << 16;
        if (rest == 2) group |= uint32_t{bytes[i + 1]} << 8;
        put(kAlphabet[(group >> 18) & 63]);
        put(kAlphabet[(group >> 12) & 63]);
        // One leftover byte gives two digits and "=="; two leftover bytes give three digits and
        // one "=".
        put(rest == 2 ? kAlphabet[(group >> 6) & 63] : '=');
        put('=');
    }
    return text;
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    uint32_t group = 0;
    int count = 0;    // sextets in the current group
    int padding = 0;  // "=" seen; only blanks may follow the group they close
    for (char c : text) {
        if (c == '=') {
            // An "=" needs at least two sextets in the group before it, and may not take the group
            // past four.
            if (count < 2 || count + padding >= 4) return std::nullopt;
            ++padding;
            continue;
        }
        const int8_t v = kBase64Table[static_cast<uint8_t>(c)];
        if (v == kSkip) continue;
        if (v == kInvalid || padding) return std::nullopt;
        group = (group << 6) | static_cast<uint32_t>(v);
        if (++count == 4) {
            bytes.push_back(static_cast<uint8_t>(group >> 16));
            bytes.push_back(static_cast<uint8_t>(group >> 8));
            bytes.push_back(static_cast<uint8_t>(group));
            group = 0;
            count = 0;
        }
    }
    // Padding does not reset count, so count + padding must come to exactly four; a lone sextet
    // cannot make a byte either.
    if (padding && count + padding != 4) return std::nullopt;
    if (count == 1) return std::nullopt;
    // An unpadded tail of 2 or 3 sextets still carries whole bytes.
    if (count == 2) bytes.push_back(static_cast<uint8_t>(group >> 4));
    // Three sextets hold 18 bits: shifting by 10 keeps the top 8 and shifting by 2 the next 8,
    // with the cast dropping the higher bits. Two sextets work the same way with a shift by 4, so
    // sextets 16 and 16 give group 1040 and byte 65.
    if (count == 3) {
        bytes.push_back(static_cast<uint8_t>(group >> 10));
        bytes.push_back(static_cast<uint8_t>(group >> 2));
    }
    return bytes;
}

std::string HexEncode(std::span<const uint8_t> bytes)
{
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        text += kHexDigits[b >> 4];
        text += kHexDigits[b & 15];
    }
    return text;
}

std::optional<std::vector<uint8_t>> HexDecode(std::string_view text)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    // high holds the first digit of a pair while the second is awaited, and -1 when no digit is
    // pending.
    int high = -1;
    for (char c : text) {
        if (IsBlank(c)) continue;
        const int v = HexValue(c);
        if (v < 0) return std::nullopt;
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    // An odd number of digits leaves one pending, which fails.
    if (high >= 0) return std::nullopt;
    return bytes;
}
