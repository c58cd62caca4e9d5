// New, Revert and Close as a person reaches them: items of the application menu and of the File menu of the
// real window, on the offscreen platform, with scripted answers for the prompts and the New dialog.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <memory>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "editor/commands/FileCommands.h"
#include "editor/commands/unitLib.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/dtpPolygonShape.h"
#include "platform/GlyphOutlines.h"

namespace {

class FileCommandsWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SetGlyphFontConfigFile(SC_FIXTURES "/fonts/fonts.conf"); }
    static void TearDownTestSuite() { SetGlyphFontConfigFile(""); }
    void SetUp() override
    {
        TestApplication();
        InitializeUnits();
        ProjectsFolder = (Home.Root() / "Projects").string();
        Window = std::make_unique<TfrmMain>(Services, std::vector<std::string>{});
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return Services.StartPageRuns == 1; }));
    }
    void TearDown() override
    {
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
        Window.reset();
        ProjectsFolder.clear();
    }

    // The item of a menu, found by the name its command declares; null when the menu does not hold it.
    static QAction* ItemOf(const QMenu& menu, std::string_view name)
    {
        for (QAction* action : menu.actions())
            if (action->objectName() == QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())))
                return action;
        return nullptr;
    }
    QMenu& AppMenu() { return *Find<QMenu>(*Window, frames::AdvPreviewMainMenuPopup); }
    QMenu& FileMenu() { return *Find<QMenuBar>(*Window, frames::MainMenu)->actions().front()->menu(); }
    // Runs the item as a click on it does.
    static void Click(QAction* item)
    {
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
    }
    void AddShape()
    {
        Window->FDocument().AddShape(std::make_unique<TdtpRectangleShape>());
        Window->FDocument().SetModified(true);
    }

    TTestHome Home;
    TFakeServices Services;
    std::unique_ptr<TfrmMain> Window;
};

}  // namespace

TEST_F(FileCommandsWindowTest, NewRevertAndCloseWorkFromBothMenus)
{
    TdtpDocument& document = Window->FDocument();
    Services.NewAnswer = TNewDialogResult{.Width = 100, .Height = 50, .Unit = "Mm", .Resolution = 150};

    // New, from the application menu's first item.
    ASSERT_EQ(AppMenu().actions().front()->objectName(), QStringLiteral("AdvPreviewMainMenuItem0"));
    Click(ItemOf(AppMenu(), cmd::AdvPreviewMainMenuItem0));
    EXPECT_EQ(Services.NewDialogRuns, 1);
    ASSERT_EQ(document.PageCount(), 1);
    EXPECT_FLOAT_EQ(document.GetPage(0)->PageWidth(), 100);

    // Revert from the File menu, then from the application menu.
    for (std::pair<QMenu*, std::string_view> revert :
         {std::pair{&FileMenu(), cmd::mnuRevert}, std::pair{&AppMenu(), cmd::AdvPreviewMainMenuItem4}}) {
        AddShape();
        ASSERT_EQ(document.GetPage(0)->ShapeCount(), 1);
        Services.ExpectedPrompts.push_back({kConfirmRevertText, mtConfirmation, mrYes});
        Click(ItemOf(*revert.first, revert.second));
        EXPECT_EQ(document.GetPage(0)->ShapeCount(), 0) << revert.second;
        EXPECT_FALSE(document.Modified());
    }

    // Close from the application menu, New again, and Close from the File menu.
    Click(ItemOf(AppMenu(), cmd::AdvPreviewMainMenuItem9));
    EXPECT_EQ(document.PageCount(), 0);
    Click(ItemOf(AppMenu(), cmd::AdvPreviewMainMenuItem0));
    EXPECT_EQ(document.PageCount(), 1);
    AddShape();
    Services.ExpectedPrompts.push_back({kAskSaveUntitledText, mtConfirmation, mrNo});
    Click(ItemOf(FileMenu(), cmd::mnuClose));
    EXPECT_EQ(document.PageCount(), 0);
    EXPECT_FALSE(document.Modified());
}
