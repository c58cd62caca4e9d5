// What a person sees of the ribbon and the docks follows what they do in the real main window (offscreen),
// and never moves under a click aimed a moment before: the page they chose stays while they select shapes or
// run its commands, the Color page reached by a click on the canvas shows what its tab shows, a dock a
// button asks for comes to the front, and the ribbon keeps one height whatever is selected. Real clicks
// and keys on the real widgets throughout.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../TestHome.h"
#include "EditorFakes.h"
#include "KeyDriving.h"
#include "PanelStandIns.h"
#include "Screenshots.h"
#include "WindowDriving.h"
#include "WindowFixture.h"
#include "editor/commands/EffectCommands.h"
#include "editor/commands/PageCommands.h"
#include "editor/commands/PanelNames.h"
#include "editor/commands/TextCommands.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/unitLib.h"
#include "editor/models/ObjectLibrary.h"
#include "editor/panels/Ribbon.h"
#include "editor/unitMain.h"
#include "engine/RsRuler.h"
#include "engine/dtpDocument.h"
#include "engine/dtpEffectShape.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/shapes/dtpPolygonText.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"
#include "engine/widgets/RsRulerWidgets.h"
#include "platform/GlyphOutlines.h"

namespace {

using N = std::string_view;

enum TPage { kHome = 0, kColor = 1, kCanvas = 2 };

class RibbonFollowsWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SetGlyphFontConfigFile(SC_FIXTURES "/fonts/fonts.conf"); }
    static void TearDownTestSuite() { SetGlyphFontConfigFile(""); }

    void SetUp() override
    {
        ProjectsFolder = (Home.Root() / "Projects").string();
        Window = NewMainWindow(Services);
        Window->resize(1366, 760);
        ASSERT_TRUE(ShowMainWindow(*Window, Services, TShownAs::Active));
    }
    void TearDown() override
    {
        keys::CloseLeftoverDialogs("at the end");
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
        Window.reset();
        ProjectsFolder.clear();
    }

    TdtpDocument& Document() { return Window->FDocument(); }
    TDocumentView& View() { return *Window->DocumentFrame()->View(); }
    QWidget& Canvas() { return *View().viewport(); }
    template <class T = QWidget>
    T& Named(N name)
    {
        return Control<T>(*Window, name);
    }
    TRibbonPager& Pager() { return Named<TRibbonPager>(frames::AdvToolBarPager); }
    int Page() { return Pager().CurrentPage(); }

    void ClickTab(int page)
    {
        QTabBar& tabs = *Pager().Tabs();
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(page).center());
    }
    void Click(QWidget& button) { QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center()); }
    void Click(N name)
    {
        auto& button = Named<QAbstractButton>(name);
        ASSERT_TRUE(button.isVisible()) << name << " is not shown";
        Click(button);
    }
    // Where a point of the current page (mm) shows on the canvas.
    QPoint OnCanvas(float x, float y)
    {
        const TdtpPage& page = *Document().CurrentPage();
        const TFloatPoint p = Document().DocToClient({page.DocLeft() + x, page.DocTop() + y});
        return {static_cast<int>(std::lround(p.X)), static_cast<int>(std::lround(p.Y))};
    }
    void ClickCanvas(QPoint at)
    {
        QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    // A shape on the page, with its effect stack, nothing selected.
    template <class T>
    T& Add(float left, float top, float width, float height)
    {
        auto owned = std::make_unique<T>();
        T& shape = *owned;
        GiveEffectStack(shape);
        Document().AddShape(std::move(owned));
        shape.SetDocBounds(left, top, width, height);
        Document().ClearSelection();
        QApplication::processEvents();
        return shape;
    }
    // A group of two rectangles, nothing selected.
    void AddGroup(float left, float top)
    {
        auto group = std::make_unique<TdtpGroupShape>();
        for (int i = 0; i < 2; ++i) {
            auto part = std::make_unique<TdtpRectangleShape>();
            part->SetDocBounds(12.0f * i, 0, 10, 10);  // in the group's own frame
            group->AddShape(std::move(part));
        }
        TdtpGroupShape& placed = *group;
        GiveEffectStack(placed);
        Document().AddShape(std::move(group));
        placed.SetDocBounds(left, top, 22, 10);
        Document().ClearSelection();
        QApplication::processEvents();
    }
    // The names of the bars the page shows now.
    std::set<std::string> BarsShown(int page)
    {
        static constexpr N kPages[] = {frames::AdvToolBarPage1, frames::AdvToolBarPage2,
                                       frames::AdvToolBarPage3};
        std::set<std::string> shown;
        for (TRibbonToolBar* bar : Named(kPages[page]).findChildren<TRibbonToolBar*>())
            if (!bar->isHidden()) shown.insert(bar->objectName().toStdString());
        return shown;
    }
    // Chooses an item of the menu a click on the button opens, by keys: Down until it is active, then Enter.
    void ChooseFromMenu(QToolButton& button, N item)
    {
        QTimer::singleShot(0, [item] {
            QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; });
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) return;
            for (int step = 0; step < 30; ++step) {
                QTest::keyClick(menu, Qt::Key_Down);
                if (menu->activeAction() && menu->activeAction()->objectName().toStdString() == item) break;
            }
            QTest::keyClick(menu, Qt::Key_Return);
        });
        Click(button);
        QApplication::processEvents();
    }
    // Where the canvas stands in the window.
    QPoint CanvasAt() { return Canvas().mapTo(Window.get(), QPoint(0, 0)); }

    TTestHome Home;
    TFakeServices Services;
    std::unique_ptr<TfrmMain> Window;
};

}  // namespace

// At start the Color page has not been shown yet: reached by a click on the empty canvas, it shows the bars
// its tab shows, not every effect bar.
TEST_F(RibbonFollowsWindowTest, TheColorPageReachedByAClickOnTheCanvasShowsWhatItsTabShows)
{
    ASSERT_EQ(Page(), kHome);
    ClickCanvas(OnCanvas(100, 100));
    ASSERT_EQ(Page(), kColor);
    const std::set<std::string> byClick = BarsShown(kColor);
    ClickTab(kHome);
    ClickTab(kColor);
    EXPECT_EQ(byClick, BarsShown(kColor));
    EXPECT_EQ(byClick.count(std::string(frames::AdvToolBarEmbossTool)), 0u);
}

// A shape picked while the Color page shows leaves it there, its Effects button still at hand.
TEST_F(RibbonFollowsWindowTest, PickingAShapeOnTheColorPageStaysThere)
{
    Add<TdtpStarShape>(20, 20, 40, 30);
    ClickTab(kColor);
    auto& effects = Named<QToolButton>(ctl::AdvGMbChooseEffect);
    ClickCanvas(OnCanvas(40, 35));
    ASSERT_EQ(Document().SelectedCount(), 1);
    EXPECT_EQ(Page(), kColor);
    EXPECT_TRUE(effects.isVisible());
}

// New, Next and Paste, the next click always on the Canvas page's own button: New with a shape selected
// leaves the person on the Canvas page.
TEST_F(RibbonFollowsWindowTest, NewNextAndPasteLeaveThePersonOnTheCanvasPage)
{
    Add<TdtpStarShape>(20, 20, 40, 30);
    ClickCanvas(OnCanvas(40, 35));
    ASSERT_EQ(Document().SelectedCount(), 1);
    View().setFocus();
    QTest::keyClick(&View(), Qt::Key_C, Qt::ControlModifier);
    ClickTab(kCanvas);
    for (int added = 1; added <= 3; ++added) {
        Click(ctl::AdvGBtnNew);
        EXPECT_EQ(Page(), kCanvas) << "after New " << added;
        Click(ctl::AdvGBtnNext);
        EXPECT_EQ(Page(), kCanvas) << "after Next " << added;
        View().setFocus();
        QTest::keyClick(&View(), Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(Page(), kCanvas) << "after Paste " << added;
    }
    EXPECT_EQ(Document().PageCount(), 4);
}

// The Object and Taglines buttons bring their docks to the front of the tabs they share; Canvas > New brings
// the page list's.
TEST_F(RibbonFollowsWindowTest, TheButtonsForADockBringItsTabToTheFront)
{
    auto& pages = Named<QDockWidget>(frames::dockpanelLeft1);
    auto& objects = Named<QDockWidget>(frames::DockpanelLeft2);
    auto& taglines = Named<QDockWidget>(frames::DockPanelLeft3);
    ASSERT_TRUE(pages.isVisible());

    Click(ctl::AdvGlowButtonObject);
    EXPECT_TRUE(objects.isVisible());

    Services.ExpectedPrompts.push_back({"", mtInformation, mrOk});
    Click(ctl::GMBtnTagline);
    EXPECT_TRUE(taglines.isVisible());

    ClickTab(kCanvas);
    Click(ctl::AdvGBtnNew);
    EXPECT_TRUE(pages.isVisible());
}

// A group's tools are taller than a shape's: the ribbon keeps one height, so the canvas stays where it was.
TEST_F(RibbonFollowsWindowTest, TheCanvasStaysWhereItIsWhenTheSelectionChangesKind)
{
    Add<TdtpStarShape>(10, 10, 30, 30);
    AddGroup(60, 20);
    const QPoint before = CanvasAt();
    const int ribbonHeight = Named(frames::RibbonArea).height();
    ClickCanvas(OnCanvas(25, 25));
    ASSERT_EQ(Document().SelectedCount(), 1);
    ASSERT_TRUE(Named(frames::AdvFormatShape).isVisible());
    EXPECT_EQ(CanvasAt(), before) << "a star selected";
    ClickCanvas(OnCanvas(65, 25));
    ASSERT_TRUE(Named(frames::AdvFormatObject).isVisible());
    EXPECT_EQ(CanvasAt(), before) << "a group selected";
    EXPECT_EQ(Named(frames::RibbonArea).height(), ribbonHeight);
    static const std::filesystem::path folder = shots::FreshFolder("ribbon-follows");
    Window->grab().save(QString::fromStdString((folder / "group-selected.png").string()));
    ClickCanvas(OnCanvas(25, 25));
    EXPECT_EQ(CanvasAt(), before) << "the star again";
    Window->grab().save(QString::fromStdString((folder / "star-selected.png").string()));
}

// ---- The rulers ----

// The rulers set to millimetres by clicks on their corner are in millimetres again when the saved project
// opens; a project saved in inches opens in inches.
TEST_F(RibbonFollowsWindowTest, AProjectOpensWithTheRulersUnitItWasSavedWith)
{
    auto& corner = Named<TRsRulerCorner>(frames::rsrCorner);
    const auto saveAndOpen = [&](const std::string& name) {
        Services.SaveAnswer = TSaveDialogResult{ProjectsFolder, "", name, 0};
        View().setFocus();
        QTest::keyClick(&View(), Qt::Key_F12);
        const std::string saved = Window->State().CurrentFileName;
        EXPECT_FALSE(saved.empty()) << name << " was not saved";
        for (int click = 0; click < 3; ++click) Click(corner);
        Services.OpenFileAnswer = saved;
        QTest::keyClick(&View(), Qt::Key_O, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(Window->State().CurrentFileName, saved);
    };
    ASSERT_EQ(corner.Units(), ruInch);
    saveAndOpen("Inches");
    EXPECT_EQ(corner.Units(), ruInch);
    EXPECT_EQ(Named<TRsRuler>(frames::rsrTop).Units(), ruInch);

    Click(corner);
    Click(corner);
    ASSERT_EQ(corner.Units(), ruMilli);
    saveAndOpen("Millimetres");
    EXPECT_EQ(corner.Units(), ruMilli);
    EXPECT_EQ(Named<TRsRuler>(frames::rsrLeft).Units(), ruMilli);
    EXPECT_EQ(Document().RulerUnits(), ruMilli);
}
