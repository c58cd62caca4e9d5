/*
 * Maps the document's cursor identifiers to Qt cursors. Standard identifiers go to Qt's own
 * shapes. The document's own cursors are drawn on 32 by 32 transparent pixmaps: a rotation arc
 * with an arrowhead, and crosses from CrossPixmap that carry a sign at the lower right for
 * copy-drag and for the insert tools. Any unknown identifier falls back to the arrow, and each
 * drawn cursor is built anew on every call.
 */
#include "engine/widgets/Cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <map>

#include "engine/dtpDocumentHost.h"
#include "engine/dtpShape.h"

namespace {

// Side length of every drawn pixmap, in pixels.
constexpr int kSize = 32;
// Hot spot of the crosses: their arms run along x = 15 and y = 15, from 4 to 26, so they cross at
// this point.
constexpr int kHot = 15;

// A black cross with a white rim, its centre on the hot spot, and room at the lower right for a sign.
QPixmap CrossPixmap()
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // A 3-pixel white stroke goes down first and a 1-pixel black stroke is drawn over it on the
    // same path, so the cross stays visible on both dark and light pages.
    painter.setPen(QPen(Qt::white, 3));
    painter.drawLine(kHot, 4, kHot, 26);
    painter.drawLine(4, kHot, 26, kHot);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(kHot, 4, kHot, 26);
    painter.drawLine(4, kHot, 26, kHot);
    return pixmap;
}

// Draws the tool's sign into the 11 by 11 square from (19,19) to (29,29), below and to the right
// of the hot spot. crDtpCross and any value without a case keep the plain cross.
QCursor InsertCursor(int cursor)
{
    QPixmap pixmap = CrossPixmap();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    const QRect sign(19, 19, 11, 11);
    switch (cursor) {
        case crDtpCrossLine:
            painter.drawLine(sign.bottomLeft(), sign.topRight());
            break;
        case crDtpCrossArrow:
            painter.drawLine(sign.bottomLeft(), sign.topRight());
            painter.drawLine(sign.topRight(), sign.topRight() + QPoint(-5, 0));
            painter.drawLine(sign.topRight(), sign.topRight() + QPoint(0, 5));
            break;
        case crDtpCrossRectangle:
            // adjusted(0, 2, 0, -2) flattens the square to 11 by 7 (y 21 to 27), so the sign reads
            // as a rectangle and not a square. The ellipse below uses the same box.
            painter.drawRect(sign.adjusted(0, 2, 0, -2));
            break;
        case crDtpCrossEllipse:
            painter.drawEllipse(sign.adjusted(0, 2, 0, -2));
            break;
        case crDtpCrossText: {
            QFont font = painter.font();
            font.setPixelSize(12);
            font.setBold(true);
            painter.setFont(font);
            painter.drawText(sign, Qt::AlignCenter, QStringLiteral("A"));
            break;
        }
        case crDtpCrossImage:
            painter.drawRect(sign.adjusted(0, 1, 0, -1));
            // Two strokes from (21,27) up to (24,24) and down to (27,27) form a peak inside the
            // frame.
            painter.drawLine(sign.left() + 2, sign.bottom() - 2, sign.left() + 5, sign.top() + 5);
            painter.drawLine(sign.left() + 5, sign.top() + 5, sign.right() - 2, sign.bottom() - 2);
            break;
        default:
            break;
    }
    // The hot spot is the crossing of the arms, at (15,15).
    return QCursor(pixmap, kHot, kHot);
}

QCursor RotationCursor()
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arc;
    // The arc lies on the circle of diameter 18 centred at (16,16). It starts at 120 degrees and
    // sweeps 280 degrees counter-clockwise, ending at 40 degrees and leaving an 80-degree gap. The
    // arrowhead is built around the point where the sweep ends.
    arc.arcMoveTo(QRectF(7, 7, 18, 18), 120);
    arc.arcTo(QRectF(7, 7, 18, 18), 120, 280);
    QPainterPath head;
    const QPointF end = arc.currentPosition();
    head.moveTo(end + QPointF(-5, -2));
    head.lineTo(end + QPointF(3, 1));
    head.lineTo(end + QPointF(-2, 6));
    head.closeSubpath();
    painter.setPen(QPen(Qt::white, 4));
    painter.drawPath(arc);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawPath(arc);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::black);
    painter.drawPath(head);
    // The hot spot (16,16) is the centre of the arc's circle, not the centre of the crosses.
    return QCursor(pixmap, kHot + 1, kHot + 1);
}

QCursor SizeCopyCursor()
{
    // Size all with a plus: the shapes are copied where they are dropped.
    QPixmap pixmap = CrossPixmap();
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    // A box covering 20 to 30 at the lower right, with a plus through (25,25) whose arms run from
    // 22 to 28.
    painter.drawRect(20, 20, 10, 10);
    painter.drawLine(22, 25, 28, 25);
    painter.drawLine(25, 22, 25, 28);
    return QCursor(pixmap, kHot, kHot);
}

}  // namespace

// Standard identifiers return Qt shapes, and kCrDefault and kCrArrow both give the arrow. The
// drawn cursors are created on each call, and any other value shows the arrow.
QCursor DocumentCursor(int cursor)
{
    switch (cursor) {
        case kCrDefault:
        case kCrArrow:
            return Qt::ArrowCursor;
        case crCross:
            return Qt::CrossCursor;
        case kCrIBeam:
            return Qt::IBeamCursor;
        case kCrSizeNESW:
            return Qt::SizeBDiagCursor;
        case kCrSizeNS:
            return Qt::SizeVerCursor;
        case kCrSizeNWSE:
            return Qt::SizeFDiagCursor;
        case kCrSizeWE:
            return Qt::SizeHorCursor;
        case kCrHourGlass:
            return Qt::WaitCursor;
        case kCrDrag:
            return Qt::DragMoveCursor;
        case kCrNo:
            return Qt::ForbiddenCursor;
        case kCrAppStart:
            return Qt::BusyCursor;
        case kCrHandPoint:
            return Qt::PointingHandCursor;
        case kCrSizeAll:
            return Qt::SizeAllCursor;
        case crRotation:
            return RotationCursor();
        case crSizeCopy:
            return SizeCopyCursor();
        case crDtpCross:
        case crDtpCrossLine:
        case crDtpCrossArrow:
        case crDtpCrossRectangle:
        case crDtpCrossEllipse:
        case crDtpCrossText:
        case crDtpCrossImage:
            return InsertCursor(cursor);
        default:
            return Qt::ArrowCursor;
    }
}
