// The right-hand docks are narrowed and widened as a person does it: by dragging the separator between the
// page and the docks' column.
#include <QDockWidget>
#include <QWindow>

#include "WindowFixture.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/ViewCommands.h"

namespace {

constexpr const char* kRightDocks[] = {"DockPanelRight1", "DockPanelRight2", "dockPanelRight3"};

class DockWidthWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Window = NewMainWindow(Services);
        Window->resize(1600, 1000);
        ASSERT_TRUE(ShowMainWindow(*Window, Services));
    }

    QDockWidget& Dock(const char* name) { return *Window->findChild<QDockWidget*>(name); }

    // Drags the separator left of the Layers dock by dx pixels, a few pixels at a time.
    void DragColumnEdge(int dx)
    {
        QDockWidget& layers = Dock("DockPanelRight1");
        // The separator lies in the few pixels between the page and the dock, where no child widget is.
        int gap = 1;
        while (gap < 12 && Window->childAt(layers.x() - gap, layers.y() + 100) == nullptr) ++gap;
        const QPoint start(layers.x() - gap / 2, layers.y() + 100);
        QWindow* handle = Window->windowHandle();
        QTest::mouseMove(handle, start);
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        const int step = dx < 0 ? -10 : 10;
        for (int moved = step; std::abs(moved) <= std::abs(dx); moved += step)
            QTest::mouseMove(handle, start + QPoint(moved, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(dx, 0));
        QApplication::processEvents();
    }

    TFakeServices Services;
    std::unique_ptr<TfrmMain> Window;
};

TEST_F(DockWidthWindowTest, TheColumnNarrowsFarBelowItsControlsWidthsAndWidensNoFurtherThanItsLimit)
{
    // Their controls' own widths (the Layers buttons in one row need about 200 px) no longer hold the docks.
    for (const char* name : kRightDocks)
        EXPECT_LE(Dock(name).minimumSizeHint().width(), kDockMinWidth) << name;

    DragColumnEdge(200);
    // Layers and Alignment share the column as tabs, whose bar keeps room for its two scroll arrows: the
    // column stops a little above the docks' own least width, far below what their controls ask for.
    for (const char* name : {"DockPanelRight1", "dockPanelRight3"}) {  // the two shown
        EXPECT_GE(Dock(name).width(), kDockMinWidth) << name;
        EXPECT_LE(Dock(name).width(), kDockMinWidth + 30) << name;
    }
    // Narrowed, the Layers buttons are still there, a sideways scroll away.
    EXPECT_NE(Window->findChild<QWidget*>("btnMoveUp"), nullptr);

    DragColumnEdge(-600);
    for (const char* name : {"DockPanelRight1", "dockPanelRight3"})
        EXPECT_EQ(Dock(name).width(), kDockMaxWidth) << name;
}

}  // namespace
