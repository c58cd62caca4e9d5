// The player's EMF records: each record type's family (MetafileRecordTable) picks the handler that draws it.

#include <uemf.h>

#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "platform/MetafileRecordTable.h"
#include "platform/QtMetafilePlayer.h"

using namespace metafile;

namespace {

// Reads four 32-bit values at the given offset as left, top, right and bottom, and builds the
// rectangle from its two corners without normalizing, so a file whose right lies left of its left
// (say 10, 20, 5, 30) gives a width of -5 that the callers receive as it is.
QRectF RectL(const TRecordView& r, uint64_t at)
{
    return QRectF(QPointF(r.I32(at), r.I32(at + 4)), QPointF(r.I32(at + 8), r.I32(at + 12)));
}

}  // namespace

void TMetafilePlayer::PolyEmf(uint32_t type, const TRecordView& r, int pointSize)
{
    // The point count follows the record header and the 16-byte bounds rectangle; a record over
    // kMaxPointsPerRecord is dropped whole, drawing nothing.
    const uint32_t count = r.U32(24);
    if (count > kMaxPointsPerRecord) return;
    // The point array's start and byte length go to Need before any point is read, with the length
    // taken in 64 bits so that a huge count times 8 cannot wrap around in 32 bits.
    r.Need(28, uint64_t{count} * pointSize);
    std::vector<QPointF> pts(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = 28 + uint64_t{i} * pointSize;
        // A point is two 32-bit values when pointSize is 8 and two 16-bit values when it is 4;
        // with count 3 and pointSize 4 the points sit at 28, 32 and 36.
        pts[i] = pointSize == 8 ? QPointF(r.I32(at), r.I32(at + 4)) : QPointF(r.I16(at), r.I16(at + 2));
    }
    // Each point counts towards the playback's work budget.
    FWork += count;
    switch (type) {
        case U_EMR_POLYGON:
        case U_EMR_POLYGON16:
            Polyline(pts, true, false, false);
            break;
        case U_EMR_POLYLINE:
        case U_EMR_POLYLINE16:
            Polyline(pts, false, false, false);
            break;
        case U_EMR_POLYBEZIER:
        case U_EMR_POLYBEZIER16:
            Polyline(pts, false, true, false);
            break;
        case U_EMR_POLYBEZIERTO:
        case U_EMR_POLYBEZIERTO16:
            Polyline(pts, false, true, true);
            break;
        // Only POLYLINETO and POLYLINETO16 reach here, since PlayEmfShapes sends PolyEmf no other
        // types; the last flag is true only for the -TO records.
        default:
            Polyline(pts, false, false, true);
            break;  // POLYLINETO
    }
}

void TMetafilePlayer::PolyPolyEmf(uint32_t type, const TRecordView& r, int pointSize)
{
    // The polygon count and the total point count follow the bounds; the per-polygon counts start
    // at 32 and the points follow them.
    const uint32_t polys = r.U32(24);
    const uint32_t total = r.U32(28);
    if (polys > kMaxPolygonsPerRecord || total > kMaxPointsPerRecord) return;
    // One Need call covers both the counts array and the points, all in 64 bits.
    r.Need(32, uint64_t{polys} * 4 + uint64_t{total} * pointSize);
    const bool closed = type == U_EMR_POLYPOLYGON || type == U_EMR_POLYPOLYGON16;
    QPainterPath path;
    uint64_t at = 32 + uint64_t{polys} * 4;
    uint64_t used = 0;
    for (uint32_t k = 0; k < polys; ++k) {
        const uint32_t n = r.U32(32 + 4 * uint64_t{k});
        // A polygon whose count would run past the declared total drops the whole record,
        // including polygons already read: with total 10 and counts 4 and 7, the second fails and
        // nothing is drawn. used is 64-bit, so the sum cannot wrap.
        if (used + n > total) return;
        used += n;
        for (uint32_t i = 0; i < n; ++i, at += pointSize) {
            const QPointF p =
                pointSize == 8 ? QPointF(r.I32(at), r.I32(at + 4)) : QPointF(r.I16(at), r.I16(at + 2));
            // Each polygon opens its own subpath, so separate polygons are never joined by a line.
            if (i == 0)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
        // Only the polygon records close their subpaths; an empty polygon adds nothing.
        if (closed && n > 0) path.closeSubpath();
    }
    // The work counted is the declared total, not only the points that were used.
    FWork += total;
    Shape(path, closed);
}

void TMetafilePlayer::PlayEmfShapes(uint32_t type, const TRecordView& r)
{
    switch (type) {
        case U_EMR_POLYBEZIER:
        case U_EMR_POLYGON:
        case U_EMR_POLYLINE:
        case U_EMR_POLYBEZIERTO:
        case U_EMR_POLYLINETO:
            PolyEmf(type, r, 8);
            break;
        case U_EMR_POLYBEZIER16:
        case U_EMR_POLYGON16:
        case U_EMR_POLYLINE16:
        case U_EMR_POLYBEZIERTO16:
        case U_EMR_POLYLINETO16:
            PolyEmf(type, r, 4);
            break;
        case U_EMR_POLYPOLYLINE:
        case U_EMR_POLYPOLYGON:
            PolyPolyEmf(type, r, 8);
            break;
        case U_EMR_POLYPOLYLINE16:
        case U_EMR_POLYPOLYGON16:
            PolyPolyEmf(type, r, 4);
            break;
        case U_EMR_MOVETOEX:
            // The current position is kept in logical units; inside a path bracket it also starts
            // a new figure, mapped to the device like the rest of FPath.
            FState.Position = QPointF(r.I32(8), r.I32(12));
            if (FInPath) FPath.moveTo(Map(FState.Position));
            break;
        case U_EMR_LINETO:
            // A single point with the last flag set draws from the current position to it.
            Polyline({QPointF(r.I32(8), r.I32(12))}, false, false, true);
            break;
        case U_EMR_RECTANGLE: {
            QPainterPath path;
            path.addRect(Box(RectL(r, 8)));
            Shape(path, true);
            break;
        }
        case U_EMR_ELLIPSE: {
            QPainterPath path;
            path.addEllipse(Box(RectL(r, 8)));
            Shape(path, true);
            break;
        }
        case U_EMR_ROUNDRECT: {
            QPainterPath path;
            // The corner ellipse's width and height are taken as absolute values and halved into
            // radii: a 20 x 10 corner gives radii 10 and 5.
            path.addRoundedRect(Box(RectL(r, 8)), std::abs(r.I32(24)) / 2.0, std::abs(r.I32(28)) / 2.0);
            Shape(path, true);
            break;
        }
        case U_EMR_ARC:
        case U_EMR_CHORD:
        case U_EMR_PIE:
            // The last argument selects the shape: 0 for an arc, 1 for a chord, 2 for a pie.
            ArcLike(RectL(r, 8), QPointF(r.I32(24), r.I32(28)), QPointF(r.I32(32), r.I32(36)),
                    type == U_EMR_ARC     ? 0
                    : type == U_EMR_CHORD ? 1
                                          : 2);
            break;
        case U_EMR_SETPIXELV: {
            QPainterPath path;
            // The pixel is mapped to the device and snapped down to whole pixels, then filled as a
            // 1 x 1 square with no pen and a fixed copy raster operation instead of the state's
            // Rop2.
            const QPointF p = Map(QPointF(r.I32(8), r.I32(12)));
            path.addRect(QRectF(std::floor(p.x()), std::floor(p.y()), 1, 1));
            Paint(path, Qt::NoPen, QBrush(FromColorRef(r.U32(16))), kR2CopyPen);
            break;
        }
        case U_EMR_BEGINPATH:
            FInPath = true;
            // A new bracket discards any path left from an earlier one.
            FPath = QPainterPath();
            break;
        case U_EMR_ENDPATH:
            // The path is kept after the bracket closes, so a later fill, stroke or clip record
            // can use it.
            FInPath = false;
            break;
        case U_EMR_ABORTPATH:
            FInPath = false;
            FPath = QPainterPath();
            break;
        case U_EMR_CLOSEFIGURE:
            if (FInPath) FPath.closeSubpath();
            break;
        case U_EMR_FILLPATH:
        case U_EMR_STROKEANDFILLPATH:
        case U_EMR_STROKEPATH: {
            // A fill or stroke record that arrives while the bracket is still open is ignored and
            // leaves the path as it is.
            if (FInPath) break;
            QPainterPath path = FPath;
            path.setFillRule(FillRule());
            FWork += path.elementCount();
            if (type != U_EMR_STROKEPATH) Fill(path, CurrentBrush());
            if (type != U_EMR_FILLPATH) Stroke(path, CurrentPen());
            // The path is used up, so a second fill with no new bracket draws nothing.
            FPath = QPainterPath();
            break;
        }
        default:
            break;
    }
}

void TMetafilePlayer::PlayEmfState(uint32_t type, const TRecordView& r)
{
    switch (type) {
        case U_EMR_SETWINDOWEXTEX:
            FState.WinExt = QPointF(r.I32(8), r.I32(12));
            break;
        case U_EMR_SETWINDOWORGEX:
            FState.WinOrg = QPointF(r.I32(8), r.I32(12));
            break;
        case U_EMR_SETVIEWPORTEXTEX:
            FState.VpExt = QPointF(r.I32(8), r.I32(12));
            break;
        case U_EMR_SETVIEWPORTORGEX:
            FState.VpOrg = QPointF(r.I32(8), r.I32(12));
            break;
        case U_EMR_SETMAPMODE: {
            const uint32_t mode = r.U32(8);
            // Only mapping modes 1 to 8 are taken; any other value leaves the current mode in
            // place.
            if (mode >= 1 && mode <= 8) FState.MapMode = static_cast<int>(mode);
            break;
        }
        case U_EMR_SETBKMODE:
            FState.BkMode = static_cast<int>(r.U32(8));
            break;
        case U_EMR_SETPOLYFILLMODE:
            FState.FillMode = static_cast<int>(r.U32(8));
            break;
        case U_EMR_SETROP2: {
            const uint32_t rop = r.U32(8);
            // Only the sixteen binary raster operations, 1 to 16, are taken.
            if (rop >= 1 && rop <= 16) FState.Rop2 = static_cast<int>(rop);
            break;
        }
        case U_EMR_SETTEXTALIGN:
            FState.TextAlign = r.U32(8);
            break;
        case U_EMR_SETTEXTCOLOR:
            FState.TextColor = FromColorRef(r.U32(8));
            break;
        case U_EMR_SETBKCOLOR:
            FState.BkColor = FromColorRef(r.U32(8));
            break;
        case U_EMR_SAVEDC:
            SaveDC();
            break;
        case U_EMR_RESTOREDC:
            RestoreDC(r.I32(8));
            break;
        case U_EMR_SETWORLDTRANSFORM:
        case U_EMR_MODIFYWORLDTRANSFORM: {
            const QTransform x(r.F32(8), r.F32(12), r.F32(16), r.F32(20), r.F32(24), r.F32(28));
            // A transform that cannot be inverted or holds an infinite or NaN term is dropped, and
            // the world transform stays unchanged.
            if (!x.isInvertible() || !std::isfinite(x.m11() + x.m12() + x.m21() + x.m22() + x.dx() + x.dy()))
                break;
            // SETWORLDTRANSFORM always replaces the transform. MODIFYWORLDTRANSFORM reads its mode
            // at 32: 1 resets to identity, 2 puts x before the current transform, 3 puts it after,
            // and 4 replaces it; any other mode does nothing.
            const uint32_t mode = type == U_EMR_SETWORLDTRANSFORM ? 4 : r.U32(32);
            if (mode == 1)
                FState.World = QTransform();
            else if (mode == 2)
                FState.World = x * FState.World;
            else if (mode == 3)
                FState.World = FState.World * x;
            else if (mode == 4)
                FState.World = x;
            break;
        }
        case U_EMR_SELECTCLIPPATH:
            // The clip path needs a closed bracket, and it uses up FPath just as a fill does.
            if (!FInPath) {
                QPainterPath path = FPath;
                path.setFillRule(FillRule());
                SetClip(path, static_cast<int>(r.U32(8)));
                FPath = QPainterPath();
            }
            break;
        case U_EMR_INTERSECTCLIPRECT:
            ClipRect(RectL(r, 8), false);
            break;
        case U_EMR_EXCLUDECLIPRECT:
            ClipRect(RectL(r, 8), true);
            break;
        case U_EMR_EXTSELECTCLIPRGN: {
            const uint32_t cb = r.U32(8);
            const uint32_t mode = r.U32(12);
            // cb is the size of the region data. With no region, mode 5 turns clipping off; every
            // other mode leaves the clip as it is.
            if (cb == 0) {
                if (mode == 5) FState.HasClip = false;  // RGN_COPY of no region: no clipping
                break;
            }
            // The rectangle count sits in the region header, and the rectangles start at 48, 16
            // bytes each. Need checks them all, but at most the first 4096 are added.
            const uint32_t count = r.U32(24);
            r.Need(48, uint64_t{count} * 16);
            QPainterPath region;
            region.setFillRule(Qt::WindingFill);
            for (uint32_t i = 0; i < count && i < 4096; ++i) {
                // Region rectangles are in reference-device pixels.
                region.addRect(FFit.mapRect(RectL(r, 48 + 16 * uint64_t{i}).normalized()));
            }
            // Overlapping rectangles are unioned under winding fill and then simplified into one
            // outline before they are combined with the clip in the record's mode.
            SetClip(region.simplified(), static_cast<int>(mode));
            break;
        }
        default:
            break;
    }
}

void TMetafilePlayer::PlayEmfObject(uint32_t type, const TRecordView& r)
{
    switch (type) {
        case U_EMR_SELECTOBJECT:
            Select(r.U32(8));
            break;
        case U_EMR_DELETEOBJECT:
            // Deleting empties the slot back to a default object; an index that Slot does not
            // return is skipped, as it is for every create record below.
            if (TGdiObject* o = Slot(r.U32(8))) *o = TGdiObject();
            break;
        case U_EMR_CREATEPEN:
            if (TGdiObject* o = Slot(r.U32(8))) {
                o->Kind = TGdiObject::Pen;
                // The pen's style, the x part of its width and its colour are read; the width's y
                // part at 20 is not used.
                o->PenValue = MakePen(r.U32(12), r.I32(16), r.U32(24), false);
            }
            break;
        case U_EMR_EXTCREATEPEN:
            if (TGdiObject* o = Slot(r.U32(8))) {
                o->Kind = TGdiObject::Pen;
                o->PenValue = MakePen(r.U32(28), r.U32(32), r.U32(40), true);
                // An extended pen whose brush style is null becomes a null pen, whatever its own
                // style says.
                if (r.U32(36) == kBsNull) o->PenValue.Style = kPsNull;
            }
            break;
        case U_EMR_CREATEBRUSHINDIRECT:
            if (TGdiObject* o = Slot(r.U32(8))) {
                o->Kind = TGdiObject::Brush;
                o->BrushValue = TGdiBrush();
                const uint32_t style = r.U32(12);
                // Any brush style other than null or hatched is drawn as solid, and the hatch
                // index is capped at 5.
                o->BrushValue.Style = style == kBsNull      ? kBsNull
                                      : style == kBsHatched ? kBsHatched
                                                            : kBsSolid;
                o->BrushValue.Color = FromColorRef(r.U32(16));
                o->BrushValue.Hatch = static_cast<int>(std::min<uint32_t>(r.U32(20), 5));
            }
            break;
        case U_EMR_CREATEDIBPATTERNBRUSHPT:
        case U_EMR_CREATEMONOBRUSH:
            if (TGdiObject* o = Slot(r.U32(8))) {
                o->Kind = TGdiObject::Brush;
                o->BrushValue = TGdiBrush();
                const uint32_t usage = r.U32(12);
                // The bitmap header and the bits each come as an offset and size pair within the
                // record. If decoding yields no image, the brush falls back to a solid one with
                // the default brush colour.
                const TDibLayout dib =
                    CheckDib(r.Sub(r.U32(16), r.U32(20)), r.Sub(r.U32(24), r.U32(28)), usage);
                o->BrushValue.Style = kBsDibPatternPt;
                o->BrushValue.Pattern = DecodeDib(dib);
                if (o->BrushValue.Pattern.isNull()) o->BrushValue.Style = kBsSolid;
            }
            break;
        case U_EMR_EXTCREATEFONTINDIRECTW:
            if (TGdiObject* o = Slot(r.U32(8))) {
                o->Kind = TGdiObject::Font;
                o->FontValue = ReadLogFont(r, 12, true);
            }
            break;
        case U_EMR_CREATEPALETTE:
            // The slot is marked as taken but holds no palette data.
            if (TGdiObject* o = Slot(r.U32(8))) o->Kind = TGdiObject::Other;
            break;
        default:
            break;
    }
}

void TMetafilePlayer::PlayEmfBitmap(uint32_t type, const TRecordView& r)
{
    switch (type) {
        case U_EMR_STRETCHDIBITS: {
            const uint32_t cbBmi = r.U32(52);
            // The destination's origin is read at 24 and 28 but its extent at 72 and 76, after the
            // source fields. The raster operation is at 68.
            const QRectF dest(r.I32(24), r.I32(28), r.I32(72), r.I32(76));
            const uint32_t rop = r.U32(68);
            QImage image;
            if (cbBmi)
                image = DecodeDib(CheckDib(r.Sub(r.U32(48), cbBmi), r.Sub(r.U32(56), r.U32(60)), r.U32(64)));
            // A record that carries a bitmap header that fails to decode is skipped. With no
            // header at all, image stays null and the record still reaches Blit with its raster
            // operation and brush colour.
            if (cbBmi && image.isNull()) break;
            // The source rectangle counts rows from the bitmap's bottom; file values may be anything, so the
            // sum is taken in 64 bits (it is exact in a double).
            const double srcY =
                image.isNull() ? 0
                               : double(int64_t{image.height()} - int64_t{r.I32(36)} - int64_t{r.I32(44)});
            const QRectF source(r.I32(32), srcY, r.I32(40), r.I32(44));
            // The destination rectangle is mapped to a device polygon through the full transform,
            // so rotation and shear carry into the blit.
            Blit(image, source, Full().map(QPolygonF(dest)), rop, CurrentBrush().Color);
            break;
        }
        case U_EMR_BITBLT:
        case U_EMR_STRETCHBLT: {
            const QRectF dest(r.I32(24), r.I32(28), r.I32(32), r.I32(36));
            const uint32_t rop = r.U32(40);
            const uint32_t cbBmi = r.U32(88);
            QImage image;
            if (cbBmi)
                image = DecodeDib(CheckDib(r.Sub(r.U32(84), cbBmi), r.Sub(r.U32(92), r.U32(96)), r.U32(80)));
            if (cbBmi && image.isNull()) break;
            // BITBLT reads its source at the destination's size, and STRETCHBLT replaces that size
            // with the source extent at 100 and 104. Unlike STRETCHDIBITS, the source origin here
            // is not flipped.
            QRectF source(r.I32(44), r.I32(48), dest.width(), dest.height());
            if (type == U_EMR_STRETCHBLT) source.setSize(QSizeF(r.I32(100), r.I32(104)));
            Blit(image, source, Full().map(QPolygonF(dest)), rop, CurrentBrush().Color);
            break;
        }
        default:
            break;
    }
}

void TMetafilePlayer::PlayEmfText(uint32_t type, const TRecordView& r)
{
    switch (type) {
        case U_EMR_EXTTEXTOUTA:
        case U_EMR_EXTTEXTOUTW: {
            // The text block starts at 36 with the reference point. Its character count is capped
            // at kMaxTextChars.
            const uint32_t chars = std::min(r.U32(44), kMaxTextChars);
            const uint32_t offString = r.U32(48);
            const uint32_t options = r.U32(52);
            const QRectF rect = RectL(r, 56);
            const uint32_t offDx = r.U32(72);
            std::u16string text;
            // The wide form reads UTF-16 code units. The ANSI form widens each byte to a code unit
            // of the same value, with no code page conversion.
            for (uint32_t i = 0; i < chars; ++i)
                text += type == U_EMR_EXTTEXTOUTW ? static_cast<char16_t>(r.U16(offString + 2 * uint64_t{i}))
                                                  : static_cast<char16_t>(r.U8(offString + i));
            std::vector<double> dx;
            // Per-character advances are read only when the record gives an offset for them, one
            // 32-bit value per character.
            if (offDx)
                for (uint32_t i = 0; i < chars; ++i) dx.push_back(r.I32(offDx + 4 * uint64_t{i}));
            // The rectangle is passed only when option bit 2 or bit 4 (opaque or clipped in EMF)
            // is set.
            TextOut(QPointF(r.I32(36), r.I32(40)), text, dx, options, (options & 6) ? &rect : nullptr);
            break;
        }
        default:
            break;
    }
}
