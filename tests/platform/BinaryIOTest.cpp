/*
 * Checks that the binary reader decodes little-endian integers and floats, and that it refuses any
 * read or seek past its data with the text it was given. Bytes written by the writer, including a
 * patched placeholder, must read back unchanged.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/BinaryIO.h"

TEST(BinaryReader, ReadsLittleEndianValues)
{
    const std::vector<uint8_t> bytes = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFF,
                                        0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xC0, 0x3F};
    TBinaryReader reader(bytes);
    EXPECT_EQ(reader.ReadU8(), 0x01);
    EXPECT_EQ(reader.ReadU16(), 0x1234);
    EXPECT_EQ(reader.ReadU32(), 0x12345678u);
    EXPECT_EQ(reader.ReadI32(), -1);
    EXPECT_FLOAT_EQ(reader.ReadF32(), 1.5f);
    EXPECT_TRUE(reader.AtEnd());
}

TEST(BinaryReader, RefusesEveryReadPastTheEndWithTheFormatsText)
{
    const std::vector<uint8_t> bytes = {1, 2, 3};
    TBinaryReader reader(bytes, "Image file is corrupted");
    // Two of the three bytes are taken, so the next two-byte read has only one byte left and must
    // throw.
    reader.ReadU16();
    try {
        reader.ReadU16();
        FAIL() << "read past the end";
    } catch (const EFormatError& e) {
        EXPECT_STREQ(e.what(), "Image file is corrupted");
    }
    EXPECT_EQ(reader.Position(), 2u);                                 // a refused read moves nothing
    EXPECT_THROW(reader.ReadBytes(uint64_t{1} << 62), EFormatError);  // a huge length from a file
    // Seeking to 4 in a 3-byte buffer is refused like a read; after all three refusals the third
    // byte is still read from position 2.
    EXPECT_THROW(reader.Seek(4), EFormatError);
    EXPECT_EQ(reader.ReadBytes(1)[0], 3);
}

TEST(BinaryWriter, WritesWhatTheReaderReads)
{
    std::vector<uint8_t> bytes;
    TBinaryWriter writer(bytes);
    writer.WriteU32(0);
    writer.WriteI64(-2);
    writer.WriteF64(0.25);
    // Overwrites the zero written first at offset 0. A patch at size - 2 would need two bytes
    // beyond the end, so it throws.
    writer.PatchU32(0, 0xCAFEBABE);
    TBinaryReader reader(bytes);
    EXPECT_EQ(reader.ReadU32(), 0xCAFEBABEu);
    EXPECT_EQ(reader.ReadI64(), -2);
    EXPECT_DOUBLE_EQ(reader.ReadF64(), 0.25);
    EXPECT_THROW(writer.PatchU32(bytes.size() - 2, 1), EWriteError);
}
