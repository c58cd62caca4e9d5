#pragma once
// The mask effect reshapes a shape's coverage: it takes the alpha channel of the rendered shape as a byte map
// and runs an ordered list of masks over it. Each mask renders a byte map of its own (a feathered edge, a
// picture, a filled polygon) and combines it with the alpha by one of eight operations, so every mask works
// on the alpha as the masks before it left it.

#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/dtpEffectShape.h"
#include "engine/resources/dtpBitmapResource.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "platform/Bitmap32.h"

// How a mask value b combines with the alpha value a. Values above moScreen leave the alpha as it is.
enum TdtpMaskOperation : uint8_t {
    moMultiply,    // a x b div 255
    moAdd,         // min(255, a + b)
    moSubtract,    // max(0, a - b)
    moReplace,     // b
    moMaximum,     // max(a, b)
    moMinimum,     // min(a, b)
    moDifference,  // |a - b|
    moScreen       // 255 - (255 - a) x (255 - b) div 255
};

// The built-in figures of the polygon mask.
enum TdtpMaskShape : uint8_t { msEllipse, msRect, msStar };

// Polygon mask styles: the contours given point by point, or the built-in figure chosen by Shape. Any other
// style gives no polygons.
constexpr uint8_t kMaskStylePoints = 0;
constexpr uint8_t kMaskStyleShape = 3;

class TdtpMaskEffect;

class TdtpMask {
public:
    TdtpMask() = default;
    virtual ~TdtpMask();
    TdtpMask(const TdtpMask&) = delete;
    TdtpMask& operator=(const TdtpMask&) = delete;

    static const char* StaticClassName() { return "TdtpMask"; }
    virtual const char* ClassName() const { return StaticClassName(); }

    // Map is the mask's own map (the alpha map's size, all 0 on entry), source the alpha as combined so far,
    // rect the shape's box in pixels of the bitmap. The base inverts the map when FlipAlphaChannel is set.
    virtual void Render(TByteMap& map, const TByteMap& source, const TRect& rect);
    // Lets the owner effect render anew.
    virtual void Changed();
    // Enlarges the margins (mm) the mask needs around the box.
    virtual void AdjustMargins(float& left, float& top, float& right, float& bottom) const {}
    virtual void CollectArchiveNames(std::vector<std::string>& list) const {}
    virtual void LoadFromXml(pugi::xml_node node);
    virtual void SaveToXml(pugi::xml_node node) const;

    TdtpMaskEffect* Owner() const { return FOwner; }
    void SetOwner(TdtpMaskEffect* owner) { FOwner = owner; }

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool FlipAlphaChannel() const { return FFlipAlphaChannel; }
    void SetFlipAlphaChannel(bool value);
    uint8_t Operation() const { return FOperation; }
    void SetOperation(uint8_t value);

    // Setters call this before they change a value, so that one Undo brings the owner's parameters back.
    void RecordUndo() const;
    // Before a change of the margins: the owner shape repaints its old area.
    void BeforeChange() const;

protected:
    template <class T>
    void SetParameter(T& field, const std::type_identity_t<T>& value,
                      TMarginChange margins = TMarginChange::Stays)
    {
        ChangeParameter(*this, field, value, margins);
    }
    // The document of the shape whose effect holds the mask, or none.
    TdtpDocument* Document() const;

private:
    bool FEnabled = true;
    TdtpMaskEffect* FOwner = nullptr;
    bool FFlipAlphaChannel = false;
    uint8_t FOperation = moMultiply;
};

// Fades the shape's edge out inwards: the map is the alpha blurred by a box of Feather x the box's larger
// side, stretched so that it reaches 0 exactly where the blurred edge falls to half.
class TdtpFeatherMask : public TdtpMask {
public:
    // The largest feather a file may give; it bounds the margins the mask asks for.
    static constexpr float kMaxFeather = 1.0f;

    TdtpFeatherMask();
    static const char* StaticClassName() { return "TdtpFeatherMask"; }
    const char* ClassName() const override { return StaticClassName(); }

    void Render(TByteMap& map, const TByteMap& source, const TRect& rect) override;
    void AdjustMargins(float& left, float& top, float& right, float& bottom) const override;
    void LoadFromXml(pugi::xml_node node) override;
    void SaveToXml(pugi::xml_node node) const override;

    // A fraction of the box's larger side.
    float Feather() const { return FFeather; }
    void SetFeather(float value);

private:
    float FFeather = 0.01f;
};

// A rectangle placed in fractions of the box, turned by quarter turns.
class TdtpPositionMask : public TdtpMask {
public:
    static const char* StaticClassName() { return "TdtpPositionMask"; }
    const char* ClassName() const override { return StaticClassName(); }

    void LoadFromXml(pugi::xml_node node) override;
    void SaveToXml(pugi::xml_node node) const override;

    // The bitmap mask reads Width and Height as right and bottom edges, the polygon mask as sizes; both
    // agree for the defaults.
    float Height() const { return FHeight; }
    void SetHeight(float value);
    float Left() const { return FLeft; }
    void SetLeft(float value);
    float Top() const { return FTop; }
    void SetTop(float value);
    float Width() const { return FWidth; }
    void SetWidth(float value);
    // Quarter turns: 1 counter-clockwise, 2 half a turn, 3 clockwise.
    uint8_t Rotation() const { return FRotation; }
    void SetRotation(uint8_t value);

private:
    float FHeight = 1.0f;
    float FLeft = 0;
    float FTop = 0;
    float FWidth = 1.0f;
    uint8_t FRotation = 0;
};

// A picture whose brightness becomes coverage inside its rectangle; outside it the map is 255 when
// OutsideIsTransparent, else 0.
class TdtpBitmapMask : public TdtpPositionMask {
public:
    TdtpBitmapMask();
    ~TdtpBitmapMask() override;
    static const char* StaticClassName() { return "TdtpBitmapMask"; }
    const char* ClassName() const override { return StaticClassName(); }

    void Render(TByteMap& map, const TByteMap& source, const TRect& rect) override;
    void CollectArchiveNames(std::vector<std::string>& list) const override;
    void LoadFromXml(pugi::xml_node node) override;
    void SaveToXml(pugi::xml_node node) const override;

    // The picture, kept in the document of the shape the mask is in; a change of it renders anew.
    TdtpBitmapResource& Image() const;
    bool OutsideIsTransparent() const { return FOutsideIsTransparent; }
    void SetOutsideIsTransparent(bool value);

private:
    TResourcePtr<TdtpBitmapResource> FImage;
    bool FOutsideIsTransparent = false;
};

// Cuts the coverage to polygons in the unit square, placed in the box by the position fields: contours
// given point by point (Style 0) or an ellipse, rounded rectangle or five-pointed star (Style 3).
class TdtpPolygonMask : public TdtpPositionMask {
public:
    static const char* StaticClassName() { return "TdtpPolygonMask"; }
    const char* ClassName() const override { return StaticClassName(); }

    void Render(TByteMap& map, const TByteMap& source, const TRect& rect) override;
    void LoadFromXml(pugi::xml_node node) override;
    void SaveToXml(pugi::xml_node node) const override;

    virtual void ClearPolygons();
    virtual void NewContour();
    // Appends to the last contour, creating one when there is none.
    virtual void AddPoint(float x, float y);
    // Rebuilds the built-in figure; the contours of Style 0 stay as given.
    virtual void BuildPolygons();

    const ArrayOfArrayOfFPoint& Polygons() const { return FPolygons; }
    uint8_t Shape() const { return FShape; }
    void SetShape(uint8_t value);
    uint8_t Style() const { return FStyle; }
    void SetStyle(uint8_t value);
    // The glyph fields are kept with the document but draw nothing.
    const std::string& GlyphFontName() const { return FGlyphFontName; }
    void SetGlyphFontName(const std::string& value);
    TFontStyles GlyphFontStyle() const { return FGlyphFontStyle; }
    void SetGlyphFontStyle(TFontStyles value);
    const std::string& GlyphText() const { return FGlyphText; }
    void SetGlyphText(const std::string& value);

private:
    ArrayOfArrayOfFPoint FPolygons;
    std::string FGlyphFontName;
    uint8_t FShape = msEllipse;
    uint8_t FStyle = kMaskStyleShape;
    TFontStyles FGlyphFontStyle = 0;
    std::string FGlyphText;
    bool FRebuild = true;
};

class TdtpMaskEffect : public TdtpEffect {
public:
    TdtpMaskEffect() = default;
    ~TdtpMaskEffect() override;

    static const char* StaticClassName() { return "TdtpMaskEffect"; }
    const char* ClassName() const override { return StaticClassName(); }

    int MaskCount() const { return static_cast<int>(FMasks.size()); }
    // None when out of range.
    TdtpMask* GetMask(int index) const;
    // Returns the new index, -1 for no mask.
    int AddMask(std::unique_ptr<TdtpMask> mask);

    // Runs every enabled mask in list order over the alpha map; rect is the shape's box in pixels.
    virtual void ApplyMasks(TByteMap& alpha, const TRect& rect);

    void Apply(TBitmap32& bitmap, const TdtpRenderInfo& info) override;
    void AdjustMargins(float& left, float& top, float& right, float& bottom) const override;
    void CollectArchiveNames(std::vector<std::string>& list) const override;
    void LoadFromXml(pugi::xml_node node) override;
    void SaveToXml(pugi::xml_node node) const override;

private:
    std::vector<std::unique_ptr<TdtpMask>> FMasks;
};

// ---- Mask registry ----

using TdtpMaskFactory = std::unique_ptr<TdtpMask> (*)();

struct TMaskClassHolder {
    std::string ClassName;
    TdtpMaskFactory Create = nullptr;
    int Flag = 0;  // 0 for the base class, 1 for every concrete mask
};

// Adds a class once; a class name already registered is ignored.
void RegisterMaskClass(std::string_view className, TdtpMaskFactory create, int flag);
template <class T>
void RegisterMaskClass(int flag)
{
    RegisterMaskClass(
        T::StaticClassName(), []() -> std::unique_ptr<TdtpMask> { return std::make_unique<T>(); }, flag);
}
// The first registered class whose name equals className exactly (case-sensitive); TdtpMask otherwise.
const TMaskClassHolder& FindMaskClass(std::string_view className);
const std::vector<TMaskClassHolder>& MaskClassList();

// The mask effect and its masks, in the order the registries list them.
void RegisterMaskEffects();

// ---- Free routines ----

// dst[i] := operation(a[i], b[i]) over all pixels; dst takes a's size. Raises "Maps must be assigned" for a
// missing map and "Maps must be equal size" when b's size differs from a's.
void CombineByteMaps(const TByteMap* a, const TByteMap* b, TByteMap* dst, uint8_t operation);
// Scales and moves every point so that the points together span the unit square; a side without extent is
// only moved.
void NormalizePolygons(ArrayOfArrayOfFPoint& contours);
TFontStyles ReadGlyphFontStyle(pugi::xml_node node);
// Writes the element "GlyphFontStyle" for a non-empty set only.
void WriteGlyphFontStyle(pugi::xml_node node, TFontStyles style);
