#pragma once
// The four fill tools of the colour page and their legacy twins: a mono colour for pictures and texts, the
// polygon colours, the two-colour gradient and the picture fill. Every change previews on the selection at
// once; Apply keeps it and Cancel switches the tool's fill off and gives every selected shape back the
// colours it had when it was focused, inserted or last applied, each shape its own.

#include <cstdint>
#include <string_view>

#include "editor/frame/EditorContext.h"
#include "platform/Colors.h"

class TdtpShape;
struct TEditorState;

// The fill tools' controls that the panel synchronisation does not already name (see PanelNames.h).
namespace ctl {
using N = std::string_view;
// Mono colour: ribbon, then legacy.
inline constexpr N AdvGlowMenuButtonColor = "AdvGlowMenuButtonColor";
inline constexpr N AdvGbSolidApply = "AdvGbSolidApply";
inline constexpr N AdvGbSilidCancel = "AdvGbSilidCancel";
inline constexpr N cpbMonocolor = "cpbMonocolor";
inline constexpr N btnAdvancedColor = "btnAdvancedColor";
inline constexpr N btnSolidColorApply = "btnSolidColorApply";
inline constexpr N btnSolidColorCancel = "btnSolidColorCancel";
// Polygon colours (the colour controls themselves belong to the shape panels).
inline constexpr N AdvGBSolid2Apply = "AdvGBSolid2Apply";
inline constexpr N AdvGBSolid2Cancel = "AdvGBSolid2Cancel";
inline constexpr N btnPolygonColorApply = "btnPolygonColorApply";
inline constexpr N btnPolygonColorCancel = "btnPolygonColorCancel";
// Gradient.
inline constexpr N AdvGbGradientApply = "AdvGbGradientApply";
inline constexpr N AdvGbGradientCancel = "AdvGbGradientCancel";
inline constexpr N cpbGradientcolor1 = "cpbGradientcolor1";
inline constexpr N cpbGradientcolor2 = "cpbGradientcolor2";
inline constexpr N cmbGradientdirection = "cmbGradientdirection";
inline constexpr N cmbGradientfillmethod = "cmbGradientfillmethod";
inline constexpr N gradientText = "gradientText";
inline constexpr N panelGradientColor1 = "panelGradientColor1";
inline constexpr N panelGradientColor2 = "panelGradientColor2";
inline constexpr N panelgradienttnail1 = "panelgradienttnail1";
inline constexpr N panelGradientTnail2 = "panelGradientTnail2";
inline constexpr N btnRedReplace = "btnRedReplace";
inline constexpr N btnGreenReplace = "btnGreenReplace";
inline constexpr N btnBlueReplace = "btnBlueReplace";
inline constexpr N btnGradientApply = "btnGradientApply";
inline constexpr N btnGradientCancel = "btnGradientCancel";
// Picture fill.
inline constexpr N btnBroewsImage = "btnBroewsImage";
inline constexpr N btnBroewsImage2 = "btnBroewsImage2";
inline constexpr N AdvGbPitureApply = "AdvGbPitureApply";
inline constexpr N AdvGbpitureCancel = "AdvGbpitureCancel";
inline constexpr N btnPictBrowse = "btnPictBrowse";
inline constexpr N tbarTextopacityimage = "tbarTextopacityimage";
inline constexpr N txtOpacityImage = "txtOpacityImage";
inline constexpr N chkTextimagetiled = "chkTextimagetiled";
inline constexpr N btnTextureApply = "btnTextureApply";
inline constexpr N btnTextureCancel = "btnTextureCancel";
}  // namespace ctl

enum class TFillTool : uint8_t { Mono, Polygon, Gradient, Picture };

// The title of the picture chooser.
inline constexpr const char* kChoosePictureTitle = "Change to another file (choose)";

// ---- The colours Cancel gives back ----
// Every selected shape keeps its colours of now: a picture forgets its mono colour, a polygon shape keeps its
// outline and fill, a text its font colour.
void RememberFillStyles(TEditorContext& ctx);
// The shape is going: what was kept for it goes too.
void ForgetFillStyle(TEditorState& state, const TdtpShape* shape);

// ---- Mono colour ----
// Both mono buttons show the colour and the selection takes it.
void ApplyMonoColor(TEditorContext& ctx, TColor color);

// ---- Apply and Cancel ----
// Keeps what the tool previewed. monoColor is the colour of the mono button pressed (mono tool only).
void ApplyFillTool(TEditorContext& ctx, TFillTool tool, TColor monoColor = clBlack);
// Switches the tool's fill off and restores what each selected shape kept, in one undo group.
void CancelFillTool(TEditorContext& ctx, TFillTool tool);

// ---- Gradient ----
// The selection takes the ribbon's two colour buttons and alpha sliders; the swatches show the colours.
void applyGradient(TEditorContext& ctx);
// Gradient colour 1 or 2 from any of its buttons: every copy shows it, then applyGradient.
void ApplyGradientColor(TEditorContext& ctx, int which, TColor color);
// Alpha 1 or 2 from the ribbon's or the legacy slider: both show it, then applyGradient.
void ApplyGradientAlpha(TEditorContext& ctx, int which, int alpha);
// The legacy colour panels exchange their colours, every gradient button follows, and the selection takes
// them.
void swapGradientColors(TEditorContext& ctx);
// The gradient's direction from either direction box; both boxes and both swatches show it.
void ApplyGradientDirection(TEditorContext& ctx, int direction);
void ApplyGradientFillMethod(TEditorContext& ctx, int method);
void ApplyGradientPreset(TEditorContext& ctx, int preset);

// ---- Picture ----
// The picture chooser; it starts in the user data folder's "Imported Images" when importedImages, else in
// its "Textures". A chosen picture fills the selection by the blue channel and its name is shown.
void ChooseFillPicture(TEditorContext& ctx, bool importedImages);
// The picture bar's opacity slider or its legacy twin: every opacity slider shows it.
void ApplyPictureOpacity(TEditorContext& ctx, int alpha);
// The displacement sliders of the ribbon (or the legacy twins) move the picture.
void ApplyTextureOffset(TEditorContext& ctx, bool legacy);
void ApplyTextureTiled(TEditorContext& ctx, bool tiled, bool legacy);
