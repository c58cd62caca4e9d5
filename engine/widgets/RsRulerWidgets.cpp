/*
 * Paints the ruler widgets. A shared base fills the background and draws an optional raised edge.
 * The ruler adds a scale band with labels, ticks and a hair line, and the corner shows the unit's
 * caption between two pieces of band. On every paint the ruler asks ComputeRulerScale for label
 * and tick positions from its units, offset, FScreenDpm, length and pixels per inch, so its
 * setters only store the value and call update when it changed. The corner emits Clicked for a
 * left press and release inside it.
 */
#include "engine/widgets/RsRulerWidgets.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// The label font: small enough that a 24-pixel ruler holds its band and its ticks.
constexpr int kLabelPixelSize = 9;
// Ticks grow from the ruler's inner edge (the bottom for rdTop, the right for rdLeft); a long tick
// reaches exactly the band's edge, which ends 8 pixels from that side.
constexpr int kLongTick = 8;
constexpr int kShortTick = 6;

QRect FromEdges(int left, int top, int right, int bottom)
{
    // Right and bottom are exclusive: QRect's two-point constructor takes inclusive corners, hence
    // the - 1. For example, FromEdges(0, 0, 10, 5) is 10 by 5 pixels.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QFont LabelFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(kLabelPixelSize);
    return font;
}

}  // namespace

// ---- Base ----

TRsBaseRuler::TRsBaseRuler(QWidget* parent) : QWidget(parent)
{
    FScaleColor = palette().color(QPalette::Base);
    FTickColor = palette().color(QPalette::Text);
    // PaintBase fills the whole widget, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TRsBaseRuler::SetFlat(bool value)
{
    // std::exchange returns the old value, so the repaint happens only on a real change.
    if (std::exchange(FFlat, value) != value) update();
}

void TRsBaseRuler::SetScaleColor(const QColor& value)
{
    if (std::exchange(FScaleColor, value) != value) update();
}

void TRsBaseRuler::SetTickColor(const QColor& value)
{
    if (std::exchange(FTickColor, value) != value) update();
}

double TRsBaseRuler::PixelsPerInch() const
{
    // A set value of 0 or less means no value, and the widget's logical dpi is used.
    return FPixelsPerInch > 0 ? FPixelsPerInch : logicalDpiX();
}

int TRsBaseRuler::BandSize() const
{
    // With a 9-pixel font whose "0" is 11 pixels high, the band is 17 pixels.
    return QFontMetrics(LabelFont(font())).boundingRect(QStringLiteral("0")).height() + 6;
}

void TRsBaseRuler::PaintBase(QPainter& painter)
{
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (!FFlat) {
        // A raised edge: light top and left, dark bottom and right.
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(0, 0, width() - 1, 0);
        painter.drawLine(0, 0, 0, height() - 1);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(0, height() - 1, width() - 1, height() - 1);
        painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
    }
}

void TRsBaseRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintBase(painter);
}

// ---- Ruler ----

TRsRuler::TRsRuler(QWidget* parent) : TRsBaseRuler(parent)
{
    resize(200, 33);
}

void TRsRuler::SetUnits(TRulerUnit value)
{
    if (value == FUnits) return;
    // The offset is converted into the new unit, so the scale keeps showing the same position.
    FOffset = ConvertRulerOffset(FOffset, FUnits, value, PixelsPerInch());
    FUnits = value;
    update();
}

void TRsRuler::SetDirection(TRulerDir value)
{
    if (value == FDirection) return;
    const bool wasHorizontal = Horizontal();
    FDirection = value;
    // Turning between horizontal and vertical swaps width and height, so a 200 by 33 ruler becomes
    // 33 by 200.
    if (wasHorizontal != Horizontal()) resize(height(), width());
    update();
}

void TRsRuler::SetHairLine(bool value)
{
    if (std::exchange(FHairLine, value) != value) update();
}

void TRsRuler::SetHairLineStyle(THairLineStyle value)
{
    if (std::exchange(FHairLineStyle, value) != value) update();
}

void TRsRuler::SetOffset(double value)
{
    if (std::exchange(FOffset, value) != value) update();
}

void TRsRuler::SetShowMinus(bool value)
{
    if (std::exchange(FShowMinus, value) != value) update();
}

void TRsRuler::SetScreenDpm(double value)
{
    if (std::exchange(FScreenDpm, value) != value) update();
}

QRect TRsRuler::BandRect() const
{
    const int inset = Inset(), b = BandSize(), w = width(), h = height();
    switch (FDirection) {
        case rdTop:
            // With h = 33, inset 2 and a band of 17, the band covers rows 15 to 24; rows 25 to 32
            // are left for the ticks, and a long tick runs from 32 up to 25.
            return FromEdges(inset, h - b - 1, w - inset, h - 8);
        case rdBottom:
            return FromEdges(inset, 8, w - inset, b + 1);
        case rdLeft:
            return FromEdges(w - b, inset, w - 8, h - inset);
        case rdRight:
            return FromEdges(8, inset, b, h - inset);
    }
    return {};
}

QRect TRsRuler::HairLineRect(int pos) const
{
    if (pos < 0) return {};
    const QRect band = BandRect();
    // Line style covers the single pixel column or row before pos; the rectangle style covers
    // everything from pixel 1 up to pos.
    const int from = FHairLineStyle == hlsLine ? pos - 1 : 1;
    // This is only reached in rectangle style, for pos 0 or 1, where the strip would be empty.
    if (pos <= from) return {};
    if (Horizontal()) return FromEdges(from, band.top(), pos, band.bottom() + 1);
    return FromEdges(band.left(), from, band.right() + 1, pos);
}

void TRsRuler::SetHairLinePos(int value)
{
    if (value == FHairLinePos) return;
    // Only the two strips change: the old line goes, the new one comes.
    if (FHairLine) update(HairLineRect(FHairLinePos));
    FHairLinePos = value;
    if (FHairLine) update(HairLineRect(FHairLinePos));
}

void TRsRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintBase(painter);
    const QRect band = BandRect();
    painter.fillRect(band, ScaleColor());

    const QFont font = LabelFont(this->font());
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int textHeight = metrics.boundingRect(QStringLiteral("0")).height();
    const int w = width(), h = height();
    const TRulerScale scale = ComputeRulerScale(FUnits, FOffset, FScreenDpm, Length(), PixelsPerInch());

    painter.setPen(palette().color(QPalette::WindowText));
    for (const TRulerLabel& label : scale.Labels) {
        // With ShowMinus off, labels left of or above the origin show their absolute value.
        const int64_t value = FShowMinus ? label.Value : std::llabs(label.Value);
        const QString text = QString::number(value);
        const int textWidth = metrics.horizontalAdvance(text);
        const int x = label.Position;
        switch (FDirection) {
            case rdTop:
                // The baseline sits a descent above h - 8, so the text ends where the ticks begin.
                painter.drawText(x - textWidth / 2, h - 8 - metrics.descent(), text);
                break;
            case rdBottom:
                painter.drawText(x - textWidth / 2, 8 + metrics.ascent(), text);
                break;
            case rdLeft:
            case rdRight: {
                // Turned text reads upwards on the left, downwards on the right.
                painter.save();
                const bool left = FDirection == rdLeft;
                // The origin moves to the label's position along the ruler and to its band column,
                // 7 pixels plus the text height from the tick side.
                painter.translate(left ? w - textHeight - 7 : textHeight + 7, x);
                painter.rotate(left ? -90 : 90);
                painter.drawText(-textWidth / 2, left ? textHeight - metrics.descent() : -metrics.descent(),
                                 text);
                painter.restore();
                break;
            }
        }
    }

    painter.setPen(TickColor());
    for (const TRulerTick& tick : scale.Ticks) {
        const int length = tick.Long ? kLongTick : kShortTick;
        const int p = tick.Position;
        switch (FDirection) {
            case rdTop:
                painter.drawLine(p, h - 1, p, h - length);
                break;
            case rdBottom:
                painter.drawLine(p, 0, p, length - 1);
                break;
            case rdLeft:
                painter.drawLine(w - 1, p, w - length, p);
                break;
            case rdRight:
                painter.drawLine(0, p, length - 1, p);
                break;
        }
    }

    // -1 is the position for no hair line.
    if (FHairLine && FHairLinePos != -1) {
        // Inverted, as it always was: drawing it twice gives the scale back.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(HairLineRect(FHairLinePos), Qt::white);
    }
}

// ---- Corner ----

TRsRulerCorner::TRsRulerCorner(QWidget* parent) : TRsBaseRuler(parent)
{
    resize(24, 24);
    FUnits = ruNone;  // so that the first SetUnits writes the caption
    SetUnits(ruCenti);
}

void TRsRulerCorner::SetUnits(TRulerUnit value)
{
    // The first call from the constructor passes even if FUnits matched, because the caption is
    // still empty.
    if (value == FUnits && !FCaption.isEmpty()) return;
    FUnits = value;
    switch (value) {
        case ruCenti:
            FCaption = QStringLiteral("cm"), setToolTip(QStringLiteral("centimeter"));
            break;
        case ruMilli:
            FCaption = QStringLiteral("mm"), setToolTip(QStringLiteral("millimeter"));
            break;
        case ruInch:
            FCaption = QStringLiteral("in"), setToolTip(QStringLiteral("inch"));
            break;
        case ruPixel:
            FCaption = QStringLiteral("px"), setToolTip(QStringLiteral("pixel"));
            break;
        case ruNone:
            FCaption.clear(), setToolTip(QString());
            break;
    }
    update();
}

void TRsRulerCorner::mousePressEvent(QMouseEvent* event)
{
    // Only a left press arms the click; any other button disarms it.
    FPressed = event->button() == Qt::LeftButton;
}

void TRsRulerCorner::mouseReleaseEvent(QMouseEvent* event)
{
    // A press dragged off the corner and released elsewhere is no click.
    const bool click =
        FPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    FPressed = false;
    if (click) emit Clicked();
}

void TRsRulerCorner::SetPosition(TCornerPos value)
{
    if (std::exchange(FPosition, value) != value) update();
}

void TRsRulerCorner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintBase(painter);
    const int inset = Inset(), b = BandSize(), w = width(), h = height();
    // The bands of the two rulers that meet here, for the top-left corner; the others mirror it.
    QRect horizontal = FromEdges(w - b, h - b - 1, w - inset, h - 8);
    QRect vertical = FromEdges(w - b, h - b, w - 8, h - inset);
    const bool right = FPosition == cpRightTop || FPosition == cpRightBottom;
    const bool bottom = FPosition == cpLeftBottom || FPosition == cpRightBottom;
    const auto mirror = [&](QRect r) {
        // A rectangle is mirrored by keeping its width: for cpRightTop the horizontal piece's
        // right edge 21 becomes left edge 2, so it spans columns 2 to 16.
        if (right) r.moveLeft(w - 1 - r.right());
        if (bottom) r.moveTop(h - 1 - r.bottom());
        return r;
    };
    horizontal = mirror(horizontal);
    vertical = mirror(vertical);
    painter.fillRect(horizontal, ScaleColor());
    painter.fillRect(vertical, ScaleColor());
    const QFont font = LabelFont(this->font());
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    // A corner as small as the rulers' bands leaves no room for two letters inside them.
    painter.drawText(rect().adjusted(inset, inset, -inset, -inset), Qt::AlignCenter, FCaption);
}
