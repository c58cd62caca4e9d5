// The Tips window takes the keys as it opens, on a real X server: Help > Tips chosen with the mouse, then
// Esc pressed at once, with no click, as a person presses it. xdotool sends the key through the server to
// whichever window the server gives the keys, so only a window that asks for the keys itself gets it. The
// offscreen platform activates every new window of its own accord and cannot show this: xvfb-run runs this
// test program again (the hidden case) on a virtual display without a window manager. Needs xvfb-run and
// xdotool; skips only where one is absent.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../TestHome.h"
#include "EditorFakes.h"
#include "Screenshots.h"
#include "WindowDriving.h"
#include "WindowFixture.h"
#include "editor/commands/HelpCommands.h"
#include "editor/frame/FrameNames.h"
#include "editor/unitMain.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderVariable = "SC_TIPS_FOCUS";

// The ribbon's Help button, which drops the help menu.
QToolButton* HelpButton(QWidget& window)
{
    auto& menu = Control<QMenu>(window, frames::AdvPreviewHelpMenu);
    for (QToolButton* button : window.findChildren<QToolButton*>())
        if (button->menu() == &menu) return button;
    return nullptr;
}

// A click on the Help button, then a click on the menu's item once the menu is up.
void ClickHelpItem(QWidget& window, std::string_view item)
{
    QTimer::singleShot(0, [item] {
        QMenu* menu = nullptr;
        if (!QTest::qWaitFor(
                [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }))
            return;
        for (QAction* action : menu->actions())
            if (action->objectName().toStdString() == item) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        menu->close();
    });
    QToolButton* help = HelpButton(window);
    ASSERT_NE(help, nullptr);
    QTest::mouseClick(help, Qt::LeftButton, {}, help->rect().center());
}

}  // namespace

// Runs only under the test below, on the virtual display.
TEST(TipsFocusDriver, DISABLED_EscRightAfterHelpTipsClosesThem)
{
    const char* folder = std::getenv(kFolderVariable);
    if (folder == nullptr) GTEST_SKIP() << "run by TipsFocus on a virtual display";
    TTestHome home;
    TFakeServices services;
    auto window = NewMainWindow(services);
    window->resize(1200, 800);
    ASSERT_TRUE(ShowMainWindow(*window, services));
    // The person works in the main window: it has the keys before Help is clicked.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    ClickHelpItem(*window, cmd::AdvPreviewHelpMenuItem6);
    auto& tips = Control<QListWidget>(*window, frames::alertTips);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tips.isVisible(); }));
    // A person sees the window before pressing a key: by then the server has given the keys to whichever
    // window asked for them. The key is pressed whether or not the tips were given them.
    static_cast<void>(QTest::qWaitFor([&] { return QApplication::activeWindow() == &tips; }, 2000));
    ASSERT_EQ(std::system("xdotool key Escape"), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tips.isVisible(); }, 3000))
        << "Esc did not reach the Tips window; the keys are with "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
}

TEST(TipsFocus, EscRightAfterHelpTipsClosesThemOnARealDisplay)
{
    const std::string missing = shots::MissingTool({"xvfb-run", "xdotool"}, false);
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/deps.sh installs it)";
    const fs::path folder = shots::FreshFolder("tips-focus");
    EXPECT_TRUE(shots::RunUnderVirtualDisplay(folder, kFolderVariable, "TipsFocusDriver.*", 1280, 900))
        << "see " << (folder / "run.log");
}
