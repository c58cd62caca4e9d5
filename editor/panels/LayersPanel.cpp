/*
 * Builds the Layers dock: a head row, the layer grid, and a foot row. The head holds show-all,
 * lock-all, a shared opacity slider and a select-all box; the foot holds add, delete and order
 * buttons. Each control's action goes through RunUserAction or Guarded to its command routine. The
 * grid takes its rows as a variant list through SetRows, rewrites only the rows that changed, then
 * highlights the shown shape and refreshes the head buttons' icons. Icons are made once from the
 * editor state's layer bitmaps, and a custom delegate paints the name, opacity and order cells.
 */
#include "editor/panels/LayersPanel.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/QtStrings.h"
#include "editor/frame/ActionRows.h"
#include "editor/commands/CommandStates.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/Guarded.h"
#include "editor/commands/ObjectCommands.h"
#include "editor/panels/PanelSite.h"
#include "editor/panels/SliderMoves.h"
#include "platform/Bitmap32.h"

namespace {

using N = std::string_view;

// These are the object names of the controls built below, returned by LayersPanelNames.
constexpr N kNames[] = {ctl::grdlayerOptions,   ctl::btnAllVisible, ctl::btnAllLock,
                        ctl::tbarOpacityCommon, ctl::chkAllLayer,   ctl::btnAddLayer,
                        ctl::btnDeleteLayer,    ctl::btnMoveDown,   ctl::btnMoveUp};

// The brush behind the name, opacity and order of a row whose shape is selected.
const QColor kCheckedRowColor(166, 202, 240);
// Where a cell's text starts from its corner.
constexpr int kTextInset = 2;

QImage ImageOf(const TBitmap32& bitmap)
{
    // Straight ARGB words, top-down and unpadded: Qt's ARGB32 layout.
    const QImage view(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                      bitmap.Width() * 4, QImage::Format_ARGB32);
    // The view only points into the bitmap's buffer. copy() gives the image its own pixels, so the
    // icons made from it no longer depend on the bitmap.
    return view.copy();
}

// Name, opacity and order are drawn on a brush of their own: light blue while the row's shape is selected,
// else the grid's colour for the row (highlighted as the current row); the text sits 2 pixels in.
class TLayerCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Columns numbered below lcName keep the default painting with their check box or icon.
        // From lcName on, the text is drawn by hand.
        if (index.column() < lcName) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // A row counts as checked by its lcSelect cell's check state, which ShowRow sets from the
        // row's Selected flag.
        const bool checked =
            index.sibling(index.row(), lcSelect).data(Qt::CheckStateRole).toInt() == Qt::Checked;
        const bool current = option.state.testFlag(QStyle::State_Selected);
        const QPalette& palette = option.palette;
        // Checked wins over current, so a selected shape's row stays light blue and keeps the
        // normal text colour even when highlighted.
        const QColor brush = checked   ? kCheckedRowColor
                             : current ? palette.highlight().color()
                                       : palette.base().color();
        painter->fillRect(option.rect, brush);
        painter->setPen(current && !checked ? palette.highlightedText().color() : palette.text().color());
        // Only the left and top edges move in, so the text starts kTextInset pixels from the
        // cell's corner.
        const QRect text = option.rect.adjusted(kTextInset, kTextInset, 0, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, index.data().toString());
    }
};

// Returns the existing item or makes one on first use, so ShowRow can fill rows whose items
// ShowEmptyRow deleted. The tooltip is the column's hint.
QTableWidgetItem* Cell(QTableWidget& grid, int row, int column)
{
    QTableWidgetItem* item = grid.item(row, column);
    if (item == nullptr) {
        item = new QTableWidgetItem;
        // The grid's own clicks decide what a cell does; nothing is edited or toggled in place.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setToolTip(QString::fromLatin1(kLayerColumns[static_cast<size_t>(column)].Hint));
        grid.setItem(row, column, item);
    }
    return item;
}

// A null caption or hint leaves that property unset. The two head buttons get no text and receive
// icons from UpdateHeadButtons.
QToolButton* Button(QWidget* parent, N name, const char* caption, const char* hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(ToQString(name));
    if (caption != nullptr) button->setText(QString::fromLatin1(caption));
    if (hint != nullptr) button->setToolTip(QString::fromLatin1(hint));
    button->setAutoRaise(true);
    return button;
}

// ctx and where are captured as pointers, so the context and the label string must outlive the
// button.
void OnClick(QToolButton* button, TEditorContext* ctx, const char* where, TRoutine routine)
{
    QObject::connect(button, &QToolButton::clicked, button,
                     [ctx, where, routine] { RunUserAction(*ctx, where, [&] { routine(*ctx); }); });
}

QWidget* BuildHead(QWidget* parent, TEditorContext* ctx)
{
    auto* head = new QWidget(parent);
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(2, 2, 2, 2);
    QToolButton* allVisible = Button(head, ctl::btnAllVisible, nullptr, "View or hide all layers");
    QToolButton* allLock = Button(head, ctl::btnAllLock, nullptr, "Lock or unlock all layers");
    auto* slider = new QSlider(Qt::Horizontal, head);
    slider->setObjectName(ToQString(ctl::tbarOpacityCommon));
    // Opacity runs from 0 to 255, the position tbarOpacityCommonChange receives, and starts fully
    // opaque.
    slider->setRange(0, 255);
    slider->setValue(255);
    auto* all = new QCheckBox(head);
    all->setObjectName(ToQString(ctl::chkAllLayer));
    row->addWidget(allVisible);
    row->addWidget(allLock);
    row->addWidget(new QLabel(QStringLiteral("Opacity"), head));
    row->addWidget(slider, 1);
    row->addWidget(all);

    OnClick(allVisible, ctx, "show all layers", btnAllVisibleClick);
    OnClick(allLock, ctx, "unlock all layers", btnAllLockClick);
    // BindSliderMoves hands over each position with an ownGroup flag, which is passed to
    // RunUserAction unchanged.
    BindSliderMoves(*ctx, *slider, [ctx](int position, bool ownGroup) {
        RunUserAction(
            *ctx, "layers opacity", [&] { tbarOpacityCommonChange(*ctx, position); }, ownGroup);
    });
    // A click, not a change: the box is also set by every refresh, which must select nothing.
    QObject::connect(all, &QCheckBox::clicked, all, [ctx](bool checked) {
        RunUserAction(*ctx, "select all layers", [&] { chkAllLayerMouseUp(*ctx, checked); });
    });
    return head;
}

QWidget* BuildFoot(QWidget* parent, TEditorContext* ctx)
{
    auto* foot = new QWidget(parent);
    auto* row = new QHBoxLayout(foot);
    row->setContentsMargins(2, 2, 2, 2);
    struct TFootButton {
        N Name;
        const char* Caption;
        const char* Hint;
        TRoutine Routine;
    };
    const TFootButton buttons[] = {
        {ctl::btnAddLayer, "Add", "Add Layer", btnAddLayerClick},
        {ctl::btnDeleteLayer, "Delete", "Delete Selected Layers", btnDeleteLayerClick},
        {ctl::btnMoveDown, "Down", "Send Back 1 Layer", btnMoveDownClick},
        {ctl::btnMoveUp, "Up", "Bring Closer 1 Layer", btnMoveUpClick},
    };
    for (const TFootButton& spec : buttons) {
        QToolButton* button = Button(foot, spec.Name, spec.Caption, spec.Hint);
        // A button's hint is also the label its action runs under.
        OnClick(button, ctx, spec.Hint, spec.Routine);
        row->addWidget(button);
    }
    // The stretch keeps the four buttons packed at the left.
    row->addStretch(1);
    return foot;
}

void BindGrid(TLayerGrid* grid, TEditorContext* ctx)
{
    // Only a user's click reaches here; the rows a refresh sets raise nothing.
    QObject::connect(grid, &QTableWidget::cellClicked, grid, [grid, ctx](int row, int column) {
        RunUserAction(*ctx, "layers grid click", [&] {
            // A click on the select column toggles that row's Selected value as last shown. The
            // check box itself is not user-checkable, because its flags lack ItemIsUserCheckable.
            if (column == lcSelect) {
                const auto& rows = grid->ShownRows();
                // A row past the shown rows, such as the single empty row of an empty page, is
                // ignored.
                if (row < static_cast<int>(rows.size()))
                    grdLayerOptionsCheckBoxClick(*ctx, row, !rows[static_cast<size_t>(row)].Selected);
            } else {
                grdLayerOptionsClickCell(*ctx, row, column);
            }
        });
        // Setting the clicked cell current after the command keeps it highlighted, even when a
        // refresh during the command cleared or moved the selection.
        grid->setCurrentCell(row, column);
    });
    QObject::connect(grid, &QTableWidget::cellDoubleClicked, grid, [ctx](int row, int column) {
        // Double clicks go through Guarded, not RunUserAction, as F2 does in keyPressEvent.
        Guarded("layers grid double click", [&] { grdLayerOptionsDBClickCell(*ctx, row, column); });
    });
}

}  // namespace

void TLayerGrid::keyPressEvent(QKeyEvent* event)
{
    // Plain F2 on a current row acts as a double click on its name cell. With a modifier, or with
    // no current row, the key goes to the table as usual.
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier && currentRow() >= 0) {
        const int row = currentRow();
        Guarded("layers grid rename", [&] { grdLayerOptionsDBClickCell(FContext, row, lcName); });
        return;
    }
    QTableWidget::keyPressEvent(event);
}

TLayerGrid::TLayerGrid(TEditorContext& ctx, QWidget* parent) : QTableWidget(parent), FContext(ctx)
{
    setObjectName(ToQString(ctl::grdlayerOptions));
    // Tab leaves the grid for the next control; the arrows move between its cells.
    setTabKeyNavigation(false);
    setColumnCount(kLayerColumnCount);
    // The narrow columns are narrower than a header's default least width.
    horizontalHeader()->setMinimumSectionSize(0);
    QStringList headers;
    for (int column = 0; column < kLayerColumnCount; ++column) {
        const TLayerColumnSpec& spec = kLayerColumns[static_cast<size_t>(column)];
        headers.push_back(QString::fromLatin1(spec.Header));
        setColumnWidth(column, spec.Width);
    }
    setHorizontalHeaderLabels(headers);
    for (int column = 0; column < kLayerColumnCount; ++column)
        horizontalHeaderItem(column)->setToolTip(
            QString::fromLatin1(kLayerColumns[static_cast<size_t>(column)].Hint));
    // The order column is hidden from the start, but ShowRow still fills it with each row's Order.
    setColumnHidden(lcOrder, true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->hide();
    // Though hidden, the vertical header still sets each row's height to 20 pixels.
    verticalHeader()->setDefaultSectionSize(20);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Nothing is edited in place: renaming goes through grdLayerOptionsDBClickCell from a double
    // click or F2.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new TLayerCellDelegate(this));
    setIconSize(QSize(16, 16));
    // The grid starts with the one empty row an empty page shows.
    ShowEmptyRow();
}

QVariantList TLayerGrid::Rows() const
{
    // Returns the rows last given to SetRows, converted back to a variant list.
    return LayerRowsValue(FRows).toList();
}

void TLayerGrid::SetRows(const QVariantList& value)
{
    // No signals leave the grid while its items and selection change here, so a refresh runs no
    // command.
    const QSignalBlocker silent(this);
    std::vector<TLayerRow> rows = LayerRowsFromValue(value);
    // Rows shown before the pictures existed lack them.
    if (FIcons.empty() && FContext.State.LayerIcons[0]) FRows.clear();
    FRowsRewritten = 0;
    // At least one row is kept: three layers give three rows, and none give one empty row.
    const int shown = std::max(1, static_cast<int>(rows.size()));
    if (rowCount() != shown) setRowCount(shown);
    if (rows.empty()) {
        ShowEmptyRow();
    } else {
        for (size_t i = 0; i < rows.size(); ++i) {
            // A row equal to the one shown at the same index is left alone. FRowsRewritten counts
            // the rest, so changing only row 2 of 5 rewrites one.
            if (i < FRows.size() && FRows[i] == rows[i]) continue;
            ShowRow(static_cast<int>(i), rows[i]);
            ++FRowsRewritten;
        }
    }
    // FRows must hold the new rows before HighlightShownShape reads them.
    FRows = std::move(rows);
    HighlightShownShape();
    UpdateHeadButtons();
}

// The panels show the first selected shape, the lowest of the ticked rows. A row left highlighted from an
// earlier click would look chosen while another shape is.
void TLayerGrid::HighlightShownShape()
{
    // The loop keeps the last ticked index: ticks on rows 1 and 4 give 4.
    int shown = -1;
    for (size_t i = 0; i < FRows.size(); ++i)
        if (FRows[i].Selected) shown = static_cast<int>(i);
    if (shown < 0) {
        clearSelection();
        return;
    }
    // The current cell moves only when that row isn't already selected. It keeps the current
    // column, or uses column 0 when there is none.
    if (!selectionModel()->isRowSelected(shown, QModelIndex()))
        setCurrentCell(shown, std::max(currentColumn(), 0));
}

void TLayerGrid::ShowRow(int row, const TLayerRow& data)
{
    Cell(*this, row, lcSelect)->setCheckState(data.Selected ? Qt::Checked : Qt::Unchecked);
    // Icon gives an empty icon until the state holds the layer bitmaps. SetRows redraws every row
    // once they exist.
    Cell(*this, row, lcVisible)->setIcon(Icon(data.Visible ? liVisible : liHidden));
    Cell(*this, row, lcLock)->setIcon(Icon(data.Locked ? liLocked : liUnlocked));
    Cell(*this, row, lcName)->setText(ToQString(data.Name));
    Cell(*this, row, lcOpacity)->setText(ToQString(data.Opacity));
    Cell(*this, row, lcOrder)->setText(QString::number(data.Order));
}

// An empty page shows one row with nothing in it.
void TLayerGrid::ShowEmptyRow()
{
    setRowCount(1);
    // Deleting the taken items leaves the row blank. Cell makes new items when the row is next
    // shown.
    for (int column = 0; column < kLayerColumnCount; ++column) delete takeItem(0, column);
}

QIcon TLayerGrid::Icon(TLayerIcon which)
{
    // The icons are built once, in the order of the state's LayerIcons, which the which index
    // follows.
    if (FIcons.empty()) {
        const auto& bitmaps = FContext.State.LayerIcons;
        // Before the bitmaps exist nothing is cached, so a later call tries again.
        if (!bitmaps[0]) return {};
        for (const auto& bitmap : bitmaps) FIcons.push_back(QIcon(QPixmap::fromImage(ImageOf(*bitmap))));
    }
    return FIcons[static_cast<size_t>(which)];
}

void TLayerGrid::UpdateHeadButtons()
{
    QWidget* panel = parentWidget();
    // Without a parent panel there are no head buttons to find.
    if (panel == nullptr) return;
    // The head buttons are found by object name among the panel's children, because the grid holds
    // no pointers to them.
    if (auto* button = panel->findChild<QToolButton*>(ToQString(ctl::btnAllVisible)))
        button->setIcon(Icon(anyShapeVisible(FContext, "VISIBLE") ? liVisible : liHidden));
    if (auto* button = panel->findChild<QToolButton*>(ToQString(ctl::btnAllLock)))
        button->setIcon(Icon(anyShapeVisible(FContext, "LOCK") ? liUnlocked : liLocked));
}

void BuildLayersPanel(TPanelSite& site)
{
    auto& dock = FrameOf<QDockWidget>(site, frames::DockPanelRight1);
    auto* panel = new QWidget(&dock);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    TEditorContext* ctx = &site.Context;
    auto* grid = new TLayerGrid(*ctx, panel);
    column->addWidget(BuildHead(panel, ctx));
    column->addWidget(grid, 1);
    column->addWidget(BuildFoot(panel, ctx));
    dock.setWidget(panel);
    // The head and foot bound their own controls while being built; the grid's clicks are bound
    // here, once it sits in the panel.
    BindGrid(grid, ctx);
}

std::span<const std::string_view> LayersPanelNames()
{
    return kNames;
}
