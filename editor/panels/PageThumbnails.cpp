/*
 * Builds the page list of the concept dock, its pop-up menu and the page buttons of two canvas
 * bars, and wires each of them to an editor handler. TPageThumbModel holds no page data, only a
 * row count that insertRows and removeRows move; it reads each row's name and picture from the
 * document when the view paints that row. TPageThumbList turns keys, right clicks, focus loss,
 * drags and drops into calls of the lvThumbs handlers, and runs each one only while the document
 * view still exists. BuildPopup runs before BuildList because the list keeps a reference to the
 * menu it shows.
 */
#include "editor/panels/PageThumbnails.h"

#include <QAbstractListModel>
#include <QAction>
#include <QDockWidget>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <functional>

#include "editor/QtStrings.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/ExportNames.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/Guarded.h"
#include "editor/commands/PageCommands.h"
#include "editor/panels/PanelSite.h"
#include "editor/panels/Ribbon.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "platform/Bitmap32.h"

namespace {

// The object names given to the controls built here, which PageThumbnailsNames hands out.
constexpr std::string_view kNames[] = {ctl::pnlThumbs,       ctl::lvThumbs,        ctl::popupPages,
                                       ctl::AdvGBtnNew,      ctl::AdvGBtnResize,   ctl::AdvGBtnEditName,
                                       ctl::AdvGBtnDelete,   ctl::AdvGBtnPrevious, ctl::AdvGBtnNext,
                                       ctl::AdvGlowButton14, ctl::AdvGlowButton15};

// A page dragged inside the list; only the list itself takes it.
const QString kPageMimeType = QStringLiteral("application/x-sigilcraft-page");

// Wraps the bitmap's pixels as rows of four bytes per pixel, so a bitmap 120 pixels wide has rows
// of 480 bytes; copy() gives the image pixels of its own, which then outlive the bitmap they were
// read from.
QImage ToImage(const TBitmap32& bitmap)
{
    return QImage(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                  bitmap.Width() * 4, QImage::Format_RGB32)
        .copy();
}

// The rows are the document's pages; the list asks for each row's name and picture as it paints it and keeps
// neither. Rows come and go by the count the page events set.
class TPageThumbModel : public QAbstractListModel {
public:
    // The model owns neither the context nor the view; the view is held through a QPointer so that
    // every read can tell when it has gone.
    TPageThumbModel(TEditorContext& ctx, QObject& documentView, QObject* parent)
        : QAbstractListModel(parent), FContext(ctx), FDocumentView(&documentView)
    {
    }

    // Only the root has rows: the list has no child rows.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : FRows; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Once the view has gone, every role reads empty, so the view shows neither a name nor a
        // picture.
        if (FDocumentView.isNull()) return {};
        const TdtpPage* page = FContext.FDocument.GetPage(index.row());
        // When GetPage gives no page, the row reads empty, so a count that runs ahead of the pages
        // shows blank rows.
        if (page == nullptr) return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole) return QString::fromStdString(page->GetName());
        // The picture is converted again on every paint request; the model keeps no pixmap.
        if (role == Qt::DecorationRole) return QPixmap::fromImage(Picture(index.row(), *page));
        return {};
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // An editor still open when the window goes hands in its text as the window closes down, after the
        // document has gone: no user asked for that rename.
        if (role != Qt::EditRole || FDocumentView.isNull()) return false;
        // The row and the new text go to lvThumbsEdited, and the model's own rows are left as they
        // are; true is returned whatever the handler does.
        Guarded("page list rename",
                [&] { lvThumbsEdited(FContext, index.row(), value.toString().toStdString()); });
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // The area outside the rows also takes drops, so a drop below the last page is allowed.
        if (!index.isValid()) return Qt::ItemIsDropEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
               Qt::ItemIsDropEnabled;
    }

    bool insertRows(int row, int count, const QModelIndex& parent) override
    {
        if (parent.isValid() || count <= 0) return false;
        // The begin and end calls tell the view so that it lays out the new rows: with 5 rows,
        // insertRows(5, 2) adds rows 5 and 6 and leaves a count of 7.
        beginInsertRows(QModelIndex(), row, row + count - 1);
        FRows += count;
        endInsertRows();
        return true;
    }

    bool removeRows(int row, int count, const QModelIndex& parent) override
    {
        // A removal that runs past the end is refused: with 5 rows, removeRows(3, 2) leaves 3
        // rows, while removeRows(4, 2) returns false and changes nothing.
        if (parent.isValid() || count <= 0 || row + count > FRows) return false;
        beginRemoveRows(QModelIndex(), row, row + count - 1);
        FRows -= count;
        endRemoveRows();
        return true;
    }

private:
    // Picture i of the list; a row the page events have not reached yet shows the page's own thumbnail as
    // drawn or stored, which reads a stored one only now that the row is shown.
    QImage Picture(int row, const TdtpPage& page) const
    {
        const TThumbImageList& list = FContext.State.ilThumbs;
        const TBitmap32* bitmap = nullptr;
        if (row < static_cast<int>(list.Pictures.size()))
            bitmap = list.Pictures[static_cast<size_t>(row)].get();
        else
            bitmap = page.Thumbnail();
        // A missing or zero-sized bitmap shows the placeholder at the size of the list's
        // thumbnails.
        if (bitmap == nullptr || bitmap->Width() <= 0 || bitmap->Height() <= 0)
            return ThumbnailPlaceholder(list.Width, list.Height);
        return ToImage(*bitmap);
    }

    TEditorContext& FContext;
    // The document's view: the document and the context go with it when the window closes down.
    QPointer<QObject> FDocumentView;
    // The number of rows the view sees; only insertRows and removeRows change it, and it can
    // differ from the document's page count.
    int FRows = 0;
};

// The list view of the page thumbnails; it sends the user's input to the lvThumbs handlers of the
// editor context and shows the pop-up menu it is given.
class TPageThumbList : public QListView {
public:
    TPageThumbList(TEditorContext& ctx, QObject& documentView, QMenu& popup, QWidget* parent)
        : QListView(parent), FContext(ctx), FDocumentView(&documentView), FPopup(popup)
    {
    }

    // Runs a handler of the list while the document it works on is there.
    void Run(const char* where, const std::function<void()>& handler)
    {
        // When the view has gone, the handler is skipped without a word, so any flag a caller set
        // before the call keeps its default.
        if (!FDocumentView.isNull()) Guarded(where, handler);
    }

protected:
    bool event(QEvent* event) override
    {
        // The list's own keys are not the window's shortcuts while it has the focus.
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepting the override makes the key arrive on the list as a key press, instead of
            // firing a window shortcut bound to the same key.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Insert || key == Qt::Key_Delete || key == Qt::Key_F2) {
                event->accept();
                return true;
            }
        }
        return QListView::event(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const auto key = static_cast<Qt::Key>(event->key());
        // F2 opens the editor on the selected row; the list's edit triggers are off, so this is
        // the keyboard's way in to a rename.
        if (key == Qt::Key_F2) {
            const QModelIndex index = SelectedIndex();
            if (index.isValid()) edit(index);
            return;
        }
        bool handled = false;
        // Any other key goes to lvThumbsKeyDown first; the list handles the key itself, for moves
        // between rows and the like, only when the handler reports false or the view has gone.
        Run("page list key", [&] { handled = lvThumbsKeyDown(FContext, key); });
        if (!handled) QListView::keyPressEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // A right click never reaches the base class, so it neither selects a row nor moves the
        // current one; the menu opens at the cursor only when lvThumbsPopupAllowed agrees.
        if (event->button() == Qt::RightButton) {
            bool allowed = false;
            Run("page list menu", [&] { allowed = lvThumbsPopupAllowed(FContext); });
            if (allowed) FPopup.popup(event->globalPosition().toPoint());
            return;
        }
        QListView::mousePressEvent(event);
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QListView::focusOutEvent(event);
        // Only the user leaving the list counts: the focus also goes when the window closes down.
        const Qt::FocusReason reason = event->reason();
        // Pop-up, window-activation and other reasons leave lvThumbsExit uncalled, as does a list
        // that is not visible.
        const bool byUser = reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
                            reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
        if (byUser && isVisible()) Run("page list exit", [this] { lvThumbsExit(FContext); });
    }

    void startDrag(Qt::DropActions) override
    {
        // The drag carries the selected row, which need not be the row under the press.
        const QModelIndex index = SelectedIndex();
        if (!index.isValid()) return;
        // lvThumbsStartDrag hears of the row before the drag begins; the mime data then carries
        // the row number as decimal text, such as "3", under the page type, and the row's
        // thumbnail serves as the drag picture.
        Run("page list drag", [&] { lvThumbsStartDrag(FContext, index.row()); });
        auto* mime = new QMimeData;
        mime->setData(kPageMimeType, QByteArray::number(index.row()));
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->setPixmap(model()->data(index, Qt::DecorationRole).value<QPixmap>());
        // The drop decides what happens; the list removes nothing when the drag ends.
        drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    }

    // Entering and moving share one check, since a drag-enter event is a kind of drag-move event.
    void dragEnterEvent(QDragEnterEvent* event) override { DragOver(*event); }
    void dragMoveEvent(QDragMoveEvent* event) override { DragOver(*event); }

    void dropEvent(QDropEvent* event) override
    {
        const QMimeData& mime = *event->mimeData();
        // A drop between or beside rows still gets a target, the nearest row; the target is -1
        // only when the list is empty.
        const int target = RowNear(event->position().toPoint());
        // Holding Ctrl at the drop asks for a copy, matching the action the drag-over showed.
        const bool copy = event->modifiers().testFlag(Qt::ControlModifier);
        // Shapes dragged from the document carry their XML under the document's shapes type; a
        // page drag has none, so the handler gets an empty string.
        const QByteArray xml = mime.data(QString::fromLatin1(TdtpDocument::kShapesMimeType));
        Run("page list drop",
            [&] { lvThumbsDragDrop(FContext, target, copy, std::string(xml.constData(), xml.size())); });
        // The action reported back matches the Ctrl state the handler was given.
        event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
        event->accept();
    }

private:
    void DragOver(QDragMoveEvent& event)
    {
        const QMimeData& mime = *event.mimeData();
        // Only page drags and shape drags are offered to lvThumbsDragOver, which is told which
        // kind it has; anything else, or a refusal, is ignored, so no drop follows.
        const bool shapes = mime.hasFormat(QString::fromLatin1(TdtpDocument::kShapesMimeType));
        bool accepted = false;
        if (shapes || mime.hasFormat(kPageMimeType))
            Run("page list drag over", [&] { accepted = lvThumbsDragOver(FContext, shapes); });
        if (!accepted) {
            event.ignore();
            return;
        }
        event.setDropAction(event.modifiers().testFlag(Qt::ControlModifier) ? Qt::CopyAction
                                                                            : Qt::MoveAction);
        event.accept();
    }

    // The current row when it is selected, else the first selected one.
    QModelIndex SelectedIndex() const
    {
        const QModelIndex current = currentIndex();
        // A current row that is not selected is passed over, since after a Ctrl-click the current
        // row can be one that was just unselected.
        if (current.isValid() && selectionModel()->isSelected(current)) return current;
        const QModelIndexList rows = selectionModel()->selectedRows();
        return rows.isEmpty() ? QModelIndex() : rows.front();
    }

    // The row under the point, or else the nearest row in any direction; -1 when the list has none.
    int RowNear(QPoint point) const
    {
        const QModelIndex under = indexAt(point);
        if (under.isValid()) return under.row();
        int nearest = -1;
        long best = LONG_MAX;
        for (int row = 0; row < model()->rowCount(); ++row) {
            const QRect rect = visualRect(model()->index(row, 0));
            // On each axis the gap is zero while the point lies within the row's span, and
            // otherwise it is the distance to the nearer edge: for a row from x 10 to 50, a point
            // at x 60 gives dx 10 and a point at x 30 gives 0.
            const long dx = std::max({rect.left() - point.x(), 0, point.x() - rect.right()});
            const long dy = std::max({rect.top() - point.y(), 0, point.y() - rect.bottom()});
            // Squared distances are compared and only a strictly smaller one wins, so of two rows
            // at the same distance the first is kept.
            if (dx * dx + dy * dy < best) best = dx * dx + dy * dy, nearest = row;
        }
        return nearest;
    }

    TEditorContext& FContext;
    QPointer<QObject> FDocumentView;
    QMenu& FPopup;
};

QAction& ActionOf(TPanelSite& site, std::string_view name)
{
    return FrameOf<QAction>(site, name);
}

QMenu& BuildPopup(TPanelSite& site)
{
    // The menu belongs to the main window and lives as long as it does.
    auto* popup = new QMenu(&site.Window);
    popup->setObjectName(ToQString(ctl::popupPages));
    // These three commands show a check mark; of them, only the automatic thumbnail command sits
    // in this menu.
    for (std::string_view name : {cmd::mnuAutomaticThumbnail, cmd::mnuPreview, cmd::mnuInfo})
        ActionOf(site, name).setCheckable(true);
    // An empty name stands for a separator line in the menu.
    const std::string_view items[] = {cmd::mnuAddPageEnd,
                                      cmd::mnuAddPageCurrentLocation,
                                      {},
                                      cmd::mnuResizeCanvas,
                                      cmd::mnuEditPageName,
                                      cmd::mnuDeletePage,
                                      {},
                                      cmd::mnuPreviousPage,
                                      cmd::mnuNextPage,
                                      {},
                                      cmd::mnuAutomaticThumbnail,
                                      cmd::mnuExportFullColorLogo};
    for (std::string_view name : items) {
        if (name.empty())
            popup->addSeparator();
        else
            popup->addAction(&ActionOf(site, name));
    }
    return *popup;
}

void BuildList(TPanelSite& site, QMenu& popup)
{
    auto& dock = FrameOf<QDockWidget>(site, frames::dockpanelLeft1);
    // The dock is shared with the concept's information: each keeps its own container in one column.
    QWidget* holder = dock.widget();
    // The first panel to arrive gives the dock a holder with a vertical layout; a later panel adds
    // its container below.
    if (holder == nullptr) {
        holder = new QWidget(&dock);
        new QVBoxLayout(holder);
        dock.setWidget(holder);
    }
    auto* container = new QFrame(holder);
    container->setObjectName(ToQString(ctl::pnlThumbs));
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    holder->layout()->addWidget(container);

    TEditorContext& ctx = site.Context;
    auto& documentView = FrameOf<QWidget>(site, frames::FDocument);
    // The list holds the pop-up by reference, so the menu must outlive it; the model is a child of
    // the list and is destroyed with it.
    auto* list = new TPageThumbList(ctx, documentView, popup, container);
    list->setObjectName(ToQString(ctl::lvThumbs));
    list->setModel(new TPageThumbModel(ctx, documentView, list));
    // Icon mode, flowing top to bottom without wrapping, gives one column of thumbnails with their
    // names beneath them.
    list->setViewMode(QListView::IconMode);
    list->setFlow(QListView::TopToBottom);
    list->setWrapping(false);
    // Static movement keeps the rows in place inside the view; moving a page goes through
    // startDrag and the drop handler.
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    // Every row has the size of the first: the list asks only the rows it shows.
    list->setUniformItemSizes(true);
    // The icons are as large as the pictures of the thumbnail list.
    list->setIconSize(QSize(ctx.State.ilThumbs.Width, ctx.State.ilThumbs.Height));
    list->setSpacing(4);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // No click or key opens the name editor by itself; only the F2 branch of keyPressEvent does.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setDragEnabled(true);
    list->setAcceptDrops(true);
    // Drops land on the rows' area, which must take them itself.
    list->viewport()->setAcceptDrops(true);
    list->setDropIndicatorShown(false);
    list->setDragDropMode(QAbstractItemView::DragDrop);
    layout->addWidget(list);

    TEditorContext* context = &ctx;
    // The context is captured by pointer, and the list is the connection's context object, so the
    // connection ends when the list is destroyed.
    QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, list, [list, context] {
        list->Run("page list change", [context] { lvThumbsChange(*context); });
    });
    // A click also calls lvThumbsChange; this covers a click on a row that is already selected,
    // where the selection stays the same and selectionChanged does not fire.
    QObject::connect(list, &QListView::clicked, list, [list, context] {
        list->Run("page list click", [context] { lvThumbsChange(*context); });
    });
}

void AddButton(TPanelSite& site, std::string_view bar, std::string_view name, const char* caption,
               TRoutine routine)
{
    // The button goes into the content of the named ribbon bar, and a click runs the routine on
    // the editor context under Guarded.
    auto& toolBar = FrameOf<TRibbonToolBar>(site, bar);
    auto* button = new QToolButton(&toolBar);
    button->setObjectName(ToQString(name));
    button->setText(QString::fromLatin1(caption));
    toolBar.Content()->addWidget(button);
    TEditorContext* ctx = &site.Context;
    QObject::connect(button, &QToolButton::clicked, button,
                     [ctx, routine] { Guarded("page button", [&] { routine(*ctx); }); });
}

void BindOptionButton(TPanelSite& site, std::string_view bar, TRoutine routine)
{
    TEditorContext* ctx = &site.Context;
    // The bar's option button stays hidden until a routine is bound to it; the connection lasts as
    // long as the main window.
    QToolButton* option = FrameOf<TRibbonToolBar>(site, bar).OptionButton();
    option->setVisible(true);
    QObject::connect(option, &QToolButton::clicked, &site.Window,
                     [ctx, routine] { Guarded("bar option", [&] { routine(*ctx); }); });
}

void BuildButtons(TPanelSite& site)
{
    struct TButtonSpec {
        std::string_view Bar;
        std::string_view Name;
        const char* Caption;
        TRoutine Routine;
    };
    // Each row gives one button's bar, object name, caption and routine, and the buttons are added
    // in this order.
    const TButtonSpec buttons[] = {
        {frames::AdvToolBarNCCanvas, ctl::AdvGBtnNew, "New", AdvGBtnNewClick},
        {frames::AdvToolBarNCCanvas, ctl::AdvGBtnResize, "Resize", AdvGBtnResizeClick},
        {frames::AdvToolBarNCCanvas, ctl::AdvGBtnEditName, " Edit Name", AdvGBtnEditNameClick},
        {frames::AdvToolBarNCCanvas, ctl::AdvGBtnDelete, "Delete", AdvGBtnDeleteClick},
        {frames::AdvToolBarNCCanvas, ctl::AdvGBtnPrevious, "Previous", AdvGBtnPreviousClick},
        {frames::AdvToolBarNCCanvas, ctl::AdvGBtnNext, "Next", AdvGBtnNextClick},
        {frames::AdvToolBar4, ctl::AdvGlowButton14, "Rename", AdvGlowButton14Click},
        {frames::AdvToolBar4, ctl::AdvGlowButton15, "Canvas", AdvGlowButton15Click},
    };
    for (const TButtonSpec& spec : buttons) AddButton(site, spec.Bar, spec.Name, spec.Caption, spec.Routine);
    BindOptionButton(site, frames::AdvToolBarNCCanvas, AdvToolBarNCCanvasOptionClick);
    BindOptionButton(site, frames::AdvToolBar4, AdvToolBar4OptionClick);
}

}  // namespace

QImage ThumbnailPlaceholder(int width, int height)
{
    // Sizes below 1 are raised to 1, so a zero or negative thumbnail size still gives a 1×1 image.
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(24);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetrics metrics = painter.fontMetrics();
    const QString text = QStringLiteral("?");
    const int left = (image.width() - metrics.horizontalAdvance(text)) / 2;
    const int top = (image.height() - metrics.height()) / 2;
    painter.drawText(left, top + metrics.ascent(), text);
    return image;
}

void BuildPageThumbnails(TPanelSite& site)
{
    // The pop-up is built first because the list needs it when it is constructed.
    BuildList(site, BuildPopup(site));
    BuildButtons(site);
}

std::span<const std::string_view> PageThumbnailsNames()
{
    return kNames;
}
