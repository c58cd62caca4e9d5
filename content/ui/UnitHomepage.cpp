/*
 * Builds and runs the start page dialog with Qt. Big buttons choose a view, two category grids
 * pick a template or object folder, icon lists show that folder's thumbnails, and a table shows
 * recent projects. The grids and lists are filled from the local content folder, and thumbnails
 * after the first screenful are decoded by TLazyIcons. Each content operation (updating the
 * categories, downloading a category or one item) holds a TContentOperation so that only one runs,
 * which is why the handlers check Busy first. Each runs inside a TWaitFrame that shows the wait
 * window, connects ContentStore and pumps messages while the store works. Choices that leave the
 * page close it with Accepted and hand the work to the THomePageHost.
 */
#include "content/ui/UnitHomepage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "content/ContentMigration.h"
#include "content/ContentStore.h"
#include "content/ui/LazyIcons.h"
#include "content/ui/unitS3Item.h"
#include "imaging/dtpPngThumbnail.h"
#include "imaging/dtpRasterFormats.h"
#include "imaging/dtpRasterPNG.h"
#include "platform/Bitmap32.h"
#include "platform/MessagePump.h"

namespace fs = std::filesystem;

namespace {

constexpr char kProductName[] = "Sigilcraft";
constexpr int kTemplateIcon = 80;
constexpr int kTemplateThumbHeight = 60;
constexpr int kObjectIcon = 32;

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Case-insensitive order with a case-sensitive tie-break, so names differing only in case still
// get a fixed order: "ABC" comes before "abc" because 'A' is less than 'a' in bytes.
bool CaseLess(const std::string& a, const std::string& b)
{
    const int c = QString::compare(Q(a), Q(b), Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

// Reads the bitmap's bits as ARGB32 rows of Width × 4 bytes. copy() then gives the image pixels of
// its own, so it outlives the bitmap.
QImage ToImage(const TBitmap32& bitmap)
{
    return QImage(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                  bitmap.Width() * 4, QImage::Format_ARGB32)
        .copy();
}

// The placeholder each list item shows until its icon is decoded.
QImage WhiteSquare(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Downloaded entries are drawn black, the others red.
void SetDownloaded(QListWidgetItem& item, bool downloaded)
{
    // Stores "0" for downloaded and "1" otherwise under Qt::UserRole, next to the colour.
    item.setData(Qt::UserRole, QStringLiteral("%1").arg(downloaded ? 0 : 1));
    item.setForeground(downloaded ? QColor(0, 0, 0) : QColor(255, 0, 0));
}

// A handler's failure on files ends the handler; it never reaches the event loop.
template <typename F>
void Guarded(const char* what, F&& body)
{
    try {
        body();
    } catch (const std::exception& error) {
        // The failure is only logged, and the caller goes on as though the body had returned.
        qWarning("start page, %s: %s", what, error.what());
    } catch (...) {
        qWarning("start page, %s: unknown failure", what);
    }
}

// The hourglass for the life of the object.
class TPageCursor {
public:
    // Qt's override cursors stack, so nested TPageCursor objects (an operation that refills a
    // list) each push and pop one level.
    TPageCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TPageCursor() { QApplication::restoreOverrideCursor(); }
    TPageCursor(const TPageCursor&) = delete;
    TPageCursor& operator=(const TPageCursor&) = delete;
};

QToolButton* BigButton(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    // Checkable and put in an exclusive group, so the button of the current view stays pressed.
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumHeight(44);
    return button;
}

QTableWidget* CategoryGrid(QWidget* parent, const char* name)
{
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(name);
    grid->setColumnCount(1);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    // A minimum section size of 0 lets row 0, the header row, be hidden with height 0.
    grid->verticalHeader()->setMinimumSectionSize(0);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setShowGrid(false);
    // Tab leaves the grid for the next control; the arrows move between its rows.
    grid->setTabKeyNavigation(false);
    return grid;
}

QListWidget* IconList(QWidget* parent, const char* name, int iconSide)
{
    // Static icon grid that wraps again on resize. Uniform item sizes spare the view from
    // measuring each of possibly thousands of items.
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(iconSide, iconSide));
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    list->setWrapping(true);
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

QString TrimmedCell(const QTableWidget& grid, int row)
{
    const QTableWidgetItem* item = grid.item(row, 0);
    // A row without an item, such as row -1 when nothing is current, gives an empty string.
    return item ? item->text().trimmed() : QString();
}

// Marks a category that an update added.
QIcon NewCategoryIcon()
{
    // A 10-pixel green dot inside a transparent 12-pixel square.
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0, 150, 60));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 10, 10);
    return QIcon(pixmap);
}

}  // namespace

// The frame every content operation runs in: the hourglass and the download wait window, which shows the
// operation's messages and failures and is closed, and the store's status handler cleared, however the
// operation ends.
class TfrmHomePage::TWaitFrame {
public:
    TWaitFrame(TfrmHomePage& page, int width, const std::string& message) : FPage(page)
    {
        // The window is shown and messages are pumped once, so it is on screen before the first
        // slow step.
        FWindow = CreatefrmS3Item(&page);
        FWindow->ImgError->hide();
        FWindow->SetWidthCentered(width);
        FWindow->lblMainMessage->setText(Q(message));
        // Esc or Cancel on the wait window ends the request that is running and the operation with it.
        FWindow->OnCancel = [this] {
            // The flag lets End close the window at once after a cancel. ContentStore may still be
            // null if the cancel comes before Connect.
            FCancelled = true;
            if (ContentStore) ContentStore->Cancel();
        };
        FWindow->show();
        Pump();
    }
    ~TWaitFrame()
    {
        // The status handler captures this frame, so it is cleared before the frame goes away.
        // Finish runs only while the window exists: the QPointer is null once the window has
        // closed and deleted itself.
        if (ContentStore) ContentStore->OnStatus = nullptr;
        if (FWindow) FWindow->Finish();
    }
    TWaitFrame(const TWaitFrame&) = delete;
    TWaitFrame& operator=(const TWaitFrame&) = delete;

    // A new client for the store; false after the not-connected message.
    bool Connect()
    {
        // Connected only when ConnectStore is set, returns true, and leaves ContentStore non-null;
        // 600 is the width passed to ShowFailure.
        const bool connected = FPage.FEnv.ConnectStore && FPage.FEnv.ConnectStore() && ContentStore;
        if (!connected) {
            Failure(ConnectFailureMessage(), 600);
            return false;
        }
        // From here on every wait inside a store request pumps messages, which keeps the wait
        // window painted and its cancel working.
        ContentStore->OnStatus = [this](TS3Storage&, TS3StatusReason, const std::string&) { Pump(); };
        return true;
    }
    void Attach(TContentDownloader& downloader)
    {
        // The downloader reports through the frame: messages replace the main text, and failures
        // switch the window to its 750-wide failure form.
        downloader.OnMessage = [this](const std::string& text) { Message(text); };
        downloader.OnFailure = [this](const std::string& text) { Failure(text, 750); };
        downloader.OnPump = [this] { Pump(); };
    }
    void Message(const std::string& text)
    {
        if (FWindow) FWindow->lblMainMessage->setText(Q(text));
        Pump();
    }
    void Failure(const std::string& text, int width)
    {
        if (FWindow) FWindow->ShowFailure(Q(text), width);
        Pump();
    }
    // The last message stays to be read; after a cancel the window goes at once, and a failure stays until
    // the person closes it.
    void End()
    {
        // A failed window stays until it is closed, so no delay is added. Otherwise the last
        // message stays for FinalMessageMs while messages are pumped.
        if (FCancelled || (FWindow && FWindow->Failed())) return;
        DelayWithMessages(FPage.FEnv.FinalMessageMs, FPage.Pump());
    }
    void Pump() { FPage.Pump().ProcessMessages(); }

private:
    TfrmHomePage& FPage;
    QPointer<TfrmS3Item> FWindow;
    bool FCancelled = false;
};

TfrmHomePage::TfrmHomePage(THomePageHost& host, THomePageEnvironment environment, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      FHost(host),
      FEnv(std::move(environment)),
      FIcons(new TLazyIcons(this))
{
    setObjectName("frmHomePage");
    setWindowTitle(kProductName);
    // A fixed 814 × 601 page: the layouts below share this space, with the category column fixed
    // at 280 wide.
    setFixedSize(814, 601);
    setModal(true);

    // The big buttons across the top; the category column at the left, the chosen view at the right; the
    // ways out at the bottom.
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->addLayout(BuildBigButtons());
    auto* middle = new QHBoxLayout;
    root->addLayout(middle, 1);
    middle->addWidget(BuildCategoryColumn());
    middle->addLayout(BuildViews(), 1);
    root->addLayout(BuildWaysOut());
    BuildMenus();
    // Signals are wired only after every widget exists, because Connect uses them all.
    Connect();

    // What creating the page fills.
    Guarded("filling the categories", [this] { FillCategoryGrids(); });
    // Starts on the template categories. The btnTemplatesBigClick call below also sets this page,
    // and it sets the tabs and views to match.
    PagerCategories->setCurrentIndex(0);
    btnDownloadContent->setToolTip("Download Templates\\Objects Content");
    btnTemplatesBigClick();
}

QHBoxLayout* TfrmHomePage::BuildBigButtons()
{
    auto* bar = new QHBoxLayout;
    btnMyLogoProjectsBig = BigButton(this, "btnMyLogoProjectsBig", "My Logo Projects");
    btnResourceBig = BigButton(this, "btnResourceBig", "Resources");
    btnBlankLogoCanvasBig = BigButton(this, "btnBlankLogoCanvasBig", "Blank Logo Canvas");
    btnTemplatesBig = BigButton(this, "btnTemplatesBig", "Templates");
    btnObjectsBig = BigButton(this, "btnObjectsBig", "Objects");
    // Exclusive, so checking one big button unchecks the one before it.
    BigButtons = new QButtonGroup(this);
    BigButtons->setExclusive(true);
    for (QToolButton* button :
         {btnMyLogoProjectsBig, btnResourceBig, btnBlankLogoCanvasBig, btnTemplatesBig, btnObjectsBig}) {
        BigButtons->addButton(button);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        bar->addWidget(button);
    }
    return bar;
}

// The category column: the update button, the two category grids and their tabs.
QWidget* TfrmHomePage::BuildCategoryColumn()
{
    auto* left = new QVBoxLayout;
    btnUpdateLogoContent = new QToolButton(this);
    btnUpdateLogoContent->setObjectName("btnUpdateLogoContent");
    btnUpdateLogoContent->setText("Update Logo Content");
    btnUpdateLogoContent->setToolTip("Click Here to Update Logo Content");
    btnUpdateLogoContent->setMinimumHeight(34);
    btnUpdateLogoContent->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    btnDownloadContent = new QToolButton(this);
    btnDownloadContent->setObjectName("btnDownloadContent");
    // Stays hidden; it is still wired to the update handler and gets its tooltip in the
    // constructor.
    btnDownloadContent->setVisible(false);
    PagerCategoriesTabs = new QTabBar(this);
    PagerCategoriesTabs->setObjectName("PagerCategoriesTabs");
    PagerCategoriesTabs->setUsesScrollButtons(false);
    PagerCategoriesTabs->setExpanding(true);
    PagerCategoriesTabs->addTab("Template Categories");
    PagerCategoriesTabs->addTab("Object Categories");
    PagerCategories = new QStackedWidget(this);
    PagerCategories->setObjectName("PagerCategories");
    AdvHomeTemplatePack = CategoryGrid(PagerCategories, "AdvHomeTemplatePack");
    AdvObjectList = CategoryGrid(PagerCategories, "AdvObjectList");
    PagerCategories->addWidget(AdvHomeTemplatePack);
    PagerCategories->addWidget(AdvObjectList);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(btnUpdateLogoContent);
    left->addWidget(PagerCategoriesTabs);
    left->addWidget(PagerCategories, 1);
    auto* leftHolder = new QWidget(this);
    leftHolder->setLayout(left);
    // The category column keeps 280 pixels, and the views take the rest of the row.
    leftHolder->setFixedWidth(280);
    return leftHolder;
}

// The chosen view: its title, its tabs and the two icon lists and the projects grid.
QVBoxLayout* TfrmHomePage::BuildViews()
{
    auto* right = new QVBoxLayout;
    lblDesc1 = new QLabel(this);
    lblDesc1->setObjectName("lblDesc1");
    QFont titleFont = lblDesc1->font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    lblDesc1->setFont(titleFont);
    right->addWidget(lblDesc1);
    ToolBarPagerTabs = new QTabBar(this);
    ToolBarPagerTabs->setObjectName("ToolBarPagerTabs");
    ToolBarPagerTabs->addTab("Templates");
    ToolBarPagerTabs->addTab("Objects");
    ToolBarPagerTabs->addTab("My Logo Projects");
    right->addWidget(ToolBarPagerTabs);
    ToolBarPager = new QStackedWidget(this);
    ToolBarPager->setObjectName("ToolBarPager");
    LvTemplateView = IconList(ToolBarPager, "LvTemplateView", kTemplateIcon);
    LvObjectsView = IconList(ToolBarPager, "LvObjectsView", kObjectIcon);
    // The projects grid is set up without columns; FillProjectsGrid gives it two on each fill.
    AdvSGMyProjects = new QTableWidget(ToolBarPager);
    AdvSGMyProjects->setObjectName("AdvSGMyProjects");
    AdvSGMyProjects->horizontalHeader()->hide();
    AdvSGMyProjects->verticalHeader()->hide();
    AdvSGMyProjects->verticalHeader()->setMinimumSectionSize(0);
    AdvSGMyProjects->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvSGMyProjects->setSelectionBehavior(QAbstractItemView::SelectRows);
    AdvSGMyProjects->setTabKeyNavigation(false);
    // The page order here fixes the indices the handlers use: 0 is templates, 1 is objects, 2 is
    // projects, the same as the tabs.
    ToolBarPager->addWidget(LvTemplateView);
    ToolBarPager->addWidget(LvObjectsView);
    ToolBarPager->addWidget(AdvSGMyProjects);
    right->addWidget(ToolBarPager, 1);
    return right;
}

QHBoxLayout* TfrmHomePage::BuildWaysOut()
{
    auto* bottom = new QHBoxLayout;
    AdvGbOpen = new QToolButton(this);
    AdvGbOpen->setObjectName("AdvGbOpen");
    AdvGbOpen->setText("Open a  Sigilcraft File");
    AdvGlowButton3 = new QToolButton(this);
    AdvGlowButton3->setObjectName("AdvGlowButton3");
    AdvGlowButton3->setText("Cancel");
    bottom->addStretch(1);
    bottom->addWidget(AdvGbOpen);
    bottom->addWidget(AdvGlowButton3);
    return bottom;
}

void TfrmHomePage::BuildMenus()
{
    PopupMenuTemplateCategory = new QMenu(this);
    PopupMenuTemplateCategory->setObjectName("PopupMenuTemplateCategory");
    mnuDownloadTemplateCategory =
        PopupMenuTemplateCategory->addAction("Download all content in this folder to my Hard Drive");
    mnuDownloadTemplateCategory->setObjectName("mnuDownloadTemplateCategory");
    PopupMenuObjects = new QMenu(this);
    PopupMenuObjects->setObjectName("PopupMenuObjects");
    Downloadobjectsfromserver1 =
        PopupMenuObjects->addAction("Download all content in this folder to my Hard Drive");
    Downloadobjectsfromserver1->setObjectName("Downloadobjectsfromserver1");
    PopupMenuTemplate = new QMenu(this);
    PopupMenuTemplate->setObjectName("PopupMenuTemplate");
    mnuDownloadTemplate = PopupMenuTemplate->addAction("Download Template from server");
    mnuDownloadTemplate->setObjectName("mnuDownloadTemplate");
    PopupMenuobject = new QMenu(this);
    PopupMenuobject->setObjectName("PopupMenuobject");
    MenuItem1 = PopupMenuobject->addAction("Download Object from server");
    MenuItem1->setObjectName("MenuItem1");
}

void TfrmHomePage::Connect()
{
    connect(btnUpdateLogoContent, &QToolButton::clicked, this, [this] { btnUpdateLogoContentClick(); });
    connect(btnDownloadContent, &QToolButton::clicked, this, [this] { btnUpdateLogoContentClick(); });
    connect(btnMyLogoProjectsBig, &QToolButton::clicked, this, [this] { btnMyLogoProjectsBigClick(); });
    connect(btnTemplatesBig, &QToolButton::clicked, this, [this] { btnTemplatesBigClick(); });
    connect(btnObjectsBig, &QToolButton::clicked, this, [this] { btnObjectsBigClick(); });
    connect(btnResourceBig, &QToolButton::clicked, this, [this] { btnResourceBigClick(); });
    connect(btnBlankLogoCanvasBig, &QToolButton::clicked, this, [this] { btnBlankLogoCanvasBigClick(); });
    connect(AdvGbOpen, &QToolButton::clicked, this, [this] { AdvGbOpenClick(); });
    connect(AdvGlowButton3, &QToolButton::clicked, this, [this] { AdvGlowButton3Click(); });
    // Tabs 0 and 1 show templates and objects, and any other valid tab shows projects. A click
    // outside every tab gives -1 and does nothing.
    connect(ToolBarPagerTabs, &QTabBar::tabBarClicked, this, [this](int page) {
        if (page == 0)
            btnTemplatesBigClick();
        else if (page == 1)
            btnObjectsBigClick();
        else if (page >= 0)
            btnMyLogoProjectsBigClick();
    });
    // Any tab but Object Categories shows templates.
    connect(PagerCategoriesTabs, &QTabBar::tabBarClicked, this, [this](int page) {
        if (page < 0) return;
        page == 1 ? btnObjectsBigClick() : btnTemplatesBigClick();
    });
    // Does nothing while a content operation runs. Otherwise it shows the Templates view and
    // rebuilds the list for the row the click has just made current.
    connect(AdvHomeTemplatePack, &QTableWidget::cellClicked, this, [this](int, int) {
        if (Busy()) return;
        btnTemplatesBigClick();
        RefillTemplates();
    });
    connect(AdvObjectList, &QTableWidget::cellClicked, this, [this](int, int) {
        if (Busy()) return;
        btnObjectsBigClick();
        RefillObjects();
    });
    connect(LvTemplateView, &QListWidget::itemDoubleClicked, this, [this] { LvTemplateViewDblClick(); });
    connect(LvObjectsView, &QListWidget::itemDoubleClicked, this, [this] { LvObjectsViewDblClick(); });
    connect(AdvSGMyProjects, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { AdvSGMyProjectsDblClick(row); });
    connect(mnuDownloadTemplateCategory, &QAction::triggered, this,
            [this] { CategoryMenuClick(TContentKind::ckTemplates); });
    connect(Downloadobjectsfromserver1, &QAction::triggered, this,
            [this] { CategoryMenuClick(TContentKind::ckObjects); });
    connect(mnuDownloadTemplate, &QAction::triggered, this,
            [this] { ItemMenuClick(TContentKind::ckTemplates); });
    connect(MenuItem1, &QAction::triggered, this, [this] { ItemMenuClick(TContentKind::ckObjects); });
    for (QAbstractScrollArea* area : std::initializer_list<QAbstractScrollArea*>{
             AdvHomeTemplatePack, AdvObjectList, LvTemplateView, LvObjectsView, AdvSGMyProjects}) {
        // Both the viewport and the widget itself are filtered, because mouse presses arrive at a
        // scroll area's viewport and key presses at the scroll area.
        area->viewport()->installEventFilter(this);
        area->installEventFilter(this);
    }
}

TfrmHomePage::~TfrmHomePage()
{
    // Removes any status handler still set on the shared store, since the handlers set from this
    // page refer to its objects.
    if (ContentStore) ContentStore->OnStatus = nullptr;
}

TMessagePump& TfrmHomePage::Pump() const
{
    // The environment may supply its own pump; otherwise the application's pump is used.
    return FEnv.Pump ? *FEnv.Pump : ApplicationMessagePump();
}

bool TfrmHomePage::Busy() const
{
    // Busy is global: an operation started from anywhere makes every guarded handler here do
    // nothing.
    return TContentOperation::Running();
}

void TfrmHomePage::OpenOn(TStartPageView view)
{
    // Only Objects changes the view; any other value leaves the view as it is.
    if (view == TStartPageView::Objects) btnObjectsBigClick();
}

// ---- Grids and lists ------------------------------------------------------------------------------------

void TfrmHomePage::RefillCategoryGrid(QTableWidget& grid, TContentKind kind, const QString& header)
{
    // Category names are the subfolders of ContentFolder/Thumbnails/<kind name>, sorted with
    // CaseLess.
    std::vector<std::string> names =
        ListSubFolders((fs::path(FEnv.ContentFolder) / "Thumbnails" / ContentKindName(kind)).string());
    std::sort(names.begin(), names.end(), CaseLess);
    grid.clearContents();
    // Row 0 is a hidden header, so there are names + 1 rows, but never fewer than 2. Three names
    // use rows 0-3, while no names leave a blank row 1, the shape GridEmpty tests for.
    grid.setRowCount(std::max<int>(2, static_cast<int>(names.size()) + 1));
    grid.setItem(0, 0, new QTableWidgetItem(header));
    grid.setRowHeight(0, 0);
    for (int r = 1; r < grid.rowCount(); ++r)
        grid.setItem(r, 0,
                     new QTableWidgetItem(r - 1 < static_cast<int>(names.size()) ? Q(names[r - 1]) : ""));
    // Row 1 holds the first category, so the list fills that follow start from it.
    grid.setCurrentCell(1, 0);
}

void TfrmHomePage::FillCategoryGrids()
{
    RefillCategoryGrid(*AdvHomeTemplatePack, TContentKind::ckTemplates, "Template Categories");
    FTemplateFiles = FillTemplateList(*AdvHomeTemplatePack, *LvTemplateView, ilTemplates, FEnv.ContentFolder);
    RefillCategoryGrid(*AdvObjectList, TContentKind::ckObjects, "Choose Object Category ");
    FObjectThumbnailFiles =
        FillObjectList(*AdvObjectList, *LvObjectsView, "TB_", FEnv.ContentFolder, ilObjects);
}

void TfrmHomePage::RefillTemplates()
{
    Guarded("filling the templates", [this] {
        FTemplateFiles =
            FillTemplateList(*AdvHomeTemplatePack, *LvTemplateView, ilTemplates, FEnv.ContentFolder);
    });
}

void TfrmHomePage::RefillObjects()
{
    Guarded("filling the objects", [this] {
        FObjectThumbnailFiles =
            FillObjectList(*AdvObjectList, *LvObjectsView, "TB_", FEnv.ContentFolder, ilObjects);
    });
}

bool TfrmHomePage::GridEmpty(const QTableWidget& grid)
{
    // Matches exactly what RefillCategoryGrid leaves when it finds no names: two rows, with row 1
    // blank.
    return grid.rowCount() == 2 && TrimmedCell(grid, 1).isEmpty();
}

std::string TfrmHomePage::CurrentCategory(const QTableWidget& grid)
{
    const int row = grid.currentRow();
    // The header row and "no current row" (-1) both give an empty category. Otherwise the cell's
    // text is used without the size suffix that UpdateContentCategories appends.
    if (row < 1) return {};
    return StripSizeSuffix(TrimmedCell(grid, row).toStdString());
}

std::vector<std::string> TfrmHomePage::FillTemplateList(QTableWidget& grid, QListWidget& list,
                                                        std::vector<QImage>& images,
                                                        const std::string& contentRoot)
{
    TPageCursor cursor;
    const std::string category = CurrentCategory(grid);
    // A downloader with no store client, used here only for local folders and listings.
    const TContentDownloader library(nullptr, contentRoot);
    std::vector<std::string> files = library.ListThumbnailFiles(TContentKind::ckTemplates, category);
    list.clear();
    // Every slot starts as a white square, so items show a blank icon until TLazyIcons replaces
    // it.
    images.assign(files.size(), WhiteSquare(kTemplateIcon));
    // With no files the folder stays empty, and nothing will be decoded.
    const std::string folder =
        files.empty() ? std::string() : library.ThumbnailFolder(TContentKind::ckTemplates, category);
    const auto downloaded = library.ContentItemsPresent(TContentKind::ckTemplates, category);
    for (const std::string& file : files) {
        // Caption: "TB_Rose.png" becomes "Rose.png" and then "Rose". The last four characters are
        // taken as the extension, and a name shorter than four gives an empty caption.
        std::string caption = file.rfind("TB_", 0) == 0 ? file.substr(3) : file;
        caption = caption.size() >= 4 ? caption.substr(0, caption.size() - 4) : std::string();
        // images.front() exists here: the loop runs only when files is non-empty, and images has
        // the same size.
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(images.front())), Q(caption), &list);
        SetDownloaded(*item, downloaded(caption));
    }
    FIcons->Fill(
        list, images.size(),
        [folder, files](size_t i) {
            QImage icon = WhiteSquare(kTemplateIcon);
            // A thumbnail that does not decode keeps its place with a blank picture, so the list stays
            // aligned with the file list.
            try {
                TBitmap32 bitmap;
                TdtpImageFiler filer;
                filer.SetFileName(folder + "/" + files[i]);
                filer.Load(&bitmap);
                QPainter painter(&icon);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                // The thumbnail is scaled into the top 80 × 60 of the 80 × 80 white square, and
                // the bottom strip stays white.
                painter.drawImage(QRect(0, 0, kTemplateIcon, kTemplateThumbHeight), ToImage(bitmap));
            } catch (const std::exception& error) {
                qWarning("start page: thumbnail %s: %s", files[i].c_str(), error.what());
            }
            return icon;
        },
        &images);
    // Item i of the list comes from files[i]; LvTemplateViewDblClick relies on this order when it
    // indexes FTemplateFiles.
    return files;
}

std::vector<std::string> TfrmHomePage::FillObjectList(QTableWidget& grid, QListWidget& list,
                                                      const std::string& prefix,
                                                      const std::string& contentRoot,
                                                      std::vector<QImage>& images)
{
    TPageCursor cursor;
    const std::string category = CurrentCategory(grid);
    const TContentDownloader library(nullptr, contentRoot);
    std::vector<std::string> files;
    std::string folder;
    // Only a category accepted by IsSafeContentName is listed; otherwise files stays empty and so
    // does the list.
    if (IsSafeContentName(category)) {
        folder = library.ThumbnailFolder(TContentKind::ckObjects, category);
        // Only PNG files that start with prefix are listed, then put in SortThumbnailFiles's
        // order.
        files = ListFilesByMask(folder, prefix + "*.png", "");
        SortThumbnailFiles(files);
    }
    list.clear();
    images.assign(files.size(), WhiteSquare(kObjectIcon));
    const auto downloaded = library.ContentItemsPresent(TContentKind::ckObjects, category);
    for (const std::string& file : files) {
        std::string caption = file.rfind("TB_", 0) == 0 ? file.substr(3) : file;
        caption = caption.size() >= 4 ? caption.substr(0, caption.size() - 4) : std::string();
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(images.front())), Q(caption), &list);
        SetDownloaded(*item, downloaded(caption));
    }
    FIcons->Fill(
        list, images.size(),
        [folder, files](size_t i) {
            QImage icon = WhiteSquare(kObjectIcon);
            try {
                TBitmap32 bitmap;
                // LoadThumbnailIcon makes the 32-pixel icon itself. A failure keeps the white
                // square in its place, so the list stays aligned with files.
                LoadThumbnailIcon(folder + "/" + files[i], kObjectIcon, bitmap);
                icon = ToImage(bitmap);
            } catch (const std::exception& error) {
                qWarning("start page: thumbnail %s: %s", files[i].c_str(), error.what());
            }
            return icon;
        },
        &images);
    return files;
}

QString TfrmHomePage::ProjectDescription(const std::string& path, const std::string& date)
{
    // Both separators count, so "/projects/Rose.mkw" and "C:\projects\Rose.mkw" both give
    // "Rose.mkw".
    const size_t slash = path.find_last_of("/\\");
    // Escaped because the label shows rich text; a "<" or "&" in a name would otherwise be read as
    // markup.
    const QString name = Q(slash == std::string::npos ? path : path.substr(slash + 1)).toHtmlEscaped();
    return "<p></p><p align=\"left\"></font>File:  <font color=\"red\">" + name +
           " </p><p align=\"left\"></font>Comments:  <font color=\"red\">Completed</p><p "
           "align=\"left\"></font>Last modified:  <font color=\"red\">" +
           Q(date).toHtmlEscaped() + "</p>";
}

void TfrmHomePage::FillProjectsGrid()
{
    const std::vector<THomePageRecent> entries =
        FEnv.RecentProjects ? FEnv.RecentProjects() : std::vector<THomePageRecent>{};
    AdvSGMyProjects->clear();
    FRecentFiles.clear();
    // Entries with an empty path are dropped, so FRecentFiles[i] is row i + 1 but not always
    // entries[i].
    for (const THomePageRecent& entry : entries)
        if (!entry.Path.empty()) FRecentFiles.push_back(entry.Path);
    AdvSGMyProjects->setColumnCount(2);
    // At least two rows, as in the category grids. Row 0 spans both columns as the title.
    AdvSGMyProjects->setRowCount(std::max<int>(2, static_cast<int>(FRecentFiles.size()) + 1));
    AdvSGMyProjects->setItem(0, 0, new QTableWidgetItem("Choose a Project"));
    AdvSGMyProjects->setItem(0, 1, new QTableWidgetItem("Choose a Project"));
    AdvSGMyProjects->setSpan(0, 0, 1, 2);
    AdvSGMyProjects->setRowHeight(0, 25);
    AdvSGMyProjects->setColumnWidth(0, 85);
    AdvSGMyProjects->setColumnWidth(1, 100);
    AdvSGMyProjects->horizontalHeader()->setStretchLastSection(true);
    // Every project row starts hidden with height 0. Only rows whose preview loads get a height of
    // 85 below, so a project without a .png beside it is not shown.
    for (int r = 1; r < AdvSGMyProjects->rowCount(); ++r) AdvSGMyProjects->setRowHeight(r, 0);
    for (size_t i = 0; i < FRecentFiles.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const std::string& path = FRecentFiles[i];
        QImage preview;
        Guarded("a project preview", [&] {
            // The preview is the project's path with its extension replaced: "Rose.mkw" becomes
            // "Rose.png".
            const std::string png = fs::path(path).replace_extension(".png").string();
            std::error_code ignored;
            if (!fs::is_regular_file(png, ignored)) return;
            TBitmap32 bitmap;
            LoadPngFile(png, bitmap);
            preview = ToImage(bitmap);
        });
        if (preview.isNull()) continue;
        AdvSGMyProjects->setRowHeight(row, 85);
        auto* picture = new QLabel;
        picture->setAlignment(Qt::AlignCenter);
        picture->setPixmap(
            QPixmap::fromImage(preview.scaled(83, 83, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        AdvSGMyProjects->setCellWidget(row, 0, picture);
        std::string date;
        // Searching from the end picks the date of the last entry when the same path appears more
        // than once.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->Path == path) {
                date = it->Date;
                break;
            }
        auto* description = new QLabel(ProjectDescription(path, date));
        description->setTextFormat(Qt::RichText);
        description->setObjectName(QStringLiteral("projectDescription%1").arg(row));
        AdvSGMyProjects->setCellWidget(row, 1, description);
    }
}

// ---- The big buttons ------------------------------------------------------------------------------------

void TfrmHomePage::SetTitle(const char* title)
{
    lblDesc1->setText(title);
}

void TfrmHomePage::btnMyLogoProjectsBigClick()
{
    btnMyLogoProjectsBig->setChecked(true);
    SetTitle("My Projects");
    ToolBarPager->setCurrentIndex(2);
    ToolBarPagerTabs->setCurrentIndex(2);
    Guarded("filling the projects", [this] { FillProjectsGrid(); });
}

void TfrmHomePage::btnTemplatesBigClick()
{
    btnTemplatesBig->setChecked(true);
    ToolBarPager->setCurrentIndex(0);
    ToolBarPagerTabs->setCurrentIndex(0);
    PagerCategories->setCurrentIndex(0);
    PagerCategoriesTabs->setCurrentIndex(0);
    SetTitle("Templates");
}

void TfrmHomePage::btnObjectsBigClick()
{
    btnObjectsBig->setChecked(true);
    ToolBarPager->setCurrentIndex(1);
    ToolBarPagerTabs->setCurrentIndex(1);
    PagerCategories->setCurrentIndex(1);
    PagerCategoriesTabs->setCurrentIndex(1);
    SetTitle("Objects");
}

void TfrmHomePage::btnResourceBigClick()
{
    btnResourceBig->setChecked(true);
    // Only the button's checked state changes here; the views stay as they are while the web site
    // opens.
    if (FEnv.OpenUrl) FEnv.OpenUrl(FEnv.WebSite);
}

void TfrmHomePage::ShowNotConnected()
{
    // The first activation's texts are the same words under their own numbers.
    if (FEnv.ShowInformation)
        FEnv.ShowInformation(std::string(kNotConnectedText1) + "\n" + kNotConnectedText2);
}

void TfrmHomePage::CloseStartPage()
{
    // Qualified as QDialog::done, so it bypasses this class's done, which refuses while an
    // operation runs.
    QDialog::done(QDialog::Accepted);
}

bool TfrmHomePage::BlankDocumentSteps()
{
    // Stops before anything changes if the host's save question is declined; the page is closed
    // only after the blank document has been set up.
    if (!FHost.AskToSaveChangesStep()) return false;
    FHost.ResetToBlankDocument();
    FHost.SetBlankDocumentSettings();
    CloseStartPage();
    FHost.initialiseAllignmentControls();
    FHost.BuildObjectLibrary();
    return true;
}

void TfrmHomePage::btnBlankLogoCanvasBigClick()
{
    if (Busy()) return;
    btnBlankLogoCanvasBig->setChecked(true);
    SetTitle("Create a New Logo");
    // Output commands are enabled only when the blank document was actually made.
    if (BlankDocumentSteps()) FHost.EnableOutputCommands();
}

void TfrmHomePage::btnUpdateLogoContentClick()
{
    if (Busy()) return;
    // Both kinds are updated, templates first, each as an operation of its own.
    if (FEnv.IsInternetConnected && FEnv.IsInternetConnected()) {
        UpdateContentCategories(TContentKind::ckTemplates);
        UpdateContentCategories(TContentKind::ckObjects);
    } else {
        ShowNotConnected();
    }
}

void TfrmHomePage::AdvGbOpenClick()
{
    if (Busy() || !FEnv.OpenFileDialog) return;
    const std::optional<std::string> file = FEnv.OpenFileDialog(
        std::string(kProductName) + " Files (*.mkw)|*.mkw", kProductName, FEnv.ProjectsFolder);
    if (!file) return;
    // The save question comes after a file was chosen, so cancelling the file dialog changes
    // nothing.
    if (!FHost.AskToSaveChangesStep()) return;
    TPageCursor cursor;
    CloseStartPage();
    // A failed open is only logged; the page is already closed, and output commands are enabled
    // either way.
    Guarded("opening a file", [&] { FHost.OpenDocument(*file, false); });
    FHost.EnableOutputCommands();
}

void TfrmHomePage::AdvGlowButton3Click()
{
    if (Busy()) return;
    // The Cancel button closes the page and builds the object library; reject takes this same
    // path.
    CloseStartPage();
    FHost.BuildObjectLibrary();
    FHost.EnableOutputCommands();
}

void TfrmHomePage::LvTemplateViewDblClick()
{
    if (Busy()) return;
    const int index = LvTemplateView->currentRow();
    // The row indexes FTemplateFiles, which holds the files in list order; a row outside it is
    // ignored.
    if (index < 0 || index >= static_cast<int>(FTemplateFiles.size())) return;
    const std::string category = CurrentCategory(*AdvHomeTemplatePack);
    if (!IsSafeContentName(category)) return;
    const TContentDownloader library(nullptr, FEnv.ContentFolder);
    const std::string folder = library.ItemFolder(TContentKind::ckTemplates, category);
    const std::string name = FTemplateFiles[index];
    // The template is named like the listed file but with .mkt, in the item folder: "Rose.png"
    // gives "<item folder>/Rose.mkt".
    const std::string path = (fs::path(folder) / name).replace_extension(".mkt").string();
    std::error_code ignored;
    // A template that is not on disk is fetched first when online. The steps below follow either
    // way.
    if (!fs::exists(path, ignored)) {
        if (FEnv.IsInternetConnected && FEnv.IsInternetConnected())
            DownloadContentItem(TContentKind::ckTemplates);
        else
            ShowNotConnected();
    }
    CloseStartPage();
    FHost.EnableOutputCommands();
    Guarded("opening a template",
            [&] { FHost.ShowTemplatePreview(folder + "/" + name, folder + "/TB_" + name); });
    FHost.initialiseAllignmentControls();
    FHost.ZoomToPage();
}

void TfrmHomePage::LvObjectsViewDblClick()
{
    if (Busy()) return;
    const QListWidgetItem* item = LvObjectsView->currentItem();
    if (!item) return;
    const std::string category = CurrentCategory(*AdvObjectList);
    if (!IsSafeContentName(category)) return;
    const std::string caption = item->text().toStdString();
    const TContentDownloader library(nullptr, FEnv.ContentFolder);
    // The object file is <item folder>/<caption>.png, where the caption is the thumbnail's name
    // without "TB_" and without its extension.
    const std::string path = library.ItemFolder(TContentKind::ckObjects, category) + "/" + caption + ".png";
    std::error_code ignored;
    if (!fs::exists(path, ignored)) {
        if (FEnv.IsInternetConnected && FEnv.IsInternetConnected())
            DownloadContentItem(TContentKind::ckObjects);
        else
            ShowNotConnected();
    }
    // An object still missing after the download attempt ends the handler here, and the page stays
    // open.
    if (!fs::exists(path, ignored)) return;
    if (BlankDocumentSteps()) Guarded("inserting an object", [&] { FHost.InsertObject(path); });
}

void TfrmHomePage::AdvSGMyProjectsDblClick(int row)
{
    if (Busy() || row < 1) return;
    // A row counts only when it holds a recent file and is shown. FillProjectsGrid hides rows
    // without a preview by giving them height 0, so Enter on such a row opens nothing.
    const bool visible = !FRecentFiles.empty() && row - 1 < static_cast<int>(FRecentFiles.size()) &&
                         AdvSGMyProjects->rowHeight(row) >= 1;
    if (visible && !FHost.AskToSaveChangesStep()) return;
    // The page closes for any row from 1 on, including one that opens nothing.
    CloseStartPage();
    FHost.initialiseAllignmentControls();
    if (visible) Guarded("opening a project", [&] { FHost.OpenDocument(FRecentFiles[row - 1], false); });
}

void TfrmHomePage::CategoryMenuClick(TContentKind kind)
{
    if (Busy()) return;
    if (FEnv.IsInternetConnected && FEnv.IsInternetConnected())
        DownloadCategoryPack(kind);
    else
        ShowNotConnected();
}

void TfrmHomePage::ItemMenuClick(TContentKind kind)
{
    if (Busy()) return;
    if (FEnv.IsInternetConnected && FEnv.IsInternetConnected())
        DownloadContentItem(kind);
    else
        ShowNotConnected();
}

QMenu* TfrmHomePage::PopupFor(QWidget& control, const QPoint&)
{
    if (Busy()) return nullptr;
    // A category menu needs a non-empty current cell; an item menu needs a current item.
    if (&control == AdvHomeTemplatePack)
        return TrimmedCell(*AdvHomeTemplatePack, AdvHomeTemplatePack->currentRow()).isEmpty()
                   ? nullptr
                   : PopupMenuTemplateCategory;
    if (&control == AdvObjectList)
        return TrimmedCell(*AdvObjectList, AdvObjectList->currentRow()).isEmpty() ? nullptr
                                                                                  : PopupMenuObjects;
    if (&control == LvTemplateView) return LvTemplateView->currentItem() ? PopupMenuTemplate : nullptr;
    if (&control == LvObjectsView) return LvObjectsView->currentItem() ? PopupMenuobject : nullptr;
    return nullptr;
}

bool TfrmHomePage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // For mouse presses, watched is the viewport, so its parent is the grid or list that
        // PopupFor compares with. A shown menu consumes the press.
        auto* viewport = qobject_cast<QWidget*>(watched);
        QWidget* control = viewport ? viewport->parentWidget() : nullptr;
        if (control) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (QMenu* menu = PopupFor(*control, mouse->position().toPoint())) {
                menu->popup(mouse->globalPosition().toPoint());
                return true;
            }
        }
    } else if (event->type() == QEvent::KeyPress && !Busy()) {
        // Enter in a list does what a double-click does.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Returns true so that the list does not handle the key as well.
            if (watched == LvTemplateView) return LvTemplateViewDblClick(), true;
            if (watched == LvObjectsView) return LvObjectsViewDblClick(), true;
            if (watched == AdvSGMyProjects)
                return AdvSGMyProjectsDblClick(AdvSGMyProjects->currentRow()), true;
        }
    } else if (event->type() == QEvent::KeyRelease && !Busy()) {
        // Every key release in a category grid refills the list, so moving between rows with the
        // arrows updates it. Only the object grid also switches the view.
        if (watched == AdvHomeTemplatePack) {
            RefillTemplates();
        } else if (watched == AdvObjectList) {
            btnObjectsBigClick();
            RefillObjects();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Content operations -----------------------------------------------------------------------------------

void TfrmHomePage::UpdateContentCategories(TContentKind kind)
{
    // Started() is false while another operation runs, and returning then changes nothing.
    TContentOperation operation;
    if (!operation.Started()) return;
    Guarded("updating the content", [&] {
        TPageCursor cursor;
        const bool templates = kind == TContentKind::ckTemplates;
        // The matching view is shown first, so the grid being extended is the one on screen.
        templates ? btnTemplatesBigClick() : btnObjectsBigClick();
        TWaitFrame frame(*this, 775, kLoadingContentMessage);
        // Returns through End, so a failed connect leaves its failure window up.
        if (!frame.Connect()) return frame.End();
        TContentDownloader downloader(ContentStore, FEnv.ContentFolder);
        frame.Attach(downloader);
        TSizeTable sizes;
        // A failed listing ends the operation with the grid unchanged.
        if (!downloader.ListContentKeys(kind, sizes)) return frame.End();

        QTableWidget& grid = templates ? *AdvHomeTemplatePack : *AdvObjectList;
        std::vector<std::string> captions;
        // The current captions, size suffixes included, are what NewContentCategories compares
        // with.
        for (int r = 1; r < grid.rowCount(); ++r) captions.push_back(TrimmedCell(grid, r).toStdString());
        for (const std::string& category : NewContentCategories(sizes, kind, captions)) {
            frame.Pump();
            int row = 1;
            // An empty grid's blank row 1 is reused; otherwise a row is appended, so with
            // categories in rows 1-3 the new one goes to row 4.
            if (!GridEmpty(grid)) {
                row = grid.rowCount();
                grid.setRowCount(row + 1);
            }
            // The green dot marks the row as added by this update. Its thumbnails are downloaded
            // at once.
            auto* cell = new QTableWidgetItem(NewCategoryIcon(),
                                              Q(category + categorySizeSuffix(sizes, category, kind)));
            grid.setItem(row, 0, cell);
            downloader.DownloadThumbnailPack(kind, category);
        }

        // Every row shows its size, the rows sorted; the lists follow row 1.
        const auto sortRows = [](QTableWidget& sorted) {
            std::vector<QTableWidgetItem*> items;
            // takeItem empties each cell, so setItem can put the items back without deleting one
            // another. Rows with no item sort first as empty text.
            for (int r = 1; r < sorted.rowCount(); ++r) items.push_back(sorted.takeItem(r, 0));
            std::stable_sort(items.begin(), items.end(), [](QTableWidgetItem* a, QTableWidgetItem* b) {
                const QString ta = a ? a->text() : QString(), tb = b ? b->text() : QString();
                return QString::compare(ta, tb, Qt::CaseInsensitive) < 0;
            });
            for (int r = 1; r < sorted.rowCount(); ++r) sorted.setItem(r, 0, items[r - 1]);
            sorted.setCurrentCell(1, 0);
        };
        for (int r = 1; r < grid.rowCount(); ++r) {
            QTableWidgetItem* cell = grid.item(r, 0);
            if (!cell || cell->text().trimmed().isEmpty()) continue;
            // Any old suffix is stripped before the fresh one is added, so repeated updates never
            // stack suffixes.
            const std::string name = StripSizeSuffix(cell->text().toStdString());
            cell->setText(Q(name + categorySizeSuffix(sizes, name, kind)));
        }
        // The object grid is sorted and its list refilled after an update of either kind; the
        // template grid only after a template update.
        if (templates) {
            sortRows(*AdvHomeTemplatePack);
            RefillTemplates();
        }
        sortRows(*AdvObjectList);
        RefillObjects();
        frame.End();
    });
}

void TfrmHomePage::DownloadCategoryPack(TContentKind kind)
{
    TContentOperation operation;
    if (!operation.Started()) return;
    Guarded("downloading a category", [&] {
        TPageCursor cursor;
        TWaitFrame frame(*this, 775, kLoadingContentMessage);
        if (!frame.Connect()) return frame.End();
        TContentDownloader downloader(ContentStore, FEnv.ContentFolder);
        frame.Attach(downloader);
        const bool templates = kind == TContentKind::ckTemplates;
        // The category is read after connecting, so it is the row that is current at that moment.
        const std::string category = CurrentCategory(templates ? *AdvHomeTemplatePack : *AdvObjectList);
        frame.Message(kDownloadingCategoryMessage + category);
        if (IsSafeContentName(category))
            downloader.DownloadCategoryPack(kind, category);
        else
            frame.Failure(kDownloadFailedMessage, 750);
        // The view is shown and the list refilled even after a failure, so the downloaded colours
        // match what is on disk.
        templates ? btnTemplatesBigClick() : btnObjectsBigClick();
        templates ? RefillTemplates() : RefillObjects();
        frame.End();
    });
}

void TfrmHomePage::DownloadContentItem(TContentKind kind)
{
    TContentOperation operation;
    if (!operation.Started()) return;
    Guarded("downloading an item", [&] {
        TPageCursor cursor;
        TWaitFrame frame(*this, 440, kFileDownloadingMessage);
        const bool templates = kind == TContentKind::ckTemplates;
        QListWidget& list = templates ? *LvTemplateView : *LvObjectsView;
        QListWidgetItem* item = list.currentItem();
        // With no current item the frame ends without connecting.
        if (!item) return frame.End();
        const std::string name = item->text().toStdString();
        if (!frame.Connect()) return frame.End();
        TContentDownloader downloader(ContentStore, FEnv.ContentFolder);
        frame.Attach(downloader);
        const std::string category = CurrentCategory(templates ? *AdvHomeTemplatePack : *AdvObjectList);
        frame.Message(kFileDownloadingMessage);
        if (!IsSafeContentName(category)) {
            frame.Failure(kDownloadFailedMessage, 750);
            return frame.End();
        }
        const bool present = downloader.DownloadContentItem(kind, category, name);
        // The colour is changed only if the list's current item is still this one after the
        // download, during which messages were pumped.
        if (QListWidgetItem* still = list.currentItem(); still == item) SetDownloaded(*item, present);
        // Both lists are repainted, so the new colour shows whichever view is in front.
        LvTemplateView->viewport()->update();
        LvObjectsView->viewport()->update();
        frame.Pump();
        frame.End();
    });
}

// ---- Showing, activating and closing ------------------------------------------------------------------

void TfrmHomePage::FormActivate()
{
    // Runs once per show: showEvent sets the flag, and the first call clears it.
    if (FFirstActivation) {
        FFirstActivation = false;
        FHost.EnableOutputCommands();
        Guarded("the first activation", [this] {
            // When HasPreviousContent finds older content, it is migrated and the grids are
            // rebuilt before the emptiness check below.
            if (HasPreviousContent(FEnv.ProgramFolder, FEnv.ContentFolder)) {
                if (FEnv.ShowInformation)
                    FEnv.ShowInformation(
                        "This version of Sigilcraft has detected that you have Templates and Objects from a "
                        "previous version\nWe will now update the previously installed Templates and Object "
                        "so "
                        "that they can be used with the newer version of Sigilcraft.\nThis may take a few "
                        "minutes, please be patient while we finish the upgrade process.");
                if (FEnv.MigratePreviousContent) FEnv.MigratePreviousContent();
                FillCategoryGrids();
            }
            const bool noTemplates = GridEmpty(*AdvHomeTemplatePack);
            const bool noObjects = GridEmpty(*AdvObjectList);
            // A grid still empty after that triggers an update of just that kind, provided the
            // computer is online.
            if (noTemplates || noObjects) {
                if (FEnv.IsInternetConnected && FEnv.IsInternetConnected()) {
                    if (noTemplates) UpdateContentCategories(TContentKind::ckTemplates);
                    if (noObjects) UpdateContentCategories(TContentKind::ckObjects);
                } else {
                    ShowNotConnected();
                }
            }
        });
    }
    // Runs on every activation, not only the first: the category grids are repainted.
    AdvHomeTemplatePack->viewport()->update();
    AdvObjectList->viewport()->update();
}

void TfrmHomePage::showEvent(QShowEvent* event)
{
    // The caption is set again on every show.
    setWindowTitle(kProductName);
    FFirstActivation = true;
    QDialog::showEvent(event);
    // A window manager may never activate the page (a bare X server has none): the first activation's work
    // comes once the page is on screen either way.
    QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TfrmHomePage::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The grids are repainted whenever the page becomes the active window, except while an
    // operation runs.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !Busy()) {
        AdvHomeTemplatePack->viewport()->update();
        AdvObjectList->viewport()->update();
    }
}

void TfrmHomePage::closeEvent(QCloseEvent* event)
{
    // The page is never closed under its own download.
    if (Busy()) {
        // Ignoring the event keeps the page open while an operation still uses its grids and
        // lists.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmHomePage::done(int result)
{
    // Every way of ending the dialog through done is refused while an operation runs;
    // CloseStartPage calls the base class directly.
    if (Busy()) return;
    QDialog::done(result);
}

void TfrmHomePage::reject()
{
    // Esc and QDialog's close handling end the page the way the Cancel button does, building the
    // object library too.
    if (Busy()) return;
    AdvGlowButton3Click();
}
