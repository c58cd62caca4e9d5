#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "imaging/dtpSampler.h"
#include "imaging/dtpTransform.h"
#include "platform/Blend.h"
#include "platform/Exceptions.h"
#include "platform/VectorPaths.h"

namespace {

TFloatPoint Apply(const TdtpAffineTransform& t, float x, float y)
{
    TFloatPoint r;
    t.Transform({x, y}, r);
    return r;
}

}  // namespace

TEST(AffineTransform, StepsApplyInTheOrderTheyAreAdded)
{
    const struct {
        const char* steps;
        float x, y;
        float ex, ey;
    } cases[] = {
        {"rotate 90", 1, 0, 0, 1},
        {"rotate 90", 0, 1, -1, 0},
        {"scale 2,3 then translate 10,20", 1, 1, 12, 23},
        {"translate 10,20 then scale 2,3", 1, 1, 22, 63},
        {"rotate 90 then translate 5,0", 1, 0, 5, 1},
        {"translate 5,0 then rotate 90", 1, 0, 0, 6},
    };
    for (const auto& c : cases) {
        TdtpAffineTransform t;
        const std::string steps = c.steps;
        if (steps == "rotate 90") t.Rotate(90, 0, 0);
        if (steps == "scale 2,3 then translate 10,20") t.Scale(2, 3), t.Translate(10, 20);
        if (steps == "translate 10,20 then scale 2,3") t.Translate(10, 20), t.Scale(2, 3);
        if (steps == "rotate 90 then translate 5,0") t.Rotate(90, 0, 0), t.Translate(5, 0);
        if (steps == "translate 5,0 then rotate 90") t.Translate(5, 0), t.Rotate(90, 0, 0);
        const TFloatPoint r = Apply(t, c.x, c.y);
        EXPECT_NEAR(r.X, c.ex, 1e-5) << c.steps;
        EXPECT_NEAR(r.Y, c.ey, 1e-5) << c.steps;
    }
}

TEST(AffineTransform, RotationAboutACentreKeepsTheCentreAndInverseUndoes)
{
    TdtpAffineTransform about;
    about.Rotate(127, 40, -7);
    const TFloatPoint fixed = Apply(about, 40, -7);
    EXPECT_NEAR(fixed.X, 40, 1e-4);
    EXPECT_NEAR(fixed.Y, -7, 1e-4);

    TdtpAffineTransform t;
    t.Scale(1.5, 0.5);
    t.Rotate(33, 40, -7);
    t.Translate(3, 4);
    TdtpAffineTransform inverse;
    inverse.Assign(t);
    inverse.Invert();
    TAffineMatrix product;
    MultiplyAffineMatrix(t.Matrix(), inverse.Matrix(), product);
    const double expected[6] = {1, 0, 0, 1, 0, 0};
    const double got[6] = {product.A, product.B, product.C, product.D, product.E, product.F};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], expected[i], 1e-12) << i;
    const TFloatPoint moved = Apply(t, 2, 5);
    const TFloatPoint back = Apply(inverse, moved.X, moved.Y);
    EXPECT_NEAR(back.X, 2, 1e-4);
    EXPECT_NEAR(back.Y, 5, 1e-4);
}

TEST(AffineTransform, ZeroSizeTransformInvertsWithoutDividingByZero)
{
    TdtpAffineTransform t;
    t.Scale(0, 2);
    EXPECT_FALSE(t.Invertible());
    t.Invert();
    const TFloatPoint r = Apply(t, 1, 1);
    EXPECT_TRUE(std::isfinite(r.X) && std::isfinite(r.Y));
}

TEST(AffineTransform, ProductAppliesTheSecondMatrixFirst)
{
    const TAffineMatrix shear{1, 0.5, -0.25, 2, 3, -4}, turn{0, 1, -1, 0, 10, 0}, scale{2, 0, 0, -3, 0, 1};
    const struct {
        const char* name;
        TAffineMatrix first, second;
    } cases[] = {{"shear then turn", shear, turn},
                 {"turn then shear", turn, shear},
                 {"scale then shear", scale, shear}};
    for (const auto& c : cases) {
        TAffineMatrix product;
        MultiplyAffineMatrix(c.second, c.first, product);
        for (const TFloatPoint p : {TFloatPoint{0, 0}, {1, 0}, {0, 1}, {-2.5f, 7}}) {
            TFloatPoint step, expected, got;
            AffineTransformPoint(c.first, p, step);
            AffineTransformPoint(c.second, step, expected);
            AffineTransformPoint(product, p, got);
            EXPECT_NEAR(got.X, expected.X, 1e-5) << c.name;
            EXPECT_NEAR(got.Y, expected.Y, 1e-5) << c.name;
        }
    }
    EXPECT_NEAR(AffineInverseDeterminant(shear), 1 / (2 + 0.125), 1e-12);
}

TEST(AffineTransform, CopiesAndBatchesBehaveLikeTheOriginal)
{
    TdtpAffineTransform t;
    t.Rotate(30, 1, 2);
    t.Scale(2, 0.5);
    const std::unique_ptr<TdtpTransform> copy = t.Create();
    ASSERT_NE(dynamic_cast<TdtpAffineTransform*>(copy.get()), nullptr);
    EXPECT_TRUE(copy->IsLinear());
    TFloatPoint fresh;
    copy->Transform({3, 4}, fresh);
    EXPECT_FLOAT_EQ(fresh.X, 3);  // a new transform is the identity
    EXPECT_FLOAT_EQ(fresh.Y, 4);
    copy->Assign(t);
    std::vector<TFloatPoint> points = {{0, 0}, {3, 4}, {-1.5f, 8}};
    const std::vector<TFloatPoint> original = points;
    copy->TransformPoints(points);
    for (size_t i = 0; i < points.size(); ++i) {
        const TFloatPoint expected = Apply(t, original[i].X, original[i].Y);
        EXPECT_FLOAT_EQ(points[i].X, expected.X) << i;
        EXPECT_FLOAT_EQ(points[i].Y, expected.Y) << i;
    }
}

TEST(DistributeSteps, SpreadsTheRemainderAndEndsOnTheTotal)
{
    const struct {
        int total, count;
        std::vector<int> positions;
    } cases[] = {
        {10, 4, {0, 2, 5, 7, 10}}, {-5, 2, {0, -2, -5}}, {3, 3, {0, 1, 2, 3}},
        {0, 2, {0, 0, 0}},         {7, 1, {0, 7}},
    };
    for (const auto& c : cases) {
        std::vector<int> got(static_cast<size_t>(c.count) + 1);
        DistributeSteps(c.total, c.count, got);
        EXPECT_EQ(got, c.positions) << c.total << "/" << c.count;
    }
}

TEST(MapSampler, OversamplingIsCheckedAndKeptWhenUnchanged)
{
    TdtpMapSampler sampler;
    EXPECT_EQ(sampler.Oversampling(), 2);
    try {
        sampler.SetOversampling(7);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Illegal oversampling value");
    }
    EXPECT_THROW(sampler.SetOversampling(0), Exception);
    sampler.SetOversampling(2);
    EXPECT_EQ(sampler.Oversampling(), 2);
}

namespace {

// A source of pseudo-random pixels from seed: every channel and every alpha level turns up.
TBitmap32 Noise(int width, int height, uint32_t seed)
{
    TBitmap32 source(width, height);
    for (TColor32& p : source.Pixels()) {
        seed = seed * 1664525u + 1013904223u;
        p = seed;
    }
    return source;
}

// A 4 x 4 opaque source whose red channel is 40 x column and green 40 x row.
TBitmap32 Gradient4x4()
{
    TBitmap32 source(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source.Pixel(x, y) = Color32(static_cast<uint8_t>(40 * x), static_cast<uint8_t>(40 * y), 7);
    source.SetOuterColor(0);
    return source;
}

// Renders source through t onto destination, n x n samples a pixel, and checks every pixel against what
// merging the reference sampler's spans over the box [left, right] x [top, bottom] at the given master alpha
// leaves.
void ExpectRenderMergesSpans(const TBitmap32& source, const TdtpTransform& t, TBitmap32& destination,
                             int left, int right, int top, int bottom, uint8_t master,
                             const std::string& trace, int n = 1)
{
    TBitmap32 want(destination.Width(), destination.Height());
    want.Assign(destination);
    TdtpMapSampler reference;
    reference.SetOversampling(n);
    reference.SetSource(&source);
    reference.SetTransform(&t);
    for (int y = top; y <= bottom && left <= right; ++y) {
        const TColor32* span = reference.GetSpan(left, y, right - left + 1);
        for (int x = left; x <= right; ++x)
            want.Pixel(x, y) = MergeColor(span[x - left], want.Pixel(x, y), master);
    }
    TdtpMapSampler sampler;
    sampler.SetOversampling(n);
    sampler.SetSource(&source);
    sampler.SetTransform(&t);
    sampler.SetDestination(&destination);
    sampler.Render({0, 0, source.Width(), source.Height()});
    for (int y = 0; y < destination.Height(); ++y)
        for (int x = 0; x < destination.Width(); ++x)
            ASSERT_EQ(destination.Pixel(x, y), want.Pixel(x, y)) << trace << " at " << x << "," << y;
}

// The same for the source shifted by (x, y): Render covers the columns and rows the source's corners reach,
// and the reference merges all of them.
void ExpectShiftedRenderMergesSpans(const TBitmap32& source, double x, double y, uint8_t master,
                                    TBitmap32& destination, int n = 1)
{
    TdtpAffineTransform t;
    t.Translate(x, y);
    const int left = std::max(0, static_cast<int>(std::floor(x)));
    const int right = std::min(destination.Width() - 1, static_cast<int>(std::ceil(x + source.Width())));
    const int top = std::max(0, static_cast<int>(std::floor(y)));
    const int bottom = std::min(destination.Height() - 1, static_cast<int>(std::ceil(y + source.Height())));
    ExpectRenderMergesSpans(
        source, t, destination, left, right, top, bottom, master,
        "shift " + std::to_string(x) + "," + std::to_string(y) + " master " + std::to_string(int(master)), n);
}

}  // namespace

TEST(MapSampler, IdentitySamplesHalfwayBetweenNeighboursAndEdgesTakeTheOuterColour)
{
    // Pixel centres map to k + 0.5 while pixel k lies at k: even the identity interpolates between
    // neighbours; the last row and column fall on the outermost pixels and get the outer colour.
    const TBitmap32 source = Gradient4x4();
    TdtpAffineTransform identity;
    TdtpMapSampler sampler;
    sampler.SetOversampling(1);
    sampler.SetSource(&source);
    sampler.SetTransform(&identity);
    for (int y = 0; y < 4; ++y) {
        const TColor32* span = sampler.GetSpan(0, y, 4);
        for (int x = 0; x < 4; ++x) {
            const TColor32 expected = (x == 3 || y == 3) ? 0u
                                                         : Color32(static_cast<uint8_t>(40 * x + 20),
                                                                   static_cast<uint8_t>(40 * y + 20), 7);
            EXPECT_EQ(span[x], expected) << x << "," << y;
        }
    }
}

TEST(MapSampler, OversampledSpanAveragesItsSubSamples)
{
    const TBitmap32 source = Gradient4x4();
    TdtpAffineTransform identity;
    TdtpMapSampler sampler;
    sampler.SetSource(&source);
    sampler.SetTransform(&identity);
    // With n = 2 the sub-samples of pixel (1, 1) lie at 1.25 and 1.75 in both directions: all inside, so the
    // average is the value at the centre.
    const TColor32* span = sampler.GetSpan(0, 1, 4);
    EXPECT_EQ(span[1], Color32(60, 60, 7));
}

TEST(MapSampler, RenderBlendsWithMasterAlphaOverOpaqueAndTransparentDestinations)
{
    TBitmap32 source(8, 8);
    source.Clear(Color32(255, 0, 0));
    source.SetMasterAlpha(128);
    TdtpAffineTransform t;
    t.Translate(1, 1);
    TdtpMapSampler sampler;
    sampler.SetOversampling(1);
    sampler.SetSource(&source);
    sampler.SetTransform(&t);

    for (TColor32 background : {Color32(0, 0, 255), TColor32{0}}) {
        TBitmap32 destination(10, 10);
        destination.Clear(background);
        sampler.SetDestination(&destination);
        sampler.Render({0, 0, 8, 8});
        const TColor32 inside = destination.Pixel(4, 4);
        EXPECT_EQ(destination.Pixel(0, 0), background);  // outside the picture: untouched
        if (AlphaComponent(background) == 255) {
            EXPECT_EQ(AlphaComponent(inside), 255);
            EXPECT_NEAR(RedComponent(inside), 128, 2);
            EXPECT_NEAR(BlueComponent(inside), 127, 2);
        } else {
            // Half-covered transparency, not a darkened opaque pixel.
            EXPECT_EQ(AlphaComponent(inside), 128);
            EXPECT_NEAR(RedComponent(inside), 255, 1);
        }
    }
}

TEST(MapSampler, SourceEntirelyOutsideLeavesTheDestinationAlone)
{
    const TBitmap32 source = Gradient4x4();
    TdtpAffineTransform t;
    t.Translate(-100, 50);
    TdtpMapSampler sampler;
    sampler.SetSource(&source);
    sampler.SetTransform(&t);
    TBitmap32 destination(16, 16);
    destination.Clear(0x12345678);
    sampler.SetDestination(&destination);
    sampler.Render({0, 0, 4, 4});
    for (TColor32 p : destination.Pixels()) ASSERT_EQ(p, 0x12345678u);
}

// A cache drawn at its own size and unturned is sampled a whole pixel apart along one source row, with the
// same weights for every pixel; that sweep must give each sample the bilinear rule gives it, at every
// fractional shift, across both edges and in spans of every length the vector code splits into.
TEST(MapSampler, ShiftedSpansEqualTheSampleByEachPositionRule)
{
    TBitmap32 source = Noise(37, 23, 99);
    source.SetOuterColor(0x80402010u);
    // Shifts in whole 1/256 steps, so that the float transform and the test agree exactly on each position.
    const double shifts[][2] = {
        {0, 0},       {3, 2},         {-0.5, -0.5},    {0.25, -0.75},
        {-12.5, 0.5}, {20.125, 3.25}, {-1 / 256.0, 0}, {0.5 + 1 / 256.0, 7 - 1 / 256.0}};
    for (const auto& shift : shifts) {
        TdtpAffineTransform t;
        t.Translate(shift[0], shift[1]);
        for (const int n : {1, 2}) {
            TdtpMapSampler sampler;
            sampler.SetOversampling(n);
            sampler.SetSource(&source);
            sampler.SetTransform(&t);
            for (int y = -2; y < 27; y += 3)
                for (const auto& [x, count] :
                     {std::pair{-5, 50}, {0, 37}, {3, 2}, {4, 7}, {10, 13}, {30, 9}}) {
                    const TColor32* span = sampler.GetSpan(x, y, count);
                    const auto fixed = [](double v) { return static_cast<int64_t>(std::lround(v * 256)); };
                    for (int i = 0; i < count; ++i) {
                        // The mean of the n x n sub-samples, byte by byte, truncated.
                        TColor32 want = 0;
                        for (int bits = 0; bits < 32; bits += 8) {
                            uint32_t sum = 0;
                            for (int a = 0; a < n; ++a)
                                for (int b = 0; b < n; ++b) {
                                    const double ox = (a + 0.5) / n - 0.5, oy = (b + 0.5) / n - 0.5;
                                    const TColor32 sample = sampler.SampleFixed(
                                        fixed(x + i + 0.5 + ox - shift[0]), fixed(y + 0.5 + oy - shift[1]));
                                    sum += sample >> bits & 0xFF;
                                }
                            want |= sum / static_cast<uint32_t>(n * n) << bits;
                        }
                        ASSERT_EQ(span[i], want) << "n " << n << " shift " << shift[0] << "," << shift[1]
                                                 << " at " << x + i << "," << y;
                    }
                }
        }
    }
}

// A turned or scaled cache is sampled at a new position for every pixel, eight at a time where the machine
// can. Each span must equal the reference rule: every pixel centre (and sub-sample) mapped through the
// inverse on its own and sampled by SampleFixed. The inverses below have entries in whole 1/256 steps, so
// that the mapped positions are exact and the two agree to the bit; the spans cross both edges, start
// outside, and have lengths around the eight-pixel blocks.
TEST(MapSampler, TurnedAndScaledSpansEqualTheReferenceRuleAtEveryPixel)
{
    TBitmap32 source = Noise(53, 41, 7);
    source.SetOuterColor(0x11223344u);
    struct TCase {
        const char* Name;
        TAffineMatrix Inverse;  // destination to source
    };
    const TCase cases[] = {
        {"scaled up 2x", {0.5, 0, 0, 0.5, 1.25, -0.5}},
        {"scaled down 1.5x", {1.5, 0, 0, 1.5, -3.75, 2}},
        {"quarter turn", {0, 1, -1, 0, 40.5, 0.25}},
        {"turned and scaled", {0.75, -0.5, 0.5, 0.75, -6.5, 12.125}},
        {"sheared, mirrored", {-0.625, 0.125, 0.25, 1.0625, 50, -4}},
    };
    for (const TCase& c : cases) {
        TAffineMatrix forward = c.Inverse;
        InvertAffineMatrix(forward);
        TdtpAffineTransform t;
        t.SetMatrix(forward);
        const auto fixed = [](double v) { return static_cast<int64_t>(std::lround(v * 256)); };
        for (const int n : {1, 2}) {
            TdtpMapSampler sampler;
            sampler.SetOversampling(n);
            sampler.SetSource(&source);
            sampler.SetTransform(&t);
            for (int y = -3; y < 60; y += 5)
                for (const auto& [x, count] :
                     {std::pair{-9, 80}, {0, 8}, {2, 17}, {5, 3}, {11, 31}, {40, 24}}) {
                    const TColor32* span = sampler.GetSpan(x, y, count);
                    for (int i = 0; i < count; ++i) {
                        TColor32 want = 0;
                        for (int bits = 0; bits < 32; bits += 8) {
                            uint32_t sum = 0;
                            for (int a = 0; a < n; ++a)
                                for (int b = 0; b < n; ++b) {
                                    const double u = x + i + 0.5 + (a + 0.5) / n - 0.5;
                                    const double v = y + 0.5 + (b + 0.5) / n - 0.5;
                                    const TAffineMatrix& m = c.Inverse;
                                    sum += sampler.SampleFixed(fixed(m.A * u + m.C * v + m.E),
                                                               fixed(m.B * u + m.D * v + m.F)) >>
                                               bits &
                                           0xFF;
                                }
                            want |= sum / static_cast<uint32_t>(n * n) << bits;
                        }
                        ASSERT_EQ(span[i], want) << c.Name << ", n " << n << " at " << x + i << "," << y;
                    }
                }
        }
    }
}

// A scaled but unturned cache (a view zoomed a little off the cache's own scale) is sampled along one source
// row per span on the vector path. With every sub-sample count the sampler offers, each span must equal
// what the scalar path (SampleFixed at each position, which the tests above hold to the reference rule)
// gives: scales just below and above 1 whose steps do not come out whole, mirrored, offsets that put the
// first and last samples outside, and spans that start and end beyond the source.
TEST(MapSampler, UnturnedScaledSpansAreTheSameOnEveryPath)
{
    if (!VectorPathAvailable(TVectorPath::Avx2)) GTEST_SKIP() << "no vector path to compare";
    TBitmap32 source = Noise(61, 23, 31);
    source.SetOuterColor(0x00FFFFFFu);
    struct TRestore {
        ~TRestore() { LimitVectorPaths(TVectorPath::Avx512); }
    } restore;
    // Destination to source.
    const TAffineMatrix inverses[] = {
        {1.00687, 0, 0, 1.00687, 0.375, -0.2},
        {0.993, 0, 0, 1.5, -2.5, 1.125},
        {0.5, 0, 0, 0.5, 40.25, 3},
        {-1.25, 0, 0, 1, 62, -0.5},
        {2.5, 0, 0, 0.75, -7, 0.5},
        {1, 0, 0, 1, 0.3, 0.6},
    };
    for (const TAffineMatrix& m : inverses) {
        TAffineMatrix forward = m;
        InvertAffineMatrix(forward);
        TdtpAffineTransform t;
        t.SetMatrix(forward);
        for (const int n : {1, 2, 3, 6}) {
            TdtpMapSampler scalar, vector;
            for (TdtpMapSampler* sampler : {&scalar, &vector}) {
                sampler->SetOversampling(n);
                sampler->SetSource(&source);
                sampler->SetTransform(&t);
            }
            for (int y = -3; y < 30; y += 2)
                for (const auto& [x, count] :
                     {std::pair{-9, 90}, {0, 8}, {2, 17}, {5, 3}, {11, 33}, {50, 24}, {-20, 2}}) {
                    LimitVectorPaths(TVectorPath::Scalar);
                    const TColor32* span = scalar.GetSpan(x, y, count);
                    const std::vector<TColor32> want(span, span + count);
                    LimitVectorPaths(TVectorPath::Avx512);
                    span = vector.GetSpan(x, y, count);
                    for (int i = 0; i < count; ++i)
                        ASSERT_EQ(span[i], want[static_cast<size_t>(i)])
                            << "scale " << m.A << ", n " << n << " at " << x + i << "," << y;
                }
        }
    }
}

// A cache drawn at its size is sampled and merged only where its rows hold pixels that are not clear. Over
// a destination of random pixels, every pixel must come out as merging the full span's sample would leave
// it: clear margins, a clear row, a clear gap, ink touching the source's edges, whole and fractional shifts,
// clear pixels that still carry colour bits, a master alpha, and an outer colour that is not clear.
TEST(MapSampler, RenderOfAShiftedSourceWithClearPartsEqualsMergingEverySample)
{
    TBitmap32 source(29, 19);
    uint32_t seed = 5;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x) {
            const bool clear = y < 3 || y == 9 || y > 16 || x < 4 || (x > 11 && x < 17) || x > 25;
            const bool edgeInk = (x == 0 && y == 5) || (x == 28 && y == 12) || (y == 0 && x == 8);
            source.Pixel(x, y) = clear && !edgeInk ? next() & 0x00FFFFFFu : next() | 0x01000000u;
        }
    struct TCase {
        double X, Y;
        uint8_t Master;
        TColor32 Outer;
    };
    const TCase cases[] = {
        {3, 2, 255, 0},    {-0.5, 0.25, 255, 0x00ABCDEFu}, {4.75, -2.5, 100, 0},    {-6, 7.125, 255, 0},
        {10.5, 0, 255, 0}, {2.25, 1.5, 255, 0x80FF0000u},  {0.5, -1 / 256.0, 0, 0}, {-30, 3, 255, 0}};
    // One sample a pixel, and the sub-samples of a cache drawn smaller than it is.
    for (const int n : {1, 2})
        for (const TCase& c : cases) {
            source.SetOuterColor(c.Outer);
            source.SetMasterAlpha(c.Master);
            TBitmap32 destination(40, 30);
            for (TColor32& p : destination.Pixels()) p = next() % 3 == 0 ? next() & 0x00FFFFFFu : next();
            ExpectShiftedRenderMergesSpans(source, c.X, c.Y, c.Master, destination, n);
        }
}

// A shape's cache at shape size: clear margins of every width around a solid body with soft edges, rows
// clear throughout, and ink only at a row's last pixel. Wherever the row is sampled whole and merged (in
// runs of opaque, clear and soft pixels alike, eight at a time and one by one), every pixel must come out as
// merging the full span's sample would leave it.
TEST(MapSampler, RenderOfAWideShapeCacheEqualsMergingEverySample)
{
    TBitmap32 source(123, 26);
    uint32_t seed = 11;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int y = 0; y < source.Height(); ++y) {
        const int from = (y * 7) % 61, to = source.Width() - 1 - (y * 13) % 47;
        for (int x = 0; x < source.Width(); ++x) {
            TColor32 c = next() & 0x00FFFFFFu;  // clear, but with colour bits
            if (y % 9 == 4 || y == 0 || y == source.Height() - 1) {
                if (y == 4 && x == source.Width() - 1) c |= 0x80000000u;
            } else if (x == from || x == to) {
                c |= (next() % 254 + 1) << 24;  // a soft edge
            } else if (x > from && x < to) {
                c |= 0xFF000000u;
            }
            source.Pixel(x, y) = c;
        }
    }
    source.SetOuterColor(0);
    struct TCase {
        double X, Y;
        uint8_t Master;
    };
    const TCase cases[] = {{3.5, 2.25, 255},    {-0.375, 0.5, 255}, {7, 3, 255},
                           {0.125, -1.75, 255}, {-20.5, 1.5, 255},  {2.5, 0.5, 90}};
    for (const TCase& c : cases) {
        source.SetMasterAlpha(c.Master);
        TBitmap32 destination(140, 32);
        for (TColor32& p : destination.Pixels()) p = next() % 3 == 0 ? next() & 0x00FFFFFFu : next();
        ExpectShiftedRenderMergesSpans(source, c.X, c.Y, c.Master, destination);
    }
}

// A turned or scaled source is sampled and merged only along the run of each row that can see ink, with one
// sample a pixel or several. Over
// a destination of random pixels, every pixel must come out as merging the whole row's samples would leave
// it, in every direction the rows can run through the source.
TEST(MapSampler, RenderOfATurnedSourceEqualsMergingEverySample)
{
    TBitmap32 source(31, 17);
    uint32_t seed = 17;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    // Clear margins of different widths, a clear row and scattered clear pixels, as a turned shape's cache.
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x) {
            const bool clear = x < 5 || x > 23 || y < 3 || y > 13 || y == 8 || (x + y) % 7 == 0;
            source.Pixel(x, y) = clear ? next() & 0x00FFFFFFu : next() | 0x01000000u;
        }
    source.SetOuterColor(0x00123456u);  // clear, with colour bits
    const TAffineMatrix inverses[] = {
        {0.75, -0.5, 0.5, 0.75, -6.5, 12.125},
        {0.9375, 0.34375, -0.34375, 0.9375, 3.25, -8.5},
        {-0.625, 0.125, 0.25, 1.0625, 30, -4},
        {0, 1, -1, 0, 36.5, 0.25},
        {1.5, 0, 0, 1.5, -3.75, 2},
        {-0.5, -0.875, 0.875, -0.5, 28, 30},
    };
    for (const TAffineMatrix& inverse : inverses) {
        TAffineMatrix forward = inverse;
        InvertAffineMatrix(forward);
        TdtpAffineTransform t;
        t.SetMatrix(forward);
        TBitmap32 destination(48, 44);
        for (TColor32& p : destination.Pixels()) p = next() % 3 == 0 ? next() & 0x00FFFFFFu : next();
        // Render's box: the source's corners through the transform, clipped to the destination.
        double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
        for (const auto& [cx, cy] : {std::pair{0, 0}, {31, 0}, {31, 17}, {0, 17}}) {
            const TFloatPoint p = Apply(t, static_cast<float>(cx), static_cast<float>(cy));
            minX = std::min<double>(minX, p.X), maxX = std::max<double>(maxX, p.X);
            minY = std::min<double>(minY, p.Y), maxY = std::max<double>(maxY, p.Y);
        }
        const int left = static_cast<int>(std::max(std::floor(minX), 0.0));
        const int right = static_cast<int>(std::min(std::ceil(maxX), destination.Width() - 1.0));
        const int top = static_cast<int>(std::max(std::floor(minY), 0.0));
        const int bottom = static_cast<int>(std::min(std::ceil(maxY), destination.Height() - 1.0));
        // One sample a pixel, and the 2 x 2 and 3 x 3 sub-samples of a cache drawn smaller than it is.
        for (const int n : {1, 2, 3}) {
            TBitmap32 target(destination.Width(), destination.Height());
            target.Assign(destination);
            ExpectRenderMergesSpans(source, t, target, left, right, top, bottom, 255,
                                    "inverse " + std::to_string(inverse.A) + "," + std::to_string(inverse.B) +
                                        " samples " + std::to_string(n),
                                    n);
        }
    }
}
