#pragma once
// Text drawn as filled glyph outlines instead of through a system font. The whole text becomes one polygon in
// 16.16 fixed-point millimetres, laid out on one baseline (line breaks are glyphs with an advance and no
// outline); each subclass bends that polygon with its own point transform, and painting fills it in the font
// colour, optionally with a grown outline stroke around it.
//
//     TdtpPolygonText      straight text (the base of the others)
//     TdtpCurvedText       along an arc: every point bent, or each glyph turned rigidly onto the circle
//     TdtpWavyText         moved by two sine waves, one along the text and one across it
//     TdtpOutLineText      straight text; the class the editor makes for outlined text

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/shapes/dtpTextShape.h"
#include "engine/text/dtpTruetypeFonts.h"
#include "platform/OutlineFill.h"
#include "platform/Raster2D.h"

// A 3 x 3 matrix of 16.16 fixed-point numbers, row by row, acting on 16.16 points.
class TFixedTransform {
public:
    TFixedTransform() { Clear(); }
    virtual ~TFixedTransform() = default;

    // The identity.
    void Clear();
    // (m00 x + m01 y + m02, m10 x + m11 y + m12), every product a 16.16 multiply.
    virtual TFixedPoint Transform(TFixedPoint p) const;
    // M := T x M, with T the identity carrying (dx, dy) in its last column.
    void Translate(int32_t dx, int32_t dy);
    // M := R x M around (cx, cy), R the rotation by angle radians with rows (cos, sin, 0), (-sin, cos, 0).
    void Rotate(int32_t cx, int32_t cy, double angle);
    // M := A x M.
    void Premultiply(const TFixedTransform& a);

    std::array<std::array<int32_t, 3>, 3> M{};
};

// A 16.16 multiply: the 64-bit product shifted right by 16, kept within 32 bits.
int32_t FixedMul(int32_t a, int32_t b);

class TdtpPolygonText : public TdtpTextBaseShape {
public:
    TdtpPolygonText();
    ~TdtpPolygonText() override;

    static const char* StaticClassName() { return "TdtpPolygonText"; }
    const char* ClassName() const override { return StaticClassName(); }

    // Bends the glyph polygon; w and h are the laid-out text size in 16.16 mm. Nothing here.
    virtual void TransformPolygons(int64_t w, int64_t h) {}
    // The glyph polygon, the placements and the text size from the current font, then TransformPolygons.
    virtual void BuildGlyphPolygons();

    void Loaded() override;
    void Pasted() override;
    void SetDocument(TdtpDocument* document) override;
    void PaintContent(TBitmap32& bitmap, const TdtpRenderInfo& info) override;
    // Stale glyph outlines are laid out here: that takes the document's fonts.
    void PrepareToPaint() override;
    void AdjustMargins(float& left, float& top, float& right, float& bottom) const override;

    void PrepareMeasure() override { BuildGlyphPolygons(); }
    // The size of the whole text, whatever range is asked: all of it stands on one baseline.
    void MeasureText(int charPos, int count, float& width, float& height) override;
    void UpdateLayout() override;
    // Caret positions from the straight layout's placements, not from the bent outlines.
    void MeasureSpanChars(TdtpTextSpan& span, double dpm) override;

    bool UseOutline() const { return FUseOutline; }
    void SetUseOutline(bool value);
    // In the user's units; stored as a tenth of them (millimetres of stroke).
    float OutlineWidth() const { return FOutlineWidth * 10; }
    void SetOutlineWidth(float value);
    TColor OutlineColor() const { return FOutlineColor; }
    void SetOutlineColor(TColor value);
    // 0 bends every point; any other value moves each glyph rigidly.
    int TransformMethod() const { return FTransformMethod; }
    void SetTransformMethod(int value);

    void SetPropertyByName(const std::string& name, const std::string& value) override;
    void SaveToXml(pugi::xml_node node) const override;
    void LoadFromXml(pugi::xml_node node) override;

    const TFixedPolygon& GlyphPolygon() const { return FGlyphPolygon; }
    const TdtpGlyphPlacementList& Placements() const { return FPlacements; }
    double TextWidth() const { return FTextWidth; }
    double TextHeight() const { return FTextHeight; }
    bool Subdivide() const { return FSubdivide; }
    bool Normalize() const { return FNormalize; }
    // The font last acquired from the document's font manager; none without a document.
    TdtpFont* Font() const { return FFont; }

protected:
    TFixedPolygon& GlyphPolygonForUpdate()
    {
        FDeviceContours.reset();
        return FGlyphPolygon;
    }
    void SetSubdivide(bool value) { FSubdivide = value; }
    void SetNormalize(bool value) { FNormalize = value; }
    // The method without undo or layout, for constructors.
    void StoreTransformMethod(uint8_t value) { FTransformMethod = value; }
    // Makes the font for FontName and FontStyle current; none when there is no document or no face.
    void AcquireFont();
    // Glyphs and layout again, without undo records (after loading and pasting).
    void RebuildLayout();

private:
    bool FontIsHeld() const;
    void ReleaseFont();

    bool FUseOutline = false;
    float FOutlineWidth = 0;  // a tenth of the user's value
    TColor FOutlineColor = MakeTColor(0);
    TdtpGlyphPlacementList FPlacements;
    uint8_t FTransformMethod = 0;
    bool FSubdivide = false;
    bool FNormalize = false;
    double FTextWidth = 0;
    double FTextHeight = 0;
    TdtpFont* FFont = nullptr;
    TdtpFontManager* FFontOwner = nullptr;  // the manager FFont came from
    TFixedPolygon FGlyphPolygon;
    bool FGlyphsStale = false;  // read from a file and not built since
    // The glyph outlines in pixels, points within the tolerance dropped, for the transform of the last paint:
    // a new shadow, glow or colour repaints the shape at the same transform and takes them as they are.
    // Every change of the glyphs drops them.
    struct TDeviceContours {
        TAffineMatrix Transform;
        TArrayOfArrayOfDoublePoint Contours;
        TOutlineBox Box;
    };
    std::shared_ptr<const TDeviceContours> FDeviceContours;
    std::shared_ptr<const TDeviceContours> DeviceContours(const TAffineMatrix& m);
};

class TdtpCurvedText : public TdtpPolygonText {
public:
    TdtpCurvedText();

    static const char* StaticClassName() { return "TdtpCurvedText"; }
    const char* ClassName() const override { return StaticClassName(); }

    // Half the angle, in degrees, of the arc the text spans; above 0 an arch, below 0 a bowl.
    float CurveAngle() const { return FCurveAngle; }
    void SetCurveAngle(float value);

    void TransformPolygons(int64_t w, int64_t h) override;
    void SetPropertyByName(const std::string& name, const std::string& value) override;
    void SaveToXml(pugi::xml_node node) const override;
    void LoadFromXml(pugi::xml_node node) override;

private:
    float FCurveAngle = 0;
};

class TdtpWavyText;

// One sine wave of a wavy text, lengths in millimetres. A change records its old value on the owner under
// the wave's name and the value's ("WaveX.WaveLength"), so that an edit of the wave is undone like any other.
class TWaveTransform {
public:
    TWaveTransform(TdtpPolygonText* owner, const char* name) : FOwner(owner), FName(name) {}
    virtual ~TWaveTransform() = default;

    float WaveLength() const { return FWaveLength; }
    float WaveShift() const { return FWaveShift; }
    float Amplitude() const { return FAmplitude; }
    void SetWaveLength(float value);
    void SetWaveShift(float value);
    void SetAmplitude(float value);
    // A wave moves the text only with a positive length and an amplitude.
    bool Acts() const { return FWaveLength > 0 && FAmplitude != 0; }

    virtual void LoadFromXml(pugi::xml_node node);
    virtual void SaveToXml(pugi::xml_node node) const;

private:
    void Store(float& field, float value, const char* valueName);

    TdtpPolygonText* FOwner;
    const char* FName;
    float FWaveLength = 0;
    float FWaveShift = 0;
    float FAmplitude = 0;
};

class TdtpWavyText : public TdtpPolygonText {
public:
    TdtpWavyText();

    static const char* StaticClassName() { return "TdtpWavyText"; }
    const char* ClassName() const override { return StaticClassName(); }

    // WaveX moves points up and down along the text's length, WaveY sideways along its height.
    TWaveTransform& WaveX() { return *FWaveX; }
    TWaveTransform& WaveY() { return *FWaveY; }
    const TWaveTransform& WaveX() const { return *FWaveX; }
    const TWaveTransform& WaveY() const { return *FWaveY; }

    void TransformPolygons(int64_t w, int64_t h) override;
    void SaveToXml(pugi::xml_node node) const override;
    void LoadFromXml(pugi::xml_node node) override;
    // "WaveX.WaveLength", "WaveY.Amplitude" ... as the wave's changes record them.
    void SetPropertyByName(const std::string& name, const std::string& value) override;

private:
    std::unique_ptr<TWaveTransform> FWaveY;
    std::unique_ptr<TWaveTransform> FWaveX;
};

class TdtpOutLineText : public TdtpPolygonText {
public:
    static const char* StaticClassName() { return "TdtpOutLineText"; }
    const char* ClassName() const override { return StaticClassName(); }
};
