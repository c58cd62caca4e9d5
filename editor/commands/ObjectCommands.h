#pragma once
// What the object and shape panels do beyond the selection routines: one undo group per user action, the
// size cascade that keeps the height slider showing the shape's height, the opacity fan-out, the dial
// numbers, the rule of the number edits beside the sliders, and Duplicate and Delete on the selection.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "editor/frame/EditorContext.h"

// The controls of the object, shape, line, star and polygon colour panels that the synchronisation does not
// already name (see PanelNames.h), and the value edits beside their sliders.
namespace ctl {
using N = std::string_view;
// Object Tools and Shape Tools buttons, value edits and their Advanced Tools twins.
inline constexpr N AdvGlowButton1 = "AdvGlowButton1";
inline constexpr N AdvGlowButton2 = "AdvGlowButton2";
inline constexpr N AdvGlowButton7 = "AdvGlowButton7";
inline constexpr N AdvGlowButton8 = "AdvGlowButton8";
inline constexpr N AdvGlowButton11 = "AdvGlowButton11";
inline constexpr N AdvGlowButton12 = "AdvGlowButton12";
inline constexpr N AdvGlowButton26 = "AdvGlowButton26";
inline constexpr N AdvGlowButton27 = "AdvGlowButton27";
inline constexpr N AdvGlowButton32 = "AdvGlowButton32";
inline constexpr N txtObjectOpacityValue = "txtObjectOpacityValue";
inline constexpr N txtShapesOpacityValue = "txtShapesOpacityValue";
inline constexpr N txtAdvTPOpacityValue = "txtAdvTPOpacityValue";
inline constexpr N txtRotateobjectValue = "txtRotateobjectValue";
inline constexpr N txtAdvTPRotateValue = "txtAdvTPRotateValue";
inline constexpr N TxtShapesWidthValue = "TxtShapesWidthValue";
inline constexpr N TxtShapesHeightValue = "TxtShapesHeightValue";
inline constexpr N txtObjectWidthvalue = "txtObjectWidthvalue";
inline constexpr N txtObjectHeightValue = "txtObjectHeightValue";
inline constexpr N txtLineWidthValue = "txtLineWidthValue";
inline constexpr N txtArrowOneWValue = "txtArrowOneWValue";
inline constexpr N txtArrowOneLValue = "txtArrowOneLValue";
inline constexpr N txtArrowTwoWValue = "txtArrowTwoWValue";
inline constexpr N txtArrowTwoLValue = "txtArrowTwoLValue";
inline constexpr N txtCornerWidthVAlue = "txtCornerWidthVAlue";
inline constexpr N TxtCornerHeightValue = "TxtCornerHeightValue";
inline constexpr N txtEdgeunitvalue = "txtEdgeunitvalue";
inline constexpr N TxtStarOutervalue = "TxtStarOutervalue";
inline constexpr N txtInnerUnitValue = "txtInnerUnitValue";
inline constexpr N CbAdvTpolyOut = "CbAdvTpolyOut";
inline constexpr N CbShapesOutline = "CbShapesOutline";
inline constexpr N txtAdvTWidthV = "txtAdvTWidthV";
inline constexpr N TxtOutLineWidthValue = "TxtOutLineWidthValue";
inline constexpr N cbAdvTPolFill = "cbAdvTPolFill";
inline constexpr N CbShapesFillColor = "CbShapesFillColor";
inline constexpr N txtAdvTOpacValue = "txtAdvTOpacValue";
inline constexpr N txtFillOpacityValue = "txtFillOpacityValue";
// The legacy object, line, rounded rectangle, star and polygon colour panels.
inline constexpr N txtObjectOpacity = "txtObjectOpacity";
inline constexpr N dialRotateObject = "dialRotateObject";
inline constexpr N txtObjectAngle = "txtObjectAngle";
inline constexpr N tbarScaleWidth = "tbarScaleWidth";
inline constexpr N tbarScaleHeight = "tbarScaleHeight";
inline constexpr N txtObjectScaleWidth = "txtObjectScaleWidth";
inline constexpr N txtObjectScaleHeight = "txtObjectScaleHeight";
inline constexpr N btnObjectDuplicate = "btnObjectDuplicate";
inline constexpr N btnObjectDelete = "btnObjectDelete";
inline constexpr N tbarLinewidth = "tbarLinewidth";
inline constexpr N txtLineWidth = "txtLineWidth";
inline constexpr N tbarArrow1Width = "tbarArrow1Width";
inline constexpr N tbarArrow2Width = "tbarArrow2Width";
inline constexpr N tbarArrow1Length = "tbarArrow1Length";
inline constexpr N tbarArrow2Length = "tbarArrow2Length";
inline constexpr N txtArrow1Width = "txtArrow1Width";
inline constexpr N txtArrow2width = "txtArrow2width";
inline constexpr N txtArrow1Length = "txtArrow1Length";
inline constexpr N txtArrow2Length = "txtArrow2Length";
inline constexpr N cmbArrow1 = "cmbArrow1";
inline constexpr N cmbArrow2 = "cmbArrow2";
inline constexpr N tbarRentangleCornerWidth = "tbarRentangleCornerWidth";
inline constexpr N tbarRentangleCornerHeight = "tbarRentangleCornerHeight";
inline constexpr N txtRentangleCornerWidth = "txtRentangleCornerWidth";
inline constexpr N txtRentangleCornerHeight = "txtRentangleCornerHeight";
inline constexpr N tbarCornerCount = "tbarCornerCount";
inline constexpr N tbarCornerX = "tbarCornerX";
inline constexpr N tbarCornerY = "tbarCornerY";
inline constexpr N txtCornerCount = "txtCornerCount";
inline constexpr N txtCornerX = "txtCornerX";
inline constexpr N txtCornerY = "txtCornerY";
inline constexpr N chkUseOutline = "chkUseOutline";
inline constexpr N cpbOutlineColor = "cpbOutlineColor";
inline constexpr N tbarOutlineWidth = "tbarOutlineWidth";
inline constexpr N txtOutlineWidth = "txtOutlineWidth";
inline constexpr N chkUseFill = "chkUseFill";
inline constexpr N tbarFillOpacity = "tbarFillOpacity";
inline constexpr N txtFillOpacity = "txtFillOpacity";
}  // namespace ctl

// One user action, one undo group, whatever the page holds. A group kept open over a slider drag lets the
// page repaint meanwhile (repaintWithin); any other holds the repaint to its end.
class TUserAction {
public:
    explicit TUserAction(TEditorContext& ctx, bool repaintWithin = false);
    ~TUserAction();
    TUserAction(const TUserAction&) = delete;
    TUserAction& operator=(const TUserAction&) = delete;

private:
    TEditorContext& FContext;
    bool FRepaintWithin;
};

// Runs one user action of a panel's control, failures logged and reported by Guarded: in an undo group of
// its own, or (ownGroup false) in the one a slider drag holds open.
void RunUserAction(TEditorContext& ctx, const char* where, const std::function<void()>& action,
                   bool ownGroup = true);

// The number shown beside a rotation dial for its position, and the position for a typed number.
int DialNumber(int position);
int DialPositionOfNumber(int number);

// What Enter in a number edit beside a slider does: the slider's new position (the edit shows it), or
// nothing for a text that is not a whole number. A number outside min..max gives the nearer of the two.
std::optional<int> EditEnterValue(const std::string& text, int min, int max);

// The size cascade: the selection takes the width (height), every twin shows it, the position spin edit
// too, and the other side's sliders and spin edit show the first selected shape's rounded other side.
void ApplySelectionWidth(TEditorContext& ctx, int width);
void ApplySelectionHeight(TEditorContext& ctx, int height);
// The selection takes the master alpha and every opacity slider shows it.
void applyOpacity(TEditorContext& ctx, int alpha);
// The position spin edits' numbers move the selection.
void ApplySpinPosition(TEditorContext& ctx);

// Shape Tools' Duplicate: when something is selected, the selection is copied and pasted.
void DuplicateSelectionByClipboard(TEditorContext& ctx);
// When something is selected, it is deleted.
void DeleteSelectedShapes(TEditorContext& ctx);

// Opacity sliders of the other panels: the fan-out sets them once they are built.
namespace ctl {
inline constexpr N tbarObjectOPacity3 = "tbarObjectOPacity3";
inline constexpr N XTBImageOpacity = "XTBImageOpacity";
}  // namespace ctl
