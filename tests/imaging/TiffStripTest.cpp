// A TIFF of one deflated strip that its data truly fills: 16384 x 2048 grey pixels in 32 KB. Read at a
// reduced size, it costs memory for the bands it is read in, not for the strip, and its samples are decoded
// once, not once for every band.

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "imaging/dtpRasterFormats.h"
#include "imaging/dtpRasterTIF.h"
#include "platform/Streams.h"
#include "tests/PeakMemory.h"

namespace {

void Put16(std::string& out, uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void Put32(std::string& out, uint32_t v)
{
    Put16(out, static_cast<uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

// Rows of grey, each row's value its number modulo 256, deflated row by row into one strip.
std::string DeflatedRows(uint32_t width, uint32_t height)
{
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 9), Z_OK);
    std::string out;
    std::vector<unsigned char> row(width), chunk(1 << 16);
    const auto drain = [&](int flush) {
        int result = Z_OK;
        do {
            z.next_out = chunk.data();
            z.avail_out = static_cast<uInt>(chunk.size());
            result = deflate(&z, flush);
            out.append(reinterpret_cast<char*>(chunk.data()), chunk.size() - z.avail_out);
        } while (z.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    };
    for (uint32_t y = 0; y < height; ++y) {
        std::fill(row.begin(), row.end(), static_cast<unsigned char>(y));
        z.next_in = row.data();
        z.avail_in = width;
        drain(Z_NO_FLUSH);
    }
    drain(Z_FINISH);
    deflateEnd(&z);
    return out;
}

// A little-endian TIFF: header, the strip, then one directory of nine entries.
std::string OneStripTiff(uint32_t width, uint32_t height)
{
    const std::string strip = DeflatedRows(width, height);
    std::string file = "II";
    Put16(file, 42);
    Put32(file, static_cast<uint32_t>(8 + strip.size()));
    file += strip;
    const struct {
        uint16_t Tag, Type;
        uint32_t Value;
    } entries[] = {
        {256, 4, width}, {257, 4, height}, {258, 3, 8},  {259, 3, 8},     {262, 3, 1},
        {273, 4, 8},     {277, 3, 1},      {278, 4, height}, {279, 4, static_cast<uint32_t>(strip.size())},
    };
    Put16(file, static_cast<uint16_t>(std::size(entries)));
    for (const auto& e : entries) {
        Put16(file, e.Tag);
        Put16(file, e.Type);
        Put32(file, 1);
        if (e.Type == 3) {
            Put16(file, static_cast<uint16_t>(e.Value));
            Put16(file, 0);
        } else {
            Put32(file, e.Value);
        }
    }
    Put32(file, 0);
    return file;
}

TEST(TiffStrips, OneHugeStripIsReadInBandsWithoutHoldingIt)
{
    RegisterTifFormat();
    ASSERT_TRUE(LibTiffLoaded()) << "libtiff.so.6 is missing (scripts/deps.sh installs libtiff-dev)";
    const std::string file = OneStripTiff(16384, 2048);
    ASSERT_LT(file.size(), 200'000u);
    peak_memory::ResetPeak();
    const int64_t before = peak_memory::PeakResidentKiB();
    TMemoryStream stream(std::vector<uint8_t>(file.begin(), file.end()));
    TBitmap32 bitmap;
    TPoint maxSize{512, 64};
    LoadBitmapFromStream(stream, ".tif", bitmap, maxSize, 0);
    const int64_t grown = peak_memory::PeakResidentKiB() - before;
    // Held whole, the strip's samples alone take 32 MB.
    EXPECT_LT(grown, 24 * 1024) << "the peak grew by " << grown << " KiB";
    ASSERT_EQ(bitmap.Width(), 512);
    ASSERT_EQ(bitmap.Height(), 64);
    // Each pixel is the mean of 32 rows whose values climb by one: row block b holds 32b .. 32b + 31.
    for (const int y : {0, 3, 40, 63}) {
        const int mean = 32 * y % 256 + 16;
        EXPECT_NEAR(static_cast<int>(bitmap.ScanLine(y)[100] & 0xFF), mean, 1) << y;
        EXPECT_EQ(bitmap.ScanLine(y)[100] >> 24, 0xFFu);
    }
}

}  // namespace
