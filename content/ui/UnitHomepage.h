#pragma once
// The start page: a blank canvas, the recent projects, any project file, and the template and object library
// by category, with the downloads that fill the library from the content store. It reaches the editor only
// through THomePageHost and the world only through THomePageEnvironment, so tests script both.

#include <QAction>
#include <QButtonGroup>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/ContentDownloads.h"
#include "content/HomePageHost.h"

class TLazyIcons;

class QHBoxLayout;
class QVBoxLayout;

class TMessagePump;

struct THomePageEnvironment {
    std::string ContentFolder;
    std::string ProgramFolder;
    std::string ProjectsFolder;
    // Whether the machine is on line; the operations ask the store itself again.
    std::function<bool()> IsInternetConnected;
    // Makes ContentStore anew and probes it (ConnectContentStore).
    std::function<bool()> ConnectStore;
    // An information box with an OK button.
    std::function<void(const std::string& text)> ShowInformation;
    // The chosen file, or nothing when the user cancels; filter is "description|patterns".
    std::function<std::optional<std::string>(const std::string& filter, const std::string& title,
                                             const std::string& folder)>
        OpenFileDialog;
    std::function<bool(const std::string& url)> OpenUrl;
    // The product's web site, which the Resources button opens.
    std::string WebSite;
    // Every value "1".."mrucount" of the recent files, empty ones included.
    std::function<std::vector<THomePageRecent>()> RecentProjects;
    // Copies an earlier version's content under its wait window.
    std::function<void()> MigratePreviousContent;
    TMessagePump* Pump = nullptr;
    // How long the last message of a content operation stays to be read.
    int FinalMessageMs = 3000;
};

// Every showing of the start page, closed with the way the user left it.
class TfrmHomePage : public QDialog {
public:
    TfrmHomePage(THomePageHost& host, THomePageEnvironment environment, QWidget* parent = nullptr);
    ~TfrmHomePage() override;

    // ---- Controls, by the names the window's handlers use
    QToolButton* btnUpdateLogoContent;
    QToolButton* btnDownloadContent;
    QStackedWidget* PagerCategories;
    QTabBar* PagerCategoriesTabs;
    QTableWidget* AdvHomeTemplatePack;
    QTableWidget* AdvObjectList;
    QToolButton* btnMyLogoProjectsBig;
    QToolButton* btnResourceBig;
    QToolButton* btnBlankLogoCanvasBig;
    QToolButton* btnTemplatesBig;
    QToolButton* btnObjectsBig;
    QButtonGroup* BigButtons;
    QLabel* lblDesc1;
    QStackedWidget* ToolBarPager;
    QTabBar* ToolBarPagerTabs;
    QListWidget* LvTemplateView;
    QListWidget* LvObjectsView;
    QTableWidget* AdvSGMyProjects;
    QToolButton* AdvGbOpen;
    QToolButton* AdvGlowButton3;
    QMenu* PopupMenuTemplateCategory;
    QAction* mnuDownloadTemplateCategory;
    QMenu* PopupMenuObjects;
    QAction* Downloadobjectsfromserver1;
    QMenu* PopupMenuTemplate;
    QAction* mnuDownloadTemplate;
    QMenu* PopupMenuobject;
    QAction* MenuItem1;

    // The pictures of the two lists, index-aligned with their entries. A long list shows its first icons at
    // once and gets the rest decoded a few at a time between events; a blank square stands for an icon not
    // yet decoded.
    std::vector<QImage> ilTemplates;
    std::vector<QImage> ilObjects;
    // The thumbnail files of the lists, in list order; the recent project paths, row r showing entry r - 1.
    std::vector<std::string> FTemplateFiles;
    std::vector<std::string> FObjectThumbnailFiles;
    std::vector<std::string> FRecentFiles;

    // The view to show first.
    void OpenOn(TStartPageView view);

    // ---- List fills: the thumbnail files of the grid's current category, shown in the list.
    std::vector<std::string> FillTemplateList(QTableWidget& grid, QListWidget& list,
                                              std::vector<QImage>& images, const std::string& contentRoot);
    std::vector<std::string> FillObjectList(QTableWidget& grid, QListWidget& list, const std::string& prefix,
                                            const std::string& contentRoot, std::vector<QImage>& images);
    void FillProjectsGrid();
    void FillCategoryGrids();

    // ---- Content operations (each refused while another one runs)
    void UpdateContentCategories(TContentKind kind);
    void DownloadCategoryPack(TContentKind kind);
    void DownloadContentItem(TContentKind kind);

    // ---- Handlers
    void FormActivate();
    void btnMyLogoProjectsBigClick();
    void btnTemplatesBigClick();
    void btnObjectsBigClick();
    void btnResourceBigClick();
    void btnBlankLogoCanvasBigClick();
    void btnUpdateLogoContentClick();
    void AdvGbOpenClick();
    void AdvGlowButton3Click();
    void LvTemplateViewDblClick();
    void LvObjectsViewDblClick();
    void AdvSGMyProjectsDblClick(int row);
    void CategoryMenuClick(TContentKind kind);
    void ItemMenuClick(TContentKind kind);
    // A right-button press on a grid or list at pos (its viewport's coordinates); returns the menu it opens.
    QMenu* PopupFor(QWidget& control, const QPoint& pos);

    // Whether a grid is empty: two rows, row 1 blank.
    static bool GridEmpty(const QTableWidget& grid);
    // The category the grid's current cell names.
    static std::string CurrentCategory(const QTableWidget& grid);
    // The rich text of a recent project's description cell.
    static QString ProjectDescription(const std::string& path, const std::string& date);

    void done(int result) override;
    // Esc and the window's close box leave as Cancel does.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The constructor's parts: the big buttons, the category column, the views, the ways out, the pop-up
    // menus and the wiring of every control.
    QHBoxLayout* BuildBigButtons();
    QWidget* BuildCategoryColumn();
    QVBoxLayout* BuildViews();
    QHBoxLayout* BuildWaysOut();
    void BuildMenus();
    void Connect();
    class TWaitFrame;
    void SetTitle(const char* title);
    void ShowNotConnected();
    bool BlankDocumentSteps();
    void CloseStartPage();
    void RefillCategoryGrid(QTableWidget& grid, TContentKind kind, const QString& header);
    void RefillTemplates();
    void RefillObjects();
    bool Busy() const;
    TMessagePump& Pump() const;

    THomePageHost& FHost;
    THomePageEnvironment FEnv;
    bool FFirstActivation = false;
    TLazyIcons* FIcons;  // the icons of both lists, decoded a few at a time
};
