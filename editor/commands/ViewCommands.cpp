#include "editor/commands/ViewCommands.h"

#include "editor/commands/EditorState.h"
#include "editor/commands/FrameNames.h"
#include "editor/commands/MainFrames.h"
#include "engine/dtpDocument.h"
#include "platform/Rounding.h"
#include "platform/TextValues.h"

namespace {

using P = TActionPlace;
constexpr TMainActionSpec kViewActions[] = {
    {cmd::mnuZoomIn, "Zoom In", "", P::ViewMenu, true, cmd::tbtnZoomIn, LaterRoutine},
    {cmd::mnuZoomOut, "Zoom Out", "", P::ViewMenu, true, cmd::tbtnZoomOut, LaterRoutine},
    {cmd::mnuZoomWidth, "Fit to Screen", "", P::ViewMenu, true, cmd::tbtnZoomWidth, LaterRoutine},
    {cmd::mnuZoomPage, "Fit Page Width", "", P::ViewMenu, true, cmd::tbtnZoomPage, LaterRoutine},
    {cmd::mnuWindowLayer, "Layers", "", P::WindowMenu, true, "", NothingRoutine},
    {cmd::mnuObjects, "Objects", "", P::WindowMenu, true, "", LaterRoutine},
    {frames::AdvShapeButton7, "Fit Page Width", "", P::QuickBar, true, "", LaterRoutine},
};

// The transparent canvas is saved in the project, so changing it is a change of the document: closing must
// ask, or the setting is lost.
void SetTransparentCanvas(TEditorContext& ctx, bool transparent)
{
    if (ctx.State.TransparentCanvas == transparent) return;
    ctx.State.TransparentCanvas = transparent;
    ctx.FDocument.SetModified(true);
}

}  // namespace

TActionSpecs ViewActionSpecs()
{
    return kViewActions;
}

// The two boxes exclude each other: checking one unchecks the other, and unchecking one falls back to what
// the other still asks for.
void ChkTransparentClick(TEditorContext& ctx, bool checked)
{
    if (checked) {
        ctx.FDocument.SetHelperMethod(hmPattern);
        SetTransparentCanvas(ctx, true);
        ctx.Frames.SetChecked(ctl::chkShwGrid, false);
        return;
    }
    SetTransparentCanvas(ctx, false);
    ctx.FDocument.SetHelperMethod(ctx.Frames.Checked(ctl::chkShwGrid) ? hmGrid : hmNone);
}

void chkShwGridClick(TEditorContext& ctx, bool checked)
{
    if (checked) {
        ctx.FDocument.SetHelperMethod(hmGrid);
        SetTransparentCanvas(ctx, false);
        ctx.Frames.SetChecked(ctl::ChkTransparent, false);
        return;
    }
    const bool transparent = ctx.Frames.Checked(ctl::ChkTransparent);
    ctx.FDocument.SetHelperMethod(transparent ? hmPattern : hmNone);
    SetTransparentCanvas(ctx, transparent);
}

// Code that sets the boxes states what the document already is, so the document stays as modified as it was.
void SetCanvasBoxes(TEditorContext& ctx, bool transparent, bool showGrid)
{
    const bool wasModified = ctx.FDocument.Modified();
    ctx.Frames.SetChecked(ctl::ChkTransparent, transparent);
    ChkTransparentClick(ctx, transparent);
    ctx.Frames.SetChecked(ctl::chkShwGrid, showGrid);
    chkShwGridClick(ctx, showGrid);
    ctx.FDocument.SetModified(wasModified);
}

std::string ZoomText(double zoomPercent)
{
    return IntToText(RoundHalfEven(zoomPercent)) + "%";
}

void SetZoomBoxes(TEditorContext& ctx, const std::string& text)
{
    const QVariant value = QString::fromStdString(text);
    ctx.Frames.ApplyStates(TFrameStates{{.Name = std::string(frames::cmbZoom), .Value = value},
                                        {.Name = std::string(frames::AdvcbZoom), .Value = value}});
}

void fillZoomList(TEditorContext& ctx) {}

void SetRulerUnits(TEditorContext& ctx, TRulerUnit units)
{
    TFrameStates states;
    for (std::string_view ruler : {frames::rsrTop, frames::rsrLeft, frames::rsrCorner})
        states.push_back({.Name = std::string(ruler), .Value = static_cast<int>(units)});
    ctx.Frames.ApplyStates(states);
}

void SetRulerHairLines(TEditorContext& ctx, bool on)
{
    ctx.Frames.ApplyStates(TFrameStates{{.Name = std::string(frames::rsrTop), .Checked = on},
                                        {.Name = std::string(frames::rsrLeft), .Checked = on}});
}
