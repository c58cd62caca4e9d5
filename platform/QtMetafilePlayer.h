#pragma once
// Inside the metafile player: the GDI device context it keeps in its own structures, and the player itself,
// whose EMF and WMF records are drawn by MetafileEmf.cpp and MetafileWmf.cpp on the drawing of
// MetafilePlayer.cpp.

#include <QBrush>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QTransform>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/GlyphOutlines.h"
#include "platform/Metafile.h"
#include "platform/MetafileRecords.h"

namespace metafile {

// GDI constants the player needs beyond libUEMF's record numbers.
enum : int {
    kPsSolid = 0,
    kPsDash = 1,
    kPsDot = 2,
    kPsDashDot = 3,
    kPsDashDotDot = 4,
    kPsNull = 5,
    kPsInsideFrame = 6,
    kPsUserStyle = 7,
    kPsAlternate = 8,
};
enum : int {
    kBsSolid = 0,
    kBsNull = 1,
    kBsHatched = 2,
    kBsPattern = 3,
    kBsDibPattern = 5,
    kBsDibPatternPt = 6
};
constexpr int kR2CopyPen = 13;
constexpr int kTransparent = 1;
constexpr int kAlternate = 1;

inline QRgb FromColorRef(uint32_t c)
{
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

struct TGdiPen {
    int Style = kPsSolid;
    double Width = 0;  // logical units; 0 for one device pixel
    bool Cosmetic = true;
    QRgb Color = qRgb(0, 0, 0);
    int Cap = 0;   // PS_ENDCAP_ROUND, SQUARE (1), FLAT (2)
    int Join = 0;  // PS_JOIN_ROUND, BEVEL (1), MITER (2)
};

struct TGdiBrush {
    int Style = kBsSolid;
    QRgb Color = qRgb(255, 255, 255);
    int Hatch = 0;
    QImage Pattern;
};

struct TGdiFont {
    double Height = 0;
    int Escapement = 0;
    int Weight = 400;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    std::string Face;
};

struct TGdiObject {
    enum TKind { None, Pen, Brush, Font, Other } Kind = None;
    TGdiPen PenValue;
    TGdiBrush BrushValue;
    TGdiFont FontValue;
};

struct TDCState {
    int MapMode = 1;
    QPointF WinOrg{0, 0}, WinExt{1, 1}, VpOrg{0, 0}, VpExt{1, 1};
    QTransform World;
    TGdiPen Pen;
    TGdiBrush Brush;
    TGdiFont Font;
    int BkMode = 2;
    QRgb BkColor = qRgb(255, 255, 255);
    QRgb TextColor = qRgb(0, 0, 0);
    int FillMode = kAlternate;
    int Rop2 = kR2CopyPen;
    uint32_t TextAlign = 0;
    QPointF Position{0, 0};  // logical
    bool HasClip = false;
    QPainterPath Clip;  // target pixels
};

// A GDI box (right and bottom excluded) as a path rectangle.
inline QRectF Box(const QRectF& r)
{
    return r.normalized();
}

// A packed bitmap's pixels as an opaque image; null when it cannot be drawn.
QImage DecodeDib(const TDibLayout& dib);
// A LOGFONT at `at`: the wide form of EMF or the 8-bit one of WMF.
TGdiFont ReadLogFont(const TRecordView& r, uint64_t at, bool wide);
TGdiPen MakePen(uint32_t style, double width, uint32_t color, bool extended);

}  // namespace metafile

class TMetafilePlayer {
public:
    TMetafilePlayer(const TMetafile& metafile, TBitmap32& bitmap, const TRect& dest)
        : FMetafile(metafile),
          FImage(reinterpret_cast<uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                 static_cast<qsizetype>(bitmap.Width()) * 4, QImage::Format_ARGB32),
          FDC(*this)
    {
        FObjects.resize(static_cast<size_t>(std::max(metafile.HandleCount(), 1)));
        const double fw = metafile.FrameRight() - metafile.FrameLeft();
        const double fh = metafile.FrameBottom() - metafile.FrameTop();
        FFit = QTransform::fromTranslate(-metafile.FrameLeft(), -metafile.FrameTop()) *
               QTransform::fromScale(dest.Width() / fw, dest.Height() / fh) *
               QTransform::fromTranslate(dest.Left, dest.Top);
        if (metafile.Format() == TMetafileFormat::Placeable) {
            FState.WinOrg = {metafile.FrameLeft(), metafile.FrameTop()};
            FState.WinExt = {fw, fh};
        }
        const int64_t area = std::max<int64_t>(int64_t{bitmap.Width()} * bitmap.Height(), 65536);
        FBudget = 256 * area;
        FBitmapRect = QRectF(0, 0, bitmap.Width(), bitmap.Height());
        FUsable = !FImage.isNull() && !dest.IsEmpty() && fw != 0 && fh != 0;
    }

    bool Usable() const { return FUsable; }
    bool Stopped() const { return FWork > FBudget; }
    TMetafileDC& DC() { return FDC; }

    void SetPenOverride(const TMetafilePen* pen);
    void SetBrushOverride(const TMetafileBrush* brush);
    int ObjectCount() const { return static_cast<int>(FObjects.size()); }

    void Play(const TMetafileRecord& record)
    {
        if (!FUsable || Stopped()) return;
        FWork += 64;
        try {
            PlayRecord(record.Type, metafile::TRecordView(record.Bytes));
        } catch (const EMetafileError&) {
            // A record the reader let through but that does not fit its use draws nothing, as in GDI.
        }
    }

private:
    // ---- Transforms ----
    QTransform PageTransform() const;
    QTransform Full() const { return FState.World * PageTransform() * FFit; }
    double Scale() const
    {
        const QTransform t = Full();
        return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
    }

    // ---- Drawing (paths in target pixels) ----
    void Fill(const QPainterPath& path, const metafile::TGdiBrush& brush);
    void Stroke(const QPainterPath& path, const metafile::TGdiPen& pen);
    void Shape(const QPainterPath& logical, bool filled);
    void Line(const QPainterPath& logical) { Shape(logical, false); }
    void Paint(const QPainterPath& path, const QPen& pen, const QBrush& brush, int rop);
    void Blit(const QImage& image, const QRectF& source, const QPolygonF& target, uint32_t rop, QRgb pattern);
    void TextOut(QPointF ref, const std::u16string& text, const std::vector<double>& dx, uint32_t options,
                 const QRectF* rect);
    bool Reasonable(const QRectF& bounds) const
    {
        return std::isfinite(bounds.left()) && std::isfinite(bounds.top()) && std::isfinite(bounds.right()) &&
               std::isfinite(bounds.bottom()) && std::abs(bounds.left()) < 1e7 &&
               std::abs(bounds.top()) < 1e7 && std::abs(bounds.right()) < 1e7 &&
               std::abs(bounds.bottom()) < 1e7;
    }
    // Counts the work of one drawing: its visible area (times weight for the slower per-pixel paths) plus
    // the scanline crossings of its edges and of the clip's, which is what a rasteriser's time grows with.
    // False once the budget is spent; the drawing is then left out.
    bool Charge(const QRectF& bounds, double extra, const QPainterPath* path, int weight = 1)
    {
        const QRectF visible = bounds.adjusted(-extra, -extra, extra, extra) & FBitmapRect;
        int64_t work = static_cast<int64_t>(visible.width() * visible.height()) * weight + 16;
        if (path) work += 64 * EdgeRows(*path, visible.top(), visible.bottom());
        if (FState.HasClip) work += 64 * EdgeRows(FState.Clip, visible.top(), visible.bottom());
        FWork += work;
        return !Stopped();
    }
    static int64_t EdgeRows(const QPainterPath& path, double top, double bottom)
    {
        int64_t rows = 0;
        double previous = 0;
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (!e.isMoveTo()) {
                const double a = std::max(std::min(previous, e.y), top);
                const double b = std::min(std::max(previous, e.y), bottom);
                rows += 1 + (b > a ? static_cast<int64_t>(b - a) : 0);
            }
            previous = e.y;
        }
        return rows;
    }
    const metafile::TGdiPen& CurrentPen() const { return FPenOverride ? *FPenOverride : FState.Pen; }
    const metafile::TGdiBrush& CurrentBrush() const
    {
        return FBrushOverride ? *FBrushOverride : FState.Brush;
    }
    Qt::FillRule FillRule() const
    {
        return FState.FillMode == metafile::kAlternate ? Qt::OddEvenFill : Qt::WindingFill;
    }

    // ---- State ----
    void SaveDC()
    {
        if (static_cast<int>(FSaved.size()) < metafile::kMaxSavedStates) FSaved.push_back(FState);
    }
    void RestoreDC(int n);
    void ClipRect(const QRectF& logical, bool exclude);
    void SetClip(const QPainterPath& path, int mode);
    void Select(uint32_t index);
    metafile::TGdiObject* Slot(uint32_t index)
    {
        return index < FObjects.size() ? &FObjects[index] : nullptr;
    }
    // WMF objects take the lowest free slot.
    metafile::TGdiObject* FreeSlot()
    {
        for (auto& o : FObjects)
            if (o.Kind == metafile::TGdiObject::None) return &o;
        return nullptr;
    }

    // ---- Path bracket ----
    QPointF Map(QPointF p) const { return Full().map(p); }
    void AddToPath(const QPainterPath& logical) { FPath.addPath(Full().map(logical)); }

    // Each record goes to the handler of its family (MetafileRecordTable.h), which the EMF and the WMF
    // players each have.
    void PlayRecord(uint32_t type, const metafile::TRecordView& r);
    void PlayEmfShapes(uint32_t type, const metafile::TRecordView& r);
    void PlayEmfState(uint32_t type, const metafile::TRecordView& r);
    void PlayEmfObject(uint32_t type, const metafile::TRecordView& r);
    void PlayEmfBitmap(uint32_t type, const metafile::TRecordView& r);
    void PlayEmfText(uint32_t type, const metafile::TRecordView& r);
    void PlayWmfShapes(uint32_t function, const metafile::TRecordView& r);
    void PlayWmfState(uint32_t function, const metafile::TRecordView& r);
    void PlayWmfObject(uint32_t function, const metafile::TRecordView& r);
    void PlayWmfBitmap(uint32_t function, const metafile::TRecordView& r);
    void PlayWmfText(uint32_t function, const metafile::TRecordView& r);
    void PolyEmf(uint32_t type, const metafile::TRecordView& r, int pointSize);
    void PolyPolyEmf(uint32_t type, const metafile::TRecordView& r, int pointSize);
    void Polyline(const std::vector<QPointF>& pts, bool closed, bool bezier, bool fromCurrent);
    void ArcLike(const QRectF& box, QPointF start, QPointF end, int kind);

    const TMetafile& FMetafile;
    QImage FImage;
    QRectF FBitmapRect;
    QTransform FFit;
    TMetafileDC FDC;
    bool FUsable = false;
    int64_t FWork = 0;
    int64_t FBudget = 0;
    metafile::TDCState FState;
    std::vector<metafile::TDCState> FSaved;
    std::vector<metafile::TGdiObject> FObjects;
    bool FInPath = false;
    QPainterPath FPath;  // target pixels
    std::optional<metafile::TGdiPen> FPenOverride;
    std::optional<metafile::TGdiBrush> FBrushOverride;
    const TMetafilePen* FPenSource = nullptr;
    const TMetafileBrush* FBrushSource = nullptr;
    // Text faces of this playback, by face name, weight and slant.
    std::unique_ptr<TGlyphOutlineSource> FGlyphs;
    std::map<std::tuple<std::string, bool, bool>, std::unique_ptr<TGlyphFace>> FFaces;
    struct TGlyph {
        QPainterPath Outline;  // font units, y down
        double Advance = 0;    // font units
    };
    std::map<std::pair<const TGlyphFace*, char16_t>, TGlyph> FGlyphCache;
    const TGlyph& Glyph(const TGlyphFace* face, char16_t code);
};
