/*
 * Feeds the layers panel's grid from the current page's shapes and carries out the grid's clicks
 * and buttons. Rows list the top shape first: LayerRowsOf puts the last shape in row 0, and
 * LayerRowShape maps a row back the same way, so the two must change together. Rows reach the
 * frame as a QVariant list of six cells per row, and LayerRowsFromValue reads that layout back.
 * Edits to shapes run inside TLayerUndoGroup, and most routines end by refreshing the grid or
 * letting the panels follow the focus. The 16-pixel eye and padlock icons are drawn here as well.
 */
#include "editor/commands/LayerNames.h"

#include <QVariantList>
#include <algorithm>
#include <cmath>

#include "editor/commands/PanelNames.h"
#include "editor/frame/PanelRoutines.h"
#include "editor/frame/EditorServices.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/FlagHold.h"
#include "editor/frame/MainFrames.h"
#include "editor/commands/ObjectCommands.h"
#include "editor/commands/unitLibSelection.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/dtpShape.h"
#include "platform/Bitmap32.h"
#include "platform/Rounding.h"
#include "platform/TextValues.h"

namespace {

// One user action on the layers, one undo step, also when it fails half way.
class TLayerUndoGroup {
public:
    // BeginUndo runs in the constructor and EndUndo in the destructor, so the group also closes
    // when an exception leaves the scope. Copying is deleted because each copy would end the group
    // once more.
    explicit TLayerUndoGroup(TdtpDocument& document) : FDocument(document) { FDocument.BeginUndo(); }
    ~TLayerUndoGroup() { FDocument.EndUndo(); }
    TLayerUndoGroup(const TLayerUndoGroup&) = delete;
    TLayerUndoGroup& operator=(const TLayerUndoGroup&) = delete;

private:
    TdtpDocument& FDocument;
};

int PageShapeCount(const TdtpDocument& document)
{
    // Without a page the count is 0, so every loop and row lookup treats a closed logo as an empty
    // one.
    return document.CurrentPage() != nullptr ? document.ShapeCount() : 0;
}

// ---- The pictures: an eye open or struck through, a padlock shut or open ----

constexpr int kIconSide = 16;
constexpr TColor32 kInk = Color32(0x20, 0x20, 0x20);
constexpr TColor32 kFaint = Color32(0x90, 0x90, 0x90);
constexpr TColor32 kStrike = Color32(0xC0, 0x20, 0x20);
constexpr TColor32 kBrass = Color32(0xD8, 0xA0, 0x20);

void Plot(TBitmap32& bitmap, int x, int y, TColor32 color)
{
    // Points off the bitmap are dropped, so the drawing routines need no bounds checks of their
    // own.
    if (x >= 0 && y >= 0 && x < bitmap.Width() && y < bitmap.Height()) bitmap.Pixel(x, y) = color;
}

void FillBox(TBitmap32& bitmap, int left, int top, int right, int bottom, TColor32 color)
{
    // Both bounds are inclusive: FillBox(6, 6, 9, 10) fills 4 columns by 5 rows.
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) Plot(bitmap, x, y, color);
}

void Eye(TBitmap32& bitmap, TColor32 color)
{
    // The lids: two arcs of a lens 14 wide and 8 high.
    for (int x = 1; x <= 14; ++x) {
        // t runs from -1 at x=1 to +1 at x=14, and lift is 4·sqrt(1−t²) rounded. It is 0 at the
        // edges and 4 at x=7 and x=8, so the lids span rows 4 to 12.
        const double t = (x - 7.5) / 6.5;
        // max keeps sqrt from receiving a value a rounding error pushed just below zero at the
        // edges.
        const int lift = static_cast<int>(std::lround(4.0 * std::sqrt(std::max(0.0, 1.0 - t * t))));
        Plot(bitmap, x, 8 - lift, color);
        Plot(bitmap, x, 8 + lift, color);
    }
    FillBox(bitmap, 6, 6, 9, 10, color);
}

TBitmap32 Padlock(bool open)
{
    TBitmap32 bitmap(kIconSide, kIconSide);
    // The body fills rows 8 to 14, and the keyhole at columns 7 to 8, rows 10 to 12, is drawn over
    // it.
    FillBox(bitmap, 3, 8, 12, 14, kBrass);
    FillBox(bitmap, 7, 10, 8, 12, kInk);
    // The shackle; open, it stands lifted with its right leg out of the body.
    const int top = open ? 1 : 3;
    FillBox(bitmap, 5, top, 10, top, kInk);
    FillBox(bitmap, 5, top, 5, 7, kInk);
    FillBox(bitmap, 10, top, 10, open ? top + 2 : 7, kInk);
    return bitmap;
}

}  // namespace

// ---- Rows ----

std::string LayerOpacityText(int masterAlpha)
{
    // Alpha 0 to 255 becomes a percentage: 255 gives "100%", and 128 gives 50.2, which rounds to
    // "50%".
    return IntToText(RoundToInt(masterAlpha / 255.0 * 100)) + "%";
}

TLayerRow LayerRowOf(const TdtpShape& shape, int index)
{
    // Locked is the inverse of AllowSelect. Order is the one-based shape index, so the top row of
    // 5 shapes shows 5.
    return TLayerRow{.Selected = shape.Selected(),
                     .Visible = shape.Visible(),
                     .Locked = !shape.AllowSelect(),
                     .Name = shape.GetName(),
                     .Opacity = LayerOpacityText(shape.MasterAlpha()),
                     .Order = index + 1};
}

std::vector<TLayerRow> LayerRowsOf(const TdtpDocument& document)
{
    std::vector<TLayerRow> rows;
    const int count = PageShapeCount(document);
    rows.reserve(static_cast<size_t>(count));
    // Runs from the last shape down, so the top row is the last shape in the page's order.
    for (int i = count - 1; i >= 0; --i) rows.push_back(LayerRowOf(*document.GetShape(i), i));
    return rows;
}

QVariant LayerRowsValue(const std::vector<TLayerRow>& rows)
{
    QVariantList list;
    list.reserve(static_cast<qsizetype>(rows.size()));
    for (const TLayerRow& row : rows)
        list.push_back(QVariantList{row.Selected, row.Visible, row.Locked, QString::fromStdString(row.Name),
                                    QString::fromStdString(row.Opacity), row.Order});
    return list;
}

std::vector<TLayerRow> LayerRowsFromValue(const QVariant& value)
{
    std::vector<TLayerRow> rows;
    for (const QVariant& item : value.toList()) {
        const QVariantList cells = item.toList();
        // An item without exactly six cells is dropped rather than misread.
        if (cells.size() != 6) continue;
        rows.push_back(TLayerRow{.Selected = cells[0].toBool(),
                                 .Visible = cells[1].toBool(),
                                 .Locked = cells[2].toBool(),
                                 .Name = cells[3].toString().toStdString(),
                                 .Opacity = cells[4].toString().toStdString(),
                                 .Order = cells[5].toInt()});
    }
    return rows;
}

TdtpShape* LayerRowShape(const TdtpDocument& document, int row)
{
    const int count = PageShapeCount(document);
    // Any row out of range, −1 included, gives null, and every caller returns on null.
    if (row < 0 || row >= count) return nullptr;
    // Example: with 5 shapes, row 0 is shape 4 and row 1 is shape 3.
    return document.GetShape(count - 1 - row);
}

std::array<std::shared_ptr<const TBitmap32>, 4> MakeLayerIcons()
{
    auto visible = std::make_shared<TBitmap32>(kIconSide, kIconSide);
    Eye(*visible, kInk);
    auto hidden = std::make_shared<TBitmap32>(kIconSide, kIconSide);
    Eye(*hidden, kFaint);
    // A red slash two pixels thick, from (1, 14) up to (14, 1), is drawn over the faint eye.
    for (int i = 1; i <= 14; ++i) {
        Plot(*hidden, i, 15 - i, kStrike);
        Plot(*hidden, i + 1, 15 - i, kStrike);
    }
    // The order is eye open, padlock shut, eye struck, padlock open.
    return {visible, std::make_shared<TBitmap32>(Padlock(false)), hidden,
            std::make_shared<TBitmap32>(Padlock(true))};
}

// ---- Routines ----

void SetLayerGridColumns(TEditorContext& ctx)
{
    refreshLayerGrid(ctx);
}

void refreshLayerGrid(TEditorContext& ctx)
{
    // The grid rows and the "all layers" check are sent together, so they cannot disagree.
    ctx.Frames.ApplyStates(std::vector<TFrameState>{
        {.Name = std::string(ctl::grdlayerOptions), .Value = LayerRowsValue(LayerRowsOf(ctx.FDocument))},
        {.Name = std::string(ctl::chkAllLayer), .Checked = allShapesSelected(ctx)},
    });
}

bool anyShapeVisible(const TEditorContext& ctx, std::string_view kind)
{
    // Any kind other than "VISIBLE" asks whether some shape can be selected.
    const bool visibility = SameText(kind, "VISIBLE");
    const TdtpDocument& document = ctx.FDocument;
    for (int i = 0; i < PageShapeCount(document); ++i) {
        const TdtpShape& shape = *document.GetShape(i);
        if (visibility ? shape.Visible() : shape.AllowSelect()) return true;
    }
    return false;
}

bool allShapesSelected(const TEditorContext& ctx)
{
    const TdtpDocument& document = ctx.FDocument;
    const int count = PageShapeCount(document);
    for (int i = 0; i < count; ++i)
        if (!document.GetShape(i)->Selected()) return false;
    // An empty page gives false, so the "all layers" box is unchecked when there are no shapes.
    return count > 0;
}

void selectAllShapes(TEditorContext& ctx, bool select)
{
    TdtpDocument& document = ctx.FDocument;
    const int count = PageShapeCount(document);
    if (count == 0) return;
    for (int i = 0; i < count; ++i) {
        // SelectionSyncOn is held false while each shape changes; then one DoSelectionChanged
        // follows after the loop.
        const TFlagHold syncOff(ctx.State.SelectionSyncOn, false);
        document.GetShape(i)->SetSelected(select);
    }
    document.DoSelectionChanged();
}

void renameLayer(TEditorContext& ctx, const std::string& name)
{
    // LayerRow is the row stored by the last double click. A row that no longer exists renames
    // nothing.
    TdtpShape* shape = LayerRowShape(ctx.FDocument, ctx.State.LayerRow);
    if (shape == nullptr) return;
    {
        // The group closes before the refresh, so the grid reads the finished state.
        const TLayerUndoGroup group(ctx.FDocument);
        shape->SetSelected(true);
        shape->SetName(name);
    }
    refreshLayerGrid(ctx);
}

void showLayerRenameDialog(TEditorContext& ctx)
{
    const std::optional<std::string> name = ctx.Services.RunEditLayer(ctx.State.LayerNameToEdit);
    // A cancelled dialog or an empty name leaves the layer's name as it was.
    if (name && !name->empty()) renameLayer(ctx, *name);
}

// ---- Grid events ----

void grdLayerOptionsClickCell(TEditorContext& ctx, int row, int column)
{
    TdtpDocument& document = ctx.FDocument;
    TdtpShape* shape = LayerRowShape(document, row);
    if (shape == nullptr) return;
    {
        const TLayerUndoGroup group(document);
        // A click in any cell makes that shape the only one selected. The visibility and lock
        // columns also toggle Visible or AllowSelect within the same undo step.
        document.ClearSelection();
        shape->SetSelected(true);
        if (column == lcVisible) shape->SetVisible(!shape->Visible());
        if (column == lcLock) shape->SetAllowSelect(!shape->AllowSelect());
    }
    PanelsFollowFocus(ctx);
}

void grdLayerOptionsCheckBoxClick(TEditorContext& ctx, int row, bool checked)
{
    TdtpShape* shape = LayerRowShape(ctx.FDocument, row);
    if (shape == nullptr) return;
    // The checkbox adds the shape to the selection, or removes it, without clearing the others and
    // without an undo group.
    shape->SetSelected(checked);
    PanelsFollowFocus(ctx);
}

void grdLayerOptionsDBClickCell(TEditorContext& ctx, int row, int column)
{
    // The row is stored for any column, but only the name column opens the dialog, and never for
    // an unnamed shape.
    ctx.State.LayerRow = row;
    if (column != lcName) return;
    const TdtpShape* shape = LayerRowShape(ctx.FDocument, row);
    ctx.State.LayerNameToEdit = shape != nullptr ? shape->GetName() : std::string();
    if (!ctx.State.LayerNameToEdit.empty()) showLayerRenameDialog(ctx);
}

// ---- Buttons ----

// Every shape shown: the button is never left pressed, so it always shows them.
void btnAllVisibleClick(TEditorContext& ctx)
{
    TdtpDocument& document = ctx.FDocument;
    const int count = PageShapeCount(document);
    if (count == 0) return;
    {
        const TSelectionBatch batch(ctx);
        // Locals end in reverse order, so the undo group closes before the selection batch does.
        const TLayerUndoGroup group(document);
        for (int i = 0; i < count; ++i) document.GetShape(i)->SetVisible(true);
    }
    refreshLayerGrid(ctx);
}

// Every shape unlocked, as the button is never left pressed.
void btnAllLockClick(TEditorContext& ctx)
{
    TdtpDocument& document = ctx.FDocument;
    const int count = PageShapeCount(document);
    {
        const TLayerUndoGroup group(document);
        // There is no early return, so an empty page still lets the panels follow the focused
        // shape.
        for (int i = 0; i < count; ++i) document.GetShape(i)->SetAllowSelect(true);
    }
    TdtpShape* focused = document.GetFocusedShape();
    PanelsFollowShape(ctx, focused);
}

void tbarOpacityCommonChange(TEditorContext& ctx, int position)
{
    applyOpacity(ctx, position);
}

void chkAllLayerMouseUp(TEditorContext& ctx, bool checked)
{
    {
        const TSelectionBatch batch(ctx);
        // The batch ends before the refresh, so the grid shows the selection after it is complete.
        selectAllShapes(ctx, checked);
    }
    refreshLayerGrid(ctx);
}

void btnAddLayerClick(TEditorContext& ctx)
{
    // The new layer is a copy of the selection, made through the clipboard.
    DuplicateSelectionByClipboard(ctx);
    refreshLayerGrid(ctx);
}

void btnDeleteLayerClick(TEditorContext& ctx)
{
    // On an empty or closed logo the button does nothing.
    if (PageShapeCount(ctx.FDocument) == 0) return;
    ctx.FDocument.DeleteSelection();
    refreshLayerGrid(ctx);
}

void btnMoveDownClick(TEditorContext& ctx)
{
    ctx.FDocument.SendBackward();
    // The refresh redraws the rows, whose order follows the shapes' order.
    refreshLayerGrid(ctx);
}

void btnMoveUpClick(TEditorContext& ctx)
{
    ctx.FDocument.BringForward();
    refreshLayerGrid(ctx);
}
