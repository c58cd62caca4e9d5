// The recent projects as a person reaches them in the real window, on the offscreen platform: the classic
// File menu's "Recent Projects" and the application menu's list, each entry a menu item that asks to save the
// document before it opens its project.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <filesystem>
#include <memory>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../WindowFixture.h"
#include "editor/frame/EditorState.h"
#include "editor/commands/FileCommands.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/RecentProjects.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "platform/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

// Each test here builds a real main window over the fake services. The window is made only when a
// test calls OpenWindow, so a test can store recent paths first.
class RecentProjectsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        InitializeUnits();
    }
    void TearDown() override
    {
        // This check runs before the window is destroyed. A prompt still queued means the code
        // under test never asked the question the test scripted for it.
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
        Window.reset();
    }

    void OpenWindow()
    {
        // The window is shown before the wait, and the start page counts as run once the fake
        // services have seen exactly one run.
        Window = NewMainWindow(Services);
        Window->show();
        // An ASSERT inside a helper returns only from the helper. The calling test goes on after a
        // timeout, with the failure already recorded.
        ASSERT_TRUE(QTest::qWaitFor([this] { return Services.StartPageRuns == 1; }));
    }
    // A project on disk, written by the engine alone.
    std::string WriteProject(const std::string& name) const
    {
        const fs::path path = Home.Root() / name;
        TdtpDocument document;
        document.NewDocument();
        // The engine writes the project with no window involved, so the recent entry points at a
        // file that really opens.
        document.SaveToFile(path.string());
        return path.string();
    }
    static void StorePaths(const std::vector<std::string>& paths)
    {
        TSettingsStore store;
        // The count goes under MruCountValue and the paths under keys numbered from 1. For twelve
        // paths that is count "12" and keys "1" to "12", so paths[0] is key "1".
        ASSERT_TRUE(store.WriteString(RecentFilesKey, MruCountValue, std::to_string(paths.size())));
        for (size_t i = 0; i < paths.size(); ++i)
            ASSERT_TRUE(store.WriteString(RecentFilesKey, std::to_string(i + 1), paths[i]));
    }

    // Both menus are found by their control names on the live window, and the pointer is
    // dereferenced as it is returned.
    QMenu& Classic() { return *Find<QMenu>(*Window, ctl::mnuRecentProjects); }
    QMenu& AppMenu() { return *Find<QMenu>(*Window, frames::AdvPreviewMainMenuPopup); }
    // The entries of a list: the items that carry a path.
    static std::vector<QAction*> Entries(const QMenu& menu)
    {
        std::vector<QAction*> entries;
        for (QAction* action : menu.actions())
            if (action->data().isValid()) entries.push_back(action);
        return entries;
    }
    void Modify()
    {
        // One added shape and the modified flag make the document count as changed, so opening a
        // project first asks whether to save it.
        Window->FDocument().AddShape(std::make_unique<TdtpRectangleShape>());
        Window->FDocument().SetModified(true);
    }

    TTestHome Home;
    TFakeServices Services;
    std::unique_ptr<TfrmMain> Window;
};

}  // namespace

TEST_F(RecentProjectsWindowTest, EachMenuShowsTenAndOpensTheThirdAfterAsking)
{
    std::vector<std::string> paths;
    for (int i = 1; i <= 12; ++i)
        paths.push_back((Home.Root() / ("missing" + std::to_string(i) + ".mkw")).string());
    // Every stored path is missing except index 2, the third entry, which is a real project. Its
    // settings key is "3".
    paths[2] = WriteProject("third.mkw");
    StorePaths(paths);
    OpenWindow();

    // Twelve paths are stored, but each menu lists ten.
    ASSERT_EQ(Entries(Classic()).size(), 10u);
    ASSERT_EQ(Entries(AppMenu()).size(), 10u);
    // The application menu's recent item shows only while the list has entries, as the next test
    // checks for an empty list.
    EXPECT_TRUE(Find<QAction>(*Window, ctl::AdvPreviewMainMenuRecent)->isVisible());
    // Object names count from 1, so index 2 is "_menu3".
    EXPECT_EQ(Entries(Classic())[2]->objectName(), QStringLiteral("_menu3"));

    struct TCase {
        const char* Menu;
        TModalResult Answer;
        bool Opens;
    };
    // Each menu gets two cases. Cancel leaves the changed document in place, while No discards it
    // and opens the third project.
    const TCase cases[] = {{"classic", mrCancel, false},
                           {"classic", mrNo, true},
                           {"application", mrCancel, false},
                           {"application", mrNo, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Menu) + (c.Opens ? " opens" : " stays"));
        // Every case starts from a blank, untitled, changed document. That is why the untitled
        // form of the save question is the one scripted.
        ResetToBlankDocument(Window->Context());
        Window->State().CurrentFileName.clear();
        Modify();
        Services.ExpectedPrompts.push_back({kAskSaveUntitledText, mtConfirmation, c.Answer});
        QMenu& menu = std::string(c.Menu) == "classic" ? Classic() : AppMenu();
        // Triggering runs the open at once, and the fake services answer the queued question.
        Entries(menu)[2]->trigger();
        EXPECT_TRUE(Services.ExpectedPrompts.empty());
        // An opened project becomes the current file and clears the modified flag. A cancelled one
        // leaves the name empty and the flag set.
        EXPECT_EQ(Window->State().CurrentFileName, c.Opens ? paths[2] : "");
        EXPECT_EQ(Window->FDocument().Modified(), !c.Opens);
    }
}

TEST_F(RecentProjectsWindowTest, APathWithAnAmpersandShowsAsWrittenAndOpens)
{
    OpenWindow();
    // With nothing stored, the classic list is empty and the application menu hides its recent
    // item.
    EXPECT_TRUE(Entries(Classic()).empty());
    EXPECT_FALSE(Find<QAction>(*Window, ctl::AdvPreviewMainMenuRecent)->isVisible());
    const std::string path = (Home.Root() / "a&b.mkw").string();

    // A save lists the project at once in the classic menu.
    SaveDocumentFile(Window->Context(), path);
    // The save adds the entry straight away, with no restart of the window.
    ASSERT_EQ(Entries(Classic()).size(), 1u);
    QAction* entry = Entries(Classic()).front();
    // Shown with one "&", which marks no key.
    EXPECT_EQ(entry->iconText().toStdString(), "1." + path);
    EXPECT_EQ(entry->text().toStdString(), "1." + (Home.Root() / "a&&b.mkw").string());

    ResetToBlankDocument(Window->Context());
    Window->State().CurrentFileName.clear();
    // The reset document is unchanged, so no question is scripted, and TearDown would fail on any
    // prompt left queued.
    entry->trigger();
    EXPECT_EQ(Window->State().CurrentFileName, path);

    // The application menu's list is read at start-up.
    Window.reset();
    OpenWindow();
    ASSERT_EQ(Entries(AppMenu()).size(), 1u);
    // The application menu shows the number, three spaces and the file name only, not the whole
    // path.
    EXPECT_EQ(Entries(AppMenu()).front()->iconText(), QStringLiteral("1   a&b.mkw"));
    ResetToBlankDocument(Window->Context());
    Window->State().CurrentFileName.clear();
    Entries(AppMenu()).front()->trigger();
    EXPECT_EQ(Window->State().CurrentFileName, path);
}
