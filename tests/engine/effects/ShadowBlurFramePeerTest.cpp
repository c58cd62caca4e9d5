// The shadow and blur effects against libvips' Gaussian blur, and the frame's plate and band against cairo.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ShadowBlurFrameSupport.h"
#include "engine/Units.h"
#include "engine/effects/dtpBlurEffects.h"
#include "engine/effects/dtpFrameEffects.h"
#include "engine/effects/dtpShadowEffects.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "platform/Raster2D.h"
#include "platform/XmlHelper.h"
#include "tests/platform/PeerScript.h"

namespace {

std::filesystem::path TempPath(const std::string& name)
{
    return std::filesystem::temp_directory_path() / ("sc_" + std::to_string(::getpid()) + "_" + name);
}

template <class T>
std::vector<T> ReadAll(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    std::vector<T> values(bytes.size() / sizeof(T));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

// A silhouette with anti-aliased curves, a half-transparent bar and a thin line, well inside a transparent
// border that the widest blur here does not cross.
TBitmap32 Silhouette(int w, int h)
{
    TBitmap32 bitmap(w, h);
    bitmap.SetCombineMode(TCombineMode::cmMerge);
    TArrayOfDoublePoint star;
    for (int i = 0; i < 10; ++i) {
        const double a = i * std::numbers::pi / 5, r = i % 2 ? 30 : 75;
        star.push_back({w * 0.4 + r * std::sin(a), h * 0.5 - r * std::cos(a)});
    }
    PolyPolygonFS(bitmap, {star}, 0xFF3366CC, TPolyFillMode::pfAlternate);
    PolyPolygonFS(bitmap,
                  {{{w * 0.6, h * 0.3}, {w * 0.75, h * 0.3}, {w * 0.75, h * 0.7}, {w * 0.6, h * 0.7}}},
                  0x78CC3322, TPolyFillMode::pfAlternate);
    PolyPolygonFS(bitmap,
                  {{{w * 0.3, h * 0.8}, {w * 0.7, h * 0.75}, {w * 0.7, h * 0.755}, {w * 0.3, h * 0.805}}},
                  0xFF000000, TPolyFillMode::pfAlternate);
    return bitmap;
}

// The alpha bytes of bitmap blurred by libvips with the sigma of four stacked boxes of the window, moved by
// (dx, dy) first; nothing when vips is missing.
std::optional<std::vector<float>> VipsBlurredAlpha(const TBitmap32& bitmap, int dx, int dy, double intensity,
                                                   int window)
{
    const int w = bitmap.Width(), h = bitmap.Height();
    std::vector<uint8_t> alpha(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x - dx >= 0 && x - dx < w && y - dy >= 0 && y - dy < h)
                alpha[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(
                    std::min(255.0, std::round((bitmap.Pixel(x - dx, y - dy) >> 24) * intensity)));
    const auto input = TempPath("alpha.raw"), output = TempPath("blurred.raw");
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(alpha.data()), alpha.size());
    std::ostringstream job;
    job << "{\"width\":" << w << ",\"height\":" << h << ",\"input\":\"" << input.string()
        << "\",\"sigma\":" << std::sqrt((window * window - 1) / 3.0) << ",\"output\":\"" << output.string()
        << "\"}";
    const std::optional<std::string> result = peers::Run("gaussblur_vips.py", job.str());
    std::filesystem::remove(input);
    if (!result) return std::nullopt;
    std::vector<float> blurred = ReadAll<float>(output);
    std::filesystem::remove(output);
    return blurred;
}

struct TDifference {
    double Mean = 0;
    double Worst = 0;
    int64_t Counted = 0;
};

// Mean and worst difference of alpha over the pixels that either side inks and the mask admits.
template <class Mask>
TDifference CompareAlpha(const TBitmap32& ours, const std::vector<float>& theirs, Mask admit)
{
    TDifference d;
    double total = 0;
    for (int64_t i = 0; i < ours.PixelCount(); ++i) {
        const double a = ours.Bits()[i] >> 24, b = theirs[static_cast<size_t>(i)];
        if ((a == 0 && b < 0.5) || !admit(i)) continue;
        total += std::fabs(a - b);
        d.Worst = std::max(d.Worst, std::fabs(a - b));
        ++d.Counted;
    }
    d.Mean = d.Counted ? total / d.Counted : 0;
    return d;
}

class ShadowBlurFramePeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitializeUnits(); }
};

// Premultiplied R, G, B, A of a straight-alpha pixel.
void Premultiplied(TColor32 c, uint8_t out[4])
{
    const unsigned a = AlphaComponent(c);
    out[0] = static_cast<uint8_t>((RedComponent(c) * a + 127) / 255);
    out[1] = static_cast<uint8_t>((GreenComponent(c) * a + 127) / 255);
    out[2] = static_cast<uint8_t>((BlueComponent(c) * a + 127) / 255);
    out[3] = static_cast<uint8_t>(a);
}

// The frame's contour in pixels: a rectangle around the 40 x 30 mm box at the spacing, its corners rounded
// by the polygon the program stands for arcs with (chords of a few pixels, whose middles fall short of a true
// arc by a fraction of a pixel).
std::string FrameContourJson(const TAffineMatrix& m, float spacing, float radius)
{
    ArrayOfArrayOfFPoint contours(1);
    const float w = 40 + 2 * spacing, h = 30 + 2 * spacing;
    if (radius > 0)
        AddRoundRectContour(contours, -spacing, -spacing, w, h, radius, radius, static_cast<float>(m.A));
    else
        AddRectContour(contours, -spacing, -spacing, w, h);
    std::ostringstream out;
    out.precision(17);
    out << "[[";
    for (size_t i = 0; i < contours[0].size(); ++i) {
        const TFloatPoint p = contours[0][i];
        out << (i ? "," : "") << "[" << m.A * p.X + m.C * p.Y + m.E << "," << m.B * p.X + m.D * p.Y + m.F
            << "]";
    }
    out << "]]";
    return out.str();
}

}  // namespace

TEST_F(ShadowBlurFramePeerTest, BlurredAlphaMatchesVipsGaussblurWithinOneLevelOnAverage)
{
    // Window sizes odd and even, small and large, at 10 pixels per mm.
    for (const int window : {5, 12, 31}) {
        SCOPED_TRACE("window " + std::to_string(window));
        const TBitmap32 shape = Silhouette(400, 320);
        TBitmap32 ours(shape);
        pugi::xml_document doc;
        pugi::xml_node node = doc.append_child("Effect");
        xml::AddFloat(node, "OIntensity", 1);
        xml::AddFloat(node, "OBlur", window / 10.0);
        TdtpBlurEffect glow;
        glow.LoadFromXml(node);
        glow.Apply(ours, TdtpRenderInfo{.Scale = 10});
        const auto theirs = VipsBlurredAlpha(shape, 0, 0, 1, window);
        if (!theirs) GTEST_SKIP() << "vips is missing (scripts/deps.sh installs libvips-tools)";
        ASSERT_EQ(theirs->size(), static_cast<size_t>(ours.PixelCount()));
        const TDifference d = CompareAlpha(ours, *theirs, [](int64_t) { return true; });
        ASSERT_GT(d.Counted, 20000);
        // The boxes only approximate a Gaussian, and the alpha bytes are truncated from 8.8 fixed point.
        EXPECT_LT(d.Mean, 1.0);
        EXPECT_LT(d.Worst, 8.0);
    }
}

TEST_F(ShadowBlurFramePeerTest, ShadowAlphaMatchesVipsGaussblurOfTheMovedAlpha)
{
    const TBitmap32 shape = Silhouette(400, 320);
    TBitmap32 ours(shape);
    TdtpShadowEffect shadow;
    shadow.SetIntensity(0.8f);
    shadow.SetDeltaX(-2.5f);
    shadow.SetDeltaY(1.8f);
    shadow.SetBlur(1.7f);
    shadow.Apply(ours, TdtpRenderInfo{.Scale = 10});
    const auto theirs = VipsBlurredAlpha(shape, -25, 18, 0.8, 17);
    if (!theirs) GTEST_SKIP() << "vips is missing (scripts/deps.sh installs libvips-tools)";
    // Where the shape is transparent the shadow shows as it is.
    const TDifference d =
        CompareAlpha(ours, *theirs, [&](int64_t i) { return (shape.Bits()[i] >> 24) == 0; });
    ASSERT_GT(d.Counted, 10000);
    EXPECT_LT(d.Mean, 1.0);
    EXPECT_LT(d.Worst, 8.0);
}

TEST_F(ShadowBlurFramePeerTest, PlateAndBandMatchCairo)
{
    const struct {
        const char* Name;
        int FillAlpha;
        TColor FillColor;
        float Width, Spacing, Radius;
    } cases[] = {
        {"new frame", 255, clWhite, 1, 2, 0},
        {"rounded, half-transparent plate", 160, RGB(250, 200, 40), 2, 3, 6},
        {"wide band, radius held to half the box's height", 255, RGB(40, 200, 250), 4.5f, 1, 40},
    };
    const float s = 300 / 25.4f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFramedBox box;
        pugi::xml_document doc;
        pugi::xml_node node = doc.append_child("Effect");
        xml::AddBool(node, "Enabled", true);
        xml::AddInteger(node, "FillAlpha", c.FillAlpha);
        xml::AddColor(node, "FillColor", c.FillColor);
        xml::AddFloat(node, "FrameWidth", c.Width);
        xml::AddFloat(node, "FrameSpacing", c.Spacing);
        xml::AddFloat(node, "FrameRadius", c.Radius);
        auto frame = std::make_unique<TdtpFrameEffect>();
        frame->LoadFromXml(node);
        box.AddEffect(std::move(frame));
        const TBitmap32& cache = box.Render(s);
        const int width = cache.Width(), height = cache.Height();

        const TAffineMatrix& m = box.Transform();
        const std::string contour = FrameContourJson(m, c.Spacing, std::min(c.Radius, 15.0f));
        const auto output = TempPath("frame_cairo.raw");
        std::ostringstream job;
        job << "{\"width\":" << width << ",\"height\":" << height << ",\"output\":\"" << output.string()
            << "\",\"layers\":[{\"contours\":" << contour << ",\"rule\":\"evenodd\",\"rgba\":["
            << int{GetRValue(c.FillColor)} << "," << int{GetGValue(c.FillColor)} << ","
            << int{GetBValue(c.FillColor)} << "," << c.FillAlpha << "]},{\"contours\":" << contour
            << ",\"stroke\":" << c.Width * m.A << ",\"closed\":true,\"rgba\":[0,0,0,255]}]}";
        const std::optional<std::string> result = peers::Run("polygon_cairo.py", job.str());
        if (!result) GTEST_SKIP() << "pycairo or numpy is missing (scripts/deps.sh installs python3-cairo)";
        const std::vector<uint8_t> theirs = ReadAll<uint8_t>(output);
        std::filesystem::remove(output);
        ASSERT_EQ(theirs.size(), static_cast<size_t>(width) * height * 4);

        int worst = 0;
        int64_t off = 0, total = 0, inked = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t p[4];
                Premultiplied(cache.Pixel(x, y), p);
                const uint8_t* q = &theirs[(static_cast<size_t>(y) * width + x) * 4];
                for (int k = 0; k < 4; ++k) {
                    const int d = std::abs(p[k] - q[k]);
                    worst = std::max(worst, d);
                    total += d;
                    if (d > 8) ++off;
                }
                if (q[3] != 0) ++inked;
            }
        ASSERT_GT(inked, width * height / 2) << "the reference drew almost nothing";
        // Both take the exact area of each pixel; they differ in rounding and where the band's sides meet
        // inside one pixel.
        EXPECT_LE(off, inked / 500);
        EXPECT_LE(worst, 24);
        EXPECT_LT(static_cast<double>(total) / (4.0 * width * height), 0.05);
    }
}
