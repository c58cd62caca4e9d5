// Painting a shape tree into a bitmap: straight into the target where the shape allows it, otherwise through
// the shape's render cache, drawn with its rotation and master alpha by the map sampler.

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/PaintWork.h"
#include "engine/RenderCacheBudget.h"
#include "engine/dtpDocument.h"
#include "engine/dtpShape.h"
#include "imaging/dtpSampler.h"
#include "imaging/dtpUtil.h"
#include "platform/Canvas.h"
#include "platform/Rounding.h"
#include "platform/ThreadPool.h"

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

// Pixel columns (or rows) lo .. hi of a whole cache grid of `size` pixels, made symmetric about its middle:
// a mirrored or flipped cache is turned over in one piece, so the part kept must be its own mirror image.
void MirrorSpan(double& lo, double& hi, double size)
{
    const double a = std::min(lo, size - hi), b = std::max(hi, size - lo);
    lo = a;
    hi = b;
}

// The whole-pixel window of a cache grid (extents e at scale s) that holds the local millimetre rectangle
// `wanted` grown by `pad` pixels, within the grid.
TDoubleBox WindowOf(const TCacheExtents& e, double s, const TDoubleBox& wanted, double pad)
{
    const auto clampTo = [](double v, double size) { return std::clamp(v, 0.0, size); };
    return {clampTo(std::floor(e.Left + wanted.Left * s - pad), e.Width()),
            clampTo(std::floor(e.Top + wanted.Top * s - pad), e.Height()),
            clampTo(std::ceil(e.Left + wanted.Right * s + pad), e.Width()),
            clampTo(std::ceil(e.Top + wanted.Bottom * s + pad), e.Height())};
}

// Clears a band along each edge where the window cuts the whole grid.
void ClearClippedEdges(TBitmap32& cache, const TDoubleBox& window, const TCacheExtents& e, double band,
                       TColor32 color)
{
    const int w = cache.Width(), h = cache.Height();
    const int b = static_cast<int>(std::min<double>(band, std::max(w, h)));
    const auto clear = [&](int x0, int y0, int x1, int y1) {
        x0 = std::clamp(x0, 0, w), x1 = std::clamp(x1, 0, w), y0 = std::clamp(y0, 0, h),
        y1 = std::clamp(y1, 0, h);
        for (int y = y0; y < y1; ++y) std::fill(cache.ScanLine(y) + x0, cache.ScanLine(y) + x1, color);
    };
    if (window.Left > 0) clear(0, 0, b, h);
    if (window.Right < e.Width()) clear(w - b, 0, w, h);
    if (window.Top > 0) clear(0, 0, w, b);
    if (window.Bottom < e.Height()) clear(0, h - b, w, h);
}

bool Contains(const TDoubleBox& outer, const TDoubleBox& inner)
{
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}

TDoubleBox Union(const TDoubleBox& a, const TDoubleBox& b)
{
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

// The millimetre rectangle a view shows in dest: what lies outside it is not painted.
TFloatRect ViewRectOf(const TdtpViewTransform& view, const TBitmap32& dest)
{
    return {static_cast<float>(view.Left), static_cast<float>(view.Top),
            static_cast<float>(view.Left + dest.Width() / view.ScaleX),
            static_cast<float>(view.Top + dest.Height() / view.ScaleY)};
}

// The bounding box, in a shape's own millimetres, of a rectangle of its parent's: the shape's box corner
// stands at (left, top) of the parent and its axes are turned by the angle whose cosine and sine are given.
TDoubleBox ToLocalBox(const TDoubleBox& r, double left, double top, double c, double s)
{
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const double x : {r.Left, r.Right})
        for (const double y : {r.Top, r.Bottom}) {
            const double u = c * (x - left) - s * (y - top), v = s * (x - left) + c * (y - top);
            minX = std::min(minX, u), maxX = std::max(maxX, u);
            minY = std::min(minY, v), maxY = std::max(maxY, v);
        }
    return {minX, minY, maxX, maxY};
}

TDoubleBox BoxOf(const TFloatRect& r)
{
    return {r.Left, r.Top, r.Right, r.Bottom};
}

}  // namespace

// ---- Margins and invalidation ----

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
    FCacheTransient = false;
    if (FCacheBudget) FCacheBudget->Release(this);
    FCacheBudget.reset();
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

// ---- Render transform ----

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
    return {static_cast<float>(FCacheShiftX + p.X * s), static_cast<float>(FCacheShiftY + p.Y * s)};
}

void TdtpShape::ReplaceOpaquePixels(TBitmap32& bitmap, TColor32 color)
{
    for (TColor32& c : bitmap.Pixels()) c = (c >> 24) != 0 ? color : (c | 0xFF000000u);
}

// ---- Painting ----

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
    if (FTargetUncleared) {
        FTargetUncleared = false;
        ClearUncovered(dest, info);
    }
    PaintContent(dest, info);
    if (NeedsCanvas()) {
        TCanvas canvas(dest);
        PaintOnCanvas(canvas, info);
    }
    PaintChildren(dest, view, info);
    PaintForeground(dest);
}

void TdtpShape::PrepareToPaint()
{
    for (const auto& child : FChildren) child->PrepareToPaint();
}

bool TdtpShape::FitsCacheBudget(std::span<const TBuild> part, const TdtpRenderInfo& info) const
{
    const std::shared_ptr<TdtpCacheBudget> budget = FDocument ? FDocument->CacheBudget() : nullptr;
    if (!budget) return true;
    // A whole cache at the paint's scale is the most any of them can take.
    double pixels = static_cast<double>(budget->Used());
    for (const TBuild& build : part) {
        const TCacheExtents e = CacheExtents(FChildren[build.Index]->GetOuterRect(), info.Scale);
        pixels += e.Width() * e.Height();
    }
    return pixels <= static_cast<double>(budget->Limit());
}

void TdtpShape::PaintChildren(TBitmap32& dest, const TdtpViewTransform& view, const TdtpRenderInfo& info)
{
    size_t next = 0;  // the first child not drawn yet
    const auto drawUpTo = [&](size_t end) {
        for (; next < end; ++next)
            if (FChildren[next]->Visible()) FChildren[next]->PaintView(dest, view, false, info);
    };
    TThreadPool& pool = SharedThreadPool();
    if (pool.ThreadCount() >= 2 && FChildren.size() >= 2 && UsableScale(info.Scale) &&
        std::isfinite(view.Left) && std::isfinite(view.Top)) {
        // The children whose caches this paint must build: they do not depend on one another until they
        // are merged, so several are built at once on the shared pool, and then drawn one after the other
        // in z-order, as they would be one by one.
        const TFloatRect viewRect = ViewRectOf(view, dest);
        const double viewScale = std::min(view.ScaleX, view.ScaleY);
        std::vector<TBuild> builds;
        for (size_t i = 0; i < FChildren.size(); ++i) {
            TdtpShape& shape = *FChildren[i];
            if (!shape.Visible() || !shape.NeedsBitmap() ||
                !Intersects(shape.GetDocBoundingRect(true), viewRect))
                continue;
            const TDoubleBox shown = shape.ShownLocalRect(dest, view, false);
            if (!shape.CacheServes(info, shown, viewScale)) builds.push_back({i, shown});
        }
        // A few at a time: caches freed right after drawing, or short-lived for want of budget, then never
        // stand in greater number than the threads that fill them (or a few times that).
        const size_t batch = pool.ThreadCount() * (info.FreeCaches ? 1 : 4);
        for (size_t first = 0; first + 1 < builds.size(); first += batch) {
            const std::span<TBuild> part(builds.data() + first, std::min(batch, builds.size() - first));
            if (!FitsCacheBudget(part, info)) {
                // Room would have to be made: which caches go depends on the order the shapes ask, so
                // these are built one by one as they are drawn, and the least recently used go first.
                drawUpTo(part.back().Index + 1);
                continue;
            }
            // Shared state (fonts, layouts) is settled here, and the shapes being built are marked in use,
            // so that the budget drops none of them while another makes room.
            for (const TBuild& build : part) {
                FChildren[build.Index]->PrepareToPaint();
                FChildren[build.Index]->FCacheInUse = true;
            }
            const auto done = [&] {
                for (const TBuild& build : part) FChildren[build.Index]->FCacheInUse = false;
            };
            try {
                pool.ParallelFor(
                    part.size(),
                    [&](size_t begin, size_t end) {
                        for (size_t i = begin; i < end; ++i)
                            FChildren[part[i].Index]->RebuildRenderCache(info, part[i].Shown, viewScale);
                    },
                    part.size());
            } catch (...) {
                done();
                throw;
            }
            done();
            drawUpTo(part.back().Index + 1);
        }
    }
    drawUpTo(FChildren.size());
}

TDoubleBox TdtpShape::SeenLocalRect() const
{
    // The root (a page, or a shape rendered alone) is what can be seen; its outer box is carried down the
    // chain of frames into this shape's own.
    std::vector<const TdtpShape*> chain;
    for (const TdtpShape* shape = this; shape; shape = shape->FParent) chain.push_back(shape);
    TDoubleBox rect = BoxOf(chain.back()->GetOuterRect());
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
        const TdtpShape& shape = **it;
        rect = ToLocalBox(rect, shape.FDocLeft, shape.FDocTop, shape.FAngleCos, shape.FAngleSin);
    }
    return rect;
}

void TdtpShape::RebuildRenderCache(const TdtpRenderInfo& info, const TDoubleBox& shown, double viewScale)
{
    // A slider step rebuilds a cache of about the same size again and again: the old buffer is kept for the
    // new cache, which saves the kernel faulting in fresh pages for it. Nothing but this shape holds the
    // cache (others only borrow it during a paint, which cannot overlap this rebuild), so it is free to be
    // refilled.
    std::unique_ptr<TBitmap32> spare = std::move(FRenderCache);
    FreeRenderCache();
    const TFloatRect outer = GetOuterRect();
    // Effects carry pixels about as far as the margins reach (a shadow's offset and blur, a blur's window).
    // A clipped cache holds a band of twice that around what is shown: the outer half is cleared, as a whole
    // cache's margins are clear, since some effects run along the rows and carry what lies at one row's end
    // into the next row's start; the inner half feeds the effects what they read around the shown pixels.
    const double reach = 1.5 * std::max({FMarginLeft, FMarginTop, FMarginRight, FMarginBottom, 0.0f});
    const std::shared_ptr<TdtpCacheBudget> budget = FDocument ? FDocument->CacheBudget() : nullptr;
    // Every cache, kept or short-lived, stays within the document's budget: a cache the budget cannot hold
    // renders at a coarser scale. A short-lived cache may still take as many pixels as this paint shows,
    // which the target being painted holds already.
    const double shownPixels = shown.Width() * viewScale * shown.Height() * viewScale;
    // First a cache kept for later paints, holding all that can be seen; when the budget has no room for it,
    // or the caches are freed after each paint anyway, one of only what this paint shows.
    for (const bool keep : {true, false}) {
        double cap = static_cast<double>(TBitmap32::kMaxPixels);
        if (budget && !keep)
            cap = std::min(cap, std::max(static_cast<double>(budget->Limit()), shownPixels));
        if (keep && info.FreeCaches) continue;
        const TDoubleBox wanted = !CacheMayBeClipped() ? BoxOf(outer)
                                  : keep               ? Union(shown, SeenLocalRect())
                                                       : shown;
        double s = info.Scale;
        TCacheExtents e;
        TDoubleBox trusted, window;
        double band = 0;
        for (int attempt = 0;; ++attempt) {
            if (attempt == 64 || !UsableScale(s)) return;
            e = CacheExtents(outer, s);
            // A target pixel draws from the cache pixels its footprint covers, and the filter one more.
            const double pad = 2 + std::ceil(s / viewScale);
            trusted = WindowOf(e, s, wanted, pad);
            band = std::ceil(reach * s) + 2;
            window = WindowOf(e, s, wanted, pad + 2 * band);
            if (FMirrored) MirrorSpan(window.Left, window.Right, e.Width());
            if (FFlipped) MirrorSpan(window.Top, window.Bottom, e.Height());
            // The highest scale up to the requested one whose cache stays within the cap: a huge shape at a
            // high resolution renders coarser instead of asking for gigabytes. A cache to keep that the
            // budget cannot hold is drawn short-lived instead, coarser where it must be.
            const double pixels = window.Width() * window.Height();
            if (std::isfinite(pixels) && pixels <= cap) break;
            s *= std::isfinite(pixels) ? std::sqrt(cap / pixels) * 0.99 : 0.5;
        }
        if (!(window.Width() >= 1 && window.Height() >= 1)) return;
        // A drawing the paint has no work left for is left out before its cache is made and its effects
        // run over nothing: a file of huge curves otherwise fills and blurs the pixels of every shape it cut.
        if (info.Work && LeastPaintWork(s) > info.Work->Left()) {
            if (FDocument) FDocument->NoteLeftOut("shapes cut", kPaintWorkCutMessage);
            return;
        }
        if (budget) {
            // A short-lived cache makes room as a kept one does, by dropping the caches used least recently;
            // when caches being drawn hold the room, it is drawn all the same, as small as the cap made it.
            const bool reserved = budget->Reserve(this, static_cast<int64_t>(window.Width() * window.Height()));
            if (keep && !reserved) continue;
            if (reserved) FCacheBudget = budget;
        }
        try {
            const int width = static_cast<int>(window.Width()), height = static_cast<int>(window.Height());
            const int64_t pixels = int64_t{width} * height;
            // The old buffer is taken when the new size fits it with no more than an eighth left idle, as
            // when an effect's step moves the margins by a few pixels back and forth.
            if (spare && pixels <= spare->PixelCapacity() &&
                pixels >= spare->PixelCapacity() - spare->PixelCapacity() / 8) {
                spare->SetSizeForOverwrite(width, height);
                FRenderCache = std::move(spare);
                // The settings a fresh bitmap starts with; those set below are left to that.
                FRenderCache->SetMasterAlpha(255);
                FRenderCache->OnPixelCombine = nullptr;
            } else if (spare) {
                // A buffer of another size is given back before the new one is taken, so the two never
                // stand side by side. A cache rebuilt at a new size is most likely being resized step by
                // step (a slider widening an effect's margins): it takes a sixteenth more room than it
                // needs, which the next steps fill without fresh pages; untouched room costs no memory.
                spare.reset();
                FRenderCache = std::make_unique<TBitmap32>();
                const int roomy = height + height / 16 + 1;
                if (int64_t{width} * roomy <= TBitmap32::kMaxPixels)
                    FRenderCache->SetSizeForOverwrite(width, roomy);
                FRenderCache->SetSizeForOverwrite(width, height);
            } else {
                // Sized without zeroing: the clear below writes every pixel, once.
                FRenderCache = std::make_unique<TBitmap32>();
                FRenderCache->SetSizeForOverwrite(width, height);
            }
            TBitmap32& cache = *FRenderCache;
            cache.Clear(info.Background);
            cache.SetOuterColor(info.Background);
            cache.SetCombineMode(TCombineMode::cmMerge);
            cache.SetDrawMode(TDrawMode::dmBlend);
            cache.SetStretchFilter(info.Quality);
            FCacheShiftX = e.Left - window.Left;
            FCacheShiftY = e.Top - window.Top;
            FCacheTrusted = trusted;
            FCachePixelScale = static_cast<float>(s);

            // Effects size themselves from the scale they are run at, which is the cache's.
            TdtpRenderInfo cacheInfo = info;
            cacheInfo.Scale = static_cast<float>(s);
            const double left = -FCacheShiftX / s, top = -FCacheShiftY / s;
            const TFloatRect rect{static_cast<float>(left), static_cast<float>(top),
                                  static_cast<float>(left + window.Width() / s),
                                  static_cast<float>(top + window.Height() / s)};
            PaintTree(cache, {left, top, s, s}, cacheInfo);
            ClearClippedEdges(cache, window, e, band, info.Background);
            ApplyEffects(cache, cacheInfo);
            if (info.Device == dtScreen) PaintScreenOnly(cache, rect);
        } catch (...) {
            FreeRenderCache();
            throw;
        }
        FCacheScale = info.Scale;
        FCacheTransient = !keep;
        return;
    }
}

TDoubleBox TdtpShape::ShownLocalRect(const TBitmap32& dest, const TdtpViewTransform& view, bool relative) const
{
    const TDoubleBox shown{view.Left, view.Top, view.Left + dest.Width() / view.ScaleX,
                           view.Top + dest.Height() / view.ScaleY};
    return relative ? shown : ToLocalBox(shown, FDocLeft, FDocTop, FAngleCos, FAngleSin);
}

bool TdtpShape::CacheServes(const TdtpRenderInfo& info, const TDoubleBox& shown, double viewScale) const
{
    if (!FRenderCache || !(FCacheScale > 0) || info.Scale > FCacheScale) return false;
    if (info.Scale < FCacheScale && info.ExactScale) return false;
    // A cache clipped for earlier paints may not hold what this one shows.
    const double s = FCachePixelScale;
    return Contains(FCacheTrusted,
                    WindowOf(CacheExtents(GetOuterRect(), s), s, shown, 2 + std::ceil(s / viewScale)));
}

void TdtpShape::PaintViaCache(TBitmap32& dest, const TdtpViewTransform& view, bool relative,
                              const TdtpRenderInfo& info)
{
    if (!UsableScale(info.Scale)) return;
    const TDoubleBox shown = ShownLocalRect(dest, view, relative);
    const double viewScale = std::min(view.ScaleX, view.ScaleY);
    struct TInUse {
        std::atomic<bool>& Flag;
        bool Was;
        explicit TInUse(std::atomic<bool>& flag) : Flag(flag), Was(flag) { Flag = true; }
        ~TInUse() { Flag = Was; }
    } inUse(FCacheInUse);

    if (!CacheServes(info, shown, viewScale)) RebuildRenderCache(info, shown, viewScale);
    if (!FRenderCache || FRenderCache->Empty()) return;
    if (FCacheBudget) FCacheBudget->Touch(this);

    TBitmap32& cache = *FRenderCache;
    cache.SetMasterAlpha(static_cast<uint8_t>(FMasterAlpha));
    const double s = FCachePixelScale;
    if (!dest.Empty()) {
        TdtpAffineTransform transform;
        transform.Translate(-FCacheShiftX, -FCacheShiftY);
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
    if (info.FreeCaches || FCacheTransient) FreeRenderCache();
}

std::unique_ptr<TBitmap32> TdtpShape::RenderToBitmap(int width, int height, TDeviceType device, int border)
{
    if (width < 1 || height < 1 || border < 0) return nullptr;
    const double scale =
        std::min(static_cast<double>(height) / FDocHeight, static_cast<double>(width) / FDocWidth);
    if (!UsableScale(scale)) return nullptr;
    auto bitmap = std::make_unique<TBitmap32>();
    // A shape drawn straight into the bitmap clears only what it does not cover itself (a page its margins
    // around the sheet): the sheet is filled anyway, and a buffer taken again need not be cleared twice.
    // A shape drawn through its cache is merged over the bitmap, which must be clear before.
    if (NeedsBitmap()) {
        bitmap->SetSize(width + 2 * border, height + 2 * border);
    } else {
        bitmap->SetSizeForOverwrite(width + 2 * border, height + 2 * border);
        FTargetUncleared = true;
    }
    const double b = border / scale;
    TdtpRenderInfo info;
    info.Device = device;
    info.Background = 0;
    info.Scale = static_cast<float>(scale);
    info.Quality = TStretchFilter::sfLinear;
    const TFloatRect view{static_cast<float>(-b), static_cast<float>(-b), static_cast<float>(FDocWidth + b),
                          static_cast<float>(FDocHeight + b)};
    try {
        Paint(*bitmap, view, true, info);
    } catch (...) {
        FTargetUncleared = false;
        throw;
    }
    // Nothing was painted (the shape lies outside the view): the bitmap is still to be cleared.
    if (FTargetUncleared) {
        FTargetUncleared = false;
        bitmap->Clear(0);
    }
    return bitmap;
}
