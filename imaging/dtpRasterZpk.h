#pragma once
// ZPK, the program's own lossless picture format: a 24-byte header and one frame of 32-bit pixels split into
// alpha, red, green and blue planes, compressed by the byte codecs of Compressors. Document pictures whose
// source format cannot be read back from a stream are kept in it.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "imaging/dtpRasterFormats.h"
#include "platform/Bitmap32.h"
#include "platform/Geometry.h"
#include "platform/Streams.h"

inline constexpr int kZpkChannels = 5;  // alpha, red, green, blue and a grey channel
inline constexpr uint8_t kZpkRawPlanes = 0;
inline constexpr uint8_t kZpkCompressed = 1;

// Little-endian, at the start of the file.
struct TZpkHeader {
    static constexpr size_t kSize = 24;

    std::array<char, 4> Signature{'Z', 'P', 'K', '\0'};
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t FrameCount = 0;
    std::array<uint8_t, kZpkChannels> Depth{};  // bits per pixel of each channel: 0 (absent), 1 or 8
    uint8_t Compression = 0;
    uint16_t Reserved = 0;

    std::array<uint8_t, kSize> ToBytes() const;
    static TZpkHeader FromBytes(const uint8_t* bytes);

    // Width x ((sum of the depths + 7) div 8) x Height; negative sides count as corruption for the caller.
    uint64_t FrameSize() const;
};

class TZpkImage : public TdtpRaster {
public:
    static constexpr const char* ClassName = "TZpkImage";

    // Whether the stream starts with the signature; the position is restored.
    static bool CanLoad(TStream* stream);

    // Reads the frame pageIndex; a picture larger than maxSize (when positive) is shrunk by a box average
    // into it, keeping its proportions. A picture of no pixels leaves the bitmap as it was.
    void LoadFromStream(TStream& stream, TBitmap32& bitmap, TPoint& maxSize, int pageIndex) override;
    // Writes a single frame of 8-bit alpha, red, green and blue planes through the codec pipeline.
    void SaveToStream(TStream& stream, TBitmap32& bitmap) override;

    const TZpkHeader& Header() const { return FHeader; }

protected:
    // The decoder for compression values other than raw and the pipeline: sizes buffer to the frame
    // (Header().FrameSize()) once it has checked what it reads, and fills it from the stream. This class
    // knows no other codec.
    virtual void DecompressOther(uint8_t compression, TStream& stream, std::vector<uint8_t>& buffer);
    // Sizes bitmap to the header's width and height and fills it from the planes in buffer.
    virtual void PlanesToBitmap(std::span<const uint8_t> buffer, TBitmap32& bitmap);

private:
    // The frame's planes: in buffer when read raw or by another codec, in decoded when decompressed here.
    std::span<const uint8_t> ReadFrame(TStream& stream, std::vector<uint8_t>& buffer,
                                       std::unique_ptr<uint8_t[]>& decoded);

    TZpkHeader FHeader;
};

// Opens ZPK files where a generic picture object is asked to load one: page 0, no size limit.
class TZpkGraphic {
public:
    static constexpr const char* Extension = "ZPK";
    static constexpr const char* Description = "ZPK Image";

    void LoadFromStream(TStream& stream);
    void LoadFromFile(const std::string& fileName);
    const TBitmap32& Bitmap() const { return FBitmap; }

private:
    TBitmap32 FBitmap;
};

// Adds the format to the raster registry as "ZPK Image", ".zpk;".
void RegisterZpkFormat();
