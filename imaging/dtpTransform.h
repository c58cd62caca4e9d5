#pragma once
// The 2-D affine transform that places pictures and rendered shapes on the page: a point (x, y) maps to
// (A x + C y + E, B x + D y + F). Points are single-precision; products are formed in extended precision and
// stored back as singles, so that positions come out the same as the drawing code has always computed them.

#include <memory>
#include <span>

#include "platform/Geometry.h"

struct TAffineMatrix {
    double A = 1, B = 0, C = 0, D = 1, E = 0, F = 0;
};

void AffineTransformPoint(const TAffineMatrix& m, TFloatPoint point, TFloatPoint& result);
// R = M1 after M2: M2 applies first.
void MultiplyAffineMatrix(const TAffineMatrix& m1, const TAffineMatrix& m2, TAffineMatrix& r);
double AffineInverseDeterminant(const TAffineMatrix& m);
void InvertAffineMatrix(TAffineMatrix& m);
void SetAffineMatrix(TAffineMatrix& m, double a, double b, double c, double d, double e, double f);

class TdtpTransform {
public:
    virtual ~TdtpTransform() = default;
    virtual std::unique_ptr<TdtpTransform> Create() const = 0;  // a new object of the same class
    virtual void Assign(const TdtpTransform& source);
    virtual bool IsLinear() const = 0;
    virtual void Invert() = 0;
    virtual void Transform(TFloatPoint point, TFloatPoint& result) const = 0;

    void TransformPoints(std::span<TFloatPoint> points) const;
};

class TdtpAffineTransform : public TdtpTransform {
public:
    std::unique_ptr<TdtpTransform> Create() const override;
    void Assign(const TdtpTransform& source) override;
    bool IsLinear() const override { return true; }
    void Invert() override { InvertAffineMatrix(FMatrix); }
    void Transform(TFloatPoint point, TFloatPoint& result) const override;

    // Each step applies after everything already in the transform. With y pointing down, a positive angle
    // turns clockwise on the screen.
    void Rotate(double alpha, double cx, double cy);
    void Scale(double sx, double sy);
    void Translate(double dx, double dy);

    const TAffineMatrix& Matrix() const { return FMatrix; }
    void SetMatrix(const TAffineMatrix& m) { FMatrix = m; }
    // A transform that squashes the plane to a line or a point (a shape of zero width or height) has no
    // inverse.
    bool Invertible() const;

private:
    void Compose(const TAffineMatrix& step);

    TAffineMatrix FMatrix;
};

// Splits total into count whole steps; positions gets count + 1 entries, the last equal to total.
void DistributeSteps(int total, int count, std::span<int> positions);
