#pragma once
// A panel slider's user moves (keys, clicks, wheel, drag steps), each handed on with the new position. A drag
// from press to release is one undo group, kept open so that the page repaints meanwhile; any other move
// asks for a group of its own (ownGroup).

#include <functional>

#include "editor/frame/EditorContext.h"

class QAbstractSlider;

void BindSliderMoves(TEditorContext& ctx, QAbstractSlider& slider,
                     std::function<void(int position, bool ownGroup)> move);
