#include "engine/effects/dtpMaskEffects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <numbers>

#include "engine/dtpDocument.h"
#include "imaging/BoxBlur.h"
#include "imaging/dtpTransform.h"
#include "imaging/dtpUtil.h"
#include "platform/Exceptions.h"
#include "platform/Raster2D.h"
#include "platform/Rounding.h"
#include "platform/XmlHelper.h"

namespace {

// Fractions of the box beyond this come only from damaged files; they would place a rectangle billions of
// pixels away.
constexpr double kMaxFraction = 1000.0;

float ReadFraction(pugi::xml_node node, std::string_view name)
{
    // Text that is no finite number reads as 0.
    const double v = xml::ReadFloat(node, name, 0);
    return static_cast<float>(std::clamp(v, -kMaxFraction, kMaxFraction));
}

uint8_t ReadByte(pugi::xml_node node, std::string_view name)
{
    return static_cast<uint8_t>(std::clamp(xml::ReadInteger(node, name, 0), 0, 255));
}

// A pixel coordinate from a box edge and a fraction of its extent; products in double, half to even.
int PixelAt(int edge, int extent, float fraction)
{
    return RoundToInt(edge + static_cast<double>(extent) * fraction);
}

}  // namespace

// ---- Free routines ----

void CombineByteMaps(const TByteMap* a, const TByteMap* b, TByteMap* dst, uint8_t operation)
{
    if (!a || !b || !dst) throw Exception("Maps must be assigned");
    if (b->Width() != a->Width() || b->Height() != a->Height()) throw Exception("Maps must be equal size");
    if (dst->Width() != a->Width() || dst->Height() != a->Height()) dst->SetSize(a->Width(), a->Height());
    if (a->Empty() || operation > moScreen) return;
    const size_t n = static_cast<size_t>(a->Width()) * a->Height();
    const uint8_t* pa = a->Bits();
    const uint8_t* pb = b->Bits();
    uint8_t* pd = dst->Bits();
    // One loop per operation, so that each one runs without a branch per pixel. a x b div 255 is the whole
    // multiply rule: it gives 0 for a zero factor and the other factor for 255; the screen rule likewise.
    const auto each = [&](auto op) {
        for (size_t i = 0; i < n; ++i) pd[i] = static_cast<uint8_t>(op(unsigned{pa[i]}, unsigned{pb[i]}));
    };
    switch (operation) {
        case moMultiply:
            each([](unsigned x, unsigned y) { return x * y / 255; });
            break;
        case moAdd:
            each([](unsigned x, unsigned y) { return std::min(255u, x + y); });
            break;
        case moSubtract:
            each([](unsigned x, unsigned y) { return x > y ? x - y : 0u; });
            break;
        case moReplace:
            std::copy(pb, pb + n, pd);
            break;
        case moMaximum:
            each([](unsigned x, unsigned y) { return std::max(x, y); });
            break;
        case moMinimum:
            each([](unsigned x, unsigned y) { return std::min(x, y); });
            break;
        case moDifference:
            each([](unsigned x, unsigned y) { return x > y ? x - y : y - x; });
            break;
        case moScreen:
            each([](unsigned x, unsigned y) { return 255 - (255 - x) * (255 - y) / 255; });
            break;
        default:
            break;
    }
}

void NormalizePolygons(ArrayOfArrayOfFPoint& contours)
{
    bool any = false;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const ArrayOfFPoint& contour : contours)
        for (const TFloatPoint p : contour) {
            if (!any) {
                minX = maxX = p.X;
                minY = maxY = p.Y;
                any = true;
                continue;
            }
            minX = std::min(minX, p.X);
            maxX = std::max(maxX, p.X);
            minY = std::min(minY, p.Y);
            maxY = std::max(maxY, p.Y);
        }
    float w = maxX - minX;
    float h = maxY - minY;
    if (w == 0) w = 1;
    if (h == 0) h = 1;
    for (ArrayOfFPoint& contour : contours)
        for (TFloatPoint& p : contour) p = {(p.X - minX) / w, (p.Y - minY) / h};
}

namespace {
constexpr std::array<std::pair<TFontStyle, const char*>, 4> kGlyphStyleNames{
    {{fsBold, "Bold"}, {fsItalic, "Italic"}, {fsUnderline, "Underline"}, {fsStrikeOut, "Strikeout"}}};
}  // namespace

TFontStyles ReadGlyphFontStyle(pugi::xml_node node)
{
    TFontStyles style = 0;
    const pugi::xml_node element = xml::FindChild(node, "GlyphFontStyle");
    if (!element) return style;
    for (const auto& [bit, name] : kGlyphStyleNames)
        if (xml::ReadBool(element, name, false)) style |= FontStyleBit(bit);
    return style;
}

void WriteGlyphFontStyle(pugi::xml_node node, TFontStyles style)
{
    if (style == 0) return;
    pugi::xml_node element = node.append_child("GlyphFontStyle");
    for (const auto& [bit, name] : kGlyphStyleNames)
        if (style & FontStyleBit(bit)) xml::AddBool(element, name, true);
}

// ---- Registry ----

namespace {

std::vector<TMaskClassHolder>& MutableMaskClassList()
{
    static std::vector<TMaskClassHolder> list;
    return list;
}

std::unique_ptr<TdtpMask> CreatePlainMask()
{
    return std::make_unique<TdtpMask>();
}

const TMaskClassHolder& PlainMaskClass()
{
    static const TMaskClassHolder holder{TdtpMask::StaticClassName(), CreatePlainMask, 0};
    return holder;
}

}  // namespace

void RegisterMaskClass(std::string_view className, TdtpMaskFactory create, int flag)
{
    auto& list = MutableMaskClassList();
    const bool known = std::any_of(list.begin(), list.end(),
                                   [&](const TMaskClassHolder& h) { return h.ClassName == className; });
    if (!known) list.push_back({std::string(className), create, flag});
}

const TMaskClassHolder& FindMaskClass(std::string_view className)
{
    for (const TMaskClassHolder& holder : MutableMaskClassList())
        if (holder.ClassName == className) return holder;
    return PlainMaskClass();
}

const std::vector<TMaskClassHolder>& MaskClassList()
{
    return MutableMaskClassList();
}

void RegisterMaskEffects()
{
    RegisterEffectClass<TdtpMaskEffect>(1);
    // The position mask is only a base of the picture and polygon masks.
    RegisterMaskClass<TdtpMask>(0);
    RegisterMaskClass<TdtpFeatherMask>(1);
    RegisterMaskClass<TdtpBitmapMask>(1);
    RegisterMaskClass<TdtpPolygonMask>(1);
}

// ---- TdtpMask ----

TdtpMask::~TdtpMask() = default;

void TdtpMask::Render(TByteMap& map, const TByteMap& source, const TRect& rect)
{
    if (!FFlipAlphaChannel || map.Empty()) return;
    uint8_t* p = map.Bits();
    const size_t n = static_cast<size_t>(map.Width()) * map.Height();
    for (size_t i = 0; i < n; ++i) p[i] ^= 0xFF;
}

void TdtpMask::Changed()
{
    if (FOwner) FOwner->Changed();
}

void TdtpMask::RecordUndo() const
{
    if (FOwner) FOwner->RecordUndo();
}

void TdtpMask::BeforeChange() const
{
    if (FOwner) FOwner->BeforeChange();
}

TdtpDocument* TdtpMask::Document() const
{
    return FOwner && FOwner->Shape() ? FOwner->Shape()->Document() : nullptr;
}

void TdtpMask::SetEnabled(bool value)
{
    SetParameter(FEnabled, value);
}

void TdtpMask::SetFlipAlphaChannel(bool value)
{
    SetParameter(FFlipAlphaChannel, value);
}

void TdtpMask::SetOperation(uint8_t value)
{
    SetParameter(FOperation, value);
}

void TdtpMask::SaveToXml(pugi::xml_node node) const
{
    xml::AddString(node, "ClassName", ClassName());
    // A value is left out only when it equals what the reader takes for a missing element.
    xml::WriteBool(node, "Enabled", FEnabled, false);
    xml::WriteBool(node, "FlipAlphaChannel", FFlipAlphaChannel, false);
    xml::WriteInteger(node, "Operation", FOperation, 0);
}

void TdtpMask::LoadFromXml(pugi::xml_node node)
{
    FEnabled = xml::ReadBool(node, "Enabled", false);
    FFlipAlphaChannel = xml::ReadBool(node, "FlipAlphaChannel", false);
    FOperation = ReadByte(node, "Operation");
}

// ---- TdtpFeatherMask ----

TdtpFeatherMask::TdtpFeatherMask()
{
    // A new feather mask replaces the alpha by its map; the field is set directly, a new mask is no change.
    TdtpMask::SetOperation(moReplace);
}

void TdtpFeatherMask::SetFeather(float value)
{
    SetParameter(FFeather, value, TMarginChange::Moves);
}

void TdtpFeatherMask::Render(TByteMap& map, const TByteMap& source, const TRect& rect)
{
    // The alpha as an 8.8 plane (what AlphaToPlane with factor 1 makes of it), blurred by one box pass per
    // axis. Where the blurred edge is half covered the ramp below reaches 0.
    TBitmap32 plane(source.Width(), source.Height());
    const size_t n = static_cast<size_t>(source.Width()) * source.Height();
    const uint8_t* from = source.Bits();
    TColor32* words = plane.Bits();
    for (size_t i = 0; i < n; ++i) words[i] = TColor32{from[i]} << 8;
    const int side = std::max(rect.Width(), rect.Height());
    BoxBlurPlane(plane, static_cast<float>(static_cast<double>(FFeather) * side));

    static const std::array<uint8_t, 256> ramp = [] {
        std::array<uint8_t, 256> table{};
        for (int i = 0; i < 256; ++i) {
            const int64_t v = RoundHalfEven((i / 255.0 - 0.5) * 2 * 255);
            table[static_cast<size_t>(i)] = static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
        }
        return table;
    }();
    // The alpha that PlaneToColor gives each word: words up to 255 stay words and read as alpha 0.
    uint8_t* to = map.Bits();
    for (size_t i = 0; i < n; ++i) to[i] = ramp[std::min<TColor32>(words[i], 65280) >> 8];
    TdtpMask::Render(map, source, rect);
}

void TdtpFeatherMask::AdjustMargins(float& left, float& top, float& right, float& bottom) const
{
    const TdtpEffectShape* shape = Owner() ? Owner()->Shape() : nullptr;
    if (!shape) return;
    const float grow = std::max(shape->DocWidth(), shape->DocHeight()) * FFeather * 1.5f;
    left += grow;
    top += grow;
    right += grow;
    bottom += grow;
}

void TdtpFeatherMask::SaveToXml(pugi::xml_node node) const
{
    TdtpMask::SaveToXml(node);
    xml::WriteFloat(node, "Feather", FFeather, 0);
}

void TdtpFeatherMask::LoadFromXml(pugi::xml_node node)
{
    TdtpMask::LoadFromXml(node);
    // The feather sets the margins of every render cache of the shape: it stays within the box's size.
    FFeather = static_cast<float>(std::clamp(xml::ReadFloat(node, "Feather", 0), 0.0, double{kMaxFeather}));
}

// ---- TdtpPositionMask ----

void TdtpPositionMask::SetHeight(float value)
{
    SetParameter(FHeight, value);
}

void TdtpPositionMask::SetLeft(float value)
{
    SetParameter(FLeft, value);
}

void TdtpPositionMask::SetTop(float value)
{
    SetParameter(FTop, value);
}

void TdtpPositionMask::SetWidth(float value)
{
    SetParameter(FWidth, value);
}

void TdtpPositionMask::SetRotation(uint8_t value)
{
    SetParameter(FRotation, value);
}

void TdtpPositionMask::SaveToXml(pugi::xml_node node) const
{
    TdtpMask::SaveToXml(node);
    xml::WriteFloat(node, "Height", FHeight, 0);
    xml::WriteFloat(node, "Left", FLeft, 0);
    xml::WriteFloat(node, "Top", FTop, 0);
    xml::WriteFloat(node, "Width", FWidth, 0);
    xml::WriteInteger(node, "Rotation", FRotation, 0);
}

void TdtpPositionMask::LoadFromXml(pugi::xml_node node)
{
    TdtpMask::LoadFromXml(node);
    // Missing sizes read as 0, not as the 1 of a new mask.
    FHeight = ReadFraction(node, "Height");
    FLeft = ReadFraction(node, "Left");
    FTop = ReadFraction(node, "Top");
    FWidth = ReadFraction(node, "Width");
    FRotation = ReadByte(node, "Rotation");
}

// ---- TdtpBitmapMask ----

TdtpBitmapMask::TdtpBitmapMask() : FImage(MakeResource<TdtpBitmapResource>())
{
    FImage->OnChange = [this](TdtpResource*) { Changed(); };
}

TdtpBitmapMask::~TdtpBitmapMask()
{
    FImage->OnChange = nullptr;
}

TdtpBitmapResource& TdtpBitmapMask::Image() const
{
    // The picture's bytes may live in the archive of the document the mask is in.
    if (TdtpDocument* document = Document(); document && FImage->Owner() != document)
        FImage->SetOwner(document);
    return *FImage;
}

void TdtpBitmapMask::SetOutsideIsTransparent(bool value)
{
    SetParameter(FOutsideIsTransparent, value);
}

void TdtpBitmapMask::Render(TByteMap& map, const TByteMap& source, const TRect& rect)
{
    TBitmap32 picture;
    {
        const auto locked = Image().Bitmap();
        if (locked) picture.Assign(*locked);
    }
    if (!picture.Empty()) {
        switch (Rotation()) {
            case 1:
                Rotate90CCW(picture);
                break;
            case 2:
                Rotate180(picture);
                break;
            case 3:
                Rotate90CW(picture);
                break;
            default:
                break;
        }
        const int w = rect.Width(), h = rect.Height();
        // Width and Height are the right and bottom edges here.
        const TRect placed{PixelAt(rect.Left, w, Left()), PixelAt(rect.Top, h, Top()),
                           PixelAt(rect.Left, w, Width()), PixelAt(rect.Top, h, Height())};
        // Outside the picture the map is white (255) or black (0). Only the part of the picture's rectangle
        // inside the map is stretched, into a bitmap of that part's size: the stretch samples by the
        // position within the whole rectangle, so the pixels are those of a stretch onto the full map.
        map.Clear(FOutsideIsTransparent ? 255 : 0);
        const TRect clip = IntersectRect(placed, TRect{0, 0, map.Width(), map.Height()});
        if (!clip.IsEmpty()) {
            TBitmap32 target(clip.Width(), clip.Height());
            picture.SetStretchFilter(TStretchFilter::sfLinear);
            picture.SetDrawMode(TDrawMode::dmOpaque);
            target.Draw(TRect{placed.Left - clip.Left, placed.Top - clip.Top, placed.Right - clip.Left,
                              placed.Bottom - clip.Top},
                        picture.BoundsRect(), picture);
            for (int y = 0; y < target.Height(); ++y) {
                const TColor32* from = target.ScanLine(y);
                uint8_t* to = map.ScanLine(clip.Top + y) + clip.Left;
                for (int x = 0; x < target.Width(); ++x) {
                    const TColor32 c = from[x];
                    to[x] = static_cast<uint8_t>((((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3);
                }
            }
        }
    }
    TdtpMask::Render(map, source, rect);
}

void TdtpBitmapMask::CollectArchiveNames(std::vector<std::string>& list) const
{
    // The picture's stream travels with the shape on copy, paste and undo.
    Image().CollectArchiveNames(list);
}

void TdtpBitmapMask::SaveToXml(pugi::xml_node node) const
{
    TdtpPositionMask::SaveToXml(node);
    xml::WriteBool(node, "OutsideIsTransparent", FOutsideIsTransparent, false);
    Image().SaveToXml(node.append_child("Image"));
}

void TdtpBitmapMask::LoadFromXml(pugi::xml_node node)
{
    TdtpPositionMask::LoadFromXml(node);
    FOutsideIsTransparent = xml::ReadBool(node, "OutsideIsTransparent", false);
    const pugi::xml_node image = xml::FindChild(node, "Image");
    if (image)
        Image().LoadFromXml(image);
    else
        Image().Clear();
}

// ---- TdtpPolygonMask ----

void TdtpPolygonMask::SetShape(uint8_t value)
{
    if (value == FShape) return;
    RecordUndo();
    FShape = value;
    FRebuild = true;
    Changed();
}

void TdtpPolygonMask::SetStyle(uint8_t value)
{
    if (value == FStyle) return;
    RecordUndo();
    FStyle = value;
    FRebuild = true;
    Changed();
}

void TdtpPolygonMask::SetGlyphFontName(const std::string& value)
{
    SetParameter(FGlyphFontName, value);
}

void TdtpPolygonMask::SetGlyphFontStyle(TFontStyles value)
{
    SetParameter(FGlyphFontStyle, value);
}

void TdtpPolygonMask::SetGlyphText(const std::string& value)
{
    SetParameter(FGlyphText, value);
}

void TdtpPolygonMask::ClearPolygons()
{
    FPolygons.clear();
}

void TdtpPolygonMask::NewContour()
{
    FPolygons.emplace_back();
}

void TdtpPolygonMask::AddPoint(float x, float y)
{
    if (FPolygons.empty()) NewContour();
    FPolygons.back().push_back({x, y});
}

void TdtpPolygonMask::BuildPolygons()
{
    if (FStyle == kMaskStylePoints) return;
    ClearPolygons();
    if (FStyle != kMaskStyleShape) return;
    ArrayOfFPoint q;
    int n = 0;
    switch (FShape) {
        case msEllipse: {
            BuildQuarterCircle(q, n, 100);
            for (TFloatPoint& p : q) p = {p.X / 2, p.Y / 2};
            for (int i = 0; i < n; ++i) AddPoint(0.5f + q[i].X, 0.5f + q[i].Y);
            for (int i = n; i >= 1; --i) AddPoint(0.5f - q[i].X, 0.5f + q[i].Y);
            for (int i = 0; i < n; ++i) AddPoint(0.5f - q[i].X, 0.5f - q[i].Y);
            for (int i = n; i >= 1; --i) AddPoint(0.5f + q[i].X, 0.5f - q[i].Y);
            break;
        }
        case msRect: {
            // Corners of radius 0.2 of the square.
            BuildQuarterCircle(q, n, 100);
            for (TFloatPoint& p : q) p = {(1 - p.X) * 0.2f, (1 - p.Y) * 0.2f};
            for (int i = 0; i <= n; ++i) AddPoint(q[i].X, q[i].Y);
            for (int i = n; i >= 0; --i) AddPoint(1 - q[i].X, q[i].Y);
            for (int i = 0; i <= n; ++i) AddPoint(1 - q[i].X, 1 - q[i].Y);
            for (int i = n; i >= 0; --i) AddPoint(q[i].X, 1 - q[i].Y);
            break;
        }
        case msStar: {
            // Five points, the first at the top, with inner corners at 0.39 of the radius.
            for (int i = 0; i < 5; ++i) {
                double t = i * 2 * std::numbers::pi / 5 - std::numbers::pi / 2;
                AddPoint(static_cast<float>(std::cos(t)), static_cast<float>(std::sin(t)));
                t += std::numbers::pi / 5;
                AddPoint(static_cast<float>(0.39 * std::cos(t)), static_cast<float>(0.39 * std::sin(t)));
            }
            NormalizePolygons(FPolygons);
            break;
        }
        default:
            break;
    }
}

void TdtpPolygonMask::Render(TByteMap& map, const TByteMap& source, const TRect& rect)
{
    if (FRebuild) {
        BuildPolygons();
        FRebuild = false;
    }
    const double w = rect.Width(), h = rect.Height();
    // Width and Height are sizes here: the unit square goes to the box, shifted and scaled.
    TAffineMatrix matrix;
    SetAffineMatrix(matrix, w * Width(), 0, 0, h * Height(), rect.Left + w * Left(), rect.Top + h * Top());
    std::unique_ptr<TPolygon32> fill;
    std::unique_ptr<TPolygon32> outline;
    BuildContourPolygons(FPolygons, matrix, fill, outline, false, true, 0);
    PolyPolygonCoverage(map, fill->Lines, TPolyFillMode::pfAlternate);
    TdtpMask::Render(map, source, rect);
}

void TdtpPolygonMask::SaveToXml(pugi::xml_node node) const
{
    TdtpPositionMask::SaveToXml(node);
    xml::WriteString(node, "GlyphFontName", FGlyphFontName, "");
    xml::WriteInteger(node, "Shape", FShape, 0);
    xml::WriteInteger(node, "Style", FStyle, 0);
    WriteGlyphFontStyle(node, FGlyphFontStyle);
    xml::WriteString(node, "GlyphText", FGlyphText, "");
    // Contours given point by point are the user's data: they are kept as the polygon shape keeps its
    // points. Readers that do not know the element skip it.
    if (FStyle != kMaskStylePoints || FPolygons.empty()) return;
    WriteContoursXml(node, FPolygons);
}

void TdtpPolygonMask::LoadFromXml(pugi::xml_node node)
{
    TdtpPositionMask::LoadFromXml(node);
    FGlyphFontName = xml::ReadString(node, "GlyphFontName", "");
    FShape = ReadByte(node, "Shape");
    FStyle = ReadByte(node, "Style");
    FGlyphFontStyle = ReadGlyphFontStyle(node);
    FGlyphText = xml::ReadString(node, "GlyphText", "");
    FRebuild = true;
    ClearPolygons();
    for (const std::vector<pugi::xml_node>& line : ReadContoursXml(node)) {
        NewContour();
        for (const pugi::xml_node point : line) AddPoint(ReadFraction(point, "X"), ReadFraction(point, "Y"));
    }
}

// ---- TdtpMaskEffect ----

TdtpMaskEffect::~TdtpMaskEffect() = default;

TdtpMask* TdtpMaskEffect::GetMask(int index) const
{
    if (index < 0 || index >= MaskCount()) return nullptr;
    return FMasks[static_cast<size_t>(index)].get();
}

int TdtpMaskEffect::AddMask(std::unique_ptr<TdtpMask> mask)
{
    if (!mask) return -1;
    BeforeChange();
    TdtpMask* added = mask.get();
    FMasks.push_back(std::move(mask));
    added->SetOwner(this);
    AfterChange();
    Changed();
    return MaskCount() - 1;
}

void TdtpMaskEffect::ApplyMasks(TByteMap& alpha, const TRect& rect)
{
    TByteMap map(alpha.Width(), alpha.Height());
    for (const auto& mask : FMasks) {
        if (!mask->Enabled()) continue;
        map.Clear(0);
        mask->Render(map, alpha, rect);
        CombineByteMaps(&alpha, &map, &alpha, mask->Operation());
    }
}

void TdtpMaskEffect::Apply(TBitmap32& bitmap, const TdtpRenderInfo& info)
{
    TdtpEffectShape* shape = Shape();
    if (!shape) return;
    const TFloatPoint p0 = shape->TransformPoint({0, 0});
    const TFloatPoint p1 = shape->TransformPoint({shape->DocWidth(), shape->DocHeight()});
    const TRect rect{RoundToInt(p0.X), RoundToInt(p0.Y), RoundToInt(p1.X), RoundToInt(p1.Y)};
    TByteMap alpha;
    alpha.ReadFrom(bitmap, TConversionType::ctAlpha);
    ApplyMasks(alpha, rect);
    alpha.WriteTo(bitmap, TConversionType::ctAlpha);
}

void TdtpMaskEffect::AdjustMargins(float& left, float& top, float& right, float& bottom) const
{
    for (const auto& mask : FMasks) mask->AdjustMargins(left, top, right, bottom);
}

void TdtpMaskEffect::CollectArchiveNames(std::vector<std::string>& list) const
{
    TdtpEffect::CollectArchiveNames(list);
    for (const auto& mask : FMasks) mask->CollectArchiveNames(list);
}

void TdtpMaskEffect::SaveToXml(pugi::xml_node node) const
{
    TdtpEffect::SaveToXml(node);
    for (size_t i = 0; i < FMasks.size(); ++i) {
        pugi::xml_node element = node.append_child("Mask");
        xml::WriteIndex(element, static_cast<int>(i) + 1);
        FMasks[i]->SaveToXml(element);
    }
}

void TdtpMaskEffect::LoadFromXml(pugi::xml_node node)
{
    TdtpEffect::LoadFromXml(node);
    // The "Index" attribute is not read: the document order is the mask order. A mask already in its place
    // with the same class reads the element itself, so that whoever holds it (a panel, while an Undo brings
    // back earlier parameters) keeps a live mask; each mask reads every field, as a new one would.
    const std::vector<pugi::xml_node> elements = xml::FindChildren(node, "Mask");
    if (elements.size() < FMasks.size()) {
        BeforeChange();
        FMasks.resize(elements.size());
        AfterChange();
    }
    for (size_t i = 0; i < elements.size(); ++i) {
        const std::string className = xml::ReadString(elements[i], "ClassName", "");
        const TMaskClassHolder& maskClass = FindMaskClass(className);
        // The plain mask keeps its place but, with its defaults, hides the whole shape: worth a word.
        if (maskClass.ClassName != className)
            std::cerr << "warning: unknown mask class \"" << className << "\" read as TdtpMask\n";
        if (i < FMasks.size() && maskClass.ClassName == FMasks[i]->ClassName()) {
            FMasks[i]->LoadFromXml(elements[i]);
            continue;
        }
        std::unique_ptr<TdtpMask> mask = maskClass.Create ? maskClass.Create() : CreatePlainMask();
        TdtpMask* added = mask.get();
        if (i < FMasks.size()) {
            BeforeChange();
            FMasks[i] = std::move(mask);
            added->SetOwner(this);
            AfterChange();
        } else {
            AddMask(std::move(mask));
        }
        added->LoadFromXml(elements[i]);
    }
}
