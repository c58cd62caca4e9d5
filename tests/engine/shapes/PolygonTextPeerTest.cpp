// Straight outline text in Liberation Sans against cairo drawing the same characters from the same font file,
// unhinted, at the same pen positions: the fill alone, and the fill with an outline stroke, large at 300 dpi
// and at 12 pt on the screen, where outlines are drawn from far fewer points than they store.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/dtpDocument.h"
#include "engine/shapes/dtpPolygonText.h"
#include "platform/Bitmap32.h"
#include "tests/engine/shapes/PolygonTextTestSupport.h"

namespace {

using namespace polytext;

constexpr double kMarginMm = 3;

void Premultiplied(TColor32 c, uint8_t out[4])
{
    const unsigned a = AlphaComponent(c);
    out[0] = static_cast<uint8_t>((RedComponent(c) * a + 127) / 255);
    out[1] = static_cast<uint8_t>((GreenComponent(c) * a + 127) / 255);
    out[2] = static_cast<uint8_t>((BlueComponent(c) * a + 127) / 255);
    out[3] = static_cast<uint8_t>(a);
}

struct TOutlineCase {
    const char* Name;
    float OutlineWidth;  // user units: a tenth of them is the stroke in mm
    float FontHeight;    // mm per em
    double DotsPerInch;
    // Of the whole picture: at 16 pixels per em edge pixels are a far larger part of it than at 300 dpi.
    double MaxMeanDifference;
};

class PolygonTextPeerTest : public PolygonTextFixture, public ::testing::WithParamInterface<TOutlineCase> {};

}  // namespace

TEST_P(PolygonTextPeerTest, StraightTextMatchesCairoDrawingTheSameGlyphs)
{
    const TOutlineCase& param = GetParam();
    const double dotsPerMm = param.DotsPerInch / 25.4;
    const float fontHeight = param.FontHeight;
    const std::u16string chars = u"Sigil&Qg@%";
    auto* text = Add<TdtpOutLineText>(chars, fontHeight, "Liberation Sans");
    ASSERT_NE(text->Font(), nullptr);
    text->SetFontColor(RGB(30, 60, 220));
    text->SetOutlineColor(RGB(200, 20, 10));
    text->SetUseOutline(param.OutlineWidth > 0);
    text->SetOutlineWidth(param.OutlineWidth);

    const double margin = kMarginMm * dotsPerMm;
    const TAffineMatrix m{dotsPerMm, 0, 0, dotsPerMm, margin, margin};
    const int width = static_cast<int>((text->DocWidth() + 2 * kMarginMm) * dotsPerMm);
    const int height = static_cast<int>((text->DocHeight() + 2 * kMarginMm) * dotsPerMm);
    text->SetTransform(m);
    TBitmap32 ours(width, height);
    ours.SetCombineMode(TCombineMode::cmMerge);
    text->PaintContent(ours, TdtpRenderInfo{});

    // The pen positions of the layout; the baseline lies at the ascent below the text's top.
    const double baseline = text->Font()->Ascent() * fontHeight / 1000.0;
    std::ostringstream glyphs;
    glyphs.precision(17);
    for (size_t i = 0; i < chars.size(); ++i)
        glyphs << (i ? "," : "") << "[" << static_cast<int>(chars[i]) << ","
               << text->Placements()[i].Left / 65536.0 * dotsPerMm + margin << ","
               << baseline * dotsPerMm + margin << "]";
    const auto output = std::filesystem::temp_directory_path() /
                        ("sc_glyphs_cairo_" + std::to_string(::getpid()) + "_" + param.Name + ".raw");
    std::ostringstream job;
    job.precision(17);
    job << "{\"width\":" << width << ",\"height\":" << height << ",\"output\":\"" << output.string()
        << "\",\"fontconfig\":\"" << peers::TestFontConfig() << "\",\"family\":\"Liberation Sans\""
        << ",\"size\":" << fontHeight * dotsPerMm << ",\"glyphs\":[" << glyphs.str()
        << "],\"rgba\":[30,60,220,255],\"stroke\":" << param.OutlineWidth / 10 * dotsPerMm
        << ",\"stroke_rgba\":[200,20,10,255]}";
    const std::optional<std::string> result = peers::Run("glyphs_cairo.py", job.str());
    if (!result) GTEST_SKIP() << "pycairo or numpy is missing (scripts/deps.sh installs python3-cairo)";
    std::ifstream file(output, std::ios::binary);
    const std::vector<char> theirs{std::istreambuf_iterator<char>(file), {}};
    std::filesystem::remove(output);
    ASSERT_EQ(theirs.size(), static_cast<size_t>(width) * height * 4);

    int64_t off = 0, total = 0, inked = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t p[4];
            Premultiplied(ours.Pixel(x, y), p);
            const auto* q =
                reinterpret_cast<const uint8_t*>(&theirs[(static_cast<size_t>(y) * width + x) * 4]);
            for (int k = 0; k < 4; ++k) {
                const int d = std::abs(p[k] - q[k]);
                total += d;
                if (d > 32) ++off;
            }
            if (q[3] != 0) ++inked;
        }
    ASSERT_GT(inked, width * height / 20) << "the reference drew almost nothing";
    // Both take the exact area under the same unhinted outlines; ours are flattened into lines, cairo's by
    // its own tolerance, so edge pixels differ by a little. Tolerance: at most one channel in 1000 inked
    // pixels more than 32 levels off, and a mean difference below a quarter of a level at 300 dpi, half a
    // level at 12 pt on the screen, where edge pixels are most of the ink and the two ways of taking
    // coverage differ most (drawing the small text from every stored point is further from cairo than from
    // the points kept within a tenth of a pixel). At 12 pt no channel may be more than 32 levels off at all:
    // a glyph one pixel off its place, or a stroke of the wrong width, breaks both many times over.
    std::cout << param.Name << ": " << off << " channels more than 32 levels off of " << inked
              << " inked pixels; mean difference " << static_cast<double>(total) / (4.0 * width * height)
              << "\n";
    EXPECT_LE(off, inked / 1000);
    EXPECT_LT(static_cast<double>(total) / (4.0 * width * height), param.MaxMeanDifference);
}

INSTANTIATE_TEST_SUITE_P(Outlines, PolygonTextPeerTest,
                         ::testing::Values(TOutlineCase{"Fill", 0, 30, 300, 0.25},
                                           TOutlineCase{"Outline", 6, 30, 300, 0.25},
                                           TOutlineCase{"Fill12pt", 0, 12 * 25.4f / 72, 96, 0.5},
                                           TOutlineCase{"Outline12pt", 2, 12 * 25.4f / 72, 96, 0.5}),
                         [](const auto& info) { return std::string(info.param.Name); });
