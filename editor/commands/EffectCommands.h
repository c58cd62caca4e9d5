#pragma once
// The effect and adjustment panels without their widgets: shadow, frame, blur, emboss, hue/saturation/
// lightness, brightness/contrast, sepia and the polygon mask. Each effect has two sets of controls, the
// legacy panel and the ribbon bar; one table of slider rows drives both. A change previews on the selection
// at once; Apply keeps it, Cancel gives every selected shape back the effect and opacity it had when the
// preview began.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "editor/frame/EditorContext.h"
#include "editor/frame/EditorState.h"

class TdtpShape;

namespace ctl {
using N = std::string_view;
// Shadow: the legacy panel, then the ribbon bar.
inline constexpr N txtObjectOpacity2 = "txtObjectOpacity2";
inline constexpr N txtObjectShadowOpacity = "txtObjectShadowOpacity";
inline constexpr N txtObjectShadowBlurRadius = "txtObjectShadowBlurRadius";
inline constexpr N cpbShadowcolor = "cpbShadowcolor";
inline constexpr N txtObjectShadowHDisp = "txtObjectShadowHDisp";
inline constexpr N txtObjectShadowVDisp = "txtObjectShadowVDisp";
inline constexpr N btnSadowApply = "btnSadowApply";
inline constexpr N btnShadowCancel = "btnShadowCancel";
inline constexpr N txtEffectShadowOpacity = "txtEffectShadowOpacity";
inline constexpr N txtEffectShadowSOpacity = "txtEffectShadowSOpacity";
inline constexpr N txtEffectShadowBlurRad = "txtEffectShadowBlurRad";
inline constexpr N txtEffectShadowVposition = "txtEffectShadowVposition";
inline constexpr N txtEffectShadowHposition = "txtEffectShadowHposition";
inline constexpr N AdvGbEShadowApply = "AdvGbEShadowApply";
inline constexpr N AdvGbEShadowCancel = "AdvGbEShadowCancel";
// Frame.
inline constexpr N cpbObjectFrameColor = "cpbObjectFrameColor";
inline constexpr N txtObjectFrameWidth = "txtObjectFrameWidth";
inline constexpr N txtObjectFrameSpacing = "txtObjectFrameSpacing";
inline constexpr N txtObjectFrameRadius = "txtObjectFrameRadius";
inline constexpr N btnFrameApply = "btnFrameApply";
inline constexpr N btnFrameCancel = "btnFrameCancel";
inline constexpr N txtFrameWidthBox = "txtFrameWidthBox";
inline constexpr N txtFrameSpacingBox = "txtFrameSpacingBox";
inline constexpr N txtFrameRadiusBox = "txtFrameRadiusBox";
inline constexpr N AdvGBEFrameApply = "AdvGBEFrameApply";
inline constexpr N AdvGbEFrameCancel = "AdvGbEFrameCancel";
// Blur.
inline constexpr N tbarObjBlur = "tbarObjBlur";
inline constexpr N txtObjectBlurRadius = "txtObjectBlurRadius";
inline constexpr N cpbObjBlurColor = "cpbObjBlurColor";
inline constexpr N txtObjectOpacity3 = "txtObjectOpacity3";
inline constexpr N btnBlurApply = "btnBlurApply";
inline constexpr N btnBlurCancel = "btnBlurCancel";
inline constexpr N txtEffectBlurRadious = "txtEffectBlurRadious";
inline constexpr N txtEffectBlurOpacity = "txtEffectBlurOpacity";
inline constexpr N AdvGbEBlurApply = "AdvGbEBlurApply";
inline constexpr N AdvGbEBlurCancel = "AdvGbEBlurCancel";
// Emboss.
inline constexpr N txtEmbossHeight = "txtEmbossHeight";
inline constexpr N btnEmbossApply = "btnEmbossApply";
inline constexpr N btnEmbossCancel = "btnEmbossCancel";
inline constexpr N txtEffectEmbossHeight = "txtEffectEmbossHeight";
inline constexpr N AdvGbEmbossApply = "AdvGbEmbossApply";
inline constexpr N AdvGbEmbossCancel = "AdvGbEmbossCancel";
// Hue, saturation and lightness.
inline constexpr N tbarHue = "tbarHue";
inline constexpr N tbarSaturation = "tbarSaturation";
inline constexpr N tbarLightness = "tbarLightness";
inline constexpr N txtHue = "txtHue";
inline constexpr N txtSaturation = "txtSaturation";
inline constexpr N txtLightness = "txtLightness";
inline constexpr N btnHSLApply = "btnHSLApply";
inline constexpr N btnHSLCancel = "btnHSLCancel";
inline constexpr N txtHueValue = "txtHueValue";
inline constexpr N txtSaturationValue = "txtSaturationValue";
inline constexpr N txtLightnessValue = "txtLightnessValue";
inline constexpr N AdvGbHULApply = "AdvGbHULApply";
inline constexpr N AdvGbHSlCancel = "AdvGbHSlCancel";
// Brightness and contrast.
inline constexpr N tbarBrightness = "tbarBrightness";
inline constexpr N tbarContrast = "tbarContrast";
inline constexpr N txtBrightness = "txtBrightness";
inline constexpr N txtContrast = "txtContrast";
inline constexpr N btnBrightnessApply = "btnBrightnessApply";
inline constexpr N btnBrightnessCancel = "btnBrightnessCancel";
inline constexpr N txtbrightnessValue = "txtbrightnessValue";
inline constexpr N txtContrastValue = "txtContrastValue";
inline constexpr N AdvGbBrigthApply = "AdvGbBrigthApply";
inline constexpr N AdvGbBrightCancel = "AdvGbBrightCancel";
// Sepia (ribbon only).
inline constexpr N txtSepiaWidth = "txtSepiaWidth";
inline constexpr N btnSepiaApply = "btnSepiaApply";
inline constexpr N btnSepiaCancel = "btnSepiaCancel";
// Polygon mask (ribbon only): "Apply" does nothing, "Cancel" removes the mask.
inline constexpr N btnStarMask = "btnStarMask";
inline constexpr N btnEllipseMask = "btnEllipseMask";
inline constexpr N btnRndMask = "btnRndMask";
inline constexpr N AdvGlowButton9 = "AdvGlowButton9";
inline constexpr N AdvGlowButton16 = "AdvGlowButton16";
// The effect chooser of the ribbon and its menu items.
inline constexpr N AdvGMbChooseEffect = "AdvGMbChooseEffect";
inline constexpr N AdvPMEffectSelect = "AdvPMEffectSelect";
inline constexpr N aaa1 = "aaa1";
inline constexpr N aaxxx1 = "aaxxx1";
inline constexpr N Blur2 = "Blur2";
inline constexpr N Emboss1 = "Emboss1";
inline constexpr N PolygonMask1 = "PolygonMask1";
inline constexpr N Sepia1 = "Sepia1";
}  // namespace ctl

enum class TEffectKind : uint8_t { Shadow, Frame, Blur, Emboss, Hsl, BrightContr, Sepia };
// Which of the two sets a control belongs to; a routine reads the other values it needs from its own set.
enum class TEffectSet : uint8_t { Legacy, Ribbon };

// One effect's place in the stack and its buttons.
struct TEffectRow {
    TEffectKind Kind;
    TEffectStackSlot Slot;
    std::string_view LegacyPanel;  // empty: no legacy panel
    std::string_view LegacyApply;
    std::string_view LegacyCancel;
    std::string_view RibbonBar;
    const char* RibbonCaption;
    std::string_view RibbonApply;
    std::string_view RibbonCancel;
    // Cancel leaves every shape it finds nothing kept for fully opaque.
    bool CancelMakesOpaque;
    // What Apply records as the applied slot; kNoEffectSlot leaves it.
    TEffectStackSlot AppliedSlot;
};
std::span<const TEffectRow> EffectRows();
const TEffectRow& EffectRowOf(TEffectKind kind);

// How an edit beside a slider filters keys.
enum class TEditFilter : uint8_t {
    Signed,                     // digits, "-", Enter, Backspace, Tab
    Numeric,                    // digits, ".", Enter, Backspace, Tab
    NumericSingleDecimalPoint,  // the same, and a "." only while the text holds none
};

// The shadow-opacity edits show 0..255 for a slider of 0..1000.
enum class TEditConversion : uint8_t { None, ShadowOpacity };

struct TEffectSliderRow {
    TEffectKind Kind;
    TEffectSet Set;
    std::string_view Slider;
    std::string_view Edit;  // empty: none
    const char* Caption;
    int Min;
    int Max;
    int Initial;
    // The numbers the edit takes; a number outside gives Reset (in the edit's numbers).
    int EditMin;
    int EditMax;
    int Reset;
    TEditConversion Conversion;
    TEditFilter Filter;
    // On Enter, a "-" after the first character turns the text into "0".
    bool MinusOnlyFirst;
    // Runs the row's routine with the positions and colours of its set.
    void (*Routine)(TEditorContext& ctx, TEffectSet set);
};
std::span<const TEffectSliderRow> EffectSliderRows();

struct TEffectColorRow {
    TEffectKind Kind;
    TEffectSet Set;
    std::string_view Button;
    const char* Caption;
    void (*Routine)(TEditorContext& ctx, TEffectSet set);
};
std::span<const TEffectColorRow> EffectColorRows();

// ---- The edits -------------------------------------------------------------------------------------------
// Whether a typed key reaches the edit, whose text is text before the key.
bool EffectEditKeyPasses(const TEffectSliderRow& row, std::string_view text, char32_t key);
// What Enter makes of the text, in the edit's numbers: the number when it lies in the edit's range, the
// row's reset number when it does not, none for a text that is no whole number.
std::optional<int> EffectEditNumber(const TEffectSliderRow& row, std::string text);
// The slider position for an edit's number, and the number an edit shows for a position.
int EffectSliderPosition(const TEffectSliderRow& row, int number);
int EffectEditShows(const TEffectSliderRow& row, int position);

// ---- Changes, Apply and Cancel ---------------------------------------------------------------------------
// The slider stands at position (the window shows it already): the selection takes what its set shows, and
// the effect's legacy Cancel button is enabled.
void EffectSliderChanged(TEditorContext& ctx, const TEffectSliderRow& row, int position);
// The colour button shows the colour picked; the same as a slider change.
void EffectColorChanged(TEditorContext& ctx, const TEffectColorRow& row);
// Keeps what the effect previewed and shows the focused shape again.
void ApplyEffect(TEditorContext& ctx, TEffectKind kind);
// Each selected shape takes back the effect and opacity it had when the preview began; one that had none
// kept switches the effect off (and, for the shadow, blur and emboss, becomes opaque). The preview's own
// undo records go with it, so the next Undo takes back what the person did before the preview.
void CancelEffect(TEditorContext& ctx, TEffectKind kind);
// The shape is going: what was kept for it goes too.
void ForgetEffectPreview(TEditorState& state, const TdtpShape* shape);

// ---- Choosing --------------------------------------------------------------------------------------------
// The ribbon's effect menu: the bar of the item shows at its width, the five others hide.
void ChooseEffectBar(TEditorContext& ctx, std::string_view menuItem);
struct TEffectMenuItem {
    std::string_view Name;
    const char* Caption;
    std::string_view Bar;
    int Width;
};
std::span<const TEffectMenuItem> EffectMenuItems();
// Shows one legacy effect panel by name ("SHADOW", "FRAME", "BLUR", "EMBOSS", "OUTLINE", any case) and
// hides the four others; another name does nothing.
void showEffectPanel(TEditorContext& ctx, std::string_view name);

// ---- Polygon mask ----------------------------------------------------------------------------------------
// "star", "Ellipse" or "Rect" on the selection; nothing without one.
void ApplyEffectMask(TEditorContext& ctx, const std::string& maskName);
void CancelEffectMask(TEditorContext& ctx);
