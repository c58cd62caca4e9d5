#include "platform/Canvas.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cstdlib>

// QPainter draws on a QImage that shares the bitmap's buffer (straight ARGB, the same byte order), so
// nothing is copied in or out. With antialiasing off and opaque colours, SourceOver writes exactly the pen
// or brush colour with alpha 255 and leaves every other pixel as it was: the effect the original got by
// inverting the alpha around GDI drawing.
class TCanvas::TImpl {
public:
    explicit TImpl(TBitmap32& bitmap)
        : FImage(reinterpret_cast<uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                 static_cast<qsizetype>(bitmap.Width()) * 4, QImage::Format_ARGB32)
    {
        if (!FImage.isNull()) FPainter.begin(&FImage);
    }
    ~TImpl()
    {
        if (FPainter.isActive()) FPainter.end();
    }

    // False when the bitmap is empty and there is nothing to draw on.
    bool Prepare(const TCanvasPen& pen, const TCanvasBrush& brush, bool withPen, bool withBrush)
    {
        if (!FPainter.isActive()) return false;
        FPainter.setRenderHint(QPainter::Antialiasing, false);
        FPainter.setPen(withPen ? ToQPen(pen) : QPen(Qt::NoPen));
        FPainter.setBrush(withBrush ? ToQBrush(brush) : QBrush(Qt::NoBrush));
        return true;
    }

    QPainter& Painter() { return FPainter; }

private:
    static QColor Opaque(TColor c)
    {
        const TColor rgb = ColorToRGB(c);
        return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
    }

    static QPen ToQPen(const TCanvasPen& pen)
    {
        static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                                   Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen,
                                                   Qt::SolidLine};
        QPen result(Opaque(pen.Color));
        result.setStyle(kStyles[static_cast<int>(pen.Style)]);
        // GDI draws widths 0 and 1 alike, one pixel wide whatever the transform.
        result.setWidth(pen.Width <= 1 ? 0 : pen.Width);
        result.setCapStyle(Qt::RoundCap);
        result.setJoinStyle(Qt::RoundJoin);
        return result;
    }

    static QBrush ToQBrush(const TCanvasBrush& brush)
    {
        static constexpr Qt::BrushStyle kStyles[] = {Qt::SolidPattern, Qt::NoBrush,         Qt::HorPattern,
                                                     Qt::VerPattern,   Qt::FDiagPattern,    Qt::BDiagPattern,
                                                     Qt::CrossPattern, Qt::DiagCrossPattern};
        return QBrush(Opaque(brush.Color), kStyles[static_cast<int>(brush.Style)]);
    }

    QImage FImage;
    QPainter FPainter;
};

namespace {

QPolygon ToQPolygon(std::span<const TPoint> points)
{
    QPolygon polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const TPoint& p : points) polygon << QPoint(p.X, p.Y);
    return polygon;
}

// A one-pixel outline of a GDI rectangle runs along its inside, so it spans Right - Left pixels; QPainter's
// aliased rectangle of width w spans w + 1.
QRect OutlineRect(const TRect& r)
{
    return QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
}

}  // namespace

TCanvas::TCanvas(TBitmap32& bitmap) : FBitmap(bitmap), FImpl(std::make_unique<TImpl>(bitmap)) {}

TCanvas::~TCanvas() = default;

void TCanvas::FillRect(const TRect& rect)
{
    if (rect.IsEmpty() || !FImpl->Prepare(Pen, Brush, false, true)) return;
    FImpl->Painter().drawRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()));
}

void TCanvas::Rectangle(const TRect& rect)
{
    if (rect.IsEmpty() || !FImpl->Prepare(Pen, Brush, true, true)) return;
    FImpl->Painter().drawRect(OutlineRect(rect));
}

void TCanvas::Ellipse(const TRect& rect)
{
    if (rect.IsEmpty() || !FImpl->Prepare(Pen, Brush, true, true)) return;
    FImpl->Painter().drawEllipse(OutlineRect(rect));
}

void TCanvas::Polygon(std::span<const TPoint> points)
{
    if (points.size() < 2 || !FImpl->Prepare(Pen, Brush, true, true)) return;
    FImpl->Painter().drawPolygon(ToQPolygon(points), Qt::OddEvenFill);
}

void TCanvas::Polyline(std::span<const TPoint> points)
{
    if (points.size() < 2) return;
    for (size_t i = 1; i < points.size(); ++i) {
        MoveTo(points[i - 1].X, points[i - 1].Y);
        LineTo(points[i].X, points[i].Y);
    }
}

void TCanvas::MoveTo(int x, int y)
{
    FPenPos = {x, y};
}

void TCanvas::LineTo(int x, int y)
{
    const TPoint from = FPenPos;
    FPenPos = {x, y};
    if (from == FPenPos || !FImpl->Prepare(Pen, Brush, true, false)) return;
    QPainter& painter = FImpl->Painter();
    if (Pen.Width > 1) {
        painter.drawLine(from.X, from.Y, x, y);
        return;
    }
    // QPainter's aliased one-pixel line includes its end point; GDI's stops one pixel short, so the line is
    // drawn to the last pixel before the end along the major axis.
    const int dx = x - from.X, dy = y - from.Y;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    if (steps == 1) {
        painter.drawPoint(from.X, from.Y);
        return;
    }
    const double back = (steps - 1.0) / steps;
    painter.drawLine(QPointF(from.X, from.Y), QPointF(from.X + dx * back, from.Y + dy * back));
}
