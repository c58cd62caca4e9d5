#include "editor/commands/ViewCommands.h"

#include "editor/commands/EditorState.h"
#include "editor/commands/MainFrames.h"
#include "engine/dtpDocument.h"
#include "platform/Rounding.h"
#include "platform/TextValues.h"

namespace {
constexpr const char* kTransparentBox = "ChkTransparent";
constexpr const char* kShowGridBox = "chkShwGrid";
}  // namespace

// The two boxes exclude each other: checking one unchecks the other, and unchecking one falls back to what
// the other still asks for.
void ChkTransparentClick(TEditorContext& ctx, bool checked)
{
    if (checked) {
        ctx.FDocument.SetHelperMethod(hmPattern);
        ctx.State.TransparentCanvas = true;
        ctx.Frames.SetChecked(kShowGridBox, false);
        return;
    }
    ctx.State.TransparentCanvas = false;
    ctx.FDocument.SetHelperMethod(ctx.Frames.Checked(kShowGridBox) ? hmGrid : hmNone);
}

void chkShwGridClick(TEditorContext& ctx, bool checked)
{
    if (checked) {
        ctx.FDocument.SetHelperMethod(hmGrid);
        ctx.State.TransparentCanvas = false;
        ctx.Frames.SetChecked(kTransparentBox, false);
        return;
    }
    const bool transparent = ctx.Frames.Checked(kTransparentBox);
    ctx.FDocument.SetHelperMethod(transparent ? hmPattern : hmNone);
    ctx.State.TransparentCanvas = transparent;
}

void SetCanvasBoxes(TEditorContext& ctx, bool transparent, bool showGrid)
{
    ctx.Frames.SetChecked(kTransparentBox, transparent);
    ChkTransparentClick(ctx, transparent);
    ctx.Frames.SetChecked(kShowGridBox, showGrid);
    chkShwGridClick(ctx, showGrid);
}

std::string ZoomText(double zoomPercent)
{
    return IntToText(RoundHalfEven(zoomPercent)) + "%";
}

void fillZoomList(TEditorContext& ctx) {}
