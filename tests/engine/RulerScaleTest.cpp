#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/RsRuler.h"

namespace {

TEST(RulerScaleTest, LabelStepAndLongTicksFollowTheZoomInEveryUnit)
{
    const struct {
        TRulerUnit unit;
        double dpm;
        int64_t step;
        int period;
    } cases[] = {
        {ruMilli, 5.905512, 10, 5},   // 40 px is 6.77 mm: labels every 10 mm, long ticks every 5 mm
        {ruCenti, 1.0, 5, 2},         // 40 px is 4 cm
        {ruCenti, 5.905512, 1, 5},    // 0.68 cm
        {ruInch, 5.905512, 1, 5},     // 0.27 in
        {ruInch, 0.1, 20, 5},         // 15.7 in
        {ruPixel, 96 / 25.4, 50, 2},  // pixels at 96 dpi shown 1:1: 40 px
        {ruPixel, 1.0, 200, 5},       // 151 px
        {ruMilli, 400, 1, 5},         // far in: never below one unit
        {ruNone, 7, 50, 2},           // one unit per pixel whatever the zoom
    };
    for (const auto& c : cases) {
        const TRulerScale s = ComputeRulerScale(c.unit, 0, c.dpm, 500, 96);
        EXPECT_EQ(s.LabelStep, c.step) << int(c.unit) << " at " << c.dpm;
        EXPECT_EQ(s.LongPeriod, c.period) << int(c.unit) << " at " << c.dpm;
        ASSERT_FALSE(s.Labels.empty());
        // Label 0 sits at pixel 1; labels every step x pixels per unit.
        EXPECT_EQ(s.Labels[0].Value, 0);
        EXPECT_EQ(s.Labels[0].Position, 1);
        EXPECT_EQ(s.Labels[1].Value, c.step);
        EXPECT_NEAR(s.Labels[1].Position, 1 + c.step * s.PixelsPerUnit, 0.5);
        EXPECT_TRUE(s.Ticks[0].Long);
        EXPECT_FALSE(s.Ticks[1].Long);
        EXPECT_TRUE(s.Ticks[static_cast<size_t>(c.period)].Long);
    }
}

TEST(RulerScaleTest, NegativeOffsetsShowNegativeLabelsAndTheScaleCoversTheLength)
{
    // The ruler starts 25 mm left of the page's edge.
    const TRulerScale s = ComputeRulerScale(ruMilli, -25, 5.905512, 600, 96);
    ASSERT_FALSE(s.Labels.empty());
    EXPECT_EQ(s.Labels.front().Value, -30);
    EXPECT_LE(s.Labels.front().Position, 0);
    EXPECT_GE(s.Labels.back().Position, 600);
    // Label 0 lies at the page's edge: 25 mm in.
    bool foundZero = false;
    for (const TRulerLabel& label : s.Labels)
        if (label.Value == 0) {
            foundZero = true;
            EXPECT_EQ(label.Position, static_cast<int>(std::lround(25 * 5.905512 + 1)));
        }
    EXPECT_TRUE(foundZero);
    EXPECT_LE(s.Ticks.front().Position, 1);
    EXPECT_GE(s.Ticks.back().Position, 600);
}

TEST(RulerScaleTest, AScaleThatIsNotPositiveAndFiniteDrawsNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        TRulerUnit unit;
        double offset, dpm, ppi;
        int length;
    } cases[] = {
        {ruMilli, 0, 0, 96, 500},   {ruMilli, 0, -3, 96, 500}, {ruCenti, 0, nan, 96, 500},
        {ruInch, 0, inf, 96, 500},  {ruPixel, 0, 5, 0, 500},   {ruMilli, nan, 5, 96, 500},
        {ruMilli, inf, 5, 96, 500}, {ruMilli, 0, 5, 96, 0},    {ruNone, 0, 0, 96, 500},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(ComputeRulerScale(c.unit, c.offset, c.dpm, c.length, c.ppi).Empty())
            << int(c.unit) << " " << c.offset << " " << c.dpm;
    // A tiny but valid scale ends its decade search and draws a bounded scale.
    const TRulerScale tiny = ComputeRulerScale(ruMilli, 0, 1e-300, 500, 96);
    EXPECT_LE(tiny.Ticks.size(), 600u);
}

TEST(RulerScaleTest, AUnitChangeConvertsTheOffset)
{
    EXPECT_DOUBLE_EQ(ConvertRulerOffset(25, ruMilli, ruCenti, 96), 2.5);
    EXPECT_DOUBLE_EQ(ConvertRulerOffset(2.5, ruCenti, ruMilli, 96), 25);
    EXPECT_NEAR(ConvertRulerOffset(25.4, ruMilli, ruInch, 96), 1, 1e-12);
    EXPECT_NEAR(ConvertRulerOffset(25.4, ruMilli, ruPixel, 96), 96, 1e-12);
    EXPECT_DOUBLE_EQ(ConvertRulerOffset(7, ruPixel, ruMilli, 0), 7);  // no pixels per inch: kept
}

}  // namespace
