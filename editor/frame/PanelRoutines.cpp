/*
 * Forwards each panel request to the routine stored in the editor state's PanelRoutines, and does
 * nothing while that routine is unset, so a state with no routines installed shows nothing.
 */
#include "editor/frame/PanelRoutines.h"

#include "editor/frame/EditorContext.h"
#include "editor/frame/EditorState.h"

namespace {

// Takes a pointer to member so the five context-only requests share one null check; FollowShape
// also passes the shape, so it checks its pointer itself.
void Run(TEditorContext& ctx, void (*TPanelRoutines::*routine)(TEditorContext&))
{
    if (ctx.State.PanelRoutines.*routine) (ctx.State.PanelRoutines.*routine)(ctx);
}

}  // namespace

void PanelsFollowShape(TEditorContext& ctx, TdtpShape* shape)
{
    if (ctx.State.PanelRoutines.FollowShape) ctx.State.PanelRoutines.FollowShape(ctx, shape);
}

void PanelsFollowFocus(TEditorContext& ctx)
{
    Run(ctx, &TPanelRoutines::FollowFocus);
}

void PanelsFollowPageSize(TEditorContext& ctx)
{
    Run(ctx, &TPanelRoutines::FollowPageSize);
}

void PanelsResetAlignmentSteps(TEditorContext& ctx)
{
    Run(ctx, &TPanelRoutines::ResetAlignmentSteps);
}

void PanelsShowNoDocument(TEditorContext& ctx)
{
    Run(ctx, &TPanelRoutines::ShowNoDocument);
}

void PanelsShowWorkingFileSaved(TEditorContext& ctx)
{
    Run(ctx, &TPanelRoutines::ShowWorkingFileSaved);
}
