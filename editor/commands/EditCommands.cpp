#include "editor/commands/EditCommands.h"

namespace {

using P = TActionPlace;

constexpr TMainActionSpec kEditActions[] = {
    {cmd::mnuModify, "Modify", "", P::EditMenu, true, "", NothingRoutine},
    {cmd::mnuUndo, "Undo", "Ctrl+Z", P::EditMenu, true, cmd::tbtnUndo, LaterRoutine},
    {cmd::mnuRedo, "Redo", "Ctrl+Y", P::EditMenu, true, cmd::tbtnRedo, LaterRoutine},
    {cmd::mnuCut, "Cut", "Ctrl+X", P::EditMenu, true, cmd::tbtnCut, LaterRoutine},
    {cmd::mnuCopy, "Copy", "Ctrl+C", P::EditMenu, true, cmd::tbtnCopy, LaterRoutine},
    {cmd::mnuPaste, "Paste", "Ctrl+V", P::EditMenu, true, cmd::tbtnPaste, LaterRoutine},
    {cmd::mnuObjectDelete, "Delete", "", P::EditMenu, true, "", LaterRoutine},
    {cmd::mnuDuplicate, "Duplicate", "Ctrl+D", P::EditMenu, true, "", LaterRoutine},
    {cmd::mnuSelectAll, "Select All", "Ctrl+A", P::EditMenu, true, "", LaterRoutine},
    {cmd::mnuLock, "Lock", "Ctrl+L", P::EditMenu, true, cmd::tbtnLock, LaterRoutine},
    {cmd::mnuLockAll, "Lock All", "Ctrl+Shift+L", P::EditMenu, true, cmd::tbtnLockAll, LaterRoutine},
    {cmd::mnuUnlock, "Unlock", "Ctrl+K", P::EditMenu, true, cmd::tbtnUnlock, LaterRoutine},
    {cmd::mnuUnlockAll, "Unlock All", "Ctrl+Shift+K", P::EditMenu, true, cmd::tbtnUnlockAll, LaterRoutine},
    {cmd::mnuHide, "Hide", "Ctrl+H", P::EditMenu, true, cmd::tbtnHide, LaterRoutine},
    {cmd::mnuHideAll, "Hide All", "Ctrl+Shift+H", P::EditMenu, true, cmd::tbtnHideAll, LaterRoutine},
    {cmd::mnuUnHide, "Unhide", "Ctrl+F", P::EditMenu, true, cmd::tbtnUnHide, LaterRoutine},
    {cmd::mnuUnhideAll, "Unhide All", "Ctrl+Shift+F", P::EditMenu, true, cmd::tbtnUnhideAll, LaterRoutine},
    {cmd::mnuTop, "Align Top", "", P::EditMenu, true, cmd::tbtnTop, LaterRoutine},
    {cmd::mnuHorizondalCenter, "Horizontal Center", "", P::EditMenu, true, cmd::tbtnHorizondalCenter,
     LaterRoutine},
    {cmd::mnuVerticalCenter, "Vertical Center", "", P::EditMenu, true, cmd::tbtnVerticalCenter, LaterRoutine},
    {cmd::mnuBottom, "Align Bottom", "", P::EditMenu, true, cmd::tbtnBottom, LaterRoutine},
    {cmd::mnuAbsoluteCenter, "Absolute Center", "", P::EditMenu, true, cmd::tbtnAbsoluteCenter, LaterRoutine},
    {cmd::mnuRight, "Align Right", "", P::EditMenu, true, cmd::tbtnRight, LaterRoutine},
    {cmd::mnuLeft, "Align Left", "", P::EditMenu, true, cmd::tbtnLeft, LaterRoutine},
    {cmd::mnuVerticalSpacing, "Vertical Spacing", "", P::EditMenu, true, cmd::tbtnVerticalSpacing,
     LaterRoutine},
    {cmd::mnuHorizontalSpacing, "Horizontal Spacing", "", P::EditMenu, true, cmd::tbtnHorizontalSpacing,
     LaterRoutine},
    {cmd::mnuBringToFront, "Bring to Front", "", P::EditMenu, true, cmd::tbtnBringToFront, LaterRoutine},
    {cmd::mnuBringToClose, "Bring Closer 1 Layer", "", P::EditMenu, true, cmd::tbtnBringToClose,
     LaterRoutine},
    {cmd::mnuSendToBack, "Send Back", "", P::EditMenu, true, cmd::tbtnSendToBack, LaterRoutine},
    {cmd::mnuSendToFarther, "Send Back 1 Layer", "", P::EditMenu, true, cmd::tbtnSendToFarther, LaterRoutine},
    {cmd::mnuGroup, "Group", "Ctrl+G", P::EditMenu, true, cmd::tbtnGroup, LaterRoutine},
    {cmd::mnuUnGroup, "Ungroup", "Ctrl+U", P::EditMenu, true, cmd::tbtnUnGroup, LaterRoutine},
    {cmd::mnuResizeAllObjectText, "Resize All Object or Text", "", P::EditMenu, true, "", LaterRoutine},
};

}  // namespace

TActionSpecs EditActionSpecs()
{
    return kEditActions;
}
