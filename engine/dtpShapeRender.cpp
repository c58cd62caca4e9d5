// Painting a shape tree into a bitmap: straight into the target where the shape allows it, otherwise through
// the shape's render cache, drawn with its rotation and master alpha by the map sampler.

#include <algorithm>
#include <cmath>

#include "engine/dtpDocument.h"
#include "engine/dtpShape.h"
#include "imaging/dtpSampler.h"
#include "imaging/dtpUtil.h"
#include "platform/Canvas.h"
#include "platform/Rounding.h"

namespace {

bool Intersects(const TFloatRect& a, const TFloatRect& b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// The relative error of a scale stored in single precision, with room to spare.
constexpr double kScaleRounding = 1e-6;

bool UsableScale(double scale)
{
    return std::isfinite(scale) && scale > 0;
}

// The pixel extents of a cache at scale s, each rounded outwards so that the box edge never falls short.
struct TCacheExtents {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    double Width() const { return Left + Right; }
    double Height() const { return Top + Bottom; }
};

TCacheExtents CacheExtents(const TFloatRect& outer, double s)
{
    return {std::ceil(-outer.Left * s), std::ceil(-outer.Top * s), std::ceil(outer.Right * s),
            std::ceil(outer.Bottom * s)};
}

// The highest scale up to the requested one whose cache stays within the bitmap cap: a huge shape at a high
// resolution renders coarser instead of asking for gigabytes.
double FittingCacheScale(const TFloatRect& outer, double s)
{
    for (int attempt = 0; attempt < 64 && UsableScale(s); ++attempt) {
        const TCacheExtents e = CacheExtents(outer, s);
        const double pixels = e.Width() * e.Height();
        if (std::isfinite(pixels) && pixels <= static_cast<double>(TBitmap32::kMaxPixels)) return s;
        s *= std::isfinite(pixels) ? std::sqrt(static_cast<double>(TBitmap32::kMaxPixels) / pixels) * 0.99
                                   : 0.5;
    }
    return 0;
}

// The millimetre rectangle a view shows in dest: what lies outside it is not painted.
TFloatRect ViewRectOf(const TdtpViewTransform& view, const TBitmap32& dest)
{
    return {static_cast<float>(view.Left), static_cast<float>(view.Top),
            static_cast<float>(view.Left + dest.Width() / view.ScaleX),
            static_cast<float>(view.Top + dest.Height() / view.ScaleY)};
}

}  // namespace

// ---- Margins and invalidation
// ------------------------------------------------------------------------------

bool TdtpShape::NeedsBitmap() const
{
    return FForceBitmap || FDocAngle != 0 || FMasterAlpha != 255 || HasEffects();
}

void TdtpShape::AdjustMargins(float& left, float& top, float& right, float& bottom) const
{
    // A mirrored or flipped picture turns its margins over too, so they are made symmetric.
    if (FMirrored) left = right = std::max(left, right);
    if (FFlipped) top = bottom = std::max(top, bottom);
}

void TdtpShape::UpdateMargins()
{
    FMarginLeft = FCurbLeft;
    FMarginTop = FCurbTop;
    FMarginRight = FCurbRight;
    FMarginBottom = FCurbBottom;
    AdjustMargins(FMarginLeft, FMarginTop, FMarginRight, FMarginBottom);
    if (!FGrouped) return;
    // A group draws its children into its own cache, so it needs room for whatever they spill.
    float l = 0, t = 0, r = 0, b = 0;
    for (const auto& child : FChildren) child->AdjustMargins(l, t, r, b);
    const float m = std::max({l, t, r, b});
    FMarginLeft = std::max(FMarginLeft, m);
    FMarginTop = std::max(FMarginTop, m);
    FMarginRight = std::max(FMarginRight, m);
    FMarginBottom = std::max(FMarginBottom, m);
}

void TdtpShape::FreeRenderCache()
{
    FRenderCache.reset();
    FCacheScale = 0;
}

void TdtpShape::FreeRenderCaches()
{
    FreeRenderCache();
    for (const auto& child : FChildren) child->FreeRenderCaches();
}

void TdtpShape::ExpireRenderCaches()
{
    for (TdtpShape* shape = this; shape; shape = shape->FParent) shape->FCacheScale = 0;
}

void TdtpShape::InvalidateRender()
{
    ExpireRenderCaches();
    UpdateMargins();
    Repaint();
}

void TdtpShape::RecalculateTree()
{
    ExpireRenderCaches();
    for (const auto& child : FChildren) child->RecalculateTree();
    UpdateMargins();
    Repaint();
}

void TdtpShape::Repaint()
{
    Invalidate();
    for (TdtpShape* shape = FParent; shape; shape = shape->FParent) shape->FCacheScale = 0;
}

// ---- Render transform
// --------------------------------------------------------------------------------------

TFloatPoint TdtpShape::TransformPoint(TFloatPoint p) const
{
    const TAffineMatrix& m = FTransform;
    return {static_cast<float>(m.A * p.X + m.C * p.Y + m.E), static_cast<float>(m.B * p.X + m.D * p.Y + m.F)};
}

TPoint TdtpShape::TransformPointToPixel(TFloatPoint p) const
{
    const TFloatPoint q = TransformPoint(p);
    return {RoundToInt(q.X), RoundToInt(q.Y)};
}

int TdtpShape::RenderLeft() const
{
    return RoundToInt(FTransform.E);
}
int TdtpShape::RenderTop() const
{
    return RoundToInt(FTransform.F);
}
int TdtpShape::RenderRight() const
{
    return RoundToInt(FTransform.A * FDocWidth + FTransform.E);
}
int TdtpShape::RenderBottom() const
{
    return RoundToInt(FTransform.D * FDocHeight + FTransform.F);
}

TFloatPoint TdtpShape::LocalToCachePixel(TFloatPoint p) const
{
    if (!(FCacheScale > 0) || !FRenderCache) return {-1, -1};
    const double s = FCachePixelScale;
    return {static_cast<float>(std::ceil(FMarginLeft * s) + p.X * s),
            static_cast<float>(std::ceil(FMarginTop * s) + p.Y * s)};
}

void TdtpShape::ReplaceOpaquePixels(TBitmap32& bitmap, TColor32 color)
{
    for (TColor32& c : bitmap.Pixels()) c = (c >> 24) != 0 ? color : (c | 0xFF000000u);
}

// ---- Painting
// ----------------------------------------------------------------------------------------------

void TdtpShape::ApplyEffects(TBitmap32& bitmap, const TdtpRenderInfo& info)
{
    if (FMirrored) FlipHorizontal(bitmap);
    if (FFlipped) FlipVertical(bitmap);
}

void TdtpShape::Paint(TBitmap32& dest, const TFloatRect& viewRect, bool relative, const TdtpRenderInfo& info)
{
    const double viewWidth = static_cast<double>(viewRect.Right) - viewRect.Left;
    const double viewHeight = static_cast<double>(viewRect.Bottom) - viewRect.Top;
    if (!(viewWidth > 0 && viewHeight > 0) || dest.Empty()) return;
    PaintView(dest, {viewRect.Left, viewRect.Top, dest.Width() / viewWidth, dest.Height() / viewHeight},
              relative, info);
}

void TdtpShape::PaintView(TBitmap32& dest, const TdtpViewTransform& view, bool relative,
                          const TdtpRenderInfo& info)
{
    if (dest.Empty() || !UsableScale(view.ScaleX) || !UsableScale(view.ScaleY)) return;
    if (!std::isfinite(view.Left) || !std::isfinite(view.Top)) return;
    const TFloatRect viewRect = ViewRectOf(view, dest);
    const TFloatRect outer = relative ? GetOuterRect() : GetDocBoundingRect(true);
    if (!Intersects(outer, viewRect)) return;
    if (NeedsBitmap()) {
        PaintViaCache(dest, view, relative, info);
        return;
    }
    FreeRenderCache();
    TdtpViewTransform own = view;
    if (!relative) {
        // The shape is unrotated here, so its frame differs from the parent's by a shift only.
        own.Left -= FDocLeft;
        own.Top -= FDocTop;
    }
    PaintTree(dest, own, info);
    if (info.Device == dtScreen) PaintScreenOnly(dest, ViewRectOf(own, dest));
}

void TdtpShape::PaintTree(TBitmap32& dest, const TdtpViewTransform& view, const TdtpRenderInfo& info)
{
    if (dest.Empty() || !UsableScale(view.ScaleX) || !UsableScale(view.ScaleY)) return;
    dest.SetCombineMode(TCombineMode::cmMerge);
    dest.SetDrawMode(TDrawMode::dmBlend);
    dest.SetStretchFilter(info.Quality);

    const double sx = view.ScaleX, sy = view.ScaleY;
    SetTransform({sx, 0, 0, sy, -view.Left * sx, -view.Top * sy});
    PaintContent(dest, info);
    if (NeedsCanvas()) {
        TCanvas canvas(dest);
        PaintOnCanvas(canvas, info);
    }
    for (const auto& child : FChildren)
        if (child->Visible()) child->PaintView(dest, view, false, info);
    PaintForeground(dest);
}

void TdtpShape::RebuildRenderCache(const TdtpRenderInfo& info)
{
    const TFloatRect outer = GetOuterRect();
    const double s = FittingCacheScale(outer, info.Scale);
    const TCacheExtents e = CacheExtents(outer, s);
    if (!UsableScale(s) || !(e.Width() >= 1 && e.Height() >= 1)) {
        FreeRenderCache();
        return;
    }
    if (!FRenderCache) FRenderCache = std::make_unique<TBitmap32>();
    TBitmap32& cache = *FRenderCache;
    cache.SetSize(static_cast<int>(e.Width()), static_cast<int>(e.Height()));
    cache.Clear(info.Background);
    cache.SetOuterColor(info.Background);
    cache.SetCombineMode(TCombineMode::cmMerge);
    cache.SetDrawMode(TDrawMode::dmBlend);
    cache.SetStretchFilter(info.Quality);
    FCacheScale = info.Scale;
    FCachePixelScale = static_cast<float>(s);

    // Effects size themselves from the scale they are run at, which is the cache's.
    TdtpRenderInfo cacheInfo = info;
    cacheInfo.Scale = static_cast<float>(s);
    const TFloatRect rect{static_cast<float>(-e.Left / s), static_cast<float>(-e.Top / s),
                          static_cast<float>(e.Right / s), static_cast<float>(e.Bottom / s)};
    PaintTree(cache, {-e.Left / s, -e.Top / s, s, s}, cacheInfo);
    ApplyEffects(cache, cacheInfo);
    if (info.Device == dtScreen) PaintScreenOnly(cache, rect);
}

void TdtpShape::PaintViaCache(TBitmap32& dest, const TdtpViewTransform& view, bool relative,
                              const TdtpRenderInfo& info)
{
    if (!UsableScale(info.Scale)) return;
    bool valid = FRenderCache && FCacheScale > 0 && !(info.Scale > FCacheScale);
    if (valid && info.Scale < FCacheScale && info.ExactScale) valid = false;
    if (!valid) RebuildRenderCache(info);
    if (!FRenderCache || FRenderCache->Empty()) return;

    TBitmap32& cache = *FRenderCache;
    cache.SetMasterAlpha(static_cast<uint8_t>(FMasterAlpha));
    const double s = FCachePixelScale;
    if (!dest.Empty()) {
        TdtpAffineTransform transform;
        transform.Translate(-std::ceil(FMarginLeft * s), -std::ceil(FMarginTop * s));
        transform.Scale(1 / s, 1 / s);
        if (!relative) {
            transform.Rotate(-FDocAngle, 0, 0);
            transform.Translate(FDocLeft, FDocTop);
        }
        transform.Translate(-view.Left, -view.Top);
        transform.Scale(view.ScaleX, view.ScaleY);
        TdtpMapSampler sampler;
        sampler.SetSource(&cache);
        // Sub-samples only pay where the cache shrinks on its way to the target; a cache drawn at its size
        // or larger is already smooth with one bilinear sample per pixel. The cache's scale is kept in
        // single precision, which may round it a hair above the view's own: that still counts as its size.
        if (std::min(view.ScaleX, view.ScaleY) >= s * (1 - kScaleRounding)) sampler.SetOversampling(1);
        sampler.SetDestination(&dest);
        sampler.SetTransform(&transform);
        sampler.Render({0, 0, cache.Width(), cache.Height()});
    }
    if (info.FreeCaches) FreeRenderCache();
}

std::unique_ptr<TBitmap32> TdtpShape::RenderToBitmap(int width, int height, TDeviceType device, int border)
{
    if (width < 1 || height < 1 || border < 0) return nullptr;
    const double scale =
        std::min(static_cast<double>(height) / FDocHeight, static_cast<double>(width) / FDocWidth);
    if (!UsableScale(scale)) return nullptr;
    auto bitmap = std::make_unique<TBitmap32>(width + 2 * border, height + 2 * border);
    const double b = border / scale;
    TdtpRenderInfo info;
    info.Device = device;
    info.Background = 0;
    info.Scale = static_cast<float>(scale);
    info.Quality = TStretchFilter::sfLinear;
    const TFloatRect view{static_cast<float>(-b), static_cast<float>(-b), static_cast<float>(FDocWidth + b),
                          static_cast<float>(FDocHeight + b)};
    Paint(*bitmap, view, true, info);
    return bitmap;
}
