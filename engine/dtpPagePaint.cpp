// Painting the sheet under a page's shapes (colour, transparency checkerboard, grid, margins, frame and
// shadow), printing a page in bands, and the page's thumbnail.

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/PaintWork.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "imaging/DrawPicture.h"
#include "imaging/dtpStretch.h"
#include "imaging/dtpUtil.h"
#include "platform/AALines.h"
#include "platform/Blend.h"
#include "platform/Canvas.h"
#include "platform/Rounding.h"

namespace {

constexpr TColor32 kCheckerDark = 0xFFB0B0B0;
constexpr TColor32 kCheckerLight = 0xFFFFFFFF;
constexpr TColor32 kBlack32 = 0xFF000000;
constexpr TColor32 kWhite32 = 0xFFFFFFFF;
// The thumbnail resolution: 150 dpi.
constexpr double kThumbnailDpm = 5.905512;

// Pixel rectangle with 64-bit edges: at high zoom the sheet reaches far beyond any bitmap, and its edges must
// be clipped before they are narrowed to int.
struct TWideRect {
    int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

TRect ClipToBitmap(const TWideRect& r, const TBitmap32& bitmap)
{
    const auto clampX = [&](int64_t v) {
        return static_cast<int>(std::clamp<int64_t>(v, 0, bitmap.Width()));
    };
    const auto clampY = [&](int64_t v) {
        return static_cast<int>(std::clamp<int64_t>(v, 0, bitmap.Height()));
    };
    return {clampX(r.Left), clampY(r.Top), clampX(r.Right), clampY(r.Bottom)};
}

// The rectangle handed to canvas hooks: clipped to a pixel around the bitmap, so that hooks can still tell
// which edges lie outside.
TRect HookRect(const TWideRect& r, const TBitmap32& bitmap)
{
    const auto clampX = [&](int64_t v) {
        return static_cast<int>(std::clamp<int64_t>(v, -1, int64_t{bitmap.Width()} + 1));
    };
    const auto clampY = [&](int64_t v) {
        return static_cast<int>(std::clamp<int64_t>(v, -1, int64_t{bitmap.Height()} + 1));
    };
    return {clampX(r.Left), clampY(r.Top), clampX(r.Right), clampY(r.Bottom)};
}

void FillRect(TBitmap32& bitmap, const TWideRect& r, TColor32 color)
{
    const TRect c = ClipToBitmap(r, bitmap);
    if (c.IsEmpty()) return;
    if (c.Left == 0 && c.Right == bitmap.Width()) {  // whole rows lie end to end
        FillPixels(bitmap.ScanLine(c.Top), static_cast<size_t>(c.Width()) * c.Height(), color);
        return;
    }
    for (int y = c.Top; y < c.Bottom; ++y)
        FillPixels(bitmap.ScanLine(y) + c.Left, static_cast<size_t>(c.Width()), color);
}

void SetPixel(TBitmap32& bitmap, int64_t x, int64_t y, TColor32 color)
{
    if (x >= 0 && y >= 0 && x < bitmap.Width() && y < bitmap.Height())
        bitmap.Pixel(static_cast<int>(x), static_cast<int>(y)) = color;
}

// A line of pixels from (x, y1) to (x, y2) or (x1, y)-(x2, y), both ends included, clipped.
void VertLine(TBitmap32& bitmap, int64_t x, int64_t y1, int64_t y2, TColor32 color)
{
    FillRect(bitmap, {x, y1, x + 1, y2 + 1}, color);
}
void HorzLine(TBitmap32& bitmap, int64_t y, int64_t x1, int64_t x2, TColor32 color)
{
    FillRect(bitmap, {x1, y, x2 + 1, y + 1}, color);
}

// The pixel positions round(scale x step x i + offset), i = 1 .. count, that fall inside 0 .. limit - 1,
// each once. The work is bounded by the visible range, not by the count: a fine grid on a huge page at high
// zoom visits only what it shows.
std::vector<int> GridPositions(double scale, double offset, double step, int64_t count, int limit)
{
    std::vector<int> positions;
    const double d = scale * step;
    if (count < 1 || limit < 1 || !(d > 0) || !std::isfinite(d) || !std::isfinite(offset)) return positions;
    const double lo = std::max(1.0, std::ceil((-1.0 - offset) / d));
    const double hi = std::min(static_cast<double>(count), std::floor((limit + 1.0 - offset) / d));
    if (hi < lo) return positions;
    const auto position = [&](double i) { return RoundHalfEven(d * i + offset); };
    if (d >= 1) {
        for (double i = lo; i <= hi; ++i) {
            const int64_t p = position(i);
            if (p >= 0 && p < limit && (positions.empty() || positions.back() != p))
                positions.push_back(static_cast<int>(p));
        }
        return positions;
    }
    // Steps below a pixel: walk the pixels and find the grid index that lands on each.
    for (int x = 0; x < limit; ++x) {
        const double i = std::clamp(std::ceil((x - 0.5 - offset) / d), lo, hi);
        if (position(i) == x) positions.push_back(x);
    }
    return positions;
}

// A dotted frame walked clockwise from its top-left corner, each pixel coloured by the stipple at its place
// along the walk; only pixels inside the bitmap are visited.
class TStippleFrame {
public:
    TStippleFrame(TBitmap32& bitmap, TStipple& stipple) : FBitmap(bitmap), FStipple(stipple) {}

    void Draw(const TWideRect& r)
    {
        const int64_t w = r.Right - r.Left, h = r.Bottom - r.Top;
        if (w < 0 || h < 0) return;
        Edge(r.Left, r.Top, 1, 0, w, 0);              // top, left to right
        Edge(r.Right, r.Top, 0, 1, h, w);             // right, downwards
        Edge(r.Right, r.Bottom, -1, 0, w, w + h);     // bottom, right to left
        Edge(r.Left, r.Bottom, 0, -1, h, 2 * w + h);  // left, upwards
    }

private:
    void Edge(int64_t x, int64_t y, int dx, int dy, int64_t length, int64_t walked)
    {
        // Only the part of the edge inside the bitmap is walked.
        int64_t first = 0, last = length - 1;
        const auto limit = [&](int64_t start, int d, int64_t size) {
            if (d == 0) {
                if (start < 0 || start >= size) last = -1;
                return;
            }
            const int64_t a = d > 0 ? -start : start - (size - 1);
            const int64_t b = d > 0 ? size - 1 - start : start;
            first = std::max(first, a);
            last = std::min(last, b);
        };
        limit(x, dx, FBitmap.Width());
        limit(y, dy, FBitmap.Height());
        const double period = static_cast<double>(FStipple.Pattern().size());
        for (int64_t k = first; k <= last; ++k) {
            FStipple.SetCounter(std::fmod(static_cast<double>(walked + k) * FStipple.Step(), period));
            SetPixel(FBitmap, x + dx * k, y + dy * k, FStipple.NextColor());
        }
    }

    TBitmap32& FBitmap;
    TStipple& FStipple;
};

bool FitsInt(const TWideRect& r)
{
    const auto fits = [](int64_t v) { return v >= INT32_MIN / 2 && v <= INT32_MAX / 2; };
    return fits(r.Left) && fits(r.Top) && fits(r.Right) && fits(r.Bottom);
}

TRect NarrowRect(const TWideRect& r)
{
    return {static_cast<int>(r.Left), static_cast<int>(r.Top), static_cast<int>(r.Right),
            static_cast<int>(r.Bottom)};
}

// Tiles smaller than a pixel: each visible pixel shows the picture's pixel nearest to the point it stands
// for, so the work stays bounded by the pixels, not by the number of tiles.
void PaintTinyTiles(TBitmap32& bitmap, const TRect& visible, const TBitmap32& picture, double tileWidth,
                    double tileHeight, const TWideRect& page)
{
    const auto source = [](double offset, double tile, int size) {
        const double f = std::fmod(offset, tile) / tile;
        return std::clamp(static_cast<int>(f * size), 0, size - 1);
    };
    std::vector<int> columns(static_cast<size_t>(visible.Width()));
    for (int x = visible.Left; x < visible.Right; ++x)
        columns[static_cast<size_t>(x - visible.Left)] =
            source(x + 0.5 - page.Left, tileWidth, picture.Width());
    for (int y = visible.Top; y < visible.Bottom; ++y) {
        const TColor32* from = picture.ScanLine(source(y + 0.5 - page.Top, tileHeight, picture.Height()));
        TColor32* row = bitmap.ScanLine(y);
        for (int x = visible.Left; x < visible.Right; ++x)
            row[x] = MergeColor(from[columns[static_cast<size_t>(x - visible.Left)]], row[x], 255);
    }
}

// The background picture over the sheet: stretched over it or tiled at 150 dpi.
void PaintBackground(TdtpPage& sheet, TBitmap32& bitmap, const TWideRect& page, const TdtpRenderInfo& info)
{
    TdtpBitmapResource& resource = sheet.BackgroundPicture();
    const TLockedResource<TBitmap32> picture = resource.Bitmap();
    if (!picture || picture->Empty()) return;
    const TRect visible = ClipToBitmap(page, bitmap);
    if (visible.IsEmpty()) return;
    const bool opaque = IsOpaquePicture(*picture);
    const TAffineMatrix& m = sheet.Transform();
    if (!sheet.BackgroundTiled()) {
        if (!FitsInt(page)) return;
        DrawPicture(bitmap, NarrowRect(page), visible, *picture, info.Quality, opaque);
        return;
    }
    // Tiles of the picture at 150 dpi, laid from the sheet's top-left corner; those at the far edges are cut.
    const double tileWidth = picture->Width() / kPicturePixelsPerMm * m.A;
    const double tileHeight = picture->Height() / kPicturePixelsPerMm * m.D;
    if (!(tileWidth > 0 && tileHeight > 0)) return;
    if (tileWidth < 1 || tileHeight < 1) {
        PaintTinyTiles(bitmap, visible, *picture, tileWidth, tileHeight, page);
        return;
    }
    const int64_t firstColumn = static_cast<int64_t>(std::floor((visible.Left - m.E) / tileWidth));
    const int64_t lastColumn = static_cast<int64_t>(std::floor((visible.Right - 1 - m.E) / tileWidth));
    const int64_t firstRow = static_cast<int64_t>(std::floor((visible.Top - m.F) / tileHeight));
    const int64_t lastRow = static_cast<int64_t>(std::floor((visible.Bottom - 1 - m.F) / tileHeight));
    for (int64_t j = std::max<int64_t>(0, firstRow); j <= lastRow; ++j)
        for (int64_t i = std::max<int64_t>(0, firstColumn); i <= lastColumn; ++i) {
            const TWideRect tile{RoundHalfEven(m.E + i * tileWidth), RoundHalfEven(m.F + j * tileHeight),
                                 RoundHalfEven(m.E + (i + 1) * tileWidth),
                                 RoundHalfEven(m.F + (j + 1) * tileHeight)};
            if (FitsInt(tile)) DrawPicture(bitmap, NarrowRect(tile), visible, *picture, info.Quality, opaque);
        }
}

class TPrintingScope {
public:
    explicit TPrintingScope(TdtpDocument* document) : FDocument(document)
    {
        if (FDocument) FDocument->BeginPrinting();
    }
    ~TPrintingScope()
    {
        if (FDocument) FDocument->EndPrinting();
    }
    TPrintingScope(const TPrintingScope&) = delete;
    TPrintingScope& operator=(const TPrintingScope&) = delete;

private:
    TdtpDocument* FDocument;
};

// The sheet's pixels through the page's render transform.
TWideRect SheetRect(const TdtpPage& page)
{
    const TAffineMatrix& m = page.Transform();
    return {RoundHalfEven(m.E), RoundHalfEven(m.F), RoundHalfEven(m.A * page.DocWidth() + m.E),
            RoundHalfEven(m.D * page.DocHeight() + m.F)};
}

// A transparent page on the screen shows a checkerboard instead of its colour.
bool ShowsCheckerboard(const TdtpPage& page, const TdtpRenderInfo& info)
{
    const TdtpDocument* document = page.Document();
    return info.Device == dtScreen && document && document->HelperMethod() == hmPattern;
}

TRect MirrorRect(const TRect& r, bool mirrorX, bool mirrorY, int width, int height)
{
    TRect m = r;
    if (mirrorX) m.Left = width - r.Right, m.Right = width - r.Left;
    if (mirrorY) m.Top = height - r.Bottom, m.Bottom = height - r.Top;
    return m;
}

// A rectangle of the upright page frame (width x height) in the frame turned by rotation.
TRect RotateRect(const TRect& r, int rotation, int width, int height)
{
    switch (rotation) {
        case 1:
            return {r.Top, width - r.Right, r.Bottom, width - r.Left};
        case 2:
            return {width - r.Right, height - r.Bottom, width - r.Left, height - r.Top};
        case 3:
            return {height - r.Bottom, r.Left, height - r.Top, r.Right};
        default:
            return r;
    }
}

}  // namespace

// ---- Painting ----

void TdtpPage::PaintContent(TBitmap32& bitmap, const TdtpRenderInfo& info)
{
    PaintSheet(bitmap, info);
    if (info.Device == dtScreen) PaintHelpers(bitmap);
}

void TdtpPage::ClearUncovered(TBitmap32& bitmap, const TdtpRenderInfo& info)
{
    // The sheet is filled with opaque colour (or the checkerboard) before anything else is drawn; only the
    // pixels around it are cleared.
    const bool filled = ShowsCheckerboard(*this, info) ||
                        (info.Device != dtTransparent && AlphaComponent(Color32(PageColor())) == 255);
    if (!filled) {
        bitmap.Clear(0);
        return;
    }
    const TRect sheet = ClipToBitmap(SheetRect(*this), bitmap);
    if (sheet.IsEmpty()) {
        bitmap.Clear(0);
        return;
    }
    const int width = bitmap.Width(), height = bitmap.Height();
    FillRect(bitmap, {0, 0, width, sheet.Top}, 0);
    FillRect(bitmap, {0, sheet.Bottom, width, height}, 0);
    FillRect(bitmap, {0, sheet.Top, sheet.Left, sheet.Bottom}, 0);
    FillRect(bitmap, {sheet.Right, sheet.Top, width, sheet.Bottom}, 0);
}

void TdtpPage::PaintSheet(TBitmap32& bitmap, const TdtpRenderInfo& info)
{
    const TWideRect page = SheetRect(*this);
    TdtpDocument* document = Document();
    if (ShowsCheckerboard(*this, info)) {
        // Transparent pages show a checkerboard that stays put on the sheet while the view scrolls.
        const TRect c = ClipToBitmap(page, bitmap);
        for (int y = c.Top; y < c.Bottom; ++y) {
            TColor32* row = bitmap.ScanLine(y);
            const int64_t cy = (y - page.Top) >> 3;
            for (int x = c.Left; x < c.Right; ++x)
                row[x] = (((x - page.Left) >> 3) + cy) % 2 == 0 ? kCheckerDark : kCheckerLight;
        }
    } else {
        if (info.Device != dtTransparent) FillRect(bitmap, page, Color32(PageColor()));
        PaintBackground(*this, bitmap, page, info);
    }
    if (document && document->OnPaintBackground) {
        TCanvas canvas(bitmap);
        document->OnPaintBackground(document, canvas, HookRect(page, bitmap));
    }
}

void TdtpPage::PaintHelpers(TBitmap32& bitmap)
{
    TdtpDocument* document = Document();
    if (!document) return;
    const TAffineMatrix& m = Transform();
    const auto px = [&](double x) { return RoundHalfEven(m.A * x + m.E); };
    const auto py = [&](double y) { return RoundHalfEven(m.D * y + m.F); };
    const double width = DocWidth(), height = DocHeight();
    const TWideRect page{px(0), py(0), px(width), py(height)};

    const double grid = GridSize();
    const TColor32 gridColor = Color32(GridColor());
    if (grid > 0 && (document->HelperMethod() == hmGrid || document->HelperMethod() == hmDots)) {
        const bool lines = document->HelperMethod() == hmGrid;
        const int64_t columns = Trunc(width / grid) - (lines ? 1 : 0);
        const int64_t rows = Trunc(height / grid) - (lines ? 1 : 0);
        const std::vector<int> xs = GridPositions(m.A, m.E, grid, columns, bitmap.Width());
        const std::vector<int> ys = GridPositions(m.D, m.F, grid, rows, bitmap.Height());
        if (lines) {
            for (const int x : xs) VertLine(bitmap, x, page.Top + 1, page.Bottom - 2, gridColor);
            for (const int y : ys) HorzLine(bitmap, y, page.Left + 1, page.Right - 2, gridColor);
        } else {
            for (const int y : ys)
                for (const int x : xs) bitmap.Pixel(x, y) = gridColor;
        }
    }

    if (document->ShowMargins()) {
        TStipple stipple;
        stipple.SetPattern({kWhite32, kBlack32});
        stipple.SetStep(0.5);
        // The frame's right and bottom edges lie one pixel outside the margin rectangle.
        TStippleFrame(bitmap, stipple)
            .Draw(
                {px(MarginLeft()), py(MarginTop()), px(width - MarginRight()), py(height - MarginBottom())});
    }

    if (!Parent() && document->ViewStyle() == vsPrintLayout) {
        const int64_t shadowX = px(width + 1), shadowY = py(height + 1);
        const int64_t shadow = shadowX - page.Right;
        HorzLine(bitmap, page.Top, page.Left, page.Right - 1, kBlack32);
        HorzLine(bitmap, page.Bottom - 1, page.Left, page.Right - 1, kBlack32);
        VertLine(bitmap, page.Left, page.Top, page.Bottom - 1, kBlack32);
        VertLine(bitmap, page.Right - 1, page.Top, page.Bottom - 1, kBlack32);
        FillRect(bitmap, {page.Left + shadow, page.Bottom, shadowX, shadowY}, kBlack32);
        FillRect(bitmap, {page.Right, page.Top + shadow, shadowX, page.Bottom}, kBlack32);
    }
}

void TdtpPage::PaintForeground(TBitmap32& bitmap)
{
    TdtpDocument* document = Document();
    if (!document || !document->OnPaintForeground) return;
    const TAffineMatrix& m = Transform();
    const TWideRect page{RoundHalfEven(m.E), RoundHalfEven(m.F), RoundHalfEven(m.A * DocWidth() + m.E),
                         RoundHalfEven(m.D * DocHeight() + m.F)};
    TCanvas canvas(bitmap);
    document->OnPaintForeground(document, canvas, HookRect(page, bitmap));
}

// ---- Printing ----

void TdtpPage::PrintToCanvas(TdtpPrintCanvas& canvas, const TRect& rect, bool mirrorX, bool mirrorY,
                             int rotation, double dpm)
{
    EnsureLoaded();
    TdtpDocument* document = Document();
    TPrintingScope printing(document);
    StoreDocAngle(0);

    const bool turned = rotation == 1 || rotation == 3;
    const int frameWidth = turned ? rect.Height() : rect.Width();
    const int frameHeight = turned ? rect.Width() : rect.Height();
    const double width = DocWidth(), height = DocHeight();
    if (!(width > 0 && height > 0) || frameWidth <= 0 || frameHeight <= 0) return;
    const double scale = std::min(frameHeight / height, frameWidth / width);
    if (dpm == 0) dpm = scale;
    if (!(dpm > 0) || !std::isfinite(dpm)) return;

    const int pageWidth = RoundToInt(scale * width), pageHeight = RoundToInt(scale * height);
    const TRect dest{(frameWidth - pageWidth) / 2, (frameHeight - pageHeight) / 2,
                     (frameWidth - pageWidth) / 2 + pageWidth, (frameHeight - pageHeight) / 2 + pageHeight};
    const TRect source{0, 0, RoundToInt(dpm * width), RoundToInt(dpm * height)};
    if (source.IsEmpty() || dest.IsEmpty()) return;

    TdtpRenderInfo info;
    info.Device = dtPrinter;
    info.Background = SetAlpha(Color32(PageColor()), 0);
    info.Scale = static_cast<float>(dpm);
    info.Quality = document ? document->Quality() : TStretchFilter::sfLinear;
    const TColor32 pageColor = Color32(PageColor());
    // For quarter turns the mirror flags apply to the page before it is turned, where they trade places.
    const bool flipX = turned ? mirrorY : mirrorX;
    const bool flipY = turned ? mirrorX : mirrorY;

    const auto renderBand = [&](const TRect& src, const TRect& dst) {
        TBitmap32 band(src.Width(), src.Height());
        const TFloatRect view{static_cast<float>(src.Left / dpm), static_cast<float>(src.Top / dpm),
                              static_cast<float>(src.Right / dpm), static_cast<float>(src.Bottom / dpm)};
        // Each band is one paint with work of its own, as each band of an export is: a busy page printed
        // at a high resolution is many screens' worth of drawing, and only a file made to outlast any
        // paint runs out.
        TdtpRenderInfo bandInfo = info;
        bandInfo.Work = std::make_shared<TdtpPaintWork>();
        Paint(band, view, true, bandInfo);
        if (document && document->OptimizedPrinting() && IsUniformColor(&band, pageColor)) return;
        if (flipX) FlipHorizontal(band);
        if (flipY) FlipVertical(band);
        if (rotation == 1) Rotate90CCW(band);
        if (rotation == 2) Rotate180(band);
        if (rotation == 3) Rotate90CW(band);
        TRect target = RotateRect(MirrorRect(dst, flipX, flipY, frameWidth, frameHeight), rotation,
                                  frameWidth, frameHeight);
        target = {target.Left + rect.Left, target.Top + rect.Top, target.Right + rect.Left,
                  target.Bottom + rect.Top};
        canvas.StretchBand(target, band);
    };
    const int pageNumber = canvas.PageNumber(), pageTotal = canvas.PageTotal();
    const auto bands = [&](const auto& self, const TRect& src, const TRect& dst, double done,
                           double share) -> void {
        if (src.IsEmpty()) return;
        if (int64_t{src.Width()} * src.Height() <= kMaxPrintBandPixels) {
            renderBand(src, dst);
            if (pageTotal > 0 && document && document->OnProgress)
                document->OnProgress(document, ptPrint, pageNumber, pageTotal,
                                     static_cast<float>((pageNumber - 1 + done + share) / pageTotal));
            return;
        }
        TRect src1 = src, src2 = src, dst1 = dst, dst2 = dst;
        if (src.Height() >= src.Width()) {
            src1.Bottom = src2.Top = src.Top + src.Height() / 2;
            dst1.Bottom = dst2.Top = dst.Top + dst.Height() / 2;
        } else {
            src1.Right = src2.Left = src.Left + src.Width() / 2;
            dst1.Right = dst2.Left = dst.Left + dst.Width() / 2;
        }
        self(self, src1, dst1, done, share / 2);
        self(self, src2, dst2, done + share / 2, share / 2);
    };
    bands(bands, source, dest, 0.0, 1.0);
    if (!document || document->Performance() != dpSpeedOverMemory) FreeRenderCaches();
}

void TdtpPage::PrintToCanvasDefault(TdtpPrintCanvas& canvas, const TRect& rect, bool mirrorX, bool mirrorY,
                                    int rotation)
{
    PrintToCanvas(canvas, rect, mirrorX, mirrorY, rotation, 0);
}

// ---- Thumbnail ----

void TdtpPage::DrawToBitmap(TBitmap32& target, const TRect& rect, double maxDpm, bool fit)
{
    EnsureLoaded();
    TdtpDocument* document = Document();
    TPrintingScope printing(document);
    const double width = DocWidth(), height = DocHeight();
    if (!(width > 0 && height > 0) || rect.IsEmpty()) return;

    // The picture is drawn no larger than it is shown: a page list thumbnail never costs what the zoomed
    // view would.
    double bitmapDpm = std::min(document ? document->ScreenDpm() : kDefaultDpm, maxDpm);
    if (fit) bitmapDpm = std::min(bitmapDpm, std::min(rect.Height() / height, rect.Width() / width));
    // Caches and effects are drawn at the picture's own resolution too: a 160-pixel thumbnail of a page
    // has no use for caches twenty times its pixels. Caches of a finer view that are still there serve.
    const double renderDpm = std::min({document ? document->RenderDpm() : kDefaultDpm, maxDpm, bitmapDpm});
    const int bitmapWidth = std::max(1, RoundToInt(width * bitmapDpm));
    const int bitmapHeight = std::max(1, RoundToInt(height * bitmapDpm));
    if (!(renderDpm > 0) || !(bitmapDpm > 0)) return;

    TRect dest{rect.Left, rect.Top, rect.Left + bitmapWidth, rect.Top + bitmapHeight};
    if (fit) {
        const double f = std::min(static_cast<double>(rect.Height()) / bitmapHeight,
                                  static_cast<double>(rect.Width()) / bitmapWidth);
        const int w = RoundToInt(bitmapWidth * f), h = RoundToInt(bitmapHeight * f);
        const int left = rect.Left + (rect.Width() - w) / 2, top = rect.Top + (rect.Height() - h) / 2;
        dest = {left, top, left + w, top + h};
    }

    TdtpRenderInfo info;
    info.Device = dtPrinter;
    info.Background = SetAlpha(Color32(PageColor()), 0);
    info.Scale = static_cast<float>(renderDpm);
    info.Quality = document ? document->Quality() : TStretchFilter::sfLinear;
    TBitmap32 bitmap(bitmapWidth, bitmapHeight);
    const TDeviceType device = document ? document->Device() : dtPrinter;
    if (document) document->SetDevice(dtPrinter);
    try {
        Paint(bitmap, {0, 0, static_cast<float>(width), static_cast<float>(height)}, true, info);
    } catch (...) {
        if (document) document->SetDevice(device);
        throw;
    }
    if (document) document->SetDevice(device);
    FastStretchTransfer(target, dest, bitmap, bitmap.BoundsRect(), TStretchFilter::sfLinear,
                        TDrawMode::dmOpaque, {});
}

const TBitmap32* TdtpPage::GetThumbnail()
{
    ReadStoredThumbnail();
    if (FThumbnail && !FThumbnailDirty) return FThumbnail.get();
    TdtpDocument* document = Document();
    if (!document) return FThumbnail.get();
    EnsureLoaded();
    const int w = document->ThumbnailWidth(), h = document->ThumbnailHeight();
    if (w < 3 || h < 3) return FThumbnail.get();
    auto thumbnail = std::make_unique<TBitmap32>(w, h);
    thumbnail->Clear(Color32(clBtnFace));
    DrawToBitmap(*thumbnail, {1, 1, w - 1, h - 1}, kThumbnailDpm, true);

    const double width = DocWidth(), height = DocHeight();
    if (width > 0 && height > 0) {
        const double scale = std::min(h / height, w / width);
        const int fw = RoundToInt(width * scale), fh = RoundToInt(height * scale);
        const int left = (w - fw) / 2, top = (h - fh) / 2;
        TCanvas canvas(*thumbnail);
        canvas.Brush.Style = TBrushStyle::bsClear;
        canvas.Pen.Color = clBlack;
        canvas.Rectangle({left, top, left + fw, top + fh});
    }
    // The thumbnail is an opaque picture.
    for (TColor32& c : thumbnail->Pixels()) c |= 0xFF000000u;
    FThumbnail = std::move(thumbnail);
    FThumbnailDirty = false;
    return FThumbnail.get();
}
