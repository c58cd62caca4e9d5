#pragma once
// Panel synchronisation: the property controls of the legacy tool window, the ribbon and the Advanced Tools
// dock all show one shape, the first selected one. What they show is worked out here as a list of named
// states, in the order the controls are set, and handed to the window, which sets them silently.

#include <QVariant>
#include <string>
#include <string_view>

#include "editor/commands/PanelNames.h"
#include "editor/frame/EditorContext.h"
#include "editor/frame/MainFrames.h"
#include "platform/Colors.h"

class TdtpShape;
class TdtpDocument;
struct TEditorState;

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

// The editor state's panel routines set to the ones below and the command states', through which the
// commands that change what the panels show reach them.
void SetPanelRoutines(TEditorState& state);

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
