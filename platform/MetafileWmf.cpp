// The player's WMF records: each function's family (MetafileRecordTable) picks the handler that draws it.

#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "platform/MetafileRecordTable.h"
#include "platform/QtMetafilePlayer.h"

using namespace metafile;

namespace {

// Parameters follow the 6-byte record head, stored last to first.
int16_t Param(const TRecordView& r, int i)
{
    // Parameter i sits at byte 6 + 2·i, so Param(r, 0) is the last parameter as written and, for
    // example, Param(r, 3) is read from bytes 12 and 13; a record too short for it raises
    // EMetafileError through I16.
    return r.I16(6 + 2 * static_cast<uint64_t>(i));
}

// Reads four bytes at the given byte offset rather than a parameter index, so a colour spans two
// parameter slots.
QRgb ColorParam(const TRecordView& r, uint64_t at)
{
    return FromColorRef(r.U32(at));
}

// With first = 0 the left edge comes from bytes 12–13, the top from 10–11, the right from 8–9 and
// the bottom from 6–7: the four parameters are read in reverse of their storage order.
QRectF RectParams(const TRecordView& r, int first)
{
    return QRectF(QPointF(Param(r, first + 3), Param(r, first + 2)),
                  QPointF(Param(r, first + 1), Param(r, first)));
}

}  // namespace

void TMetafilePlayer::PlayWmfShapes(uint32_t function, const TRecordView& r)
{
    switch (function) {
        case 0x0214:
            // Only the current position moves and nothing is drawn; x is parameter 1 and y is
            // parameter 0.
            FState.Position = QPointF(Param(r, 1), Param(r, 0));
            break;
        case 0x0213:
            // A single point built from the same two parameters is handed to Polyline with its
            // last flag set and the other two flags clear.
            Polyline({QPointF(Param(r, 1), Param(r, 0))}, false, false, true);
            break;
        case 0x0418: {
            QPainterPath path;
            path.addEllipse(Box(RectParams(r, 0)));
            Shape(path, true);
            break;
        }
        case 0x041B: {
            QPainterPath path;
            path.addRect(Box(RectParams(r, 0)));
            Shape(path, true);
            break;
        }
        case 0x061C: {
            QPainterPath path;
            // Parameters 1 and 0 are the corner's full width and height, halved into radii;
            // std::abs makes a negative size draw the same corner, so -20 gives a radius of 10.
            // The box starts at parameter 2 because the corner sizes come last.
            path.addRoundedRect(Box(RectParams(r, 2)), std::abs(Param(r, 1)) / 2.0,
                                std::abs(Param(r, 0)) / 2.0);
            Shape(path, true);
            break;
        }
        case 0x0817:
        case 0x081A:
        case 0x0830:
            // All three functions share one layout: the box in parameters 4–7, then two points.
            // The last argument is 0 for 0x0817, 1 for 0x0830 and 2 for 0x081A.
            ArcLike(RectParams(r, 4), QPointF(Param(r, 3), Param(r, 2)), QPointF(Param(r, 1), Param(r, 0)),
                    function == 0x0817   ? 0
                    : function == 0x0830 ? 1
                                         : 2);
            break;
        case 0x041F: {
            QPainterPath path;
            // The colour fills bytes 6–9, which are parameters 0 and 1, so the point is read from
            // parameters 3 (x) and 2 (y). Its mapped position is floored to a whole 1×1 square so
            // that it covers exactly one device pixel.
            const QPointF at = Map(QPointF(Param(r, 3), Param(r, 2)));
            path.addRect(QRectF(std::floor(at.x()), std::floor(at.y()), 1, 1));
            Paint(path, Qt::NoPen, QBrush(ColorParam(r, 6)), kR2CopyPen);
            break;
        }
        case 0x0324:
        case 0x0325: {
            // The point count is at byte 6 and the x,y pairs start at byte 8, four bytes each. A
            // count that reaches past the record raises EMetafileError from I16 partway through
            // the loop.
            const uint16_t count = r.U16(6);
            std::vector<QPointF> pts(count);
            for (uint16_t i = 0; i < count; ++i) pts[i] = QPointF(r.I16(8 + 4 * i), r.I16(10 + 4 * i));
            FWork += count;
            // The first flag is true only for 0x0324; this is the single difference between the
            // two functions.
            Polyline(pts, function == 0x0324, false, false);
            break;
        }
        case 0x0538: {
            const uint16_t polys = r.U16(6);
            // A table of polys 16-bit point counts comes first, so the points begin after it; with
            // polys = 2 they start at byte 12.
            uint64_t at = 8 + uint64_t{polys} * 2;
            QPainterPath path;
            for (uint16_t k = 0; k < polys; ++k) {
                const uint16_t n = r.U16(8 + 2 * k);
                for (uint16_t i = 0; i < n; ++i, at += 4) {
                    const QPointF pt(r.I16(at), r.I16(at + 2));
                    if (i == 0)
                        path.moveTo(pt);
                    else
                        path.lineTo(pt);
                }
                // A polygon with no points adds no subpath; a closeSubpath on it would act on the
                // previous polygon instead.
                if (n) path.closeSubpath();
            }
            // at ends as the byte offset just past the last point, so the work added is about a
            // quarter of the bytes used. Two polygons of 3 and 4 points end at 12 + 28 = 40, which
            // adds 10.
            FWork += static_cast<int64_t>(at / 4);
            Shape(path, true);
            break;
        }
        default:
            break;
    }
}

void TMetafilePlayer::PlayWmfState(uint32_t function, const TRecordView& r)
{
    switch (function) {
        case 0x0201:
            FState.BkColor = ColorParam(r, 6);
            break;
        case 0x0209:
            FState.TextColor = ColorParam(r, 6);
            break;
        case 0x0102:
            FState.BkMode = Param(r, 0);
            break;
        case 0x0104:
            // Values outside 1–16 are ignored, so the previous Rop2 stays in force.
            if (Param(r, 0) >= 1 && Param(r, 0) <= 16) FState.Rop2 = Param(r, 0);
            break;
        case 0x0106:
            FState.FillMode = Param(r, 0);
            break;
        case 0x012E:
            // The cast to uint16_t keeps a value with the high bit set as flag bits instead of a
            // negative number.
            FState.TextAlign = static_cast<uint16_t>(Param(r, 0));
            break;
        case 0x020B:
            FState.WinOrg = QPointF(Param(r, 1), Param(r, 0));
            break;
        case 0x020C:
            FState.WinExt = QPointF(Param(r, 1), Param(r, 0));
            break;
        case 0x020F:
            // Unlike 0x020B, this adds the parameters to the current window origin rather than
            // replacing it.
            FState.WinOrg += QPointF(Param(r, 1), Param(r, 0));
            break;
        case 0x0410:
            // Each extent is multiplied by one parameter and divided by another: x by parameter 3
            // over parameter 2, y by parameter 1 over parameter 0. A zero divisor skips the whole
            // record. Extents of (1000, 500) with parameters 3..0 = 2, 1, 1, 2 become (2000, 250).
            if (Param(r, 0) != 0 && Param(r, 2) != 0)
                FState.WinExt = QPointF(FState.WinExt.x() * Param(r, 3) / Param(r, 2),
                                        FState.WinExt.y() * Param(r, 1) / Param(r, 0));
            break;
        case 0x0415:
            ClipRect(RectParams(r, 0), true);
            break;
        case 0x0416:
            ClipRect(RectParams(r, 0), false);
            break;
        case 0x001E:
            SaveDC();
            break;
        case 0x0127:
            // The parameter is signed and is passed to RestoreDC unchanged.
            RestoreDC(Param(r, 0));
            break;
        default:
            break;
    }
}

void TMetafilePlayer::PlayWmfObject(uint32_t function, const TRecordView& r)
{
    switch (function) {
        case 0x012D: {
            const TGdiObject* o = Slot(r.U16(6));
            // Select is reached only when the index names a slot that Slot accepts; any other
            // index is ignored.
            if (o) Select(r.U16(6));
            break;
        }
        case 0x01F0:
            // Deleting resets the slot to a default object, so FreeSlot can hand the slot out
            // again.
            if (TGdiObject* o = Slot(r.U16(6))) *o = TGdiObject();
            break;
        case 0x02FA:
            // When FreeSlot finds no slot the record is dropped. Otherwise the pen takes its style
            // from byte 6, its width from byte 8 and its colour from byte 12; bytes 10–11 are not
            // read.
            if (TGdiObject* o = FreeSlot()) {
                o->Kind = TGdiObject::Pen;
                o->PenValue = MakePen(r.U16(6), r.I16(8), r.U32(12), false);
            }
            break;
        case 0x02FC:
            if (TGdiObject* o = FreeSlot()) {
                o->Kind = TGdiObject::Brush;
                o->BrushValue = TGdiBrush();
                const uint16_t style = r.U16(6);
                // Any style other than null or hatched becomes solid, and the hatch index is
                // clamped to at most 5.
                o->BrushValue.Style = style == kBsNull      ? kBsNull
                                      : style == kBsHatched ? kBsHatched
                                                            : kBsSolid;
                o->BrushValue.Color = ColorParam(r, 8);
                o->BrushValue.Hatch = std::min<int>(r.U16(12), 5);
            }
            break;
        case 0x02FB:
            if (TGdiObject* o = FreeSlot()) {
                o->Kind = TGdiObject::Font;
                o->FontValue = ReadLogFont(r, 6, false);
            }
            break;
        case 0x0142:
            if (TGdiObject* o = FreeSlot()) {
                o->Kind = TGdiObject::Brush;
                o->BrushValue = TGdiBrush();
                // The brush type is at byte 6 and the usage at byte 8, and the packed bitmap runs
                // from byte 10 to the record's end. Type 3 is skipped. A bitmap that decodes to a
                // null image leaves the default brush in the slot.
                if (r.U16(6) != 3) {
                    o->BrushValue.Pattern = DecodeDib(CheckPackedDib(r.Sub(10, r.Size() - 10), r.U16(8)));
                    if (!o->BrushValue.Pattern.isNull()) o->BrushValue.Style = kBsDibPatternPt;
                }
            }
            break;
        case 0x00F7:  // CREATEPALETTE
        case 0x01F9:  // CREATEPATTERNBRUSH
        case 0x06FF:  // CREATEREGION
            // These records still take a slot, marked Other, so the object indexes of later
            // records line up with the slots they name.
            if (TGdiObject* o = FreeSlot()) o->Kind = TGdiObject::Other;
            break;
        default:
            break;
    }
}

void TMetafilePlayer::PlayWmfBitmap(uint32_t function, const TRecordView& r)
{
    switch (function) {
        case 0x061D: {  // PATBLT
            const uint32_t rop = r.U32(6);
            // The raster operation fills bytes 6–9, which are parameters 0 and 1. The target is x,
            // y from parameters 5 and 4 and width, height from 3 and 2; a null image makes Blit
            // use the current brush colour.
            const QRectF dest(Param(r, 5), Param(r, 4), Param(r, 3), Param(r, 2));
            Blit(QImage(), QRectF(), Full().map(QPolygonF(dest)), rop, CurrentBrush().Color);
            break;
        }
        case 0x0F43: {  // STRETCHDIB
            const uint32_t rop = r.U32(6);
            const QImage image = DecodeDib(CheckPackedDib(r.Sub(28, r.Size() - 28), r.U16(10)));
            if (image.isNull()) break;
            const QRectF dest(Param(r, 10), Param(r, 9), Param(r, 8), Param(r, 7));
            // Bitmap rows run bottom-up while the source y counts from the top, so the source top
            // is height − y − source height: an image 100 high with y = 10 and a source height of
            // 30 starts at row 60. The bitmap's usage is read at byte 10, and the bitmap itself
            // starts at byte 28.
            const double srcY = double(int64_t{image.height()} - int64_t{Param(r, 5)} - int64_t{Param(r, 3)});
            const QRectF source(Param(r, 6), srcY, Param(r, 4), Param(r, 3));
            Blit(image, source, Full().map(QPolygonF(dest)), rop, CurrentBrush().Color);
            break;
        }
        case 0x0B41:    // DIBSTRETCHBLT
        case 0x0940: {  // DIBBITBLT
            const bool stretch = function == 0x0B41;
            const uint64_t fixed = stretch ? 26 : 22;
            const uint32_t rop = r.U32(6);
            // A record that ends at most one parameter past the fixed part holds no bitmap. Its
            // parameters then sit one slot lower, so the target is read from indexes shifted down
            // by one.
            if (r.Size() <= fixed + 2) {  // no bitmap: a pattern fill
                const QRectF dest(Param(r, stretch ? 9 : 8), Param(r, stretch ? 8 : 7),
                                  Param(r, stretch ? 7 : 6), Param(r, stretch ? 6 : 5));
                Blit(QImage(), QRectF(), Full().map(QPolygonF(dest)), rop, CurrentBrush().Color);
                break;
            }
            const QImage image = DecodeDib(CheckPackedDib(r.Sub(fixed, r.Size() - fixed), 0));
            if (image.isNull()) break;
            QRectF dest, source;
            if (stretch) {
                dest = QRectF(Param(r, 9), Param(r, 8), Param(r, 7), Param(r, 6));
                source = QRectF(Param(r, 5), Param(r, 4), Param(r, 3), Param(r, 2));
            } else {
                dest = QRectF(Param(r, 7), Param(r, 6), Param(r, 5), Param(r, 4));
                // The plain copy has no source size of its own, so it reuses the target's width
                // and height from parameters 5 and 4.
                source = QRectF(Param(r, 3), Param(r, 2), Param(r, 5), Param(r, 4));
            }
            // This flips the source rectangle into the bottom-up row order, in the same way as the
            // 0x0F43 case.
            source.moveTop(image.height() - source.top() - source.height());
            Blit(image, source, Full().map(QPolygonF(dest)), rop, CurrentBrush().Color);
            break;
        }
        default:
            break;
    }
}

void TMetafilePlayer::PlayWmfText(uint32_t function, const TRecordView& r)
{
    switch (function) {
        case 0x0521: {  // TEXTOUT
            const int16_t count = r.I16(6);
            std::u16string text;
            // Each byte is widened to one char16_t unchanged, so byte values map straight to the
            // code points of equal value.
            for (int i = 0; i < count; ++i) text += static_cast<char16_t>(r.U8(8 + i));
            // The string is padded to an even length, so a count of 5 puts the coordinates at byte
            // 14: y at 14 and x at 16.
            const uint64_t at = 8 + ((static_cast<uint64_t>(count) + 1) & ~uint64_t{1});
            TextOut(QPointF(r.I16(at + 2), r.I16(at)), text, {}, 0, nullptr);
            break;
        }
        case 0x0A32: {  // EXTTEXTOUT
            const int16_t count = r.I16(10);
            const uint16_t options = r.U16(12);
            uint64_t at = 14;
            QRectF box;
            // Either of bits 2 and 4 in the options means an 8-byte rectangle follows at byte 14,
            // which moves the text to byte 22.
            if (options & 6) {
                box = QRectF(QPointF(r.I16(14), r.I16(16)), QPointF(r.I16(18), r.I16(20)));
                at += 8;
            }
            std::u16string text;
            for (int i = 0; i < count; ++i) text += static_cast<char16_t>(r.U8(at + i));
            at += (static_cast<uint64_t>(count) + 1) & ~uint64_t{1};
            std::vector<double> dx;
            // Character advances are used only when a full 2·count bytes remain after the padded
            // text; otherwise dx stays empty. With three characters and a rectangle, the advances
            // start at byte 26.
            if (r.Has(at, uint64_t(count) * 2))
                for (int i = 0; i < count; ++i) dx.push_back(r.I16(at + 2 * i));
            TextOut(QPointF(r.I16(8), r.I16(6)), text, dx, options, (options & 6) ? &box : nullptr);
            break;
        }
        default:
            break;
    }
}
