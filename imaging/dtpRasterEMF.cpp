#include "imaging/dtpRasterEMF.h"

#include <vector>

#include "platform/BinaryIO.h"
#include "platform/BmpCodec.h"

namespace {

constexpr size_t kBmpFileHeaderSize = 14;
constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr uint32_t kDibRgbColors = 0;

// The reference device of our metafiles: 96 pixels per inch, 960 pixels on 254 mm.
constexpr int32_t kDevicePixels = 960;
constexpr int32_t kDeviceMillimeters = 254;

// The picture as a device-independent bitmap: a BMP file without its 14-byte file header.
std::vector<uint8_t> PackedDib(const TBitmap32& graphic, int bitsPerPixel)
{
    std::vector<uint8_t> bmp = EncodeBmp(graphic, bitsPerPixel);
    bmp.erase(bmp.begin(), bmp.begin() + kBmpFileHeaderSize);
    return bmp;
}

// Pixels to hundredths of a millimetre on the reference device.
int32_t Hundredths(int32_t pixels)
{
    return static_cast<int32_t>((int64_t{pixels} * kDeviceMillimeters * 100 + kDevicePixels / 2) /
                                kDevicePixels);
}

void WriteRect(TBinaryWriter& out, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    out.WriteI32(left);
    out.WriteI32(top);
    out.WriteI32(right);
    out.WriteI32(bottom);
}

}  // namespace

void SaveGraphicAsEmf(TStream& stream, const TBitmap32& graphic)
{
    constexpr uint32_t kEmrHeader = 1, kEmrEof = 14, kEmrStretchDiBits = 81;
    constexpr uint32_t kHeaderSize = 108, kStretchSize = 80, kEofSize = 20;
    const int32_t w = graphic.Width();
    const int32_t h = graphic.Height();
    const std::vector<uint8_t> dib = graphic.Empty() ? std::vector<uint8_t>{} : PackedDib(graphic, 32);
    const uint64_t stretchBytes = dib.empty() ? 0 : kStretchSize + dib.size();
    const uint64_t total = kHeaderSize + stretchBytes + kEofSize;
    if (total > UINT32_MAX) throw ERasterError("Picture is too large for a metafile");

    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(total));
    TBinaryWriter out(bytes);
    out.WriteU32(kEmrHeader);
    out.WriteU32(kHeaderSize);
    WriteRect(out, 0, 0, w - 1, h - 1);                          // bounds in device pixels, inclusive
    WriteRect(out, 0, 0, Hundredths(w) - 1, Hundredths(h) - 1);  // frame in 0.01 mm, inclusive
    out.WriteU32(0x464D4520);                                    // " EMF"
    out.WriteU32(0x00010000);
    out.WriteU32(static_cast<uint32_t>(total));
    out.WriteU32(dib.empty() ? 2 : 3);  // records
    out.WriteU16(1);                    // handles: the reserved one only
    out.WriteU16(0);
    out.WriteU32(0);  // no description
    out.WriteU32(0);
    out.WriteU32(0);  // no palette
    out.WriteI32(kDevicePixels);
    out.WriteI32(kDevicePixels);
    out.WriteI32(kDeviceMillimeters);
    out.WriteI32(kDeviceMillimeters);
    out.WriteU32(0);  // no pixel format
    out.WriteU32(0);
    out.WriteU32(0);  // not OpenGL
    out.WriteI32(kDeviceMillimeters * 1000);
    out.WriteI32(kDeviceMillimeters * 1000);

    if (!dib.empty()) {
        out.WriteU32(kEmrStretchDiBits);
        out.WriteU32(static_cast<uint32_t>(stretchBytes));
        WriteRect(out, 0, 0, w - 1, h - 1);
        out.WriteI32(0);  // destination x, y
        out.WriteI32(0);
        out.WriteI32(0);  // source x, y, width, height
        out.WriteI32(0);
        out.WriteI32(w);
        out.WriteI32(h);
        out.WriteU32(kStretchSize);  // the bitmap header follows the record's fields
        out.WriteU32(40);
        out.WriteU32(kStretchSize + 40);
        out.WriteU32(static_cast<uint32_t>(dib.size() - 40));
        out.WriteU32(kDibRgbColors);
        out.WriteU32(kSrcCopy);
        out.WriteI32(w);  // destination width, height
        out.WriteI32(h);
        out.WriteBytes(dib);
    }

    out.WriteU32(kEmrEof);
    out.WriteU32(kEofSize);
    out.WriteU32(0);  // no palette entries
    out.WriteU32(16);
    out.WriteU32(kEofSize);
    stream.WriteBuffer(bytes);
}

void SaveGraphicAsWmf(TStream& stream, const TBitmap32& graphic)
{
    constexpr uint16_t kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C, kStretchDib = 0x0F43, kEof = 0x0000;
    if (graphic.Empty()) throw ERasterError("Cannot write an empty picture as a metafile");
    if (graphic.Width() > 0x7FFF || graphic.Height() > 0x7FFF)
        throw ERasterError("Picture is too large for a Windows metafile");
    const auto w = static_cast<int16_t>(graphic.Width());
    const auto h = static_cast<int16_t>(graphic.Height());
    const std::vector<uint8_t> dib = PackedDib(graphic, 24);
    const uint64_t stretchWords = (28 + dib.size()) / 2;
    const uint64_t totalWords = 9 + 5 + 5 + stretchWords + 3;
    if (totalWords * 2 + 22 > UINT32_MAX) throw ERasterError("Picture is too large for a Windows metafile");

    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(totalWords * 2 + 22));
    TBinaryWriter out(bytes);
    // The placeable header: where the picture sits and how many units make an inch.
    out.WriteU32(0x9AC6CDD7);
    out.WriteU16(0);
    out.WriteI16(0);
    out.WriteI16(0);
    out.WriteI16(w);
    out.WriteI16(h);
    out.WriteU16(96);
    out.WriteU32(0);
    uint16_t checksum = 0;
    for (size_t i = 0; i < 20; i += 2) checksum ^= LoadLE16(&bytes[i]);
    out.WriteU16(checksum);

    out.WriteU16(1);  // in memory
    out.WriteU16(9);  // header words
    out.WriteU16(0x0300);
    out.WriteU32(static_cast<uint32_t>(totalWords));
    out.WriteU16(0);  // objects
    out.WriteU32(static_cast<uint32_t>(stretchWords));
    out.WriteU16(0);

    out.WriteU32(5);
    out.WriteU16(kSetWindowOrg);
    out.WriteI16(0);  // y, x
    out.WriteI16(0);
    out.WriteU32(5);
    out.WriteU16(kSetWindowExt);
    out.WriteI16(h);
    out.WriteI16(w);

    // Parameters in reverse order, as the record stores them.
    out.WriteU32(static_cast<uint32_t>(stretchWords));
    out.WriteU16(kStretchDib);
    out.WriteU32(kSrcCopy);
    out.WriteU16(kDibRgbColors);
    out.WriteI16(h);  // source height, width, y, x
    out.WriteI16(w);
    out.WriteI16(0);
    out.WriteI16(0);
    out.WriteI16(h);  // destination height, width, y, x
    out.WriteI16(w);
    out.WriteI16(0);
    out.WriteI16(0);
    out.WriteBytes(dib);

    out.WriteU32(3);
    out.WriteU16(kEof);
    stream.WriteBuffer(bytes);
}

void TdtpRasterEMF::SaveToStream(TStream& stream, TBitmap32& bitmap)
{
    if (Kind == TMetafileKind::Windows)
        SaveGraphicAsWmf(stream, bitmap);
    else
        SaveGraphicAsEmf(stream, bitmap);
}

void TdtpRasterEMF::SaveToFile(const std::string& fileName, TBitmap32& bitmap)
{
    std::string extension = ExtractFileExt(fileName);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Kind = extension == ".wmf" ? TMetafileKind::Windows : TMetafileKind::Enhanced;
    TdtpRaster::SaveToFile(fileName, bitmap);
}

void RegisterEmfFormat()
{
    RegisterRasterFormat(RasterClassOf<TdtpRasterEMF>(), "Enhanced Metafiles", ".emf;.wmf;", 0x004F);
}
