/*
 * Paints a colour swatch over a standard tool button and opens QColorDialog on click, starting at
 * the current colour. An accepted colour goes through SetColor and then ColorPicked. ColorChanged
 * fires only on a real change, while ColorPicked fires on every accepted pick.
 */
#include "editor/panels/ColorButton.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {
constexpr int kSwatchMargin = 4;
}

TColorButton::TColorButton(QWidget* parent) : QToolButton(parent)
{
    connect(this, &QToolButton::clicked, this, &TColorButton::Pick);
}

void TColorButton::Pick()
{
    const QColor chosen = QColorDialog::getColor(FColor, this);
    // A cancelled dialog returns an invalid colour, which changes nothing.
    if (!chosen.isValid()) return;
    SetColor(chosen);
    emit ColorPicked(chosen);
}

void TColorButton::SetColor(const QColor& color)
{
    if (color == FColor) return;
    FColor = color;
    update();
    emit ColorChanged(color);
}

void TColorButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    QPainter painter(this);
    // The swatch is inset 4 pixels on each side; a 36 by 24 button gets a 28 by 16 swatch.
    const QRect swatch = rect().adjusted(kSwatchMargin, kSwatchMargin, -kSwatchMargin, -kSwatchMargin);
    // A disabled button shows its colour lightened by half again (factor 150).
    painter.fillRect(swatch, isEnabled() ? FColor : FColor.lighter(150));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    // The swatch covers the middle of the button, where the style shows the focus: it is shown round it.
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = swatch.adjusted(-2, -2, 2, 2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
