#pragma once
// The fixed effect stack: every shape the editor shows carries the same twelve effects in fixed slots (see
// the slot names in EditorState.h), all switched off until a panel switches one on. Nothing is ever
// inserted or removed at those slots; an optional thirteenth effect carries a shaped mask.

#include "editor/frame/EditorContext.h"

class TdtpPage;
class TdtpShape;

// Shapes the editor opens or inserts are limited to this size (mm) in both directions.
inline constexpr float kEditorShapeMaxSize = 200;

// Gives the shape whatever slots it is missing, each effect of the slot's class, disabled; a shape that
// already has its stack keeps it, so calling this twice changes nothing. CurrentShape becomes the shape.
void BuildEffectStack(TEditorContext& ctx, TdtpShape* shape);
// Every top-level shape of the page gets the size limits and its missing slots.
void FillPageEffectStacks(TEditorContext& ctx, TdtpPage* page);
// The same for every page already read; a page still in the archive is completed when it is read.
void FillMissingEffectStacks(TEditorContext& ctx);
// Leaves a change of a colour or effect panel that was neither applied nor cancelled: its slot is switched
// off on the selection, the slot the last Apply kept is switched on again, and the panels show the focused
// shape anew.
void leaveEffectEditing(TEditorContext& ctx);
