/*
 * Maps points through the six-coefficient matrix and builds matrices from one another: composing
 * multiplies each new step on the left of the stored matrix, so that rotate, scale and translate
 * apply in call order. Inversion and Invertible share one determinant threshold, and a matrix
 * below it is inverted to a constant far-off point rather than divided by. DistributeSteps spreads
 * a whole total over a number of steps by accumulating the remainder, the same way the runs of a
 * shrink are split.
 */
#include "imaging/dtpTransform.h"

#include <cmath>

#include "platform/Exceptions.h"

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
// Below this the matrix squashes the plane; inverting it would divide by (almost) zero.
constexpr double kMinDeterminant = 1e-12;

}  // namespace

void AffineTransformPoint(const TAffineMatrix& m, TFloatPoint point, TFloatPoint& result)
{
    const long double x = point.X;
    const long double y = point.Y;
    result.X = static_cast<float>(m.A * x + m.C * y + m.E);
    result.Y = static_cast<float>(m.B * x + m.D * y + m.F);
}

void MultiplyAffineMatrix(const TAffineMatrix& m1, const TAffineMatrix& m2, TAffineMatrix& r)
{
    // The product goes to a temporary first because r may be m1 or m2 itself; Compose passes
    // FMatrix as both m2 and r, and writing r directly would feed half-updated coefficients into
    // the later terms.
    TAffineMatrix t;
    t.A = m1.A * m2.A + m1.C * m2.B;
    t.B = m1.B * m2.A + m1.D * m2.B;
    t.C = m1.A * m2.C + m1.C * m2.D;
    t.D = m1.B * m2.C + m1.D * m2.D;
    t.E = m1.A * m2.E + m1.C * m2.F + m1.E;
    t.F = m1.B * m2.E + m1.D * m2.F + m1.F;
    r = t;
}

double AffineInverseDeterminant(const TAffineMatrix& m)
{
    return 1 / (m.A * m.D - m.B * m.C);
}

void InvertAffineMatrix(TAffineMatrix& m)
{
    const double det = m.A * m.D - m.B * m.C;
    // Written as a negated comparison so that a NaN determinant, which fails every comparison,
    // also takes this branch.
    if (!(std::fabs(det) >= kMinDeterminant)) {
        // No inverse: map everything far outside any picture, so that sampling yields the outer colour and
        // nothing is drawn, instead of dividing by zero.
        m = TAffineMatrix{0, 0, 0, 0, -1e9, -1e9};
        return;
    }
    const double d = 1 / det;
    const double a = m.D * d;
    const double dd = m.A * d;
    const double b = -m.B * d;
    const double c = -m.C * d;
    // The new translation is minus the inverted linear part applied to (E, F); for A = D = 2, E =
    // 10 this gives a = 0.5 and e = -5, so 10 maps back to 0.
    const double e = -m.E * a - m.F * c;
    const double f = -m.E * b - m.F * dd;
    m = TAffineMatrix{a, b, c, dd, e, f};
}

void SetAffineMatrix(TAffineMatrix& m, double a, double b, double c, double d, double e, double f)
{
    m = TAffineMatrix{a, b, c, d, e, f};
}

void TdtpTransform::Assign(const TdtpTransform&) {}

void TdtpTransform::TransformPoints(std::span<TFloatPoint> points) const
{
    for (TFloatPoint& p : points) Transform(p, p);
}

std::unique_ptr<TdtpTransform> TdtpAffineTransform::Create() const
{
    return std::make_unique<TdtpAffineTransform>();
}

void TdtpAffineTransform::Assign(const TdtpTransform& source)
{
    TdtpTransform::Assign(source);
    // A source of another class leaves the matrix as it was.
    if (const auto* affine = dynamic_cast<const TdtpAffineTransform*>(&source)) FMatrix = affine->FMatrix;
}

void TdtpAffineTransform::Transform(TFloatPoint point, TFloatPoint& result) const
{
    AffineTransformPoint(FMatrix, point, result);
}

void TdtpAffineTransform::Compose(const TAffineMatrix& step)
{
    MultiplyAffineMatrix(step, FMatrix, FMatrix);
}

void TdtpAffineTransform::Rotate(double alpha, double cx, double cy)
{
    // A zero centre skips both translations, which would cancel anyway.
    const bool aboutCentre = cx != 0 || cy != 0;
    if (aboutCentre) Translate(-cx, -cy);
    const double a = alpha * kDegreesToRadians;
    const double s = std::sin(a);
    const double c = std::cos(a);
    Compose(TAffineMatrix{c, s, -s, c, 0, 0});
    if (aboutCentre) Translate(cx, cy);
}

void TdtpAffineTransform::Scale(double sx, double sy)
{
    Compose(TAffineMatrix{sx, 0, 0, sy, 0, 0});
}

void TdtpAffineTransform::Translate(double dx, double dy)
{
    Compose(TAffineMatrix{1, 0, 0, 1, dx, dy});
}

bool TdtpAffineTransform::Invertible() const
{
    return std::fabs(FMatrix.A * FMatrix.D - FMatrix.B * FMatrix.C) >= kMinDeterminant;
}

void DistributeSteps(int total, int count, std::span<int> positions)
{
    if (count <= 0) {
        if (!positions.empty()) positions[0] = total;
        return;
    }
    const int base = total / count;
    const int spread = total - base * count;
    int e = 0;
    int p = 0;
    for (int i = 0; i < count; ++i) {
        positions[i] = p;
        int step = base;
        // Example: total 10 over 4 steps gives base 2 and spread 2; e runs 2, 4, 2, 4, so every
        // second step takes 3 and positions come out 0, 2, 5, 7, 10.
        e += spread;
        if (e >= count) {
            ++step;
            e -= count;
        }
        p += step;
    }
    positions[count] = total;
}
