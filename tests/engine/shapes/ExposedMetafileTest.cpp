// The clip-art metafile shape: our own metafile writers' files play back pixel for pixel, the pen and brush
// overrides recolour what the file selects, the XML form with its defaults, and the size a new shape takes.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/Units.h"
#include "engine/shapes/dtpExposedMetafile.h"
#include "imaging/XmlBitmaps.h"
#include "imaging/dtpRasterEMF.h"
#include "platform/Streams.h"
#include "platform/XmlHelper.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A small EMF built record by record: 96 pixels per inch, MM_TEXT, w x h pixels.
class TEmfBuilder {
public:
    // Record appends records to a body and Data wraps that body in a header and a closing record,
    // so Data is called after the last Record and can be called more than once.
    TEmfBuilder(int w, int h) : FWidth(w), FHeight(h) {}
    TEmfBuilder& Record(uint32_t type, std::initializer_list<uint32_t> words)
    {
        // Each record is its type, its size in bytes, then its words, all little-endian: a record
        // of 4 words takes 8 + 16 = 24 bytes. FCount counts records for the header.
        Put(type);
        Put(static_cast<uint32_t>(8 + 4 * words.size()));
        for (uint32_t w : words) Put(w);
        ++FCount;
        return *this;
    }
    Bytes Data() const
    {
        Bytes out;
        auto put = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        // The frame is in hundredths of a millimetre at 96 pixels per inch: 100 pixels give 100 *
        // 2540 / 96 = 2645.8, rounded to 2646.
        const uint32_t frameW = static_cast<uint32_t>(std::lround(FWidth * 2540.0 / 96));
        const uint32_t frameH = static_cast<uint32_t>(std::lround(FHeight * 2540.0 / 96));
        // Total size: a 108-byte header (14 words, the handle word, then 12 more words) plus the
        // body plus the 20-byte closing record.
        const uint32_t total = static_cast<uint32_t>(108 + FBody.size() + 20);
        // Bounds are inclusive, hence width - 1. The record count adds the header and the closing
        // record to FCount.
        for (uint32_t v : {1u, 108u, 0u, 0u, uint32_t(FWidth - 1), uint32_t(FHeight - 1), 0u, 0u, frameW - 1,
                           frameH - 1, 0x464D4520u, 0x10000u, total, uint32_t(FCount + 2)})
            put(v);
        put(16);  // 16 handles, reserved 0
        for (uint32_t v : {0u, 0u, 0u, 960u, 960u, 254u, 254u, 0u, 0u, 0u, 254000u, 254000u}) put(v);
        out.insert(out.end(), FBody.begin(), FBody.end());
        // The closing record is 5 words, the 20 bytes counted in total.
        for (uint32_t v : {14u, 20u, 0u, 16u, 20u}) put(v);
        return out;
    }

private:
    void Put(uint32_t v)
    {
        // Least significant byte first, like put in Data.
        for (int i = 0; i < 4; ++i) FBody.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    int FWidth, FHeight, FCount = 0;
    Bytes FBody;
};

constexpr uint32_t kCreateBrush = 39, kCreatePen = 38, kSelect = 37, kRectangle = 43, kEllipse = 42;

// Two rectangles and an ellipse, each filled with a brush the file selects itself and outlined with its pen.
Bytes ClipArt()
{
    // The picture is 100 by 50 pixels. Objects 1 to 3 are brushes and 4 is the pen, each selected
    // by that index. Colours are in blue-green-red order, so 0xC80000 renders as 0xFF0000C8.
    TEmfBuilder b(100, 50);
    b.Record(kCreateBrush, {1, 0, 0x00C800, 0})     // green
        .Record(kCreateBrush, {2, 0, 0xC80000, 0})  // blue
        .Record(kCreateBrush, {3, 2, 0x000000, 5})  // black diagonal cross hatch
        .Record(kCreatePen, {4, 0, 3, 0, 0x000000})
        .Record(kSelect, {4})
        .Record(kSelect, {1})
        .Record(kRectangle, {5, 5, 45, 45})
        .Record(kSelect, {2})
        .Record(kEllipse, {50, 5, 95, 25})
        .Record(kSelect, {3})
        .Record(kRectangle, {50, 30, 95, 45});
    return b.Data();
}

class ExposedMetafileTest : public testing::Test {
protected:
    static void SetUpTestSuite() { InitializeUnits(); }

    void SetUp() override
    {
        // The folder is named by process id, created in SetUp and removed in TearDown, so each
        // test starts with it empty.
        FDir = fs::temp_directory_path() / ("sc_exposed_metafile_" + std::to_string(::getpid()));
        fs::create_directories(FDir);
    }
    void TearDown() override { fs::remove_all(FDir); }

    std::string WriteFile(const std::string& name, const Bytes& bytes)
    {
        const fs::path path = FDir / name;
        // The temporary stream closes at the end of the statement, so the file is complete by the
        // time its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    fs::path FDir;
};

TBitmap32 RandomOpaque(int w, int h, unsigned seed)
{
    TBitmap32 b(w, h);
    // A fixed seed repeats the same pixels on each run. Alpha is forced to 0xFF so that exact
    // comparison with playback is meaningful.
    std::mt19937 random(seed);
    for (TColor32& p : b.Pixels()) p = 0xFF000000u | (random() & 0xFFFFFFu);
    return b;
}

Bytes Written(void (*save)(TStream&, const TBitmap32&), const TBitmap32& picture)
{
    TMemoryStream stream;
    save(stream, picture);
    // The stream is rewound so that ReadRemaining returns everything save wrote.
    stream.SetPosition(0);
    return stream.ReadRemaining();
}

TEST_F(ExposedMetafileTest, OurWritersFilesPlayBackPixelForPixel)
{
    // The sizes include a single pixel and a three-row strip as edge cases. The seed w * 1000 + h
    // differs for each size.
    for (const auto& [w, h] : {std::pair{37, 23}, std::pair{1, 1}, std::pair{64, 3}, std::pair{590, 295}}) {
        const TBitmap32 picture = RandomOpaque(w, h, static_cast<unsigned>(w * 1000 + h));
        for (const bool enhanced : {true, false}) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + (enhanced ? " EMF" : " WMF"));
            // Each picture is written both as EMF and as WMF, and read back as a TMetafile.
            const TMetafile metafile(Written(enhanced ? SaveGraphicAsEmf : SaveGraphicAsWmf, picture));
            EXPECT_NEAR(metafile.Width(), w, 0.05);
            EXPECT_NEAR(metafile.Height(), h, 0.05);
            TBitmap32 played(w, h);
            // The target is cleared to 0, which no opaque pixel equals, so any pixel that playback
            // misses counts as a difference.
            std::fill_n(played.Bits(), played.PixelCount(), 0u);
            PlayMetafile(metafile, played, {0, 0, w, h});
            int differ = 0;
            for (int64_t i = 0; i < picture.PixelCount(); ++i)
                differ += played.Bits()[i] != picture.Bits()[i];
            EXPECT_EQ(differ, 0);
        }
    }
}

TEST_F(ExposedMetafileTest, LoadingSizesAnEmptyShapeAt150DotsPerInch)
{
    const TBitmap32 picture = RandomOpaque(590, 295, 1);
    const std::string emf = WriteFile("picture.emf", Written(SaveGraphicAsEmf, picture));
    TdtpExposedMetafile shape;
    shape.Image().LoadFromFile(emf);
    // 590 pixels at 150 dpi: 590 / 150 * 25.4 = 99.907 mm, within 0.02 of 99.9.
    EXPECT_NEAR(shape.DocWidth(), 99.9, 0.02);
    EXPECT_NEAR(shape.DocHeight(), 49.95, 0.02);
    EXPECT_TRUE(shape.PreserveAspect());

    // A placeable WMF sizes the same way.
    TdtpExposedMetafile fromWmf;
    fromWmf.Image().LoadFromFile(WriteFile("picture.wmf", Written(SaveGraphicAsWmf, picture)));
    EXPECT_NEAR(fromWmf.DocWidth(), 99.9, 0.02);

    // A sized shape keeps its size.
    TdtpExposedMetafile sized;
    // A box set before loading keeps its size, and the aspect stays unlocked.
    sized.SetDocBounds(0, 0, 30, 70);
    sized.Image().LoadFromFile(emf);
    EXPECT_FLOAT_EQ(sized.DocWidth(), 30);
    EXPECT_FLOAT_EQ(sized.DocHeight(), 70);
    EXPECT_FALSE(sized.PreserveAspect());

    // A broken file sizes nothing and draws nothing.
    Bytes broken = Written(SaveGraphicAsEmf, picture);
    // Cutting the last 30 bytes leaves a file that gives the shape no size.
    broken.resize(broken.size() - 30);
    TdtpExposedMetafile bad;
    bad.Image().LoadFromFile(WriteFile("broken.emf", broken));
    EXPECT_EQ(bad.DocWidth(), 0);
    bad.SetDocBounds(0, 0, 20, 10);
    const auto bitmap = bad.RenderToBitmap(40, 20, dtScreen, 0);
    ASSERT_TRUE(bitmap);
    // Every pixel with alpha 0 means nothing was drawn.
    for (TColor32 p : bitmap->Pixels()) ASSERT_EQ(p >> 24, 0u);
}

// The shape rendered at one pixel per picture pixel.
std::unique_ptr<TBitmap32> Render(TdtpExposedMetafile& shape)
{
    // 100 by 50 matches the 100 by 50 pixels ClipArt builds.
    return shape.RenderToBitmap(100, 50, dtScreen, 0);
}

TEST_F(ExposedMetafileTest, OverrideBrushFillsEveryAreaWithItsBrush)
{
    TdtpExposedMetafile shape;
    shape.Image().LoadFromFile(WriteFile("art.emf", ClipArt()));
    ASSERT_GT(shape.DocWidth(), 0);
    // With no override the picture looks as in its file.
    const auto plain = Render(shape);
    ASSERT_TRUE(plain);
    auto at = [](const TBitmap32& b, int x, int y) { return b.Bits()[y * b.Width() + x]; };
    // (25, 25) lies inside the green rectangle, (72, 15) inside the ellipse, and (5, 25) on the
    // first rectangle's left edge, under the 3-pixel pen.
    EXPECT_EQ(at(*plain, 25, 25), 0xFF00C800u);
    EXPECT_EQ(at(*plain, 72, 15), 0xFF0000C8u);
    EXPECT_EQ(at(*plain, 5, 25), 0xFF000000u);

    TMetafileBrush red;
    red.Color = RGB(255, 0, 0);
    shape.SetBrush(red);
    shape.SetOverrideBrush(true);
    const auto recoloured = Render(shape);
    ASSERT_TRUE(recoloured);
    // Every pixel the file filled is red now, hatched area included; the outlines keep the file's pen.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) {
            const TColor32 before = at(*plain, x, y), after = at(*recoloured, x, y);
            // Untouched pixels must stay transparent. Any non-black pixel was a fill and must turn
            // red. Black pixels inside the third rectangle's interior (52 < x < 93, 32 < y < 43)
            // are hatch lines and turn red too; other black pixels are outlines and aren't
            // checked.
            if (before == 0) {
                ASSERT_EQ(after >> 24, 0u) << x << "," << y;
            } else if (before != 0xFF000000u || (x > 52 && x < 93 && y > 32 && y < 43)) {
                ASSERT_EQ(after, 0xFFFF0000u) << x << "," << y;
            }
        }
    EXPECT_EQ(at(*recoloured, 5, 25), 0xFF000000u);

    // The pen too: the 3-pixel black outline becomes the one-pixel blue one.
    TMetafilePen blue;
    blue.Color = RGB(0, 0, 255);
    shape.SetPen(blue);
    shape.SetOverridePen(true);
    const auto both = Render(shape);
    EXPECT_EQ(at(*both, 5, 25), 0xFF0000FFu);
    // With the thinner pen, (6, 25), which the 3-pixel pen had covered, now shows the red fill.
    EXPECT_EQ(at(*both, 6, 25), 0xFFFF0000u);
}

TEST_F(ExposedMetafileTest, XmlKeepsOverridesAndReadsDefaults)
{
    TdtpExposedMetafile shape;
    shape.Image().LoadFromFile(WriteFile("art.emf", ClipArt()));
    TMetafilePen pen;
    pen.Color = RGB(10, 20, 30);
    pen.Mode = TPenMode::pmXor;
    pen.Style = TPenStyle::psDash;
    pen.Width = 7;
    shape.SetPen(pen);
    shape.SetOverridePen(true);
    TMetafileBrush brush;
    brush.Color = RGB(200, 100, 0);
    brush.Style = TBrushStyle::bsCross;
    auto pattern = std::make_shared<TBitmap32>(RandomOpaque(8, 8, 3));
    brush.Bitmap = pattern;
    shape.SetBrush(brush);
    shape.SetOverrideBrush(true);

    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("Shape");
    shape.SaveToXml(node);
    std::vector<std::string> order;
    for (pugi::xml_node child : node.children()) order.push_back(child.name());
    // pos returns a child's index, or order.size() when the child is absent, so the last
    // comparison shows that BrushBitmap was written.
    const auto pos = [&](const char* name) {
        return std::find(order.begin(), order.end(), name) - order.begin();
    };
    EXPECT_LT(pos("Image"), pos("OverridePen"));
    EXPECT_LT(pos("OverridePen"), pos("Pen"));
    EXPECT_LT(pos("Pen"), pos("OverrideBrush"));
    EXPECT_LT(pos("OverrideBrush"), pos("Brush"));
    EXPECT_LT(pos("Brush"), pos("BrushBitmap"));
    EXPECT_LT(pos("BrushBitmap"), static_cast<std::ptrdiff_t>(order.size()));
    // Values are written as text: the colour in hex behind a "$", the enumerations as numbers.
    EXPECT_STREQ(node.child("Pen").child_value("Color"), "$001E140A");
    EXPECT_STREQ(node.child("Pen").child_value("Mode"), "14");
    EXPECT_STREQ(node.child("Pen").child_value("Style"), "1");
    EXPECT_STREQ(node.child("Pen").child_value("Width"), "7");
    EXPECT_STREQ(node.child("Brush").child_value("Style"), "6");

    TdtpExposedMetafile copy;
    copy.LoadFromXml(node);
    EXPECT_TRUE(copy.OverridePen());
    EXPECT_EQ(copy.Pen().Color, pen.Color);
    EXPECT_EQ(copy.Pen().Mode, TPenMode::pmXor);
    EXPECT_EQ(copy.Pen().Style, TPenStyle::psDash);
    EXPECT_EQ(copy.Pen().Width, 7);
    EXPECT_TRUE(copy.OverrideBrush());
    EXPECT_EQ(copy.Brush().Color, brush.Color);
    EXPECT_EQ(copy.Brush().Style, TBrushStyle::bsCross);
    ASSERT_TRUE(copy.Brush().Bitmap);
    // The brush pattern must come back pixel for pixel.
    EXPECT_TRUE(std::equal(pattern->Pixels().begin(), pattern->Pixels().end(),
                           copy.Brush().Bitmap->Pixels().begin()));
    // The picture came along.
    const auto rendered = copy.RenderToBitmap(100, 50, dtScreen, 0);
    ASSERT_TRUE(rendered);
    // An opaque pixel inside the green rectangle shows the metafile came back with the XML.
    EXPECT_EQ(rendered->Bits()[25 * 100 + 25] >> 24, 0xFFu);
}

TEST_F(ExposedMetafileTest, XmlDefaultsAndIgnoredElements)
{
    struct Case {
        const char* xml;
        TMetafilePen pen;
        bool overridePen;
        TMetafileBrush brush;
        bool overrideBrush;
    };
    // Default-constructed pen and brush give the values that cases without an override expect.
    TMetafilePen defaultPen;  // black, copy, solid, 1
    TMetafileBrush white;
    TMetafilePen red;
    red.Color = RGB(255, 0, 0);
    red.Width = 5;
    TMetafilePen bare;  // "Pen" without children
    bare.Color = MakeTColor(0);
    TMetafileBrush missing;
    missing.Color = MakeTColor(0xFFFFFF);
    const Case cases[] = {
        // A "Pen" element is ignored while "OverridePen" is False.
        {"<S><OverridePen>False</OverridePen><Pen><Color>$000000FF</Color><Width>5</Width></Pen></S>",
         defaultPen, false, white, false},
        {"<S><OverridePen>True</OverridePen><Pen><Color>$000000FF</Color><Width>5</Width></Pen></S>", red,
         true, white, false},
        // A missing "Pen" reads as colour 0, copy, solid, width 1.
        {"<S><OverridePen>True</OverridePen></S>", bare, true, white, false},
        {"<S><OverridePen>True</OverridePen><Pen/></S>", bare, true, white, false},
        // Values out of range read as the defaults; widths are held to a usable range.
        {"<S><OverridePen>True</OverridePen><Pen><Mode>99</Mode><Style>-3</Style><Width>99999999</Width></"
         "Pen>"
         "</S>",
         TMetafilePen{MakeTColor(0), TPenMode::pmCopy, TPenStyle::psSolid, 10000}, true, white, false},
        {"<S><OverrideBrush>True</OverrideBrush></S>", defaultPen, false, missing, true},
        {"<S><OverrideBrush>True</OverrideBrush><Brush><Style>42</Style></Brush><BrushBitmap>junk</"
         "BrushBitmap>"
         "</S>",
         defaultPen, false, missing, true},
    };
    // Each case parses a fresh shape from its string. No case yields a brush bitmap, not even the
    // one with "junk" in BrushBitmap.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(c.xml));
        TdtpExposedMetafile shape;
        shape.LoadFromXml(doc.first_child());
        EXPECT_EQ(shape.OverridePen(), c.overridePen);
        EXPECT_EQ(shape.Pen().Color, c.pen.Color);
        EXPECT_EQ(shape.Pen().Mode, c.pen.Mode);
        EXPECT_EQ(shape.Pen().Style, c.pen.Style);
        EXPECT_EQ(shape.Pen().Width, c.pen.Width);
        EXPECT_EQ(shape.OverrideBrush(), c.overrideBrush);
        EXPECT_EQ(shape.Brush().Color, c.brush.Color);
        EXPECT_EQ(shape.Brush().Style, c.brush.Style);
        EXPECT_FALSE(shape.Brush().Bitmap);
    }
}

TEST_F(ExposedMetafileTest, IsRegisteredAndComesBackFromXml)
{
    auto shape = std::make_unique<TdtpExposedMetafile>();
    shape->Image().LoadFromFile(WriteFile("art.emf", ClipArt()));
    shape->SetOverrideBrush(true);
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("Shape");
    shape->SaveToXml(node);
    // CreateFromXml builds the shape from the node alone, so the class name shows
    // TdtpExposedMetafile is registered for it.
    const auto made = TdtpShape::CreateFromXml(node);
    ASSERT_TRUE(made);
    EXPECT_STREQ(made->ClassName(), "TdtpExposedMetafile");
    EXPECT_TRUE(static_cast<TdtpExposedMetafile&>(*made).OverrideBrush());
}

}  // namespace
