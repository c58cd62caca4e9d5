// Texts that a few kilobytes of project make enormous: a stored glyph of thousands of points repeated over a
// long text, and a thick outline over many points. Each is laid out and painted at two zooms; the process's
// peak resident size may grow by far less than the gigabytes the raw work would take.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "engine/dtpPage.h"
#include "tests/PeakMemory.h"
#include "tests/engine/shapes/PolygonTextTestSupport.h"

namespace {

using peak_memory::PeakResidentKiB;
using peak_memory::ResetPeak;

// A glyph whose one contour is a circle of `points` points in the em box.
fonttest::GlyphSpec RoundGlyph(char16_t ch, int points)
{
    fonttest::GlyphSpec glyph{ch, 1000, 800, true, {{}}};
    for (int i = 0; i < points; ++i) {
        const double a = 2 * M_PI * i / points;
        glyph.Lines[0].push_back(fonttest::Units(500 + 400 * std::cos(a), -450 + 400 * std::sin(a)));
    }
    return glyph;
}

class HostileTextTest : public polytext::PolygonTextFixture {
protected:
    void LoadHeavyFont(int points)
    {
        fonttest::FontSpec font;
        font.Name = "Heavy";
        font.Glyphs = {RoundGlyph(u'A', points)};
        fonttest::Load(document.FontManager(), fonttest::FontsDat({font}));
    }

    // Paints the 100 mm page at 2 and 8 pixels per mm; the peak growth in KiB.
    int64_t PaintTwice()
    {
        ResetPeak();
        const int64_t before = PeakResidentKiB();
        TdtpPage& page = *document.CurrentPage();
        for (const float scale : {2.0f, 8.0f}) {
            const int size = static_cast<int>(100 * scale);
            TBitmap32 bitmap(size, size);
            TdtpRenderInfo info;
            info.Device = dtScreen;
            info.Scale = scale;
            page.Paint(bitmap, {0, 0, 100, 100}, true, info);
        }
        return PeakResidentKiB() - before;
    }
};

TEST_F(HostileTextTest, StoredGlyphsBeyondAnyRealFaceAreRefused)
{
    fonttest::FontSpec font;
    font.Name = "Heavy";
    font.Glyphs = {RoundGlyph(u'A', 20000)};
    TdtpFontManager manager;
    EXPECT_THROW(fonttest::Load(manager, fonttest::FontsDat({font})), EFormatError);
    EXPECT_EQ(manager.Count(), 0);
}

TEST_F(HostileTextTest, AHeavyGlyphRepeatedOverALongTextDrawsNothing)
{
    // 4000 points a glyph, 20000 glyphs: 80 million points if each were copied.
    ResetPeak();
    const int64_t before = PeakResidentKiB();
    LoadHeavyFont(4000);
    auto* text = Add<TdtpPolygonText>(std::u16string(20000, u'A'), 5, "Heavy");
    text->SetDocBounds(0, 0, 100, 20);
    EXPECT_EQ(polytext::PointCount(text->GlyphPolygon()), 0);
    const int64_t grown = std::max(PeakResidentKiB() - before, PaintTwice());
    EXPECT_LT(grown, 256 * 1024) << "the peak grew by " << grown << " KiB";

    // The same glyph in a text of real length still draws.
    auto* shorter = Add<TdtpPolygonText>(u"AAAA", 5, "Heavy");
    EXPECT_GE(polytext::PointCount(shorter->GlyphPolygon()), 4 * 4000);
}

TEST_F(HostileTextTest, AThickOutlineOverManyPointsPaintsWithinBounds)
{
    // Every row of the widened outline meets thousands of crossings.
    LoadHeavyFont(500);
    auto* text = Add<TdtpPolygonText>(u"AAAAAAAA", 10, "Heavy");
    text->SetDocBounds(10, 10, 80, 80);
    text->SetUseOutline(true);
    text->SetOutlineWidth(1000);
    const int64_t grown = PaintTwice();
    EXPECT_LT(grown, 256 * 1024) << "the peak grew by " << grown << " KiB";
}

}  // namespace
