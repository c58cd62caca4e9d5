// Writers that take a picture band by band: the file must be the very file the whole picture gives, however
// the bands fall, since a large export is written this way and a small one whole.

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "PictureTools.h"
#include "imaging/PictureBands.h"
#include "imaging/dtpRasterFormats.h"
#include "imaging/dtpRasterPNG.h"
#include "imaging/dtpRasterTIF.h"
#include "platform/Streams.h"

namespace {

// A picture deflate and JPEG cannot reduce to nothing: a pattern with a little noise, alpha varied.
TBitmap32 NoisyPicture(int w, int h)
{
    TBitmap32 picture = picture_tools::TestPicture(w, h, true);
    uint32_t seed = 12345;
    for (TColor32& c : picture.Pixels()) {
        seed = seed * 1103515245 + 12345;
        c ^= (seed >> 16) & 0x07070707u;
    }
    return picture;
}

std::vector<uint8_t> Whole(TdtpRaster& raster, TBitmap32& picture)
{
    TMemoryStream stream;
    raster.SaveToStream(stream, picture);
    return {stream.Bytes().begin(), stream.Bytes().end()};
}

// The picture handed over bandRows rows at a time; counts the bands and the largest one filled.
std::vector<uint8_t> Banded(TdtpRaster& raster, const TBitmap32& picture, int bandRows, int* largest)
{
    TPictureBands bands(picture.Width(), picture.Height(), bandRows, [&](int top, TBitmap32& band) {
        *largest = std::max(*largest, band.Height());
        for (int y = 0; y < band.Height(); ++y)
            std::memcpy(band.ScanLine(y), picture.ScanLine(top + y), sizeof(TColor32) * picture.Width());
    });
    TMemoryStream stream;
    raster.SaveBandsToStream(stream, bands);
    return {stream.Bytes().begin(), stream.Bytes().end()};
}

struct TWriterCase {
    const char* Name;
    TdtpRasterClass (*Class)();
    int BitsPerPixel;  // BMP only
};

class PictureBandsTest : public testing::TestWithParam<TWriterCase> {};

TEST_P(PictureBandsTest, BandsWriteTheFileTheWholePictureWrites)
{
    const TWriterCase& c = GetParam();
    // 300 pixels a row: PNG deflates 436 rows at a time and filters the first of them against the row
    // above, so bands of 7 rows that it rounds up must carry that row across.
    TBitmap32 picture = NoisyPicture(300, 1000);
    std::unique_ptr<TdtpRaster> raster = c.Class()->Create();
    if (auto* bmp = dynamic_cast<TdtpBmpFormat*>(raster.get())) bmp->BitsPerPixel = c.BitsPerPixel;
    ASSERT_TRUE(raster->CanSaveBands());
    const std::vector<uint8_t> whole = Whole(*raster, picture);
    ASSERT_GT(whole.size(), 1000u);
    for (const int rows : {1, 7, 999, 1000, 5000}) {
        int largest = 0;
        EXPECT_EQ(Banded(*raster, picture, rows, &largest), whole) << rows << " rows a band";
        EXPECT_LE(largest, std::max(rows, 436 * ((rows + 435) / 436))) << rows;
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, PictureBandsTest,
                         testing::Values(TWriterCase{"Bmp16", &RasterClassOf<TdtpBmpFormat>, 16},
                                         TWriterCase{"Bmp24", &RasterClassOf<TdtpBmpFormat>, 24},
                                         TWriterCase{"Bmp32", &RasterClassOf<TdtpBmpFormat>, 32},
                                         TWriterCase{"Jpeg", &RasterClassOf<TdtpJpgFormat>, 0},
                                         TWriterCase{"Png", &RasterClassOf<TdtpPngFormat>, 0},
                                         TWriterCase{"Tiff", &RasterClassOf<TTifImage>, 0}),
                         [](const auto& info) { return std::string(info.param.Name); });
// Takes writes of at most Limit bytes in all, then fails as a full disk does; counts the writes and the
// largest one.
class TFillingStream : public TMemoryStream {
public:
    size_t Write(const void* buffer, size_t count) override
    {
        ++Writes;
        Largest = std::max(Largest, count);
        if (Size() + static_cast<int64_t>(count) > Limit) throw EStreamError("The disk is full");
        return TMemoryStream::Write(buffer, count);
    }
    int64_t Limit = INT64_MAX;
    int Writes = 0;
    size_t Largest = 0;
};

TEST(PictureBands, JpegGoesToTheStreamABufferAtATimeAndAFailedWriteRaises)
{
    TBitmap32 picture = NoisyPicture(1000, 1000);
    TdtpJpgFormat jpeg;
    const std::vector<uint8_t> whole = Whole(jpeg, picture);
    ASSERT_GT(whole.size(), 200000u);

    TFillingStream stream;
    jpeg.SaveToStream(stream, picture);
    EXPECT_EQ(std::vector<uint8_t>(stream.Bytes().begin(), stream.Bytes().end()), whole);
    EXPECT_GT(stream.Writes, 3);
    EXPECT_LE(stream.Largest, 64u * 1024);

    TFillingStream full;
    full.Limit = 100000;
    try {
        jpeg.SaveToStream(full, picture);
        ADD_FAILURE() << "a full stream took the picture";
    } catch (const ERasterError& error) {
        EXPECT_EQ(error.Message(), "The disk is full");
    }
}

TEST(PictureBands, AnInterlacedPngNeedsTheWholePicture)
{
    TdtpPngFormat png;
    png.Interlaced = true;
    EXPECT_FALSE(png.CanSaveBands());
    TPictureBands bands(4, 4, 2, [](int, TBitmap32&) {});
    TMemoryStream stream;
    EXPECT_THROW(png.SaveBandsToStream(stream, bands), ERasterError);
}

TEST(PictureBands, BandsWithAnOverlapAreTakenInOrder)
{
    int filled = 0;
    TPictureBands bands(2, 10, 3, [&](int top, TBitmap32& band) {
        ++filled;
        for (int y = 0; y < band.Height(); ++y) band.ScanLine(y)[0] = static_cast<TColor32>(top + y);
    });
    EXPECT_EQ(bands.BandCount(), 4);
    const TBandRows first = bands.Band(0, 2);
    EXPECT_EQ(first.FirstRow, 0);
    const TBandRows second = bands.Band(1, 2);
    EXPECT_EQ(second.FirstRow, 1);
    for (int y = 1; y < 6; ++y) EXPECT_EQ(second.Row(y)[0], static_cast<TColor32>(y));
    EXPECT_THROW(bands.Band(3, 2), std::logic_error);
    EXPECT_EQ(filled, 2);
}

}  // namespace
