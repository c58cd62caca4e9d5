/*
 * Checks the 8-bit grey BMP that BitmapToGrayscale and BmpToGrayscale produce: the grey of known
 * colours, the exact header, palette and row padding, refusal of broken or unsupported sources
 * without touching the target, and that Pillow and ImageMagick read the result as 8-bit grey.
 * GreyAt finds pixels through the header's data offset, width and height, so the pixel checks rely
 * on the layout that TheFileLayoutIsFixed pins down.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "PictureTools.h"
#include "imaging/BmpGrD12.h"
#include "platform/BmpCodec.h"

using namespace picture_tools;

namespace {

uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at)
{
    // memcpy avoids an unaligned load; the result is in host byte order, which matches the file's
    // little-endian fields only on a little-endian host.
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// One row of red, green, blue and white over one row of black, grey 128 and two half-transparent reds.
TBitmap32 Primaries()
{
    TBitmap32 b(4, 2);
    const TColor32 top[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    const TColor32 bottom[] = {0xFF000000, 0xFF808080, 0x80FF0000, 0x00FF0000};
    for (int x = 0; x < 4; ++x) {
        b.Pixel(x, 0) = top[x];
        b.Pixel(x, 1) = bottom[x];
    }
    return b;
}

// The grey value of the pixel at (x, y) counted from the top of an 8-bit bottom-up file.
uint8_t GreyAt(const std::vector<uint8_t>& bmp, int x, int y)
{
    // Offsets 18 and 22 are the info header's width and height, and offset 10 holds where the
    // pixel data starts.
    const int32_t width = static_cast<int32_t>(U32At(bmp, 18));
    const int32_t height = static_cast<int32_t>(U32At(bmp, 22));
    // Rows are padded to whole 4-byte words: a width of 5 gives (40 + 31) / 32 * 4 = 8 bytes.
    const size_t row = (static_cast<size_t>(width) * 8 + 31) / 32 * 4;
    // The height is positive, so rows are stored bottom-up, and row y from the top sits at row
    // height - 1 - y.
    return bmp[U32At(bmp, 10) + (height - 1 - y) * row + x];
}

TEST(Grey, PrimariesGiveTheirWeightedGrey)
{
    std::vector<uint8_t> grey;
    ASSERT_TRUE(BitmapToGrayscale(Primaries(), grey));
    // Alpha has no effect on the grey: both the half-transparent and the fully transparent red
    // give red's 76.
    const uint8_t expected[2][4] = {{76, 150, 27, 255}, {0, 128, 76, 76}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(GreyAt(grey, x, y), expected[y][x]) << x << "," << y;
}

TEST(Grey, TheFileLayoutIsFixed)
{
    std::vector<uint8_t> grey;
    TBitmap32 picture(5, 3);
    picture.Clear(0xFFFFFFFF);
    ASSERT_TRUE(BitmapToGrayscale(picture, grey));
    // Rows of 5 bytes padded to 8.
    ASSERT_EQ(grey.size(), 1078u + 8 * 3);
    EXPECT_EQ(grey[0], 'B');
    EXPECT_EQ(grey[1], 'M');
    EXPECT_EQ(U32At(grey, 2), grey.size());
    EXPECT_EQ(U32At(grey, 10), 1078u);
    // Planes (1) and bits per pixel (8) are two 16-bit fields read here as one word; compression,
    // image size and colours used are all 0.
    const uint32_t info[] = {40, 5, 3, 1 | 8 << 16, 0, 0, 96, 96, 0, 0};
    for (size_t i = 0; i < std::size(info); ++i) EXPECT_EQ(U32At(grey, 14 + 4 * i), info[i]) << i;
    // Palette entry i is the grey i, i, i with a zero fourth byte, so each pixel byte is its own
    // grey level.
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(U32At(grey, 54 + 4 * i), i * 0x010101u);
    // Each row holds 5 white bytes and then 3 zero padding bytes.
    for (size_t i = 1078; i < grey.size(); ++i) EXPECT_EQ(grey[i], (i - 1078) % 8 < 5 ? 255 : 0);
}

TEST(Grey, BrokenOrUnsupportedSourcesLeaveTheTargetAlone)
{
    const std::vector<uint8_t> good = EncodeBmp(Primaries(), 24);
    std::vector<uint8_t> compressed = good, sixteen = EncodeBmp(Primaries(), 16), coreHeader = good,
                         colourTableTooLong = good;
    // Offset 30 is the compression field, and 1 asks for run-length coding.
    compressed[30] = 1;
    // A header size of 12 marks the older core header in place of the 40-byte one.
    coreHeader[14] = 12;
    colourTableTooLong[46] = 200;  // 800 bytes of colour table said to precede the pixels
    // One byte short of the last row.
    const std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    const std::vector<uint8_t> cases[] = {{},         {'B', 'M'},         compressed, sixteen,
                                          coreHeader, colourTableTooLong, truncated};
    for (const auto& source : cases) {
        // The sentinel must come through each failure unchanged.
        std::vector<uint8_t> target = {1, 2, 3};
        EXPECT_FALSE(BmpToGrayscale(source, target));
        EXPECT_EQ(target, (std::vector<uint8_t>{1, 2, 3}));
    }
}

class GreyPeers : public testing::Test {
protected:
    // Every test of this fixture is skipped when PythonWithPillow finds no suitable interpreter.
    void SetUp() override
    {
        FPython = PythonWithPillow();
        if (FPython.empty())
            GTEST_SKIP() << "python3 with Pillow is missing (scripts/deps.sh installs python3-pil)";
    }
    std::string FPython;
    TTempFolder FFolder;
};

TEST_F(GreyPeers, PillowsEightAndTwentyFourBitFilesConvert)
{
    const auto rgb = FFolder / "rgb.bmp", palette = FFolder / "palette.bmp";
    const std::string script =
        "from PIL import Image\n"
        "im = Image.new('RGB', (4, 2))\n"
        "im.putdata([(255,0,0),(0,255,0),(0,0,255),(255,255,255),(0,0,0),(128,128,128),(255,0,0),(0,0,0)])\n"
        "im.save('" +
        rgb.string() +
        "')\n"
        "im.quantize(8).save('" +
        palette.string() + "')\n";
    // The script goes inside double quotes on a shell line, so it may use only single quotes.
    ASSERT_EQ(RunQuietly(FPython + " -c \"" + script + "\""), 0);
    // Pillow's RGB file has no alpha, so the last pixel is plain black rather than the translucent
    // red of Primaries.
    const uint8_t expected[2][4] = {{76, 150, 27, 255}, {0, 128, 76, 0}};
    for (const auto& file : {rgb, palette}) {
        SCOPED_TRACE(file.filename().string());
        std::vector<uint8_t> grey;
        ASSERT_TRUE(BmpToGrayscale(ReadBytes(file), grey));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(GreyAt(grey, x, y), expected[y][x]) << x << "," << y;
    }
}

TEST_F(GreyPeers, PillowAndImageMagickReadOurFileAsEightBitGrey)
{
    std::vector<uint8_t> grey;
    ASSERT_TRUE(BitmapToGrayscale(Primaries(), grey));
    const auto file = FFolder / "grey.bmp";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(grey.data()), grey.size());
    // Pillow must report mode L and give the eight greys top row first, the same values GreyAt
    // reads.
    EXPECT_EQ(Capture(FPython + " -c \"from PIL import Image; im = Image.open('" + file.string() +
                      "'); print(im.mode, list(im.getdata()), end='')\""),
              "L [76, 150, 27, 255, 0, 128, 76, 76]");
    // ImageMagick's check runs only where identify is installed.
    if (HaveCommand("identify")) {
        EXPECT_EQ(Capture("identify -format '%[type] %z' " + Quote(file) + " 2>/dev/null"), "Grayscale 8");
    }
}

}  // namespace
