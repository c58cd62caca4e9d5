// Glyph outlines from installed faces, checked against fc-match for the choice of face and against fontTools
// (which shares no code with FreeType) for metrics and contours.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/GlyphOutlines.h"
#include "tests/platform/GlyphOutlinesPeer.h"

namespace {

// Both tests open these files directly and read the same files with fontTools, so these font
// packages must be installed at these paths.
constexpr char kLiberationSans[] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class GlyphOutlinesTest : public ::testing::Test {
protected:
    // Points glyph lookups at the pinned fontconfig file once for the whole suite, and clears it
    // again afterwards.
    static void SetUpTestSuite() { SetGlyphFontConfigFile(peers::TestFontConfig()); }
    static void TearDownTestSuite() { SetGlyphFontConfigFile(""); }
};

// Runs fc-match under the same pinned config and returns its file:index:embolden line. If popen
// fails or the command exits nonzero, the result is empty. Output is read in 512-byte chunks until
// end of file.
std::string FcMatch(const std::string& pattern)
{
    const std::string command = "FONTCONFIG_FILE='" + peers::TestFontConfig() +
                                "' fc-match -f '%{file}:%{index}:%{embolden}' '" + pattern + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string output;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    return ::pclose(pipe) == 0 ? output : std::string();
}

// Whole font units per em from a value in the face's units, rounded half to even like the program does;
// an exact half may come out either way after FreeType's fixed-point scaling.
bool ScaledMatches(int ours, int units, int unitsPerEm)
{
    // For example, 1854 units at 2048 per em gives 905.27, so ours must be 905. One unit at 2000
    // per em is exactly 0.5, so either 0 or 1 passes.
    const double exact = units * 1000.0 / unitsPerEm;
    if (exact - std::floor(exact) == 0.5) return ours == std::floor(exact) || ours == std::ceil(exact);
    return ours == std::nearbyint(exact);
}

// The points of a contour in order, each with its on-curve flag, as the records describe them; the closing
// point is left out when it repeats the start.
std::vector<std::array<int64_t, 3>> Sequence(const TGlyphContourRecord& contour)
{
    // The start is always on the curve. In a quadratic spline only each curve's last point is on
    // it; the rest are controls. Points c1, c2, e give flags 0, 0, 1.
    std::vector<std::array<int64_t, 3>> points{{contour.Start.X, contour.Start.Y, 1}};
    for (const auto& curve : contour.Curves)
        for (size_t i = 0; i < curve.Points.size(); ++i) {
            const bool on = curve.Type == grLine || i + 1 == curve.Points.size();
            points.push_back({curve.Points[i].X, curve.Points[i].Y, on ? 1 : 0});
        }
    if (points.size() > 1 && points.back() == points.front()) points.pop_back();
    return points;
}

// Whether ours is a rotation of the fontTools contour, within tolerance (16.16) once scaled to 1000 per em.
bool SameContour(const std::vector<std::array<int64_t, 3>>& ours,
                 const std::vector<std::array<int, 3>>& theirs, int unitsPerEm)
{
    // Tries every rotation r, comparing ours[i] with theirs[(i + r) % n]. The start point may
    // differ, but order and direction must match, and on-curve flags must match exactly.
    const size_t n = theirs.size();
    if (ours.size() != n) return false;
    // Converts font units to 16.16 at 1000 per em. At 2048 per em one unit is 1000 * 65536 / 2048
    // = 32000.
    const double scale = 1000.0 * 65536 / unitsPerEm;
    const double tolerance = 2048;  // a 32nd of a font unit: FreeType's 26.6 grid at 1000 pixels per em
    for (size_t r = 0; r < n; ++r) {
        bool all = true;
        for (size_t i = 0; i < n && all; ++i) {
            const auto& t = theirs[(i + r) % n];
            all = ours[i][2] == t[2] && std::abs(ours[i][0] - t[0] * scale) <= tolerance &&
                  std::abs(ours[i][1] - t[1] * scale) <= tolerance;
        }
        if (all) return true;
    }
    return false;
}

// Signed area (y up, font units squared at 1000 per em) of the records: lines plus, for each quadratic, the
// parabolic segment's two thirds of its control triangle.
double RecordArea(const std::vector<TGlyphContourRecord>& contours)
{
    // Shoelace sum: each segment from the current point (x0, y0) to (x1, y1) adds (x0*y1 -
    // x1*y0)/2.
    double area = 0;
    // Converts a 16.16 value to whole font units.
    auto u = [](int32_t v) { return v / 65536.0; };
    for (const auto& contour : contours) {
        double x0 = u(contour.Start.X), y0 = u(contour.Start.Y);
        auto segment = [&](double x1, double y1) {
            area += (x0 * y1 - x1 * y0) / 2;
            x0 = x1;
            y0 = y1;
        };
        for (const auto& curve : contour.Curves) {
            const auto& a = curve.Points;
            if (curve.Type == grLine) {
                for (const auto& p : a) segment(u(p.X), u(p.Y));
                continue;
            }
            // Between two successive controls the on-curve point is implied at their midpoint, and
            // the last point is the real end. For points c1, c2, e the pieces are (c1, mid(c1,
            // c2)) and then (c2, e).
            for (size_t k = 0; k + 1 < a.size(); ++k) {
                const double cx = u(a[k].X), cy = u(a[k].Y);
                const double ex = k + 2 < a.size() ? (cx + u(a[k + 1].X)) / 2 : u(a[k + 1].X);
                const double ey = k + 2 < a.size() ? (cy + u(a[k + 1].Y)) / 2 : u(a[k + 1].Y);
                // Adds two thirds of the signed triangle from the current point over the control
                // and the end. The chord itself is then added by segment.
                area += 2.0 / 3.0 * ((cx - x0) * (ey - y0) - (ex - x0) * (cy - y0)) / 2;
                segment(ex, ey);
            }
        }
        // Closes each contour back to its start so the sum covers the whole outline. A closing
        // point already at the start adds zero.
        segment(u(contour.Start.X), u(contour.Start.Y));
    }
    return area;
}

TEST_F(GlyphOutlinesTest, FaceChoiceEqualsFcMatch)
{
    // Without fc-match, or when it fails, the result is empty and the test skips rather than
    // fails.
    if (FcMatch("Arial").empty()) GTEST_SKIP() << "fc-match is not installed";
    struct Case {
        const char* family;
        bool bold, italic;
        const char* pattern;
        const char* expectedFile;  // for Arial: its metric twin
    };
    // Bold is asked for as weight=200 and italic as slant=100. The whole triple, including
    // embolden, must equal fc-match. An unknown family must still yield a face. A null
    // expectedFile checks the triple only.
    const Case cases[] = {
        {"Arial", false, false, "Arial:scalable=true", "LiberationSans-Regular.ttf"},
        {"Arial", true, false, "Arial:weight=200:scalable=true", "LiberationSans-Bold.ttf"},
        {"Arial", false, true, "Arial:slant=100:scalable=true", "LiberationSans-Italic.ttf"},
        {"Arial", true, true, "Arial:weight=200:slant=100:scalable=true", "LiberationSans-BoldItalic.ttf"},
        {"No Such Face Anywhere", false, false, "No Such Face Anywhere:scalable=true", nullptr},
        {"DejaVu Sans Light", true, false, "DejaVu Sans Light:weight=200:scalable=true", nullptr},
        {"DejaVu Sans", false, true, "DejaVu Sans:slant=100:scalable=true", "DejaVuSans-Oblique.ttf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const auto match = MatchGlyphFace(c.family, c.bold, c.italic);
        ASSERT_TRUE(match);
        // Embolden is written as "True" or as nothing, to line up with the fc-match output.
        EXPECT_EQ(
            match->FileName + ":" + std::to_string(match->FaceIndex) + ":" + (match->Embolden ? "True" : ""),
            FcMatch(c.pattern));
        if (c.expectedFile) {
            EXPECT_EQ(std::filesystem::path(match->FileName).filename().string(), c.expectedFile);
        }
    }
    // The light face asked for bold is emboldened; its outline then grows.
    TGlyphOutlineSource source;
    auto thin = source.OpenFace("DejaVu Sans Light", false, false);
    auto bold = source.OpenFace("DejaVu Sans Light", true, false);
    ASSERT_TRUE(thin && bold);
    TGlyphOutline a, b;
    ASSERT_TRUE(thin->LoadGlyph(u'l', a) && bold->LoadGlyph(u'l', b));
    // Metrics are at 1000 units per em, so emboldening must widen the l's black box by more than
    // 20 of those units.
    EXPECT_GT(b.Metrics.BlackBoxX, a.Metrics.BlackBoxX + 20);
}

TEST_F(GlyphOutlinesTest, MetricsAndContoursEqualFontTools)
{
    std::vector<int> chars;
    for (int c = 32; c < 127; ++c) chars.push_back(c);
    for (int c : {0xE9, 0x20AC, 0x2022, 0x4E2D}) chars.push_back(c);  // 0x4E2D: missing, its .notdef shape
    for (const char* file : {kLiberationSans, kDejaVuSans}) {
        SCOPED_TRACE(file);
        const auto peer = peers::ReadWithFontTools(file, chars);
        // A missing peer skips the whole test, including the second font file.
        if (!peer) GTEST_SKIP() << "python3-fonttools is not installed";
        TGlyphOutlineSource source;
        const auto face = source.OpenFile(file);
        ASSERT_TRUE(face);
        const auto metrics = face->Metrics();
        ASSERT_TRUE(metrics);
        // Ascent and descent are checked against the peer's WinAscent and WinDescent, scaled to
        // 1000 per em.
        EXPECT_TRUE(ScaledMatches(metrics->Ascent, peer->WinAscent, peer->UnitsPerEm)) << metrics->Ascent;
        EXPECT_TRUE(ScaledMatches(metrics->Descent, peer->WinDescent, peer->UnitsPerEm)) << metrics->Descent;
        for (const int code : chars) {
            SCOPED_TRACE(code);
            // at throws, and so fails the test, if the peer has no record for a requested code.
            const auto& expected = peer->Glyphs.at(code);
            TGlyphOutline glyph;
            ASSERT_TRUE(face->LoadGlyph(static_cast<char16_t>(code), glyph));
            EXPECT_TRUE(ScaledMatches(glyph.Metrics.Advance, expected.Advance, peer->UnitsPerEm))
                << glyph.Metrics.Advance << " for " << expected.Advance;
            ASSERT_EQ(glyph.Contours.size(), expected.Contours.size());
            for (size_t c = 0; c < expected.Contours.size(); ++c) {
                const bool allOff = std::none_of(expected.Contours[c].begin(), expected.Contours[c].end(),
                                                 [](const auto& p) { return p[2] == 1; });
                if (allOff) continue;  // its start is an implied point fontTools does not list
                EXPECT_TRUE(SameContour(Sequence(glyph.Contours[c]), expected.Contours[c], peer->UnitsPerEm))
                    << "contour " << c;
            }
            // The area tolerance is 0.1% of the expected area after scaling by (1000/upem)^2, plus
            // one square unit so that glyphs of zero area still pass. At 2048 per em the squared
            // scale is about 0.238.
            const double scale = 1000.0 / peer->UnitsPerEm;
            EXPECT_NEAR(RecordArea(glyph.Contours), expected.Area * scale * scale,
                        1e-3 * std::abs(expected.Area) * scale * scale + 1);
            // A glyph without contours, such as the space, has a 1 by 1 black box.
            if (expected.Contours.empty()) {
                EXPECT_EQ(glyph.Metrics.BlackBoxX, 1);
                EXPECT_EQ(glyph.Metrics.BlackBoxY, 1);
            } else {
                // The black box holds every point of the outline.
                for (const auto& contour : glyph.Contours)
                    for (const auto& curve : contour.Curves)
                        for (const auto& p : curve.Points) {
                            // Points are 16.16 and metrics are whole units, hence the factor
                            // 65536. Widening to int64_t first keeps the products from overflowing
                            // int. Y is checked only against the top edge, OriginY.
                            EXPECT_GE(p.X, int64_t{glyph.Metrics.OriginX} * 65536);
                            EXPECT_LE(p.X, int64_t{glyph.Metrics.OriginX + glyph.Metrics.BlackBoxX} * 65536);
                            EXPECT_LE(p.Y, int64_t{glyph.Metrics.OriginY} * 65536);
                        }
            }
        }
    }
}

TEST_F(GlyphOutlinesTest, CubicOutlinesBecomeQuadraticsOfTheSameArea)
{
    // The process id in the name keeps concurrent runs from sharing one temporary file.
    const auto file =
        std::filesystem::temp_directory_path() / ("sc_cff_" + std::to_string(::getpid()) + ".otf");
    // The generated font has CFF outlines, which are cubic. If the script fails to run, the test
    // skips.
    if (!peers::Run("make_cff_font.py", "{\"file\": \"" + file.string() + "\"}"))
        GTEST_SKIP() << "python3-fonttools is not installed";
    const auto peer = peers::ReadWithFontTools(file.string(), {'O', 'S', ' '});
    ASSERT_TRUE(peer);
    TGlyphOutlineSource source;
    const auto face = source.OpenFile(file.string());
    ASSERT_TRUE(face);
    EXPECT_EQ(face->Metrics()->Ascent, 850);
    EXPECT_EQ(face->Metrics()->Descent, 250);
    for (const char16_t code : {u'O', u'S'}) {
        TGlyphOutline glyph;
        ASSERT_TRUE(face->LoadGlyph(code, glyph));
        const auto& expected = peer->Glyphs.at(code);
        // Advance and area are compared here without the 1000-per-em scaling used in the test
        // above.
        EXPECT_EQ(glyph.Metrics.Advance, expected.Advance);
        // Counting splines shows that curves came through as quadratics rather than being
        // flattened to lines; every curve must be one of those two types.
        int splines = 0;
        for (const auto& contour : glyph.Contours)
            for (const auto& curve : contour.Curves) {
                EXPECT_TRUE(curve.Type == grLine || curve.Type == grQSpline);
                splines += curve.Type == grQSpline;
            }
        EXPECT_GE(splines, code == u'O' ? 8 : 1);
        // Within 0.1% of the cubic outline's area, so the quadratic approximation keeps the shape.
        EXPECT_NEAR(RecordArea(glyph.Contours), expected.Area, 1e-3 * std::abs(expected.Area)) << char(code);
    }
    TGlyphOutline space;
    ASSERT_TRUE(face->LoadGlyph(u' ', space));
    EXPECT_TRUE(space.Contours.empty());
    // A space has no contours but still advances.
    EXPECT_EQ(space.Metrics.Advance, 250);
    std::filesystem::remove(file);
}

TEST_F(GlyphOutlinesTest, FilesThatAreNoFontsDoNotOpen)
{
    TGlyphOutlineSource source;
    // A path that does not exist and an existing file that is no font both give nullptr.
    EXPECT_EQ(source.OpenFile("/nonexistent/font.ttf"), nullptr);
    EXPECT_EQ(source.OpenFile(SC_FIXTURES "/fonts/fonts.conf"), nullptr);
}

}  // namespace
