// What the start page does to the editor through the real host: the blank canvas settings, a library object
// placed by the insert mode, a template opened untitled (after the question for a changed document) or shown
// as its preview, and the zoom state after it.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "editor/frame/EditorState.h"
#include "editor/commands/FileCommands.h"
#include "editor/frame/FrameNames.h"
#include "editor/models/MainController.h"
#include "editor/models/StartPageHost.h"
#include "editor/commands/ViewCommands.h"
#include "editor/commands/unitLibInsert.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpBitmapShape.h"
#include "engine/shapes/dtpPolygonShape.h"

namespace fs = std::filesystem;

namespace {

// The host and the controller share one document, state, services and frames. The controller
// receives its own copy of the context, built from the same references.
class StartPageHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        InitializeUnits();
        // The controller binds its document events before the reset to a blank document.
        Controller.BindDocumentEvents();
        ResetToBlankDocument(Context);
    }
    void TearDown() override
    {
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
    }
    void AddRectangle() { Document.AddShape(std::make_unique<TdtpRectangleShape>()); }
    // A template of one rectangle at Home/Templates/Animals/Cat.mkt, with its thumbnail name beside.
    fs::path MakeTemplate()
    {
        // The template folder is made under the test home, and two rectangles go into the
        // template.
        const fs::path folder = Home.Root() / "Templates" / "Animals";
        fs::create_directories(folder);
        AddRectangle();
        AddRectangle();
        Document.SaveToFile((folder / "Cat.mkt").string());
        // After the save the editor is blank again, so the template exists only on disk.
        ResetToBlankDocument(Context);
        return folder;
    }

    TTestHome Home;
    TdtpDocument Document;
    TEditorState State;
    TFakeServices Services;
    TFakeFrames Frames;
    TEditorContext Context{Document, State, Services, Frames};
    TMainController Controller{TEditorContext{Document, State, Services, Frames}};
    TStartPageHost Host{Context};
};

}  // namespace

TEST_F(StartPageHostTest, BlankCanvasSettingsAre300DpiA127MmSquareInInchesWithNothingToUndo)
{
    // Every setting the blank canvas changes is first set to something else. The rectangle makes
    // the undo count above zero.
    Document.SetRenderDPI(72);
    Document.SetDefaultPageWidth(210);
    Document.SetRulerUnits(ruMilli);
    AddRectangle();
    ASSERT_GT(Document.UndoCount(), 0);
    // The blank settings give 300 dpi, a 127 by 127 page, inch rulers with both rulers checked,
    // and an empty undo list.
    Host.SetBlankDocumentSettings();
    EXPECT_FLOAT_EQ(Document.RenderDPI(), 300);
    EXPECT_FLOAT_EQ(Document.DefaultPageWidth(), 127);
    EXPECT_FLOAT_EQ(Document.DefaultPageHeight(), 127);
    EXPECT_EQ(Document.RulerUnits(), ruInch);
    for (std::string_view ruler : {frames::rsrTop, frames::rsrLeft})
        EXPECT_TRUE(Frames.Checked(ruler)) << ruler << " shows hair lines";
    EXPECT_EQ(Document.UndoCount(), 0);
}

TEST_F(StartPageHostTest, AnObjectIsPlacedByClickAt40MmOrByFrameAsTheInsertModeSays)
{
    // The picture is 300 by 150 pixels, and the insert mode starts at 1.
    const fs::path picture = Home.Root() / "Star.png";
    QImage image(300, 150, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    ASSERT_TRUE(image.save(QString::fromStdString(picture.string())));
    ASSERT_EQ(State.InsertShapeMode, 1);

    // In mode 1 the bitmap waits for a click: 40 by 40 mm, selected, and with the cancel placement
    // command enabled.
    Host.InsertObject(picture.string());
    auto* byClick = dynamic_cast<TdtpBitmapShape*>(Document.InsertShape());
    ASSERT_NE(byClick, nullptr);
    EXPECT_EQ(Document.MouseState(), TdtpDocument::kMouseInsertWait);
    EXPECT_FLOAT_EQ(byClick->DocWidth(), 40);
    EXPECT_FLOAT_EQ(byClick->DocHeight(), 40);
    EXPECT_TRUE(byClick->Selected());
    // The bitmap keeps the picture's own 300-pixel width.
    EXPECT_EQ(byClick->Image().Bitmap()->Width(), 300);
    EXPECT_TRUE(Frames.CommandEnabled(cmd::mnuCancelPlacement));

    // The first placement ends before the second begins.
    Document.EndInsert(false);
    // Mode 0 places the next object by frame.
    State.InsertShapeMode = 0;
    Host.InsertObject(picture.string());
    auto* byFrame = dynamic_cast<TdtpBitmapShape*>(Document.InsertShape());
    ASSERT_NE(byFrame, nullptr);
    EXPECT_NE(byFrame, byClick);
    // Sized to its picture until the user drags its frame.
    EXPECT_GT(byFrame->DocWidth(), 40);
}

TEST_F(StartPageHostTest, ATemplateWithoutPreviewOpensUntitledAfterTheQuestion)
{
    // TB_Cat.png is never written here, so the template has no preview.
    const fs::path folder = MakeTemplate();
    // The thumbnail and the preview are named after the template: Cat.png beside it, and
    // TB_Cat.png.
    const std::string thumbnail = (folder / "Cat.png").string(), preview = (folder / "TB_Cat.png").string();

    // A changed document and Cancel: nothing opens.
    AddRectangle();
    // The one added rectangle makes the document changed. Cancel keeps it, still with one shape.
    Services.ExpectedPrompts.push_back({kAskSaveBeforeLoadingText, mtConfirmation, mrCancel});
    Host.ShowTemplatePreview(thumbnail, preview);
    EXPECT_EQ(Document.GetPage(0)->ShapeCount(), 1);

    // The document is still changed, so the question comes again. No opens the template's two
    // shapes, untitled and with the preview dock hidden.
    Services.ExpectedPrompts.push_back({kAskSaveBeforeLoadingText, mtConfirmation, mrNo});
    Host.ShowTemplatePreview(thumbnail, preview);
    EXPECT_EQ(Document.GetPage(0)->ShapeCount(), 2);
    EXPECT_TRUE(State.CurrentFileName.empty());
    EXPECT_FALSE(Frames.FrameVisible(frames::dockTemplatePreview));

    // Zooming to the page enables both zoom-in and zoom-out commands, in the menu and on the
    // toolbar.
    Host.ZoomToPage();
    for (std::string_view name : {cmd::mnuZoomIn, cmd::mnuZoomOut, cmd::tbtnZoomIn, cmd::tbtnZoomOut})
        EXPECT_TRUE(Frames.CommandEnabled(name)) << name;
}

TEST_F(StartPageHostTest, ATemplateWithAPreviewShowsItAndAClickOpensIt)
{
    // A real preview image is written beside the template.
    const fs::path folder = MakeTemplate();
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(QString::fromStdString((folder / "TB_Cat.png").string())));
    // The document is blank and unchanged, so no question is scripted. The preview shows and the
    // template does not open yet.
    Host.ShowTemplatePreview((folder / "Cat.png").string(), (folder / "TB_Cat.png").string());
    EXPECT_TRUE(Frames.FrameVisible(frames::dockTemplatePreview));
    // The preview frame's value names the preview file; -1 from indexOf would mean the name is
    // absent.
    EXPECT_NE(Frames.Value(frames::imgTPreview).toString().indexOf("TB_Cat.png"), -1);
    EXPECT_EQ(Document.GetPage(0)->ShapeCount(), 0);

    // Clicking the preview opens the template untitled and hides the dock. No question comes,
    // because the document is still unchanged.
    imgTPreviewClick(Context);
    EXPECT_EQ(Document.GetPage(0)->ShapeCount(), 2);
    EXPECT_TRUE(State.CurrentFileName.empty());
    EXPECT_FALSE(Frames.FrameVisible(frames::dockTemplatePreview));
}
