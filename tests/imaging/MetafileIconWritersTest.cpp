/*
 * Checks the EMF, WMF and icon writers by saving pictures through TdtpImageFiler into a temporary
 * folder and reading the files back with outside tools: a Python script using Pillow, wmf2gd and
 * icotool. Each test that needs a tool skips when that tool is absent. The icon size comes from
 * the process-wide IconWidth and IconHeight, so a test that sets them puts them back to 0 when
 * done.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "PictureTools.h"
#include "imaging/dtpRasterEMF.h"
#include "imaging/dtpRasterIco.h"
#include "imaging/dtpRasterPNG.h"
#include "imaging/dtpWriterOptions.h"
#include "platform/BinaryIO.h"

using namespace picture_tools;

namespace {

class MetafileIconWriters : public testing::Test {
protected:
    // Runs before each test. An empty FPython means no Python with Pillow was found, and the
    // Pillow tests then skip.
    void SetUp() override
    {
        RegisterEmfFormat();
        RegisterPngFormat();
        RegisterIcoFormat();
        FPython = PythonWithPillow();
    }

    // The filer is given only a file name inside the test's temporary folder, so the extension of
    // name is the only thing that differs between formats.
    void Save(const std::string& name, TBitmap32& picture)
    {
        TdtpImageFiler filer;
        filer.SetFileName((FFolder / name).string());
        filer.Save(&picture);
    }

    std::string FPython;
    TTempFolder FFolder;
};

TEST_F(MetafileIconWriters, EnhancedMetafileHoldsThePictureAtItsSize)
{
    if (FPython.empty())
        GTEST_SKIP() << "python3 with Pillow is missing (scripts/deps.sh installs python3-pil)";
    TBitmap32 picture = TestPicture(50, 30, true);
    Save("picture.emf", picture);
    // The script prints the header's bounds as inclusive pixel corners, so 50 x 30 gives 0 0 49
    // 29. It also writes the rendered pixels to emf.rgba.
    const std::string report =
        Capture(FPython + " " SC_PEERS "/picture_fixtures.py emf " + Quote(FFolder / "picture.emf") + " " +
                Quote(FFolder / "emf.rgba") + " 2>&1");
    // 50 x 30 pixels at 96 per inch: 13.23 x 7.94 mm, in hundredths of a millimetre.
    EXPECT_NE(report.find("bounds 0 0 49 29 frame 0 0 1322 793"), std::string::npos) << report;
    // The false leaves alpha out of the comparison, so the rendered metafile must match the
    // picture colour for colour.
    const TBitmap32 inside = ReadRgba(FFolder / "emf.rgba");
    EXPECT_EQ(MaxDifference(inside, picture, false), 0);
}

TEST_F(MetafileIconWriters, WindowsMetafileRendersThroughLibwmf)
{
    if (!HaveCommand("wmf2gd")) GTEST_SKIP() << "wmf2gd is missing (scripts/deps.sh installs libwmf-bin)";
    // Four flat quadrants, so that the renderer's resampling does not matter away from their edges.
    const TColor32 quadrants[4] = {0xFFC02010, 0xFF20C040, 0xFF1030D0, 0xFFF0E020};
    TBitmap32 picture(64, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x) picture.Pixel(x, y) = quadrants[(y >= 20) * 2 + (x >= 32)];
    Save("picture.wmf", picture);
    EXPECT_EQ(LoadLE32(ReadBytes(FFolder / "picture.wmf").data()), 0x9AC6CDD7u);  // placeable, not enhanced

    // libwmf insists on loading the standard fonts even for a picture without text; any font will do.
    std::string fontmap;
    for (const char* name : {"Times-Roman", "Helvetica", "Courier", "Symbol"})
        fontmap += std::string("/") + name + " (/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf) ;\n";
    {
        // The temporary stream closes at the end of this statement, so the Fontmap is complete
        // before wmf2gd reads it.
        std::ofstream(FFolder / "Fontmap") << fontmap;
    }
    ASSERT_EQ(RunQuietly("wmf2gd --wmf-gs-fontmap=" + Quote(FFolder / "Fontmap") + " -t png -o " +
                         Quote(FFolder / "wmf.png") + " " + Quote(FFolder / "picture.wmf")),
              0);
    TBitmap32 rendered;
    LoadPngFile((FFolder / "wmf.png").string(), rendered);
    // wmf2gd draws at 72 dots per inch; the file says 96 units per inch.
    ASSERT_EQ(rendered.Width(), 48);
    ASSERT_EQ(rendered.Height(), 30);
    for (int q = 0; q < 4; ++q) {
        // Samples each quadrant's centre in the 48 x 30 render, at x 12 or 36 and y 7 or 22, away
        // from the edges at 24 and 15. Only the three colour bytes are compared, each within 2.
        const TColor32 got = rendered.Pixel(12 + 24 * (q % 2), 7 + 15 * (q / 2));
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_LE(std::abs(int(got >> shift & 0xFF) - int(quadrants[q] >> shift & 0xFF)), 2) << q;
    }
}

TEST_F(MetafileIconWriters, IconHasTheChosenSizeAndMask)
{
    if (FPython.empty())
        GTEST_SKIP() << "python3 with Pillow is missing (scripts/deps.sh installs python3-pil)";
    // An opaque render keyed on its bottom-left colour (white): white inside the picture is a hole too.
    TBitmap32 opaque(96, 96);
    opaque.Clear(0xFFFFFFFF);
    for (int y = 24; y < 72; ++y)
        for (int x = 24; x < 72; ++x) opaque.Pixel(x, y) = (x < 48 && y < 48) ? 0xFFFFFFFFu : 0xFF2040C0u;
    // A transparent render: the mask follows alpha, black inside stays.
    TBitmap32 transparent(60, 30);
    transparent.Clear(0x00000000);
    for (int y = 0; y < 30; ++y)
        for (int x = 30; x < 60; ++x) transparent.Pixel(x, y) = x < 45 ? 0xFF000000u : 0x80FF0000u;

    // Both saves take 48 x 48. Resetting to 0 afterwards keeps this size from reaching later
    // tests.
    IconWidth = 48;
    IconHeight = 48;
    Save("opaque.ico", opaque);
    Save("transparent.ico", transparent);
    IconWidth = IconHeight = 0;

    if (HaveCommand("icotool")) {
        const std::string list = Capture("icotool -l " + Quote(FFolder / "opaque.ico"));
        EXPECT_NE(list.find("--width=48 --height=48 --bit-depth=32"), std::string::npos) << list;
    }
    auto pillow = [&](const char* name) {
        const auto out = FFolder / (std::string(name) + ".rgba");
        EXPECT_EQ(RunQuietly(FPython + " " SC_PEERS "/picture_fixtures.py read " + Quote(FFolder / name) +
                             " " + Quote(out)),
                  0);
        return ReadRgba(out);
    };
    // The 96 x 96 render halves, so icon pixel (15,15) comes from the white square near (30,30)
    // and (30,30) from the blue near (60,60).
    const TBitmap32 a = pillow("opaque.ico");
    ASSERT_EQ(a.Width(), 48);
    ASSERT_EQ(a.Height(), 48);
    EXPECT_EQ(a.Pixel(2, 2) >> 24, 0u);       // the white background
    EXPECT_EQ(a.Pixel(15, 15) >> 24, 0u);     // white inside the picture
    EXPECT_EQ(a.Pixel(30, 30), 0xFF2040C0u);  // the colour
    const TBitmap32 b = pillow("transparent.ico");
    // The 60 x 30 render is stretched to 48 wide. Icon x 10, 30 and 45 come from source columns
    // near 12, 37 and 56: the transparent, black and half-alpha red parts.
    ASSERT_EQ(b.Width(), 48);
    EXPECT_EQ(b.Pixel(10, 10) >> 24, 0u);     // alpha 0
    EXPECT_EQ(b.Pixel(30, 10), 0xFF000000u);  // opaque black is kept
    EXPECT_EQ(b.Pixel(45, 10), 0xFFFF0000u);  // alpha 128 counts as opaque
}

TEST_F(MetafileIconWriters, IconSizeOutsideOneTo256Raises)
{
    TBitmap32 picture = TestPicture(8, 8, false);
    for (auto [w, h] : {std::pair{0, 0}, {-1, 16}, {16, 0}, {257, 257}}) {
        TMemoryStream stream;
        EXPECT_THROW(SaveBitmapAsIcon(stream, picture, w, h), ERasterError) << w << "x" << h;
        // A refused size writes nothing, so the stream stays empty.
        EXPECT_EQ(stream.Size(), 0);
    }
    TMemoryStream stream;
    SaveBitmapAsIcon(stream, picture, 256, 256);
    // Byte 6 is the width of the first directory entry, right after the six-byte header.
    EXPECT_EQ(stream.Bytes()[6], 0);  // 256 is written as 0 in the directory
}

TEST_F(MetafileIconWriters, NeitherFormatReads)
{
    TBitmap32 picture = TestPicture(8, 8, false);
    for (const char* name : {"x.emf", "x.ico"}) {
        IconWidth = IconHeight = 16;
        Save(name, picture);
        TdtpImageFiler filer;
        filer.SetFileName((FFolder / name).string());
        TBitmap32 loaded;
        try {
            // Both formats write but cannot load, so Load must throw this message. Reaching
            // ADD_FAILURE means Load returned.
            filer.Load(&loaded);
            ADD_FAILURE() << name;
        } catch (const ERasterError& e) {
            EXPECT_STREQ(e.what(), "Loading from stream is not implemented");
        }
    }
    // Reset so the 16 x 16 size does not carry into other tests.
    IconWidth = IconHeight = 0;
}

}  // namespace
