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
    ASSERT_EQ(std::system(("/usr/bin/python3 '" SC_PEERS "/hostile_pictures.py' " + picture_tools::Quote(dir)).c_str()), 0);

    const struct {
        const char* File;
        int Width, Height;  // 0: the load fails
    } cases[] = {
        {"screen.gif", 1, 1},  // the frame alone: its screen holds no data
        {"tworows.png", 0, 0},
        {"codec.zpk", 0, 0},
        {"runs.bmp", 0, 0},
        {"frame.jpg", 0, 0},
        {"strips.tif", 0, 0},  // 12 KB of data cannot fill 805 MB of samples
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

}  // namespace
