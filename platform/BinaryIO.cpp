/*
 * Each multi-byte read goes through ReadBytes, so bounds are checked once before any byte is
 * decoded; the writer appends low byte first, one byte at a time.
 */
#include "platform/BinaryIO.h"

#include <bit>
#include <cstring>

uint8_t TBinaryReader::ReadU8()
{
    return ReadBytes(1)[0];
}

uint16_t TBinaryReader::ReadU16()
{
    return LoadLE16(ReadBytes(2).data());
}

uint32_t TBinaryReader::ReadU32()
{
    return LoadLE32(ReadBytes(4).data());
}

uint64_t TBinaryReader::ReadU64()
{
    const uint8_t* p = ReadBytes(8).data();
    // Two 32-bit halves, low word first: bytes 01 00 00 00 02 00 00 00 give 0x0000000200000001.
    return uint64_t{LoadLE32(p)} | (uint64_t{LoadLE32(p + 4)} << 32);
}

float TBinaryReader::ReadF32()
{
    // Reinterprets the bits, so a value written by WriteF32 reads back bit for bit.
    return std::bit_cast<float>(ReadU32());
}

double TBinaryReader::ReadF64()
{
    return std::bit_cast<double>(ReadU64());
}

std::span<const uint8_t> TBinaryReader::ReadBytes(uint64_t count)
{
    // Compared with Remaining before any cast, so a 64-bit count too large for size_t fails rather
    // than wrapping.
    if (count > Remaining()) Fail();
    const auto view = FBytes.subspan(FPosition, static_cast<size_t>(count));
    FPosition += static_cast<size_t>(count);
    return view;
}

void TBinaryReader::Seek(uint64_t position)
{
    // Seeking to exactly the size is allowed and leaves the reader at its end.
    if (position > FBytes.size()) Fail();
    FPosition = static_cast<size_t>(position);
}

void TBinaryWriter::WriteU16(uint16_t v)
{
    WriteU8(static_cast<uint8_t>(v));
    WriteU8(static_cast<uint8_t>(v >> 8));
}

void TBinaryWriter::WriteU32(uint32_t v)
{
    for (int i = 0; i < 4; ++i) WriteU8(static_cast<uint8_t>(v >> (8 * i)));
}

void TBinaryWriter::WriteU64(uint64_t v)
{
    WriteU32(static_cast<uint32_t>(v));
    WriteU32(static_cast<uint32_t>(v >> 32));
}

void TBinaryWriter::WriteF32(float v)
{
    WriteU32(std::bit_cast<uint32_t>(v));
}

void TBinaryWriter::WriteF64(double v)
{
    WriteU64(std::bit_cast<uint64_t>(v));
}

void TBinaryWriter::PatchU32(size_t offset, uint32_t v)
{
    // Only bytes already written can be patched; the target is never grown here.
    if (offset + 4 > FTarget.size()) throw EWriteError("Stream write error");
    StoreLE32(FTarget.data() + offset, v);
}
