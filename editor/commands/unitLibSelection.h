#pragma once
// The selection commands: one routine per property, applied to every selected shape that can take it inside
// one selection batch.

#include "editor/commands/EditorContext.h"
#include "editor/commands/FlagHold.h"

// One hourglass, one undo group and one repaint for everything a command does to the selection, closed on
// every way out. The update lock and the undo group are taken only when the panels are not being filled from
// a shape and the current page holds two or more shapes (a command changes neither, so the end agrees with
// the beginning). SelectionSyncOn stays False while the batch is open.
class TSelectionBatch {
public:
    explicit TSelectionBatch(TEditorContext& ctx);
    ~TSelectionBatch();
    TSelectionBatch(const TSelectionBatch&) = delete;
    TSelectionBatch& operator=(const TSelectionBatch&) = delete;

private:
    TEditorContext& FContext;
    TFlagHold FSyncOff;
    bool FGrouped;
};
