// New, Revert and Close as a person reaches them: items of the application menu and of the File menu of the
// real window, on the offscreen platform, with scripted answers for the prompts and the New dialog.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../WindowFixture.h"
#include "editor/commands/FileCommands.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/unitLib.h"
#include "editor/unitMain.h"
#include "editor/unitMainActions.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "platform/GlyphOutlines.h"

namespace {

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FileCommandsWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SetGlyphFontConfigFile(SC_FIXTURES "/fonts/fonts.conf"); }
    static void TearDownTestSuite() { SetGlyphFontConfigFile(""); }
    void SetUp() override
    {
        ProjectsFolder = (Home.Root() / "Projects").string();
        Window = NewMainWindow(Services);
        ASSERT_TRUE(ShowMainWindow(*Window, Services, TShownAs::Active));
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
    // A command of the hidden classic menus, as its key or tool button reaches it.
    QAction* Command(std::string_view name) { return Find<QAction>(*Window, name); }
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

    // Revert as the classic command, then from the application menu.
    for (QAction* revert : {Command(cmd::mnuRevert), ItemOf(AppMenu(), cmd::AdvPreviewMainMenuItem4)}) {
        AddShape();
        ASSERT_EQ(document.GetPage(0)->ShapeCount(), 1);
        Services.ExpectedPrompts.push_back({kConfirmRevertText, mtConfirmation, mrYes});
        Click(revert);
        EXPECT_EQ(document.GetPage(0)->ShapeCount(), 0) << revert->objectName().toStdString();
        EXPECT_FALSE(document.Modified());
    }

    // Close from the application menu, New again, and Close as the classic command.
    Click(ItemOf(AppMenu(), cmd::AdvPreviewMainMenuItem9));
    EXPECT_EQ(document.PageCount(), 0);
    Click(ItemOf(AppMenu(), cmd::AdvPreviewMainMenuItem0));
    EXPECT_EQ(document.PageCount(), 1);
    AddShape();
    Services.ExpectedPrompts.push_back({kAskSaveUntitledText, mtConfirmation, mrNo});
    Click(Command(cmd::mnuClose));
    EXPECT_EQ(document.PageCount(), 0);
    EXPECT_FALSE(document.Modified());
}

// The rest of the file commands as a person reaches them: the ribbon's "New Logo", the application menu's
// "Open" > "Open with..." and its Preferences and Exit buttons, and the quick "Save Logo" after a Close.
TEST_F(FileCommandsWindowTest, RibbonNewLogoOpenWithSaveLogoAndTheMenuButtons)
{
    TdtpDocument& document = Window->FDocument();
    auto* newLogo = Find<QToolButton>(*Window, frames::AdvGlowButton20);
    ASSERT_NE(newLogo, nullptr);
    EXPECT_EQ(newLogo->text(), QStringLiteral("New Logo"));
    QTest::mouseClick(newLogo, Qt::LeftButton);
    EXPECT_EQ(Services.StartPageRuns, 2);

    // Saved, changed, then opened again through "Open" > "Open with...".
    Window->FDocument().AddShape(std::make_unique<TdtpRectangleShape>());
    Services.SaveAnswer = TSaveDialogResult{Home.Root().string(), "Acme", "Logo", 0};
    Click(ItemOf(AppMenu(), cmd::AdvPreviewMainMenuItem3));
    const std::string project = (Home.Root() / "Acme" / "Logo.mkw").string();
    ASSERT_EQ(Window->State().CurrentFileName, project);
    AddShape();
    QAction* open = ItemOf(AppMenu(), cmd::AdvPreviewMainMenuItem1);
    ASSERT_NE(open, nullptr);
    ASSERT_NE(open->menu(), nullptr);
    Services.OpenFileAnswer = project;
    Services.ExpectedPrompts.push_back({"", mtConfirmation, mrNo});
    Click(ItemOf(*open->menu(), cmd::AdvPreviewMainMenuOpenWith));
    EXPECT_EQ(document.GetPage(0)->ShapeCount(), 1);
    EXPECT_FALSE(document.Modified());

    // After a Close the quick "Save Logo" refuses: the project keeps its page.
    const std::string before = ReadBytes(project);
    Click(ItemOf(AppMenu(), cmd::AdvPreviewMainMenuItem9));
    ASSERT_EQ(document.PageCount(), 0);
    Services.ExpectedPrompts.push_back({kSaveNoPageText, mtInformation, mrOk});
    QTest::mouseClick(Find<QToolButton>(*Window, frames::AdvShapeButton4), Qt::LeftButton);
    EXPECT_EQ(ReadBytes(project), before);

    // The buttons at the foot of the menu: Preferences opens the Preference Panel; Exit asks first.
    QAction* preferences = ItemOf(AppMenu(), cmd::AdvPreviewMainMenuButtonPreferences);
    ASSERT_NE(preferences, nullptr);
    Services.NewAnswer = TNewDialogResult{};
    Click(ItemOf(AppMenu(), cmd::AdvPreviewMainMenuItem0));
    ASSERT_EQ(document.PageCount(), 1);
    ASSERT_TRUE(preferences->isEnabled());
    Click(preferences);
    EXPECT_EQ(Services.PreferencesRuns, std::vector<TPreferencesPage>{TPreferencesPage::CanvasSetup});
    EXPECT_EQ(AppMenu().actions().back()->objectName(), QStringLiteral("AdvPreviewMainMenuButtonExit"));
    AddShape();
    Services.ExpectedPrompts.push_back({kAskSaveUntitledText, mtConfirmation, mrCancel});
    Click(ItemOf(AppMenu(), cmd::AdvPreviewMainMenuButtonExit));
    EXPECT_TRUE(Window->isVisible());
    Services.ExpectedPrompts.push_back({kAskSaveUntitledText, mtConfirmation, mrNo});
    Click(ItemOf(AppMenu(), cmd::AdvPreviewMainMenuButtonExit));
    EXPECT_FALSE(Window->isVisible());
}
