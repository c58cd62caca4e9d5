#include "imaging/Bmp2Tiff.h"

#include <bit>
#include <cstring>
#include <vector>

#include "imaging/dtpRasterFormats.h"

namespace {

enum : uint16_t { kShort = 3, kLong = 4, kRational = 5, kAscii = 2 };

// The Software tag holds these ten characters without a terminating zero; readers accept it with a warning.
constexpr char kSoftware[] = "Palevinter";
constexpr uint32_t kSoftwareLength = sizeof kSoftware - 1;

// Offsets of the blocks that precede the pixels.
constexpr uint32_t kXResolutionAt = 8;
constexpr uint32_t kYResolutionAt = 16;
constexpr uint32_t kBitsPerSampleAt = 24;
constexpr uint32_t kSoftwareAt = 30;
constexpr uint32_t kPixelsAt = 40;
constexpr uint16_t kEntryCount = 15;

class TTiffBytes {
public:
    void U16(uint16_t v) { Put(&v, 2); }
    void U32(uint32_t v) { Put(&v, 4); }
    void Put(const void* data, size_t count)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        FBytes.insert(FBytes.end(), bytes, bytes + count);
    }
    // One directory entry; a SHORT value sits in the low half of the value field.
    void Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
    {
        U16(tag);
        U16(type);
        U32(count);
        if (type == kShort && count == 1) {
            U16(static_cast<uint16_t>(value));
            U16(0);
        } else {
            U32(value);
        }
    }
    void Patch32(size_t at, uint32_t v) { std::memcpy(FBytes.data() + at, &v, 4); }
    std::vector<uint8_t>& Bytes() { return FBytes; }

private:
    std::vector<uint8_t> FBytes;
};

}  // namespace

void WriteBitmapAsTiff(TStream& stream, const TBitmap32& bitmap)
{
    static_assert(std::endian::native == std::endian::little, "the writer lays out little-endian bytes");
    if (bitmap.Empty()) throw ERasterError("Cannot save an empty picture");
    const auto width = static_cast<uint32_t>(bitmap.Width());
    const auto height = static_cast<uint32_t>(bitmap.Height());
    // At most kMaxPixels, so three bytes a pixel stay far below 4 GB.
    const uint32_t pixelBytes = 3 * width * height;

    TTiffBytes tiff;
    tiff.Bytes().reserve(size_t{kPixelsAt} + pixelBytes + 2 + 12 * kEntryCount + 4);
    tiff.Put("II", 2);
    tiff.U16(42);
    tiff.U32(0);
    for (int i = 0; i < 2; ++i) {
        tiff.U32(877);
        tiff.U32(10);
    }
    for (int i = 0; i < 3; ++i) tiff.U16(8);
    tiff.Put(kSoftware, kSoftwareLength);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const TColor32* row = bitmap.ScanLine(y);
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t rgb[3] = {static_cast<uint8_t>(row[x] >> 16), static_cast<uint8_t>(row[x] >> 8),
                                    static_cast<uint8_t>(row[x])};
            tiff.Put(rgb, 3);
        }
    }

    const auto directoryAt = static_cast<uint32_t>(tiff.Bytes().size());
    const auto sizeType = [](uint32_t side) { return side > 0xFFFF ? kLong : kShort; };
    tiff.U16(kEntryCount);
    tiff.Entry(254, kLong, 1, 0);                           // NewSubfileType
    tiff.Entry(256, sizeType(width), 1, width);             // ImageWidth
    tiff.Entry(257, sizeType(height), 1, height);           // ImageLength
    tiff.Entry(258, kShort, 3, kBitsPerSampleAt);           // BitsPerSample 8, 8, 8
    tiff.Entry(259, kShort, 1, 1);                          // Compression: none
    tiff.Entry(262, kShort, 1, 2);                          // PhotometricInterpretation: RGB
    tiff.Entry(273, kLong, 1, kPixelsAt);                   // StripOffsets
    tiff.Entry(277, kShort, 1, 3);                          // SamplesPerPixel
    tiff.Entry(278, kLong, 1, height);                      // RowsPerStrip
    tiff.Entry(279, kLong, 1, pixelBytes);                  // StripByteCounts
    tiff.Entry(282, kRational, 1, kXResolutionAt);          // XResolution
    tiff.Entry(283, kRational, 1, kYResolutionAt);          // YResolution
    tiff.Entry(284, kShort, 1, 1);                          // PlanarConfiguration: contiguous
    tiff.Entry(296, kShort, 1, 2);                          // ResolutionUnit: inch
    tiff.Entry(305, kAscii, kSoftwareLength, kSoftwareAt);  // Software
    tiff.U32(0);
    tiff.Patch32(4, directoryAt);
    stream.WriteBuffer(tiff.Bytes());
}
