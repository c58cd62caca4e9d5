#include "editor/commands/HelpCommands.h"

namespace {

constexpr TMainActionSpec kHelpActions[] = {
    {cmd::mnuAboutUs, "About", "", TActionPlace::HelpMenu, true, "", LaterRoutine},
};

}  // namespace

TActionSpecs HelpActionSpecs()
{
    return kHelpActions;
}

void InstallHelpHandler(TEditorContext& ctx) {}

void RestoreHelpHandler(TEditorContext& ctx) {}

void ShowHelpFile(TEditorContext& ctx) {}
