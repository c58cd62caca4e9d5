#pragma once
// The selection commands: one routine per property, applied to every selected shape that can take it inside
// one selection batch. Each routine marks the effect slot it touched, so that the panels' Apply and Cancel
// know what to keep or switch off. Colours come as model colours (TColor) and reach the fill effects as
// opaque pixels with the alpha a routine names.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editor/frame/EditorContext.h"
#include "editor/frame/FlagHold.h"
#include "platform/Colors.h"

class TdtpDocument;
class TdtpShape;

// One hourglass, one undo group and one repaint for everything a command does to the selection, closed on
// every way out. The update lock and the undo group are taken only when the panels are not being filled from
// a shape and the current page holds two or more shapes (a command changes neither, so the end agrees with
// the beginning). SelectionSyncOn stays False while the batch is open, unless the command leaves it alone.
class TSelectionBatch {
public:
    explicit TSelectionBatch(TEditorContext& ctx, bool syncOff = true);
    ~TSelectionBatch();
    TSelectionBatch(const TSelectionBatch&) = delete;
    TSelectionBatch& operator=(const TSelectionBatch&) = delete;

private:
    TEditorContext& FContext;
    std::optional<TFlagHold> FSyncOff;
    bool FGrouped;
};

// The selected shapes of the current page, in page order.
std::vector<TdtpShape*> SelectedShapes(const TdtpDocument& document);

// ---- Geometry, opacity and outline ----
void SetSelectionPosition(TEditorContext& ctx, double left, double top);
// With PreserveAspect the other side follows the size the shape took (a size limit included).
void SetSelectionWidth(TEditorContext& ctx, int width);
void SetSelectionHeight(TEditorContext& ctx, int height);
// The dial position 0..360; the dial's 0 points the shape upside down.
void SetSelectionRotation(TEditorContext& ctx, int angle);
// The flips act also while the panels are being filled.
void FlipSelectionVertical(TEditorContext& ctx);
void FlipSelectionHorizontal(TEditorContext& ctx);
void ToggleSelectionPreserveAspect(TEditorContext& ctx);
void SetSelectionOpacity(TEditorContext& ctx, int alpha);
void SetSelectionLineWidth(TEditorContext& ctx, int width);
void SetSelectionArrow1Width(TEditorContext& ctx, int width);
void SetSelectionArrow2Width(TEditorContext& ctx, int width);
void SetSelectionArrow1Length(TEditorContext& ctx, int length);
void SetSelectionArrow2Length(TEditorContext& ctx, int length);
// An arrow style ordinal outside the known styles changes nothing.
void SetSelectionArrow1Style(TEditorContext& ctx, int style);
void SetSelectionArrow2Style(TEditorContext& ctx, int style);
void SetSelectionCornerWidth(TEditorContext& ctx, int value);
void SetSelectionCornerHeight(TEditorContext& ctx, int value);
// Count points; x and y in thousandths of the radius.
void SetSelectionStar(TEditorContext& ctx, int count, float x, float y);
void SetSelectionFillColor(TEditorContext& ctx, TColor color);
void SetSelectionOutlineColor(TEditorContext& ctx, TColor color);
void SetSelectionOutlineWidth(TEditorContext& ctx, int width);
void SetSelectionUseOutline(TEditorContext& ctx, bool value);
void SetSelectionUseFill(TEditorContext& ctx, bool value);
void SetSelectionFillAlpha(TEditorContext& ctx, int alpha);

// ---- Text
// -------------------------------------------------------------------------------------------------- Font
// names are UTF-8 and texts UTF-16: whatever the user types arrives whole.
void SetSelectionFontName(TEditorContext& ctx, const std::string& fontName);
void SetSelectionFontSize(TEditorContext& ctx, float height);
// 0 left, 1 right, 2 centre; acts also while the panels are being filled.
void SetSelectionTextAlignment(TEditorContext& ctx, int alignment);
void SetSelectionText(TEditorContext& ctx, const std::u16string& text);
void SetSelectionAutoSize(TEditorContext& ctx, bool value);
void SetSelectionWordWrap(TEditorContext& ctx, bool value);
// Hundredths.
void SetSelectionCharacterSpacing(TEditorContext& ctx, int value);
void SetSelectionTextUseOutline(TEditorContext& ctx, bool value);
void SetSelectionTextOutlineColor(TEditorContext& ctx, TColor color);
void SetSelectionTextOutlineWidth(TEditorContext& ctx, int width);
// "VertWavelength", "VertAmplitude", "VertShift", "HorWavelength", "HorAmplitude", "HorShift"; any other
// name changes nothing.
void SetSelectionWaveParameter(TEditorContext& ctx, const std::string& name, int value);

// ---- Effects ----
void SetSelectionShadowColor(TEditorContext& ctx, TColor color);
// 0..1000 of the panel's scale.
void SetSelectionShadowIntensity(TEditorContext& ctx, int value);
void SetSelectionShadowDeltaX(TEditorContext& ctx, int value);
void SetSelectionShadowDeltaY(TEditorContext& ctx, int value);
void SetSelectionShadowBlur(TEditorContext& ctx, int value);
void SetSelectionFrame(TEditorContext& ctx, TColor color, int width, int spacing, int radius);
void SetSelectionBlur(TEditorContext& ctx, int value, TColor color);
// Thousandths.
void SetSelectionBrightnessContrast(TEditorContext& ctx, int brightness, int contrast);
void SetSelectionHsl(TEditorContext& ctx, int hue, int saturation, int lightness);
void SetSelectionEmboss(TEditorContext& ctx, int value);
void SetSelectionSepia(TEditorContext& ctx, int value);

// ---- Colour fills
// ------------------------------------------------------------------------------------------ What the preview
// swatch of the gradient panel shows; the panel paints it.
enum TSwatchShape : uint8_t { swLinear, swArrow, swDiagonal, swRadial };
enum TSwatchAim : uint8_t {
    saHorizontal,
    saVertical,
    saUp,
    saDown,
    saLeftForward,
    saRightForward,
    saLeftBack,
    saRightBack,
    saFromCentre
};
struct TSwatchStyle {
    TSwatchShape Shape = swLinear;
    TSwatchAim Aim = saHorizontal;
    bool operator==(const TSwatchStyle&) const = default;
};
struct TSwatchColors {
    TColor Begin = clBlack;
    TColor End = clBlack;
    bool operator==(const TSwatchColors&) const = default;
};

void SetSelectionColor(TEditorContext& ctx, TColor color);
// The same for one shape alone, outside any batch: Cancel gives each picture back its own colour.
void SetShapeColor(TEditorContext& ctx, TdtpShape* shape, TColor color);
// The swatch's colours when a shape took the gradient, none otherwise.
std::optional<TSwatchColors> SetSelectionGradientColors(TEditorContext& ctx, TColor color1, TColor color2,
                                                        int alpha1, int alpha2);
void SetSelectionGradientFillMethod(TEditorContext& ctx, int method);
// The swatch's style for a gradient direction; none for a number that is no direction.
std::optional<TSwatchStyle> SwatchStyleOfDirection(int direction);
// The swatch's style when a shape took the direction, none otherwise (an unknown direction included).
std::optional<TSwatchStyle> SetSelectionGradientDirection(TEditorContext& ctx, int direction);
void SetSelectionGradientReplace(TEditorContext& ctx, const std::string& channelName);
void SetSelectionGradientPreset(TEditorContext& ctx, int preset);
void SetSelectionReplaceChannel(TEditorContext& ctx, TColor channelColor, const std::string& effectName);
// The picture is read once, before any shape changes: a file that cannot be read or does not decode
// changes nothing and is reported. An empty name switches the picture fill off again. True when the
// selection took the picture.
bool SetSelectionTexturePicture(TEditorContext& ctx, const std::string& fileName);
void SetSelectionTextureTiled(TEditorContext& ctx, bool tiled);
void SetSelectionTextureOffset(TEditorContext& ctx, int x, int y);

// ---- Shaped mask ----
inline constexpr const char* kOneShapeAtATimeText = "Please select one shape at a time";
// "star", "Ellipse" or "Rect" replaces an earlier shaped mask; any other word gives the mask's default
// shape. Only a shape with exactly its fixed stack (after that replacement) takes the mask.
void SetSelectionMask(TEditorContext& ctx, const std::string& maskName);
void RemoveSelectionMask(TEditorContext& ctx);
