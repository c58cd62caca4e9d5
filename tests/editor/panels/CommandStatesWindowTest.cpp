// The command states and the Advanced Tools layout on the real main window (offscreen): actions and their
// tool buttons, paste following the clipboard, containers stacked without gaps, the pager's handler.

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QTabBar>
#include <QToolButton>
#include <memory>

#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../WindowFixture.h"
#include "editor/commands/CommandStates.h"
#include "editor/commands/EditCommands.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/RibbonLayout.h"
#include "editor/panels/Ribbon.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpPolygonShape.h"

namespace {

class CommandStatesWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts with the system clipboard emptied, and TearDown empties it again, so a
        // copy made in one test cannot leave Paste enabled in the next.
        TestApplication();
        InitializeUnits();
        QGuiApplication::clipboard()->clear();
        Window = NewMainWindow(Services);
    }
    void TearDown() override { QGuiApplication::clipboard()->clear(); }

    // Adds a star to the window's document, places it at 10, 10, 40, 30 and marks it selected; the
    // document owns it after the move, so the returned pointer is only borrowed. It does not tell
    // the controller, so callers follow it with FDocumentSelectionChanged.
    TdtpShape* AddSelected()
    {
        auto shape = std::make_unique<TdtpStarShape>();
        TdtpShape* placed = shape.get();
        Window->FDocument().AddShape(std::move(shape));
        placed->SetDocBounds(10, 10, 40, 30);
        placed->SetSelected(true);
        return placed;
    }

    TFakeServices Services;
    std::unique_ptr<TfrmMain> Window;
};

}  // namespace

// One selected shape leaves Group disabled; a second enables both the menu action and its tool
// button, and the object-count label then reads 2.
TEST_F(CommandStatesWindowTest, TwoSelectedShapesEnableGroupOnItsActionAndToolButton)
{
    auto* group = Find<QAction>(*Window, cmd::mnuGroup);
    auto* button = Find<QToolButton>(*Window, cmd::tbtnGroup);
    ASSERT_TRUE(group && button);
    AddSelected();
    // The selection flag alone changes nothing on screen; the controller recomputes the command
    // states only when notified here.
    Window->Controller().FDocumentSelectionChanged();
    EXPECT_FALSE(group->isEnabled());
    EXPECT_FALSE(button->isEnabled());

    AddSelected();
    Window->Controller().FDocumentSelectionChanged();
    EXPECT_TRUE(group->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(Find<QLabel>(*Window, ctl::lblNoOfObjectValue)->text(), QStringLiteral("2"));
}

TEST_F(CommandStatesWindowTest, OurShapesOnTheClipboardEnablePasteWithoutADocumentEvent)
{
    auto* paste = Find<QAction>(*Window, cmd::mnuPaste);
    auto* button = Find<QToolButton>(*Window, cmd::tbtnPaste);
    ASSERT_TRUE(paste && button);
    EXPECT_FALSE(paste->isEnabled());
    // The window reads the clipboard through its services; the system clipboard's notice makes it read.
    const auto copy = [this](const std::string& text) {
        Services.Clipboard = text;
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
        QCoreApplication::processEvents();
    };
    // A Selection root is accepted as the editor's own shapes and enables Paste; the svg root that
    // follows disables it again with no document event between.
    copy(R"(<?xml version="1.0"?><Selection><Shape/></Selection>)");
    EXPECT_TRUE(paste->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    copy(R"(<?xml version="1.0"?><svg/>)");
    EXPECT_FALSE(paste->isEnabled());
    EXPECT_FALSE(button->isEnabled());
}

// With a star selected and the document clicked, each shown container must sit at the sum of the
// heights above it. For example, shown heights 40 and 60 put the third container at y = 100.
// Hidden ones are skipped without moving top, exactly 8 must show, and the star container is among
// them while the line container is not.
TEST_F(CommandStatesWindowTest, AStarsContainersStackEachRightBelowTheOneAbove)
{
    // The window is shown so the layout gives the containers real positions and heights.
    Window->show();
    AddSelected();
    Window->Controller().FDocumentSelectionChanged();
    Window->Controller().FDocumentClick();
    QCoreApplication::processEvents();
    const auto containers = AdvancedToolsContainers();
    int top = 0;
    int shown = 0;
    for (std::string_view name : containers) {
        auto* container = Find<QFrame>(*Window, name);
        ASSERT_NE(container, nullptr);
        if (container->isHidden()) continue;
        ++shown;
        EXPECT_EQ(container->y(), top) << name;
        EXPECT_GT(container->height(), 0) << name;
        top += container->height();
    }
    EXPECT_EQ(shown, 8);
    EXPECT_TRUE(Find<QFrame>(*Window, frames::ContainerStar)->isVisible());
    EXPECT_TRUE(Find<QFrame>(*Window, frames::ContainerLine)->isHidden());
}

// Changing the tab through the pager's own tab bar, as a user would, runs the handler. Page 2
// refills the gallery with 10 shapes, the seventh being Star.
TEST_F(CommandStatesWindowTest, TheUsersChangeOfPageRunsThePagerHandler)
{
    auto* gallery = Find<QListWidget>(*Window, frames::LvShapesList);
    auto* pager = Find<TRibbonPager>(*Window, frames::AdvToolBarPager);
    ASSERT_TRUE(gallery && pager);
    // The gallery is emptied first so its count proves the handler refilled it rather than an
    // earlier fill.
    gallery->clear();
    pager->Tabs()->setCurrentIndex(2);
    EXPECT_EQ(gallery->count(), 10);
    EXPECT_EQ(gallery->item(6)->text(), QStringLiteral("Star"));

    // A page set by a command runs the handler only through the command.
    gallery->clear();
    Window->SetValue(frames::AdvToolBarPager, 1);
    EXPECT_EQ(gallery->count(), 0);
}
