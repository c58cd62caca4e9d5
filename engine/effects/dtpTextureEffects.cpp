#include "engine/effects/dtpTextureEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/Exceptions.h"
#include "platform/Rounding.h"
#include "platform/StretchTransfer.h"
#include "platform/XmlHelper.h"

namespace {

float ReadSingle(pugi::xml_node node, std::string_view name)
{
    const double value = xml::ReadFloat(node, name, 0);
    if (!(std::abs(value) <= std::numeric_limits<float>::max())) return 0;
    return static_cast<float>(value);
}

// The longest tile side drawn: a tile placed anywhere a bitmap sees it keeps its far edge within int.
constexpr int64_t kMaxTileSide = std::numeric_limits<int>::max() / 2;

// A tile side in whole pixels; 0 when there is nothing to tile or it is beyond any usable size.
int TileSide(double side)
{
    if (!std::isfinite(side)) return 0;
    const int64_t rounded = RoundHalfEven(side);
    return rounded > 0 && rounded <= kMaxTileSide ? static_cast<int>(rounded) : 0;
}

// n mod m for m > 0, never negative.
int64_t Wrap(int64_t n, int64_t m)
{
    const int64_t r = n % m;
    return r < 0 ? r + m : r;
}

// How one axis of the bitmap reads the tile. A tile no longer than the bitmap is made whole and read at
// (x + origin) mod side; a longer one is made only where the bitmap shows it, one window pixel per bitmap
// pixel: the tile placed at -origin and again one side further on covers every wrap.
struct TAxis {
    int WindowSize = 0;
    std::vector<int64_t> Placements;
    std::vector<int> Map;  // window position of each bitmap pixel
};

TAxis MakeAxis(int bitmapSize, int side, int64_t origin)
{
    TAxis axis;
    axis.Map.resize(static_cast<size_t>(bitmapSize));
    if (side <= bitmapSize) {
        axis.WindowSize = side;
        axis.Placements = {0};
        for (int x = 0; x < bitmapSize; ++x)
            axis.Map[static_cast<size_t>(x)] = static_cast<int>(Wrap(x + origin, side));
    } else {
        axis.WindowSize = bitmapSize;
        axis.Placements = {-origin, -origin + side};
        for (int x = 0; x < bitmapSize; ++x) axis.Map[static_cast<size_t>(x)] = x;
    }
    return axis;
}

// Copies the picture, placed with its corner at (left, top), into the window where they overlap.
void CopyPlaced(TBitmap32& window, const TBitmap32& picture, int64_t left, int64_t top)
{
    const int64_t x0 = std::max<int64_t>(0, left),
                  x1 = std::min<int64_t>(window.Width(), left + picture.Width());
    const int64_t y0 = std::max<int64_t>(0, top),
                  y1 = std::min<int64_t>(window.Height(), top + picture.Height());
    for (int64_t y = y0; y < y1; ++y)
        std::memcpy(window.ScanLine(static_cast<int>(y)) + x0,
                    picture.ScanLine(static_cast<int>(y - top)) + (x0 - left),
                    static_cast<size_t>(x1 - x0) * sizeof(TColor32));
}

bool Overlaps(int64_t start, int64_t length, int64_t size)
{
    return start < size && start + length > 0;
}

}  // namespace

TdtpTextureEffect::TdtpTextureEffect() : FTexture(MakeResource<TdtpBitmapResource>())
{
    FTexture->OnChange = [this](TdtpResource*) { Changed(); };
}

TdtpTextureEffect::~TdtpTextureEffect()
{
    FTexture->OnChange = nullptr;
}

void TdtpTextureEffect::SetOffsetX(float value)
{
    SetParameter(FOffsetX, value);
}

void TdtpTextureEffect::SetOffsetY(float value)
{
    SetParameter(FOffsetY, value);
}

void TdtpTextureEffect::SetTiled(bool value)
{
    SetParameter(FTiled, value);
}

void TdtpTextureEffect::FollowDocument() const
{
    TdtpDocument* document = Shape() ? Shape()->Document() : nullptr;
    if (FTexture->Owner() != document) FTexture->SetOwner(document);
}

void TdtpTextureEffect::SetShape(TdtpEffectShape* shape)
{
    TdtpReplacementEffect::SetShape(shape);
    FollowDocument();
}

void TdtpTextureEffect::Apply(TBitmap32& bitmap, const TdtpRenderInfo& info)
{
    const TBitmap32* source = GetSourceBitmap(bitmap);
    const TdtpEffectShape* shape = Shape();
    if (!source || !shape || bitmap.Empty() || source->Width() != bitmap.Width() ||
        source->Height() != bitmap.Height())
        return;
    const double s = info.Scale;
    if (!(std::isfinite(s) && s > 0)) return;
    FollowDocument();
    try {
        const TLockedResource<TBitmap32> texture = FTexture->Bitmap();
        if (!texture || texture->Empty()) return;

        // The grid starts at the box's corner where the bitmap shows it, whatever margin the bitmap has round
        // the box: the curbs, a shadow's, a frame's or a blur's reach, rounded up to whole pixels.
        const TAffineMatrix& box = shape->Transform();
        int tw, th;
        double ox, oy;
        if (FTiled) {
            if (!(std::isfinite(FRenderDpm) && FRenderDpm > 0)) return;
            tw = TileSide(texture->Width() * s / FRenderDpm);
            th = TileSide(texture->Height() * s / FRenderDpm);
            ox = -(box.E + double{FOffsetX} * s);
            oy = -(box.F + double{FOffsetY} * s);
        } else {
            tw = TileSide(shape->DocWidth() * s);
            th = TileSide(shape->DocHeight() * s);
            ox = -box.E;
            oy = -box.F;
        }
        if (!std::isfinite(ox) || !std::isfinite(oy)) return;
        if (tw == 0 || th == 0) return;
        const TAxis ax = MakeAxis(bitmap.Width(), tw, Wrap(RoundHalfEven(ox), tw));
        const TAxis ay = MakeAxis(bitmap.Height(), th, Wrap(RoundHalfEven(oy), th));

        // The part of the tile the bitmap shows, stretched (or, at the picture's own size, copied: no filter
        // should soften a same-size copy) from the whole picture.
        TBitmap32 window(ax.WindowSize, ay.WindowSize);
        const bool sameSize = tw == texture->Width() && th == texture->Height();
        for (const int64_t top : ay.Placements)
            for (const int64_t left : ax.Placements) {
                if (!Overlaps(left, tw, window.Width()) || !Overlaps(top, th, window.Height())) continue;
                if (sameSize) {
                    CopyPlaced(window, *texture, left, top);
                    continue;
                }
                // A placement that overlaps the window starts within one tile side of it, so its edges fit an
                // int.
                const TRect tile{static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + tw),
                                 static_cast<int>(top + th)};
                StretchTransfer(window, tile, window.BoundsRect(), *texture, texture->BoundsRect(),
                                info.Quality, TDrawMode::dmOpaque, nullptr);
            }

        std::vector<TColor32> colors(static_cast<size_t>(bitmap.Width()));
        for (int y = 0; y < bitmap.Height(); ++y) {
            const TColor32* tileRow = window.ScanLine(ay.Map[static_cast<size_t>(y)]);
            for (size_t x = 0; x < colors.size(); ++x) colors[x] = tileRow[ax.Map[x]];
            ReplaceRow(bitmap.ScanLine(y), source->ScanLine(y), colors.data(), colors.size());
        }
    } catch (const EResourceError&) {
        // A picture that cannot be read draws no fill; the shape keeps its own colours.
    }
}

void TdtpTextureEffect::CollectArchiveNames(std::vector<std::string>& list) const
{
    FTexture->CollectArchiveNames(list);
}

void TdtpTextureEffect::LoadFromXml(pugi::xml_node node)
{
    TdtpReplacementEffect::LoadFromXml(node);
    FOffsetX = ReadSingle(node, "OffsetX");
    FOffsetY = ReadSingle(node, "OffsetY");
    FRenderDpm = ReadSingle(node, "RenderDpm");
    FTiled = xml::ReadBool(node, "Tiled", false);
    FollowDocument();
    if (const pugi::xml_node texture = xml::FindChild(node, "Texture")) FTexture->LoadFromXml(texture);
}

void TdtpTextureEffect::SaveToXml(pugi::xml_node node) const
{
    TdtpReplacementEffect::SaveToXml(node);
    xml::WriteFloat(node, "OffsetX", FOffsetX, 0);
    xml::WriteFloat(node, "OffsetY", FOffsetY, 0);
    xml::WriteFloat(node, "RenderDpm", FRenderDpm, 0);
    xml::WriteBool(node, "Tiled", FTiled, false);
    FollowDocument();
    FTexture->SaveToXml(node.append_child("Texture"));
}

void RegisterTextureEffect()
{
    RegisterEffectClass<TdtpTextureEffect>(1);
}
