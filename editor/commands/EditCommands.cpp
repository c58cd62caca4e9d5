#include "editor/commands/EditCommands.h"

namespace {

constexpr TMainActionSpec kEditActions[] = {
    {cmd::mnuModify, "Modify", "", TActionPlace::EditMenu, true, "", NothingRoutine},
};

}  // namespace

TActionSpecs EditActionSpecs()
{
    return kEditActions;
}
