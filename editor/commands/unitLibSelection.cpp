#include "editor/commands/unitLibSelection.h"

#include "editor/commands/EditorServices.h"
#include "editor/commands/EditorState.h"
#include "editor/commands/Guarded.h"
#include "engine/dtpDocument.h"

namespace {

bool TakesUndoGroup(TEditorContext& ctx)
{
    return !ctx.State.UpdatingControls && ctx.FDocument.ShapeCount() >= 2;
}

}  // namespace

TSelectionBatch::TSelectionBatch(TEditorContext& ctx)
    : FContext(ctx), FSyncOff(ctx.State.SelectionSyncOn, false), FGrouped(TakesUndoGroup(ctx))
{
    FContext.Services.PushWaitCursor();
    if (!FGrouped) return;
    FContext.FDocument.BeginUpdate();
    FContext.FDocument.BeginUndo();
}

// The undo group closes before the update lock, so the one repaint shows the finished group. SelectionSyncOn
// comes back on after both, when the document's events of the command have arrived.
// A failure of the closing repaint is logged: a destructor cannot pass it on.
TSelectionBatch::~TSelectionBatch()
{
    if (FGrouped) {
        FContext.FDocument.EndUndo();
        Guarded("selection batch", [this] { FContext.FDocument.EndUpdate(); });
    }
    FContext.Services.PopWaitCursor();
}
