/*
 * Lists the output commands with their captions, shortcuts, places and handlers, and sets their
 * starting state. Both "Print..." entries run PrintDocument, which does nothing yet, while Send
 * and Print Logo run LaterRoutine. EnableOutputCommands sets the content library's three
 * extensions to "png" and enables four controls in one ApplyStates call.
 */
#include "editor/commands/OutputCommands.h"

#include "editor/commands/EditorState.h"
#include "editor/commands/FrameNames.h"
#include "editor/commands/MainFrames.h"

namespace {

using P = TActionPlace;
constexpr TMainActionSpec kOutputActions[] = {
    {cmd::mnuPrint, "Print...", "Ctrl+P", P::FileMenu, true, "", PrintDocument},
    {cmd::AdvPreviewMainMenuItem7, "Print...", "", P::AppMenu, true, "", PrintDocument},
    {cmd::AdvPreviewMainMenuItem8, "Send", "", P::AppMenu, true, "", LaterRoutine},
    {frames::AdvShapeButton5, "Print Logo", "", P::QuickBar, true, "", LaterRoutine},
};

}  // namespace

void PrintDocument(TEditorContext&) {}

TActionSpecs OutputActionSpecs()
{
    return kOutputActions;
}

void EnableOutputCommands(TEditorContext& ctx)
{
    TEditorState& state = ctx.State;
    state.ObjectThumbnailExt = state.ObjectFileExt = state.TemplateThumbnailExt = "png";
    TFrameStates states;
    // AdvShapeButton6 is enabled here though kOutputActions gives it no spec.
    for (std::string_view name : {frames::AdvShapeButton5, frames::AdvShapeButton6,
                                  cmd::AdvPreviewMainMenuItem7, cmd::AdvPreviewMainMenuItem8})
        states.push_back({.Name = std::string(name), .Enabled = true});
    ctx.Frames.ApplyStates(states);
}
