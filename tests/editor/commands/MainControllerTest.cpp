// The main window's life driven through its controller, with scripted services and recorded frames: start-up,
// the start page, the close question and the document's events.

#include <gtest/gtest.h>

#include <QLocale>
#include <filesystem>
#include <fstream>

#include "../../NullDocumentHost.h"
#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "editor/frame/EditorState.h"
#include "editor/commands/FileCommands.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/HelpCommands.h"
#include "editor/models/MainController.h"
#include "editor/commands/ViewCommands.h"
#include "editor/frame/unitLib.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpPolygonShape.h"

namespace fs = std::filesystem;

namespace {

// A project written by the engine alone, with one rectangle on a 100 x 50 mm page.
std::string WriteProject(const fs::path& path)
{
    // Built with the engine alone, without the controller; the 100 wide page lets the open test
    // tell this file apart from the 127 wide start-up page.
    TdtpDocument document;
    document.NewDocument();
    document.SetDefaultPageWidth(100);
    document.SetDefaultPageHeight(50);
    document.AddShape(std::make_unique<TdtpRectangleShape>());
    document.SaveToFile(path.string());
    return path.string();
}

// Members are built in declaration order, so Document, State, Services and Frames exist before
// Controller takes references to them. Home is declared first, so it is built first and destroyed
// last.
class MainControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Binding the document events here is what lets the later tests see deletion and selection
        // reach the controller.
        InitializeUnits();
        Controller.BindDocumentEvents();
    }
    void TearDown() override
    {
        // Fails any test that queued a prompt with Expect that the code never raised.
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
    }

    // Queues the prompt text, its dialog type and the scripted answer at the back of the expected
    // list.
    void Expect(const std::string& text, TMsgDlgType type, TModalResult answer)
    {
        Services.ExpectedPrompts.push_back({text, type, answer});
    }
    // A document that asks to be saved before it goes.
    void ModifyDocument()
    {
        // Adds a shape and sets the modified flag, so closing the window asks the save question.
        Document.AddShape(std::make_unique<TdtpRectangleShape>());
        Document.SetModified(true);
    }
    TSaveDialogResult SaveTo(const std::string& project, const std::string& name) const
    {
        // SaveTo("Balloons", "Logo") leads to Home/Balloons/Logo.mkw, as the close test checks
        // after its loop.
        return {Home.Root().string(), project, name, 0};
    }

    TTestHome Home;
    TdtpDocument Document;
    TEditorState State;
    TFakeServices Services;
    TFakeFrames Frames;
    TMainController Controller{TEditorContext{Document, State, Services, Frames}};
};

}  // namespace

TEST_F(MainControllerTest, StartsWithOneBlankSquarePageInInches)
{
    // FormCreate gets no command-line arguments here.
    Controller.FormCreate({});

    ASSERT_EQ(Document.PageCount(), 1);
    EXPECT_FLOAT_EQ(Document.CurrentPage()->PageWidth(), 127);
    EXPECT_FLOAT_EQ(Document.CurrentPage()->PageHeight(), 127);
    EXPECT_FLOAT_EQ(Document.RenderDPI(), 300);
    EXPECT_EQ(Document.RulerUnits(), ruInch);
    // Each of the three rulers holds ruInch as an int value.
    for (std::string_view ruler : {frames::rsrTop, frames::rsrLeft, frames::rsrCorner})
        EXPECT_EQ(Frames.Value(ruler).toInt(), static_cast<int>(ruInch)) << ruler;
    EXPECT_TRUE(Frames.Checked(frames::rsrTop));
    EXPECT_TRUE(Frames.Checked(frames::rsrLeft));
    EXPECT_FALSE(Document.Modified());
    EXPECT_EQ(Document.UndoCount(), 0);
    EXPECT_FALSE(Document.ShowMargins());
    EXPECT_EQ(Document.HelperMethod(), hmNone);
    // With no file, the three status panels hold only their labels.
    EXPECT_EQ(Frames.Status(), (std::vector<std::string>{"File not saved...", "Last save Date :", "Time :"}));
    EXPECT_EQ(Frames.State(frames::frmMain).Caption, "Sigilcraft");
    EXPECT_EQ(Frames.State(cmd::mnuAboutUs).Caption, "About Sigilcraft");

    EXPECT_TRUE(State.SelectionSyncOn);
    EXPECT_EQ(State.AppliedEffectSlot, kNoEffectSlot);
    EXPECT_EQ(State.FCanvasResolution, 300);
    EXPECT_EQ(State.CurrentFileName, "");
    EXPECT_EQ(State.ObjectFileExt, "png");
    EXPECT_FALSE(State.TransparentCanvas);
    // The one-second splash wait ran on the services' clock, and every wait cursor was put back.
    EXPECT_GE(Services.FPump.FTick, 1000);
    EXPECT_EQ(Services.WaitCursorDepth, 0);
    EXPECT_TRUE(fs::is_directory(Home.Root() / ".local/share/Brightvane/Sigilcraft/Imported Images"));

    for (const char* hidden : {"AdvToolBarContainer1", "AdvToolBarContainer6", "ContainerWH", "AdvFormatText",
                               "AdvToolBarGradient", "AdvToolBarHSlight"})
        EXPECT_FALSE(Frames.FrameVisible(hidden)) << hidden;
    // The solid toolbar starts 430 wide, the same width that a mouse-up with nothing selected
    // restores.
    EXPECT_EQ(Frames.State(frames::AdvToolBarSolid).Width, 430);
    for (const char* output :
         {"AdvShapeButton5", "AdvShapeButton6", "AdvPreviewMainMenuItem7", "AdvPreviewMainMenuItem8"})
        EXPECT_TRUE(Frames.CommandEnabled(output)) << output;
    EXPECT_FALSE(Frames.CommandEnabled("mnuCancelPlacement"));
    EXPECT_TRUE(Frames.AcceptsDrops);
    // FormCreate does not run the start page; only FormShow does.
    EXPECT_EQ(Services.StartPageRuns, 0);
}

TEST_F(MainControllerTest, TheSplashShowsFirstAndGoesWithItsBarFull)
{
    Controller.FormCreate({});
    // 4, then twelve steps of 8: the bar stands at 100 when the splash goes.
    std::vector<std::string> expected = {"show", "4"};
    // "show" opens the list and "free" closes it, with the thirteen progress steps between them.
    expected.insert(expected.end(), 12, "8");
    expected.push_back("free");
    EXPECT_EQ(Services.Splash, expected);
}

TEST_F(MainControllerTest, ShowRunsTheStartPageThenZoomsToThePage)
{
    Controller.FormCreate({});
    // The callback checks that no frame call has happened yet, so the start page runs before the
    // window is moved and zoomed.
    Services.OnStartPage = [this](THomePageHost&) { EXPECT_TRUE(Frames.Calls.empty()); };
    Controller.FormShow();

    EXPECT_EQ(Services.StartPageRuns, 1);
    EXPECT_EQ(Frames.Calls, (std::vector<std::string>{"MoveWindowTo", "ZoomToPage"}));
    EXPECT_EQ(Frames.Value(frames::AdvToolBarPager).toInt(), 0);
    for (const char* zoom : {"mnuZoomIn", "mnuZoomOut", "tbtnZoomIn", "tbtnZoomOut"})
        EXPECT_TRUE(Frames.CommandEnabled(zoom)) << zoom;
    for (std::string_view box : {frames::AdvcbZoom, frames::cmbZoom})
        EXPECT_EQ(Frames.Value(box).toString().toStdString(), ZoomText(Document.ZoomPercent())) << box;
}

TEST_F(MainControllerTest, ProjectOnTheCommandLineOpensBeforeTheStartPage)
{
    const std::string path = WriteProject(Home.Root() / "Kite.mkw");
    // The path is padded with spaces and must still open, so the argument is trimmed first.
    Controller.FormCreate({"  " + path + " "});
    std::string openWhenStartPageRan;
    // Records the file name at the moment the start page runs, which proves the project was
    // already open by then.
    Services.OnStartPage = [&](THomePageHost&) { openWhenStartPageRan = State.CurrentFileName; };
    Controller.FormShow();

    EXPECT_EQ(openWhenStartPageRan, path);
    EXPECT_EQ(Document.ShapeCount(), 1);
    EXPECT_FLOAT_EQ(Document.CurrentPage()->PageWidth(), 100);
    // The title is the file name without its extension: "Kite.mkw" gives "Kite".
    EXPECT_EQ(State.DocumentTitle, "Kite");
    // The status shows when the project was last saved.
    const QDateTime saved = State.ProjectInfo.LastModified;
    const QLocale locale;
    // The path is shortened to 50 characters; the date and time use the default QLocale's short
    // date and long time formats.
    EXPECT_EQ(Frames.Status(),
              (std::vector<std::string>{
                  ShortenPath(path, 50),
                  "Last save Date :" + locale.toString(saved.date(), QLocale::ShortFormat).toStdString(),
                  "Time :" + locale.toString(saved.time(), QLocale::LongFormat).toStdString()}));
    EXPECT_FALSE(Document.Modified());
}

TEST_F(MainControllerTest, MissingProjectWarnsAndKeepsTheBlankPage)
{
    // A missing file raises this warning and leaves the 127 wide blank page in place.
    Expect("The Selected Project file could not exit! please select another file", mtWarning, mrOk);
    Controller.FormCreate({(Home.Root() / "gone.mkw").string()});

    ASSERT_EQ(Document.PageCount(), 1);
    EXPECT_FLOAT_EQ(Document.CurrentPage()->PageWidth(), 127);
    EXPECT_EQ(State.CurrentFileName, "");
    EXPECT_EQ(Frames.Status()[0], "File not saved...");
}

TEST_F(MainControllerTest, DamagedProjectIsReportedAndLeavesABlankPage)
{
    const fs::path path = Home.Root() / "damaged.mkw";
    // Plain text written where a project is expected makes the open fail with an error prompt.
    std::ofstream(path) << "not an archive at all";
    Expect("", mtError, mrOk);
    Controller.FormCreate({path.string()});

    ASSERT_EQ(Document.PageCount(), 1);
    EXPECT_EQ(Document.ShapeCount(), 0);
    EXPECT_EQ(State.CurrentFileName, "");
    EXPECT_FALSE(Document.Modified());
    EXPECT_EQ(Frames.Status()[0], "File not saved...");
}

TEST_F(MainControllerTest, StartUpEmptiesTheClipboardOnlyOfOurOwnShapes)
{
    struct Case {
        std::string clipboard;
        bool emptied;
    };
    // Only text that parses as XML with a Selection root is cleared, with or without children. An
    // svg root, an unclosed Selection tag, a bare word and empty text are all kept.
    const Case cases[] = {
        {"<?xml version=\"1.0\"?><Selection><TdtpRectangleShape/></Selection>", true},
        {"<?xml version=\"1.0\"?><Selection/>", true},
        {"<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>", false},
        {"<?xml version=\"1.0\"?><Selection>", false},
        {"Selection", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // Each case builds its own document, state, services and frames, so one case's clipboard
        // cannot carry into the next.
        TdtpDocument document;
        TEditorState state;
        TFakeServices services;
        TFakeFrames frames;
        services.Clipboard = c.clipboard;
        TMainController controller({document, state, services, frames});
        controller.FormCreate({});
        EXPECT_EQ(services.Clipboard, c.emptied ? "" : c.clipboard) << c.clipboard;
    }
}

TEST_F(MainControllerTest, CloseQueryAsksOnlyForAModifiedDocument)
{
    Controller.FormCreate({});
    // An unmodified document closes without raising any prompt.
    EXPECT_TRUE(Controller.FormCloseQuery());
    EXPECT_TRUE(Services.Prompts.empty());
}

TEST_F(MainControllerTest, CloseQueryKeepsTheWindowUnlessTheWorkIsSavedOrGivenUp)
{
    const std::string untitled = "The current Logo has been changed. Do you wish to save changes?";
    struct Case {
        const char* name;
        TModalResult answer;
        std::optional<TSaveDialogResult> saveDialog;
        bool expectFailure;
        bool closes;
    };
    // A file where the project folder should go makes the save fail.
    std::ofstream(Home.Root() / "Blocked") << "a file, not a folder";
    // Cancel keeps the window and No closes it unsaved. Yes with no dialog answer keeps the
    // window. Yes into the blocked folder raises an error prompt and keeps the window. Only a
    // completed save lets the window close.
    const Case cases[] = {
        {"Cancel", mrCancel, std::nullopt, false, false},
        {"No", mrNo, std::nullopt, false, true},
        {"Yes, save dialog cancelled", mrYes, std::nullopt, false, false},
        {"Yes, save failed", mrYes, SaveTo("Blocked", "Logo"), true, false},
        {"Yes, saved", mrYes, SaveTo("Balloons", "Logo"), false, true},
    };
    // The same controller is recreated for each round, so the checks after the loop see the state
    // left by the last, successful save.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Controller.FormCreate({});
        ModifyDocument();
        Expect(untitled, mtConfirmation, c.answer);
        if (c.expectFailure) Expect("", mtError, mrOk);
        Services.SaveAnswer = c.saveDialog;
        EXPECT_EQ(Controller.FormCloseQuery(), c.closes);
        EXPECT_TRUE(Services.ExpectedPrompts.empty());
    }
    const fs::path saved = Home.Root() / "Balloons" / "Logo.mkw";
    EXPECT_TRUE(fs::is_regular_file(saved));
    EXPECT_EQ(State.CurrentFileName, saved.string());
    EXPECT_FALSE(Document.Modified());
    EXPECT_EQ(Frames.Status()[0], ShortenPath(saved.string(), 50));
    // rfind with start 0 returning 0 means the panel starts with the label; the size check then
    // proves a date follows it.
    EXPECT_EQ(Frames.Status()[1].rfind("Last save Date :", 0), 0u);
    EXPECT_EQ(Frames.Status()[1].size() > std::string("Last save Date :").size(), true);
}

TEST_F(MainControllerTest, FailedSaveKeepsTheFileNameAndTheModifiedFlag)
{
    Controller.FormCreate({});
    ModifyDocument();
    std::ofstream(Home.Root() / "Blocked") << "a file, not a folder";
    Services.SaveAnswer = SaveTo("Blocked", "Logo");
    Expect("", mtError, mrOk);
    // After the failed save, the file name and project name stay empty and the document stays
    // modified.
    EXPECT_FALSE(mnuSaveClick(Controller.Context()));
    EXPECT_EQ(State.CurrentFileName, "");
    EXPECT_EQ(State.ProjectInfo.ProjectName, "");
    EXPECT_TRUE(Document.Modified());
}

TEST_F(MainControllerTest, CloseQueryNamesTheFileOfATitledDocument)
{
    const std::string path = WriteProject(Home.Root() / "Kite.mkw");
    Controller.FormCreate({path});
    ModifyDocument();
    // A titled document's question names its file, extension included. Yes saves it to that same
    // file without opening a save dialog.
    Expect("The Logo Kite.mkw has been changed. Do you wish to save changes?", mtConfirmation, mrYes);
    EXPECT_TRUE(Controller.FormCloseQuery());
    // Saved silently to the same file.
    EXPECT_TRUE(Services.SaveDialogCaptions.empty());
    EXPECT_FALSE(Document.Modified());
}

TEST_F(MainControllerTest, NoClosingWhileAWaitRuns)
{
    Controller.FormCreate({});
    // While Busy is set, the window refuses to close.
    State.Busy = true;
    EXPECT_FALSE(Controller.FormCloseQuery());
}

TEST_F(MainControllerTest, ProjectDetailsTravelWithTheFile)
{
    Controller.FormCreate({});
    ModifyDocument();
    // Both the box's checked state and its click handler are set, as a real click would do.
    Frames.SetChecked("ChkTransparent", true);
    ChkTransparentClick(Controller.Context(), true);
    Services.SaveAnswer = SaveTo("Balloons", "Logo");
    ASSERT_TRUE(mnuSaveClick(Controller.Context()));
    const std::string path = State.CurrentFileName;

    // ProjectInfo is cleared and the clock moved, so the values checked next can only come from
    // the file and not from the clock.
    State.ProjectInfo = TItemObject{};
    Services.Clock = QDateTime(QDate(2030, 1, 1), QTime(0, 0));
    ASSERT_TRUE(Controller.StartPageHost().OpenDocument(path, false));
    EXPECT_EQ(State.ProjectInfo.ProjectName, "Balloons");
    EXPECT_EQ(State.ProjectInfo.LastModified, QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26)));
    EXPECT_EQ(State.DocumentFileVersion, 2);
    // A transparent canvas comes back transparent, with its box checked.
    EXPECT_TRUE(State.TransparentCanvas);
    // A transparent canvas reopens with the hmPattern helper method.
    EXPECT_EQ(Document.HelperMethod(), hmPattern);
    EXPECT_TRUE(Frames.Checked("ChkTransparent"));
}

TEST_F(MainControllerTest, DatesAreDaysSinceTheEndOf1899)
{
    // Day 0 is the first date used here; 36526.75 converts both ways, and the .75 is 18 of 24
    // hours.
    EXPECT_DOUBLE_EQ(DateTimeToDays(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0);
    EXPECT_DOUBLE_EQ(DateTimeToDays(QDateTime(QDate(2000, 1, 1), QTime(18, 0))), 36526.75);
    EXPECT_EQ(DaysToDateTime(36526.75), QDateTime(QDate(2000, 1, 1), QTime(18, 0)));
}

TEST_F(MainControllerTest, InsertedShapeIsFocusedWithItsSizeLimits)
{
    Controller.FormCreate({});
    // A null shape leaves nothing focused.
    Controller.FDocumentShapeInsertClosed(nullptr);
    EXPECT_EQ(Document.GetFocusedShape(), nullptr);

    Frames.EnableCommand("mnuCancelPlacement", true);
    Frames.EnableCommand("tbtnCancelPlacement", true);
    Document.AddShape(std::make_unique<TdtpRectangleShape>());
    TdtpShape* shape = Document.GetShape(0);
    // The inserted shape is focused and limited to 200 in both directions. Both cancel-placement
    // commands are turned off, and selection sync is back on.
    Controller.FDocumentShapeInsertClosed(shape);

    EXPECT_EQ(Document.GetFocusedShape(), shape);
    EXPECT_FLOAT_EQ(shape->Constraints().MaxWidth, 200);
    EXPECT_FLOAT_EQ(shape->Constraints().MaxHeight, 200);
    EXPECT_FALSE(Frames.CommandEnabled("mnuCancelPlacement"));
    EXPECT_FALSE(Frames.CommandEnabled("tbtnCancelPlacement"));
    EXPECT_TRUE(State.SelectionSyncOn);
}

// Focusing another shape alters no page pixel: the view shows its overlays again over the whole client area,
// and no shape of the page is rendered anew (with 200 shapes that render took most of a click).
TEST_F(MainControllerTest, FocusingAShapeRepaintsTheViewWithoutRenderingThePage)
{
    // Counts every invalidation as a page render and records each overlay rectangle.
    struct TWatchingHost : TNullDocumentHost {
        TWatchingHost() : TNullDocumentHost(800, 600) {}
        void InvalidateRect(const TRect&) override { ++Renders; }
        void InvalidateAll() override { ++Renders; }
        void UpdateOverlays(const TRect& rect) override { Overlays.push_back(rect); }
        int Renders = 0;
        std::vector<TRect> Overlays;
    } host;
    Controller.FormCreate({});
    Document.SetHost(&host);
    Document.AddShape(std::make_unique<TdtpRectangleShape>());
    Document.AddShape(std::make_unique<TdtpRectangleShape>());
    Document.SetFocusedShape(Document.GetShape(0));
    // The counters are reset after the first focus, so only the switch to the second shape is
    // measured.
    host.Renders = 0;
    host.Overlays.clear();

    Document.SetFocusedShape(Document.GetShape(1));
    EXPECT_EQ(host.Renders, 0);
    // One overlay update covers the whole 800 x 600 client area.
    ASSERT_EQ(host.Overlays.size(), 1u);
    EXPECT_EQ(host.Overlays[0].Left, 0);
    EXPECT_EQ(host.Overlays[0].Top, 0);
    EXPECT_EQ(host.Overlays[0].Right, 800);
    EXPECT_EQ(host.Overlays[0].Bottom, 600);
    // The host is a local, while Document is a fixture member that outlives it, so the document is
    // detached before the host is destroyed.
    Document.SetHost(nullptr);
}

TEST_F(MainControllerTest, SelectingNothingResetsTheEffectSlots)
{
    Controller.FormCreate({});
    Document.AddShape(std::make_unique<TdtpRectangleShape>());
    State.FPanelShape = Document.GetShape(0);
    State.PreviewPending = true;
    State.PreviewEffectSlot = 4;
    State.AppliedEffectSlot = 7;
    Document.ClearSelection();
    // The handler is called directly after ClearSelection. It clears the panel shape and the
    // pending preview and sets both slots to kNoEffectSlot.
    Controller.FDocumentSelectionChanged();

    EXPECT_EQ(State.FPanelShape, nullptr);
    EXPECT_FALSE(State.PreviewPending);
    EXPECT_EQ(State.PreviewEffectSlot, kNoEffectSlot);
    EXPECT_EQ(State.AppliedEffectSlot, kNoEffectSlot);
}

TEST_F(MainControllerTest, AShapeThatGoesLeavesNoPointerBehind)
{
    Controller.FormCreate({});
    Document.AddShape(std::make_unique<TdtpRectangleShape>());
    State.FPanelShape = State.CurrentShape = Document.GetShape(0);
    // The bound document events clear both state pointers when the shape is deleted.
    Document.DeleteShape(0);
    EXPECT_EQ(State.FPanelShape, nullptr);
    EXPECT_EQ(State.CurrentShape, nullptr);
}

TEST_F(MainControllerTest, EscapeHidesOnlyAVisibleTemplatePreview)
{
    Controller.FormCreate({});
    Frames.ShowFrame("dockTemplatePreview", true);
    // Escape with Ctrl held does not hide the preview; plain Escape does, and a second Escape
    // leaves it hidden.
    Controller.FormKeyDown(QKeyCombination(Qt::ControlModifier, Qt::Key_Escape));
    EXPECT_TRUE(Frames.FrameVisible("dockTemplatePreview"));
    Controller.FormKeyDown(QKeyCombination(Qt::Key_Escape));
    EXPECT_FALSE(Frames.FrameVisible("dockTemplatePreview"));
    Controller.FormKeyDown(QKeyCombination(Qt::Key_Escape));
    EXPECT_FALSE(Frames.FrameVisible("dockTemplatePreview"));
    // Save As Template has its own command; the key preview leaves Ctrl+Shift+T and Ctrl+T alone.
    Controller.FormKeyDown(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_T));
    Controller.FormKeyDown(QKeyCombination(Qt::ControlModifier, Qt::Key_T));
    EXPECT_TRUE(Services.SaveDialogCaptions.empty());
}

TEST_F(MainControllerTest, MouseUpWithNothingSelectedResetsTheRibbon)
{
    Controller.FormCreate({});
    Frames.ShowFrame("AdvToolBarGradient", true);
    Frames.ShowFrame("ScrollBoxRight", true);
    Frames.SetFrameWidth(frames::AdvToolBarSolid, 605);
    // With nothing selected, the gradient bar and right scroll box are hidden. The solid and
    // shadow bars are shown, the width goes from 605 back to 430, and the pager moves to 1.
    Controller.FDocumentMouseUp();

    EXPECT_FALSE(Frames.FrameVisible("AdvToolBarGradient"));
    EXPECT_FALSE(Frames.FrameVisible("ScrollBoxRight"));
    EXPECT_TRUE(Frames.FrameVisible("AdvToolBarSolid"));
    EXPECT_TRUE(Frames.FrameVisible("AdvToolBarShadowTool"));
    EXPECT_EQ(Frames.State(frames::AdvToolBarSolid).Width, 430);
    EXPECT_EQ(Frames.Value(frames::AdvToolBarPager).toInt(), 1);

    // With a shape selected the ribbon stays as the selection made it.
    Document.AddShape(std::make_unique<TdtpRectangleShape>());
    // Toggling selects the one shape, so the mouse-up that follows leaves the ribbon as it is.
    Document.ToggleShapeSelection(Document.GetShape(0));
    Frames.ShowFrame("AdvToolBarGradient", true);
    Controller.FDocumentMouseUp();
    EXPECT_TRUE(Frames.FrameVisible("AdvToolBarGradient"));
}

TEST_F(MainControllerTest, ProgressShowsThePercentage)
{
    // 0.375 is 37.5 percent, and the bar shows 38.
    Controller.FDocumentProgress(ptLoad, 3, 8, 0.375f);
    EXPECT_EQ(Frames.Value(frames::pbarLoad).toInt(), 38);
}

TEST_F(MainControllerTest, AMisspeltNameIsRefusedAsTheWindowRefusesIt)
{
    // The fake frames throw std::logic_error for a name they do not know; names taken from
    // frames:: are accepted.
    EXPECT_THROW(Frames.ShowFrame("AdvToolBarSolidd", true), std::logic_error);
    EXPECT_THROW(Frames.FrameVisible("dockTemplatePreveiw"), std::logic_error);
    EXPECT_NO_THROW(Frames.ShowFrame(frames::AdvToolBarSolid, true));
}
