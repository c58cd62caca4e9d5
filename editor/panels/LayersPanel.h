#pragma once
// The Layers dock: a head of "all" controls (show all, unlock all, the common opacity slider, select all),
// the grid of the current page's shapes, topmost first, and a foot of buttons (add, delete, down, up).

#include <QIcon>
#include <QTableWidget>
#include <QVariantList>
#include <span>
#include <string_view>
#include <vector>

#include "editor/commands/LayerNames.h"

struct TPanelSite;
struct TEditorContext;

void BuildLayersPanel(TPanelSite& site);
std::span<const std::string_view> LayersPanelNames();

// The grid. It takes its rows as a state ("rows") and sets only the cells that changed, so a refresh after
// every change costs the rows that changed, keeps the scroll, and runs no handler. Its highlighted row is the
// row of the shape the panels show; with nothing selected no row is highlighted.
class QKeyEvent;

class TLayerGrid : public QTableWidget {
    Q_OBJECT
    Q_PROPERTY(QVariantList rows READ Rows WRITE SetRows)
public:
    TLayerGrid(TEditorContext& ctx, QWidget* parent);

    QVariantList Rows() const;
    void SetRows(const QVariantList& rows);
    // The rows as last shown, topmost shape first.
    const std::vector<TLayerRow>& ShownRows() const { return FRows; }
    // How many data rows the last SetRows rewrote.
    int RowsRewritten() const { return FRowsRewritten; }

protected:
    // F2 renames the current row's layer, as a double click on its name does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowRow(int row, const TLayerRow& data);
    void ShowEmptyRow();
    void HighlightShownShape();
    QIcon Icon(TLayerIcon which);
    void UpdateHeadButtons();

    TEditorContext& FContext;
    std::vector<TLayerRow> FRows;
    // The head buttons show the same pictures; made from the editor's bitmaps once those exist.
    std::vector<QIcon> FIcons;
    int FRowsRewritten = 0;
};
