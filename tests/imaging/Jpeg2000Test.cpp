/*
 * Tests the JPEG 2000 reader and writer against the OpenJPEG command-line tools and Pillow. It
 * covers exact round trips, the library's error texts, refusal of codestreams whose header claims
 * far more pixels or tiles than their bytes could hold (checked through peak resident memory),
 * loading at a reduced level for a maximum size, a failed save keeping the previous file, and what
 * happens without the library. The fixture loads the built library in SetUp and calls
 * LoadJpeg2000Library with no path in TearDown. Tests that need the external tools skip when those
 * tools are absent.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "PictureTools.h"
#include "imaging/dtpRasterFormats.h"
#include "imaging/dtpRasterJ2K.h"

using namespace picture_tools;

namespace {

// When this file is not built, every test of the fixture is skipped.
const std::string kLibrary = SC_BINARY_DIR "/app/libJasPerLib.so";

// A binary PGM or PPM as opj_decompress writes it, as ARGB.
TBitmap32 ReadNetpbm(const std::filesystem::path& path)
{
    // Returns an empty bitmap for anything but a binary P5 or P6 with a maximum of 255 and
    // positive sides.
    std::ifstream in(path, std::ios::binary);
    // Header tokens, with "#" comment lines (opj_decompress names itself in one) skipped.
    auto token = [&in] {
        // A token read with >> is never empty, so text[0] is safe; a token starting with '#' drops
        // the rest of its line and the next token is read.
        std::string text;
        while (in >> text && text[0] == '#') std::getline(in, text);
        return text;
    };
    const std::string magic = token();
    const int w = std::atoi(token().c_str()), h = std::atoi(token().c_str()),
              top = std::atoi(token().c_str());
    // Consumes the single whitespace byte after the maximum value, where the binary samples begin.
    in.get();
    TBitmap32 bitmap;
    if ((magic != "P5" && magic != "P6") || top != 255 || w <= 0 || h <= 0) return bitmap;
    const int channels = magic == "P5" ? 1 : 3;
    // The vector starts zeroed, so a short read leaves the missing samples black rather than
    // undefined.
    std::vector<uint8_t> bytes(size_t(w) * h * channels);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    bitmap.SetSize(w, h);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        const uint8_t* p = &bytes[i * channels];
        // For P5 all three channels read the one grey byte.
        const uint8_t r = p[0], g = p[channels > 1 ? 1 : 0], b = p[channels > 1 ? 2 : 0];
        bitmap.Pixels()[i] = 0xFF000000u | TColor32{r} << 16 | TColor32{g} << 8 | b;
    }
    return bitmap;
}

// Sets every alpha to 0xFF, so the picture compares equal with three-component files read back,
// which come back opaque.
TBitmap32 Opaque(TBitmap32 picture)
{
    for (TColor32& c : picture.Pixels()) c |= 0xFF000000u;
    return picture;
}

class Jpeg2000 : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterJ2KFormat();
        if (!std::filesystem::exists(kLibrary))
            GTEST_SKIP() << "the JPEG 2000 library was not built (scripts/deps.sh installs libopenjp2-7-dev)";
        ASSERT_TRUE(LoadJpeg2000Library(kLibrary));
    }
    void TearDown() override { LoadJpeg2000Library(); }

    void RequireTools()
    {
        // Both opj_compress and a Python with Pillow are needed.
        if (!HaveCommand("opj_compress") || PythonWithPillow().empty())
            GTEST_SKIP() << "opj_compress or Pillow is missing (scripts/deps.sh installs libopenjp2-tools, "
                            "python3-pil)";
    }

    // Load and Save raise ERasterError on failure, as FailuresRaiseWithTheLibrarysText relies on.
    static TBitmap32 Load(const std::filesystem::path& file)
    {
        TdtpImageFiler filer;
        filer.SetFileName(file.string());
        TBitmap32 bitmap;
        filer.Load(&bitmap);
        return bitmap;
    }

    static void Save(const std::filesystem::path& file, TBitmap32 bitmap)
    {
        TdtpImageFiler filer;
        filer.SetFileName(file.string());
        filer.Save(&bitmap);
    }

    TTempFolder FFolder;
};

TEST_F(Jpeg2000, LosslessFilesOfOpjCompressLoadExactly)
{
    RequireTools();
    const TBitmap32 source = TestPicture(29, 13, true);
    // Pillow writes the sources: grey, colour and colour with alpha.
    std::ostringstream script;
    // Each ARGB pixel becomes a Pillow (r, g, b, a) tuple: red from bits 16 to 23, alpha from the
    // top byte.
    script << "from PIL import Image\nim = Image.new('RGBA', (29, 13))\nim.putdata([";
    for (const TColor32 c : source.Pixels())
        script << "(" << (c >> 16 & 0xFF) << "," << (c >> 8 & 0xFF) << "," << (c & 0xFF) << "," << (c >> 24)
               << "),";
    // Grey and colour drop alpha through Pillow's conversions, and the PNG keeps all four
    // channels.
    script << "])\nim.convert('L').save('" << (FFolder / "grey.pgm").string() << "')\n"
           << "im.convert('RGB').save('" << (FFolder / "colour.ppm").string() << "')\n"
           << "im.save('" << (FFolder / "alpha.png").string() << "')\n";
    std::ofstream(FFolder / "make.py") << script.str();
    ASSERT_EQ(RunQuietly(PythonWithPillow() + " " + Quote(FFolder / "make.py")), 0);

    for (const char* name : {"grey.pgm", "colour.ppm", "alpha.png"}) {
        SCOPED_TRACE(name);
        const auto jp2 = FFolder / (std::string(name) + ".jp2");
        // -n 3 asks for three resolution levels; opj_compress codes losslessly by default, so
        // exact equality is expected.
        ASSERT_EQ(RunQuietly("opj_compress -n 3 -i " + Quote(FFolder / name) + " -o " + Quote(jp2)), 0);
        // The grey expectation is Pillow's own conversion read back; the colour and alpha files
        // both compare against the opaque source, because only three planes of the four-channel
        // file are loaded.
        const TBitmap32 expected =
            std::string(name) == "grey.pgm" ? ReadNetpbm(FFolder / name) : Opaque(TestPicture(29, 13, true));
        EXPECT_EQ(MaxDifference(Load(jp2), expected), 0);
    }
    // 32 tiles of 8 x 4 pixels, as a bare codestream and as a JP2 file: a count their bytes hold.
    for (const char* tiled : {"tiled.j2k", "tiled.jp2"}) {
        SCOPED_TRACE(tiled);
        // -t 8,4 sets the tile size in pixels.
        ASSERT_EQ(RunQuietly("opj_compress -n 2 -t 8,4 -i " + Quote(FFolder / "colour.ppm") + " -o " +
                             Quote(FFolder / tiled)),
                  0);
        std::string errorText;
        TJ2KBitmap picture;
        // This entry point reports failure through errorText rather than by raising; empty text
        // means success.
        J2KLoadBitmap((FFolder / tiled).string(), errorText, picture);
        EXPECT_EQ(errorText, "");
        EXPECT_EQ(picture.Width, 29);
        EXPECT_EQ(picture.Height, 13);
    }

    std::string errorText;
    TJ2KBitmap picture;
    J2KLoadBitmap((FFolder / "alpha.png.jp2").string(), errorText, picture);
    // A four-plane file still loads, as 24 bits a pixel, with this text as a warning.
    EXPECT_EQ(errorText, "The image contains 4 color planes, only 3 were loaded");
    EXPECT_EQ(picture.BitsPerPixel, 24);
}

TEST_F(Jpeg2000, OpjDecompressDecodesOursExactly)
{
    if (!HaveCommand("opj_decompress"))
        GTEST_SKIP() << "opj_decompress is missing (install libopenjp2-tools)";
    const TBitmap32 colour = Opaque(TestPicture(33, 21, false));
    // What we write must decode exactly in both opj_decompress and our own reader.
    Save(FFolder / "ours.jp2", colour);
    ASSERT_EQ(
        RunQuietly("opj_decompress -i " + Quote(FFolder / "ours.jp2") + " -o " + Quote(FFolder / "ours.ppm")),
        0);
    EXPECT_EQ(MaxDifference(ReadNetpbm(FFolder / "ours.ppm"), colour), 0);
    EXPECT_EQ(MaxDifference(Load(FFolder / "ours.jp2"), colour), 0);

    // An 8-bit grey picture stays one component.
    TJ2KBitmap grey;
    grey.Width = 7;
    grey.Height = 3;
    grey.BitsPerPixel = 8;
    // Twenty-one grey levels from 0 to 240 in steps of 12.
    for (int i = 0; i < 21; ++i) grey.Pixels.push_back(static_cast<uint8_t>(i * 12));
    // 256 palette entries of three bytes each; entry i is grey i, so every pixel index is its own
    // grey level.
    for (int i = 0; i < 768; ++i) grey.Palette[i] = static_cast<uint8_t>(i / 3);
    std::string errorText;
    J2KSaveBitmap((FFolder / "grey.jp2").string(), errorText, grey);
    ASSERT_EQ(errorText, "");
    ASSERT_EQ(
        RunQuietly("opj_decompress -i " + Quote(FFolder / "grey.jp2") + " -o " + Quote(FFolder / "grey.pgm")),
        0);
    EXPECT_EQ(ReadBytes(FFolder / "grey.pgm")[1], '5');  // P5: one grey component
    const TBitmap32 back = ReadNetpbm(FFolder / "grey.pgm");
    ASSERT_EQ(back.Width(), 7);
    // The low byte is blue, which ReadNetpbm copied from the grey sample.
    for (int i = 0; i < 21; ++i) EXPECT_EQ(back.Pixels()[i] & 0xFF, uint32_t(i * 12));
}

TEST_F(Jpeg2000, FailuresRaiseWithTheLibrarysText)
{
    std::ofstream(FFolder / "garbage.jp2") << "this is not a JPEG 2000 file at all";
    const struct {
        std::filesystem::path File;
        const char* Message;
    } cases[] = {
        {FFolder / "missing.jp2", "Unable to open file"},
        {FFolder / "garbage.jp2", "Error in bitmap data"},
    };
    for (const auto& c : cases) {
        try {
            Load(c.File);
            ADD_FAILURE() << c.File << " loaded";
        } catch (const ERasterError& e) {
            // The library's text becomes the exception's what().
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

TEST_F(Jpeg2000, AHeaderLargerThanAnyBitmapIsRefusedBeforeDecoding)
{
    std::vector<uint8_t> codestream = ReadBytes(SC_SOURCE_DIR "/tests/fuzz/corpus/jpeg2000_load/grey.j2k");
    ASSERT_GT(codestream.size(), 24u);
    // A codestream starts with the SOC marker FF 4F, followed by the SIZ marker FF 51.
    ASSERT_EQ(codestream[2], 0xFF);
    ASSERT_EQ(codestream[3], 0x51);  // SIZ follows SOC
    // Xsiz, Ysiz, XTsiz and YTsiz: one tile of 2^20 x 2^20 pixels.
    for (size_t at : {8u, 12u, 24u, 28u}) {
        codestream[at] = 0x00;
        codestream[at + 1] = 0x10;
        // Bytes 00 10 00 00 read big-endian give 0x00100000, that is 2^20.
        codestream[at + 2] = codestream[at + 3] = 0x00;
    }
    const auto file = FFolder / "huge.j2k";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(codestream.data()), std::streamsize(codestream.size()));
    std::string errorText;
    TJ2KBitmap picture;
    J2KLoadBitmap(file.string(), errorText, picture);
    EXPECT_EQ(errorText, "Error in bitmap data");
    // The width stays 0, showing the picture was refused before any pixels were set up.
    EXPECT_EQ(picture.Width, 0);
}

// The process's peak resident size in KiB, after letting it start again from the current size.
int64_t PeakResidentKiB(bool reset)
{
    // Writing 5 to clear_refs resets the peak resident size (VmHWM) to the current resident size.
    if (reset) std::ofstream("/proc/self/clear_refs") << "5";
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
    return -1;
}

TEST_F(Jpeg2000, AHeaderFarBeyondItsBytesIsRefusedCheaply)
{
    // 16384 x 16384 grey pixels, within the bitmap cap, claimed by a codestream of a few hundred bytes.
    std::vector<uint8_t> codestream = ReadBytes(SC_SOURCE_DIR "/tests/fuzz/corpus/jpeg2000_load/grey.j2k");
    ASSERT_EQ(codestream[3], 0x51);
    for (size_t at : {8u, 12u, 24u, 28u}) {
        codestream[at] = codestream[at + 3] = 0x00;
        codestream[at + 1] = 0x00;
        // Bytes 00 00 40 00 give 0x4000 = 16384, so one grey byte a pixel would need 256 MiB.
        codestream[at + 2] = 0x40;
    }
    // The peak is reset once, so the measurement covers both the file read and the memory read.
    const int64_t before = PeakResidentKiB(true);
    for (const bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "from memory" : "from a file");
        const auto file = FFolder / "claims.j2k";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(codestream.data()), std::streamsize(codestream.size()));
        std::string errorText;
        TJ2KBitmap picture;
        // A null byte pointer makes the read come from the file; TPoint{0, 0} asks for the full
        // size, as in the reduced-level test.
        J2KLoadBitmap(file.string(), inMemory ? &codestream : nullptr, TPoint{0, 0}, errorText, picture);
        EXPECT_EQ(errorText, "Error in bitmap data");
    }
    const int64_t grown = PeakResidentKiB(false) - before;
    EXPECT_LT(grown, 32 * 1024) << "the peak grew by " << grown << " KiB";
}

TEST_F(Jpeg2000, MoreTilesThanTheCodestreamCanHoldAreRefusedBeforeDecoding)
{
    // grey.j2k made 252 x 252 pixels of 1 x 1 tiles: 63,504 tiles claimed by some hundred bytes, each of
    // which OpenJPEG would set up when it reads the header. Few pixels, so only the tile count can refuse it.
    std::vector<uint8_t> codestream = ReadBytes(SC_SOURCE_DIR "/tests/fuzz/corpus/jpeg2000_load/grey.j2k");
    ASSERT_EQ(codestream[3], 0x51);
    // Writes v big-endian at the given offset.
    const auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) codestream[at + size_t(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    // 252 x 252 pixels in 1 x 1 tiles makes 252 * 252 = 63,504 tiles.
    put(8, 252), put(12, 252), put(24, 1), put(28, 1);
    // The same codestream inside a JP2 file's boxes: signature, file type, then the codestream box.
    std::vector<uint8_t> jp2 = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A,
                                0, 0, 0, 20, 'f', 't', 'y', 'p', 'j', 'p', '2', ' ',
                                0, 0, 0, 0, 'j', 'p', '2', ' ', 0, 0, 0, 0};
    // A box length counts its own 8-byte length and type header.
    const uint32_t box = static_cast<uint32_t>(codestream.size() + 8);
    for (int i = 0; i < 4; ++i) jp2.push_back(static_cast<uint8_t>(box >> (24 - 8 * i)));
    jp2.insert(jp2.end(), {'j', 'p', '2', 'c'});
    jp2.insert(jp2.end(), codestream.begin(), codestream.end());
    const int64_t before = PeakResidentKiB(true);
    for (const auto& [name, bytes] : {std::pair{"tiles.j2k", &codestream}, std::pair{"tiles.jp2", &jp2}})
        for (const bool inMemory : {false, true}) {
            SCOPED_TRACE(std::string(name) + (inMemory ? " from memory" : " from a file"));
            const auto file = FFolder / name;
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
            std::string errorText;
            TJ2KBitmap picture;
            J2KLoadBitmap(file.string(), inMemory ? bytes : nullptr, TPoint{0, 0}, errorText, picture);
            EXPECT_EQ(errorText, "Error in bitmap data");
        }
    const int64_t grown = PeakResidentKiB(false) - before;
    // The limit is 16 MiB over all four reads.
    EXPECT_LT(grown, 16 * 1024) << "the peak grew by " << grown << " KiB";
}

TEST_F(Jpeg2000, PicturesLoadFromMemoryAndAtAReducedLevelForAMaximumSize)
{
    const auto file = FFolder / "picture.jp2";
    const TBitmap32 source = Opaque(TestPicture(64, 48, false));
    Save(file, source);
    const std::vector<uint8_t> bytes = ReadBytes(file);
    struct Case {
        TPoint MaxSize;
        int Width, Height;
    };
    // The smallest level still twice the maximum size in both directions.
    for (const Case c : {Case{{0, 0}, 64, 48}, Case{{8, 8}, 32, 24}, Case{{4, 4}, 16, 12}}) {
        SCOPED_TRACE(c.MaxSize.X);
        // As a project's picture is read: by extension, from a stream.
        TMemoryStream stream(bytes);
        TBitmap32 bitmap;
        LoadBitmapFromStream(stream, ".jp2", bitmap, c.MaxSize, 0);
        TPoint maxSize = c.MaxSize;
        EXPECT_EQ(bitmap.Width(), c.Width);
        EXPECT_EQ(bitmap.Height(), c.Height);
        if (c.Width == 64) {
            EXPECT_EQ(MaxDifference(bitmap, source), 0);
        }
        TBitmap32 fromFile;
        // The file read gets a fresh copy of the maximum, so both reads ask for the same size.
        maxSize = c.MaxSize;
        TJ2KImage().LoadFromFile(file.string(), fromFile, maxSize, 0);
        // Reading from the file and reading from a stream must give the same pixels.
        EXPECT_EQ(MaxDifference(fromFile, bitmap), 0);
    }
}

TEST_F(Jpeg2000, AFailedSaveLeavesThePreviousFile)
{
    const auto file = FFolder / "keep.jp2";
    Save(file, Opaque(TestPicture(8, 8, false)));
    const std::vector<uint8_t> before = ReadBytes(file);
    // Saving an empty bitmap raises, and the earlier file must be left byte for byte.
    EXPECT_THROW(Save(file, TBitmap32()), ERasterError);
    EXPECT_EQ(ReadBytes(file), before);
    // The library refuses a container it has no codec for after the temporary file was made.
    const auto other = FFolder / "keep.jpx";
    std::filesystem::copy_file(file, other);
    TJ2KBitmap picture;
    picture.Width = picture.Height = 2;
    // 12 bytes cover 2 x 2 pixels at three bytes each.
    picture.Pixels.assign(12, 7);
    std::string errorText;
    J2KSaveBitmap(other.string(), errorText, picture);
    EXPECT_EQ(errorText, "Invalid pixel Format");
    EXPECT_EQ(ReadBytes(other), before);
    std::filesystem::remove(other);
    // Only keep.jp2 remains, so the failed save left no temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FFolder.Path()), {}), 1);
}

TEST_F(Jpeg2000, WithoutTheLibraryLoadAndSaveRaise)
{
    // A path that does not exist fails to load and leaves no library loaded.
    EXPECT_FALSE(LoadJpeg2000Library((FFolder / "libnothing.so").string()));
    EXPECT_FALSE(Jpeg2000LibraryLoaded());
    for (int save = 0; save < 2; ++save) {
        try {
            if (save)
                Save(FFolder / "x.jp2", Opaque(TestPicture(2, 2, false)));
            else
                Load(FFolder / "x.jp2");
            ADD_FAILURE() << "worked without the library";
        } catch (const ERasterError& e) {
            // Loading and saving both raise with the same text.
            EXPECT_STREQ(e.what(), "Library for image format not loaded");
        }
    }
}

TEST_F(Jpeg2000, RegisteredForFilesOnly)
{
    EXPECT_EQ(GetRasterFlags(RasterClassOf<TJ2KImage>()), 0x000A);
    // The extension lookup ignores case: an uppercase .JP2 still finds the JPEG 2000 class.
    EXPECT_EQ(FindRasterClass("x.JP2"), RasterClassOf<TJ2KImage>());
}

}  // namespace
