// Tiny files that claim huge pictures: the readers size what they allocate by the data the file holds, so
// each one fails (or gives the little picture it holds) without taking memory for the size it claims.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "PictureTools.h"
#include "imaging/dtpRasterFormats.h"
#include "imaging/dtpRasterGIF.h"
#include "imaging/dtpRasterPNG.h"
#include "imaging/dtpRasterTIF.h"
#include "imaging/dtpRasterZpk.h"
#include "platform/Exceptions.h"
#include "tests/PeakMemory.h"

namespace {

using peak_memory::PeakResidentKiB;
using peak_memory::ResetPeak;

TEST(HostilePictures, TinyFilesClaimingHugeSizesCostLittle)
{
    RegisterBmpFormat();
    RegisterZpkFormat();
    RegisterPngFormat();
    RegisterGifFormat();
    RegisterJpgFormat();
    RegisterTifFormat();
    ASSERT_TRUE(LibTiffLoaded()) << "libtiff.so.6 is missing (scripts/deps.sh installs libtiff-dev)";
    std::string pattern = (std::filesystem::temp_directory_path() / "sc-hostile-XXXXXX").string();
    const std::filesystem::path dir = mkdtemp(pattern.data());
    ASSERT_EQ(
        std::system(
            ("/usr/bin/python3 '" SC_PEERS "/hostile_pictures.py' " + picture_tools::Quote(dir)).c_str()),
        0);

    const struct {
        const char* File;
        int Width, Height;  // 0: the load fails
    } cases[] = {
        {"screen.gif", 1, 1},  // the frame alone: its screen holds no data
        {"tworows.png", 0, 0}, {"codec.zpk", 0, 0},  {"runs.bmp", 0, 0},
        {"frame.jpg", 0, 0},   {"strips.tif", 0, 0},  // 12 KB of data cannot fill 805 MB of samples
    };
    for (const auto& c : cases) {
        ResetPeak();
        const int64_t before = PeakResidentKiB();
        TBitmap32 bitmap;
        TdtpImageFiler filer;
        filer.SetFileName((dir / c.File).string());
        bool failed = false;
        try {
            filer.Load(&bitmap);
        } catch (const Exception& error) {
            failed = true;
            EXPECT_FALSE(error.Message().empty()) << c.File;
            if (c.Width) ADD_FAILURE() << c.File << ": " << error.Message();
        }
        const int64_t grown = PeakResidentKiB() - before;
        EXPECT_EQ(failed, c.Width == 0) << c.File;
        if (!failed) {
            EXPECT_EQ(bitmap.Width(), c.Width) << c.File;
            EXPECT_EQ(bitmap.Height(), c.Height) << c.File;
        }
        // Each claims a gigabyte; a few megabytes of working memory is all any of them may take.
        EXPECT_LT(grown, 32 * 1024) << c.File << " raised the peak by " << grown << " KiB";
    }
    std::filesystem::remove_all(dir);
}

// Pictures that hold all their pixels but more than the maximum size asks for are reduced as they are read:
// memory follows the reduced picture, not the gigabyte the full one would take.
TEST(HostilePictures, FullPicturesBeyondTheMaximumSizeAreReducedAsTheyAreRead)
{
    RegisterGifFormat();
    RegisterPngFormat();
    std::string pattern = (std::filesystem::temp_directory_path() / "sc-hostile-XXXXXX").string();
    const std::filesystem::path dir = mkdtemp(pattern.data());
    ASSERT_EQ(
        std::system(
            ("/usr/bin/python3 '" SC_PEERS "/hostile_pictures.py' " + picture_tools::Quote(dir)).c_str()),
        0);
    const auto load = [&](const char* file, int maxSide) {
        TBitmap32 bitmap;
        TdtpImageFiler filer;
        filer.SetFileName((dir / file).string());
        filer.MaxWidth = filer.MaxHeight = maxSide;
        filer.Load(&bitmap);
        EXPECT_EQ(filer.Raster()->Width, file[0] == 's' ? 64 : 16384) << "the full size is reported";
        return bitmap;
    };

    ResetPeak();
    const int64_t before = PeakResidentKiB();
    const TBitmap32 full = load("full.gif", 4000);
    const int64_t grown = PeakResidentKiB() - before;
    // Every 4 x 4 block is one pixel; the first row of a block, averaged over its columns, gives its colour.
    EXPECT_EQ(full.Width(), 4096);
    EXPECT_EQ(full.Height(), 4096);
    EXPECT_EQ(full.Pixel(100, 100), 0xFFC82828u);
    // Red, blue and two transparent pixels: half covered, of the two colours' mean.
    EXPECT_EQ(full.Pixel(0, 0), 0x80782878u);
    // The 4096 x 4096 result takes 64 MB; the full picture would take 1 GB and its indexes 256 MB more.
    EXPECT_LT(grown, 96 * 1024) << "the peak grew by " << grown << " KiB";

    // 64 x 8 within 4 x 4: halved, the largest whole factor that keeps both sides at least the maximum.
    // One bit a pixel, 33 KB: 1 GB at full size.
    for (const char* file : {"bits.png", "adam7.png"}) {
        SCOPED_TRACE(file);
        ResetPeak();
        const int64_t start = PeakResidentKiB();
        const TBitmap32 png = load(file, 3000);
        const int64_t pngGrown = PeakResidentKiB() - start;
        EXPECT_EQ(png.Width(), 3277);
        EXPECT_EQ(png.Height(), 3277);
        for (const TColor32 c : {png.Pixel(0, 0), png.Pixel(1000, 2000), png.Pixel(3276, 3276)})
            EXPECT_EQ(c, 0xFFC82828u);
        EXPECT_LT(pngGrown, 64 * 1024) << "the peak grew by " << pngGrown << " KiB";
    }

    const TBitmap32 stripes = load("stripes.gif", 4);
    EXPECT_EQ(stripes.Width(), 32);
    EXPECT_EQ(stripes.Height(), 4);
    for (const TColor32 c : {stripes.Pixel(0, 0), stripes.Pixel(31, 3)}) EXPECT_EQ(c, 0xFF782878u);
    const TBitmap32 whole = load("stripes.gif", 64);
    EXPECT_EQ(whole.Width(), 64);
    EXPECT_EQ(whole.Pixel(0, 0), 0xFFC82828u);
    EXPECT_EQ(whole.Pixel(1, 7), 0xFF2828C8u);
    std::filesystem::remove_all(dir);
}

}  // namespace
