#pragma once
// Layers: every top-level shape of the current page is a layer. The layers grid lists them topmost first and
// lets the user select, show or hide, lock or unlock, rename, reorder, duplicate and delete them; each such
// action is one undo step. New shapes get their default names from ShapeNames.

#include <QVariant>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/commands/ShapeNames.h"
#include "editor/frame/EditorContext.h"

class TBitmap32;
class TdtpDocument;
class TdtpPage;
class TdtpShape;

namespace ctl {
inline constexpr std::string_view grdlayerOptions = "grdlayerOptions";
}  // namespace ctl

// ---- The grid's rows ----

// The grid's columns, left to right; the last one holds the stacking order and is never shown.
enum TLayerColumn { lcSelect, lcVisible, lcLock, lcName, lcOpacity, lcOrder, kLayerColumnCount };
struct TLayerColumnSpec {
    const char* Header;
    int Width;
    const char* Hint;
};
inline constexpr std::array<TLayerColumnSpec, kLayerColumnCount> kLayerColumns = {{
    {"S", 20, "Select Layer"},
    {"V", 25, "View or hide a layer on the canvas"},
    {"L", 25, "Lock or unlock a layer from further changes"},
    {"Name", 100, "Layer Name"},
    {"Opacity", 50, "Layer Opacity"},
    {"Order", 0, ""},
}};

// The pictures of the grid and its head buttons, in the order of LayerIcons.
enum TLayerIcon { liVisible, liLocked, liHidden, liUnlocked };

// What one row shows of its shape. A shape is locked when it cannot be selected.
struct TLayerRow {
    bool Selected = false;
    bool Visible = true;
    bool Locked = false;
    std::string Name;
    std::string Opacity;  // "50%"
    int Order = 0;        // index in the page + 1
    bool operator==(const TLayerRow&) const = default;
};

// "round(alpha / 255 x 100)%".
std::string LayerOpacityText(int masterAlpha);
TLayerRow LayerRowOf(const TdtpShape& shape, int index);
// The current page's rows, topmost shape first; none without shapes.
std::vector<TLayerRow> LayerRowsOf(const TdtpDocument& document);
// The rows as the grid's state value, and back.
QVariant LayerRowsValue(const std::vector<TLayerRow>& rows);
std::vector<TLayerRow> LayerRowsFromValue(const QVariant& value);
// The shape a data row shows (row 0 the topmost), or null.
TdtpShape* LayerRowShape(const TdtpDocument& document, int row);
// The four pictures, 16 x 16.
std::array<std::shared_ptr<const TBitmap32>, 4> MakeLayerIcons();

// ---- Routines ----

void SetLayerGridColumns(TEditorContext& ctx);
// Puts the current page's rows into the grid and the head's check box. Never selects and records nothing.
void refreshLayerGrid(TEditorContext& ctx);
// With kind "VISIBLE" (any case) whether some shape of the current page is visible, with any other kind
// whether some shape is unlocked; false on an empty page.
bool anyShapeVisible(const TEditorContext& ctx, std::string_view kind);
bool allShapesSelected(const TEditorContext& ctx);
void selectAllShapes(TEditorContext& ctx, bool select);
void renameLayer(TEditorContext& ctx, const std::string& name);
void showLayerRenameDialog(TEditorContext& ctx);

// ---- The grid's events; rows count from 0 for the topmost shape ----

// A click on a cell: the row's shape alone is selected; the "V" column shows or hides it, the "L" column
// locks or unlocks it.
void grdLayerOptionsClickCell(TEditorContext& ctx, int row, int column);
// The row's check box now shows checked: its shape is selected or not, the others keep theirs.
void grdLayerOptionsCheckBoxClick(TEditorContext& ctx, int row, bool checked);
void grdLayerOptionsDBClickCell(TEditorContext& ctx, int row, int column);

// ---- The panel's buttons ----
void btnAllVisibleClick(TEditorContext& ctx);
void btnAllLockClick(TEditorContext& ctx);
void tbarOpacityCommonChange(TEditorContext& ctx, int position);
void chkAllLayerMouseUp(TEditorContext& ctx, bool checked);
void btnAddLayerClick(TEditorContext& ctx);
void btnDeleteLayerClick(TEditorContext& ctx);
void btnMoveDownClick(TEditorContext& ctx);
void btnMoveUpClick(TEditorContext& ctx);
