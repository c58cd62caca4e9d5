// What the real main window (offscreen) tells a person, as they reach it: a picture the readers refuse,
// help and web pages with no program to show them (the desktop's own handler table underneath, emptied),
// and the status bar and "Working File Saved" right after a save and after a Close.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../WindowFixture.h"
#include "editor/QtShell.h"
#include "editor/commands/CommandStates.h"
#include "editor/commands/FileCommands.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/HelpCommands.h"
#include "editor/frame/Publisher.h"
#include "editor/frame/unitLib.h"
#include "editor/commands/unitLibInsert.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"

namespace fs = std::filesystem;

namespace {

// The fake services, but pages go to the desktop's real opener.
class TDesktopServices : public TFakeServices {
public:
    TShellService& Shell() override { return Desktop; }
    TQtShell Desktop;
};

void WriteBytes(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

class TellingWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A desktop where no program is set for any page: no browser, no handler of the desktop's own.
        Home.Set("BROWSER", "");
        Home.Set("XDG_CURRENT_DESKTOP", "");
        Home.Set("XDG_DATA_DIRS", (Home.Root() / "no-programs").string());
        Home.Set("XDG_CONFIG_DIRS", (Home.Root() / "no-settings").string());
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
    // Runs a command's item as a click on it does.
    void Click(std::string_view name)
    {
        auto* item = Find<QAction>(*Window, name);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled()) << name;
        item->trigger();
    }
    std::string Text(std::string_view label) { return Find<QLabel>(*Window, label)->text().toStdString(); }

    TTestHome Home;
    TDesktopServices Services;
    std::unique_ptr<TfrmMain> Window;
};

}  // namespace

TEST_F(TellingWindowTest, APictureTheReadersRefuseIsToldWithTheReason)
{
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"noise.png", std::string(400, '\x5A')},
        {"cut.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11)},
        {"cut.jp2", std::string("\x00\x00\x00\x0CjP  \x0D\x0A\x87\x0A", 12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = Home.Root() / c.name;
        WriteBytes(file, c.bytes);
        Services.OpenFileAnswer = file.string();
        Services.ExpectedPrompts = {{"", mtError, mrOk}};
        Click(cmd::AdvPreviewMainMenuItem5);
        ASSERT_FALSE(Services.Prompts.empty());
        const std::string head =
            "The picture could not be read and was not inserted:\n" + file.string() + "\n";
        const std::string& told = Services.Prompts.back();
        ASSERT_TRUE(told.starts_with(head)) << told;
        EXPECT_GT(told.size(), head.size()) << "the reason is missing";
        EXPECT_EQ(Window->FDocument().InsertShape(), nullptr);
        EXPECT_EQ(Window->FDocument().ShapeCount(), 0);
    }
}

TEST_F(TellingWindowTest, APageNoProgramOpensIsToldWithItsAddress)
{
    Services.ExpectedPrompts = {{"", mtInformation, mrOk}};
    Click(cmd::mnuHelpTopis);
    ASSERT_EQ(Services.Prompts.size(), 1u);
    const std::string head = "No program could open this page. Its address is:\nfile://";
    EXPECT_TRUE(Services.Prompts[0].starts_with(head)) << Services.Prompts[0];
    EXPECT_TRUE(Services.Prompts[0].ends_with("/help/Introduction/Sigilcraft.htm")) << Services.Prompts[0];

    for (const auto& [item, address] :
         {std::pair{cmd::mnuWWW, kMakerWebSite}, std::pair{cmd::AdvPreviewHelpMenuItem4, kProductWebSite}}) {
        Services.ExpectedPrompts = {
            {std::string("No program could open this page. Its address is:\n") + address, mtInformation,
             mrOk}};
        Click(item);
    }
}

TEST_F(TellingWindowTest, TheStatusBarFollowsASaveAtOnceAndForgetsTheFileOnClose)
{
    auto* panel = Find<QLabel>(*Window, frames::statusMainPanel0);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Text(ctl::lblWorkingFileSavedValue), "No");

    Services.SaveAnswer = TSaveDialogResult{Home.Root().string(), "Acme", "Logo", 0};
    Click(cmd::AdvPreviewMainMenuItem2);
    const std::string project = (Home.Root() / "Acme" / "Logo.mkw").string();
    ASSERT_TRUE(fs::exists(project));
    // Right after the save, with no other click.
    EXPECT_EQ(Text(ctl::lblWorkingFileSavedValue), "yes");
    EXPECT_EQ(panel->text().toStdString(), ShortenPath(project, 50));

    Click(cmd::AdvPreviewMainMenuItem9);
    ASSERT_EQ(Window->FDocument().PageCount(), 0);
    // Also after whatever the window refreshes next.
    QTest::qWait(50);
    UpdateCommandStates(Window->Context());
    EXPECT_EQ(Text(ctl::lblWorkingFileSavedValue), "No");
    EXPECT_EQ(panel->text().toStdString(), kFileNotSavedText);
}
