#pragma once
// The panels and the command states stand above the commands whose work they show: a command that changed the
// document, the page or the selection asks for them through these. The routines behind them are the panel
// synchronisation's and the command states', which SetPanelRoutines puts in the editor state; a state
// without them shows nothing.

class TdtpShape;
struct TEditorContext;

struct TPanelRoutines {
    void (*FollowShape)(TEditorContext& ctx, TdtpShape* shape) = nullptr;
    void (*FollowFocus)(TEditorContext& ctx) = nullptr;
    void (*FollowPageSize)(TEditorContext& ctx) = nullptr;
    void (*ResetAlignmentSteps)(TEditorContext& ctx) = nullptr;
    void (*ShowNoDocument)(TEditorContext& ctx) = nullptr;
    void (*ShowWorkingFileSaved)(TEditorContext& ctx) = nullptr;
};

// Every panel filled from the first selected shape, then the legacy group and the command states chosen for
// it; shape is the caller's focused shape.
void PanelsFollowShape(TEditorContext& ctx, TdtpShape* shape);
// The same for the focused shape, the ribbon laid out for the selection first.
void PanelsFollowFocus(TEditorContext& ctx);
// The Left and Top boxes reach the edges of the current page.
void PanelsFollowPageSize(TEditorContext& ctx);
// The alignment spin edits and the size sliders step by 1.
void PanelsResetAlignmentSteps(TEditorContext& ctx);
// Every property panel's controls and every document command disabled, the object preview cleared.
void PanelsShowNoDocument(TEditorContext& ctx);
// The information label "Working File Saved :" for the document open now.
void PanelsShowWorkingFileSaved(TEditorContext& ctx);
