// Polygon text on glyphs of known shape: layout, the curved and wavy bends, outline width, caret positions,
// and the round trips through XML and the clipboard.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <pugixml.hpp>

#include "engine/dtpPage.h"
#include "engine/shapes/dtpMemoShape.h"
#include "engine/shapes/dtpPolygonText.h"
#include "engine/shapes/dtpProjectiveText.h"
#include "platform/Bitmap32.h"
#include "platform/Rounding.h"
#include "platform/XmlHelper.h"
#include "tests/engine/shapes/PolygonTextTestSupport.h"

namespace {

using namespace polytext;

constexpr double kFix = 65536.0;
const double kPi = std::numbers::pi;

class PolygonTextTest : public PolygonTextFixture {};

// Each point of a, paired with the point of b at the same place.
template <class F>
void ForEachPair(const TFixedPolygon& a, const TFixedPolygon& b, F f)
{
    ASSERT_EQ(a.LineCount(), b.LineCount());
    for (size_t i = 0; i < a.Lines.size(); ++i) {
        ASSERT_EQ(a.Lines[i].size(), b.Lines[i].size());
        for (size_t j = 0; j < a.Lines[i].size(); ++j) f(a.Lines[i][j], b.Lines[i][j]);
    }
}

TEST_F(PolygonTextTest, StraightTextLaysGlyphsOnOneBaselineFromTheTop)
{
    // Two glyphs at 10 mm per em: A (6 mm square, advance 10 mm), then B (5 mm square).
    auto* text = Add<TdtpOutLineText>(u"AB", 10);
    EXPECT_FALSE(text->Normalize());
    EXPECT_NEAR(text->TextWidth(), 18, 1e-9);
    EXPECT_NEAR(text->TextHeight(), 11.17, 1e-9);
    // AutoSize: the box is the text.
    EXPECT_NEAR(text->DocWidth(), 18, 1e-4);
    EXPECT_NEAR(text->DocHeight(), 11.17, 1e-4);
    ASSERT_EQ(text->Placements().size(), 2u);
    EXPECT_EQ(text->Placements()[1].Left, 10 * 65536);
    // The square of A stands on the baseline at 9.05 mm.
    const TdtpGlyphPlacement& a = text->Placements()[0];
    const auto& square = text->GlyphPolygon().Lines[static_cast<size_t>(a.FirstLine)];
    ASSERT_EQ(square.size(), 4u);
    EXPECT_EQ(square[0], (TFixedPoint{0, RoundToInt(9.05 * kFix)}));
    EXPECT_EQ(square[2], (TFixedPoint{6 * 65536, RoundToInt(3.05 * kFix)}));
}

TEST_F(PolygonTextTest, CurvedArchPutsEveryPointAtRadiusMinusHeight)
{
    // Ten glyphs of advance 10 mm: a 100 mm text, bent over 180 degrees.
    auto* text = Add<TTransformProbe<TdtpCurvedText>>(u"AAAAAAAAAA", 10);
    text->SetTransformMethod(0);
    text->SetCurveAngle(90);
    ASSERT_EQ(text->W, 100 * 65536);
    const double radius = 100 * 180 / (180 * kPi);
    EXPECT_NEAR(radius, 31.83, 0.005);
    int checked = 0;
    ForEachPair(text->Before, text->After, [&](TFixedPoint before, TFixedPoint after) {
        const double x = (before.X - text->W / 2) / kFix, y = (before.Y - text->H) / kFix;
        // y is negative above the text's bottom: letters point away from the centre.
        EXPECT_NEAR(std::hypot(after.X, after.Y) / kFix, radius - y, 1e-4);
        // Arc length along the circle equals the distance along the straight text.
        EXPECT_NEAR(std::atan2(after.X, -after.Y) * radius, x, 1e-4);
        ++checked;
    });
    EXPECT_GT(checked, 40 * 4);  // subdivided into pieces of about 1 mm
    // Normalized back to the origin; the box is what the bend covers.
    int32_t minX = INT32_MAX, minY = INT32_MAX;
    for (const auto& line : text->GlyphPolygon().Lines)
        for (const TFixedPoint p : line) minX = std::min(minX, p.X), minY = std::min(minY, p.Y);
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(minY, 0);
    EXPECT_NEAR(text->DocWidth(), text->TextWidth(), 1e-4);
}

TEST_F(PolygonTextTest, CurvedBowlPutsEveryPointAtRadiusPlusHeightBelowTheCentre)
{
    auto* text = Add<TTransformProbe<TdtpCurvedText>>(u"AAAAAAAAAA", 10);
    text->SetTransformMethod(0);
    text->SetCurveAngle(-90);
    const double radius = 100 * 180 / (180 * kPi);
    ForEachPair(text->Before, text->After, [&](TFixedPoint before, TFixedPoint after) {
        const double x = (before.X - text->W / 2) / kFix, y = before.Y / kFix;
        EXPECT_NEAR(std::hypot(after.X, after.Y) / kFix, radius + y, 1e-4);
        EXPECT_NEAR(std::atan2(after.X, after.Y) * radius, x, 1e-4);
        EXPECT_GE(after.Y, 0);  // the text's two ends lie on the horizontal through the centre
    });
}

TEST_F(PolygonTextTest, RigidGlyphsKeepTheirShapeWithTheAnchorOnTheCircle)
{
    for (const float angle : {60.0f, -45.0f}) {
        auto* text = Add<TTransformProbe<TdtpCurvedText>>(u"ABAB", 10);
        text->SetTransformMethod(1);
        text->SetCurveAngle(angle);
        const double width = text->W / kFix;
        const double radius = width * 180 / (2 * angle * kPi);  // signed
        const double anchorY = text->H * (angle > 0 ? 0.7 : 0.3) / kFix;
        for (const TdtpGlyphPlacement& p : text->Placements()) {
            const auto& before = text->Before.Lines[static_cast<size_t>(p.FirstLine)];
            const auto& after = text->After.Lines[static_cast<size_t>(p.FirstLine)];
            // Each edge of the square cut into six pieces (new curved texts subdivide).
            ASSERT_EQ(before.size(), after.size());
            const size_t n = before.size(), far = n / 2;
            ASSERT_GE(n, 4u);
            // Distances between the points keep their lengths.
            for (size_t i = 0; i < n; ++i)
                for (size_t j = i + 1; j < n; ++j)
                    EXPECT_NEAR(std::hypot(after[i].X - after[j].X, after[i].Y - after[j].Y) / kFix,
                                std::hypot(before[i].X - before[j].X, before[i].Y - before[j].Y) / kFix,
                                2e-4);
            // The rigid motion that carries the glyph also carries its anchor onto the circle.
            const double turn = std::atan2(after[far].Y - after[0].Y, after[far].X - after[0].X) -
                                std::atan2(before[far].Y - before[0].Y, before[far].X - before[0].X);
            const double ax = (p.Left + p.Right) / 2 / kFix - before[0].X / kFix;
            const double ay = anchorY - before[0].Y / kFix;
            const double px = after[0].X / kFix + std::cos(turn) * ax - std::sin(turn) * ay;
            const double py = after[0].Y / kFix + std::sin(turn) * ax + std::cos(turn) * ay;
            EXPECT_NEAR(std::hypot(px, py), std::fabs(radius), 1e-3) << angle;
            // Arches stand on top of the circle, bowls hang below it.
            EXPECT_EQ(py<0, angle> 0);
        }
    }
}

TEST_F(PolygonTextTest, CurveAngleZeroLeavesTheTextStraight)
{
    auto* text = Add<TTransformProbe<TdtpCurvedText>>(u"ABAB", 10);
    text->SetTransformMethod(0);
    EXPECT_EQ(text->After.Lines, text->Before.Lines);
    // Normalized: the box is the glyphs' bounds, A at 0 .. 6 mm to the second B at 28 .. 33 mm.
    EXPECT_NEAR(text->DocWidth(), 33, 1e-4);
    EXPECT_NEAR(text->DocHeight(), 6, 1e-4);
}

TEST_F(PolygonTextTest, TransformMethodSwitchesSubdivision)
{
    auto* text = Add<TdtpCurvedText>(u"AB", 10);
    EXPECT_EQ(text->TransformMethod(), 1);
    text->SetTransformMethod(0);
    EXPECT_TRUE(text->Subdivide());
    const int subdivided = PointCount(text->GlyphPolygon());
    text->SetTransformMethod(1);
    EXPECT_FALSE(text->Subdivide());
    EXPECT_EQ(PointCount(text->GlyphPolygon()), 8);
    // Edges of 6 and 5 mm cut into pieces of about 1 mm.
    EXPECT_EQ(subdivided, 4 * 6 + 4 * 5);
    document.Undo();
    EXPECT_EQ(text->TransformMethod(), 0);
    EXPECT_TRUE(text->Subdivide());
}

TEST_F(PolygonTextTest, WavesFollowTheirFormulaAndActOnlyWithLengthAndAmplitude)
{
    auto* text = Add<TTransformProbe<TdtpWavyText>>(u"AB", 10);
    EXPECT_TRUE(text->Subdivide());
    // A quarter wave of shift: at x = 0 the wave is at its crest and lifts the text by the full amplitude.
    text->WaveX().SetWaveLength(7);
    text->WaveX().SetWaveShift(1.75f);
    text->WaveX().SetAmplitude(1.5f);
    EXPECT_EQ(document.UndoCount(), 3);  // each wave value records its old value, to be undone
    int samples = 0;
    ForEachPair(text->Before, text->After, [&](TFixedPoint before, TFixedPoint after) {
        EXPECT_EQ(after.X, before.X);
        const double phase = 2 * kPi / 7 * (before.X / kFix + 1.75);
        EXPECT_EQ(after.Y, before.Y - RoundHalfEven(std::sin(phase) * 1.5 * kFix));
        if (before.X == 0) {
            EXPECT_NEAR((before.Y - after.Y) / kFix, 1.5, 1e-4);
            ++samples;
        }
    });
    EXPECT_GT(samples, 0);

    // Across the height only: y stays.
    text->WaveX().SetAmplitude(0);
    text->WaveY().SetWaveLength(4);
    text->WaveY().SetAmplitude(-0.5f);
    ForEachPair(text->Before, text->After, [&](TFixedPoint before, TFixedPoint after) {
        EXPECT_EQ(after.Y, before.Y);
        EXPECT_EQ(after.X, before.X - RoundHalfEven(std::sin(2 * kPi / 4 * (before.Y / kFix)) * -0.5 * kFix));
    });

    // No amplitude, or no length: nothing moves.
    text->WaveY().SetAmplitude(0);
    EXPECT_EQ(text->After.Lines, text->Before.Lines);
    text->WaveY().SetAmplitude(2);
    text->WaveY().SetWaveLength(0);
    EXPECT_EQ(text->After.Lines, text->Before.Lines);
}

TEST_F(PolygonTextTest, OutlineWidthIsStoredAsATenthAndUndoneInUserUnits)
{
    auto* text = Add<TdtpOutLineText>(u"A", 10);
    text->SetUseOutline(true);
    text->SetOutlineWidth(1);
    text->SetOutlineWidth(2);
    EXPECT_EQ(text->OutlineWidth(), 2.0f);
    pugi::xml_document xml;
    pugi::xml_node node = xml.append_child("Shape");
    text->SaveToXml(node);
    EXPECT_EQ(xml::ReadString(node, "OutlineWidth", ""), "0.2");
    document.Undo();
    EXPECT_EQ(text->OutlineWidth(), 1.0f);
    document.Redo();
    EXPECT_EQ(text->OutlineWidth(), 2.0f);

    // The stroke covers 0.1 mm on each side of the outline: drawn at 50 dots per mm, a row through the
    // square crosses two bands of 10 pixels.
    text->SetFontColor(RGB(0, 0, 255));
    text->SetOutlineColor(RGB(255, 0, 0));
    constexpr double scale = 50;
    text->SetTransform({scale, 0, 0, scale, 20, 20});
    TBitmap32 bitmap(static_cast<int>(10 * scale) + 40, static_cast<int>(12 * scale) + 40);
    bitmap.SetCombineMode(TCombineMode::cmMerge);
    text->PaintContent(bitmap, TdtpRenderInfo{});
    const int row = 20 + static_cast<int>(6 * scale);  // 6 mm down: the middle of the square's height
    double red = 0, blue = 0;
    for (int x = 0; x < bitmap.Width(); ++x) {
        const TColor32 p = bitmap.Pixel(x, row);
        red += RedComponent(p) * AlphaComponent(p) / (255.0 * 255.0);
        blue += BlueComponent(p) * AlphaComponent(p) / (255.0 * 255.0);
    }
    EXPECT_NEAR(red, 2 * 0.2 * scale, 1.0);
    EXPECT_NEAR(blue, 6 * scale - 0.2 * scale, 1.0);
}

TEST_F(PolygonTextTest, APaintAfterALongerTextDrawsOnlyItsOwnGlyphs)
{
    // Paints reuse the device contours of the paint before: a short text drawn after a long one (more
    // contours, further right) must come out exactly as it did before, with no glyph of the long one.
    auto* shortText = Add<TdtpOutLineText>(u"B", 10);
    auto* longText = Add<TdtpOutLineText>(u"AAAAAAAA", 10);
    constexpr double scale = 5;
    for (TdtpOutLineText* text : {shortText, longText}) text->SetTransform({scale, 0, 0, scale, 10, 10});
    auto paint = [&](TdtpOutLineText* text) {
        TBitmap32 bitmap(static_cast<int>(80 * scale) + 20, static_cast<int>(12 * scale) + 20);
        bitmap.SetCombineMode(TCombineMode::cmMerge);
        text->PaintContent(bitmap, TdtpRenderInfo{});
        return bitmap;
    };
    const TBitmap32 before = paint(shortText);
    const TBitmap32 longer = paint(longText);
    const TBitmap32 after = paint(shortText);
    int inked = 0, inkedRight = 0, differ = 0;
    for (int y = 0; y < before.Height(); ++y)
        for (int x = 0; x < before.Width(); ++x) {
            inked += AlphaComponent(before.Pixel(x, y)) != 0;
            inkedRight += x > 20 * scale && AlphaComponent(longer.Pixel(x, y)) != 0;
            differ += before.Pixel(x, y) != after.Pixel(x, y);
        }
    EXPECT_GT(inked, 5 * 5 * scale * scale / 2);
    EXPECT_GT(inkedRight, 0) << "the long text must reach where the short one has no glyph";
    EXPECT_EQ(differ, 0);
}

TEST_F(PolygonTextTest, EmptyTextHasNoOutlinesAndNoSize)
{
    auto* curved = Add<TdtpCurvedText>(u"", 10);
    curved->SetCurveAngle(45);
    EXPECT_EQ(PointCount(curved->GlyphPolygon()), 0);
    EXPECT_EQ(curved->TextWidth(), 0);
    EXPECT_EQ(curved->TextHeight(), 0);
    EXPECT_EQ(curved->DocWidth(), 0);
    EXPECT_EQ(curved->DocHeight(), 0);
    auto* wavy = Add<TdtpWavyText>(u"", 10);
    wavy->WaveX().SetWaveLength(5);
    wavy->WaveX().SetAmplitude(1);
    EXPECT_EQ(wavy->DocWidth(), 0);
    TBitmap32 bitmap(10, 10);
    curved->PaintContent(bitmap, TdtpRenderInfo{});
    EXPECT_EQ(bitmap.Pixel(5, 5), 0u);
}

TEST_F(PolygonTextTest, CaretPositionsComeFromTheStraightPlacements)
{
    auto* text = Add<TdtpCurvedText>(u"AB", 10);
    text->SetCurveAngle(80);
    text->CalcCharPositions();
    const auto& positions = text->CharPositions();
    ASSERT_EQ(positions.size(), 3u);
    // Bent outlines, straight caret: A at 0, B at A's advance, the end at B's black box.
    EXPECT_FLOAT_EQ(positions[0].X, 0);
    EXPECT_FLOAT_EQ(positions[1].X, 10);
    EXPECT_FLOAT_EQ(positions[2].X, 15);
}

TEST_F(PolygonTextTest, LineBreaksNeverShowAGlyphButKeepTheirAdvance)
{
    auto* text = Add<TdtpOutLineText>(u"A\rA", 10);
    ASSERT_EQ(text->Placements().size(), 3u);
    const TdtpGlyphPlacement& cr = text->Placements()[1];
    ASSERT_EQ(cr.LineCount, 1);
    EXPECT_TRUE(text->GlyphPolygon().Lines[static_cast<size_t>(cr.FirstLine)].empty());
    EXPECT_EQ(text->Placements()[2].Left, 15 * 65536);
}

TEST_F(PolygonTextTest, ARepaintAtTheSameTransformShowsGlyphsChangedSinceThePaintBefore)
{
    // A shape keeps its glyphs in pixels for the next paint at the same transform; every way the glyphs
    // change must reach that next paint. Each case paints, changes the shape, paints again and must match a
    // shape that had the change from the start.
    constexpr double scale = 5;
    auto paint = [&](TdtpPolygonText* text) {
        text->SetTransform({scale, 0, 0, scale, 10, 10});
        TBitmap32 bitmap(static_cast<int>(40 * scale) + 20, static_cast<int>(30 * scale) + 20);
        bitmap.SetCombineMode(TCombineMode::cmMerge);
        text->PaintContent(bitmap, TdtpRenderInfo{});
        return bitmap;
    };
    const struct {
        const char* Why;
        std::function<void(TdtpCurvedText&)> Change;
    } cases[] = {
        {"new text", [](TdtpCurvedText& t) { t.SetText(u"BA"); }},
        {"bent", [](TdtpCurvedText& t) { t.SetCurveAngle(60); }},
        {"rigid glyphs",
         [](TdtpCurvedText& t) {
             t.SetCurveAngle(60);
             t.SetTransformMethod(1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        auto* changed = Add<TdtpCurvedText>(u"AB", 10);
        const TBitmap32 first = paint(changed);
        c.Change(*changed);
        auto* fresh = Add<TdtpCurvedText>(u"AB", 10);
        c.Change(*fresh);
        const TBitmap32 expected = paint(fresh);
        const TBitmap32 again = paint(changed);
        int differ = 0, moved = 0;
        for (int y = 0; y < expected.Height(); ++y)
            for (int x = 0; x < expected.Width(); ++x) {
                differ += again.Pixel(x, y) != expected.Pixel(x, y);
                moved += first.Pixel(x, y) != expected.Pixel(x, y);
            }
        EXPECT_GT(moved, 0) << "the change must show";
        EXPECT_EQ(differ, 0);
    }
}

TEST_F(PolygonTextTest, AColourChangeDoesNotLayOutAgain)
{
    auto* text = Add<TTransformProbe<TdtpWavyText>>(u"AB", 10);
    text->WaveX().SetWaveLength(5);
    text->WaveX().SetAmplitude(1);
    const int builds = text->Calls;
    const TFixedPolygon before = text->GlyphPolygon();
    text->SetFontColor(RGB(10, 20, 30));
    text->SetOutlineColor(RGB(30, 20, 10));
    text->SetUseOutline(true);
    EXPECT_EQ(text->Calls, builds);
    EXPECT_EQ(text->GlyphPolygon().Lines, before.Lines);
}

TEST_F(PolygonTextTest, PolyMemoKeepsLinesForTheCaretButDrawsOneBaseline)
{
    auto* memo = Add<TdtpPolyMemo>(u"AB\r\nA", 10);
    EXPECT_TRUE(memo->MultiLine());
    EXPECT_FALSE(memo->WordWrap());
    ASSERT_EQ(memo->Lines().Count(), 2);
    EXPECT_EQ(memo->Lines().Strings(1), u"A");
    ASSERT_EQ(memo->SpanCount(), 2);
    EXPECT_EQ(memo->GetSpan(1)->CharPos, 5);
    // Two lines high; every glyph, the line break's included, on the one baseline.
    EXPECT_NEAR(memo->DocHeight(), 2 * 10, 1e-4);
    ASSERT_EQ(memo->Placements().size(), 5u);
    EXPECT_GT(memo->Placements()[4].Left, memo->Placements()[1].Right);
    for (int i : {2, 3}) {
        const TdtpGlyphPlacement& p = memo->Placements()[static_cast<size_t>(i)];
        for (int line = p.FirstLine; line < p.FirstLine + p.LineCount; ++line)
            EXPECT_TRUE(memo->GlyphPolygon().Lines[static_cast<size_t>(line)].empty());
    }
    // Lines changed as a list become the text; resizing re-flows instead of scaling the font.
    memo->Lines().SetText(u"A\rB\rA");
    EXPECT_EQ(memo->Text(), u"A\r\nB\r\nA");
    EXPECT_EQ(memo->SpanCount(), 3);
    memo->ResizeTo(memo->DocWidth(), 50);
    EXPECT_EQ(memo->GetFontHeight(), 10);
    // Read from a file, the lines follow the text.
    pugi::xml_document xml;
    pugi::xml_node node = xml.append_child("Shape");
    memo->SaveToXml(node);
    TdtpPolyMemo copy;
    copy.LoadFromXml(node);
    EXPECT_EQ(copy.Lines().Count(), 3);
}

// ---- Files and the clipboard ---------------------------------------------------------------------------

class PolygonTextRoundTripTest : public PolygonTextTest {
protected:
    TdtpShape* Reload(TdtpShape* shape)
    {
        pugi::xml_document xml;
        pugi::xml_node node = xml.append_child("Shape");
        shape->SaveToXml(node);
        std::unique_ptr<TdtpShape> copy = FindShapeClass(shape->ClassName()).Create();
        TdtpShape* result = copy.get();
        document.AddShape(std::move(copy));
        document.ClearUndo();
        result->LoadFromXml(node);
        result->Loaded();
        return result;
    }

    void ExpectSame(const TdtpPolygonText& a, const TdtpShape* shape)
    {
        const auto* b = dynamic_cast<const TdtpPolygonText*>(shape);
        ASSERT_NE(b, nullptr);
        EXPECT_STREQ(b->ClassName(), a.ClassName());
        EXPECT_EQ(b->GlyphPolygon().Lines, a.GlyphPolygon().Lines) << a.ClassName();
        EXPECT_NEAR(b->DocWidth(), a.DocWidth(), 1e-4);
        EXPECT_NEAR(b->DocHeight(), a.DocHeight(), 1e-4);
        EXPECT_EQ(b->UseOutline(), a.UseOutline());
        EXPECT_EQ(b->OutlineWidth(), a.OutlineWidth());
        EXPECT_EQ(b->OutlineColor(), a.OutlineColor());
        EXPECT_EQ(b->TransformMethod(), a.TransformMethod());
        EXPECT_EQ(b->Subdivide(), a.Subdivide());
    }

    std::vector<TdtpPolygonText*> Kinds()
    {
        auto* curved = Add<TdtpCurvedText>(u"ABBA", 8);
        curved->SetTransformMethod(0);
        curved->SetCurveAngle(-70);
        auto* rigid = Add<TdtpCurvedText>(u"AB", 8);
        rigid->SetCurveAngle(35);
        auto* wavy = Add<TdtpWavyText>(u"ABA", 6);
        wavy->WaveX().SetWaveLength(9);
        wavy->WaveX().SetAmplitude(1.25f);
        wavy->WaveY().SetWaveLength(3);
        wavy->WaveY().SetWaveShift(0.5f);
        wavy->WaveY().SetAmplitude(0.25f);
        auto* outline = Add<TdtpOutLineText>(u"BA", 12);
        outline->SetUseOutline(true);
        outline->SetOutlineWidth(3);
        outline->SetOutlineColor(RGB(1, 2, 3));
        auto* projective = Add<TdtpProjectiveText>(u"AF", 0);
        projective->MoveCorner(1, {45, -5});
        auto* plain = Add<TdtpPolygonText>(u"AB", 5);
        auto* memo = Add<TdtpPolyMemo>(u"AB\r\nBA", 7);
        document.ClearUndo();
        return {curved, rigid, wavy, outline, projective, plain, memo};
    }
};

TEST_F(PolygonTextRoundTripTest, XmlKeepsTheGlyphPolygonOfEveryKindWithoutUndoEntries)
{
    for (TdtpPolygonText* text : Kinds()) {
        const TdtpShape* copy = Reload(text);
        ExpectSame(*text, copy);
        EXPECT_EQ(document.UndoCount(), 0) << text->ClassName();
    }
}

TEST_F(PolygonTextRoundTripTest, ClipboardKeepsTheGlyphPolygonOfEveryKind)
{
    for (TdtpPolygonText* text : Kinds()) {
        document.ClearSelection();
        text->SetSelected(true);
        const std::string xml = document.GetSelectionXml();
        ASSERT_EQ(document.InsertSelectionXml(xml), 1);
        ASSERT_EQ(document.SelectedCount(), 1);
        TdtpShape* pasted = document.SelectedShape(0);
        ASSERT_NE(pasted, text);
        ExpectSame(*text, pasted);
    }
}

TEST_F(PolygonTextRoundTripTest, WaveElementsAreAlwaysWrittenAndMissingOnesLeaveTheWave)
{
    auto* wavy = Add<TdtpWavyText>(u"A", 6);
    pugi::xml_document xml;
    pugi::xml_node node = xml.append_child("Shape");
    wavy->SaveToXml(node);
    EXPECT_TRUE(xml::FindChild(node, "WaveX"));
    EXPECT_TRUE(xml::FindChild(node, "WaveY"));
    node.remove_child(xml::FindChild(node, "WaveY"));
    auto copy = std::make_unique<TdtpWavyText>();
    copy->WaveY().SetWaveLength(4);
    copy->LoadFromXml(node);
    EXPECT_EQ(copy->WaveY().WaveLength(), 4);
    EXPECT_EQ(copy->WaveX().WaveLength(), 0);
}

// Values that are no numbers read as the defaults; a missing curve angle keeps the current one.
TEST_F(PolygonTextRoundTripTest, NumbersThatAreNotFiniteReadAsDefaults)
{
    pugi::xml_document xml;
    pugi::xml_node node = xml.append_child("Shape");
    xml::AddString(node, "Text", "AB");
    xml::AddString(node, "CurveAngle", "NAN");
    xml::AddString(node, "OutlineWidth", "INF");
    pugi::xml_node wave = node.append_child("WaveX");
    xml::AddString(wave, "WaveLength", "INF");
    xml::AddString(wave, "Amplitude", "-INF");
    xml::AddString(node, "TransformMethod", "7000");
    auto curved = std::make_unique<TdtpCurvedText>();
    curved->SetCurveAngle(25);
    curved->LoadFromXml(node);
    EXPECT_EQ(curved->CurveAngle(), 25);
    EXPECT_EQ(curved->OutlineWidth(), 0);
    EXPECT_EQ(curved->TransformMethod(), 0);
    auto wavy = std::make_unique<TdtpWavyText>();
    wavy->LoadFromXml(node);
    EXPECT_EQ(wavy->WaveX().WaveLength(), 0);
    EXPECT_EQ(wavy->WaveX().Amplitude(), 0);
    auto* loaded = static_cast<TdtpWavyText*>(
        document.CurrentPage()->GetShape(document.CurrentPage()->AddShape(std::move(wavy))));
    loaded->Loaded();
    EXPECT_GT(PointCount(loaded->GlyphPolygon()), 0);
}

TEST(PolygonTextRegistryTest, ClassesFollowEachOtherInRegistrationOrder)
{
    InitializeUnits();
    const auto& classes = RegisteredShapeClasses();
    const auto at = [&](const char* name) {
        for (size_t i = 0; i < classes.size(); ++i)
            if (classes[i].ClassName == name) return static_cast<int>(i);
        return -1;
    };
    const int first = at("TdtpPolygonText");
    ASSERT_GE(first, 0);
    EXPECT_EQ(at("TdtpCurvedText"), first + 1);
    EXPECT_EQ(at("TdtpWavyText"), first + 2);
    EXPECT_EQ(at("TdtpOutLineText"), first + 3);
    EXPECT_EQ(at("TdtpPolyMemo"), first + 4);
    EXPECT_EQ(at("TdtpProjectiveText"), first + 5);
    // After the plain text shapes.
    EXPECT_LT(at("TdtpMemoShape"), first);
}

TEST(FixedTransformTest, RotatesAroundACentreAndTranslates)
{
    TFixedTransform t;
    EXPECT_EQ(t.Transform({3 * 65536, -2 * 65536}), (TFixedPoint{3 * 65536, -2 * 65536}));
    // A quarter turn around (1, 1): rows (cos, sin), (-sin, cos) take (2, 1) to (1, 0) with y down.
    t.Rotate(65536, 65536, std::numbers::pi / 2);
    const TFixedPoint p = t.Transform({2 * 65536, 65536});
    EXPECT_NEAR(p.X, 65536, 2);
    EXPECT_NEAR(p.Y, 0, 2);
    t.Translate(10 * 65536, 0);
    const TFixedPoint q = t.Transform({65536, 65536});
    EXPECT_NEAR(q.X, 11 * 65536, 2);
    EXPECT_NEAR(q.Y, 65536, 2);
    t.Clear();
    EXPECT_EQ(t.Transform({5, 7}), (TFixedPoint{5, 7}));
}

}  // namespace
