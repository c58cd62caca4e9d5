/*
 * Builds the Objects and Taglines docks and the Shapes bar's Object and Taglines buttons, and lets
 * the object library drive them through TContentBrowsers, its TObjectLibraryView. That view
 * attaches its TObjectLibrary record to the editor state when built and detaches it when destroyed
 * with the window. Library routines fill the category grid, the object list (blank icons first,
 * real ones filled lazily), the progress bar, the taglines list and a wait dialog. Clicks, right
 * presses and arrow-key releases call editor commands through Guarded. BuildContentBrowsers makes
 * the one view, then the docks and buttons, and hangs the Objects menu under the mnuObjects
 * action.
 */
#include "editor/panels/ContentBrowsers.h"

#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "content/ContentStore.h"
#include "content/ui/LazyIcons.h"
#include "content/ui/unitS3Item.h"
#include "editor/QtStrings.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/Guarded.h"
#include "editor/models/ObjectLibrary.h"
#include "editor/models/StartPageHost.h"
#include "editor/commands/ViewCommands.h"
#include "editor/panels/PanelSite.h"
#include "editor/panels/Ribbon.h"
#include "platform/Bitmap32.h"

namespace {

using N = std::string_view;

// The object names given to this file's widgets and menu items, returned by ContentBrowsersNames.
constexpr N kNames[] = {ctl::AdvSGObjectList,  ctl::ListViewObjectView,         ctl::btnDownloadContent,
                        ctl::pbFill,           ctl::AdvListViewTagline,         ctl::AdvGlowButtonObject,
                        ctl::PopupMenuObjects, ctl::Downloadobjectsfromserver1, ctl::GMBtnTagline};

// An object's place in the list: its icon with room below for a caption of a word or two.
const QSize kObjectCell(kObjectIconSide + 40, kObjectIconSide + 24);

// The item's flag as the dock keeps it: "1" while the object is not on the machine.
constexpr int kMissingRole = Qt::UserRole;

// The bitmap's rows are read as 32-bit pixels with a stride of width*4. copy() gives the image its
// own pixels, so it outlives the temporary bitmap in FillObjectIcons.
QImage ToImage(const TBitmap32& bitmap)
{
    return QImage(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                  bitmap.Width() * 4, QImage::Format_RGB32)
        .copy();
}

// Missing objects are stored as "1" and drawn red; present ones as "0" and black.
void SetMissing(QListWidgetItem& item, bool missing)
{
    item.setData(kMissingRole, missing ? QStringLiteral("1") : QStringLiteral("0"));
    item.setForeground(missing ? QColor(255, 0, 0) : QColor(0, 0, 0));
}

// The dock's widgets as the object library's routines see them; it goes with the dock and takes the
// library's record with it.
class TContentBrowsers final : public QObject, public TObjectLibraryView {
public:
    // View is set before attaching, so the record already points at this view when the state
    // receives it.
    TContentBrowsers(TEditorContext& ctx, QWidget& owner) : QObject(&owner), FContext(ctx), FOwner(&owner)
    {
        FLibrary.View = this;
        AttachObjectLibrary(ctx.State, &FLibrary);
    }
    ~TContentBrowsers() override
    {
        // The window's state and context are gone by now; the record is found by itself.
        DetachObjectLibrary(&FLibrary);
        // QPointer is null once the dialog has been deleted, so only a live dialog is closed.
        if (FWait) FWait->close();
    }

    // These are set by the Build functions after construction; the view methods use them without
    // null checks.
    QTableWidget* Grid = nullptr;
    QListWidget* Objects = nullptr;
    QProgressBar* Progress = nullptr;
    QToolButton* Download = nullptr;
    QListWidget* Taglines = nullptr;
    QMenu* ObjectsMenu = nullptr;

    TObjectLibrary& Library() { return FLibrary; }

    // After refilling, row 1 is made current. Row 0 counts as no category: CurrentCategoryText
    // returns empty for it and cellClicked ignores it.
    void SetCategoryRows(const std::vector<std::string>& rows) override
    {
        Grid->clearContents();
        Grid->setRowCount(static_cast<int>(rows.size()));
        for (int r = 0; r < Grid->rowCount(); ++r)
            Grid->setItem(r, 0, new QTableWidgetItem(ToQString(rows[size_t(r)])));
        Grid->setCurrentCell(1, 0);
    }
    std::string CurrentCategoryText() const override
    {
        // max() keeps item() from being asked for row -1 when nothing is current.
        const QTableWidgetItem* item = Grid->item(std::max(Grid->currentRow(), 0), 0);
        return item && Grid->currentRow() > 0 ? ToStd(item->text()) : std::string();
    }
    // Each action gets the entry's Name as its object name; no handler is connected here.
    void SetObjectsMenu(const std::vector<TMenuListEntry>& items) override
    {
        ObjectsMenu->clear();
        for (const TMenuListEntry& entry : items) {
            QAction* action = ObjectsMenu->addAction(ToQString(entry.Caption));
            action->setObjectName(ToQString(entry.Name));
        }
    }
    void SetDownloadButtonVisible(bool visible) override { Download->setVisible(visible); }
    // Repaints stay off until EndObjects. The bar appears only when count is above zero.
    void BeginObjects(int count) override
    {
        Objects->clear();
        Objects->setUpdatesEnabled(false);
        Progress->setValue(0);
        Progress->setVisible(count > 0);
    }
    void AddObject(const std::string& caption, bool missing) override
    {
        // The white placeholder is built on the first call and shared by every later item.
        if (FBlankIcon.isNull()) {
            QImage blank(kObjectIconSide, kObjectIconSide, QImage::Format_RGB32);
            blank.fill(Qt::white);
            FBlankIcon = QIcon(QPixmap::fromImage(blank));
        }
        auto* item = new QListWidgetItem(FBlankIcon, ToQString(caption));
        item->setSizeHint(kObjectCell);
        SetMissing(*item, missing);
        Objects->addItem(item);
    }
    void SetProgress(int percent) override { Progress->setValue(percent); }
    void FillObjectIcons(size_t count, TDecodeIcon decode) override
    {
        // For each index the decoder fills a fresh bitmap, which ToImage copies out before the
        // bitmap is destroyed.
        FIcons.Fill(*Objects, count, [decode = std::move(decode)](size_t i) {
            TBitmap32 icon;
            decode(i, icon);
            return ToImage(icon);
        });
    }
    void EndObjects() override
    {
        Progress->hide();
        Objects->setUpdatesEnabled(true);
    }
    int SelectedObject() const override
    {
        const QListWidgetItem* item = Objects->currentItem();
        // Returns -1 when there is no current item or the current item is not selected.
        return item && item->isSelected() ? Objects->row(item) : -1;
    }
    std::string ObjectCaption(int index) const override
    {
        const QListWidgetItem* item = Objects->item(index);
        return item ? ToStd(item->text()) : std::string();
    }
    void SetObjectMissing(int index, bool missing) override
    {
        // An out-of-range index changes no item, but the viewport is still repainted.
        if (QListWidgetItem* item = Objects->item(index)) SetMissing(*item, missing);
        Objects->viewport()->update();
    }
    void ShowWait(const std::string& message, int width) override
    {
        // Each call makes a new dialog on the owner's top-level window; FWait tracks only the
        // latest.
        FWait = CreatefrmS3Item(FOwner->window());
        // Esc or Cancel ends the download; the command sees the cancel on the store's client.
        FWait->OnCancel = [] {
            if (ContentStore) ContentStore->Cancel();
        };
        FWait->ImgError->hide();
        FWait->SetWidthCentered(width);
        FWait->lblMainMessage->setText(ToQString(message));
        FWait->show();
    }
    void ShowWaitError(const std::string& message, int width) override
    {
        // Does nothing when no dialog is open or it has already been deleted.
        if (FWait) FWait->ShowFailure(ToQString(message), width);
    }
    void CloseWait() override
    {
        if (FWait) FWait->Finish();
    }
    void SetTaglines(const std::vector<std::string>& lines) override
    {
        Taglines->clear();
        Progress->setVisible(!lines.empty());
        for (size_t i = 0; i < lines.size(); ++i) {
            // The bar shows the share of lines already added: with 4 lines it reads 0, 25, 50 and
            // 75, then hides.
            Progress->setValue(static_cast<int>(std::lround(100.0 * double(i) / double(lines.size()))));
            Taglines->addItem(ToQString(lines[i]));
        }
        Progress->hide();
    }

protected:
    // The right button on a list and the arrow keys released on the objects act as the Part of the dock
    // says; the left button keeps the list's own click.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Any other button falls through to the list's own handling.
            if (mouse->button() != Qt::RightButton) return false;
            if (watched == Objects->viewport()) {
                SelectAt(*Objects, mouse->position().toPoint());
                Guarded("objects dock, right button", [this] { replacePictureWithLibraryObject(FContext); });
                // The press is consumed, so the list's own right-press handling is skipped.
                return true;
            }
            if (watched == Taglines->viewport()) {
                QListWidgetItem* item = SelectAt(*Taglines, mouse->position().toPoint());
                if (item) {
                    const std::string line = ToStd(item->text());
                    Guarded("taglines, right button", [&] { AdvListViewTaglineRightClick(FContext, line); });
                }
                // A right press on empty space is consumed too, with no command run.
                return true;
            }
        }
        // Key releases are watched on the list itself, not its viewport; the list has already
        // moved the current item on the press.
        if (event->type() == QEvent::KeyRelease && watched == Objects) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down)
                Guarded("objects dock, arrow key", [this] { replacePictureWithLibraryObject(FContext); });
        }
        return false;
    }

private:
    static QListWidgetItem* SelectAt(QListWidget& list, QPoint at)
    {
        // On empty space itemAt returns null and the selection is left as it was.
        QListWidgetItem* item = list.itemAt(at);
        if (item) {
            list.setCurrentItem(item);
            item->setSelected(true);
            list.scrollToItem(item);
        }
        return item;
    }

    TEditorContext& FContext;
    QWidget* FOwner;
    TObjectLibrary FLibrary;
    QPointer<TfrmS3Item> FWait;
    // Built with this view as its QObject parent.
    TLazyIcons FIcons{this};
    QIcon FBlankIcon;
};

QToolButton* RibbonButton(QWidget* parent, N name, const char* caption)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(ToQString(name));
    // Captions are read as Latin-1.
    button->setText(QString::fromLatin1(caption));
    button->setAutoRaise(true);
    return button;
}

void BuildObjectsDock(TPanelSite& site, TContentBrowsers& browsers)
{
    auto& dock = FrameOf<QDockWidget>(site, frames::DockpanelLeft2);
    auto* holder = new QWidget(&dock);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(2, 2, 2, 2);
    // Top to bottom: the hidden download button, the category grid, the progress bar and the
    // object list, which takes the spare height.
    browsers.Download = new QToolButton(holder);
    browsers.Download->setObjectName(ToQString(ctl::btnDownloadContent));
    browsers.Download->setText(QStringLiteral("Check For Updates..."));
    browsers.Download->hide();
    column->addWidget(browsers.Download);

    auto* grid = new QTableWidget(holder);
    grid->setObjectName(ToQString(ctl::AdvSGObjectList));
    grid->setColumnCount(1);
    // Two rows at first; SetCategoryRows replaces them.
    grid->setRowCount(2);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the list for the next control; the arrows move between its rows.
    grid->setTabKeyNavigation(false);
    grid->setMaximumHeight(140);
    column->addWidget(grid);
    browsers.Grid = grid;

    browsers.Progress = new QProgressBar(holder);
    browsers.Progress->setObjectName(ToQString(ctl::pbFill));
    browsers.Progress->setRange(0, 100);
    browsers.Progress->hide();
    column->addWidget(browsers.Progress);

    auto* list = new QListWidget(holder);
    list->setObjectName(ToQString(ctl::ListViewObjectView));
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(kObjectIconSide, kObjectIconSide));
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    list->setWrapping(true);
    list->setUniformItemSizes(true);
    list->setGridSize(kObjectCell);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The viewport filter catches mouse presses and the list filter catches key releases, matching
    // the two checks in eventFilter.
    list->viewport()->installEventFilter(&browsers);
    list->installEventFilter(&browsers);
    column->addWidget(list, 1);
    browsers.Objects = list;
    dock.setWidget(holder);

    TEditorContext* ctx = &site.Context;
    TContentBrowsers* view = &browsers;
    // A row of the grid clicked by the user shows its category; code that fills the grid runs nothing.
    QObject::connect(grid, &QTableWidget::cellClicked, grid, [ctx, view](int row, int) {
        // Clicks made while the editor state is Busy are also ignored.
        if (row < 1 || ctx->State.Busy) return;
        Guarded("objects dock, category", [&] { loadObjectThumbnails(*ctx, view->Library()); });
    });
    QObject::connect(list, &QListWidget::itemClicked, list,
                     [ctx] { Guarded("objects dock, click", [ctx] { ListViewObjectViewClick(*ctx); }); });
    QObject::connect(browsers.Download, &QToolButton::clicked, browsers.Download,
                     [ctx] { Guarded("check for updates", [ctx] { btnDownloadContentClick(*ctx); }); });
}

void BuildTaglinesDock(TPanelSite& site, TContentBrowsers& browsers)
{
    auto& dock = FrameOf<QDockWidget>(site, frames::DockPanelLeft3);
    auto* list = new QListWidget(&dock);
    list->setObjectName(ToQString(ctl::AdvListViewTagline));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Only the viewport is filtered here, so this list reacts just to right presses through
    // eventFilter and to left clicks through itemClicked.
    list->viewport()->installEventFilter(&browsers);
    dock.setWidget(list);
    browsers.Taglines = list;
    TEditorContext* ctx = &site.Context;
    QObject::connect(list, &QListWidget::itemClicked, list, [ctx](QListWidgetItem* item) {
        // The text is copied before the guarded call, so the command gets a plain string.
        const std::string line = ToStd(item->text());
        Guarded("taglines, click", [&] { AdvListViewTaglineClick(*ctx, line); });
    });
}

// The Object and Taglines buttons share one column of the Shapes bar, so the Home page keeps its width.
void BuildRibbonButtons(TPanelSite& site)
{
    TEditorContext* ctx = &site.Context;
    auto& shapesBar = FrameOf<TRibbonToolBar>(site, frames::AdvToolBarShapes);
    auto* column = new QWidget(&shapesBar);
    auto* buttons = new QVBoxLayout(column);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    QToolButton* object = RibbonButton(column, ctl::AdvGlowButtonObject, "Object");
    auto* popup = new QMenu(object);
    popup->setObjectName(ToQString(ctl::PopupMenuObjects));
    QAction* download = popup->addAction(QStringLiteral("Download objects from server"));
    download->setObjectName(ToQString(ctl::Downloadobjectsfromserver1));
    object->setMenu(popup);
    // Clicking the main part runs AdvGlowButtonObjectClick; the arrow opens the download popup.
    object->setPopupMode(QToolButton::MenuButtonPopup);
    QToolButton* tagline = RibbonButton(column, ctl::GMBtnTagline, "Taglines");
    buttons->addWidget(object);
    buttons->addWidget(tagline);
    shapesBar.Content()->addWidget(column);
    QObject::connect(object, &QToolButton::clicked, object,
                     [ctx] { Guarded("object button", [ctx] { AdvGlowButtonObjectClick(*ctx); }); });
    QObject::connect(download, &QAction::triggered, download, [ctx] {
        Guarded("download objects", [ctx] { Downloadobjectsfromserver1Click(*ctx); });
    });
    QObject::connect(tagline, &QToolButton::clicked, tagline,
                     [ctx] { Guarded("taglines button", [ctx] { GMBtnTaglineClick(*ctx); }); });
}

}  // namespace

void BuildContentBrowsers(TPanelSite& site)
{
    // The view is a child of the window, so it is destroyed with it and its destructor detaches
    // the record.
    auto* browsers = new TContentBrowsers(site.Context, site.Window);
    BuildObjectsDock(site, *browsers);
    BuildTaglinesDock(site, *browsers);
    BuildRibbonButtons(site);
    // The Objects menu item opens the category items that the library builds.
    auto* menuAction = site.Window.findChild<QAction*>(ToQString(cmd::mnuObjects));
    browsers->ObjectsMenu = new QMenu(&site.Window);
    // Without that action the menu is still made and can be filled, but nothing opens it.
    if (menuAction) menuAction->setMenu(browsers->ObjectsMenu);
}

std::span<const std::string_view> ContentBrowsersNames()
{
    return kNames;
}
