// Each preset drawn at 300 dpi against cairo's drawing of the same contours (fill even-odd, then a mitred
// stroke of the outline width).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "platform/Bitmap32.h"
#include "tests/platform/PeerScript.h"

namespace {

// Millimetres to pixels at 300 dpi: 300 / 25.4 = about 11.81 pixels per mm.
constexpr double kDotsPerMm = 300 / 25.4;
// A blank border on every side of the box, so a stroke that reaches past the box still lands
// inside the bitmap.
constexpr double kMarginMm = 2;

// One parametrized case: a factory for the preset, its fill alpha, and its outline width in
// millimetres.
struct TPeerCase {
    std::function<std::unique_ptr<TdtpPolygonShape>()> Make;
    int FillAlpha;
    float OutlineWidth;
};

// Builds the JSON array of contours for the cairo script. Each point is mapped through m (x' = A x
// + C y + E, y' = B x + D y + F), so both renderers draw in the same device coordinates. Precision
// 17 keeps the doubles from losing digits in the text.
std::string ContoursJson(const ArrayOfArrayOfFPoint& contours, const TAffineMatrix& m)
{
    std::ostringstream out;
    out.precision(17);
    out << "[";
    for (size_t i = 0; i < contours.size(); ++i) {
        out << (i ? ",[" : "[");
        for (size_t j = 0; j < contours[i].size(); ++j) {
            const TFloatPoint p = contours[i][j];
            out << (j ? "," : "") << "[" << m.A * p.X + m.C * p.Y + m.E << "," << m.B * p.X + m.D * p.Y + m.F
                << "]";
        }
        out << "]";
    }
    out << "]";
    return out.str();
}

// Premultiplied R, G, B, A of a straight-alpha pixel.
void Premultiplied(TColor32 c, uint8_t out[4])
{
    const unsigned a = AlphaComponent(c);
    // Rounded premultiply, (c x a + 127) / 255: red 200 at alpha 160 gives (32000 + 127) / 255 =
    // 125 after integer division.
    out[0] = static_cast<uint8_t>((RedComponent(c) * a + 127) / 255);
    out[1] = static_cast<uint8_t>((GreenComponent(c) * a + 127) / 255);
    out[2] = static_cast<uint8_t>((BlueComponent(c) * a + 127) / 255);
    out[3] = static_cast<uint8_t>(a);
}

class PolygonRenderPeerTest : public ::testing::TestWithParam<TPeerCase> {
protected:
    static void SetUpTestSuite() { InitializeUnits(); }
};

}  // namespace

TEST_P(PolygonRenderPeerTest, MatchesCairoWithinAFewLevelsPerPixel)
{
    const TPeerCase& param = GetParam();
    std::unique_ptr<TdtpPolygonShape> shape = param.Make();
    shape->SetFillAlpha(param.FillAlpha);
    shape->SetFillColor(RGB(30, 60, 220));
    shape->SetOutlineColor(RGB(200, 20, 10));
    shape->SetOutlineWidth(param.OutlineWidth);
    // Scales by kDotsPerMm and shifts by the margin, so document point (0, 0) lands at 2 mm, about
    // 23.6 pixels.
    const TAffineMatrix m{kDotsPerMm, 0, 0, kDotsPerMm, kMarginMm * kDotsPerMm, kMarginMm * kDotsPerMm};
    // The box plus both margins, truncated: a 40 mm wide shape gives (40 + 4) x 11.81 = 519.7, so
    // 519 pixels.
    const int width = static_cast<int>((shape->DocWidth() + 2 * kMarginMm) * kDotsPerMm);
    const int height = static_cast<int>((shape->DocHeight() + 2 * kMarginMm) * kDotsPerMm);
    shape->SetTransform(m);
    // The same width and height go into the cairo job below, so both buffers have the same row
    // length and byte offsets.
    TBitmap32 ours(width, height);
    // Render caches merge onto their transparent start, as cairo's "over" does.
    ours.SetCombineMode(TCombineMode::cmMerge);
    shape->PaintContent(ours, TdtpRenderInfo{});
    // If SC_DUMP_POLYGONS names a directory, our premultiplied pixels are written there row by
    // row, in the same 4-byte layout the cairo file uses.
    if (const char* dump = std::getenv("SC_DUMP_POLYGONS")) {
        std::ofstream raw(std::string(dump) + "/" + shape->ClassName() + ".ours", std::ios::binary);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t p[4];
                Premultiplied(ours.Pixel(x, y), p);
                raw.write(reinterpret_cast<const char*>(p), 4);
            }
    }

    // The process id in the file name keeps concurrent test processes from writing the same
    // temporary file.
    const auto output =
        std::filesystem::temp_directory_path() /
        ("sc_polygon_cairo_" + std::to_string(::getpid()) + "_" + shape->ClassName() + ".raw");
    const std::string contours = ContoursJson(shape->Contours(), m);
    std::ostringstream job;
    // The job has two layers in order: the even-odd fill in the case's alpha, then the opaque red
    // stroke with its width converted from millimetres to pixels.
    job << "{\"width\":" << width << ",\"height\":" << height << ",\"output\":\"" << output.string()
        << "\",\"layers\":[{\"contours\":" << contours << ",\"rule\":\"evenodd\",\"rgba\":[30,60,220,"
        << param.FillAlpha << "]},{\"contours\":" << contours
        << ",\"stroke\":" << param.OutlineWidth * kDotsPerMm
        << ",\"closed\":true,\"rgba\":[200,20,10,255]}]}";
    const std::optional<std::string> result = peers::Run("polygon_cairo.py", job.str());
    // No result means the peer script could not run, so the test is skipped rather than failed.
    if (!result) GTEST_SKIP() << "pycairo or numpy is missing (scripts/deps.sh installs python3-cairo)";
    std::ifstream file(output, std::ios::binary);
    const std::vector<char> theirs{std::istreambuf_iterator<char>(file), {}};
    if (const char* dump = std::getenv("SC_DUMP_POLYGONS"))
        std::filesystem::copy_file(output, std::string(dump) + "/" + shape->ClassName() + ".cairo",
                                   std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(output);
    // The cairo file must hold exactly 4 bytes for each pixel; the loop below compares those
    // bytes, in row order, with our pixels premultiplied the same way.
    ASSERT_EQ(theirs.size(), static_cast<size_t>(width) * height * 4);

    // Both renderers take the exact area of each pixel inside the path; they differ only in rounding and in
    // how finely they resolve crossings inside one pixel.
    int worst = 0;
    // off counts channels more than 8 levels apart, total sums every channel difference, and inked
    // counts pixels to which the reference gave any alpha.
    int64_t off = 0, total = 0, inked = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t p[4];
            Premultiplied(ours.Pixel(x, y), p);
            const auto* q =
                reinterpret_cast<const uint8_t*>(&theirs[(static_cast<size_t>(y) * width + x) * 4]);
            for (int k = 0; k < 4; ++k) {
                const int d = std::abs(p[k] - q[k]);
                worst = std::max(worst, d);
                total += d;
                if (d > 8) ++off;
            }
            if (q[3] != 0) ++inked;
        }
    // Guards against a pass where nothing was drawn: cairo must have inked at least one pixel in
    // eight.
    ASSERT_GT(inked, width * height / 8) << "the reference drew almost nothing";
    // Beyond rounding, they differ at sharp corners (where each decides between mitre and bevel) and where
    // the stroke's two sides cross inside one pixel.
    EXPECT_LE(off, inked / 200) << shape->ClassName() << ": channels more than 8 levels off";
    EXPECT_LE(worst, 24) << shape->ClassName();
    // The mean difference per channel, taken over the whole bitmap, must stay under half a level.
    EXPECT_LT(static_cast<double>(total) / (4.0 * width * height), 0.5) << shape->ClassName();
}

// Each case is named after its class name with the first four characters skipped, so
// TdtpEllipseShape gives the case name EllipseShape.
INSTANTIATE_TEST_SUITE_P(
    Presets, PolygonRenderPeerTest,
    ::testing::Values(TPeerCase{[] { return std::make_unique<TdtpEllipseShape>(); }, 255, 0.5f},
                      TPeerCase{[] { return std::make_unique<TdtpRectangleShape>(); }, 255, 0.5f},
                      TPeerCase{[] { return std::make_unique<TdtpRoundRectShape>(); }, 160, 1.0f},
                      TPeerCase{[] { return std::make_unique<TdtpTriangleShape>(); }, 255, 0.5f},
                      TPeerCase{[] { return std::make_unique<TdtpPentagonShape>(); }, 255, 0.8f},
                      TPeerCase{[] { return std::make_unique<TdtpStarShape>(); }, 255, 0.5f},
                      TPeerCase{[] { return std::make_unique<TdtpTrapezoidShape>(); }, 90, 0.5f},
                      TPeerCase{[] { return std::make_unique<TdtpRhombusShape>(); }, 255, 0.5f},
                      TPeerCase{[] { return std::make_unique<TdtpSonyShape>(); }, 255, 0.5f}),
    [](const ::testing::TestParamInfo<TPeerCase>& info) { return info.param.Make()->ClassName() + 4; });
