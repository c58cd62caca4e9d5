/*
 * Drives the effect panels, both the classic panels and the ribbon bars, for shadow, frame, blur,
 * emboss, hue/saturation/lightness, brightness/contrast and sepia, using constant tables of
 * effects, sliders, colour pickers and menu items. A slider or colour change writes the control
 * and runs a routine that rereads every control of its set and applies them to the selection as a
 * live preview. Before a shape's first change in a preview, its whole effect stack and opacity are
 * kept in the editor state, together with the undo count and the newest undo step. Apply forgets
 * what was kept. Cancel either drops the preview's undo records and restores silently, or restores
 * or switches off shape by shape.
 */
#include "editor/commands/EffectCommands.h"

#include <algorithm>
#include <charconv>
#include <pugixml.hpp>

#include "editor/commands/PanelNames.h"
#include "editor/frame/PanelRoutines.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/MainFrames.h"
#include "editor/commands/ObjectCommands.h"
#include "editor/frame/StrMan.h"
#include "editor/frame/unitLib.h"
#include "editor/commands/unitLibSelection.h"
#include "engine/dtpCommand.h"
#include "engine/dtpDocument.h"
#include "engine/dtpEffectShape.h"
#include "platform/Rounding.h"
#include "platform/TextValues.h"
#include "platform/XmlHelper.h"

namespace {

using N = std::string_view;
using K = TEffectKind;
using S = TEffectSet;
using F = TEditFilter;
using C = TEditConversion;

// Full opacity on the 0..255 alpha scale; Cancel uses it as the opacity an effect's removal leaves
// behind.
constexpr int kOpaque = 255;
// Shadow opacity sliders run 0..1000 while their edits show 0..255; this is the slider end of that
// conversion.
constexpr int kShadowOpacityScale = 1000;

// The controls of one set that the routines read.
struct TSetNames {
    // One field per control a routine reads, so each routine can serve either set through
    // Names(set).
    N Opacity, Intensity, ShadowBlur, ShadowColor, DeltaX, DeltaY;
    N FrameColor, FrameWidth, FrameSpacing, FrameRadius;
    N BlurRadius, BlurColor, BlurOpacity;
    N Emboss, Hue, Saturation, Lightness, Brightness, Contrast;
};

constexpr TSetNames kLegacyNames{
    ctl::tbarOpacitygeneral,    ctl::tbarShadowopacity,    ctl::tbarBlurradius,
    ctl::cpbShadowcolor,        ctl::tbarShadowhdisp,      ctl::tbarShadowvdisp,
    ctl::cpbObjectFrameColor,   ctl::tbarObjectFrameWidth, ctl::tbarObjectFrameSpacing,
    ctl::tbarObjectFrameRadius, ctl::tbarObjBlur,          ctl::cpbObjBlurColor,
    ctl::tbarObjectOPacity3,    ctl::tbarEmbossHeight,     ctl::tbarHue,
    ctl::tbarSaturation,        ctl::tbarLightness,        ctl::tbarBrightness,
    ctl::tbarContrast};
// The ribbon's shadow position sliders are named crosswise: XTBShadowVPosition moves the shadow sideways.
constexpr TSetNames kRibbonNames{ctl::XTBShadowOpacity,
                                 ctl::XTBShadowOpacity2,
                                 ctl::XTBShadowBlurRadious,
                                 ctl::CcbShadowColor,
                                 ctl::XTBShadowVPosition,
                                 ctl::XTBShadowHPosition,
                                 ctl::CcbFrameColor,
                                 ctl::XiTrackBarFrameWidth,
                                 ctl::XiTrackBarFrameSpacing,
                                 ctl::XiTrackBarFrameRadius,
                                 ctl::XiTrackBarBlurRadius,
                                 ctl::CcbBlurColor,
                                 ctl::XiTrackBarBlurOpacity,
                                 ctl::XiTrackBarEmbossHeight,
                                 ctl::XTBHue,
                                 ctl::XTBSaturation,
                                 ctl::XTBLightness,
                                 ctl::XTBBrightness,
                                 ctl::XTBContrast};

// Any set other than Legacy gets the ribbon names.
const TSetNames& Names(S set)
{
    return set == S::Legacy ? kLegacyNames : kRibbonNames;
}

// Routines read controls back from the frames, which is why EffectSliderChanged stores the new
// position before running the routine.
int Position(TEditorContext& ctx, N name)
{
    return ctx.Frames.Value(name).toInt();
}

TColor ColorOf(TEditorContext& ctx, N name)
{
    // The control holds the colour packed as 0xRRGGBB; for example 0x102030 gives red 0x10, green
    // 0x20 and blue 0x30.
    const uint rgb = ctx.Frames.Value(name).toUInt();
    return RGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

// ---- The routines, each reading its set ----------------------------------------------------------------

void ShadowSetOpacity(TEditorContext& ctx, S set)
{
    // Goes through applyOpacity, the shape opacity, not a setter of the effect; this is why the
    // kept state also holds MasterAlpha.
    applyOpacity(ctx, Position(ctx, Names(set).Opacity));
}
void ShadowIntensity(TEditorContext& ctx, S set)
{
    SetSelectionShadowIntensity(ctx, Position(ctx, Names(set).Intensity));
}
void ShadowBlur(TEditorContext& ctx, S set)
{
    SetSelectionShadowBlur(ctx, Position(ctx, Names(set).ShadowBlur));
}
void ShadowColor(TEditorContext& ctx, S set)
{
    SetSelectionShadowColor(ctx, ColorOf(ctx, Names(set).ShadowColor));
}
void ShadowDeltaX(TEditorContext& ctx, S set)
{
    SetSelectionShadowDeltaX(ctx, Position(ctx, Names(set).DeltaX));
}
void ShadowDeltaY(TEditorContext& ctx, S set)
{
    SetSelectionShadowDeltaY(ctx, Position(ctx, Names(set).DeltaY));
}
void Frame(TEditorContext& ctx, S set)
{
    // Every frame control is sent on each change, so moving the width slider also resends the
    // colour, spacing and radius the panel shows.
    const TSetNames& n = Names(set);
    SetSelectionFrame(ctx, ColorOf(ctx, n.FrameColor), Position(ctx, n.FrameWidth),
                      Position(ctx, n.FrameSpacing), Position(ctx, n.FrameRadius));
}
void Blur(TEditorContext& ctx, S set)
{
    const TSetNames& n = Names(set);
    // Radius and colour go together, so both the radius slider and the blur colour picker run this
    // routine.
    SetSelectionBlur(ctx, Position(ctx, n.BlurRadius), ColorOf(ctx, n.BlurColor));
}
void BlurSetOpacity(TEditorContext& ctx, S set)
{
    applyOpacity(ctx, Position(ctx, Names(set).BlurOpacity));
}
void Emboss(TEditorContext& ctx, S set)
{
    SetSelectionEmboss(ctx, Position(ctx, Names(set).Emboss));
}
void Hsl(TEditorContext& ctx, S set)
{
    const TSetNames& n = Names(set);
    SetSelectionHsl(ctx, Position(ctx, n.Hue), Position(ctx, n.Saturation), Position(ctx, n.Lightness));
}
void BrightContr(TEditorContext& ctx, S set)
{
    const TSetNames& n = Names(set);
    SetSelectionBrightnessContrast(ctx, Position(ctx, n.Brightness), Position(ctx, n.Contrast));
}
// Has a single control, so it ignores the set.
void Sepia(TEditorContext& ctx, S)
{
    SetSelectionSepia(ctx, Position(ctx, ctl::SepiaTrackbar));
}

// ---- The tables ------------------------------------------------------------------------------------------

namespace f = frames;

// One row per effect kind, found by EffectRowOf. The second value is the effect's stack slot,
// which keying, Cancel and switching on all use. The Sepia row leaves its classic panel and
// buttons empty, so Changed enables no classic Cancel button for it. Only the HSL and
// brightness/contrast rows carry a slot in their last value, which ApplyEffect stores as the
// applied slot.
constexpr TEffectRow kEffects[] = {
    {K::Shadow, esShadow, ctl::panelObjectShadow, ctl::btnSadowApply, ctl::btnShadowCancel,
     f::AdvToolBarShadowTool, "Shadow Tools", ctl::AdvGbEShadowApply, ctl::AdvGbEShadowCancel, true,
     kNoEffectSlot},
    {K::Frame, esFrame, ctl::panelObjectFrames, ctl::btnFrameApply, ctl::btnFrameCancel,
     f::AdvToolBarFrameTool, "Frame Tools", ctl::AdvGBEFrameApply, ctl::AdvGbEFrameCancel, false,
     kNoEffectSlot},
    {K::Blur, esBlur, ctl::panelObjectBlur, ctl::btnBlurApply, ctl::btnBlurCancel, f::AdvToolBarBlurTools,
     "Blur Tools", ctl::AdvGbEBlurApply, ctl::AdvGbEBlurCancel, true, kNoEffectSlot},
    {K::Emboss, esEmboss, ctl::panelObjectEmboss, ctl::btnEmbossApply, ctl::btnEmbossCancel,
     f::AdvToolBarEmbossTool, "Emboss Tools", ctl::AdvGbEmbossApply, ctl::AdvGbEmbossCancel, true,
     kNoEffectSlot},
    {K::Hsl, esHSLAdjust, ctl::panelHSL, ctl::btnHSLApply, ctl::btnHSLCancel, f::AdvToolBarHSlight,
     "Hue/Saturation/Lightness", ctl::AdvGbHULApply, ctl::AdvGbHSlCancel, false, esHSLAdjust},
    {K::BrightContr, esBrightContr, ctl::panelBrightnessContrast, ctl::btnBrightnessApply,
     ctl::btnBrightnessCancel, f::AdvToolBarBrightness, "Brightness/Contrast", ctl::AdvGbBrigthApply,
     ctl::AdvGbBrightCancel, false, esBrightContr},
    {K::Sepia,
     esSepia,
     {},
     {},
     {},
     f::AdvToolBarSepiaTool,
     "Caption Tools",
     ctl::btnSepiaApply,
     ctl::btnSepiaCancel,
     false,
     kNoEffectSlot},
};

// Each row ties one slider to its edit, the slider and edit ranges, the value an out-of-range edit
// resets to, a conversion, a key filter, the minus rule and the routine. Only the five ribbon HSL
// and brightness/contrast rows set the minus rule that EffectEditNumber checks.
constexpr TEffectSliderRow kSliders[] = {
    // Shadow.
    {K::Shadow, S::Legacy, ctl::tbarOpacitygeneral, ctl::txtObjectOpacity2, "Opacity", 0, kOpaque, 10, 0,
     kOpaque, kOpaque, C::None, F::Numeric, false, ShadowSetOpacity},
    {K::Shadow, S::Legacy, ctl::tbarShadowopacity, ctl::txtObjectShadowOpacity, "Shadow opacity", 0, 1000, 10,
     0, kOpaque, kOpaque, C::ShadowOpacity, F::Numeric, false, ShadowIntensity},
    {K::Shadow, S::Legacy, ctl::tbarBlurradius, ctl::txtObjectShadowBlurRadius, "Blur radius", 0, 1000, 10, 1,
     1000, 1000, C::None, F::Numeric, false, ShadowBlur},
    {K::Shadow, S::Legacy, ctl::tbarShadowhdisp, ctl::txtObjectShadowHDisp, "H Disp", -20, 20, 0, -20, 20, 20,
     C::None, F::Signed, false, ShadowDeltaX},
    {K::Shadow, S::Legacy, ctl::tbarShadowvdisp, ctl::txtObjectShadowVDisp, "V Disp", -20, 20, -20, -20, 20,
     20, C::None, F::Signed, false, ShadowDeltaY},
    {K::Shadow, S::Ribbon, ctl::XTBShadowOpacity, ctl::txtEffectShadowOpacity, "Opacity", 0, kOpaque, 0, 0,
     kOpaque, kOpaque, C::None, F::NumericSingleDecimalPoint, false, ShadowSetOpacity},
    {K::Shadow, S::Ribbon, ctl::XTBShadowOpacity2, ctl::txtEffectShadowSOpacity, "Shadow opacity", 0, 1000, 0,
     0, kOpaque, kOpaque, C::ShadowOpacity, F::NumericSingleDecimalPoint, false, ShadowIntensity},
    {K::Shadow, S::Ribbon, ctl::XTBShadowBlurRadious, ctl::txtEffectShadowBlurRad, "Blur radius", 0, 1000, 0,
     1, 1000, 1000, C::None, F::NumericSingleDecimalPoint, false, ShadowBlur},
    {K::Shadow, S::Ribbon, ctl::XTBShadowVPosition, ctl::txtEffectShadowVposition, "Horizontal Position", -20,
     20, 0, -20, 20, 20, C::None, F::Signed, false, ShadowDeltaX},
    {K::Shadow, S::Ribbon, ctl::XTBShadowHPosition, ctl::txtEffectShadowHposition, "Veritical Position", -20,
     20, 0, -20, 20, 20, C::None, F::Signed, false, ShadowDeltaY},
    // Frame.
    {K::Frame, S::Legacy, ctl::tbarObjectFrameWidth, ctl::txtObjectFrameWidth, "Width", 0, 10, 0, 0, 10, 10,
     C::None, F::Numeric, false, Frame},
    {K::Frame, S::Legacy, ctl::tbarObjectFrameSpacing, ctl::txtObjectFrameSpacing, "Spacing", 0, 20, 0, 0, 20,
     20, C::None, F::Numeric, false, Frame},
    {K::Frame, S::Legacy, ctl::tbarObjectFrameRadius, ctl::txtObjectFrameRadius, "Radius", 0, 25, 0, 0, 25,
     25, C::None, F::Numeric, false, Frame},
    {K::Frame, S::Ribbon, ctl::XiTrackBarFrameWidth, ctl::txtFrameWidthBox, "Width", 0, 10, 0, 0, 10, 10,
     C::None, F::NumericSingleDecimalPoint, false, Frame},
    {K::Frame, S::Ribbon, ctl::XiTrackBarFrameSpacing, ctl::txtFrameSpacingBox, "Spacing", 0, 20, 0, 0, 20,
     20, C::None, F::NumericSingleDecimalPoint, false, Frame},
    {K::Frame, S::Ribbon, ctl::XiTrackBarFrameRadius, ctl::txtFrameRadiusBox, "Radius", 0, 25, 0, 0, 25, 25,
     C::None, F::NumericSingleDecimalPoint, false, Frame},
    // Blur.
    {K::Blur, S::Legacy, ctl::tbarObjBlur, ctl::txtObjectBlurRadius, "Blur radius", 1, 1000, 10, 1, 1000,
     1000, C::None, F::Numeric, false, Blur},
    {K::Blur, S::Legacy, ctl::tbarObjectOPacity3, ctl::txtObjectOpacity3, "Opacity", 0, kOpaque, 10, 0,
     kOpaque, kOpaque, C::None, F::Numeric, false, BlurSetOpacity},
    {K::Blur, S::Ribbon, ctl::XiTrackBarBlurRadius, ctl::txtEffectBlurRadious, "Blur radius", 1, 1000, 1, 1,
     1000, 1000, C::None, F::NumericSingleDecimalPoint, false, Blur},
    {K::Blur, S::Ribbon, ctl::XiTrackBarBlurOpacity, ctl::txtEffectBlurOpacity, "Opacity", 0, kOpaque, 0, 0,
     kOpaque, kOpaque, C::None, F::NumericSingleDecimalPoint, false, BlurSetOpacity},
    // Emboss: the edits take 1..100 while the sliders reach 0.
    {K::Emboss, S::Legacy, ctl::tbarEmbossHeight, ctl::txtEmbossHeight, "Height", 0, 100, 0, 1, 100, 100,
     C::None, F::Numeric, false, Emboss},
    {K::Emboss, S::Ribbon, ctl::XiTrackBarEmbossHeight, ctl::txtEffectEmbossHeight, "Height", 0, 100, 0, 1,
     100, 100, C::None, F::NumericSingleDecimalPoint, false, Emboss},
    // Hue, saturation and lightness.
    {K::Hsl, S::Legacy, ctl::tbarHue, ctl::txtHue, "Hue", -1000, 1000, 0, -1000, 1000, 0, C::None, F::Signed,
     false, Hsl},
    {K::Hsl, S::Legacy, ctl::tbarSaturation, ctl::txtSaturation, "Saturation", -1000, 1000, 0, -1000, 1000, 0,
     C::None, F::Signed, false, Hsl},
    {K::Hsl, S::Legacy, ctl::tbarLightness, ctl::txtLightness, "Lightness", -1000, 1000, 0, -1000, 1000, 0,
     C::None, F::Signed, false, Hsl},
    {K::Hsl, S::Ribbon, ctl::XTBHue, ctl::txtHueValue, "Hue", -1000, 1000, 0, -1000, 1000, 0, C::None,
     F::Signed, true, Hsl},
    {K::Hsl, S::Ribbon, ctl::XTBSaturation, ctl::txtSaturationValue, "Saturation", -1000, 1000, 0, -1000,
     1000, 0, C::None, F::Signed, true, Hsl},
    {K::Hsl, S::Ribbon, ctl::XTBLightness, ctl::txtLightnessValue, "Lightness", -1000, 1000, 0, -1000, 1000,
     0, C::None, F::Signed, true, Hsl},
    // Brightness and contrast.
    {K::BrightContr, S::Legacy, ctl::tbarBrightness, ctl::txtBrightness, "Brightness", -1000, 1000, 0, -1000,
     1000, 0, C::None, F::Signed, false, BrightContr},
    {K::BrightContr, S::Legacy, ctl::tbarContrast, ctl::txtContrast, "Contrast", -1000, 1000, 0, -1000, 1000,
     0, C::None, F::Signed, false, BrightContr},
    {K::BrightContr, S::Ribbon, ctl::XTBBrightness, ctl::txtbrightnessValue, "Brightness", -1000, 1000, 0,
     -1000, 1000, 0, C::None, F::Signed, true, BrightContr},
    {K::BrightContr, S::Ribbon, ctl::XTBContrast, ctl::txtContrastValue, "Contrast", -1000, 1000, 0, -1000,
     1000, 0, C::None, F::Signed, true, BrightContr},
    // Sepia.
    {K::Sepia, S::Ribbon, ctl::SepiaTrackbar, ctl::txtSepiaWidth, "Depth", 0, 100, 0, 0, 100, 100, C::None,
     F::NumericSingleDecimalPoint, false, Sepia},
};

// Each colour picker runs the same routine as its set's sliders, so a colour change resends that
// set's other values too.
constexpr TEffectColorRow kColors[] = {
    {K::Shadow, S::Legacy, ctl::cpbShadowcolor, "Color", ShadowColor},
    {K::Shadow, S::Ribbon, ctl::CcbShadowColor, "Color", ShadowColor},
    {K::Frame, S::Legacy, ctl::cpbObjectFrameColor, "Color", Frame},
    {K::Frame, S::Ribbon, ctl::CcbFrameColor, "Color", Frame},
    {K::Blur, S::Legacy, ctl::cpbObjBlurColor, "Blur color", Blur},
    {K::Blur, S::Ribbon, ctl::CcbBlurColor, "Blur color", Blur},
};

// The last value is the width ChooseEffectBar gives the bar before showing it. Polygon Mask has a
// bar here but no effect row.
constexpr TEffectMenuItem kMenuItems[] = {
    {ctl::aaa1, "Shadow", f::AdvToolBarShadowTool, 885},
    {ctl::aaxxx1, "Frame", f::AdvToolBarFrameTool, 589},
    {ctl::Blur2, "Blur", f::AdvToolBarBlurTools, 650},
    {ctl::Emboss1, "Emboss", f::AdvToolBarEmbossTool, 400},
    {ctl::PolygonMask1, "Polygon Mask", f::AdvToolBarMaskTools, 345},
    {ctl::Sepia1, "Sepia", f::AdvToolBarSepiaTool, 400},
};

struct TLegacyPanel {
    const char* Key;
    N Panel;
};
// The classic panels showEffectPanel switches between; the outline panel is among them although it
// has no effect row.
constexpr TLegacyPanel kLegacyPanels[] = {{"SHADOW", ctl::panelObjectShadow},
                                          {"FRAME", ctl::panelObjectFrames},
                                          {"BLUR", ctl::panelObjectBlur},
                                          {"EMBOSS", ctl::panelObjectEmboss},
                                          {"OUTLINE", ctl::panelObjectOutline}};

// ---- Keeping what the preview changes --------------------------------------------------------------------

std::string EffectRecord(const TdtpEffect& effect)
{
    // Serialises one effect as an "Effect" element through a scratch document. The resulting text
    // serves both as the kept record and for comparing an effect with what was kept.
    pugi::xml_document scratch;
    effect.SaveToXml(scratch.append_child("Effect"));
    return xml::SaveDocument(scratch);
}

// Identifies the newest undo step by count, id, name and value. Comparing two of these tells
// whether anything was recorded in between.
TUndoTop UndoTop(const TdtpDocument& document)
{
    const TdtpCommand* newest = document.GetUndoCommand(document.UndoCount() - 1);
    // With no newest command the default, empty top is returned.
    if (newest == nullptr) return {};
    return {document.UndoCount(), newest->Id, newest->Name, newest->Value};
}

// Every selected shape not kept yet keeps its slot's effect and its opacity; a preview of another slot
// starts afresh. Something recorded since the preview's last change mixes other steps into its records.
void KeepEffectPreview(TEditorContext& ctx, TEffectStackSlot slot)
{
    TEditorState& state = ctx.State;
    // Panels being filled from a shape are not a user change, so nothing is kept for them.
    if (state.UpdatingControls) return;
    const TUndoTop top = UndoTop(ctx.FDocument);
    // A change on a new slot starts a fresh preview. The undo count from before its first recorded
    // step becomes the point TakeBackPreview drops back to.
    if (state.KeptEffectSlot != slot) {
        state.KeptEffects.clear();
        state.KeptEffectSlot = slot;
        state.KeptUndoCount = top.Count;
    } else if (top != state.KeptUndoTop) {
        // Foreign steps lie among the preview's records, so -1 stops TakeBackPreview from dropping
        // them. The per-shape restore in CancelEffect still works.
        state.KeptUndoCount = -1;
    }
    for (TdtpShape* shape : SelectedShapes(ctx.FDocument)) {
        // A shape is kept only once per preview, so its record is the state before its first
        // change, not an intermediate one.
        if (state.KeptEffects.count(shape) != 0) continue;
        const auto* owner = dynamic_cast<const TdtpEffectShape*>(shape);
        // Shapes without this slot's effect have nothing for the preview to change and are
        // skipped.
        if (owner == nullptr || owner->GetEffect(slot) == nullptr) continue;
        TEffectPreviewKept& kept = state.KeptEffects[shape];
        kept.MasterAlpha = shape->MasterAlpha();
        // Every effect in the stack is recorded, not only the slot's, each record followed by a
        // NUL byte as separator. For example, two effects give "A\0B\0".
        for (int i = 0; i < owner->EffectCount(); ++i) {
            kept.EffectXml += EffectRecord(*owner->GetEffect(i));
            kept.EffectXml += '\0';
        }
    }
}

// Leaves the state as if no preview had run; the next change on any slot then starts afresh in
// KeepEffectPreview.
void ForgetAllKept(TEditorState& state)
{
    state.KeptEffects.clear();
    state.KeptEffectSlot = kNoEffectSlot;
    state.KeptUndoCount = -1;
}

// Puts one shape back as it was kept: each changed effect through its undo record's property, the opacity
// through its setter.
void RestoreKept(TdtpEffectShape& shape, const TEffectPreviewKept& kept)
{
    // start walks the NUL-separated records in step with the shape's effect indices.
    size_t start = 0;
    for (int i = 0; i < shape.EffectCount(); ++i) {
        const size_t end = kept.EffectXml.find('\0', start);
        // Records run out when the shape now has more effects than were kept; the extra effects
        // are left as they are.
        if (end == std::string::npos) break;
        const std::string xml = kept.EffectXml.substr(start, end - start);
        start = end + 1;
        // Only effects whose text differs are written back, through the "Effect:i" property. For
        // example, with kept "A\0B\0" and effect 1 now serialising differently, only effect 1 is
        // set.
        if (EffectRecord(*shape.GetEffect(i)) != xml) shape.SetPropertyByName("Effect:" + std::to_string(i), xml);
    }
    shape.SetMasterAlpha(kept.MasterAlpha);
}

// Clears only the preview flags; what was kept is handled separately by ForgetAllKept.
void EndPreview(TEditorState& state)
{
    state.PreviewPending = false;
    state.PreviewEffectSlot = kNoEffectSlot;
}

void RereadPanels(TEditorContext& ctx)
{
    TdtpShape* focused = ctx.FDocument.GetFocusedShape();
    // The panels take their values from the focused shape again, so they show what Apply kept or
    // Cancel restored.
    PanelsFollowShape(ctx, focused);
}

// True when a selected shape has the effect of slot switched off.
bool SlotOffOnSelection(TEditorContext& ctx, TEffectStackSlot slot)
{
    // Checked before the routine runs, because the routine itself would switch the effect on.
    for (TdtpShape* shape : SelectedShapes(ctx.FDocument)) {
        const auto* owner = dynamic_cast<const TdtpEffectShape*>(shape);
        const TdtpEffect* effect = owner != nullptr ? owner->GetEffect(slot) : nullptr;
        if (effect != nullptr && !effect->Enabled()) return true;
    }
    return false;
}

void Changed(TEditorContext& ctx, TEffectKind kind, TEffectSet set,
             void (*routine)(TEditorContext&, TEffectSet))
{
    const TEffectRow& row = EffectRowOf(kind);
    // Computed first, while the selection still shows the effect as off.
    const bool switchesOn = !ctx.State.UpdatingControls && SlotOffOnSelection(ctx, row.Slot);
    // Keeping precedes the routine so the record holds the values from before this change.
    KeepEffectPreview(ctx, row.Slot);
    // A shadow that one control switches on takes every value its panel shows, not only that control's:
    // otherwise it keeps its own opacity while the panel shows another, until Apply reads the shape back.
    if (switchesOn && kind == K::Shadow)
        for (auto* value : {ShadowIntensity, ShadowBlur, ShadowColor, ShadowDeltaX, ShadowDeltaY})
            value(ctx, set);
    // Runs after the forced shadow values so the changed control's own value is the one left
    // applied.
    routine(ctx, set);
    // Snapshots the newest undo step after this change; a different top at the next change or at
    // Cancel means other steps were recorded in between.
    if (!ctx.State.UpdatingControls) ctx.State.KeptUndoTop = UndoTop(ctx.FDocument);
    // A preview is now open, so the classic Cancel button becomes usable.
    if (!row.LegacyCancel.empty()) ctx.Frames.EnableCommand(row.LegacyCancel, true);
}

// Takes the whole preview of slot back: every shape it touched, selected or not any more, gets back what it
// had, and the preview's records leave the undo list, so that Undo next takes back what came before the
// preview. False, changing nothing, when other steps lie among those records or a shape it touched is not
// on the page shown.
bool TakeBackPreview(TEditorContext& ctx, TEffectStackSlot slot)
{
    TEditorState& state = ctx.State;
    TdtpDocument& document = ctx.FDocument;
    // Takeback needs the same slot, a valid baseline, and no step recorded since the preview's
    // last change.
    if (state.KeptEffectSlot != slot || state.KeptUndoCount < 0 || UndoTop(document) != state.KeptUndoTop)
        return false;
    std::vector<std::pair<TdtpEffectShape*, const TEffectPreviewKept*>> touched;
    // Only shapes in the document's shape list are searched, so a kept shape missing from it makes
    // the counts below differ.
    for (int i = 0; i < document.ShapeCount(); ++i) {
        TdtpShape* shape = document.GetShape(i);
        const auto kept = state.KeptEffects.find(shape);
        auto* owner = dynamic_cast<TdtpEffectShape*>(shape);
        if (kept != state.KeptEffects.end() && owner != nullptr) touched.emplace_back(owner, &kept->second);
    }
    // All or nothing: when even one kept shape is missing, no undo record is dropped and nothing
    // is restored.
    if (touched.size() != state.KeptEffects.size()) return false;
    // The preview's own records go first, so the undo list ends where it stood before the preview.
    document.DropUndoAbove(state.KeptUndoCount);
    // Restoring under the suspension records nothing, so the restore leaves no new undo step
    // behind the dropped ones.
    const TdtpUndoSuspension unrecorded(document);
    for (const auto& [shape, kept] : touched) RestoreKept(*shape, *kept);
    return true;
}

}  // namespace

std::span<const TEffectRow> EffectRows()
{
    return kEffects;
}

// Returns the first row of that kind. The kind must have a row in kEffects, because the search
// result is dereferenced without an end check.
const TEffectRow& EffectRowOf(TEffectKind kind)
{
    return *std::find_if(std::begin(kEffects), std::end(kEffects),
                         [kind](const TEffectRow& row) { return row.Kind == kind; });
}

std::span<const TEffectSliderRow> EffectSliderRows()
{
    return kSliders;
}

std::span<const TEffectColorRow> EffectColorRows()
{
    return kColors;
}

std::span<const TEffectMenuItem> EffectMenuItems()
{
    return kMenuItems;
}

// ---- The edits -------------------------------------------------------------------------------------------

bool EffectEditKeyPasses(const TEffectSliderRow& row, std::string_view text, char32_t key)
{
    // Each filter returns 0 for a rejected key.
    switch (row.Filter) {
        case F::Signed:
            return SignedKeyFilter(key) != 0;
        case F::Numeric:
            return NumericKeyFilter(key) != 0;
        case F::NumericSingleDecimalPoint:
            // A decimal point must also pass the single-point check against the text already
            // typed; other keys need only the numeric filter.
            if (NumericKeyFilter(key) == 0) return false;
            return key != U'.' || SingleDecimalPointFilter(text, key) != 0;
    }
    return false;
}

std::optional<int> EffectEditNumber(const TEffectSliderRow& row, std::string text)
{
    // Under the minus rule, a '-' found by FindCharFrom from position 2 turns the whole text into
    // "0", which then parses as zero.
    if (row.MinusOnlyFirst && StringManager().FindCharFrom('-', text, 2) != 0) text = "0";
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Empty text, and text with anything left after the number such as "12a" or a leading "+", is
    // not a number at all.
    if (text.empty() || stop != end) return std::nullopt;
    // A whole number too long for an int lies outside every range.
    if (error == std::errc::result_out_of_range) return row.Reset;
    if (error != std::errc{}) return std::nullopt;
    // In range is kept; out of range becomes the row's reset value. For example, "1500" in an edit
    // taking -1000..1000 yields the reset value.
    return value < row.EditMin || value > row.EditMax ? row.Reset : value;
}

int EffectSliderPosition(const TEffectSliderRow& row, int number)
{
    // For example, an edit value of 128 gives 128 / 255 * 1000 = 501.96, rounded to slider
    // position 502.
    if (row.Conversion == C::ShadowOpacity)
        return static_cast<int>(RoundHalfEven(number / double{kOpaque} * kShadowOpacityScale));
    return number;
}

int EffectEditShows(const TEffectSliderRow& row, int position)
{
    // The reverse of EffectSliderPosition: 502 / 1000 * 255 = 128.01 shows as 128, so the round
    // trip keeps the value; 1000 shows as 255.
    if (row.Conversion == C::ShadowOpacity)
        return static_cast<int>(RoundHalfEven(position / double{kShadowOpacityScale} * kOpaque));
    return position;
}

// ---- Changes, Apply and Cancel ---------------------------------------------------------------------------

void EffectSliderChanged(TEditorContext& ctx, const TEffectSliderRow& row, int position)
{
    // Stored first because the row's routine reads the position back from the frames.
    ctx.Frames.SetValue(row.Slider, position);
    Changed(ctx, row.Kind, row.Set, row.Routine);
}

void EffectColorChanged(TEditorContext& ctx, const TEffectColorRow& row)
{
    // The picker already holds the new colour, so only the routine has to run.
    Changed(ctx, row.Kind, row.Set, row.Routine);
}

// Apply keeps what the preview did: the kept records are dropped, so a later Cancel can no longer
// restore them.
void ApplyEffect(TEditorContext& ctx, TEffectKind kind)
{
    const TEffectRow& row = EffectRowOf(kind);
    EndPreview(ctx.State);
    // Only rows naming a slot in their last value record it; other kinds leave the applied slot as
    // it was.
    if (row.AppliedSlot != kNoEffectSlot) ctx.State.AppliedEffectSlot = row.AppliedSlot;
    ForgetAllKept(ctx.State);
    RereadPanels(ctx);
}

void CancelEffect(TEditorContext& ctx, TEffectKind kind)
{
    const TEffectRow& row = EffectRowOf(kind);
    TEditorState& state = ctx.State;
    // Taken before TakeBackPreview, so the loop goes over the shapes selected at Cancel time.
    const std::vector<TdtpShape*> shapes = SelectedShapes(ctx.FDocument);
    // When this succeeds, the preview's undo records are gone and every kept shape is already
    // restored.
    const bool takenBack = TakeBackPreview(ctx, row.Slot);
    for (TdtpShape* shape : shapes) {
        state.CurrentShape = shape;
        // Shapes the takeback restored need nothing more.
        if (takenBack && state.KeptEffects.count(shape) != 0) continue;
        auto* owner = dynamic_cast<TdtpEffectShape*>(shape);
        // A kept record counts only when it belongs to this slot's preview; records of another
        // slot are ignored.
        const auto kept =
            state.KeptEffectSlot == row.Slot ? state.KeptEffects.find(shape) : state.KeptEffects.end();
        if (owner != nullptr && kept != state.KeptEffects.end()) {
            // Per-shape restore, used when takeback failed; it runs outside any undo suspension.
            RestoreKept(*owner, kept->second);
            continue;
        }
        // A selected shape the preview never kept has the slot's effect switched off instead.
        if (TdtpEffect* effect = owner != nullptr ? owner->GetEffect(row.Slot) : nullptr)
            effect->SetEnabled(false);
        // For effect kinds whose row asks it, Cancel also leaves the shape fully opaque, matching
        // the opacity sliders those panels carry.
        if (row.CancelMakesOpaque) shape->SetMasterAlpha(kOpaque);
    }
    // Without a selection the opacity sliders still show the opacity Cancel stands for.
    if (row.CancelMakesOpaque && shapes.empty()) applyOpacity(ctx, kOpaque);
    // Cleared only after the loop, which still reads the kept records.
    ForgetAllKept(state);
    RereadPanels(ctx);
    // Runs last, so the panel refresh above still happens while the preview is marked pending.
    EndPreview(state);
}

void ForgetEffectPreview(TEditorState& state, const TdtpShape* shape)
{
    // After the erase, TakeBackPreview no longer needs this shape to be present, so a shape that
    // has gone does not block taking the preview back.
    state.KeptEffects.erase(shape);
}

// ---- Choosing --------------------------------------------------------------------------------------------

void ChooseEffectBar(TEditorContext& ctx, std::string_view menuItem)
{
    // An unknown menu item changes no bar.
    const auto chosen =
        std::find_if(std::begin(kMenuItems), std::end(kMenuItems),
                     [menuItem](const TEffectMenuItem& item) { return item.Name == menuItem; });
    if (chosen == std::end(kMenuItems)) return;
    TFrameStates states;
    for (const TEffectMenuItem& item : kMenuItems)
        if (&item != chosen) states.push_back({.Name = std::string(item.Bar), .Visible = false});
    ctx.Frames.ApplyStates(states);
    ctx.Frames.SetFrameWidth(chosen->Bar, chosen->Width);
    ctx.Frames.ShowFrame(chosen->Bar, true);
}

void showEffectPanel(TEditorContext& ctx, std::string_view name)
{
    // A name matching no key leaves every panel as it is.
    const auto chosen = std::find_if(std::begin(kLegacyPanels), std::end(kLegacyPanels),
                                     [name](const TLegacyPanel& panel) { return SameText(name, panel.Key); });
    if (chosen == std::end(kLegacyPanels)) return;
    TFrameStates states;
    // One state list shows the matched panel and hides all the others at once.
    for (const TLegacyPanel& panel : kLegacyPanels)
        states.push_back({.Name = std::string(panel.Panel), .Visible = &panel == chosen});
    ctx.Frames.ApplyStates(states);
}

// ---- Polygon mask ----------------------------------------------------------------------------------------

void ApplyEffectMask(TEditorContext& ctx, const std::string& maskName)
{
    // Without a selection, there is no mask to set.
    if (SelectedShapes(ctx.FDocument).empty()) return;
    SetSelectionMask(ctx, maskName);
}

void CancelEffectMask(TEditorContext& ctx)
{
    // Likewise, with nothing selected, no mask is removed.
    if (SelectedShapes(ctx.FDocument).empty()) return;
    RemoveSelectionMask(ctx);
}
