// Texts that a few kilobytes of project make enormous: a stored glyph of thousands of points repeated over a
// long text, a thick outline over many points, a plain text far longer than any page, and accents stacked
// by the thousand. Each is laid out and painted at two zooms; the process's peak resident size may grow by
// far less than the gigabytes the raw work would take, and the paints' work stays bounded.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "engine/dtpPage.h"
#include "engine/shapes/dtpTextShape.h"
#include "platform/TextFace.h"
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

    // Paints the 100 mm page at 2 and 8 pixels per mm; the peak growth in KiB. Work is the most units of
    // work either paint took, and Inked whether the last paint drew anything.
    int64_t PaintTwice()
    {
        ResetPeak();
        const int64_t before = PeakResidentKiB();
        TdtpPage& page = *document.CurrentPage();
        Work = 0;
        for (const float scale : {2.0f, 8.0f}) {
            const int size = static_cast<int>(100 * scale);
            TBitmap32 bitmap(size, size);
            TdtpRenderInfo info;
            info.Device = dtScreen;
            info.Scale = scale;
            page.Paint(bitmap, {0, 0, 100, 100}, true, info);
            Work = std::max(Work, info.Work->Taken());
            // The same page with its shapes hidden shows what is not theirs (the sheet, the margins).
            TBitmap32 bare(size, size);
            for (int i = 0; i < page.ShapeCount(); ++i) page.GetShape(i)->SetVisible(false);
            page.Paint(bare, {0, 0, 100, 100}, true, TdtpRenderInfo{dtScreen, 0, scale});
            for (int i = 0; i < page.ShapeCount(); ++i) page.GetShape(i)->SetVisible(true);
            Inked = false;
            for (int y = 0; y < size && !Inked; ++y)
                for (int x = 0; x < size && !Inked; ++x) Inked = bitmap.Pixel(x, y) != bare.Pixel(x, y);
        }
        return PeakResidentKiB() - before;
    }

    // The messages the document tells after its paints, as the view tells them.
    std::vector<std::string> Told()
    {
        std::vector<std::string> told;
        document.OnShowMessage = [&](TdtpDocument*, const std::string& text) { told.push_back(text); };
        document.TellBrokenFiles();
        document.OnShowMessage = nullptr;
        return told;
    }

    int64_t Work = 0;
    bool Inked = false;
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

// A plain text in a face of the system's: one line far longer than the page, or accents without advance
// stacked on one letter.
TdtpTextShape* AddPlainText(TdtpDocument& document, const std::u16string& text)
{
    auto owned = std::make_unique<TdtpTextShape>();
    TdtpTextShape* shape = owned.get();
    shape->SetFontName("Arial");
    shape->SetFontHeight(5);
    shape->SetText(text);
    shape->SetDocLeft(2);
    shape->SetDocTop(2);
    document.AddShape(std::move(owned));
    document.ClearUndo();
    return shape;
}

TEST_F(HostileTextTest, APlainLineFarLongerThanThePageLaysOutOnlyWhatThePageShows)
{
    // 100,000 characters on one line: 200 m of text, of which the page shows 100 mm.
    AddPlainText(document, std::u16string(100000, u'W'));
    const int64_t grown = PaintTwice();
    EXPECT_LT(grown, 64 * 1024) << "the peak grew by " << grown << " KiB";
    EXPECT_TRUE(Inked);
    // The page shows about 20 of the glyphs at 5 mm; laying out every one would take millions of points.
    EXPECT_GT(Work, 0);
    EXPECT_LT(Work, 20000);
    EXPECT_TRUE(Told().empty());
}

TEST_F(HostileTextTest, AccentsStackedBeyondThePointCapDrawNothingAndAreToldOnce)
{
    TTextFace* face = TTextFace::Find("Arial", false, false);
    ASSERT_NE(face, nullptr);
    // A combining accent has no advance: every one lands on the same letter, and each one meets the clip.
    ASSERT_EQ(face->TextExtent(u"\u0301", 100).cx, 0);
    std::u16string text = u"A";
    text.append(200000, u'\u0301');
    AddPlainText(document, text);
    const int64_t grown = PaintTwice();
    EXPECT_LT(grown, 128 * 1024) << "the peak grew by " << grown << " KiB";
    EXPECT_FALSE(Inked);
    // The layout stops at the first glyph past the cap.
    EXPECT_LT(Work, kMaxLayoutPoints + 1000);
    const std::vector<std::string> told = Told();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], kTextTooLargeMessage);
    // A second look tells nothing new.
    PaintTwice();
    EXPECT_TRUE(Told().empty());
}

}  // namespace
