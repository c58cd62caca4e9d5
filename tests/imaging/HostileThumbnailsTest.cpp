// Thumbnails of the content folder, read at start-up: a tiny file whose chunk claims gigabytes, or a pipe of
// a thumbnail's name, gives the reader's error at once, without memory for the claim and without waiting.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "imaging/dtpPngThumbnail.h"
#include "imaging/dtpRasterFormats.h"
#include "imaging/dtpRasterPNG.h"
#include "platform/Exceptions.h"
#include "tests/PeakMemory.h"

namespace {

namespace fs = std::filesystem;

std::string BigEndian(uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A chunk whose length field says claimed while data is all it holds.
std::string Chunk(const std::string& type, const std::string& data, uint32_t claimed)
{
    const std::string body = type + data;
    const auto crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
    return BigEndian(claimed) + body + BigEndian(crc);
}

// A 1 x 1 picture's header, then a chunk of the type claiming 1.9 GB and holding three bytes.
std::string ClaimingPng(const std::string& type)
{
    const std::string header = BigEndian(1) + BigEndian(1) + std::string("\x08\x02\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header, 13) + Chunk(type, std::string("p\0\x08", 3), 1'900'000'000);
}

class HostileThumbnails : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterPngFormat();
        std::string pattern = (fs::temp_directory_path() / "sc-thumbs-XXXXXX").string();
        FFolder = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(FFolder); }
    fs::path FFolder;
};

TEST_F(HostileThumbnails, ChunksClaimingMoreThanTheFileHoldsCostLittle)
{
    // Palettes, texts and colour profiles: libpng warns that each is too large, then sizes a buffer by it.
    for (const char* type : {"sPLT", "iTXt", "zTXt", "iCCP", "eXIf", "quIT"}) {
        SCOPED_TRACE(type);
        const fs::path file = FFolder / (std::string("TB_") + type + ".png");
        std::ofstream(file, std::ios::binary) << ClaimingPng(type);
        peak_memory::ResetPeak();
        const int64_t before = peak_memory::PeakResidentKiB();
        TBitmap32 icon;
        EXPECT_THROW(LoadThumbnailIcon(file.string(), 32, icon), ERasterError);
        // Read as a picture rather than an icon, it fails as cheaply.
        TdtpImageFiler filer;
        filer.SetFileName(file.string());
        TBitmap32 picture;
        EXPECT_THROW(filer.Load(&picture), Exception);
        const int64_t grown = peak_memory::PeakResidentKiB() - before;
        EXPECT_LT(grown, 16 * 1024) << "the peak grew by " << grown << " KiB";
    }
}

TEST_F(HostileThumbnails, APipeOfAThumbnailsNameIsRefusedWithoutWaiting)
{
    // Nothing ever writes to the pipe: a reader that opened it as a file would wait for ever.
    const fs::path pipe = FFolder / "TB_pipe.png";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    TBitmap32 icon;
    try {
        LoadThumbnailIcon(pipe.string(), 32, icon);
        ADD_FAILURE() << "a pipe gave an icon";
    } catch (const ERasterError& error) {
        EXPECT_NE(std::string(error.what()).find("not a regular file"), std::string::npos) << error.what();
    }
    TdtpImageFiler filer;
    filer.SetFileName(pipe.string());
    TBitmap32 picture;
    EXPECT_THROW(filer.Load(&picture), Exception);
}

}  // namespace
