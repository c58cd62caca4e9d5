#include "imaging/Bmp2Tiff.h"

#include <bit>
#include <cstring>
#include <vector>

#include "imaging/PictureBands.h"
#include "imaging/dtpRasterFormats.h"
#include "platform/Rounding.h"

namespace {

enum : uint16_t { kShort = 3, kLong = 4, kRational = 5, kAscii = 2 };

// The Software tag: ten characters and the terminating zero that every ASCII value of a TIFF file ends with.
constexpr char kSoftware[] = "Palevinter";
constexpr uint32_t kSoftwareLength = sizeof kSoftware;

// Offsets of the blocks that precede the pixels.
constexpr uint32_t kXResolutionAt = 8;
constexpr uint32_t kYResolutionAt = 16;
constexpr uint32_t kBitsPerSampleAt = 24;
constexpr uint32_t kSoftwareAt = 30;
// One byte of padding after the Software text keeps the pixels on a word boundary.
constexpr uint32_t kPixelsAt = 42;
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
    std::vector<uint8_t>& Bytes() { return FBytes; }

private:
    std::vector<uint8_t> FBytes;
};

}  // namespace

void WriteBitmapAsTiff(TStream& stream, const TBitmap32& bitmap, double dpi)
{
    TPictureBands bands(bitmap);
    WriteBandsAsTiff(stream, bands, dpi);
}

void WriteBandsAsTiff(TStream& stream, TPictureBands& bands, double dpi)
{
    static_assert(std::endian::native == std::endian::little, "the writer lays out little-endian bytes");
    if (bands.Width() < 1 || bands.Height() < 1) throw ERasterError("Cannot save an empty picture");
    const auto width = static_cast<uint32_t>(bands.Width());
    const auto height = static_cast<uint32_t>(bands.Height());
    // At most kMaxPixels, so three bytes a pixel stay far below 4 GB.
    const uint32_t pixelBytes = 3 * width * height;
    // Offsets count from where the file starts in the stream.
    const int64_t start = stream.Position();

    TTiffBytes tiff;
    tiff.Put("II", 2);
    tiff.U16(42);
    tiff.U32(kPixelsAt + pixelBytes);  // the directory follows the pixels
    // Hundredths of a dot per inch keep any resolution the export offers exactly.
    const bool declared = dpi >= 0.01 && dpi <= 40000000.0;
    for (int i = 0; i < 2; ++i) {
        tiff.U32(declared ? static_cast<uint32_t>(RoundHalfEven(dpi * 100)) : 877);
        tiff.U32(declared ? 100 : 10);
    }
    for (int i = 0; i < 3; ++i) tiff.U16(8);
    tiff.Put(kSoftware, kSoftwareLength);
    tiff.Put("", 1);
    stream.WriteBuffer(tiff.Bytes());

    std::vector<uint8_t> rows;
    for (int band = 0; band < bands.BandCount(); ++band) {
        const TBandRows source = bands.Band(band);
        rows.clear();
        rows.reserve(size_t{3} * width * static_cast<size_t>(bands.BandBottom(band) - bands.BandTop(band)));
        for (int y = bands.BandTop(band); y < bands.BandBottom(band); ++y) {
            const TColor32* row = source.Row(y);
            for (uint32_t x = 0; x < width; ++x) {
                rows.push_back(static_cast<uint8_t>(row[x] >> 16));
                rows.push_back(static_cast<uint8_t>(row[x] >> 8));
                rows.push_back(static_cast<uint8_t>(row[x]));
            }
        }
        stream.WriteBuffer(rows);
    }
    if (stream.Position() - start != int64_t{kPixelsAt} + pixelBytes)
        throw ERasterError("Cannot save the picture");

    TTiffBytes directory;
    const auto sizeType = [](uint32_t side) { return side > 0xFFFF ? kLong : kShort; };
    directory.U16(kEntryCount);
    directory.Entry(254, kLong, 1, 0);                           // NewSubfileType
    directory.Entry(256, sizeType(width), 1, width);             // ImageWidth
    directory.Entry(257, sizeType(height), 1, height);           // ImageLength
    directory.Entry(258, kShort, 3, kBitsPerSampleAt);           // BitsPerSample 8, 8, 8
    directory.Entry(259, kShort, 1, 1);                          // Compression: none
    directory.Entry(262, kShort, 1, 2);                          // PhotometricInterpretation: RGB
    directory.Entry(273, kLong, 1, kPixelsAt);                   // StripOffsets
    directory.Entry(277, kShort, 1, 3);                          // SamplesPerPixel
    directory.Entry(278, kLong, 1, height);                      // RowsPerStrip
    directory.Entry(279, kLong, 1, pixelBytes);                  // StripByteCounts
    directory.Entry(282, kRational, 1, kXResolutionAt);          // XResolution
    directory.Entry(283, kRational, 1, kYResolutionAt);          // YResolution
    directory.Entry(284, kShort, 1, 1);                          // PlanarConfiguration: contiguous
    directory.Entry(296, kShort, 1, 2);                          // ResolutionUnit: inch
    directory.Entry(305, kAscii, kSoftwareLength, kSoftwareAt);  // Software
    directory.U32(0);
    stream.WriteBuffer(directory.Bytes());
}
