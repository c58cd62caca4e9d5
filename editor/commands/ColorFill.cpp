/*
 * Gives the colour page's fill tools their preview, Apply and Cancel. Every change first writes
 * the new value into each twin control through ctx.Frames, then changes the selection through the
 * SetSelection routines, then enables the tool's Cancel button. Apply copies what Cancel needs
 * into ctx.State.SavedFillStyles, a map keyed by shape address, and records which effect slot the
 * tool uses. Cancel reads that map back inside one undo group, with SelectionSyncOn held false.
 * Afterwards the panels are reread from the focused shape, so the controls show what the model now
 * holds.
 */
#include "editor/commands/ColorFill.h"

#include <QVariant>
#include <string>

#include "editor/commands/PanelNames.h"
#include "editor/commands/PanelSync.h"
#include "editor/frame/PanelRoutines.h"
#include "editor/frame/EditorServices.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/FlagHold.h"
#include "editor/frame/MainFrames.h"
#include "editor/commands/ObjectCommands.h"
#include "editor/frame/ShapeKinds.h"
#include "editor/frame/unitLib.h"
#include "editor/commands/unitLibSelection.h"
#include "engine/dtpDocument.h"
#include "engine/dtpEffectShape.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/shapes/dtpTextShape.h"

namespace {

using N = std::string_view;

// A colour button's state (0xRRGGBB) as a model colour.
TColor ButtonColor(TEditorContext& ctx, N name)
{
    // The uint8_t casts keep one byte per channel: 0x336699 gives RGB(0x33, 0x66, 0x99), and any
    // bits above the low 24 are dropped.
    const uint rgb = ctx.Frames.Value(name).toUInt();
    return RGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

int Number(TEditorContext& ctx, N name)
{
    // QVariant::toInt gives 0 for a value it cannot convert, so a missing or non-numeric control
    // reads as 0.
    return ctx.Frames.Value(name).toInt();
}

TFrameState ShowValue(N name, QVariant value)
{
    // Only Name and Value are set; every other field of the frame state keeps its default.
    return {.Name = std::string(name), .Value = std::move(value)};
}

bool IsPicture(const TdtpShape* shape)
{
    return IsExactlyOneOf(shape, kPictureKinds);
}

TdtpTextBaseShape* AsText(TdtpShape* shape)
{
    // The cast is tried only for the text kinds, so any other shape gives nullptr even if it
    // derives from TdtpTextBaseShape.
    return IsExactlyOneOf(shape, kTextKinds) ? dynamic_cast<TdtpTextBaseShape*>(shape) : nullptr;
}

void SwitchOff(TdtpShape* shape, TEffectStackSlot slot)
{
    // Shapes without effects, and effect shapes whose slot is empty, are left as they are; an
    // effect that is found is disabled, not removed.
    if (auto* owner = dynamic_cast<TdtpEffectShape*>(shape))
        if (TdtpEffect* effect = owner->GetEffect(slot)) effect->SetEnabled(false);
}

void KeepPolygon(TSavedFillStyle& saved, const TdtpPolygonShape& polygon)
{
    saved.SavedOutlineColor = polygon.OutlineColor();
    saved.SavedFillColor = polygon.FillColor();
    saved.SavedOutlineWidth = polygon.OutlineWidth();
    // The fill alpha is stored as a float and truncated back to int on restore, so whole values
    // such as 128 return unchanged.
    saved.SavedFillAlpha = static_cast<float>(polygon.FillAlpha());
}

// Everything kept of a polygon comes back, its fill opacity too: Cancel undoes the whole preview.
void RestorePolygon(TdtpPolygonShape& polygon, const TSavedFillStyle& saved)
{
    polygon.SetFillColor(saved.SavedFillColor);
    polygon.SetOutlineColor(saved.SavedOutlineColor);
    polygon.SetOutlineWidth(saved.SavedOutlineWidth);
    polygon.SetFillAlpha(static_cast<int>(saved.SavedFillAlpha));
}

// A picture's kept mono colour goes back to that picture alone.
void RestoreMono(TEditorContext& ctx, TdtpShape* shape, const TSavedFillStyle& saved)
{
    // SavedMonochrome is set only by applying the mono tool and is cleared by RememberFillStyles,
    // so a picture gets a colour back only if mono was applied since it was last remembered.
    if (IsPicture(shape) && saved.SavedMonochrome) SetShapeColor(ctx, shape, saved.SavedMonoColor);
}

void RestoreText(TdtpShape* shape, const TSavedFillStyle& saved)
{
    if (TdtpTextBaseShape* text = AsText(shape)) text->SetFontColor(saved.SavedFontColor);
}

const TSavedFillStyle* Saved(const TEditorState& state, const TdtpShape* shape)
{
    // A lookup that, unlike the operator[] used when keeping colours, never adds an entry; nullptr
    // means nothing was kept for the shape.
    const auto found = state.SavedFillStyles.find(shape);
    return found == state.SavedFillStyles.end() ? nullptr : &found->second;
}

void RereadPanels(TEditorContext& ctx)
{
    // The panels follow the focused shape, not the whole selection.
    TdtpShape* focused = ctx.FDocument.GetFocusedShape();
    PanelsFollowShape(ctx, focused);
}

void EndPreview(TEditorState& state)
{
    // Clears both the pending flag and the slot that a discarded preview would act on.
    state.PreviewPending = false;
    state.PreviewEffectSlot = kNoEffectSlot;
}

void EnableCancel(TEditorContext& ctx, N button)
{
    ctx.Frames.EnableCommand(button, true);
}

}  // namespace

// ---- The colours Cancel gives back ----

void RememberFillStyles(TEditorContext& ctx)
{
    // operator[] creates an entry for a shape not yet kept. Fields that the shape's kind does not
    // touch keep their old values, so a picture keeps its old SavedMonoColor and only loses
    // SavedMonochrome.
    TEditorState& state = ctx.State;
    for (TdtpShape* shape : SelectedShapes(ctx.FDocument)) {
        TSavedFillStyle& saved = state.SavedFillStyles[shape];
        if (IsPicture(shape)) saved.SavedMonochrome = false;
        if (const auto* polygon = dynamic_cast<const TdtpPolygonShape*>(shape)) KeepPolygon(saved, *polygon);
        if (const TdtpTextBaseShape* text = AsText(shape)) saved.SavedFontColor = text->GetFontColor();
    }
}

void ForgetFillStyle(TEditorState& state, const TdtpShape* shape)
{
    // Erasing a shape that has no entry does nothing.
    state.SavedFillStyles.erase(shape);
}

// ---- Mono colour ----

void ApplyMonoColor(TEditorContext& ctx, TColor color)
{
    // The colour is converted once, both mono buttons show the same value, and only then does the
    // selection take it.
    const QVariant shown = ColorStateValue(color);
    ctx.Frames.ApplyStates(
        TFrameStates{ShowValue(ctl::CbMonoColor, shown), ShowValue(ctl::cpbMonocolor, shown)});
    SetSelectionColor(ctx, color);
}

// ---- Apply and Cancel ----

void ApplyFillTool(TEditorContext& ctx, TFillTool tool, TColor monoColor)
{
    TEditorState& state = ctx.State;
    // The mono tool keeps the pressed button's colour for pictures and the current font colour for
    // texts; the polygon tool keeps the polygon colours. Gradient and Picture keep nothing here,
    // although operator[] still adds an empty entry for each selected shape.
    for (TdtpShape* shape : SelectedShapes(ctx.FDocument)) {
        TSavedFillStyle& saved = state.SavedFillStyles[shape];
        if (tool == TFillTool::Mono) {
            if (IsPicture(shape)) {
                saved.SavedMonoColor = monoColor;
                saved.SavedMonochrome = true;
            }
            if (const TdtpTextBaseShape* text = AsText(shape)) saved.SavedFontColor = text->GetFontColor();
        } else if (tool == TFillTool::Polygon) {
            if (const auto* polygon = dynamic_cast<const TdtpPolygonShape*>(shape))
                KeepPolygon(saved, *polygon);
        }
    }
    EndPreview(state);
    // The slot a later discarded preview switches on again: the mono colour lives in the gradient slot, and
    // the polygon colours are shape properties with no slot of their own to keep.
    switch (tool) {
        case TFillTool::Mono:
        case TFillTool::Gradient:
            state.AppliedEffectSlot = esGradient;
            break;
        case TFillTool::Polygon:
            state.AppliedEffectSlot = kNoEffectSlot;
            break;
        case TFillTool::Picture:
            state.AppliedEffectSlot = esTexture;
            break;
    }
    // Runs after the slot is recorded, so the panels read the shapes once Apply is complete.
    RereadPanels(ctx);
}

void CancelFillTool(TEditorContext& ctx, TFillTool tool)
{
    TEditorState& state = ctx.State;
    {
        // Every restore below, and the opacity reset for Picture, fall inside this group and undo
        // as one step.
        const TUserAction group(ctx);
        // Selection synchronisation stays off while the shapes are changed one by one.
        const TFlagHold syncOff(state.SelectionSyncOn, false);
        for (TdtpShape* shape : SelectedShapes(ctx.FDocument)) {
            const TSavedFillStyle* saved = Saved(state, shape);
            auto* polygon = dynamic_cast<TdtpPolygonShape*>(shape);
            // Gradient and Mono switch the gradient off even on shapes with nothing kept, and
            // restore only when an entry exists. Polygon leaves every non-polygon alone. Picture
            // restores no colours at all.
            switch (tool) {
                case TFillTool::Gradient:
                    SwitchOff(shape, esGradient);
                    if (saved == nullptr) break;
                    RestoreMono(ctx, shape, *saved);
                    RestoreText(shape, *saved);
                    if (polygon != nullptr) RestorePolygon(*polygon, *saved);
                    break;
                case TFillTool::Mono:
                    SwitchOff(shape, esGradient);
                    if (saved == nullptr) break;
                    RestoreMono(ctx, shape, *saved);
                    RestoreText(shape, *saved);
                    break;
                case TFillTool::Polygon:
                    if (polygon == nullptr) break;
                    if (saved != nullptr) RestorePolygon(*polygon, *saved);
                    SwitchOff(shape, esFillGradient);
                    break;
                case TFillTool::Picture:
                    SwitchOff(shape, esTexture);
                    break;
            }
        }
        // Resets the selection to full opacity, inside the same undo group as the texture
        // switch-off.
        if (tool == TFillTool::Picture) applyOpacity(ctx, 255);
    }
    // Runs after the group has closed, then the preview flags are cleared.
    RereadPanels(ctx);
    EndPreview(state);
}

// ---- Gradient ----

void applyGradient(TEditorContext& ctx)
{
    // The colours come from the ribbon buttons and the alphas from the ribbon sliders, so a legacy
    // change must be copied into these before this runs.
    const TColor color1 = ButtonColor(ctx, ctl::CcbGradientColor1);
    const TColor color2 = ButtonColor(ctx, ctl::CcbGradientColor2);
    const std::optional<TSwatchColors> swatch = SetSelectionGradientColors(
        ctx, color1, color2, Number(ctx, ctl::XTBgradientAlpha1), Number(ctx, ctl::XTBgradientAlpha2));
    TFrameStates states;
    // The swatches change only when the selection reports its colours; otherwise they keep what
    // they showed.
    if (swatch) {
        const QVariantList colors{ColorStateValue(swatch->Begin), ColorStateValue(swatch->End)};
        states.push_back(ShowValue(ctl::GradientTextpatten, colors));
        states.push_back(ShowValue(ctl::gradientText, colors));
    }
    // While the controls are being filled from a shape, the four legacy panels are not written.
    if (!ctx.State.UpdatingControls) {
        for (N panel : {ctl::PanelGradientC1, ctl::PanelGradientC3})
            states.push_back(ShowValue(panel, ColorStateValue(color1)));
        for (N panel : {ctl::PanelGradientC2, ctl::PanelGradientC4})
            states.push_back(ShowValue(panel, ColorStateValue(color2)));
    }
    // All the collected states go in one call, which may be an empty list.
    ctx.Frames.ApplyStates(states);
}

void ApplyGradientColor(TEditorContext& ctx, int which, TColor color)
{
    const QVariant shown = ColorStateValue(color);
    // Only 1 selects the first colour; any other value, such as 0 or 3, sets colour 2.
    const bool first = which == 1;
    ctx.Frames.ApplyStates(
        TFrameStates{ShowValue(first ? ctl::CcbGradientColor1 : ctl::CcbGradientColor2, shown),
                     ShowValue(first ? ctl::cpbGradientcolor1 : ctl::cpbGradientcolor2, shown),
                     ShowValue(first ? ctl::panelGradientColor1 : ctl::panelGradientColor2, shown),
                     ShowValue(first ? ctl::panelgradienttnail1 : ctl::panelGradientTnail2, shown)});
    applyGradient(ctx);
    EnableCancel(ctx, ctl::btnGradientCancel);
}

void ApplyGradientAlpha(TEditorContext& ctx, int which, int alpha)
{
    // As in ApplyGradientColor, only 1 means the first alpha and any other value means the second.
    const bool first = which == 1;
    ctx.Frames.ApplyStates(
        TFrameStates{ShowValue(first ? ctl::XTBgradientAlpha1 : ctl::XTBgradientAlpha2, alpha),
                     ShowValue(first ? ctl::tbarGradientalpha1 : ctl::tbarGradientalpha2, alpha)});
    applyGradient(ctx);
    EnableCancel(ctx, ctl::btnGradientCancel);
}

void swapGradientColors(TEditorContext& ctx)
{
    // Both values are read before anything is written, so the exchange does not read a colour it
    // has just overwritten.
    const QVariant first = ctx.Frames.Value(ctl::panelGradientColor1);
    const QVariant second = ctx.Frames.Value(ctl::panelGradientColor2);
    // The ribbon buttons must hold the new colours before applyGradient runs, because that is
    // where it reads them.
    ctx.Frames.ApplyStates(
        TFrameStates{ShowValue(ctl::panelGradientColor1, second), ShowValue(ctl::panelgradienttnail1, second),
                     ShowValue(ctl::cpbGradientcolor1, second), ShowValue(ctl::CcbGradientColor1, second),
                     ShowValue(ctl::panelGradientColor2, first), ShowValue(ctl::panelGradientTnail2, first),
                     ShowValue(ctl::cpbGradientcolor2, first), ShowValue(ctl::CcbGradientColor2, first)});
    applyGradient(ctx);
    // Unlike the other gradient changes, a swap marks a pending preview in the gradient slot.
    ctx.State.PreviewPending = true;
    ctx.State.PreviewEffectSlot = esGradient;
    EnableCancel(ctx, ctl::btnGradientCancel);
}

void ApplyGradientDirection(TEditorContext& ctx, int direction)
{
    ctx.Frames.ApplyStates(TFrameStates{ShowValue(ctl::CbgradientDirection, direction),
                                        ShowValue(ctl::cmbGradientdirection, direction)});
    SetSelectionGradientDirection(ctx, direction);
    EnableCancel(ctx, ctl::btnGradientCancel);
}

void ApplyGradientFillMethod(TEditorContext& ctx, int method)
{
    ctx.Frames.ApplyStates(TFrameStates{ShowValue(ctl::cbGradientFillmethod, method),
                                        ShowValue(ctl::cmbGradientfillmethod, method)});
    SetSelectionGradientFillMethod(ctx, method);
    EnableCancel(ctx, ctl::btnGradientCancel);
}

void ApplyGradientPreset(TEditorContext& ctx, int preset)
{
    // No control is updated here; the panels show the preset only when they are next reread.
    SetSelectionGradientPreset(ctx, preset);
    EnableCancel(ctx, ctl::btnGradientCancel);
}

// ---- Picture ----

void ChooseFillPicture(TEditorContext& ctx, bool importedImages)
{
    // The subfolder name is appended without a separator, so UserDataFolder has to end with one.
    const std::string folder = UserDataFolder + (importedImages ? "Imported Images" : "Textures");
    const std::optional<std::string> chosen =
        ctx.Services.OpenFileDialog(PictureFilter, kChoosePictureTitle, folder);
    // A cancelled dialog and an empty path both leave the fill and the controls unchanged.
    if (!chosen || chosen->empty()) return;
    {
        // The early return below still closes the undo group through its destructor, and it skips
        // showing the file name and enabling Cancel.
        const TUserAction group(ctx);
        // The fill takes its amount from the blue channel; a picture that cannot be used leaves the fill as
        // it was.
        if (!SetSelectionTexturePicture(ctx, *chosen)) return;
        SetSelectionReplaceChannel(ctx, clBlue, "Texture");
        // The picture lies as the Tiled box shows (both copies of the box show the same).
        SetSelectionTextureTiled(ctx, ctx.Frames.Checked(ctl::CbImageTiled));
    }
    ctx.Frames.Apply(ShowValue(ctl::txtFileName, QString::fromStdString(*chosen)));
    EnableCancel(ctx, ctl::btnTextureCancel);
}

void ApplyPictureOpacity(TEditorContext& ctx, int alpha)
{
    // The slider's new position is shown before the opacity is applied to the selection.
    ctx.Frames.Apply(ShowValue(ctl::tbarTextopacityimage, alpha));
    applyOpacity(ctx, alpha);
    EnableCancel(ctx, ctl::btnTextureCancel);
}

void ApplyTextureOffset(TEditorContext& ctx, bool legacy)
{
    // With legacy, the legacy sliders are read and the ribbon ones are set to match; otherwise the
    // reverse. For example, a ribbon horizontal value of 12 is copied to tbarTextXdip and becomes
    // the offset's x.
    const int x = Number(ctx, legacy ? ctl::tbarTextXdip : ctl::XTBImageHdisp);
    const int y = Number(ctx, legacy ? ctl::tbarTextYdisp : ctl::XTBImageVdisp);
    ctx.Frames.ApplyStates(TFrameStates{ShowValue(legacy ? ctl::XTBImageHdisp : ctl::tbarTextXdip, x),
                                        ShowValue(legacy ? ctl::XTBImageVdisp : ctl::tbarTextYdisp, y)});
    SetSelectionTextureOffset(ctx, x, y);
    EnableCancel(ctx, ctl::btnTextureCancel);
}

void ApplyTextureTiled(TEditorContext& ctx, bool tiled, bool legacy)
{
    // A box changed while the controls are being filled from a shape does not act on the
    // selection.
    if (ctx.State.UpdatingControls) return;
    {
        const TFlagHold syncOff(ctx.State.SelectionSyncOn, false);
        TFrameStates states{
            {.Name = std::string(legacy ? ctl::CbImageTiled : ctl::chkTextimagetiled), .Checked = tiled}};
        const N own[] = {legacy ? ctl::tbarTextXdip : ctl::XTBImageHdisp,
                         legacy ? ctl::tbarTextYdisp : ctl::XTBImageVdisp};
        // The displacement sliders are enabled only while the picture is tiled.
        for (N slider : own) states.push_back({.Name = std::string(slider), .Enabled = tiled});
        ctx.Frames.ApplyStates(states);
        SetSelectionTextureTiled(ctx, tiled);
    }
    // Set true explicitly after the scope, whatever it was before the click.
    ctx.State.SelectionSyncOn = true;
    EnableCancel(ctx, ctl::btnTextureCancel);
}
