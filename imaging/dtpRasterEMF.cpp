/*
 * Writes a picture as a metafile that holds a single bitmap-drawing record: either an enhanced
 * metafile (SaveBandsAsEmf) or a placeable Windows metafile (SaveBandsAsWmf). Each writer works
 * out every size field before it writes anything. It then writes the headers and the bitmap header
 * from a memory buffer, lets WriteDibRows put the pixel rows straight into the stream, and appends
 * the end record through the same buffer. The bitmap entry points wrap a TBitmap32 in
 * TPictureBands. TdtpRasterEMF picks the writer by its Kind, which SaveToFile and SaveBandsToFile
 * set from the file name's extension before the base class opens the file.
 */
#include "imaging/dtpRasterEMF.h"

#include <vector>

#include "platform/BinaryIO.h"
#include "imaging/PictureBands.h"
#include "platform/BmpCodec.h"

namespace {

constexpr size_t kBmpFileHeaderSize = 14;
constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr uint32_t kDibRgbColors = 0;

// The reference device of our metafiles: 96 pixels per inch, 960 pixels on 254 mm.
constexpr int32_t kDevicePixels = 960;
constexpr int32_t kDeviceMillimeters = 254;

// The DIB's header: a BMP file's headers without the 14-byte file header.
std::vector<uint8_t> DibHeader(int width, int height, int bitsPerPixel)
{
    std::vector<uint8_t> header = BmpHeaders(width, height, bitsPerPixel);
    // BmpHeaders yields a whole BMP file's headers, but a metafile's bitmap starts at the info
    // header, so the 14-byte file header is dropped.
    header.erase(header.begin(), header.begin() + kBmpFileHeaderSize);
    return header;
}

// Pixels to hundredths of a millimetre on the reference device.
int32_t Hundredths(int32_t pixels)
{
    // Adding half the divisor before the integer division rounds to nearest, and the 64-bit
    // product keeps large sides from overflowing. For example, 960 pixels give (24,384,000 + 480)
    // / 960 = 25400, and 1 pixel gives 25880 / 960 = 26.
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

// The header holds the whole file size but precedes the pixel rows, and the rows never sit in
// memory, so every size is computed first from width, height and the 32-bit row length.
void SaveBandsAsEmf(TStream& stream, TPictureBands& bands)
{
    constexpr uint32_t kEmrHeader = 1, kEmrEof = 14, kEmrStretchDiBits = 81;
    constexpr uint32_t kHeaderSize = 108, kStretchSize = 80, kEofSize = 20;
    const int32_t w = bands.Width();
    const int32_t h = bands.Height();
    // A picture with no pixels still gives a valid file: a header and an end record, with no
    // bitmap record and no bitmap header built.
    const bool empty = w < 1 || h < 1;
    const std::vector<uint8_t> dibHeader = empty ? std::vector<uint8_t>{} : DibHeader(w, h, 32);
    // The bitmap's bytes are its header plus one padded row per line, counted in 64 bits; a 100 x
    // 50 picture at 32 bits adds 400 * 50 = 20,000 bytes to the header.
    const uint64_t dibBytes = empty ? 0 : dibHeader.size() + uint64_t{BmpRowBytes(w, 32)} * uint64_t(h);
    const uint64_t stretchBytes = empty ? 0 : kStretchSize + dibBytes;
    const uint64_t total = kHeaderSize + stretchBytes + kEofSize;
    // The header's size field has 32 bits, so this throws before any byte reaches the stream;
    // 32-bit rows of 40000 x 30000 pixels already need 4.8 billion bytes.
    if (total > UINT32_MAX) throw ERasterError("Picture is too large for a metafile");

    std::vector<uint8_t> bytes;
    TBinaryWriter out(bytes);
    out.WriteU32(kEmrHeader);
    out.WriteU32(kHeaderSize);
    WriteRect(out, 0, 0, w - 1, h - 1);                          // bounds in device pixels, inclusive
    WriteRect(out, 0, 0, Hundredths(w) - 1, Hundredths(h) - 1);  // frame in 0.01 mm, inclusive
    out.WriteU32(0x464D4520);                                    // " EMF"
    out.WriteU32(0x00010000);
    // The total covers the header, the bitmap record with all its pixel bytes, and the end record.
    out.WriteU32(static_cast<uint32_t>(total));
    out.WriteU32(empty ? 2 : 3);  // records
    out.WriteU16(1);                    // handles: the reserved one only
    out.WriteU16(0);
    out.WriteU32(0);  // no description
    out.WriteU32(0);
    out.WriteU32(0);  // no palette
    // The reference device in pixels and millimetres (then micrometres below) uses the same two
    // constants as Hundredths, so bounds and frame stay consistent with it.
    out.WriteI32(kDevicePixels);
    out.WriteI32(kDevicePixels);
    out.WriteI32(kDeviceMillimeters);
    out.WriteI32(kDeviceMillimeters);
    out.WriteU32(0);  // no pixel format
    out.WriteU32(0);
    out.WriteU32(0);  // not OpenGL
    out.WriteI32(kDeviceMillimeters * 1000);
    out.WriteI32(kDeviceMillimeters * 1000);

    if (!empty) {
        // The record's fixed fields take kStretchSize bytes, so its size field adds the whole
        // bitmap to them.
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
        // The offsets take the bitmap header to be 40 bytes, so the pixels begin at 80 + 40 = 120
        // and their count is the bitmap's bytes minus that header.
        out.WriteU32(kStretchSize + 40);
        out.WriteU32(static_cast<uint32_t>(dibBytes - 40));
        out.WriteU32(kDibRgbColors);
        out.WriteU32(kSrcCopy);
        out.WriteI32(w);  // destination width, height
        out.WriteI32(h);
        out.WriteBytes(dibHeader);
        // The buffered bytes go out now and the buffer is emptied, so the rows land right after
        // the bitmap header and the end record later fills the empty buffer.
        stream.WriteBuffer(bytes);
        bytes.clear();
        WriteDibRows(stream, bands, 32);
    }

    // The end record comes last in both cases; its final field repeats its own size.
    out.WriteU32(kEmrEof);
    out.WriteU32(kEofSize);
    out.WriteU32(0);  // no palette entries
    out.WriteU32(16);
    out.WriteU32(kEofSize);
    stream.WriteBuffer(bytes);
}

void SaveBandsAsWmf(TStream& stream, TPictureBands& bands)
{
    constexpr uint16_t kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C, kStretchDib = 0x0F43, kEof = 0x0000;
    if (bands.Width() < 1 || bands.Height() < 1)
        throw ERasterError("Cannot write an empty picture as a metafile");
    // Windows metafile coordinates are signed 16-bit values, so sides above 32767 are refused
    // before the casts below.
    if (bands.Width() > 0x7FFF || bands.Height() > 0x7FFF)
        throw ERasterError("Picture is too large for a Windows metafile");
    const auto w = static_cast<int16_t>(bands.Width());
    const auto h = static_cast<int16_t>(bands.Height());
    const std::vector<uint8_t> dibHeader = DibHeader(w, h, 24);
    const uint64_t dibBytes = dibHeader.size() + uint64_t{BmpRowBytes(w, 24)} * uint64_t(h);
    // The bitmap record is measured in 16-bit words: 28 bytes of fixed fields (size, function,
    // raster operation, usage and eight coordinates) plus the bitmap, halved.
    const uint64_t stretchWords = (28 + dibBytes) / 2;
    // The file is counted in words without the placeable header: the 9-word header, two 5-word
    // window records, the bitmap record and the 3-word end record. The check adds the 22 placeable
    // bytes back.
    const uint64_t totalWords = 9 + 5 + 5 + stretchWords + 3;
    if (totalWords * 2 + 22 > UINT32_MAX) throw ERasterError("Picture is too large for a Windows metafile");

    std::vector<uint8_t> bytes;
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
    // The checksum XORs the ten 16-bit words written so far, which are every placeable-header
    // field before it, so it must follow them and precede anything else in the buffer.
    for (size_t i = 0; i < 20; i += 2) checksum ^= LoadLE16(&bytes[i]);
    out.WriteU16(checksum);

    out.WriteU16(1);  // in memory
    out.WriteU16(9);  // header words
    out.WriteU16(0x0300);
    // This is the file's size in words, without the placeable header.
    out.WriteU32(static_cast<uint32_t>(totalWords));
    out.WriteU16(0);  // objects
    // The largest record is the bitmap record.
    out.WriteU32(static_cast<uint32_t>(stretchWords));
    out.WriteU16(0);

    // Each record starts with its size in words; 5 is 2 words for the size, 1 for the function and
    // 2 for the parameters.
    out.WriteU32(5);
    out.WriteU16(kSetWindowOrg);
    out.WriteI16(0);  // y, x
    out.WriteI16(0);
    out.WriteU32(5);
    out.WriteU16(kSetWindowExt);
    // Height comes before width because the parameters are stored in reverse.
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
    out.WriteBytes(dibHeader);
    // As in the enhanced writer, the buffer goes out and is emptied so the rows follow the bitmap
    // header directly.
    stream.WriteBuffer(bytes);
    bytes.clear();
    WriteDibRows(stream, bands, 24);

    // The end record has three words: its size and a zero function.
    out.WriteU32(3);
    out.WriteU16(kEof);
    stream.WriteBuffer(bytes);
}

void SaveGraphicAsEmf(TStream& stream, const TBitmap32& graphic)
{
    // Both wrappers view the bitmap as bands and reuse the streaming writers.
    TPictureBands bands(graphic);
    SaveBandsAsEmf(stream, bands);
}

void SaveGraphicAsWmf(TStream& stream, const TBitmap32& graphic)
{
    TPictureBands bands(graphic);
    SaveBandsAsWmf(stream, bands);
}

void TdtpRasterEMF::SaveToStream(TStream& stream, TBitmap32& bitmap)
{
    TPictureBands bands(bitmap);
    SaveBandsToStream(stream, bands);
}

void TdtpRasterEMF::SaveBandsToStream(TStream& stream, TPictureBands& bands)
{
    // Kind is Enhanced until something sets it, so SaveToStream on an object that has not been
    // through SaveToFile writes an enhanced metafile.
    if (Kind == TMetafileKind::Windows)
        SaveBandsAsWmf(stream, bands);
    else
        SaveBandsAsEmf(stream, bands);
}

namespace {

TMetafileKind KindOfName(const std::string& fileName)
{
    std::string extension = ExtractFileExt(fileName);
    // The extension is lower-cased so ".WMF" also selects a Windows metafile; any other extension,
    // or none, gives Enhanced.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".wmf" ? TMetafileKind::Windows : TMetafileKind::Enhanced;
}

}  // namespace

void TdtpRasterEMF::SaveToFile(const std::string& fileName, TBitmap32& bitmap)
{
    // Kind is set before the base class opens the file and calls SaveToStream, which reads it, and
    // it stays set for later stream saves.
    Kind = KindOfName(fileName);
    TdtpRaster::SaveToFile(fileName, bitmap);
}

void TdtpRasterEMF::SaveBandsToFile(const std::string& fileName, TPictureBands& bands)
{
    Kind = KindOfName(fileName);
    TdtpRaster::SaveBandsToFile(fileName, bands);
}

void RegisterEmfFormat()
{
    // 0x004F is the sum of rcLoadFromStream, rcLoadFromFile, rcSaveToStream, rcSaveToFile and
    // rcTransparency. rcSaveToFile lets FindSaveFormat find this class for both extensions.
    RegisterRasterFormat(RasterClassOf<TdtpRasterEMF>(), "Enhanced Metafiles", ".emf;.wmf;", 0x004F);
}
