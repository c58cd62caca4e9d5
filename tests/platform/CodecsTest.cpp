/*
 * Tests Base64 against its standard vectors, with line breaking and with whitespace in the input,
 * and checks that malformed text is refused. Tests hex encoding and decoding the same way; both
 * decoders return no value on bad input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Codecs.h"

namespace {
std::vector<uint8_t> Bytes(std::string_view s)
{
    return {s.begin(), s.end()};
}
}  // namespace

TEST(Base64, EncodesTheStandardVectors)
{
    const struct {
        const char* plain;
        const char* encoded;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(Bytes(c.plain)), c.encoded);
        EXPECT_EQ(Base64Decode(c.encoded), Bytes(c.plain)) << c.encoded;
    }
}

TEST(Base64, BreaksLinesAndReadsThemBack)
{
    std::vector<uint8_t> data(100);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    const std::string text = Base64Encode(data, 76);
    // With a line length of 76, the first CRLF comes right after 76 characters.
    EXPECT_EQ(text.find("\r\n"), 76u);
    EXPECT_EQ(Base64Decode(text), data);
    // Line breaks and spaces anywhere in the input are skipped.
    EXPECT_EQ(Base64Decode("Zm9v\nYmFy\r\n  "), Bytes("foobar"));
}

TEST(Base64, RefusesMalformedText)
{
    for (const char* bad : {"Zm9v!", "Z", "Zm9vY", "=Zm9", "Zg==Zg==", "Zg=a", "Zm9v===="})
        EXPECT_FALSE(Base64Decode(bad).has_value()) << bad;
    EXPECT_EQ(Base64Decode("Zg"), Bytes("f"));  // an unpadded tail still carries whole bytes
}

TEST(Hex, RoundTripsAndRefusesOddOrForeignText)
{
    const std::vector<uint8_t> data = {0x00, 0x7F, 0xAB, 0xFF};
    EXPECT_EQ(HexEncode(data), "007FABFF");
    // Hex decoding accepts lower case and skips spaces and line breaks; an odd digit count or a
    // non-hex character gives no value.
    EXPECT_EQ(HexDecode("007fab ff\r\n"), data);
    EXPECT_FALSE(HexDecode("ABC").has_value());
    EXPECT_FALSE(HexDecode("GG").has_value());
}
