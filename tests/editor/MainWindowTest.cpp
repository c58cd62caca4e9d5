// The main window on the offscreen platform with scripted services: its frames under their names, start-up
// and show, keys that reach their one command, and the close question.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <memory>

#include "../TestHome.h"
#include "EditorFakes.h"
#include "EditorTestApp.h"
#include "WindowFixture.h"
#include "tests/editor/DeclaredNames.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/ViewCommands.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"
#include "engine/widgets/RsRulerWidgets.h"

namespace {

// Counts the key presses that reach a widget.
class TKeyCounter : public QObject {
public:
    // Returning false lets every event go on to the widget, so counting never swallows a key; the
    // Escape test relies on this to see that the canvas still receives it.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) Keys.push_back(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
    // Key codes in the order the presses arrived; releases are not counted.
    std::vector<int> Keys;
};

// Each test gets a fresh home, fake services and an unshown main window; TearDown destroys the
// window first, so it never outlives the services it was built over.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Built but not shown: tests that need the start page, zoom or key handling call
        // ShowWindow first.
        Window = NewMainWindow(Services);
    }
    void TearDown() override { Window.reset(); }

    // Shown, active and past its start page.
    void ShowWindow()
    {
        // A failed ASSERT here only returns from this helper, so a test that calls it carries on
        // after a failure unless it checks for fatal failures itself.
        ASSERT_TRUE(ShowMainWindow(*Window, Services, TShownAs::Active));
    }
    QString StatusText(int panel) const
    {
        // Panels are found by name plus index, so panel 0 is statusMainPanel0; a missing panel
        // gives null, and reading its text would crash.
        return Window->findChild<QLabel*>(QStringLiteral("statusMainPanel%1").arg(panel))->text();
    }

    TTestHome Home;
    TFakeServices Services;
    std::unique_ptr<TfrmMain> Window;
};

}  // namespace

TEST_F(MainWindowTest, StartsOnABlankSquarePageWithTheStatusOfAnUnsavedFile)
{
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Sigilcraft"));
    TdtpDocument& document = Window->FDocument();
    ASSERT_EQ(document.PageCount(), 1);
    EXPECT_FLOAT_EQ(document.CurrentPage()->PageWidth(), 127);
    EXPECT_FLOAT_EQ(document.RenderDPI(), 300);
    EXPECT_FALSE(document.Modified());
    EXPECT_EQ(StatusText(0), QStringLiteral("File not saved..."));
    EXPECT_EQ(StatusText(1), QStringLiteral("Last save Date :"));
    EXPECT_EQ(StatusText(2), QStringLiteral("Time :"));
    EXPECT_FALSE(Window->FrameVisible("AdvToolBarGradient"));
    EXPECT_FALSE(Window->FrameVisible("pbarLoad"));
    // The view's colour around the page, and the three rulers in inches with the hair lines on.
    EXPECT_EQ(document.Color(), MakeTColor(16704203));
    TDocumentFrame& frame = *Window->DocumentFrame();
    for (TRsBaseRuler* ruler :
         {static_cast<TRsBaseRuler*>(frame.RulerTop()), static_cast<TRsBaseRuler*>(frame.RulerLeft()),
          static_cast<TRsBaseRuler*>(frame.RulerCorner())})
        EXPECT_EQ(ruler->Units(), ruInch) << ruler->objectName().toStdString();
    EXPECT_TRUE(frame.RulerTop()->HairLine());
    EXPECT_TRUE(frame.RulerLeft()->HairLine());
    EXPECT_EQ(Window->findChild<QWidget*>(QStringLiteral("AdvToolBarSolid"))->sizeHint().width(), 430);
    EXPECT_TRUE(Window->FrameVisible("mnuStar"));
    // Save As Template is on no menu: only its key reaches it.
    EXPECT_EQ(Window->findChild<QAction*>(QStringLiteral("mnuSaveTemplate"))->associatedObjects().size(), 1);
}

TEST_F(MainWindowTest, EveryDeclaredNameIsOneObjectOfTheWindow)
{
    // Stops an empty or cut-short list from passing the loop below without checking anything.
    ASSERT_GT(DeclaredNames().size(), 100u);
    for (std::string_view name : DeclaredNames()) {
        // A string_view need not end in a null, so its length is passed explicitly.
        const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        const qsizetype count =
            Window->findChildren<QObject*>(wanted).size() + (Window->objectName() == wanted);
        EXPECT_EQ(count, 1) << name;
    }
}

TEST_F(MainWindowTest, DocksCarryTheirCaptions)
{
    const std::pair<std::string_view, const char*> docks[] = {{frames::dockpanelLeft1, "Logo Concept & Info"},
                                                              {frames::DockpanelLeft2, "Objects"},
                                                              {frames::DockPanelLeft3, "Taglines"},
                                                              {frames::DockPanelRight1, "Layers"},
                                                              {frames::DockPanelRight2, "Alignment"},
                                                              {frames::dockPanelRight3, "Advanced Tools"}};
    // The dock's name is streamed on failure, so the message says which dock has the wrong
    // caption.
    for (const auto& [name, caption] : docks) EXPECT_EQ(Window->ReadState(name).Caption, caption) << name;
}

TEST_F(MainWindowTest, ShowRunsTheStartPageOnceThenZoomsAndFillsTheZoomBoxes)
{
    ShowWindow();
    // Runs events still queued after showing before the zoom state is read.
    QApplication::processEvents();
    EXPECT_EQ(Services.StartPageRuns, 1);
    EXPECT_TRUE(Window->CommandEnabled("mnuZoomIn"));
    EXPECT_TRUE(Window->CommandEnabled("tbtnZoomOut"));
    // Compared with ZoomText of the document's own zoom, so the box must follow whatever zoom the
    // window chose, not a fixed value.
    EXPECT_EQ(Window->findChild<QComboBox*>(QStringLiteral("AdvcbZoom"))->currentText().toStdString(),
              ZoomText(Window->FDocument().ZoomPercent()));
    // Zoomed so that the whole page shows: not the 10 % the view starts with.
    EXPECT_NE(Window->FDocument().ZoomPercent(), 10.0f);
}

TEST_F(MainWindowTest, CtrlShiftTSavesAsTemplateOnceAndCtrlTDoesNothing)
{
    ShowWindow();
    // The fake services record each save dialog by caption, so one entry means the shortcut ran
    // the command exactly once.
    QTest::keyClick(Window.get(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Services.SaveDialogCaptions, std::vector<std::string>{"Save As Template"});
    QTest::keyClick(Window.get(), Qt::Key_T, Qt::ControlModifier);
    // Ctrl+T without Shift must open no dialog, so the list stays at one entry.
    EXPECT_EQ(Services.SaveDialogCaptions.size(), 1u);
}

TEST_F(MainWindowTest, EscapeHidesTheTemplatePreviewAndStillReachesTheCanvas)
{
    ShowWindow();
    QWidget* canvas = Window->DocumentFrame()->View();
    // Strong focus lets the canvas take focus, so the key click below lands on it.
    canvas->setFocusPolicy(Qt::StrongFocus);
    canvas->setFocus();
    TKeyCounter counter;
    canvas->installEventFilter(&counter);
    Window->ShowFrame("dockTemplatePreview", true);

    // The key goes to the canvas, not the window: the preview must still close, and the counter
    // must show the canvas saw the key.
    QTest::keyClick(canvas, Qt::Key_Escape);
    EXPECT_FALSE(Window->FrameVisible("dockTemplatePreview"));
    EXPECT_EQ(counter.Keys, std::vector<int>{Qt::Key_Escape});
    canvas->removeEventFilter(&counter);
}

TEST_F(MainWindowTest, ClosingAModifiedDocumentAsksAndCancelKeepsTheWindow)
{
    ShowWindow();
    // A shape and the modified flag together give the close path unsaved changes to ask about.
    Window->FDocument().AddShape(std::make_unique<TdtpRectangleShape>());
    Window->FDocument().SetModified(true);
    Services.ExpectedPrompts.push_back(
        {"The current Logo has been changed. Do you wish to save changes?", mtConfirmation, mrCancel});
    // Cancel at the save question refuses the close, so close() returns false and the window stays
    // visible.
    EXPECT_FALSE(Window->close());
    EXPECT_TRUE(Window->isVisible());

    // Answering No closes without saving; an empty list afterwards shows the fake services
    // consumed both scripted prompts.
    Services.ExpectedPrompts.push_back({"", mtConfirmation, mrNo});
    EXPECT_TRUE(Window->close());
    EXPECT_TRUE(Services.ExpectedPrompts.empty());
}
