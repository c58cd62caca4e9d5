#include "editor/commands/ViewCommands.h"

#include "editor/commands/EditorState.h"
#include "editor/commands/MainFrames.h"
#include "engine/dtpDocument.h"
#include "platform/Rounding.h"
#include "platform/TextValues.h"

namespace {
constexpr const char* kTransparentBox = "ChkTransparent";
constexpr const char* kShowGridBox = "chkShwGrid";

// The transparent canvas is saved in the project, so changing it is a change of the document: closing must
// ask, or the setting is lost.
void SetTransparentCanvas(TEditorContext& ctx, bool transparent)
{
    if (ctx.State.TransparentCanvas == transparent) return;
    ctx.State.TransparentCanvas = transparent;
    ctx.FDocument.SetModified(true);
}

}  // namespace

// The two boxes exclude each other: checking one unchecks the other, and unchecking one falls back to what
// the other still asks for.
void ChkTransparentClick(TEditorContext& ctx, bool checked)
{
    if (checked) {
        ctx.FDocument.SetHelperMethod(hmPattern);
        SetTransparentCanvas(ctx, true);
        ctx.Frames.SetChecked(kShowGridBox, false);
        return;
    }
    SetTransparentCanvas(ctx, false);
    ctx.FDocument.SetHelperMethod(ctx.Frames.Checked(kShowGridBox) ? hmGrid : hmNone);
}

void chkShwGridClick(TEditorContext& ctx, bool checked)
{
    if (checked) {
        ctx.FDocument.SetHelperMethod(hmGrid);
        SetTransparentCanvas(ctx, false);
        ctx.Frames.SetChecked(kTransparentBox, false);
        return;
    }
    const bool transparent = ctx.Frames.Checked(kTransparentBox);
    ctx.FDocument.SetHelperMethod(transparent ? hmPattern : hmNone);
    SetTransparentCanvas(ctx, transparent);
}

// Code that sets the boxes states what the document already is, so the document stays as modified as it was.
void SetCanvasBoxes(TEditorContext& ctx, bool transparent, bool showGrid)
{
    const bool wasModified = ctx.FDocument.Modified();
    ctx.Frames.SetChecked(kTransparentBox, transparent);
    ChkTransparentClick(ctx, transparent);
    ctx.Frames.SetChecked(kShowGridBox, showGrid);
    chkShwGridClick(ctx, showGrid);
    ctx.FDocument.SetModified(wasModified);
}

std::string ZoomText(double zoomPercent)
{
    return IntToText(RoundHalfEven(zoomPercent)) + "%";
}

void fillZoomList(TEditorContext& ctx) {}
