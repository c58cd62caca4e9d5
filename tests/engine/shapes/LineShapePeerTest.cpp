// Each arrow style drawn at 300 dpi against cairo drawing the figure the style stands for (body, triangles,
// rhombus, ellipse), built by the peer from the line's ends and sizes rather than from our outline.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/shapes/dtpLineShape.h"
#include "tests/engine/shapes/LineShapePeerSupport.h"

namespace {

constexpr double kDotsPerMm = 300 / 25.4;

struct TLineCase {
    const char* Name;
    TFloatPoint A, B;
    float LineWidth;
    TdtpArrowStyle Style0, Style1;
    float Width, Length;
};

class LineShapePeerTest : public ::testing::TestWithParam<TLineCase> {
protected:
    static void SetUpTestSuite() { InitializeUnits(); }
};

}  // namespace

TEST_P(LineShapePeerTest, MatchesCairoDrawingTheFigure)
{
    const TLineCase& c = GetParam();
    TdtpLineShape line;
    line.SetLinePoint(0, c.A);
    line.SetLinePoint(1, c.B);
    line.SetLineWidth(c.LineWidth);
    line.SetFillColor(RGB(30, 60, 220));
    line.Arrow0().SetStyle(c.Style0);
    line.Arrow1().SetStyle(c.Style1);
    for (int i = 0; i < 2; ++i) {
        line.GetArrow(i)->SetWidth(c.Width);
        line.GetArrow(i)->SetLength(c.Length);
    }
    // The page from (0, 0) to (50, 30) mm.
    const int width = static_cast<int>(50 * kDotsPerMm), height = static_cast<int>(30 * kDotsPerMm);
    line.SetTransform(
        {kDotsPerMm, 0, 0, kDotsPerMm, line.DocLeft() * kDotsPerMm, line.DocTop() * kDotsPerMm});
    TBitmap32 ours(width, height);
    ours.SetCombineMode(TCombineMode::cmMerge);
    line.PaintContent(ours, TdtpRenderInfo{});

    const auto output = linepeer::OutputPath(std::string("line_cairo_") + c.Name);
    std::ostringstream job;
    job.precision(17);
    const auto point = [&](TFloatPoint p) {
        std::ostringstream out;
        out.precision(17);
        out << "[" << p.X * kDotsPerMm << "," << p.Y * kDotsPerMm << "]";
        return out.str();
    };
    const auto head = [&](TdtpArrowStyle style) {
        std::ostringstream out;
        out.precision(17);
        out << "{\"style\":\"" << ArrowStyleNames[style] << "\",\"width\":" << c.Width * kDotsPerMm
            << ",\"length\":" << c.Length * kDotsPerMm << "}";
        return out.str();
    };
    job << "{\"width\":" << width << ",\"height\":" << height << ",\"output\":\"" << output.string()
        << "\",\"rgba\":[30,60,220,255],\"lines\":[{\"a\":" << point(line.GetLinePoint(0))
        << ",\"b\":" << point(line.GetLinePoint(1)) << ",\"lineWidth\":" << c.LineWidth * kDotsPerMm
        << ",\"heads\":[" << head(c.Style0) << "," << head(c.Style1) << "]}]}";
    const auto theirs = linepeer::RunPeer("line_cairo.py", job.str(), output);
    if (!theirs) GTEST_SKIP() << "pycairo or numpy is missing (scripts/deps.sh installs python3-cairo)";
    // Where an oval's back meets the body, the outline cuts the concave corner with a chord from the body's
    // corner to the first point of the ellipse beside the body, a pixel or two off the true union.
    std::vector<TFloatPoint> corners;
    for (int end = 0; end < 2; ++end) {
        const TdtpArrowStyle style = end == 0 ? c.Style0 : c.Style1;
        if (style != asOval || c.Width <= c.LineWidth) continue;
        const TFloatPoint a = line.GetLinePoint(end), b = line.GetLinePoint(1 - end);
        const double length = std::hypot(a.X - b.X, a.Y - b.Y);
        const double ux = (a.X - b.X) / length, uy = (a.Y - b.Y) / length;
        const double h = std::min<double>(c.Length, 0.7 * length);
        for (const int side : {-1, 1})
            corners.push_back(
                {static_cast<float>((a.X - ux * h - side * uy * c.LineWidth / 2) * kDotsPerMm),
                 static_cast<float>((a.Y - uy * h + side * ux * c.LineWidth / 2) * kDotsPerMm)});
    }
    linepeer::ExpectClose(ours, *theirs, c.Name, corners, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, LineShapePeerTest,
    ::testing::Values(TLineCase{"NoArrow", {5, 4}, {44, 23}, 1, asNoArrow, asNoArrow, 5, 7},
                      TLineCase{"Arrow", {5, 4}, {44, 23}, 1, asArrow, asArrow, 5, 7},
                      TLineCase{"OpenArrow", {5, 4}, {44, 23}, 1, asOpenArrow, asOpenArrow, 5, 7},
                      TLineCase{"StealthArrow", {5, 4}, {44, 23}, 1, asStealthArrow, asStealthArrow, 5, 7},
                      TLineCase{"Diamond", {5, 4}, {44, 23}, 1, asDiamond, asDiamond, 5, 7},
                      TLineCase{"Oval", {5, 4}, {44, 23}, 1, asOval, asOval, 5, 7},
                      TLineCase{"WideOpenArrow", {44, 26}, {6, 6}, 2, asOpenArrow, asStealthArrow, 9, 10},
                      TLineCase{"WideOval", {6, 15}, {45, 15}, 2, asOval, asDiamond, 8, 6},
                      // Two heads longer together than the line: they overlap and leave no hole.
                      TLineCase{"ShortDoubleHeaded", {10, 12}, {17, 16}, 1, asArrow, asArrow, 5, 7}),
    [](const ::testing::TestParamInfo<TLineCase>& info) { return std::string(info.param.Name); });
