#pragma once
// Panel synchronisation: the property controls of the legacy tool window, the ribbon and the Advanced Tools
// dock all show one shape, the first selected one. What they show is worked out here as a list of named
// states, in the order the controls are set, and handed to the window, which sets them silently.

#include <QVariant>
#include <string>
#include <string_view>

#include "editor/frame/EditorContext.h"
#include "editor/frame/MainFrames.h"
#include "platform/Colors.h"

class TdtpShape;
class TdtpDocument;

// The property controls these routines fill; the panel units build them under these names.
namespace ctl {
using N = std::string_view;
// Size, opacity, aspect, rotation and flips.
inline constexpr N XTBShapesWidth = "XTBShapesWidth";
inline constexpr N XTBObjectWidth = "XTBObjectWidth";
inline constexpr N XTBShapesHeight = "XTBShapesHeight";
inline constexpr N XTBObjectHeight = "XTBObjectHeight";
inline constexpr N XTBShapesOpacity = "XTBShapesOpacity";
inline constexpr N XTBAdvTPOpacity = "XTBAdvTPOpacity";
inline constexpr N XTBObjectOpacity = "XTBObjectOpacity";
inline constexpr N XTBShadowOpacity = "XTBShadowOpacity";
inline constexpr N tbarOpacity = "tbarOpacity";
inline constexpr N chkPreserveAspect = "chkPreserveAspect";
inline constexpr N CbpreserveAspect = "CbpreserveAspect";
inline constexpr N CbAspectRatioShapes = "CbAspectRatioShapes";
inline constexpr N RadioDialAdvToolPanel = "RadioDialAdvToolPanel";
inline constexpr N dialNewRotateObject = "dialNewRotateObject";
inline constexpr N dialTextNormalNewRotate = "dialTextNormalNewRotate";
inline constexpr N btnObjectFlipH = "btnObjectFlipH";
inline constexpr N btnObjectFlipV = "btnObjectFlipV";
inline constexpr N tbtnHorizondalFlip = "tbtnHorizondalFlip";
inline constexpr N tbtnVerticalFlip = "tbtnVerticalFlip";
// Lines, rounded rectangles, stars.
inline constexpr N XTBlinewidth = "XTBlinewidth";
inline constexpr N CbArrowOne = "CbArrowOne";
inline constexpr N CbArrowtwo = "CbArrowtwo";
inline constexpr N XTBArrowOneWidth = "XTBArrowOneWidth";
inline constexpr N XTBArrowTwoWidth = "XTBArrowTwoWidth";
inline constexpr N XTBArrowOneLenght = "XTBArrowOneLenght";
inline constexpr N XTBArrowTwoLength = "XTBArrowTwoLength";
inline constexpr N XTBCornerWidth = "XTBCornerWidth";
inline constexpr N XTBCornerHeight = "XTBCornerHeight";
inline constexpr N XtbStarEdgeUnit = "XtbStarEdgeUnit";
inline constexpr N XTBstarouterUnit = "XTBstarouterUnit";
inline constexpr N XTBStarInnnerUnit = "XTBStarInnnerUnit";
// Polygon outline and fill.
inline constexpr N CbOutLine = "CbOutLine";
inline constexpr N CcbOutlineColor = "CcbOutlineColor";
inline constexpr N cpbAdvTOutCol = "cpbAdvTOutCol";
inline constexpr N CpbshapesOutlineColor = "CpbshapesOutlineColor";
inline constexpr N XTROutlineWidth = "XTROutlineWidth";
inline constexpr N XTBAdvTwidth = "XTBAdvTwidth";
inline constexpr N XTBShapesOutlineWidth = "XTBShapesOutlineWidth";
inline constexpr N cbfill = "cbfill";
inline constexpr N CcbFillColor = "CcbFillColor";
inline constexpr N cpbAdvPolFillCol = "cpbAdvPolFillCol";
inline constexpr N CpbshapesFillColor = "CpbshapesFillColor";
inline constexpr N XTRFillOpacity = "XTRFillOpacity";
inline constexpr N XTBPolFillOpac = "XTBPolFillOpac";
inline constexpr N XTBShapesfillOpacity = "XTBShapesfillOpacity";
inline constexpr N cpbFillColor = "cpbFillColor";
// Colour and gradient.
inline constexpr N CbMonoColor = "CbMonoColor";
inline constexpr N CcoObjectColor = "CcoObjectColor";
inline constexpr N cmbGradientpreset = "cmbGradientpreset";
inline constexpr N CcbGradientColor1 = "CcbGradientColor1";
inline constexpr N CcbGradientColor2 = "CcbGradientColor2";
inline constexpr N PanelGradientC1 = "PanelGradientC1";
inline constexpr N PanelGradientC2 = "PanelGradientC2";
inline constexpr N PanelGradientC3 = "PanelGradientC3";
inline constexpr N PanelGradientC4 = "PanelGradientC4";
inline constexpr N XTBgradientAlpha1 = "XTBgradientAlpha1";
inline constexpr N XTBgradientAlpha2 = "XTBgradientAlpha2";
inline constexpr N tbarGradientalpha1 = "tbarGradientalpha1";
inline constexpr N tbarGradientalpha2 = "tbarGradientalpha2";
inline constexpr N GradientTextpatten = "GradientTextpatten";
inline constexpr N CbgradientDirection = "CbgradientDirection";
inline constexpr N cbGradientFillmethod = "cbGradientFillmethod";
inline constexpr N RepRed = "RepRed";
inline constexpr N RepGreen = "RepGreen";
inline constexpr N RepBlue = "RepBlue";
inline constexpr N RepAlpha = "RepAlpha";
inline constexpr N RepAny = "RepAny";
// Text.
inline constexpr N AdvComboBoxFontSize = "AdvComboBoxFontSize";
inline constexpr N tbarTextscale = "tbarTextscale";
inline constexpr N txtAdvTTextCaption = "txtAdvTTextCaption";
inline constexpr N tbtnBold = "tbtnBold";
inline constexpr N tbtnItalics = "tbtnItalics";
inline constexpr N tbtnUnderline = "tbtnUnderline";
inline constexpr N tbtnStrikeout = "tbtnStrikeout";
inline constexpr N btnTextBold = "btnTextBold";
inline constexpr N btnTextItalic = "btnTextItalic";
inline constexpr N btnTextUnderline = "btnTextUnderline";
inline constexpr N btnTextStrikeOut = "btnTextStrikeOut";
inline constexpr N btnBold = "btnBold";
inline constexpr N btnItai = "btnItai";
inline constexpr N btnUnderLine = "btnUnderLine";
inline constexpr N btnstr = "btnstr";
inline constexpr N tbtnTextAlignleft = "tbtnTextAlignleft";
inline constexpr N btnTextLeftAlign = "btnTextLeftAlign";
inline constexpr N btnLAlign = "btnLAlign";
inline constexpr N tbtnTextAlignCenter = "tbtnTextAlignCenter";
inline constexpr N btnTextCenterAlign = "btnTextCenterAlign";
inline constexpr N btnCAlign = "btnCAlign";
inline constexpr N tbtnTextAlignRight = "tbtnTextAlignRight";
inline constexpr N btnTextRightAlign = "btnTextRightAlign";
inline constexpr N btnRAlign = "btnRAlign";
inline constexpr N chkWordWrap = "chkWordWrap";
inline constexpr N btnTextHFlip = "btnTextHFlip";
inline constexpr N btnTextFlipH = "btnTextFlipH";
inline constexpr N btnTextVFlip = "btnTextVFlip";
inline constexpr N btnTextFlipV = "btnTextFlipV";
inline constexpr N tbarTextopacity = "tbarTextopacity";
inline constexpr N AdvHomeTextFont = "AdvHomeTextFont";
inline constexpr N chkTextautosize = "chkTextautosize";
inline constexpr N XTBCharSpace = "XTBCharSpace";
inline constexpr N chkTextOutline = "chkTextOutline";
inline constexpr N cpbTextOutlineColor = "cpbTextOutlineColor";
inline constexpr N tbarTextOutlineWidth = "tbarTextOutlineWidth";
inline constexpr N txtTextOutlineWidth = "txtTextOutlineWidth";
inline constexpr N ccbOutLineTextColor = "ccbOutLineTextColor";
inline constexpr N XTBOutlineWidth = "XTBOutlineWidth";
inline constexpr N XTBCircleAngle = "XTBCircleAngle";
inline constexpr N XTBWavyTextVertW = "XTBWavyTextVertW";
inline constexpr N XTBWavyTextVertA = "XTBWavyTextVertA";
inline constexpr N XTBWavyTextVertS = "XTBWavyTextVertS";
inline constexpr N XTBWavyTextHorW = "XTBWavyTextHorW";
inline constexpr N XTBWavyTextHorA = "XTBWavyTextHorA";
inline constexpr N XTBWavyTextHorS = "XTBWavyTextHorS";
// Shadow, picture, frame, blur and adjustments.
inline constexpr N XTBShadowBlurRadious = "XTBShadowBlurRadious";
inline constexpr N XTBShadowVPosition = "XTBShadowVPosition";
inline constexpr N XTBShadowHPosition = "XTBShadowHPosition";
inline constexpr N XTBShadowOpacity2 = "XTBShadowOpacity2";
inline constexpr N CcbShadowColor = "CcbShadowColor";
inline constexpr N CbImageTiled = "CbImageTiled";
inline constexpr N XTBImageHdisp = "XTBImageHdisp";
inline constexpr N XTBImageVdisp = "XTBImageVdisp";
inline constexpr N txtFileName = "txtFileName";
inline constexpr N XiTrackBarFrameWidth = "XiTrackBarFrameWidth";
inline constexpr N XiTrackBarFrameSpacing = "XiTrackBarFrameSpacing";
inline constexpr N XiTrackBarFrameRadius = "XiTrackBarFrameRadius";
inline constexpr N CcbFrameColor = "CcbFrameColor";
inline constexpr N XiTrackBarBlurOpacity = "XiTrackBarBlurOpacity";
inline constexpr N XiTrackBarBlurRadius = "XiTrackBarBlurRadius";
inline constexpr N CcbBlurColor = "CcbBlurColor";
inline constexpr N XTBBrightness = "XTBBrightness";
inline constexpr N XTBContrast = "XTBContrast";
inline constexpr N XTBHue = "XTBHue";
inline constexpr N XTBSaturation = "XTBSaturation";
inline constexpr N XTBLightness = "XTBLightness";
inline constexpr N XiTrackBarEmbossHeight = "XiTrackBarEmbossHeight";
inline constexpr N SepiaTrackbar = "SepiaTrackbar";
// Position spin edits.
inline constexpr N spinAlLeft = "spinAlLeft";
inline constexpr N spinAlTop = "spinAlTop";
inline constexpr N spinAlWidth = "spinAlWidth";
inline constexpr N spinAlHeight = "spinAlHeight";
// Legacy sliders that only get their ranges here.
inline constexpr N tbarOpacitygeneral = "tbarOpacitygeneral";
inline constexpr N tbarBlurradius = "tbarBlurradius";
inline constexpr N tbarShadowopacity = "tbarShadowopacity";
inline constexpr N tbarShadowhdisp = "tbarShadowhdisp";
inline constexpr N tbarShadowvdisp = "tbarShadowvdisp";
inline constexpr N tbarEmbossHeight = "tbarEmbossHeight";
inline constexpr N tbarTextradius = "tbarTextradius";
inline constexpr N tbarTextXdip = "tbarTextXdip";
inline constexpr N tbarTextYdisp = "tbarTextYdisp";
inline constexpr N tbarObjectFrameWidth = "tbarObjectFrameWidth";
inline constexpr N tbarObjectFrameSpacing = "tbarObjectFrameSpacing";
inline constexpr N tbarObjectFrameRadius = "tbarObjectFrameRadius";
inline constexpr N tbarWavyTextVertW = "tbarWavyTextVertW";
inline constexpr N tbarWavyTextVertA = "tbarWavyTextVertA";
inline constexpr N tbarWavyTextVertS = "tbarWavyTextVertS";
inline constexpr N tbarWavyTextHorW = "tbarWavyTextHorW";
inline constexpr N tbarWavyTextHorA = "tbarWavyTextHorA";
inline constexpr N tbarWavyTextHorS = "tbarWavyTextHorS";
}  // namespace ctl

// ---- The states, worked out without a window ----

// A colour as a colour button's state: 0xRRGGBB, alpha dropped, system colours resolved.
QVariant ColorStateValue(TColor color);
// "S" shapes, "O" pictures, "T" texts, "G" groups, "" any other class, by the shape's own class.
std::string shapeKindCode(const TdtpShape* shape);
// The rotation dial's position for a shape angle in degrees.
int DialValue(float angle);

// Everything the panels show of the document's panel shape, in the order the controls are set.
// legacyOpacity is the legacy opacity slider's position (the shadow opacity slider copies it); an invalid
// value skips that copy.
TFrameStates PanelStatesOfShape(TdtpDocument& document, TdtpShape& shape, const QVariant& legacyOpacity);
// The neutral values of the colour, gradient, picture, effect and position controls; the sepia slider last.
TFrameStates EffectControlResetStates();
// The legacy sliders' ranges and start positions, and the ribbon's star sliders.
TFrameStates SliderRangeStates();
// The position spin edits' and size sliders' ranges for the current page; empty without a page.
TFrameStates AlignmentControlStates(const TdtpDocument& document);
TFrameStates ClearedPropertyStates();

// ---- The routines ----

// Fills the panels from the first selected shape. shape is the caller's focused shape; the panels follow the
// selection whatever it is.
void syncPanelsFromShape(TEditorContext& ctx, TdtpShape* shape);
void initialiseAllignmentControls(TEditorContext& ctx);
// The sliders' ranges at start-up.
void SetPropertySliderRanges(TEditorContext& ctx);
void LayOutPropertyPanels(TEditorContext& ctx);
void EnableAllPanels(TEditorContext& ctx);
void ClearPropertyControls(TEditorContext& ctx);
// The four alignment spin edits step by 1, the four size sliders tick every 1.
void ResetAlignmentSteps(TEditorContext& ctx);
