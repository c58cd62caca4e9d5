/*
 * Paints the gradient tool's swatch and colour panel. SwatchBrush turns a style's aim into a
 * linear or radial Qt gradient over the frame's inside. Each time the swatch paints, it looks up
 * the style for its direction box's current index, so no signal is needed. SetColors and SetColor
 * only store colours and schedule a repaint. The colour panel reports left-button double clicks.
 */
#include "editor/panels/GradientSwatch.h"

#include <QComboBox>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

#include "editor/commands/unitLibSelection.h"

namespace {

// The brush of one swatch style over rect: the first colour where the engine's gradient starts.
QBrush SwatchBrush(const TSwatchStyle& style, const QRectF& rect, const QColor& begin, const QColor& end)
{
    const auto linear = [&](QPointF from, QPointF to) {
        QLinearGradient gradient(from, to);
        gradient.setColorAt(0, begin);
        gradient.setColorAt(1, end);
        return QBrush(gradient);
    };
    const auto radial = [&](QPointF centre, qreal radius) {
        QRadialGradient gradient(centre, radius);
        gradient.setColorAt(0, begin);
        gradient.setColorAt(1, end);
        return QBrush(gradient);
    };
    // The corner-centred radial gradients use the diagonal so they reach the opposite corner. For
    // a 120 by 22 rect, that is about 122.
    const qreal diagonal = std::hypot(rect.width(), rect.height());
    switch (style.Aim) {
        case saHorizontal:
            return linear(rect.topLeft(), rect.topRight());
        case saVertical:
            return linear(rect.topLeft(), rect.bottomLeft());
        case saUp:
            return linear(rect.topLeft(), rect.bottomRight());
        case saDown:
            return linear(rect.topRight(), rect.bottomLeft());
        case saLeftForward:
            return radial(rect.topLeft(), diagonal);
        case saRightForward:
            return radial(rect.topRight(), diagonal);
        case saLeftBack:
            return radial(rect.bottomLeft(), diagonal);
        case saRightBack:
            return radial(rect.bottomRight(), diagonal);
        case saFromCentre:
            // The radius is half the longer side: 60 for 120 by 22, reaching the middle of the
            // left and right edges.
            return radial(rect.center(), std::max(rect.width(), rect.height()) / 2);
    }
    // This is reached only for an aim no case names, and it fills flat in the first colour.
    return QBrush(begin);
}

}  // namespace

TGradientSwatch::TGradientSwatch(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setMinimumSize(120, 22);
}

QVariantList TGradientSwatch::Colors() const
{
    return {FBegin, FEnd};
}

void TGradientSwatch::SetColors(const QVariantList& colors)
{
    // A list shorter than two keeps the colours it lacks. An empty list changes nothing but still
    // repaints.
    if (colors.size() >= 1) FBegin = colors[0].value<QColor>();
    if (colors.size() >= 2) FEnd = colors[1].value<QColor>();
    update();
}

void TGradientSwatch::paintEvent(QPaintEvent* event)
{
    // Without a direction box, index 0 is used. An index with no style falls back to a
    // default-constructed style.
    const int index = FDirectionBox != nullptr ? FDirectionBox->currentIndex() : 0;
    const TSwatchStyle style = SwatchStyleOfDirection(index).value_or(TSwatchStyle{});
    QPainter painter(this);
    const QRectF inside = contentsRect();
    painter.fillRect(inside, SwatchBrush(style, inside, FBegin, FEnd));
    // The painter is ended before the base class paints, so the frame's box is drawn over the
    // fill.
    painter.end();
    QFrame::paintEvent(event);
}

TColorPanel::TColorPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setMinimumSize(18, 18);
}

void TColorPanel::SetColor(const QColor& color)
{
    FColor = color;
    update();
}

void TColorPanel::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(contentsRect(), FColor);
    painter.end();
    QFrame::paintEvent(event);
}

void TColorPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) emit DoubleClicked();
    QFrame::mouseDoubleClickEvent(event);
}
