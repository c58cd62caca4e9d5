#pragma once
// Edit and arrange commands: undo and redo, the clipboard, lock and hide, alignment, stacking order and
// grouping. Filled in with their step; until then the commands are named, enabled by state and do nothing.

#include <string_view>

#include "editor/commands/ActionRows.h"

namespace cmd {
using N = std::string_view;
inline constexpr N mnuModify = "mnuModify";
inline constexpr N mnuUndo = "mnuUndo";
inline constexpr N tbtnUndo = "tbtnUndo";
inline constexpr N mnuRedo = "mnuRedo";
inline constexpr N tbtnRedo = "tbtnRedo";
inline constexpr N mnuCut = "mnuCut";
inline constexpr N tbtnCut = "tbtnCut";
inline constexpr N mnuCopy = "mnuCopy";
inline constexpr N tbtnCopy = "tbtnCopy";
inline constexpr N mnuPaste = "mnuPaste";
inline constexpr N tbtnPaste = "tbtnPaste";
inline constexpr N mnuObjectDelete = "mnuObjectDelete";
inline constexpr N mnuDuplicate = "mnuDuplicate";
inline constexpr N mnuSelectAll = "mnuSelectAll";
inline constexpr N mnuLock = "mnuLock";
inline constexpr N tbtnLock = "tbtnLock";
inline constexpr N mnuLockAll = "mnuLockAll";
inline constexpr N tbtnLockAll = "tbtnLockAll";
inline constexpr N mnuUnlock = "mnuUnlock";
inline constexpr N tbtnUnlock = "tbtnUnlock";
inline constexpr N mnuUnlockAll = "mnuUnlockAll";
inline constexpr N tbtnUnlockAll = "tbtnUnlockAll";
inline constexpr N mnuHide = "mnuHide";
inline constexpr N tbtnHide = "tbtnHide";
inline constexpr N mnuHideAll = "mnuHideAll";
inline constexpr N tbtnHideAll = "tbtnHideAll";
inline constexpr N mnuUnHide = "mnuUnHide";
inline constexpr N tbtnUnHide = "tbtnUnHide";
inline constexpr N mnuUnhideAll = "mnuUnhideAll";
inline constexpr N tbtnUnhideAll = "tbtnUnhideAll";
inline constexpr N mnuTop = "mnuTop";
inline constexpr N tbtnTop = "tbtnTop";
inline constexpr N mnuHorizondalCenter = "mnuHorizondalCenter";
inline constexpr N tbtnHorizondalCenter = "tbtnHorizondalCenter";
inline constexpr N mnuVerticalCenter = "mnuVerticalCenter";
inline constexpr N tbtnVerticalCenter = "tbtnVerticalCenter";
inline constexpr N mnuBottom = "mnuBottom";
inline constexpr N tbtnBottom = "tbtnBottom";
inline constexpr N mnuAbsoluteCenter = "mnuAbsoluteCenter";
inline constexpr N tbtnAbsoluteCenter = "tbtnAbsoluteCenter";
inline constexpr N mnuRight = "mnuRight";
inline constexpr N tbtnRight = "tbtnRight";
inline constexpr N mnuLeft = "mnuLeft";
inline constexpr N tbtnLeft = "tbtnLeft";
inline constexpr N mnuVerticalSpacing = "mnuVerticalSpacing";
inline constexpr N tbtnVerticalSpacing = "tbtnVerticalSpacing";
inline constexpr N mnuHorizontalSpacing = "mnuHorizontalSpacing";
inline constexpr N tbtnHorizontalSpacing = "tbtnHorizontalSpacing";
inline constexpr N mnuBringToFront = "mnuBringToFront";
inline constexpr N tbtnBringToFront = "tbtnBringToFront";
inline constexpr N mnuBringToClose = "mnuBringToClose";
inline constexpr N tbtnBringToClose = "tbtnBringToClose";
inline constexpr N mnuSendToBack = "mnuSendToBack";
inline constexpr N tbtnSendToBack = "tbtnSendToBack";
inline constexpr N mnuSendToFarther = "mnuSendToFarther";
inline constexpr N tbtnSendToFarther = "tbtnSendToFarther";
inline constexpr N mnuGroup = "mnuGroup";
inline constexpr N tbtnGroup = "tbtnGroup";
inline constexpr N mnuUnGroup = "mnuUnGroup";
inline constexpr N tbtnUnGroup = "tbtnUnGroup";
inline constexpr N mnuResizeAllObjectText = "mnuResizeAllObjectText";
}  // namespace cmd

TActionSpecs EditActionSpecs();
