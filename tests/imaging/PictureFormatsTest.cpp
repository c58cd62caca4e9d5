#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

#include "PictureTools.h"
#include "imaging/PictureBands.h"
#include "imaging/dtpRasterFormats.h"
#include "imaging/dtpRasterGIF.h"
#include "imaging/dtpRasterPNG.h"
#include "imaging/dtpRasterZpk.h"
#include "imaging/dtpWriterOptions.h"

using namespace picture_tools;

namespace {

class PictureFormats : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterBmpFormat();
        RegisterJpgFormat();
        RegisterZpkFormat();
        RegisterPngFormat();
        RegisterGifFormat();
        FPython = PythonWithPillow();
    }

    void RequirePillow()
    {
        if (FPython.empty())
            GTEST_SKIP() << "python3 with Pillow is missing (scripts/deps.sh installs python3-pil)";
    }

    TBitmap32 PillowRead(const std::filesystem::path& picture)
    {
        const auto out = FFolder / (picture.filename().string() + ".pillow.rgba");
        EXPECT_EQ(RunQuietly(FPython + " " SC_PEERS "/picture_fixtures.py read " + Quote(picture) + " " +
                             Quote(out)),
                  0);
        return ReadRgba(out);
    }

    static TBitmap32 Load(const std::filesystem::path& file, TPoint maxSize = {0, 0})
    {
        TdtpImageFiler filer;
        filer.SetFileName(file.string());
        if (maxSize.X > 0) {
            filer.MaxWidth = maxSize.X;
            filer.MaxHeight = maxSize.Y;
        }
        TBitmap32 bitmap;
        filer.Load(&bitmap);
        return bitmap;
    }

    // Saves through a format object given one export's options, as the export does.
    static void SaveWith(const std::filesystem::path& file, TBitmap32& bitmap,
                         const TImageWriterOptions& options)
    {
        auto raster = TdtpImageFiler::FindSaveFormat(ExtractFileExt(file.string()))->Create();
        ConfigureWriter(*raster, options);
        raster->SaveToFile(file.string(), bitmap);
    }

    std::string FPython;
    TTempFolder FFolder;
};

TEST_F(PictureFormats, LoadsPicturesOfOtherToolsWithTheirPixels)
{
    RequirePillow();
    if (!HaveCommand("convert"))
        GTEST_SKIP() << "ImageMagick is missing (scripts/deps.sh installs imagemagick)";
    ASSERT_EQ(RunQuietly(FPython + " " SC_PEERS "/picture_fixtures.py make " + Quote(FFolder.Path())), 0);
    std::ifstream manifest(FFolder / "manifest.txt");
    std::string name;
    int tolerance = 0, count = 0;
    while (manifest >> name >> tolerance) {
        SCOPED_TRACE(name);
        const TBitmap32 expected = ReadRgba(FFolder / (name + ".rgba"));
        ASSERT_FALSE(expected.Empty());
        TBitmap32 loaded;
        try {
            loaded = Load(FFolder / name);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_LE(MaxDifference(loaded, expected), tolerance);
        ++count;
    }
    EXPECT_EQ(count, 23);
}

TEST_F(PictureFormats, PillowReadsOurFilesWithTheSamePixels)
{
    RequirePillow();
    struct Case {
        const char* file;
        bool alpha;
        int bmpPixelFormat;
        int tolerance;
        bool compareAlpha;
    };
    const Case cases[] = {
        {"out.png", true, 7, 0, true},
        {"out.bmp", true, 7, 0, false},  // Pillow drops the fourth byte of an uncompressed 32-bit file
        {"out24.bmp", true, 6, 0, false},
        {"out16.bmp", false, 5, 7, true},  // five bits per channel
        {"out.gif", false, 7, 0, true},    // few colours: kept exactly
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TBitmap32 picture = TestPicture(31, 17, c.alpha);
        if (std::string_view(c.file) == "out.gif")
            for (TColor32& p : picture.Pixels()) p &= 0xFFE0E0C0;  // at most 256 colours
        TImageWriterOptions options;
        options.BmpPixelFormat = c.bmpPixelFormat;
        SaveWith(FFolder / c.file, picture, options);
        EXPECT_LE(MaxDifference(PillowRead(FFolder / c.file), picture, c.compareAlpha), c.tolerance);
        // Our own reader gets the same back as Pillow.
        EXPECT_LE(MaxDifference(Load(FFolder / c.file), picture, c.compareAlpha || c.bmpPixelFormat == 7),
                  c.tolerance);
    }
}

TEST_F(PictureFormats, JpegIsWrittenAtTheChosenQuality)
{
    RequirePillow();
    // Smooth gradients, as JPEG expects; the alpha is ignored.
    TBitmap32 picture(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            picture.Pixel(x, y) =
                TColor32(x * 3) << 24 | TColor32(x * 4) << 16 | TColor32(y * 5) << 8 | TColor32(x + y);
    struct Case {
        int quality;
        double meanDifference;
    };
    std::vector<size_t> sizes;
    for (const Case c : {Case{95, 1}, Case{80, 1.5}, Case{10, 8}}) {
        SCOPED_TRACE(c.quality);
        TImageWriterOptions options;
        options.JpegQuality = c.quality;
        const auto file = FFolder / ("q" + std::to_string(c.quality) + ".jpg");
        SaveWith(file, picture, options);
        const TBitmap32 back = PillowRead(file);
        ASSERT_EQ(back.Width(), 64);
        EXPECT_LT(MeanDifference(back, picture), c.meanDifference);
        for (TColor32 p : back.Pixels()) ASSERT_EQ(p >> 24, 0xFFu);  // alpha is dropped, the picture opaque
        sizes.push_back(ReadBytes(file).size());
    }
    EXPECT_GT(sizes[0], sizes[1]);
    EXPECT_GT(sizes[1], sizes[2]);
    EXPECT_TRUE(Capture("file " + Quote(FFolder / "q80.jpg")).find("baseline") != std::string::npos);
}

TEST_F(PictureFormats, JpegQualityOutsideTheRangeWritesTheDefault)
{
    TBitmap32 picture = TestPicture(16, 16, false);
    auto encode = [&](int quality) {
        TdtpJpgFormat format;
        format.Quality = quality;
        TMemoryStream stream;
        format.SaveToStream(stream, picture);
        return std::vector<uint8_t>(stream.Bytes().begin(), stream.Bytes().end());
    };
    EXPECT_EQ(encode(0), encode(80));
    EXPECT_EQ(encode(101), encode(80));
    EXPECT_NE(encode(79), encode(80));
    // The format object takes the process-wide value when it is made.
    JpegQuality = 37;
    EXPECT_EQ(TdtpJpgFormat().Quality, 37);
    JpegQuality = 0;
}

// Our reader, pngcheck, Pillow and ImageMagick must each take file as one valid PNG and read back exactly the
// pixels of picture, alpha included.
void ExpectPngReadExactlyEverywhere(const std::filesystem::path& file, const TBitmap32& picture,
                                    const std::string& python)
{
    TdtpImageFiler filer;
    filer.SetFileName(file.string());
    TBitmap32 ours;
    filer.Load(&ours);
    EXPECT_EQ(MaxDifference(ours, picture), 0);
    if (HaveCommand("pngcheck")) {
        const std::string check = Capture("pngcheck -v " + Quote(file));
        EXPECT_NE(check.find("No errors"), std::string::npos) << check;
        // The zlib header of the highest compression.
        EXPECT_NE(check.find("maximum compression"), std::string::npos) << check;
    }
    if (!python.empty()) {
        const auto out = file.string() + ".pillow.rgba";
        EXPECT_EQ(
            RunQuietly(python + " " SC_PEERS "/picture_fixtures.py read " + Quote(file) + " " + Quote(out)),
            0);
        EXPECT_EQ(MaxDifference(ReadRgba(out), picture), 0);
    }
    if (HaveCommand("convert")) {
        const auto raw = file.string() + ".magick.rgba";
        ASSERT_EQ(RunQuietly("convert " + Quote(file) + " -depth 8 RGBA:" + Quote(raw)), 0);
        const std::vector<uint8_t> rgba = ReadBytes(raw);
        const size_t pixels = static_cast<size_t>(picture.Width()) * static_cast<size_t>(picture.Height());
        ASSERT_EQ(rgba.size(), pixels * 4);
        size_t differing = 0;
        for (size_t i = 0; i < pixels; ++i) {
            const uint8_t* p = &rgba[4 * i];
            differing += (TColor32{p[3]} << 24 | TColor32{p[0]} << 16 | TColor32{p[1]} << 8 | p[2]) !=
                         picture.Pixels()[i];
        }
        EXPECT_EQ(differing, 0u);
    }
}

// A picture large enough that the writer deflates it in several bands on the pool, joined into one zlib
// stream: every reader must take the file as one valid PNG and read back exactly the pixels written, alpha
// included. Flat areas, noise and gradients make each row pick a different filter.
TEST_F(PictureFormats, BandedPngIsReadExactlyByPillowPngcheckAndImageMagick)
{
    const int w = 613, h = 947;  // rows of 2,453 bytes: bands end mid-way through no row
    TBitmap32 picture = TestPicture(w, h, true);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            if (y % 200 < 60)
                picture.Pixel(x, y) = 0xFF2050A0u;  // flat
            else if (y % 200 < 90)
                picture.Pixel(x, y) = seed | 0x80000000u;  // noise
            else if (x < 20)
                picture.Pixel(x, y) = 0;  // transparent black
        }
    const auto file = FFolder / "banded.png";
    SaveWith(file, picture, TImageWriterOptions{});
    ExpectPngReadExactlyEverywhere(file, picture, FPython);
    if (HaveCommand("pngcheck")) {
        const std::string check = Capture("pngcheck -v " + Quote(file));
        size_t idat = 0;
        for (size_t at = check.find("chunk IDAT"); at != std::string::npos;
             at = check.find("chunk IDAT", at + 1))
            ++idat;
        EXPECT_GT(idat, 1u) << check;
    }
}

// The shapes of picture the band writer handles apart: a single pixel; a narrow column whose bands hold
// thousands of rows; artwork too wide to go unfiltered; bands of drawn artwork (written unfiltered) between
// bands of noise and shading (filtered), so that the joined streams change kind and end both within three
// bits of a byte boundary and further from it; translucent artwork.
TEST_F(PictureFormats, PngOfEveryShapeIsReadExactlyByPillowPngcheckAndImageMagick)
{
    struct Case {
        const char* Name;
        int Width, Height;
        TColor32 (*Pixel)(int x, int y, uint32_t noise);
        size_t MostBytes = SIZE_MAX;
    };
    const Case cases[] = {
        {"pixel", 1, 1, [](int, int, uint32_t) { return TColor32{0x80C04020u}; }},
        // ImageMagick's usual policy reads at most 16,384 rows.
        {"column", 20, 16000,
         [](int, int y, uint32_t noise) { return y % 1000 < 500 ? TColor32{0xFF000000u} : noise; }},
        {"mixed", 1024, 1500,
         [](int x, int y, uint32_t noise) {
             if (y % 300 < 100) return (x / 64 + y / 50) % 3 ? TColor32{0xFFFFFFFFu} : TColor32{0xFF1E1E8Cu};
             if (y % 300 < 200) return noise | 0xFF000000u;
             return 0xFF000000u | static_cast<TColor32>(x / 4) << 16 | static_cast<TColor32>(y % 256) << 8;
         }},
        {"translucent", 700, 900,
         [](int x, int y, uint32_t) { return (x / 50 + y / 50) % 2 ? TColor32{0x40FF8000u} : TColor32{0}; }},
        // Flat runs of many colours, every row the same, rows longer than the deflate window: unfiltered, no
        // row could find the one above and the file would take about 1 MB.
        {"wide", 9000, 150,
         [](int x, int, uint32_t) { return 0xFF000000u | (static_cast<TColor32>(x / 8) * 2654435761u >> 8); },
         60000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TBitmap32 picture;
        picture.SetSize(c.Width, c.Height);
        uint32_t seed = 777;
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < c.Width; ++x) {
                seed = seed * 1664525u + 1013904223u;
                picture.Pixel(x, y) = c.Pixel(x, y, seed);
            }
        const auto file = FFolder / (std::string(c.Name) + ".png");
        SaveWith(file, picture, TImageWriterOptions{});
        ExpectPngReadExactlyEverywhere(file, picture, FPython);
        EXPECT_LE(std::filesystem::file_size(file), c.MostBytes);
    }
}

// A picture whose every pixel is opaque is written without its alpha channel (colour type 2, RGB), plain or
// interlaced, whole or band by band; one pixel of transparency anywhere, even in the last band of many, keeps
// it (colour type 6, RGBA). Every reader, ours included, gets the very pixels back, alpha and all.
TEST_F(PictureFormats, AnOpaquePngIsRgbAndAnyTransparencyKeepsTheAlphaChannel)
{
    struct Case {
        const char* Name;
        bool Opaque;
        int BandRows;  // 0: the whole picture at once
        bool Interlaced;
    };
    const Case cases[] = {
        {"opaque", true, 0, false},
        {"opaque-bands", true, 7, false},
        {"opaque-interlaced", true, 7, true},
        {"last-band-translucent", false, 7, false},
        {"last-band-translucent-interlaced", false, 7, true},
        {"whole-translucent", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Rows wide enough that the writer deflates several bands of them; flat runs, gradients and noise.
        TBitmap32 picture = TestPicture(613, 947, false);
        uint32_t seed = 99;
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                if (y % 300 < 80) picture.Pixel(x, y) = 0xFFFFFFFFu;
                if (y % 300 >= 200 && y % 300 < 230) picture.Pixel(x, y) = seed | 0xFF000000u;
            }
        if (!c.Opaque) picture.Pixel(612, 946) = 0x80204060u;
        TdtpPngFormat png;
        png.Interlaced = c.Interlaced;
        TMemoryStream stream;
        if (c.BandRows > 0) {
            TPictureBands bands(picture.Width(), picture.Height(), c.BandRows, [&](int top, TBitmap32& band) {
                for (int y = 0; y < band.Height(); ++y)
                    std::memcpy(band.ScanLine(y), picture.ScanLine(top + y),
                                sizeof(TColor32) * static_cast<size_t>(picture.Width()));
            });
            png.SaveBandsToStream(stream, bands);
        } else {
            png.SaveToStream(stream, picture);
        }
        const auto file = FFolder / (std::string(c.Name) + ".png");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(stream.Memory()),
                   static_cast<std::streamsize>(stream.Size()));
        ASSERT_GT(stream.Size(), 33);
        EXPECT_EQ(stream.Memory()[25], c.Opaque ? 2 : 6) << "the colour type in IHDR";
        EXPECT_EQ(stream.Memory()[28], c.Interlaced ? 1 : 0);
        if (HaveCommand("pngcheck")) {
            const std::string check = Capture("pngcheck -v " + Quote(file));
            EXPECT_NE(check.find(c.Opaque ? "24-bit RGB," : "32-bit RGB+alpha,"), std::string::npos) << check;
        }
        if (!FPython.empty())
            EXPECT_EQ(Capture(FPython + " -c \"from PIL import Image; print(Image.open('" + file.string() +
                              "').mode)\""),
                      c.Opaque ? "RGB\n" : "RGBA\n");
        ExpectPngReadExactlyEverywhere(file, picture, FPython);
    }
}

TEST_F(PictureFormats, PngIsRgbaNotInterlacedUnlessAnExportAsksForIt)
{
    if (!HaveCommand("pngcheck")) GTEST_SKIP() << "pngcheck is missing (scripts/deps.sh installs it)";
    TBitmap32 picture = TestPicture(40, 30, true);
    PngInterlace = 'Y';  // the generic writer does not follow the process-wide choice
    SaveWith(FFolder / "plain.png", picture, TImageWriterOptions{});
    PngInterlace = '\0';
    TImageWriterOptions interlaced;
    interlaced.PngInterlace = true;
    SaveWith(FFolder / "interlaced.png", picture, interlaced);

    const std::string plain = Capture("pngcheck -v " + Quote(FFolder / "plain.png"));
    EXPECT_NE(plain.find("32-bit RGB+alpha, non-interlaced"), std::string::npos) << plain;
    EXPECT_NE(plain.find("No errors"), std::string::npos) << plain;
    const std::string adam7 = Capture("pngcheck -v " + Quote(FFolder / "interlaced.png"));
    EXPECT_NE(adam7.find("32-bit RGB+alpha, interlaced"), std::string::npos) << adam7;
    EXPECT_EQ(MaxDifference(Load(FFolder / "interlaced.png"), picture), 0);
    if (!FPython.empty()) {
        EXPECT_EQ(MaxDifference(PillowRead(FFolder / "interlaced.png"), picture), 0);
    }
}

TEST(JpegScale, HalvesWhileBothSidesStayTwiceTheMaximum)
{
    struct Case {
        int32_t width, height;
        TPoint maxSize;
        int denominator;
    };
    const Case cases[] = {
        {9000, 9000, {4000, 4000}, 2}, {17000, 17000, {4000, 4000}, 4}, {9000, 7000, {4000, 4000}, 1},
        {8000, 8000, {4000, 4000}, 2}, {7999, 8000, {4000, 4000}, 1},   {65000, 65000, {100, 100}, 8},
        {100, 100, {0, 0}, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TdtpJpgFormat::ScaleDenominator(c.width, c.height, c.maxSize), c.denominator)
            << c.width << "x" << c.height;
}

// A binary PPM as djpeg writes it.
TBitmap32 ReadPpm(const std::vector<uint8_t>& bytes)
{
    std::string text(bytes.begin(), bytes.end());
    std::istringstream in(text);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    TBitmap32 b;
    if (magic != "P6" || max != 255) return b;
    const size_t start = static_cast<size_t>(in.tellg());
    if (bytes.size() < start + size_t(w) * h * 3) return b;
    b.SetSize(w, h);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        const uint8_t* p = &bytes[start + 3 * i];
        b.Pixels()[i] = 0xFF000000u | TColor32{p[0]} << 16 | TColor32{p[1]} << 8 | p[2];
    }
    return b;
}

TEST_F(PictureFormats, ScaledJpegDecodeEqualsDjpeg)
{
    if (!HaveCommand("djpeg"))
        GTEST_SKIP() << "djpeg is missing (scripts/deps.sh installs libjpeg-turbo-progs)";
    TBitmap32 picture = TestPicture(101, 77, false);
    SaveWith(FFolder / "big.jpg", picture, TImageWriterOptions{});
    struct Case {
        TPoint maxSize;
        const char* scale;
    };
    for (const Case c :
         {Case{{200, 200}, "1/1"}, Case{{40, 30}, "1/2"}, Case{{20, 15}, "1/4"}, Case{{5, 4}, "1/8"}}) {
        SCOPED_TRACE(c.scale);
        const auto ppm = FFolder / "djpeg.ppm";
        ASSERT_EQ(RunQuietly(std::string("djpeg -dct int -scale ") + c.scale + " -outfile " + Quote(ppm) +
                             " " + Quote(FFolder / "big.jpg")),
                  0);
        const TBitmap32 expected = ReadPpm(ReadBytes(ppm));
        ASSERT_FALSE(expected.Empty());
        TdtpImageFiler filer;
        filer.SetFileName((FFolder / "big.jpg").string());
        filer.MaxWidth = c.maxSize.X;
        filer.MaxHeight = c.maxSize.Y;
        TBitmap32 loaded;
        filer.Load(&loaded);
        EXPECT_EQ(MaxDifference(loaded, expected), 0);
        EXPECT_EQ(filer.Raster()->Width, 101);  // the full size, before the reduction
        EXPECT_EQ(filer.Raster()->Height, 77);
    }
}

// The picture of 255 distinct colours, with every fifth pixel transparent.
TBitmap32 ManyColoursWithHoles(int colours)
{
    TBitmap32 b(colours, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < colours; ++x)
            b.Pixel(x, y) = (x + y) % 5 == 0 ? 0x10FFFFFFu : 0xFF000000u | TColor32(x) * 0x010307u;
    return b;
}

TEST_F(PictureFormats, GifTransparencyKeepsEveryVisibleColour)
{
    if (!HaveCommand("giftext")) GTEST_SKIP() << "giftext is missing (scripts/deps.sh installs giflib-tools)";
    TBitmap32 picture = ManyColoursWithHoles(255);
    SaveWith(FFolder / "holes.gif", picture, TImageWriterOptions{});
    const std::string info = Capture("giftext -c -e " + Quote(FFolder / "holes.gif"));
    EXPECT_NE(info.find("Transparency on: yes"), std::string::npos) << info;
    EXPECT_NE(info.find("Transparent Index: 255"), std::string::npos) << info;
    // Every visible colour is in the colour map ("12: 10h 30h 70h").
    for (int x = 1; x < 255; x += 5) {
        const TColor32 c = picture.Pixel(x, 1);
        char entry[32];
        std::snprintf(entry, sizeof entry, " %02xh %02xh %02xh", c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF);
        EXPECT_NE(info.find(entry), std::string::npos) << entry;
    }

    const TBitmap32 loaded = Load(FFolder / "holes.gif");
    ASSERT_EQ(loaded.Width(), 255);
    for (size_t i = 0; i < picture.Pixels().size(); ++i) {
        const TColor32 want = picture.Pixels()[i] >> 24 < 32 ? 0 : picture.Pixels()[i];
        ASSERT_EQ(loaded.Pixels()[i], want) << i;
    }
    if (!FPython.empty()) {
        EXPECT_EQ(MaxDifference(PillowRead(FFolder / "holes.gif"), loaded), 0);
    }

    // Alpha from the threshold up stays visible: no pixel transparent, no control block.
    for (TColor32& p : picture.Pixels()) p = (p & 0xFFFFFF) | 0x20000000u;
    SaveWith(FFolder / "solid.gif", picture, TImageWriterOptions{});
    EXPECT_EQ(Capture("giftext -e " + Quote(FFolder / "solid.gif")).find("Transparen"), std::string::npos);
}

TEST_F(PictureFormats, GifOfManyColoursIsDitheredCloseToThePicture)
{
    TBitmap32 picture = SmoothPicture(120, 90);
    for (TColor32& p : picture.Pixels()) p |= 0xFF000000u;
    picture.Pixel(0, 0) = 0;  // one transparent pixel takes a palette index of its own
    SaveWith(FFolder / "many.gif", picture, TImageWriterOptions{});
    const TBitmap32 loaded = FPython.empty() ? Load(FFolder / "many.gif") : PillowRead(FFolder / "many.gif");
    ASSERT_EQ(loaded.Width(), 120);
    EXPECT_EQ(loaded.Pixel(0, 0) >> 24, 0u);
    picture.Pixel(0, 0) = loaded.Pixel(0, 0);
    EXPECT_LT(MeanDifference(loaded, picture), 5.0);
    // Dithering trades exact pixels for exact areas: the mean colour of each 6 x 6 block stays close (at the
    // borders, where the gradients reach colours outside the palette, the error has nowhere to go).
    double worst = 0;
    for (int by = 6; by < 84; by += 6)
        for (int bx = 6; bx < 114; bx += 6)
            for (int shift = 0; shift < 24; shift += 8) {
                double sum = 0;
                for (int y = by; y < by + 6; ++y)
                    for (int x = bx; x < bx + 6; ++x)
                        sum += int(loaded.Pixel(x, y) >> shift & 0xFF) -
                               int(picture.Pixel(x, y) >> shift & 0xFF);
                worst = std::max(worst, std::abs(sum) / 36);
            }
    EXPECT_LT(worst, 3.0);
}

TEST_F(PictureFormats, ThumbnailPngColoursAreDrawnOverWhite)
{
    TBitmap32 picture(2, 1);
    picture.Pixel(0, 0) = 0x80FF0000;  // half-transparent red
    picture.Pixel(1, 1 - 1 + 0) = 0x00123456;
    RasterClassOf<TdtpPngFormat>()->Create()->SaveToFile((FFolder / "thumb.png").string(), picture);
    TBitmap32 thumb;
    LoadPngFile((FFolder / "thumb.png").string(), thumb);
    EXPECT_EQ(thumb.Pixel(0, 0), 0x80FF7F7Fu);
    EXPECT_EQ(thumb.Pixel(1, 0), 0x00FFFFFFu);
}

TEST_F(PictureFormats, AskingForASecondPageFails)
{
    TBitmap32 picture = TestPicture(4, 4, false);
    for (const char* ext : {".bmp", ".jpg", ".png", ".gif"}) {
        SCOPED_TRACE(ext);
        TMemoryStream stream;
        auto raster = TdtpImageFiler::FindSaveFormat(ext)->Create();
        raster->SaveToStream(stream, picture);
        stream.SetPosition(0);
        TPoint max{0, 0};
        TBitmap32 loaded;
        EXPECT_NO_THROW(raster->LoadFromStream(stream, loaded, max, 0));
        stream.SetPosition(0);
        try {
            raster->LoadFromStream(stream, loaded, max, 1);
            ADD_FAILURE() << "no error";
        } catch (const ERasterError& e) {
            EXPECT_STREQ(e.what(), "Requested non-existing page");
        }
    }
}

TEST_F(PictureFormats, BrokenFilesRaiseTheFormatsError)
{
    TBitmap32 picture = TestPicture(20, 20, false);
    for (const char* ext : {".bmp", ".jpg", ".png", ".gif"}) {
        TMemoryStream good;
        TdtpImageFiler::FindSaveFormat(ext)->Create()->SaveToStream(good, picture);
        const std::vector<uint8_t> bytes(good.Bytes().begin(), good.Bytes().end());
        struct Case {
            const char* name;
            std::vector<uint8_t> file;
        };
        std::vector<uint8_t> garbled = bytes;
        for (size_t i = 6; i < 16; ++i) garbled[i] ^= 0xFF;
        const Case cases[] = {
            {"empty", {}},
            {"header cut", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10)},
            {"garbled header", garbled},
            {"not a picture", std::vector<uint8_t>(200, 'x')},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(ext) + " " + c.name);
            TMemoryStream stream(c.file);
            TBitmap32 loaded;
            try {
                LoadBitmapFromStream(stream, ext, loaded, {0, 0}, 0);
                // JPEG forgives what it can decode around; other readers must refuse.
                if (std::string_view(ext) != ".jpg" || c.file.size() < 100) ADD_FAILURE() << "no error";
            } catch (const ERasterError&) {
            } catch (const EFormatError&) {
                EXPECT_STREQ(ext, ".bmp");
            }
        }
    }
}

TEST_F(PictureFormats, Opaque32BitBmpWithEmptyAlphaLoadsOpaque)
{
    TBitmap32 picture = TestPicture(5, 3, false);
    for (TColor32& p : picture.Pixels()) p &= 0xFFFFFF;
    TMemoryStream stream;
    TdtpBmpFormat().SaveToStream(stream, picture);
    stream.SetPosition(0);
    TBitmap32 loaded;
    LoadBitmapFromStream(stream, ".bmp", loaded, {0, 0}, 0);
    for (size_t i = 0; i < picture.Pixels().size(); ++i)
        EXPECT_EQ(loaded.Pixels()[i], picture.Pixels()[i] | 0xFF000000u);
}

// A chunk that claims more bytes than the file holds: after the picture it is a broken tail the picture
// survives, before it a truncated file; either way the claimed length is never allocated.
TEST_F(PictureFormats, PngChunkLongerThanTheFileEndsIt)
{
    TBitmap32 picture = TestPicture(9, 7, true);
    TMemoryStream good;
    RasterClassOf<TdtpPngFormat>()->Create()->SaveToStream(good, picture);
    const std::vector<uint8_t> bytes(good.Bytes().begin(), good.Bytes().end());
    const std::vector<uint8_t> claim = {0x73, 0x73, 0x73, 0x73, 's', 'P', 'L', 'T'};
    constexpr size_t kAfterHeader = 8 + 25, kIend = 12;

    std::vector<uint8_t> tail(bytes.begin(), bytes.end() - kIend);
    tail.insert(tail.end(), claim.begin(), claim.end());
    tail.insert(tail.end(), bytes.end() - kIend, bytes.end());
    TMemoryStream tailStream(tail);
    TBitmap32 loaded;
    ASSERT_NO_THROW(LoadBitmapFromStream(tailStream, ".png", loaded, {0, 0}, 0));
    EXPECT_TRUE(std::ranges::equal(loaded.Pixels(), picture.Pixels()));

    std::vector<uint8_t> head(bytes.begin(), bytes.begin() + kAfterHeader);
    head.insert(head.end(), claim.begin(), claim.end());
    head.insert(head.end(), bytes.begin() + kAfterHeader, bytes.end());
    TMemoryStream headStream(head);
    EXPECT_THROW(LoadBitmapFromStream(headStream, ".png", loaded, {0, 0}, 0), ERasterError);
}

}  // namespace
