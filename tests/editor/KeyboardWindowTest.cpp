// The main window used from the keyboard alone, on the offscreen platform: Tab from the page tabs goes
// round the ribbon's Shapes, Text and Shape Tools controls and back; Esc closes the Tips window and a
// floating dock.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../TestHome.h"
#include "ControlFit.h"
#include "EditorFakes.h"
#include "EditorTestApp.h"
#include "KeyDriving.h"
#include "PanelStandIns.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/HelpCommands.h"
#include "editor/commands/PageCommands.h"
#include "editor/frame/Publisher.h"
#include "editor/frame/unitLib.h"
#include "editor/dialogs/unitAboutUs.h"
#include "editor/dialogs/unitCanvasSetup.h"
#include "editor/dialogs/unitGeneralSetup.h"
#include "editor/dialogs/unitNew.h"
#include "editor/dialogs/unitPreferencePanel.h"
#include "editor/dialogs/unitSave.h"
#include "editor/panels/Ribbon.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"

namespace {

// The widget that has the keyboard focus now; the Tab walk compares it with where it started to
// notice that it has come back round.
QWidget* FocusedControl()
{
    return QApplication::focusWidget();
}

// Each test gets a fresh main window over fake services and its own home folder; SetUp returns
// only once the window is active and the start page has run, so keys reach the window and no start
// page comes up partway through a test.
class KeyboardWindowTest : public ::testing::Test {
public:
    void SetUp() override
    {
        TestApplication();
        InitializeUnits();
        // ProjectsFolder is set to a folder under this test's home and cleared in TearDown, so no
        // test sees another test's folder.
        ProjectsFolder = (Home.Root() / "Projects").string();
        Window = std::make_unique<TfrmMain>(Services, std::vector<std::string>{});
        Window->resize(1366, 760);
        Window->show();
        // QTest keys go to the active window, so without this wait the first key could reach
        // nothing; the assert fails if activation times out.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        // StartPageRuns is counted by the fake services; waiting until it is exactly 1 means the
        // start page has run once before any step of the test.
        ASSERT_TRUE(QTest::qWaitFor([this] { return Services.StartPageRuns == 1; }));
    }
    void TearDown() override
    {
        // A scripted prompt still in the list means the window never asked what the test expected
        // it to ask.
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
        // The window is destroyed here, while Services and Home still exist; left to the members'
        // own destruction order it would go only after TearDown.
        Window.reset();
        ProjectsFolder.clear();
    }

    template <class T = QWidget>
    T& Named(std::string_view name)
    {
        // findChild searches all descendants by object name; a missing control throws with its
        // name, which the test reports as a failure, instead of handing back a null reference.
        T* found = Window->findChild<T*>(QString::fromLatin1(name.data(), qsizetype(name.size())));
        if (found == nullptr) throw std::logic_error("no control " + std::string(name));
        return *found;
    }
    TRibbonPager& Pager() { return Named<TRibbonPager>(frames::AdvToolBarPager); }
    void ClickTab(int page)
    {
        QTabBar& tabs = *Pager().Tabs();
        // Page is the tab's index; the click lands in the middle of that tab's rectangle.
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(page).center());
    }
    void Click(std::string_view name)
    {
        auto& button = Named<QAbstractButton>(name);
        // An ASSERT inside a void helper ends only this helper, not the test that called it.
        ASSERT_TRUE(button.isVisible()) << name;
        QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    }
    // The ribbon's Help button, which has the help menu.
    QToolButton& HelpButton()
    {
        // The Help button has no name of its own to look up: it is the one tool button whose menu
        // is the named help menu, and the search throws if none matches.
        auto& menu = Named<QMenu>(frames::AdvPreviewHelpMenu);
        for (QToolButton* button : Window->findChildren<QToolButton*>())
            if (button->menu() == &menu) return *button;
        throw std::logic_error("no Help button");
    }

    // The help menu, opened by a click on the Help button, is used by keys: Up until the item is active,
    // then Enter.
    void ChooseFromHelpMenu(std::string_view item)
    {
        // Queued before the click, so it runs from the event loop once the click has been sent; it
        // waits up to the default timeout for a popup and gives up at the null check if none is
        // active.
        QTimer::singleShot(0, [item] {
            QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; });
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) return;
            // Up to 30 presses of Up, stopping as soon as the active action's object name equals
            // the item; if none matches, Return still goes to whatever is active then.
            for (int step = 0; step < 30; ++step) {
                QTest::keyClick(menu, Qt::Key_Up);
                if (menu->activeAction() && menu->activeAction()->objectName().toStdString() == item) break;
            }
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QToolButton& help = HelpButton();
        QTest::mouseClick(&help, Qt::LeftButton, {}, help.rect().center());
    }

    TTestHome Home;
    TFakeServices Services;
    std::unique_ptr<TfrmMain> Window;
};

}  // namespace

// The tips window takes the keys as it opens: the person's Esc goes to whatever has the focus, no click
// first.
TEST_F(KeyboardWindowTest, EscClosesTheTipsWindow)
{
    ChooseFromHelpMenu(cmd::AdvPreviewHelpMenuItem6);
    // The item chosen above opens this list; the test then waits for it to show.
    auto& tips = Named<QListWidget>(frames::alertTips);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tips.isVisible(); }));
    // The tips list is a window of its own, with a close button in its title bar.
    EXPECT_TRUE(tips.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // The focus must reach the list with no click, within 2000 ms; on failure the name of the
    // focused widget is reported.
    ASSERT_TRUE(QTest::qWaitFor([&] { return keys::Focused() == &tips; }, 2000))
        << "the focus is on " << keys::NameOf(keys::Focused());
    keys::Press(Qt::Key_Escape);
    EXPECT_FALSE(tips.isVisible());
}

TEST_F(KeyboardWindowTest, EscClosesAFloatingDockAndLeavesADockedOneAlone)
{
    auto& layers = Named<QDockWidget>(frames::DockPanelRight1);
    ASSERT_TRUE(layers.isVisible());
    // Esc is sent straight to the docked dock, which must stay visible.
    QTest::keyClick(&layers, Qt::Key_Escape);
    EXPECT_TRUE(layers.isVisible()) << "a docked dock closed on Esc";
    // Floating makes the dock a window of its own; it is waited for and activated so that the Esc
    // reaches it as it would reach a window a person sees.
    layers.setFloating(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&layers));
    layers.activateWindow();
    QTest::keyClick(&layers, Qt::Key_Escape);
    EXPECT_FALSE(layers.isVisible());
}

TEST_F(KeyboardWindowTest, TabGoesRoundTheRibbonAndItsArrowsChangeThePage)
{
    // A star brings up the Shape Tools.
    PlaceSelectedStar(Window->FDocument());
    QApplication::processEvents();
    // The Shape Tools bar is visible only once a shape is selected, which the star above provides.
    ASSERT_TRUE(Named(frames::AdvFormatShape).isVisible());

    // The bars of the controls that Tab reaches from the canvas, once round the window.
    const auto barsReached = [this] {
        // A set, so each bar counts once however many of its controls Tab passes; at most 400
        // presses, ending early when focus is lost or returns to the start.
        std::set<std::string> bars;
        QWidget* start = FocusedControl();
        for (int step = 0; step < 400; ++step) {
            QWidget* focused = FocusedControl();
            if (focused == nullptr) break;
            // Climbs from the focused widget through its parents, so a control inside a ribbon
            // tool bar records that bar's name.
            for (QWidget* up = focused; up != nullptr; up = up->parentWidget())
                if (qobject_cast<TRibbonToolBar*>(up) != nullptr) bars.insert(up->objectName().toStdString());
            if (focused == Pager().Tabs()) bars.insert("tabs");
            QTest::keyClick(focused, Qt::Key_Tab);
            if (FocusedControl() == start) break;
        }
        return bars;
    };
    // The walk starts on the page tabs, so going once round the window ends back on them.
    Pager().Tabs()->setFocus(Qt::TabFocusReason);
    const std::set<std::string> home = barsReached();
    for (std::string_view bar : {frames::AdvToolBarShapes, frames::AdvToolBarText, frames::AdvFormatShape})
        EXPECT_EQ(home.count(std::string(bar)), 1u) << bar << " is not reached by Tab";
    ASSERT_EQ(home.count("tabs"), 1u) << "the page tabs are not reached by Tab";

    // On the tabs, Right shows the next page.
    QTabBar* tabs = Pager().Tabs();
    // The focus is put back on the tabs, since a walk that used all 400 steps may end elsewhere;
    // from page 0, Right must show page 1.
    tabs->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tabs, Qt::Key_Right);
    EXPECT_EQ(Pager().CurrentPage(), 1);
}
