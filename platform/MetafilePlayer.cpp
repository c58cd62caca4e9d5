// The metafile player: a GDI device context kept in our own structures and drawn with QPainter (aliased) on
// a QImage that shares the bitmap's pixels. Every coordinate goes through the context's transform (world,
// then page mapping, then the frame-to-target fit) in double precision before QPainter sees it, so paths,
// clipping and pen widths all live in target pixels.

#include <uemf.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

#include "platform/MetafileRecordTable.h"
#include "platform/QtMetafilePlayer.h"
#include "platform/Utf8.h"

using namespace metafile;

namespace {

// Only index 6 (white) and 8 (null) change the default-constructed pen; every other index,
// including 7 and the 19 that Select maps to 7, gets the pen exactly as constructed.
TGdiPen StockPen(int index)
{
    TGdiPen pen;
    if (index == 6) pen.Color = qRgb(255, 255, 255);  // WHITE_PEN
    if (index == 8) pen.Style = kPsNull;              // NULL_PEN
    return pen;
}

TGdiBrush StockBrush(int index)
{
    // A grey ramp for stock brushes 0 to 4, from white to black; index 2, for example, gives
    // qRgb(128, 128, 128).
    static constexpr int kGreys[] = {255, 192, 128, 64, 0};
    TGdiBrush brush;
    if (index >= 0 && index <= 4) brush.Color = qRgb(kGreys[index], kGreys[index], kGreys[index]);
    // Stock brush 5 keeps the default colour and only becomes a null brush, which Fill then skips.
    if (index == 5) brush.Style = kBsNull;
    return brush;
}

// The GDI two-operand raster operation of pen (or brush) colour p over destination d.
uint32_t Rop2(int rop, uint32_t p, uint32_t d)
{
    // Codes run 1 to 16; 13 (copy pen) and any unknown code fall to the default and return the pen
    // colour. The ~ results set the high byte, so callers mask to 24 bits. Example for 7 (XOR): p
    // = 0xFF0000 and d = 0x00FF00 give 0xFFFF00.
    switch (rop) {
        case 1:
            return 0;
        case 2:
            return ~(p | d);
        case 3:
            return ~p & d;
        case 4:
            return ~p;
        case 5:
            return p & ~d;
        case 6:
            return ~d;
        case 7:
            return p ^ d;
        case 8:
            return ~(p & d);
        case 9:
            return p & d;
        case 10:
            return ~(p ^ d);
        case 11:
            return d;
        case 12:
            return ~p | d;
        case 14:
            return p | ~d;
        case 15:
            return p | d;
        case 16:
            return 0xFFFFFF;
        default:
            return p;
    }
}

// The three-operand operations of bitmap records that GDI files use; nothing for the others.
std::optional<uint32_t> Rop3(uint32_t rop, uint32_t s, uint32_t d, uint32_t p)
{
    // Returning nothing for an unlisted code makes Blit leave that destination pixel unchanged,
    // rather than treating it as a copy.
    switch (rop) {
        case 0x00CC0020:
            return s;  // SRCCOPY
        case 0x008800C6:
            return s & d;  // SRCAND
        case 0x00EE0086:
            return s | d;  // SRCPAINT
        case 0x00660046:
            return s ^ d;  // SRCINVERT
        case 0x00330008:
            return ~s;  // NOTSRCCOPY
        case 0x00440328:
            return s & ~d;  // SRCERASE
        case 0x001100A6:
            return ~(s | d);  // NOTSRCERASE
        case 0x00BB0226:
            return ~s | d;  // MERGEPAINT
        case 0x00550009:
            return ~d;  // DSTINVERT
        case 0x00000042:
            return 0u;  // BLACKNESS
        case 0x00FF0062:
            return 0xFFFFFFu;  // WHITENESS
        case 0x00F00021:
            return p;  // PATCOPY
        case 0x005A0049:
            return p ^ d;  // PATINVERT
        case 0x00AA0029:
            return d;  // D
        default:
            return std::nullopt;
    }
}

}  // namespace

namespace metafile {

QImage DecodeDib(const TDibLayout& dib)
{
    // A DIB that is not drawable or has no pixel bytes yields a null QImage, which Blit treats as
    // a solid pattern fill.
    if (!dib.Drawable || dib.Bits.empty()) return {};
    const int w = dib.Width;
    // The height's sign only chooses the row order (positive is bottom-up), so the image takes its
    // magnitude; int64_t keeps std::abs from overflowing on the most negative 32-bit value.
    const int h = static_cast<int>(std::abs(int64_t{dib.Height}));
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull()) return {};
    QRgb palette[256];
    // Palette entries past ColorCount stay black, so an index beyond the colour table still reads
    // a defined colour.
    for (uint32_t i = 0; i < 256; ++i) palette[i] = qRgb(0, 0, 0);
    for (uint32_t i = 0; i < dib.ColorCount && i < 256; ++i) {
        const uint8_t* c = dib.Colors.data() + 4 * i;
        // Colour table entries are four bytes in blue, green, red order, so byte 2 is red.
        palette[i] = qRgb(c[2], c[1], c[0]);
    }
    // Default masks are 5-5-5 for 16-bit pixels and 8-8-8 for 32-bit; compression 3 (bitfields)
    // replaces both with the masks stored in the DIB.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (dib.BitCount == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (dib.Compression == 3) std::copy(dib.Masks, dib.Masks + 3, masks);
    int shifts[3], bitsOf[3];
    for (int i = 0; i < 3; ++i) {
        shifts[i] = masks[i] ? std::countr_zero(masks[i]) : 0;
        bitsOf[i] = masks[i] ? std::popcount(masks[i] >> shifts[i]) : 0;
    }
    auto channel = [&](uint32_t v, int i) -> int {
        if (!masks[i] || bitsOf[i] == 0) return 0;
        const uint32_t raw = (v & masks[i]) >> shifts[i];
        // For 32 set bits, 1u << 32 would be undefined, so the full mask is written out instead.
        const uint32_t max = bitsOf[i] >= 32 ? 0xFFFFFFFFu : (1u << bitsOf[i]) - 1;
        // Scales a channel of any width to 0..255 with rounding. Example: mask 0x7C00 gives shift
        // 10, 5 bits and max 31; raw 16 gives (16 * 255 + 15) / 31 = 132, and raw 31 gives exactly
        // 255.
        return static_cast<int>((uint64_t{raw} * 255 + max / 2) / max);
    };
    for (int y = 0; y < h; ++y) {
        // Bottom-up DIBs store the last image row first, so output row 0 reads source row h - 1.
        const int srcRow = dib.Height > 0 ? h - 1 - y : y;
        const uint8_t* row = dib.Bits.data() + static_cast<size_t>(srcRow) * dib.Stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            switch (dib.BitCount) {
                case 1:
                    // One-bit pixels are packed with the most significant bit first: x = 10 reads
                    // byte 1 and shifts it right by 7 - 2 = 5.
                    out[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
                    break;
                case 4:
                    // Four-bit pixels keep the left pixel in the high nibble, so even x shifts by
                    // 4 and odd x by 0.
                    out[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
                    break;
                case 8:
                    out[x] = palette[row[x]];
                    break;
                case 16: {
                    // Sixteen-bit pixels are little-endian, low byte first, and are then split by
                    // the masks.
                    const uint32_t v = row[2 * x] | (row[2 * x + 1] << 8);
                    out[x] = qRgb(channel(v, 0), channel(v, 1), channel(v, 2));
                    break;
                }
                case 24:
                    out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                    break;
                default: {
                    const uint8_t* p = row + 4 * x;
                    if (dib.Compression == 3) {
                        // With bitfields the four bytes form one little-endian word before
                        // masking, so the masks can pick any bits.
                        const uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
                        out[x] = qRgb(channel(v, 0), channel(v, 1), channel(v, 2));
                    } else {
                        // Without bitfields the bytes are blue, green, red, and the fourth byte is
                        // not used.
                        out[x] = qRgb(p[2], p[1], p[0]);
                    }
                }
            }
        }
    }
    return image;
}

TGdiFont ReadLogFont(const TRecordView& r, uint64_t at, bool wide)
{
    TGdiFont font;
    // The wide layout has 32-bit height, escapement and weight at offsets 0, 8 and 16, and a
    // UTF-16 face at 28. The narrow layout has 16-bit fields at 0, 4 and 8, and a byte face at 18.
    if (wide) {
        font.Height = r.I32(at);
        font.Escapement = r.I32(at + 8);
        font.Weight = r.I32(at + 16);
        font.Italic = r.U8(at + 20) != 0;
        font.Underline = r.U8(at + 21) != 0;
        font.StrikeOut = r.U8(at + 22) != 0;
        std::u16string face;
        // The face holds at most 32 characters and stops at the first NUL or at the end of the
        // record, whichever comes first; Has keeps reads inside the record.
        for (int i = 0; i < 32 && r.Has(at + 28 + 2 * i, 2); ++i) {
            const char16_t c = r.U16(at + 28 + 2 * i);
            if (!c) break;
            face += c;
        }
        font.Face += WideToUtf8(face);
    } else {
        font.Height = r.I16(at);
        font.Escapement = r.I16(at + 4);
        font.Weight = r.I16(at + 8);
        font.Italic = r.U8(at + 10) != 0;
        font.Underline = r.U8(at + 11) != 0;
        font.StrikeOut = r.U8(at + 12) != 0;
        for (int i = 0; i < 32 && r.Has(at + 18 + i, 1); ++i) {
            const uint8_t c = r.U8(at + 18 + i);
            if (!c) break;
            AppendUtf8(font.Face, c);  // the face's bytes taken as Latin-1
        }
    }
    // Font heights beyond any use read as the largest the player draws.
    font.Height = std::clamp(font.Height, -1e6, 1e6);
    return font;
}

TGdiPen MakePen(uint32_t style, double width, uint32_t color, bool extended)
{
    TGdiPen pen;
    // The style word packs the line style in bits 0 to 3, the end cap in bits 8 to 11 and the join
    // in bits 12 to 15. Example: 0x00011201 gives dash style 1, cap 2 (flat in Stroke), join 1
    // (bevel) and a geometric pen.
    pen.Style = static_cast<int>(style & 0x0F);
    pen.Cap = static_cast<int>((style >> 8) & 0x0F);
    pen.Join = static_cast<int>((style >> 12) & 0x0F);
    pen.Width = std::clamp(width, 0.0, 1e6);
    // An extended pen is geometric only when bit 0x00010000 is set; a plain pen counts as cosmetic
    // whenever its width is at most 1.
    pen.Cosmetic = extended ? (style & 0x00010000u) == 0 : width <= 1;
    pen.Color = FromColorRef(color);
    // Styles past kPsAlternate, and user styles, whose dash arrays are not read here, are drawn as
    // solid lines.
    if (pen.Style > kPsAlternate) pen.Style = kPsSolid;
    if (pen.Style == kPsUserStyle) pen.Style = kPsSolid;
    return pen;
}

}  // namespace metafile

// ---- Overrides ----

void TMetafilePlayer::SetPenOverride(const TMetafilePen* pen)
{
    // The hook sets the same override before every record; only a different one is converted again.
    if (pen == FPenSource && (pen != nullptr) == FPenOverride.has_value()) return;
    FPenSource = pen;
    if (!pen) {
        FPenOverride.reset();
        return;
    }
    static constexpr int kStyles[] = {kPsSolid,      kPsDash, kPsDot,        kPsDashDot,
                                      kPsDashDotDot, kPsNull, kPsInsideFrame};
    TGdiPen p;
    // The override pen's style index maps in order onto the GDI styles in kStyles; anything
    // outside 0 to 6 is clamped to the nearest end, so 9 becomes inside-frame.
    p.Style = kStyles[std::clamp(static_cast<int>(pen->Style), 0, 6)];
    p.Width = std::clamp(pen->Width, 0, 1 << 20);
    p.Cosmetic = pen->Width <= 1;
    const TColor rgb = ColorToRGB(pen->Color);
    p.Color = qRgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
    FPenOverride = p;
}

void TMetafilePlayer::SetBrushOverride(const TMetafileBrush* brush)
{
    // Converted like the pen: an unchanged source with a matching override state returns early.
    if (brush == FBrushSource && (brush != nullptr) == FBrushOverride.has_value()) return;
    FBrushSource = brush;
    if (!brush) {
        FBrushOverride.reset();
        return;
    }
    TGdiBrush b;
    const TColor rgb = ColorToRGB(brush->Color);
    b.Color = qRgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
    const int style = static_cast<int>(brush->Style);
    // A non-empty bitmap takes precedence over the style. Its pixels are viewed as RGB32 with a
    // stride of four bytes per pixel and deep-copied, so the override does not keep pointing at
    // the bitmap's memory.
    if (brush->Bitmap && !brush->Bitmap->Empty()) {
        const TBitmap32& bmp = *brush->Bitmap;
        QImage view(reinterpret_cast<const uchar*>(bmp.Bits()), bmp.Width(), bmp.Height(),
                    static_cast<qsizetype>(bmp.Width()) * 4, QImage::Format_RGB32);
        b.Style = kBsPattern;
        b.Pattern = view.copy();
    } else if (style == 1) {
        b.Style = kBsNull;
    } else if (style >= 2 && style <= 7) {
        b.Style = kBsHatched;
        b.Hatch = style - 2;
    }
    FBrushOverride = b;
}

// ---- Transforms ----

QTransform TMetafilePlayer::PageTransform() const
{
    const TDCState& s = FState;
    double sx = 1, sy = 1;
    // Placeable files ignore MapMode: the window is mapped onto the frame. Example: WinExt 1000 by
    // 500 and a 200 by 100 frame give 0.2 on both axes, so WinOrg + (500, 250) lands at the
    // frame's top-left + (100, 50).
    if (FMetafile.Format() == TMetafileFormat::Placeable) {
        // A placeable file's window is mapped onto its frame, whatever its mapping mode says.
        const double fw = FMetafile.FrameRight() - FMetafile.FrameLeft();
        const double fh = FMetafile.FrameBottom() - FMetafile.FrameTop();
        sx = s.WinExt.x() != 0 ? fw / s.WinExt.x() : 1;
        sy = s.WinExt.y() != 0 ? fh / s.WinExt.y() : 1;
        // QTransform products apply left to right: first shift by -WinOrg, then scale, then move
        // to the frame's corner.
        return QTransform::fromTranslate(-s.WinOrg.x(), -s.WinOrg.y()) * QTransform::fromScale(sx, sy) *
               QTransform::fromTranslate(FMetafile.FrameLeft(), FMetafile.FrameTop());
    }
    const double mmX = FMetafile.DevicePixelsPerMmX(), mmY = FMetafile.DevicePixelsPerMmY();
    // The metric modes turn 0.1 mm, 0.01 mm, 0.01 inch, 0.001 inch or a twip into device pixels,
    // and negate y because those modes count y upward. MM_TEXT and unknown modes keep a scale of
    // 1.
    switch (s.MapMode) {
        case 2:
            sx = 0.1 * mmX, sy = -0.1 * mmY;
            break;  // MM_LOMETRIC
        case 3:
            sx = 0.01 * mmX, sy = -0.01 * mmY;
            break;  // MM_HIMETRIC
        case 4:
            sx = 0.254 * mmX, sy = -0.254 * mmY;
            break;  // MM_LOENGLISH
        case 5:
            sx = 0.0254 * mmX, sy = -0.0254 * mmY;
            break;  // MM_HIENGLISH
        case 6:
            sx = 25.4 / 1440 * mmX, sy = -25.4 / 1440 * mmY;
            break;  // MM_TWIPS
        case 7:     // MM_ISOTROPIC
        case 8:     // MM_ANISOTROPIC
            // A zero window extent would divide by zero, so the scale stays 1 on both axes.
            if (s.WinExt.x() != 0 && s.WinExt.y() != 0) {
                sx = s.VpExt.x() / s.WinExt.x();
                sy = s.VpExt.y() / s.WinExt.y();
                if (s.MapMode == 7) {
                    // Isotropic mapping keeps the smaller magnitude on both axes with each axis's
                    // own sign. Example: VpExt (200, -100) over WinExt (100, 100) gives 2 and -1,
                    // which become 1 and -1.
                    const double m = std::min(std::abs(sx), std::abs(sy));
                    sx = std::copysign(m, sx);
                    sy = std::copysign(m, sy);
                }
            }
            break;
        default:
            break;
    }
    return QTransform::fromTranslate(-s.WinOrg.x(), -s.WinOrg.y()) * QTransform::fromScale(sx, sy) *
           QTransform::fromTranslate(s.VpOrg.x(), s.VpOrg.y());
}

// ---- Drawing ----

void TMetafilePlayer::Paint(const QPainterPath& path, const QPen& pen, const QBrush& brush, int rop)
{
    if (rop == 11) return;  // R2_NOP
    const QRectF bounds = path.controlPointRect();
    // The margin covers half the pen width plus 2 pixels, so the area charged and the scratch area
    // include a stroke's outer half.
    const double margin = pen.style() == Qt::NoPen ? 0 : pen.widthF() / 2 + 2;
    // Nothing is drawn unless both checks pass; the last argument is 1 for the direct copy-pen
    // draw and 8 for the per-pixel path below.
    if (!Reasonable(bounds) || !Charge(bounds, margin, &path, rop == kR2CopyPen ? 1 : 8)) return;
    auto setup = [&](QPainter& painter, QPointF shift) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The clip is kept in target pixels, so it gets the same shift as the painter, and the two
        // stay aligned on the scratch image.
        if (FState.HasClip) painter.setClipPath(FState.Clip.translated(-shift));
        painter.translate(-shift);
        painter.setPen(pen);
        painter.setBrush(brush);
    };
    if (rop == kR2CopyPen) {
        // Copy-pen draws straight onto the bitmap with no scratch image.
        QPainter painter(&FImage);
        setup(painter, {0, 0});
        painter.drawPath(path);
        return;
    }
    // Other raster operations: the shape is drawn on a clear scratch image to learn which pixels it covers
    // and in which colour, then each covered pixel is combined with the bitmap and made opaque.
    const QRect area = bounds.adjusted(-margin, -margin, margin, margin).toAlignedRect() & FImage.rect();
    if (area.isEmpty()) return;
    QImage scratch(area.size(), QImage::Format_ARGB32);
    scratch.fill(Qt::transparent);
    {
        QPainter painter(&scratch);
        setup(painter, area.topLeft());
        painter.drawPath(path);
    }
    for (int y = 0; y < area.height(); ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        auto* d = reinterpret_cast<QRgb*>(FImage.scanLine(y + area.top())) + area.left();
        for (int x = 0; x < area.width(); ++x)
            if (qAlpha(s[x]) == 255) d[x] = 0xFF000000u | (Rop2(rop, s[x], d[x]) & 0xFFFFFF);
    }
}

void TMetafilePlayer::Fill(const QPainterPath& path, const TGdiBrush& brush)
{
    // A null brush paints nothing at all, not even a hatch background.
    if (brush.Style == kBsNull) return;
    QBrush qbrush(brush.Color);
    if (brush.Style == kBsHatched) {
        static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                      Qt::FDiagPattern, Qt::BDiagPattern,
                                                      Qt::CrossPattern, Qt::DiagCrossPattern};
        // With an opaque background, the background colour is painted under the whole shape first
        // with the same raster operation, and the hatch lines then go over it.
        if (FState.BkMode != kTransparent) Paint(path, Qt::NoPen, QBrush(FState.BkColor), FState.Rop2);
        // Hatch indices 0 to 5 map in order to horizontal, vertical, two diagonals, cross and
        // diagonal cross; out-of-range values are clamped.
        qbrush = QBrush(brush.Color, kHatches[std::clamp(brush.Hatch, 0, 5)]);
    } else if ((brush.Style == kBsPattern || brush.Style == kBsDibPattern ||
                brush.Style == kBsDibPatternPt) &&
               !brush.Pattern.isNull()) {
        // A pattern brush with no image falls back to a solid fill in the brush colour.
        qbrush = QBrush(brush.Pattern);
    }
    Paint(path, Qt::NoPen, qbrush, FState.Rop2);
}

void TMetafilePlayer::Stroke(const QPainterPath& path, const TGdiPen& pen)
{
    if (pen.Style == kPsNull) return;
    // Cosmetic pens are always one pixel wide; geometric widths follow the scale and never drop
    // below one pixel.
    double width = pen.Cosmetic ? 1 : std::max(1.0, pen.Width * Scale());
    // Caps widths at twice the bitmap's perimeter plus 16 pixels; a 100 by 50 bitmap gives 316. An
    // infinite or NaN width also takes that cap.
    const double maxWidth = 2 * (FBitmapRect.width() + FBitmapRect.height()) + 16;
    if (!std::isfinite(width) || width > maxWidth) width = maxWidth;
    QPen qpen(QColor::fromRgb(pen.Color));
    // Widths under 1.5 become 0, Qt's one-pixel cosmetic pen, so thin lines stay one pixel wide at
    // every scale.
    qpen.setWidthF(width < 1.5 ? 0 : width);
    qpen.setCapStyle(pen.Cap == 1 ? Qt::SquareCap : pen.Cap == 2 ? Qt::FlatCap : Qt::RoundCap);
    qpen.setJoinStyle(pen.Join == 1 ? Qt::BevelJoin : pen.Join == 2 ? Qt::MiterJoin : Qt::RoundJoin);
    if (width < 1.5) {
        // GDI's cosmetic dash lengths, in pixels.
        switch (pen.Style) {
            case kPsDash:
                qpen.setDashPattern({18, 6});
                break;
            case kPsDot:
                qpen.setDashPattern({3, 3});
                break;
            case kPsDashDot:
                qpen.setDashPattern({9, 6, 3, 6});
                break;
            case kPsDashDotDot:
                qpen.setDashPattern({9, 3, 3, 3, 3, 3});
                break;
            case kPsAlternate:
                qpen.setDashPattern({1, 1});
                break;
            default:
                break;
        }
    } else {
        static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                                   Qt::DashDotDotLine};
        // Wide pens use Qt's scaled dash styles for styles 1 to 4; inside-frame and other styles
        // stay solid.
        if (pen.Style >= 0 && pen.Style <= 4) qpen.setStyle(kStyles[pen.Style]);
    }
    Paint(path, qpen, Qt::NoBrush, FState.Rop2);
}

void TMetafilePlayer::Shape(const QPainterPath& logical, bool filled)
{
    // Inside a path bracket, figures are collected through AddToPath in logical units instead of
    // being drawn.
    if (FInPath) {
        AddToPath(logical);
        return;
    }
    QPainterPath device = Full().map(logical);
    device.setFillRule(FillRule());
    // The fill comes before the stroke, so the outline is drawn over the fill.
    if (filled) Fill(device, CurrentBrush());
    Stroke(device, CurrentPen());
}

void TMetafilePlayer::Polyline(const std::vector<QPointF>& pts, bool closed, bool bezier, bool fromCurrent)
{
    if (pts.empty()) return;
    QPainterPath path;
    size_t i = 0;
    // Starting from the current position, every point is a segment end. Otherwise the first point
    // is only a move.
    if (fromCurrent) {
        path.moveTo(FState.Position);
    } else {
        path.moveTo(pts[0]);
        i = 1;
    }
    if (bezier) {
        // Beziers take three points per curve and drop any leftover. Example: seven points without
        // the current position draw two curves from points 1 to 6. Four points from the current
        // position draw one curve, and point 3 is dropped.
        for (; i + 2 < pts.size(); i += 3) path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
    } else {
        for (; i < pts.size(); ++i) path.lineTo(pts[i]);
    }
    // The current position stays in logical units and ends at the last point actually used.
    if (fromCurrent) FState.Position = path.currentPosition();
    if (closed) path.closeSubpath();
    if (FInPath && fromCurrent) {
        // Inside a path bracket the figure continues from the current position.
        const QPainterPath device = Full().map(path);
        // The start point is moved to only when the bracket's path is empty; otherwise the figure
        // joins the open subpath, and the mapped start element is skipped.
        if (FPath.elementCount() == 0) FPath.moveTo(device.elementAt(0));
        for (int k = 1; k < device.elementCount(); ++k) {
            const auto e = device.elementAt(k);
            if (e.type == QPainterPath::CurveToElement) {
                // A curve element is followed by its two data elements, so three elements make one
                // cubic, and the loop then skips past the last two.
                const auto c2 = device.elementAt(k + 1), end = device.elementAt(k + 2);
                FPath.cubicTo(e, c2, end);
                k += 2;
            } else {
                FPath.lineTo(e);
            }
        }
        return;
    }
    Shape(path, closed);
}

void TMetafilePlayer::ArcLike(const QRectF& box, QPointF start, QPointF end, int kind)
{
    // kind 0 arc, 1 chord, 2 pie; counterclockwise from the start radial to the end radial.
    const QRectF r = box.normalized();
    if (r.width() <= 0 || r.height() <= 0) return;
    const QPointF c = r.center();
    auto angle = [&](QPointF p) {
        // Dividing by the box's sides measures angles on the ellipse scaled to a circle, and
        // negating y gives Qt's counterclockwise degrees. Example: a point straight above the
        // centre gives 90.
        return std::atan2(-(p.y() - c.y()) / r.height(), (p.x() - c.x()) / r.width()) * 180 / M_PI;
    };
    const double a0 = angle(start);
    double sweep = angle(end) - a0;
    while (sweep <= 0) sweep += 360;
    QPainterPath path;
    if (kind == 2) {
        // A pie begins at the centre, so its closing line draws both radii. Arcs and chords begin
        // on the ellipse at the start angle.
        path.moveTo(c);
        path.arcTo(r, a0, sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(r, a0);
        path.arcTo(r, a0, sweep);
        if (kind == 1) path.closeSubpath();
    }
    Shape(path, kind != 0);
}

void TMetafilePlayer::Blit(const QImage& image, const QRectF& source, const QPolygonF& target, uint32_t rop,
                           QRgb pattern)
{
    const QRectF bounds = target.boundingRect();
    // Bitmap records are charged with no margin, since nothing is stroked.
    if (!Reasonable(bounds) || !Charge(bounds, 0, nullptr, 8)) return;
    const QRect area = bounds.toAlignedRect() & FImage.rect();
    if (area.isEmpty()) return;
    // Which pixels the bitmap covers and in which colour, on a clear scratch image; then each covered pixel
    // is combined with the bitmap by the record's operation and made opaque.
    QImage scratch(area.size(), QImage::Format_ARGB32);
    scratch.fill(Qt::transparent);
    {
        QPainter painter(&scratch);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        if (FState.HasClip) painter.setClipPath(FState.Clip.translated(-QPointF(area.topLeft())));
        painter.translate(-QPointF(area.topLeft()));
        // Without an image the target is filled in the pattern colour, which covers operations
        // that use no source.
        if (image.isNull()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgb(pattern));
            painter.drawPolygon(target);
        } else {
            QTransform t;
            const QPolygonF from(QRectF(0, 0, source.width(), source.height()));
            QPolygonF to = target;
            // A polygon built from a rectangle closes with a repeated fifth point; quadToQuad
            // needs four corners, so both sides drop it.
            if (to.size() == 5) to.removeLast();
            QPolygonF fromQuad = from;
            if (fromQuad.size() == 5) fromQuad.removeLast();
            // A degenerate target, such as one of zero width, gives no transform, and the record
            // then draws nothing.
            if (!QTransform::quadToQuad(fromQuad, to, t)) return;
            painter.setTransform(t, true);
            // The transform maps the source's size onto the target quad, so only the source
            // sub-rectangle is drawn, with its corner at the origin.
            painter.drawImage(QPointF(0, 0), image, source);
        }
    }
    for (int y = 0; y < area.height(); ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        auto* d = reinterpret_cast<QRgb*>(FImage.scanLine(y + area.top())) + area.left();
        for (int x = 0; x < area.width(); ++x) {
            if (qAlpha(s[x]) != 255) continue;
            // Source, destination and pattern go in as 24-bit colours. Codes Rop3 does not know
            // leave the pixel as it was.
            const auto v = Rop3(rop, s[x] & 0xFFFFFF, d[x] & 0xFFFFFF, pattern & 0xFFFFFF);
            if (v) d[x] = 0xFF000000u | (*v & 0xFFFFFF);
        }
    }
}

void TMetafilePlayer::TextOut(QPointF ref, const std::u16string& text, const std::vector<double>& dx,
                              uint32_t options, const QRectF* rect)
{
    const TGdiFont& font = FState.Font;
    const QTransform t = Full();
    // An opaque rectangle is filled in the background colour before any text check, so even an
    // empty string paints it.
    if (rect && (options & 0x0002)) {  // ETO_OPAQUE
        QPainterPath box;
        box.addRect(*rect);
        Paint(t.map(box), Qt::NoPen, QBrush(FState.BkColor), kR2CopyPen);
    }
    if (text.empty()) return;
    if (FState.TextAlign & 1) ref = FState.Position;  // TA_UPDATECP
    if (!FGlyphs) FGlyphs = std::make_unique<TGlyphOutlineSource>();
    const bool bold = font.Weight >= 600;
    // Faces are cached by name, bold and italic, with Arial used for an empty name. Weight 600 or
    // more counts as bold.
    auto key = std::make_tuple(font.Face.empty() ? std::string("Arial") : font.Face, bold, font.Italic);
    auto found = FFaces.find(key);
    if (found == FFaces.end()) {
        // Glyph entries are keyed by face pointers, so they are cleared together with the faces.
        if (FFaces.size() > 32) {
            FGlyphCache.clear();
            FFaces.clear();
        }
        found = FFaces.emplace(key, FGlyphs->OpenFace(std::get<0>(key), bold, font.Italic)).first;
    }
    TGlyphFace* face = found->second.get();
    if (!face) return;
    const auto metrics = face->Metrics();
    // Without metrics, ascent 900 and descent 200 are assumed on the 1000-unit em that unit uses.
    const double ascent = metrics ? metrics->Ascent : 900;
    const double descent = metrics ? metrics->Descent : 200;
    // Font heights in logical units: negative for the em, positive for the cell (ascent plus descent).
    double em = font.Height == 0 ? 16 : std::abs(font.Height);
    // Example: height 24 with ascent 900 and descent 200 gives em = 24000 / 1100, about 21.8;
    // height -24 gives 24, and height 0 gives 16.
    if (font.Height > 0 && ascent + descent > 0) em = font.Height * 1000 / (ascent + descent);
    // The transform's scale along each axis; it is always positive, so it never mirrors glyphs.
    const double sx = std::hypot(t.m11(), t.m12()), sy = std::hypot(t.m21(), t.m22());
    const double emPx = em * sy;
    // Text whose em would be under half a pixel or over 4096 pixels, or not finite, is skipped.
    if (!std::isfinite(emPx) || emPx < 0.5 || emPx > 4096) return;
    const double unit = em / 1000;  // logical units per font unit

    // The work is counted before any glyph is loaded.
    FWork += static_cast<int64_t>(text.size() * (emPx * emPx + 64));
    if (Stopped()) return;

    // Advances along the baseline, logical units.
    std::vector<double> advances(text.size());
    std::vector<const QPainterPath*> outlines(text.size());
    double total = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const TGlyph& g = Glyph(face, text[i]);
        outlines[i] = &g.Outline;
        // A given dx replaces the glyph's own advance for that character; characters beyond dx use
        // their font advance.
        advances[i] = i < dx.size() ? dx[i] : g.Advance * unit;
        total += advances[i];
    }
    double x = 0;
    const uint32_t horizontal = FState.TextAlign & 6, vertical = FState.TextAlign & 24;
    // TA_CENTER (6) starts half the total width to the left, and TA_RIGHT (2) starts the full
    // width to the left.
    if (horizontal == 6)
        x = -total / 2;  // TA_CENTER
    else if (horizontal == 2)
        x = -total;  // TA_RIGHT
    double baseline = 0;
    // TA_TOP moves the baseline down by the ascent and TA_BOTTOM moves it up by the descent;
    // TA_BASELINE (24) leaves it at the reference point.
    if (vertical == 0)
        baseline = ascent * unit;  // TA_TOP
    else if (vertical == 8)
        baseline = -descent * unit;  // TA_BOTTOM
    // Text stands upright in the target whatever the page's y direction; only the escapement and the world
    // transform's rotation turn it.
    const QPointF origin = t.map(ref);
    const double worldAngle = std::atan2(t.m12(), t.m11()) * 180 / M_PI;
    QTransform place;
    place.translate(origin.x(), origin.y());
    // Escapement is in tenths of a degree counterclockwise, while QTransform turns clockwise in
    // y-down space, hence the subtraction: escapement 900 turns the text by -90 degrees so that it
    // runs upward.
    place.rotate(worldAngle - font.Escapement / 10.0);
    place.scale(sx, sy);
    QPainterPath all;
    double pen = x;
    for (size_t i = 0; i < text.size(); ++i) {
        QTransform g;
        g.translate(pen, baseline);
        g.scale(unit, unit);
        all.addPath(g.map(*outlines[i]));
        pen += advances[i];
    }
    if (font.Underline || font.StrikeOut) {
        // Lines are an em/20 thick, but never thinner than one target pixel (1/sy logical units);
        // the underline sits 0.1 em below the baseline and the strikeout 0.3 em above it.
        const double thick = std::max(em / 20, 1 / sy);
        if (font.Underline) all.addRect(QRectF(x, baseline + em * 0.1, total, thick));
        if (font.StrikeOut) all.addRect(QRectF(x, baseline - em * 0.3, total, thick));
    }
    QPainterPath device = place.map(all);
    device.setFillRule(Qt::WindingFill);
    if (FState.BkMode != kTransparent) {
        QPainterPath cell;
        // The background cell spans the whole run, from the ascent line down to the descent.
        cell.addRect(QRectF(x, baseline - ascent * unit, total, (ascent + descent) * unit));
        Paint(place.map(cell), Qt::NoPen, QBrush(FState.BkColor), kR2CopyPen);
    }
    // Text and its background always use copy-pen, whatever raster operation is selected.
    Paint(device, Qt::NoPen, QBrush(FState.TextColor), kR2CopyPen);
    // The current position advances by the total width along logical x only, not along the
    // escapement.
    if (FState.TextAlign & 1) FState.Position = ref + QPointF(total, 0);
}

const TMetafilePlayer::TGlyph& TMetafilePlayer::Glyph(const TGlyphFace* face, char16_t code)
{
    const auto key = std::make_pair(face, code);
    if (const auto found = FGlyphCache.find(key); found != FGlyphCache.end()) return found->second;
    // The entry is created before loading, so a glyph that fails to load stays cached with an
    // empty outline and is not retried.
    TGlyph& result = FGlyphCache[key];
    TGlyphOutline glyph;
    if (!face->LoadGlyph(code, glyph)) return result;
    // Glyph coordinates are 16.16 fixed point with y up; negating y turns outlines y-down for
    // TextOut.
    auto pt = [](TFixedPoint p) { return QPointF(p.X / 65536.0, -p.Y / 65536.0); };
    QPainterPath& out = result.Outline;
    for (const auto& contour : glyph.Contours) {
        out.moveTo(pt(contour.Start));
        for (const auto& curve : contour.Curves) {
            const auto& p = curve.Points;
            if (curve.Type == grLine) {
                for (const auto& q : p) out.lineTo(pt(q));
                continue;
            }
            // Off-curve points with implied on-curve midpoints; the run's last point is on the curve.
            for (size_t k = 0; k + 1 < p.size(); ++k)
                out.quadTo(pt(p[k]), k + 2 == p.size() ? pt(p[k + 1]) : (pt(p[k]) + pt(p[k + 1])) / 2);
            // A run with a single point has no control point, so it becomes a straight line.
            if (p.size() == 1) out.lineTo(pt(p[0]));
        }
        out.closeSubpath();
    }
    result.Advance = glyph.Metrics.Advance;
    return result;
}

// ---- State ----

void TMetafilePlayer::RestoreDC(int n)
{
    const int depth = static_cast<int>(FSaved.size());
    int target;  // how many states stay saved afterwards
    // A negative n counts back from the newest save and a positive n is a 1-based index. Example:
    // depth 3 with n = -2 restores FSaved[1] and keeps one saved state; n = 1 restores the oldest.
    if (n < 0)
        target = depth + n;
    else
        target = n - 1;
    // n = 0 and out-of-range values leave the state and the stack unchanged.
    if (target < 0 || target >= depth) return;
    FState = FSaved[static_cast<size_t>(target)];
    FSaved.resize(static_cast<size_t>(target));
}

void TMetafilePlayer::SetClip(const QPainterPath& path, int mode)
{
    // Boolean path operations grow with both paths' sizes.
    FWork += 4096 + (int64_t{path.elementCount()} + FState.Clip.elementCount()) * 4096;
    if (Stopped()) return;
    QPainterPath current = FState.HasClip ? FState.Clip : QPainterPath();
    // Without a clip, a 2e6-pixel square centred on the origin stands for everything, so AND, DIFF
    // and XOR have something to work on.
    if (!FState.HasClip) current.addRect(QRectF(-1e6, -1e6, 2e6, 2e6));
    switch (mode) {
        case 1:
            FState.Clip = current.intersected(path);
            break;  // RGN_AND
        case 2:
            FState.Clip = current.united(path);
            break;  // RGN_OR
        case 3:
            // XOR is built as the union of the two one-way differences.
            FState.Clip = current.subtracted(path).united(path.subtracted(current));
            break;  // RGN_XOR
        case 4:
            FState.Clip = current.subtracted(path);
            break;  // RGN_DIFF
        default:
            // RGN_COPY (5) and any unknown mode replace the clip with the path.
            FState.Clip = path;
            break;  // RGN_COPY
    }
    FState.HasClip = true;
}

void TMetafilePlayer::ClipRect(const QRectF& logical, bool exclude)
{
    QPainterPath rect;
    rect.addRect(logical.normalized());
    const QPainterPath device = Full().map(rect);
    // Rectangles whose mapped bounds fail Reasonable change no clip at all.
    if (!Reasonable(device.controlPointRect())) return;
    SetClip(device, exclude ? 4 : 1);
}

void TMetafilePlayer::Select(uint32_t index)
{
    // The high bit marks a stock object. Stock 18 acts as the white brush 0 and 19 as stock pen 7.
    // Stock fonts 10 to 17 all reset to the default font, and 9 and higher numbers are ignored.
    if (index & 0x80000000u) {
        const int stock = static_cast<int>(index & 0x7FFFFFFF);
        if (stock <= 5 || stock == 18) {
            FState.Brush = StockBrush(stock == 18 ? 0 : stock);
        } else if ((stock >= 6 && stock <= 8) || stock == 19) {
            FState.Pen = StockPen(stock == 19 ? 7 : stock);
        } else if (stock >= 10 && stock <= 17) {
            FState.Font = TGdiFont();
        }
        return;
    }
    const TGdiObject* o = Slot(index);
    // An index with no object leaves the state unchanged, as do kinds other than pen, brush and
    // font.
    if (!o) return;
    switch (o->Kind) {
        case TGdiObject::Pen:
            FState.Pen = o->PenValue;
            break;
        case TGdiObject::Brush:
            FState.Brush = o->BrushValue;
            break;
        case TGdiObject::Font:
            FState.Font = o->FontValue;
            break;
        default:
            break;
    }
}

// ---- Records ----

void TMetafilePlayer::PlayRecord(uint32_t type, const TRecordView& r)
{
    using THandler = void (TMetafilePlayer::*)(uint32_t, const TRecordView&);
    // By family, in the order of TRecordFamily: nothing for Other.
    static constexpr THandler kEmf[] = {nullptr,
                                        &TMetafilePlayer::PlayEmfShapes,
                                        &TMetafilePlayer::PlayEmfState,
                                        &TMetafilePlayer::PlayEmfObject,
                                        &TMetafilePlayer::PlayEmfBitmap,
                                        &TMetafilePlayer::PlayEmfText};
    static constexpr THandler kWmf[] = {nullptr,
                                        &TMetafilePlayer::PlayWmfShapes,
                                        &TMetafilePlayer::PlayWmfState,
                                        &TMetafilePlayer::PlayWmfObject,
                                        &TMetafilePlayer::PlayWmfBitmap,
                                        &TMetafilePlayer::PlayWmfText};
    // The static asserts keep both tables exactly as long as the TRecordFamily list, so indexing
    // by family stays in range.
    static_assert(std::size(kEmf) == static_cast<size_t>(TRecordFamily::Text) + 1);
    static_assert(std::size(kWmf) == std::size(kEmf));
    // Only enhanced files use the EMF tables; placeable and plain Windows metafiles both go
    // through the WMF handlers.
    const bool enhanced = FMetafile.Format() == TMetafileFormat::Enhanced;
    const TRecordKind& kind = enhanced ? EmfRecordKind(type) : WmfRecordKind(type);
    const THandler handler = (enhanced ? kEmf : kWmf)[static_cast<size_t>(kind.Family)];
    if (handler) (this->*handler)(type, r);
}

// ---- Public interface ----

void TMetafileDC::SetPenOverride(const TMetafilePen* pen)
{
    // The DC is what the record hook receives, and each of its methods passes straight to the
    // player.
    FPlayer.SetPenOverride(pen);
}

void TMetafileDC::SetBrushOverride(const TMetafileBrush* brush)
{
    FPlayer.SetBrushOverride(brush);
}

void TMetafileDC::PlayRecord(const TMetafileRecord& record)
{
    FPlayer.Play(record);
}

int TMetafileDC::ObjectCount() const
{
    return FPlayer.ObjectCount();
}

void PlayMetafile(const TMetafile& metafile, TBitmap32& bitmap, const TRect& dest,
                  const TMetafileRecordHook& hook)
{
    // An empty bitmap or destination plays nothing, and the player is not even built.
    if (bitmap.Empty() || dest.IsEmpty()) return;
    TMetafilePlayer player(metafile, bitmap, dest);
    if (!player.Usable()) return;
    // Records play in file order and stop as soon as the player reports it has stopped, for
    // example when its work count runs out.
    for (int i = 0; i < metafile.RecordCount() && !player.Stopped(); ++i) {
        const TMetafileRecord record = metafile.Record(i);
        // With a hook, the hook decides whether and how each record reaches the DC, for instance
        // by setting overrides before calling PlayRecord itself.
        if (hook)
            hook(player.DC(), record);
        else
            player.DC().PlayRecord(record);
    }
}
