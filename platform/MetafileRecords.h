#pragma once
// Inside the metafile reader and player: bounded little-endian access to one record, the checks of packed
// device-independent bitmaps, and the limits every file is held to.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/Metafile.h"

namespace metafile {

// Limits on what one file may ask for.
inline constexpr uint32_t kMaxRecords = 1u << 22;
inline constexpr uint32_t kMaxPointsPerRecord = 1u << 20;
inline constexpr uint32_t kMaxPolygonsPerRecord = 1u << 16;
inline constexpr int64_t kMaxDibPixels = int64_t{1} << 24;
inline constexpr int64_t kMaxFileDibPixels = int64_t{1} << 26;
inline constexpr uint32_t kMaxTextChars = 1u << 14;
inline constexpr int kMaxSavedStates = 256;

// A record's bytes; every read past its end raises EMetafileError.
class TRecordView {
public:
    explicit TRecordView(std::span<const uint8_t> bytes) : FBytes(bytes) {}
    size_t Size() const { return FBytes.size(); }
    const uint8_t* Data() const { return FBytes.data(); }
    bool Has(uint64_t offset, uint64_t count) const
    {
        return offset <= FBytes.size() && count <= FBytes.size() - offset;
    }
    void Need(uint64_t offset, uint64_t count) const
    {
        if (!Has(offset, count)) throw EMetafileError("Metafile record is truncated");
    }
    uint32_t U32(uint64_t offset) const
    {
        Need(offset, 4);
        uint32_t v;
        std::memcpy(&v, FBytes.data() + offset, 4);
        return v;
    }
    int32_t I32(uint64_t offset) const { return static_cast<int32_t>(U32(offset)); }
    uint16_t U16(uint64_t offset) const
    {
        Need(offset, 2);
        return static_cast<uint16_t>(FBytes[offset] | (FBytes[offset + 1] << 8));
    }
    int16_t I16(uint64_t offset) const { return static_cast<int16_t>(U16(offset)); }
    uint8_t U8(uint64_t offset) const
    {
        Need(offset, 1);
        return FBytes[offset];
    }
    float F32(uint64_t offset) const
    {
        const uint32_t bits = U32(offset);
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    std::span<const uint8_t> Sub(uint64_t offset, uint64_t count) const
    {
        Need(offset, count);
        return FBytes.subspan(offset, count);
    }

private:
    std::span<const uint8_t> FBytes;
};

// Where a packed bitmap's parts lie, once checked.
struct TDibLayout {
    int32_t Width = 0;
    int32_t Height = 0;  // negative: top-down rows
    int BitCount = 0;
    uint32_t Compression = 0;
    uint32_t Masks[3] = {0, 0, 0};
    uint32_t ColorCount = 0;
    std::span<const uint8_t> Colors;  // ColorCount RGBQUADs (or 16-bit indexes for a palette usage)
    std::span<const uint8_t> Bits;
    uint32_t Stride = 0;
    // False for a compression this reader does not decode: the bitmap is skipped, the file stays.
    bool Drawable = false;
};

// Checks a bitmap header of headerBytes followed (for WMF, or inside EMF records) by bits; raises
// EMetafileError for sizes or offsets that do not fit.
TDibLayout CheckDib(std::span<const uint8_t> header, std::span<const uint8_t> bits, uint32_t usage);
// The same for a packed bitmap (header, colours and bits in one block).
TDibLayout CheckPackedDib(std::span<const uint8_t> packed, uint32_t usage);

}  // namespace metafile
