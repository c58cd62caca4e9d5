#pragma once
// Little-endian reading and writing of outside data. The reader never reads outside its span: every length,
// offset and count is checked, and running out raises EFormatError with the text the format wants its callers
// to see ("Image file is corrupted", "File is not a storage file", ...).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Exceptions.h"

class TBinaryReader {
public:
    explicit TBinaryReader(std::span<const uint8_t> bytes, std::string errorText = "Unexpected end of data")
        : FBytes(bytes), FErrorText(std::move(errorText))
    {
    }

    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();
    uint64_t ReadU64();
    int16_t ReadI16() { return static_cast<int16_t>(ReadU16()); }
    int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
    int64_t ReadI64() { return static_cast<int64_t>(ReadU64()); }
    float ReadF32();
    double ReadF64();
    // A view of the next count bytes; raises when fewer are left.
    std::span<const uint8_t> ReadBytes(uint64_t count);
    void Skip(uint64_t count) { ReadBytes(count); }

    size_t Position() const { return FPosition; }
    void Seek(uint64_t position);
    size_t Remaining() const { return FBytes.size() - FPosition; }
    size_t Size() const { return FBytes.size(); }
    bool AtEnd() const { return FPosition == FBytes.size(); }

    // Raises the reader's error; for checks a caller makes on values it read.
    [[noreturn]] void Fail() const { throw EFormatError(FErrorText); }
    void Require(bool condition) const
    {
        if (!condition) Fail();
    }

private:
    std::span<const uint8_t> FBytes;
    std::string FErrorText;
    size_t FPosition = 0;
};

class TBinaryWriter {
public:
    explicit TBinaryWriter(std::vector<uint8_t>& target) : FTarget(target) {}

    void WriteU8(uint8_t v) { FTarget.push_back(v); }
    void WriteU16(uint16_t v);
    void WriteU32(uint32_t v);
    void WriteU64(uint64_t v);
    void WriteI16(int16_t v) { WriteU16(static_cast<uint16_t>(v)); }
    void WriteI32(int32_t v) { WriteU32(static_cast<uint32_t>(v)); }
    void WriteI64(int64_t v) { WriteU64(static_cast<uint64_t>(v)); }
    void WriteF32(float v);
    void WriteF64(double v);
    void WriteBytes(std::span<const uint8_t> bytes)
    {
        FTarget.insert(FTarget.end(), bytes.begin(), bytes.end());
    }
    void WriteZeros(size_t count) { FTarget.insert(FTarget.end(), count, 0); }
    // Overwrites four bytes already written, for sizes known only at the end.
    void PatchU32(size_t offset, uint32_t v);

    size_t Position() const { return FTarget.size(); }

private:
    std::vector<uint8_t>& FTarget;
};

// Loads and stores at an address, for codecs that walk their own buffers.
inline uint16_t LoadLE16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t LoadLE32(const uint8_t* p)
{
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
inline void StoreLE16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreLE32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
