#pragma once
// Puts panel values into the widgets that carry their names, silently: no control's handler runs, so filling
// the panels never writes back into the shapes. UpdatingControls is held meanwhile, for routines that a
// control reaches by other ways than its signals.

#include <QWidget>

#include "editor/commands/PanelValues.h"

struct TEditorState;

// Raises when a name belongs to no widget under root, or to more than one.
void ApplyPanelValues(QWidget& root, const TPanelValues& values, TEditorState& state);
