#pragma once
// What a keys-only test of the main window starts from: the window over the test's services, as wide as a
// small laptop's screen, shown, active (so that keys reach it) and past its start page. A dialog still open
// at the end is closed and fails the test.

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <string_view>

#include "../TestHome.h"
#include "KeyDriving.h"
#include "PanelStandIns.h"
#include "WindowDriving.h"
#include "WindowFixture.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/unitLib.h"
#include "editor/panels/Ribbon.h"
#include "editor/unitMain.h"

template <class TServices>
class TKeyboardWindowFixture : public ::testing::Test {
public:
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

    template <class T = QWidget>
    T& Named(std::string_view name)
    {
        return Control<T>(*Window, name);
    }
    TRibbonPager& Pager() { return Named<TRibbonPager>(frames::AdvToolBarPager); }

    // A star on the page, selected and focused, the panels following it.
    TdtpStarShape& PlaceStar()
    {
        TdtpStarShape& star = PlaceSelectedStar(Window->FDocument());
        QApplication::processEvents();
        return star;
    }

    TTestHome Home;
    TServices Services;
    std::unique_ptr<TfrmMain> Window;
};
