#pragma once
// The default names of new shapes: the kind and a running number of the document ("Rectangle2"); shapes
// opened without a name get one the same way. The layers, the edit commands, the insert tools and the file
// commands all name shapes, so the naming stands below them.

#include <string>

#include "editor/frame/EditorContext.h"

class TdtpPage;
class TdtpShape;

// The next default name for the shape's own class (not a class it derives from) that no other shape of its
// page holds, counting it. False, with name untouched and no counter moved, for a class without a default
// name.
bool defaultShapeName(TEditorContext& ctx, const TdtpShape& shape, std::string& name);
// Names a new shape with its default name. Part of making the shape: the name is never an undo step apart.
void SetDefaultLayerName(TEditorContext& ctx, TdtpShape* shape);
// Names every unnamed top-level shape of every page read so far; a page still in the archive is named when
// it is read (NamePageShapes), so opening stays lazy.
void NameUnnamedShapes(TEditorContext& ctx);
void NamePageShapes(TEditorContext& ctx, TdtpPage* page);
