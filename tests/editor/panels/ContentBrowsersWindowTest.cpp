// The Objects and Taglines docks on the real main window (offscreen): the dock captions, the Objects menu
// rebuilt without a second set, the right button and the arrow keys on a thumbnail putting the object into
// the selected picture, a tagline clicked onto the page, and a window that will not close while a download
// waits.

#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QListWidget>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <filesystem>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../WindowFixture.h"
#include "content/ui/UnitHomepage.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/FrameNames.h"
#include "editor/models/ObjectLibrary.h"
#include "editor/models/StartPageHost.h"
#include "editor/commands/ViewCommands.h"
#include "editor/frame/unitLib.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpBitmapShape.h"
#include "engine/shapes/dtpTextShape.h"

namespace fs = std::filesystem;

namespace {

// Builds the real main window on fake services, sizes it to 1200 x 900 and shows it. The content
// folder comes from the TTestHome member, so the pictures each test writes stay in that test's
// home.
class ContentBrowsersWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Window = NewMainWindow(Services);
        Window->resize(1200, 900);
        ASSERT_TRUE(ShowMainWindow(*Window, Services));
        Content = fs::path(ContentFolder);
    }
    void TearDown() override
    {
        // Prompts a test scripts in Services.ExpectedPrompts are consumed as they come, so any
        // left here mean the window never raised one.
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
        // The window is destroyed explicitly before the services and home members it was built
        // with.
        Window.reset();
    }
    // Category "cat" with Star (present) and Moon (missing), and category "A&B".
    void MakeLibrary()
    {
        // Moon gets a thumbnail but no object file, which makes it the missing object; Star has
        // both. A&B is only a folder, with no thumbnails.
        Picture(Content / "Thumbnails/Objects/cat/TB_Star.png", 40, 40);
        Picture(Content / "Thumbnails/Objects/cat/TB_Moon.png", 40, 40);
        Picture(Content / "Objects/cat/Star.png", 60, 30);
        fs::create_directories(Content / "Thumbnails/Objects/A&B");
        BuildObjectLibrary(Window->Context());
    }
    // Dereferences without a check, so it relies on the objects list always existing on the
    // window.
    QListWidget& Objects() { return *Find<QListWidget>(*Window, ctl::ListViewObjectView); }
    QPoint ItemCenter(QListWidget& list, int row) { return list.visualItemRect(list.item(row)).center(); }
    TdtpDocument& Document() { return Window->FDocument(); }

    TTestHome Home;
    TFakeServices Services;
    std::unique_ptr<TfrmMain> Window;
    fs::path Content;
};

}  // namespace

TEST_F(ContentBrowsersWindowTest, TheDocksCarryTheirCaptions)
{
    const std::pair<std::string_view, const char*> docks[] = {{frames::dockpanelLeft1, "Logo Concept & Info"},
                                                              {frames::DockpanelLeft2, "Objects"},
                                                              {frames::DockPanelLeft3, "Taglines"},
                                                              {frames::DockPanelRight2, "Alignment"}};
    for (const auto& [name, caption] : docks) {
        auto* dock = Find<QDockWidget>(*Window, name);
        ASSERT_NE(dock, nullptr);
        EXPECT_EQ(dock->windowTitle(), caption) << name;
    }
}

// Building the library a second time must still leave two entries, not four. The ampersand in A&B
// is doubled so the menu shows it literally instead of treating it as a shortcut marker.
TEST_F(ContentBrowsersWindowTest, TheObjectsMenuIsReplacedOnEachBuildAndShowsAnAmpersand)
{
    MakeLibrary();
    BuildObjectLibrary(Window->Context());
    QMenu* menu = Find<QAction>(*Window, cmd::mnuObjects)->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->objectName(), "_mnuObjects0");
    EXPECT_EQ(menu->actions()[0]->text(), "A&&B");
    EXPECT_EQ(menu->actions()[1]->text(), "cat");
    auto* grid = Find<QTableWidget>(*Window, ctl::AdvSGObjectList);
    EXPECT_EQ(grid->rowCount(), 3);
    // With no missing content to fetch shown at this point, the download button stays hidden.
    EXPECT_FALSE(Find<QToolButton>(*Window, ctl::btnDownloadContent)->isVisible());
}

TEST_F(ContentBrowsersWindowTest, ACategoryClickShowsItsThumbnailsRedWhileMissing)
{
    MakeLibrary();
    auto* grid = Find<QTableWidget>(*Window, ctl::AdvSGObjectList);
    // Row 1 is "A&B", empty; row 2 is "cat".
    EXPECT_EQ(Objects().count(), 0);
    // Row 2 is cat, so the click fills the objects list with its two thumbnails.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(2, 0)).center());
    ASSERT_EQ(Objects().count(), 2);
    EXPECT_EQ(Objects().item(0)->text(), "Moon");
    // Moon is red because its object file is absent; Star, which has one, stays black.
    EXPECT_EQ(Objects().item(0)->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(Objects().item(1)->text(), "Star");
    EXPECT_EQ(Objects().item(1)->foreground().color(), QColor(0, 0, 0));
}

// A category of a thousand thumbnails shows its items at once, with the first icons decoded; the rest follow
// between events, so the window takes input meanwhile.
TEST_F(ContentBrowsersWindowTest, ACategoryOfAThousandShowsAtOnceAndDecodesItsIconsBetweenEvents)
{
    // One 32 x 32 thumbnail is copied a thousand times into category many. A library built from it
    // has 2 grid rows, with many on row 1.
    constexpr int kCount = 1000;
    const fs::path thumbs = Content / "Thumbnails/Objects/many";
    Picture(thumbs / "TB_0000.png", 32, 32);
    for (int i = 1; i < kCount; ++i) {
        char name[32];
        // For example, i = 7 gives TB_0007.png, and i = 999 gives TB_0999.png.
        std::snprintf(name, sizeof name, "TB_%04d.png", i);
        fs::copy_file(thumbs / "TB_0000.png", thumbs / name);
    }
    BuildObjectLibrary(Window->Context());
    auto* grid = Find<QTableWidget>(*Window, ctl::AdvSGObjectList);
    ASSERT_EQ(grid->rowCount(), 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(1, 0)).center());
    ASSERT_EQ(Objects().count(), kCount);
    // An icon counts as decoded when its top-left pixel is no longer white.
    const auto decoded = [this](int i) {
        return Objects().item(i)->icon().pixmap(kObjectIconSide).toImage().pixelColor(0, 0) !=
               QColor(Qt::white);
    };
    const auto decodedCount = [&] {
        int count = 0;
        for (int i = 0; i < kCount; ++i) count += decoded(i);
        return count;
    };
    // Right after the click, between 1 and 64 icons may be decoded. Then the last icon must appear
    // within 20 s, and after that every icon.
    const int atOnce = decodedCount();
    EXPECT_GT(atOnce, 0);
    EXPECT_LE(atOnce, 64) << "the dock decoded every icon before the window could take input";
    EXPECT_TRUE(QTest::qWaitFor([&] { return decoded(kCount - 1); }, 20000));
    EXPECT_EQ(decodedCount(), kCount);
    // The item's caption is the file name without TB_ and the extension.
    EXPECT_EQ(Objects().item(kCount - 1)->text(), "0999");
}

TEST_F(ContentBrowsersWindowTest, TheRightButtonAndAnArrowKeyPutTheObjectIntoTheSelectedPicture)
{
    MakeLibrary();
    auto* grid = Find<QTableWidget>(*Window, ctl::AdvSGObjectList);
    // setCurrentCell emits no click, so the thumbnails of cat are loaded directly.
    grid->setCurrentCell(2, 0);
    loadObjectThumbnails(Window->Context(), *ObjectLibraryOf(Window->State()));
    Picture(Content / "old.png", 10, 10);
    auto picture = std::make_unique<TdtpBitmapShape>();
    picture->Image().LoadFromFile((Content / "old.png").string());
    picture->SetDocBounds(5, 5, 20.4f, 20.4f);
    TdtpBitmapShape* shape = picture.get();
    Document().AddShape(std::move(picture));
    Document().ToggleShapeSelection(shape);
    // The undo history is cleared here so the single Undo below reverts only the replacement.
    Document().ClearUndo();

    // A right click on Star replaces the selected picture's image with the 60-pixel-wide Star.png
    // and adds no shape. Undo restores the 10-pixel image.
    QTest::mouseClick(Objects().viewport(), Qt::RightButton, {}, ItemCenter(Objects(), 1));
    auto* now = dynamic_cast<TdtpBitmapShape*>(Document().GetShape(0));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->Image().Bitmap()->Width(), 60);
    EXPECT_FLOAT_EQ(now->DocWidth(), 20);
    EXPECT_EQ(Document().ShapeCount(), 1) << "the right button inserts nothing";
    Document().Undo();
    EXPECT_EQ(dynamic_cast<TdtpBitmapShape*>(Document().GetShape(0))->Image().Bitmap()->Width(), 10);

    // The shape now at index 0 is toggled into the selection again before the arrow key is tried.
    Document().ToggleShapeSelection(Document().GetShape(0));
    Objects().setFocus();
    // The key release, not the press, is what the list acts on here.
    QTest::keyRelease(&Objects(), Qt::Key_Right);
    EXPECT_EQ(dynamic_cast<TdtpBitmapShape*>(Document().GetShape(0))->Image().Bitmap()->Width(), 60);
}

TEST_F(ContentBrowsersWindowTest, ATaglineClickedLandsOnThePageAsText)
{
    auto* list = Find<QListWidget>(*Window, ctl::AdvListViewTagline);
    list->clear();
    // The blank second item sits beside a real tagline; only the first is clicked.
    list->addItems({"Built to last", "   "});
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    auto* text = dynamic_cast<TdtpTextShape*>(Document().InsertShape());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text(), u"Built to last");
}

TEST_F(ContentBrowsersWindowTest, TheRibbonButtonsShowTheirDocks)
{
    // The Objects dock is hidden first so the click proves the button shows it.
    Window->findChild<QDockWidget*>(QString::fromLatin1(frames::DockpanelLeft2.data()))->hide();
    QTest::mouseClick(Find<QToolButton>(*Window, ctl::AdvGlowButtonObject), Qt::LeftButton);
    EXPECT_TRUE(Find<QDockWidget>(*Window, frames::DockpanelLeft2)->isVisible());
    // The Taglines button is expected to raise one information message answered with OK; TearDown
    // fails if it never comes.
    Services.ExpectedPrompts = {{"", mtInformation, mrOk}};
    QTest::mouseClick(Find<QToolButton>(*Window, ctl::GMBtnTagline), Qt::LeftButton);
    EXPECT_TRUE(Find<QDockWidget>(*Window, frames::DockPanelLeft3)->isVisible());
}

TEST_F(ContentBrowsersWindowTest, TheWindowRefusesToCloseWhileADownloadWaits)
{
    // Busy is cleared again afterwards so the fixture can destroy the window.
    Window->State().Busy = true;
    EXPECT_FALSE(Window->close());
    Window->State().Busy = false;
}

// The start page keeps its own thumbnail list: browsing another category there does not change what a click
// on the dock inserts.
TEST_F(ContentBrowsersWindowTest, TheDockInsertsFromItsOwnListAfterTheStartPageBrowsedAnotherCategory)
{
    // Category a holds Wide (80 x 40) and category b holds Small (20 x 10). The start page browses
    // b into its own list, yet the dock's first item still inserts an 80-pixel-wide picture from
    // a.
    Picture(Content / "Thumbnails/Objects/a/TB_Wide.png", 16, 16);
    Picture(Content / "Objects/a/Wide.png", 80, 40);
    Picture(Content / "Thumbnails/Objects/b/TB_Small.png", 16, 16);
    Picture(Content / "Objects/b/Small.png", 20, 10);
    BuildObjectLibrary(Window->Context());

    TStartPageHost host(Window->Context(), TStartPageView::Objects);
    THomePageEnvironment env;
    env.ContentFolder = ContentFolder;
    TfrmHomePage page(host, env);
    page.btnObjectsBigClick();
    page.AdvObjectList->setCurrentCell(2, 0);
    page.FObjectThumbnailFiles =
        page.FillObjectList(*page.AdvObjectList, *page.LvObjectsView, "TB_", ContentFolder, page.ilObjects);
    ASSERT_EQ(page.FObjectThumbnailFiles, (std::vector<std::string>{"TB_Small.png"}));

    QTest::mouseClick(Objects().viewport(), Qt::LeftButton, {}, ItemCenter(Objects(), 0));
    auto* picture = dynamic_cast<TdtpBitmapShape*>(Document().InsertShape());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Image().Bitmap()->Width(), 80);
}
