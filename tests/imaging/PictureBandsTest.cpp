// Writers that take a picture band by band: the file must be the very file the whole picture gives, however
// the bands fall, since a large export is written this way and a small one whole.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "PictureTools.h"
#include "imaging/PictureBands.h"
#include "imaging/dtpRasterEMF.h"
#include "imaging/dtpRasterFormats.h"
#include "imaging/dtpRasterGIF.h"
#include "imaging/dtpRasterIco.h"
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

// The same picture opaque.
TBitmap32 OpaquePicture(int w, int h)
{
    TBitmap32 picture = NoisyPicture(w, h);
    for (TColor32& c : picture.Pixels()) c |= 0xFF000000u;
    return picture;
}

// Few colours, some pixels transparent: what a palette holds exactly.
TBitmap32 FewColours(int w, int h)
{
    TBitmap32 picture = picture_tools::TestPicture(w, h, false);
    for (TColor32& c : picture.Pixels()) c = (c & 0xFFC0C080u) | ((c & 0x3F) < 6 ? 0 : 0xFF000000u);
    return picture;
}

struct TWriterCase {
    const char* Name;
    TdtpRasterClass (*Class)();
    int BitsPerPixel;  // BMP only
    TBitmap32 (*Picture)(int w, int h) = NoisyPicture;
    void (*Setup)(TdtpRaster& raster) = nullptr;
};

void Interlace(TdtpRaster& raster)
{
    dynamic_cast<TdtpPngFormat&>(raster).Interlaced = true;
}

void Icon48(TdtpRaster& raster)
{
    auto& icon = dynamic_cast<TdtpRasterIco&>(raster);
    icon.IconWidth = icon.IconHeight = 48;
}

void WindowsMetafile(TdtpRaster& raster)
{
    dynamic_cast<TdtpRasterEMF&>(raster).Kind = TMetafileKind::Windows;
}

class PictureBandsTest : public testing::TestWithParam<TWriterCase> {};

TEST_P(PictureBandsTest, BandsWriteTheFileTheWholePictureWrites)
{
    const TWriterCase& c = GetParam();
    // 300 pixels a row: PNG deflates 436 rows at a time and filters the first of them against the row
    // above, so bands of 7 rows that it rounds up must carry that row across.
    TBitmap32 picture = c.Picture(300, 1000);
    std::unique_ptr<TdtpRaster> raster = c.Class()->Create();
    if (auto* bmp = dynamic_cast<TdtpBmpFormat*>(raster.get())) bmp->BitsPerPixel = c.BitsPerPixel;
    if (c.Setup) c.Setup(*raster);
    ASSERT_TRUE(raster->CanSaveBands());
    const std::vector<uint8_t> whole = Whole(*raster, picture);
    ASSERT_GT(whole.size(), 1000u);
    for (const int rows : {1, 7, 999, 1000, 5000}) {
        int largest = 0;
        EXPECT_EQ(Banded(*raster, picture, rows, &largest), whole) << rows << " rows a band";
        EXPECT_LE(largest, std::max(rows, 436 * ((rows + 435) / 436))) << rows;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writers, PictureBandsTest,
    testing::Values(TWriterCase{"Bmp16", &RasterClassOf<TdtpBmpFormat>, 16},
                    TWriterCase{"Bmp24", &RasterClassOf<TdtpBmpFormat>, 24},
                    TWriterCase{"Bmp32", &RasterClassOf<TdtpBmpFormat>, 32},
                    TWriterCase{"Jpeg", &RasterClassOf<TdtpJpgFormat>, 0},
                    TWriterCase{"Png", &RasterClassOf<TdtpPngFormat>, 0},
                    TWriterCase{"PngInterlaced", &RasterClassOf<TdtpPngFormat>, 0, NoisyPicture, Interlace},
                    TWriterCase{"Tiff", &RasterClassOf<TTifImage>, 0},
                    TWriterCase{"GifDithered", &RasterClassOf<TdtpGifFormat>, 0},
                    TWriterCase{"GifDitheredOpaque", &RasterClassOf<TdtpGifFormat>, 0, OpaquePicture},
                    TWriterCase{"GifExact", &RasterClassOf<TdtpGifFormat>, 0, FewColours},
                    TWriterCase{"Icon", &RasterClassOf<TdtpRasterIco>, 0, NoisyPicture, Icon48},
                    TWriterCase{"IconOpaque", &RasterClassOf<TdtpRasterIco>, 0, OpaquePicture, Icon48},
                    TWriterCase{"Emf", &RasterClassOf<TdtpRasterEMF>, 0},
                    TWriterCase{"Wmf", &RasterClassOf<TdtpRasterEMF>, 0, NoisyPicture, WindowsMetafile}),
    [](const auto& info) { return std::string(info.param.Name); });

// Written from many bands, kept aside in a temporary file where the format needs it, the files read back
// through Pillow as the picture: an interlaced PNG exactly, a GIF of few colours exactly where visible and
// transparent elsewhere, the metafile's bitmap exactly, the icon at its size.
TEST(PictureBands, FilesWrittenFromManyBandsReadBackInPillow)
{
    const std::string python = picture_tools::PythonWithPillow();
    if (python.empty()) GTEST_SKIP() << "Pillow is not installed (python3-pil)";
    picture_tools::TTempFolder folder;
    const auto write = [&](TdtpRaster& raster, const TBitmap32& picture, const char* name) {
        int largest = 0;
        const std::vector<uint8_t> bytes = Banded(raster, picture, 13, &largest);
        std::ofstream(folder.Path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return folder.Path() / name;
    };
    const auto pillow = [&](const std::filesystem::path& file, const char* command = "read") {
        const std::filesystem::path out = file.string() + ".rgba";
        picture_tools::Capture(python + " " SC_PEERS "/picture_fixtures.py " + command + " " +
                               picture_tools::Quote(file) + " " + picture_tools::Quote(out) + " 2>&1");
        return picture_tools::ReadRgba(out);
    };

    const TBitmap32 noisy = NoisyPicture(120, 200);
    TdtpPngFormat png;
    png.Interlaced = true;
    const auto pngFile = write(png, noisy, "interlaced.png");
    EXPECT_EQ(picture_tools::ReadBytes(pngFile)[28], 1) << "Adam7";
    EXPECT_EQ(picture_tools::MaxDifference(pillow(pngFile), noisy), 0);

    const TBitmap32 few = FewColours(120, 200);
    TdtpGifFormat gif;
    const TBitmap32 gifPixels = pillow(write(gif, few, "few.gif"));
    ASSERT_EQ(gifPixels.Width(), 120);
    ASSERT_EQ(gifPixels.Height(), 200);
    int wrong = 0;
    for (size_t i = 0; i < few.Pixels().size(); ++i) {
        const TColor32 want = few.Pixels()[i], got = gifPixels.Pixels()[i];
        wrong += (want >> 24) ? got != want : (got >> 24) != 0;
    }
    EXPECT_EQ(wrong, 0);

    TdtpRasterEMF emf;
    const TBitmap32 emfPixels = pillow(write(emf, noisy, "picture.emf"), "emf");
    EXPECT_EQ(picture_tools::MaxDifference(emfPixels, noisy, false), 0);

    TdtpRasterIco icon;
    icon.IconWidth = icon.IconHeight = 48;
    const TBitmap32 iconPixels = pillow(write(icon, OpaquePicture(120, 200), "picture.ico"));
    EXPECT_EQ(iconPixels.Width(), 48);
    EXPECT_EQ(iconPixels.Height(), 48);
}

// A picture kept aside lives in a file without a name: nothing is left in the temporary folder, neither
// when the writing ends nor when a band fails half way.
TEST(PictureBands, AKeptPictureLeavesNoFileBehind)
{
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    const std::string mine = "~TMPsigilcraft." + std::to_string(::getpid()) + ".";
    const auto left = [&] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(temp))
            count += entry.path().filename().string().rfind(mine, 0) == 0;
        return count;
    };
    const TBitmap32 picture = NoisyPicture(64, 64);
    int seen = 0;
    TPictureBands bands(64, 64, 8, [&](int top, TBitmap32& band) {
        EXPECT_EQ(left(), 0) << "the spool has a name while it is written";
        if (top >= 40 && seen < 0) throw std::runtime_error("The page could not be rendered.");
        for (int y = 0; y < band.Height(); ++y)
            std::memcpy(band.ScanLine(y), picture.ScanLine(top + y), sizeof(TColor32) * 64);
    });
    {
        TPictureSpool spool(bands, [&](const TBandRows&, int top, int bottom) { seen += bottom - top; });
        EXPECT_EQ(seen, 64);
        for (int y = 63; y >= 0; y -= 5) EXPECT_EQ(std::memcmp(spool.Row(y), picture.ScanLine(y), 256), 0) << y;
    }
    EXPECT_EQ(left(), 0);
    seen = -1;
    EXPECT_THROW(TPictureSpool(bands, nullptr), std::runtime_error);
    EXPECT_EQ(left(), 0);
}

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
