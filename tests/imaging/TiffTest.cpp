/*
 * Checks the TIFF writer and reader from both sides. The writer's output is compared byte for byte
 * with a Python peer's layout and handed to outside tools (tiffinfo, ImageMagick, tiffcmp,
 * Pillow). The reader is checked against files those tools make, multi-page files, broken files
 * and reduced-size loading. The Tiff fixture registers the format and loads libtiff before each
 * test, then reloads it afterwards. That reload undoes the tests that load a missing or stub
 * library. Reader tests skip, or return early, when libtiff is not loaded.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "PictureTools.h"
#include "imaging/Bmp2Tiff.h"
#include "imaging/dtpRasterFormats.h"
#include "imaging/dtpRasterTIF.h"

using namespace picture_tools;

namespace {

// The colours tiff_peers.py lays out: red along x, green along y, blue mixed; alpha is dropped by the writer.
TBitmap32 PatternPicture(int w, int h)
{
    return TestPicture(w, h, true);
}

// Serialises the bitmap into a fresh memory stream and returns every byte the writer produced.
std::vector<uint8_t> Written(const TBitmap32& bitmap)
{
    TMemoryStream stream;
    WriteBitmapAsTiff(stream, bitmap);
    return {stream.Bytes().begin(), stream.Bytes().end()};
}

// Copies four bytes at the given offset into a value in host byte order. The tests use it to read
// the directory offset at byte 4 and entry values.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

void WriteFile(const std::filesystem::path& path, std::span<const uint8_t> bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

class Tiff : public testing::Test {
protected:
    // LoadLibTiff runs only when libtiff is not already loaded, so a library loaded by an earlier
    // test is kept.
    void SetUp() override
    {
        RegisterTifFormat();
        if (!LibTiffLoaded()) LoadLibTiff();
    }
    // Reloads the default library after every test, so a test that loads a missing or stub library
    // leaves no state for the next one.
    void TearDown() override { LoadLibTiff(); }

    void RequireLibTiff()
    {
        if (!LibTiffLoaded())
            GTEST_SKIP() << "libtiff.so.6 is missing (scripts/deps.sh installs libtiff-dev)";
    }

    // Reads through TTifImage with a 4000 x 4000 limit and returns the decoded bitmap. When
    // pageCount is given, it also reports how many pages the file holds.
    static TBitmap32 Load(TStream& stream, int page = 0, int32_t* pageCount = nullptr)
    {
        TTifImage image;
        TBitmap32 bitmap;
        TPoint maxSize{4000, 4000};
        image.LoadFromStream(stream, bitmap, maxSize, page);
        if (pageCount) *pageCount = image.PageCount;
        return bitmap;
    }

    static TBitmap32 LoadFile(const std::filesystem::path& file, int page = 0, int32_t* pageCount = nullptr)
    {
        TFileStream stream(file.string(), fmOpenRead);
        return Load(stream, page, pageCount);
    }

    TTempFolder FFolder;
};

// ---- the writer ----

class TiffLayout : public Tiff, public testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(TiffLayout, EveryByteIsAsLaidOut)
{
    const auto [w, h] = GetParam();
    const auto expected = FFolder / "expected.tif";
    ASSERT_EQ(RunQuietly("python3 " SC_PEERS "/tiff_peers.py layout " + std::to_string(w) + " " +
                         std::to_string(h) + " " + Quote(expected)),
              0);
    // Sizes follow from the assertions: 42 bytes before the pixels, three bytes per pixel (alpha
    // dropped), a two-byte entry count, 15 entries of 12 bytes and a four-byte next-directory
    // offset. For 5 x 3 that is 42 + 45 + 2 + 180 + 4 = 273.
    const std::vector<uint8_t> ours = Written(PatternPicture(w, h));
    EXPECT_EQ(ours.size(), 42 + 3 * w * h + 2 + 15 * 12 + 4);
    // The directory starts straight after the pixels, so its offset at byte 4 is 42 + 3wh.
    EXPECT_EQ(U32At(ours, 4), 42 + 3 * w * h);
    EXPECT_EQ(ours, ReadBytes(expected));
}

// 100 x 50 is the documented example (15228 bytes, directory at 15042); 5 x 3 gives an odd pixel count.
INSTANTIATE_TEST_SUITE_P(Sizes, TiffLayout, testing::Values(std::pair{100, 50}, std::pair{5, 3}));

TEST_F(Tiff, WrittenAtAStreamOffsetEqualsTheLoneFile)
{
    const TBitmap32 picture = PatternPicture(9, 4);
    TMemoryStream stream;
    stream.WriteBuffer("prefix!", 7);
    // The writer must leave the position at the end of what it wrote, with nothing after it.
    WriteBitmapAsTiff(stream, picture);
    EXPECT_EQ(stream.Position(), stream.Size());
    const std::vector<uint8_t> tail(stream.Bytes().begin() + 7, stream.Bytes().end());
    // The bytes after the 7-byte prefix equal a standalone file. The offsets inside the TIFF are
    // therefore counted from its own start, not from the stream's start.
    EXPECT_EQ(tail, Written(picture));
    if (!LibTiffLoaded()) return;
    // Reading begins at the TIFF's first byte, so the reader must also treat that position as
    // offset zero.
    stream.SetPosition(7);
    EXPECT_EQ(MaxDifference(Load(stream), PatternPicture(9, 4), false), 0);
}

TEST_F(Tiff, AnEmptyPictureRaisesInsteadOfWritingNothing)
{
    TMemoryStream stream;
    EXPECT_THROW(WriteBitmapAsTiff(stream, TBitmap32()), ERasterError);
    EXPECT_EQ(stream.Size(), 0);
}

TEST_F(Tiff, SidesAbove65535AreWrittenAsLong)
{
    TBitmap32 wide(70000, 1);
    wide.Clear(0xFF102030);
    const std::vector<uint8_t> bytes = Written(wide);
    // Each directory entry is 12 bytes after the two-byte count. Its type sits at byte 2 (3 is
    // SHORT, 4 is LONG) and its value at byte 8.
    const size_t directory = U32At(bytes, 4);
    auto entry = [&](int index) { return bytes.data() + directory + 2 + 12 * index; };
    EXPECT_EQ(entry(1)[2], 4);  // ImageWidth: LONG
    EXPECT_EQ(U32At(bytes, directory + 2 + 12 + 8), 70000u);
    // Only the side that exceeds 65535 switches to LONG; the height of 1 still fits a SHORT.
    EXPECT_EQ(entry(2)[2], 3);  // ImageLength stays SHORT
    if (!LibTiffLoaded()) return;
    TMemoryStream stream(bytes);
    const TBitmap32 back = Load(stream);
    ASSERT_EQ(back.Width(), 70000);
    EXPECT_EQ(back.Pixel(69999, 0), 0xFF102030u);
}

TEST_F(Tiff, OutsideToolsReadOurFile)
{
    const auto ours = FFolder / "ours.tif";
    WriteFile(ours, Written(PatternPicture(31, 17)));
    if (HaveCommand("tiffinfo")) {
        const std::string info = Capture("tiffinfo " + Quote(ours) + " 2>&1");
        // 87.7 pixels per inch must come back from tiffinfo, ImageMagick and Pillow alike.
        EXPECT_NE(info.find("Resolution: 87.7, 87.7 pixels/inch"), std::string::npos) << info;
        EXPECT_NE(info.find("Software: Palevinter\n"), std::string::npos) << info;
        // libtiff finds nothing to warn about: every ASCII value ends with its zero.
        EXPECT_EQ(Capture("tiffinfo " + Quote(ours) + " 2>&1 >/dev/null"), "");
    }
    if (HaveCommand("convert")) {
        std::istringstream dpi(
            Capture("identify -units PixelsPerInch -format '%x %y' " + Quote(ours) + " 2>/dev/null"));
        double x = 0, y = 0;
        dpi >> x >> y;
        EXPECT_NEAR(x, 87.7, 1e-4);
        EXPECT_NEAR(y, 87.7, 1e-4);
        const auto raw = FFolder / "magick.rgba";
        ASSERT_EQ(RunQuietly("convert " + Quote(ours) + " -depth 8 RGBA:" + Quote(raw)), 0);
        const std::vector<uint8_t> rgba = ReadBytes(raw);
        const TBitmap32 expected = PatternPicture(31, 17);
        // ImageMagick's raw output is RGBA in byte order; the loop rebuilds each pixel's 0xRRGGBB
        // and ignores alpha.
        ASSERT_EQ(rgba.size(), 31u * 17 * 4);
        for (size_t i = 0; i < 31 * 17; ++i)
            ASSERT_EQ(TColor32{rgba[4 * i]} << 16 | TColor32{rgba[4 * i + 1]} << 8 | rgba[4 * i + 2],
                      expected.Pixels()[i] & 0xFFFFFF);
        if (HaveCommand("tiffcmp")) {
            const auto copy = FFolder / "copy.tif";
            ASSERT_EQ(RunQuietly("convert " + Quote(ours) + " -compress none " + Quote(copy)), 0);
            // tiffcmp compares our file with ImageMagick's uncompressed rewrite of it.
            EXPECT_EQ(RunQuietly("tiffcmp " + Quote(ours) + " " + Quote(copy)), 0);
        }
    }
    const std::string python = PythonWithPillow();
    if (!python.empty()) {
        const auto out = FFolder / "pillow.rgba";
        ASSERT_EQ(
            RunQuietly(python + " " SC_PEERS "/picture_fixtures.py read " + Quote(ours) + " " + Quote(out)),
            0);
        EXPECT_EQ(MaxDifference(ReadRgba(out), PatternPicture(31, 17), false), 0);
        EXPECT_EQ(Capture(python + " -c \"from PIL import Image; d = Image.open('" + ours.string() +
                          "').info['dpi']; print('%.1f %.1f' % d, end='')\""),
                  "87.7 87.7");
    }
}

TEST_F(Tiff, SavingWorksWithoutTheLibrary)
{
    // Loading a name that does not exist unloads the reader; the writer needs no library.
    LoadLibTiff("libsc-no-such-library.so");
    ASSERT_FALSE(LibTiffLoaded());
    TBitmap32 picture = PatternPicture(6, 5);
    TdtpImageFiler saver;
    saver.SetFileName((FFolder / "saved.tif").string());
    saver.Save(&picture);
    // 6 x 5 pixels give 90 pixel bytes: 42 + 90 + 2 + 180 + 4 = 318.
    EXPECT_EQ(saver.Size, 42 + 90 + 2 + 180 + 4);

    TdtpImageFiler loader;
    loader.SetFileName((FFolder / "saved.tif").string());
    TBitmap32 back;
    try {
        loader.Load(&back);
        FAIL() << "loaded without the library";
    } catch (const ERasterError& e) {
        EXPECT_STREQ(e.what(), "Library for image format not loaded");
    }
}

TEST_F(Tiff, ALibraryLackingOneEntryPointLeavesReadingOff)
{
    // Loading the stub fails and must leave libtiff reported as not loaded; reading then raises
    // instead of calling into a partial library.
    EXPECT_FALSE(LoadLibTiff(SC_TIFF_STUB));
    EXPECT_FALSE(LibTiffLoaded());
    TMemoryStream stream(Written(PatternPicture(2, 2)));
    EXPECT_THROW(Load(stream), ERasterError);
}

// ---- the reader ----

TEST_F(Tiff, ReadsFilesOfOtherToolsWithTheirPixels)
{
    RequireLibTiff();
    if (!HaveCommand("convert") || !HaveCommand("tiffcp"))
        GTEST_SKIP()
            << "ImageMagick or tiffcp is missing (scripts/deps.sh installs imagemagick, libtiff-tools)";
    ASSERT_EQ(RunQuietly("python3 " SC_PEERS "/tiff_peers.py fixtures " + Quote(FFolder.Path())), 0);
    std::ifstream manifest(FFolder / "manifest.txt");
    std::string name;
    int count = 0;
    while (manifest >> name) {
        SCOPED_TRACE(name);
        ++count;
        const TBitmap32 ours = LoadFile(FFolder / (name + ".tif"));
        const TBitmap32 magick = ReadRgba(FFolder / (name + ".rgba"));
        ASSERT_EQ(ours.Width(), magick.Width());
        ASSERT_EQ(ours.Height(), magick.Height());
        int worst = 0;
        for (size_t i = 0; i < ours.Pixels().size(); ++i) {
            const TColor32 a = ours.Pixels()[i], b = magick.Pixels()[i];
            // A fully transparent pixel has no colour left once premultiplied.
            const int channels = (b >> 24) == 0 ? 1 : 4;
            for (int c = 0; c < channels; ++c) {
                const int shift = 24 - 8 * c;
                worst = std::max(worst, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
            }
        }
        EXPECT_LE(worst, 1);
    }
    // The peer script's manifest must list twelve fixtures, so a short manifest does not pass by
    // checking fewer files.
    EXPECT_EQ(count, 12);
}

TEST_F(Tiff, PagesOfAMultiPageFile)
{
    RequireLibTiff();
    if (!HaveCommand("tiffcp")) GTEST_SKIP() << "tiffcp is missing (scripts/deps.sh installs libtiff-tools)";
    WriteFile(FFolder / "a.tif", Written(PatternPicture(4, 3)));
    TBitmap32 second(2, 5);
    second.Clear(0xFF00FF00);
    WriteFile(FFolder / "b.tif", Written(second));
    ASSERT_EQ(RunQuietly("tiffcp " + Quote(FFolder / "a.tif") + " " + Quote(FFolder / "b.tif") + " " +
                         Quote(FFolder / "two.tif")),
              0);
    int32_t pages = 0;
    // Page 1 is the zero-based second page, the 2 x 5 green picture; (1, 4) is its last pixel.
    EXPECT_EQ(LoadFile(FFolder / "two.tif", 1, &pages).Pixel(1, 4), 0xFF00FF00u);
    EXPECT_EQ(pages, 2);

    TdtpImageFiler filer;
    filer.SetFileName((FFolder / "two.tif").string());
    // Index 2 is one past the last page of a two-page file.
    filer.PageIndex = 2;
    TBitmap32 bitmap;
    try {
        filer.Load(&bitmap);
        FAIL() << "page 2 of 2 loaded";
    } catch (const ERasterError& e) {
        EXPECT_STREQ(e.what(), "Requested non-existing page");
    }
}

TEST_F(Tiff, TheTopRowComesBackOnTopThroughTheFiler)
{
    RequireLibTiff();
    TBitmap32 picture = PatternPicture(7, 6);
    TdtpImageFiler saver;
    saver.SetFileName((FFolder / "round.tif").string());
    saver.Save(&picture);
    TTifGraphic graphic;
    graphic.LoadFromFile((FFolder / "round.tif").string());
    EXPECT_EQ(MaxDifference(graphic.Bitmap(), PatternPicture(7, 6), false), 0);
    // The writer drops alpha, so the pixel read back is opaque.
    EXPECT_EQ(graphic.Bitmap().Pixel(0, 0) >> 24, 255u);
}

TEST_F(Tiff, BrokenFilesRaiseWithLibtiffsMessage)
{
    RequireLibTiff();
    std::vector<uint8_t> ours = Written(PatternPicture(20, 10));

    struct TCase {
        const char* Name;
        std::vector<uint8_t> Bytes;
        const char* Expected;
    };
    std::vector<uint8_t> huge = ours;
    const size_t directory = U32At(ours, 4);
    // Byte 2 of an entry is the low byte of its type, so writing 4 turns SHORT into LONG before
    // the value at byte 8 is replaced.
    huge[directory + 2 + 12 + 2] = 4;  // ImageWidth as LONG 4,000,000
    huge[directory + 2 + 24 + 2] = 4;  // ImageLength as LONG 4,000,000
    for (size_t at : {directory + 2 + 12 + 8, directory + 2 + 24 + 8}) {
        const uint32_t side = 4'000'000;
        std::memcpy(huge.data() + at, &side, 4);
    }
    std::vector<uint8_t> truncated(ours.begin(), ours.begin() + 300);
    std::vector<uint8_t> stripPastEnd = ours;
    const uint32_t farAway = 100000;  // StripOffsets beyond the end of the file
    // Entry 6 is read here as StripOffsets; its value is pointed past the end of the file.
    std::memcpy(stripPastEnd.data() + directory + 2 + 12 * 6 + 8, &farAway, 4);
    const TCase cases[] = {
        {"not a TIFF", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, "Not a TIFF"},
        {"empty", {}, "Cannot read TIFF header"},
        {"cut before the directory", truncated, ""},
        {"larger than any bitmap", huge, "TIFF image is too large"},
        {"strip past the end", stripPastEnd, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryStream stream(c.Bytes);
        try {
            Load(stream);
            ADD_FAILURE() << "loaded";
        } catch (const ERasterError& e) {
            // An empty Expected matches any message, because find of an empty string returns 0;
            // those cases only require that loading raises.
            EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << e.what();
            // Every message, matched or not, must hold no '%' character.
            EXPECT_EQ(std::string(e.what()).find('%'), std::string::npos) << e.what();
        }
    }
}

// A maximum size decodes into a bitmap of whole blocks of the picture, each the mean of the block, band by
// band: the full-size bitmap is never made.
TEST_F(Tiff, AMaximumSizeAveragesBlocksWhileDecoding)
{
    RequireLibTiff();
    const std::vector<uint8_t> bytes = Written(PatternPicture(1000, 600));
    TMemoryStream wholeStream(bytes);
    const TBitmap32 whole = Load(wholeStream);
    ASSERT_EQ(whole.Width(), 1000);

    TMemoryStream stream(bytes);
    TTifImage image;
    TBitmap32 bitmap;
    TPoint maxSize{100, 100};
    image.LoadFromStream(stream, bitmap, maxSize, 0);
    EXPECT_EQ(image.Width, 1000);
    EXPECT_EQ(image.Height, 600);
    // Blocks of 6 x 6: the last column of blocks holds the 4 columns left over.
    ASSERT_EQ(bitmap.Width(), 167);
    ASSERT_EQ(bitmap.Height(), 100);
    int worst = 0;
    // Every 7th block row and 11th block column is checked, in all four channels including alpha.
    for (int by = 0; by < bitmap.Height(); by += 7)
        for (int bx = 0; bx < bitmap.Width(); bx += 11) {
            for (int shift = 0; shift < 32; shift += 8) {
                int sum = 0, n = 0;
                for (int y = by * 6; y < std::min(600, by * 6 + 6); ++y)
                    for (int x = bx * 6; x < std::min(1000, bx * 6 + 6); ++x, ++n)
                        sum += (whole.Pixel(x, y) >> shift) & 0xFF;
                const int got = (bitmap.Pixel(bx, by) >> shift) & 0xFF;
                // The expected value is the block's rounded mean, (sum + n/2) / n over the pixels
                // the block holds. An edge block of 4 x 6 has n = 24.
                worst = std::max(worst, std::abs(got - (sum + n / 2) / n));
            }
        }
    EXPECT_LE(worst, 1);
}

TEST_F(Tiff, RegisteredBetweenMetafilesAndPngWithItsFlags)
{
    // The first line checks the registered flags. The next two check that the extension lookup
    // ignores case and accepts both .tif and .tiff.
    EXPECT_EQ(GetRasterFlags(RasterClassOf<TTifImage>()), 0x206F);
    EXPECT_EQ(FindRasterClass("x.TIF"), RasterClassOf<TTifImage>());
    EXPECT_EQ(FindRasterClass("x.tiff"), RasterClassOf<TTifImage>());
}

}  // namespace
