// The document as a view: the virtual area its current page spans, zoom, scrolling, painting the page into
// client bitmaps, the rulers, the view's 50 ms tick and the shape hints. The window is the host's.

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/dtpDocument.h"
#include "engine/dtpHandles.h"
#include "engine/dtpPage.h"
#include "engine/dtpW2K3Handles.h"
#include "platform/Rounding.h"

namespace {

// (0, 0), then four steps of shrinking distance along the axes, then the diagonals at 4 x 0.71.
constexpr std::array<TPoint, TdtpDocument::kHitOffsetCount> kHitOffsets = {{
    {0, 0}, {4, 0},  {-4, 0}, {0, 4},  {0, -4}, {3, 0},  {-3, 0}, {0, 3},  {0, -3}, {2, 0},   {-2, 0},
    {0, 2}, {0, -2}, {1, 0},  {-1, 0}, {0, 1},  {0, -1}, {3, 3},  {-3, 3}, {3, -3}, {-3, -3},
}};

// Print layout surrounds the page with a border of this many pixels; fits leave room for it and for the
// client edge.
constexpr int kPageBorder = 10;
constexpr int kFitWidthSlack = 22;
constexpr int kFitPageSlack = 23;
constexpr double kZoomStep = 1.1;
// The screen scale never leaves these bounds (pixels per mm), whatever the page and the client.
constexpr double kMinScreenDpm = 0.01;
constexpr double kMaxScreenDpm = 10000;
// The hint window's top-left, below the mouse point.
constexpr int kHintDrop = 24;

bool Usable(double value)
{
    return std::isfinite(value) && value > 0;
}

double ClampDpm(double dpm)
{
    return std::clamp(dpm, kMinScreenDpm, kMaxScreenDpm);
}

}  // namespace

// ---- Coordinates ----

TFloatPoint TdtpDocument::DocToClient(TFloatPoint p) const
{
    return {static_cast<float>((p.X - FWindowLeft) * FScreenDpm),
            static_cast<float>((p.Y - FWindowTop) * FScreenDpm)};
}

TFloatPoint TdtpDocument::ClientToDoc(TFloatPoint p) const
{
    // A scale of zero would send every point to infinity; the default resolution stands in for it.
    const double dpm = std::isfinite(FScreenDpm) && FScreenDpm > 0 ? FScreenDpm : kDefaultDpm;
    return {static_cast<float>(p.X / dpm + FWindowLeft), static_cast<float>(p.Y / dpm + FWindowTop)};
}

TPoint TdtpDocument::GetHitOffset(int index) const
{
    if (index < 0 || index >= kHitOffsetCount) return {};
    return kHitOffsets[static_cast<size_t>(index)];
}

std::unique_ptr<TdtpHandlePainter> TdtpDocument::CreateHandlePainter(TdtpShape* shape)
{
    std::unique_ptr<TdtpHandlePainter> painter;
    switch (FHandlePainter) {
        case hpStippleHandle:
            painter = std::make_unique<TdtpHandlePainter>();
            break;
        case hpW2K3Handle:
            painter = std::make_unique<TdtpW2K3HandlePainter>();
            break;
        case hpCustomHandle:
            if (OnCreateHandlePainter) OnCreateHandlePainter(this, shape, painter);
            break;
    }
    return painter;
}

void TdtpDocument::ScrollPositionChanged()
{
    const double dpm = Usable(FScreenDpm) ? FScreenDpm : kDefaultDpm;
    FWindowLeft = static_cast<float>(ScrollX() / dpm);
    FWindowTop = static_cast<float>(ScrollY() / dpm);
    UpdateRulers();
    if (OnUpdateScrollPosition) OnUpdateScrollPosition(this);
}

// ---- Invalidation ----

void TdtpDocument::Repaint()
{
    if (!HasWindow()) return;
    // Under the update lock a change of many shapes repaints once, when the lock opens.
    if (FUpdateCount > 0) {
        FRepaintAllDue = true;
        return;
    }
    Host()->InvalidateAll();
}

void TdtpDocument::InvalidateShape(TdtpShape* shape)
{
    if (!shape || !HasWindow() || IsPrinting()) return;
    // The page is the whole view; its shapes repaint their boxes with the handles around them.
    if (shape == CurrentPage() || shape->Parent() == nullptr) {
        Repaint();
        return;
    }
    const TRect rect = shape->GetScreenRectWithHandles();
    if (rect.IsEmpty()) return;
    if (FUpdateCount == 0) {
        Host()->InvalidateRect(rect);
        return;
    }
    if (FRepaintDue.IsEmpty()) {
        FRepaintDue = rect;
        return;
    }
    FRepaintDue = {std::min(FRepaintDue.Left, rect.Left), std::min(FRepaintDue.Top, rect.Top),
                   std::max(FRepaintDue.Right, rect.Right), std::max(FRepaintDue.Bottom, rect.Bottom)};
}

// ---- Virtual area and zoom ----

void TdtpDocument::UpdateViewArea()
{
    TdtpPage* page = CurrentPage();
    if (FUpdatingViewArea || !page) return;
    FUpdatingViewArea = true;
    try {
        const double dpm = Usable(FScreenDpm) ? FScreenDpm : kDefaultDpm;
        if (FViewStyle == vsPrintLayout) {
            const TFloatRect r = page->GetOuterRect();
            page->SetOrigin(static_cast<float>(kPageBorder / dpm), static_cast<float>(kPageBorder / dpm));
            SetVirtualRect(0, 0, static_cast<float>((r.Right - r.Left) * dpm + 2 * kPageBorder),
                           static_cast<float>((r.Bottom - r.Top) * dpm + 2 * kPageBorder));
        } else {
            page->SetOrigin(0, 0);
            SetVirtualRect(0, 0, static_cast<float>(page->DocWidth() * dpm),
                           static_cast<float>(page->DocHeight() * dpm));
        }
        // The page may have moved in the view while the virtual rectangle stayed the same.
        ScrollPositionChanged();
    } catch (...) {
        FUpdatingViewArea = false;
        throw;
    }
    FUpdatingViewArea = false;
}

void TdtpDocument::SetScreenDpm(double value)
{
    if (!Usable(value) || value == FScreenDpm) return;
    FScreenDpm = value;
    if (FRenderAtScreenRes) SetRenderDpm(value);
    if (!IsPrinting()) Repaint();
}

void TdtpDocument::FitToWidth()
{
    TdtpPage* page = CurrentPage();
    if (!page) return;
    const bool printLayout = FViewStyle == vsPrintLayout;
    const double pageWidth = printLayout ? page->GetOuterWidth() : page->DocWidth();
    const int slack = printLayout ? kFitWidthSlack : 2;
    int width = ClientWidth();
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A client narrower than the border (minimised, mid-layout) or a page without width has no fit.
        if (width - slack <= 0 || !Usable(pageWidth)) return;
        if (printLayout) ResetScrollBars();
        SetScreenDpm(ClampDpm((width - slack) / pageWidth));
        UpdateViewArea();
        const int newWidth = ClientWidth();
        if (newWidth >= width) break;
        width = newWidth;
    }
}

void TdtpDocument::SetZoomPercent(float value)
{
    if (!FAutoWidth || !std::isfinite(value)) return;
    FZoomPercent = std::clamp(value, kMinZoomPercent, kMaxZoomPercent);
    FitToWidth();
    ScaleView(FZoomPercent / 100.0);
}

void TdtpDocument::ZoomToWidth()
{
    FZoomPercent = 100;
    FitToWidth();
}

void TdtpDocument::ZoomIn()
{
    const double factor = std::min(kZoomStep, kMaxZoomPercent / static_cast<double>(FZoomPercent));
    if (!(factor > 1)) return;
    FZoomPercent = static_cast<float>(FZoomPercent * factor);
    ScaleView(factor);
}

void TdtpDocument::ZoomOut()
{
    const double factor = std::max(1 / kZoomStep, kMinZoomPercent / static_cast<double>(FZoomPercent));
    if (!(factor < 1)) return;
    FZoomPercent = static_cast<float>(FZoomPercent * factor);
    ScaleView(factor);
}

void TdtpDocument::ZoomToPageOnce()
{
    TdtpPage* page = CurrentPage();
    const bool printLayout = FViewStyle == vsPrintLayout;
    const int slack = printLayout ? kFitPageSlack : 1;
    const double w = ClientWidth() - slack, h = ClientHeight() - slack;
    const double pageWidth = page->DocWidth(), pageHeight = page->DocHeight();
    if (!(w > 0 && h > 0) || !Usable(pageWidth) || !Usable(pageHeight)) return;
    ResetScrollBars();
    SetScreenDpm(ClampDpm(std::min(w / pageWidth, h / pageHeight)));
    UpdateViewArea();
    FZoomPercent = static_cast<float>(
        std::clamp(pageWidth * FScreenDpm / w * 100, double{kMinZoomPercent}, double{kMaxZoomPercent}));
}

void TdtpDocument::ZoomToPage()
{
    if (!CurrentPage()) return;
    // Twice: scroll bars that appear or vanish with the first fit change the client.
    ZoomToPageOnce();
    ZoomToPageOnce();
}

void TdtpDocument::ScaleView(double factor)
{
    if (!Usable(factor) || !Usable(FScreenDpm)) return;
    factor = ClampDpm(FScreenDpm * factor) / FScreenDpm;
    const double cw = ClientWidth() * 0.5, ch = ClientHeight() * 0.5;
    double x = (cw + ScrollX()) * factor - cw;
    double y = (ch + ScrollY()) * factor - ch;
    // A view at the top-left stays there instead of keeping its centre.
    if (ScrollX() == 0 && ScrollY() == 0) x = y = 0;
    const double w = VirtualWidth() * factor, h = VirtualHeight() * factor;
    SetScreenDpm(FScreenDpm * factor);
    SetVirtualRect(static_cast<float>(std::max(0.0, x)), static_cast<float>(std::max(0.0, y)),
                   static_cast<float>(w), static_cast<float>(h));
    Repaint();
}

void TdtpDocument::SetViewStyle(TdtpViewStyleType value)
{
    FViewStyle = value;
    UpdateViewArea();
    Repaint();
}

void TdtpDocument::Resize()
{
    const int width = ClientWidth();
    const bool widthChanged = width != FLastClientWidth;
    FLastClientWidth = width;
    if (widthChanged && FAutoWidth && FZoomPercent == 100) SetZoomPercent(100);
    TVirtScrollBox::Resize();
}

// ---- Painting ----

void TdtpDocument::Paint(TBitmap32& dest, const TRect& deviceRect, double pixelRatio)
{
    if (IsPrinting() || IsLoading()) return;
    PaintPage(dest, deviceRect, pixelRatio);
    PaintOverlays(dest, {deviceRect.Left, deviceRect.Top}, pixelRatio);
}

void TdtpDocument::PaintPage(TBitmap32& dest, const TRect& deviceRect, double pixelRatio)
{
    if (deviceRect.IsEmpty()) return;
    // Every pixel is cleared next: the size alone is set, without zeroing what the clear overwrites.
    if (dest.Width() != deviceRect.Width() || dest.Height() != deviceRect.Height())
        dest.SetSizeForOverwrite(deviceRect.Width(), deviceRect.Height());
    dest.Clear(Color32(Color()));
    TdtpPage* page = CurrentPage();
    if (!page || !Usable(FScreenDpm)) return;
    const double ratio = Usable(pixelRatio) ? pixelRatio : 1.0;

    TdtpRenderInfo info;
    info.Device = dtScreen;
    info.Scale = static_cast<float>(FRenderAtScreenRes ? FScreenDpm * ratio : FRenderDpm);
    info.Quality = FQuality;
    info.Background = SetAlpha(Color32(page->PageColor()), 0);

    // Device pixel (u, v) of dest shows page millimetre ((u + Left) / s + scroll / dpm - origin), worked
    // out in double precision from the pixel origin: a single-precision rectangle in millimetres would put
    // a small clip pixels off at a high zoom, and partial repaints would not meet.
    TdtpViewTransform view;
    view.ScaleX = view.ScaleY = FScreenDpm * ratio;
    view.Left = (deviceRect.Left / ratio + ScrollX()) / FScreenDpm - page->DocLeft();
    view.Top = (deviceRect.Top / ratio + ScrollY()) / FScreenDpm - page->DocTop();
    page->EnsureLoaded();
    page->PaintView(dest, view, true, info);
    TellBrokenFiles();
}

// ---- Rulers ----

void TdtpDocument::SetRulerUnits(TRulerUnit value)
{
    FRulerUnits = value;
    UpdateRulers();
}

void TdtpDocument::UpdateRulers()
{
    TdtpPage* page = CurrentPage();
    if (!Host() || !page) return;
    const double dpm = Usable(FScreenDpm) ? FScreenDpm : kDefaultDpm;
    TdtpRulerState state;
    state.Units = FRulerUnits;
    state.OffsetX = ScrollX() / dpm - page->DocLeft();
    state.OffsetY = ScrollY() / dpm - page->DocTop();
    state.ScreenDpm = FScreenDpm;
    Host()->UpdateRulers(state);
}

// ---- Timer and thumbnails ----

void TdtpDocument::HostLeaving()
{
    StopViewTimers();
}

void TdtpDocument::HostChanged()
{
    TdtpDocumentHost* host = Host();
    if (!host) return;
    FRestClock = host->NowMs();
    FSeenModifiedTick = ModifiedTick();
    FAnimationTimer = host->StartTimer(kAnimationInterval, false, [this] { AnimationTick(); });
    FLastClientWidth = ClientWidth();
    UpdateViewArea();
}

void TdtpDocument::StopViewTimers()
{
    CancelHint();
    if (FAnimationTimer && Host()) Host()->StopTimer(FAnimationTimer);
    FAnimationTimer = 0;
    if (FHotzoneTimer && Host()) Host()->StopTimer(FHotzoneTimer);
    FHotzoneTimer = 0;
    FHotzoneActive = false;
}

void TdtpDocument::AnimationTick()
{
    // A tick that arrives while one still runs (a message box inside a shape's animation) is skipped.
    if (FInTick) return;
    FInTick = true;
    try {
        UpdateThumbnails();
        if (OnAnimate) OnAnimate(this);
        if (TdtpPage* page = CurrentPage())
            for (int i = 0; i < page->ShapeCount(); ++i) page->GetShape(i)->Animate();
    } catch (...) {
        FInTick = false;
        throw;
    }
    FInTick = false;
}

void TdtpDocument::UpdateThumbnails()
{
    if (!FAutoPageUpdate || !CurrentPage() || !Host()) return;
    const int64_t now = Host()->NowMs();
    // Every change of the drawing, and every mouse operation under way, starts the rest anew.
    if (ModifiedTick() != FSeenModifiedTick || !MouseIdle()) {
        FSeenModifiedTick = ModifiedTick();
        FRestClock = now;
    }
    if (now - FRestClock < FPageUpdateInterval) return;
    // One page per tick and no event pumping in between: a page removed by an event can never be the one
    // being rebuilt, and the view stays responsive.
    for (const auto& page : FPages)
        if (page->IsLoaded() && page->ThumbnailDirty()) {
            page->UpdateThumbnail();
            return;
        }
}

// ---- Shape hints ----

void TdtpDocument::ScheduleShapeHint(TPoint clientPoint, TdtpShape* shape, int delay)
{
    CancelHint();
    if (!shape || !Host()) return;
    // A shape that takes its parent's setting shows hints: the view shows them.
    const bool showsHints = shape->ShowHint() || shape->ParentShowHint();
    if (!showsHints || shape->GetHint().empty()) return;
    FHintShape = shape;
    FHintPoint = clientPoint;
    FHintTimer = Host()->StartTimer(std::max(0, delay), true, [this] { ShowShapeHint(); });
}

void TdtpDocument::ShowShapeHint()
{
    if (!FHintShape || !Host()) return;
    if (FHintTimer) Host()->StopTimer(FHintTimer);
    Host()->ShowHint({FHintPoint.X, FHintPoint.Y + kHintDrop}, FHintShape->GetHint());
    FHintShown = true;
    FHintTimer = Host()->StartTimer(std::max(0, FHintHidePause), true, [this] { CancelHint(); });
}

void TdtpDocument::CancelHint()
{
    TdtpDocumentHost* host = Host();
    if (host && FHintTimer) host->StopTimer(FHintTimer);
    FHintTimer = 0;
    if (host && FHintShown) host->HideHint();
    FHintShown = false;
    FHintShape = nullptr;
}
