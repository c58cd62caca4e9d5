// Help, tips, web links and outside programs, run against the recording shell: which page or address each
// command opens, what the tips window lists (read as Python's configparser reads the same file), and that
// nothing starts when the user stops at the question to save.

#include <gtest/gtest.h>

#include <QUrl>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "editor/frame/EditorState.h"
#include "editor/commands/FileCommands.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/HelpCommands.h"
#include "editor/models/MainController.h"
#include "editor/frame/Publisher.h"
#include "editor/frame/unitLib.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpPolygonShape.h"

namespace fs = std::filesystem;

namespace {

// The help pages shipped in the source tree. Every expected path and address below is built from
// this folder, so the tests check the real pages and not copies of them.
const fs::path kShippedHelp = fs::path(SC_SOURCE_DIR) / "data" / "program" / "help";

// The fake shell records addresses as strings, so an expected address must match character for
// character. QUrl's FullyEncoded form percent-encodes characters such as a space, which becomes
// %20.
std::string FileUrl(const fs::path& file)
{
    return QUrl::fromLocalFile(QString::fromStdString(file.string()))
        .toString(QUrl::FullyEncoded)
        .toStdString();
}

// Topics start with "::/", which the first test asserts. Dropping those three characters leaves a
// path relative to the help folder, so "::/Basics/a.htm" maps to kShippedHelp/Basics/a.htm.
fs::path TopicPage(std::string_view topic)
{
    return kShippedHelp / std::string(topic.substr(3));
}

// Each test gets a fresh document, editor state and fakes. Context refers to them, and it is
// declared after them so that members, which are built in declaration order, exist before it is
// made.
class HelpCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeUnits();
        // The trailing slash is needed because ProgramFolder is joined by plain concatenation, as
        // in ProgramFolder + "Tips.ini". A test may point it elsewhere before installing the help.
        ProgramFolder = (fs::path(SC_SOURCE_DIR) / "data" / "program").string() + "/";
    }
    void TearDown() override
    {
        // The help handler installed by a test would otherwise outlive that test's Context.
        // TearDown restores it and then requires that every scripted prompt was actually asked.
        RestoreHelpHandler(Context);
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
    }

    // Looks the command up in HelpActionSpecs by name and runs its routine with the fixture's
    // Context. A name with no entry fails the test instead of passing silently.
    void Run(std::string_view name)
    {
        for (const TMainActionSpec& spec : HelpActionSpecs())
            if (spec.Name == name) return spec.Routine(Context);
        ADD_FAILURE() << "no command " << name;
    }
    std::vector<std::string>& Opened() { return Services.FShell.Opened; }
    // Gives the document a shape and marks it modified, so commands that ask to save first have a
    // reason to ask.
    void ModifyDocument()
    {
        Document.AddShape(std::make_unique<TdtpRectangleShape>());
        Document.SetModified(true);
    }

    TTestHome Home;
    TdtpDocument Document;
    TEditorState State;
    TFakeServices Services;
    TFakeFrames Frames;
    TEditorContext Context{Document, State, Services, Frames};
};

std::string WriteFile(const fs::path& file, const std::string& text)
{
    // Binary mode writes "\r\n" and every other byte exactly as given, and the tips cases depend
    // on that.
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
}

}  // namespace

// ---- Help -------------------------------------------------------------------------------------------------

TEST(ShippedHelp, HasAPageForEveryTopicAndContextAndNoBrokenLink)
{
    ASSERT_TRUE(fs::is_regular_file(kShippedHelp / "index.htm"));
    std::vector<std::string_view> topics = {kTopicIntroduction, kTopicFirstLogo, kTopicSavingLogo,
                                            kTopicColorPalettes};
    // Contexts 0 to 5 must each map to a topic; an empty topic fails with its context number
    // shown.
    for (int context = 0; context <= 5; ++context) {
        topics.push_back(HelpContextTopic(context));
        EXPECT_FALSE(topics.back().empty()) << context;
    }
    for (std::string_view topic : topics) {
        ASSERT_TRUE(topic.starts_with("::/")) << topic;
        EXPECT_TRUE(fs::is_regular_file(TopicPage(topic))) << topic;
    }
    // Captures only relative href and src values. A value holding '#' or ':' does not match at
    // all, so anchors and addresses with a scheme are skipped. Each match is resolved against the
    // folder of the page that links to it.
    const std::regex link(R"rx((?:href|src)="([^"#:]+)")rx");
    for (const auto& entry : fs::recursive_directory_iterator(kShippedHelp)) {
        if (entry.path().extension() != ".htm") continue;
        std::stringstream text;
        text << std::ifstream(entry.path()).rdbuf();
        const std::string page = text.str();
        for (std::sregex_iterator it(page.begin(), page.end(), link), end; it != end; ++it)
            EXPECT_TRUE(fs::exists(entry.path().parent_path() / (*it)[1].str()))
                << entry.path() << " links to " << (*it)[1];
    }
}

TEST_F(HelpCommandsTest, EachHelpEntryOpensItsPageInTheBrowser)
{
    // Installing sets HelpFileName to the shipped index; the later calls join topics onto that
    // name.
    InstallHelpHandler(Context);
    EXPECT_EQ(HelpFileName, (kShippedHelp / "index.htm").string());
    Run(cmd::AdvPreviewHelpMenuItem0);
    Run(cmd::mnuHelpTopis);
    ShowHelpFile(Context, HelpFileName + std::string(kTopicColorPalettes));
    bool callHelp = true;
    // A popup-context request is handled here and clears callHelp, and the page for context 3 is
    // opened.
    EXPECT_TRUE(HandleHelpRequest(Services.Shell(), kHelpContextPopup, 3, callHelp));
    EXPECT_FALSE(callHelp);
    // The order follows the calls: the index, the introduction topic, the colour palettes topic,
    // then the page for context 3.
    EXPECT_EQ(Opened(),
              (std::vector<std::string>{
                  FileUrl(kShippedHelp / "index.htm"), FileUrl(TopicPage(kTopicIntroduction)),
                  FileUrl(TopicPage(kTopicColorPalettes)), FileUrl(TopicPage(HelpContextTopic(3)))}));
    EXPECT_TRUE(Frames.State(cmd::AdvPreviewHelpMenuItem10).Caption == std::string("About Sigilcraft"));
}

TEST_F(HelpCommandsTest, HelpRequestsOtherThanByContextAndPathsOutOfTheHelpOpenNothing)
{
    InstallHelpHandler(Context);
    bool callHelp = true;
    // A request of kind 2 is reported as handled, yet callHelp stays true and nothing opens.
    EXPECT_TRUE(HandleHelpRequest(Services.Shell(), 2, 3, callHelp));
    EXPECT_TRUE(callHelp);
    // Topics that climb out of the help folder, an empty topic, a missing page and a system path
    // all open nothing. So does the following call, which puts an absolute path to the real index
    // after "::".
    for (const char* topic :
         {"::/../Tips.ini", "::/Exporting/../../Tips.ini", "::/", "::/missing.htm", "::/etc/passwd"})
        ShowHelpFile(Context, HelpFileName + topic);
    ShowHelpFile(Context, HelpFileName + "::" + (kShippedHelp / "index.htm").string());
    EXPECT_EQ(Opened(), std::vector<std::string>{});
}

TEST_F(HelpCommandsTest, WithoutTheHelpOneMessageAtStartThenHelpOpensNothing)
{
    // The program folder now holds no help. Installing must show the one scripted notice, with the
    // missing index path after "\r".
    ProgramFolder = Home.Root().string() + "/";
    const std::string index = Home.Root().string() + "/help/index.htm";
    Services.ExpectedPrompts.push_back({"Help file not found\r" + index, mtInformation, mrOk});
    InstallHelpHandler(Context);
    Run(cmd::AdvPreviewHelpMenuItem0);
    Run(cmd::mnuHelpTopis);
    bool callHelp = true;
    HandleHelpRequest(Services.Shell(), kHelpContext, 1, callHelp);
    EXPECT_EQ(Opened(), std::vector<std::string>{});
    // Only the notice at install time is shown; the later help commands open nothing and ask
    // nothing.
    EXPECT_EQ(Services.Prompts.size(), 1u);
}

TEST_F(HelpCommandsTest, F1OpensTheIndexShippedBesideTheProgram)
{
    // F1 reaches help through the controller's key handling after FormCreate. The expected address
    // comes from HelpFileName as it stands after that.
    TMainController controller(Context);
    controller.BindDocumentEvents();
    controller.FormCreate({});
    controller.FormKeyDown(QKeyCombination(Qt::Key_F1));
    ASSERT_EQ(Opened().size(), 1u);
    EXPECT_EQ(Opened()[0], FileUrl(fs::path(HelpFileName)));
    // Beyond equalling HelpFileName's address, the opened address must end with the shipped
    // index's place under help.
    EXPECT_TRUE(Opened()[0].ends_with("/help/index.htm")) << Opened()[0];
    controller.FormDestroy();
}

// ---- Web pages, the updater and the character map ---------------------------------------------------------

TEST_F(HelpCommandsTest, WebItemsOpenTheirHttpsAddresses)
{
    // The tutorials address and the maker address are each reached from two menu entries. Opened
    // is cleared for each case, so each command is checked on its own.
    const struct {
        std::string_view Command;
        const char* Address;
    } cases[] = {
        {cmd::AdvPreviewHelpMenuItem1, kTutorialsPage},  {cmd::AdvPreviewHelpMenuItem7, kTutorialsPage},
        {cmd::AdvPreviewHelpMenuItem3, kMakerWebSite},   {cmd::mnuWWW, kMakerWebSite},
        {cmd::AdvPreviewHelpMenuItem4, kProductWebSite},
    };
    for (const auto& c : cases) {
        Opened().clear();
        Run(c.Command);
        EXPECT_EQ(Opened(), std::vector<std::string>{c.Address}) << c.Command;
        EXPECT_TRUE(std::string_view(c.Address).starts_with("https://")) << c.Address;
    }
}

TEST_F(HelpCommandsTest, UpdateCheckOpensTheSoftwareCentreOnlyOnceTheWorkIsSavedOrGivenUp)
{
    const std::string software = std::string("appstream://") + kAppStreamId;
    const struct {
        TModalResult Answer;
        bool DialogSaves;
        std::vector<std::string> Opened;
    } cases[] = {
        {mrCancel, false, {}},
        {mrYes, false, {}},  // the Save dialog is cancelled
        {mrNo, false, {software}},
    };
    for (const auto& c : cases) {
        Opened().clear();
        ModifyDocument();
        Services.ExpectedPrompts.push_back({"", mtConfirmation, c.Answer});
        Run(cmd::AdvPreviewHelpMenuItem5);
        EXPECT_EQ(Opened(), c.Opened) << c.Answer;
        EXPECT_TRUE(Services.FShell.Started.empty());
    }
}

TEST_F(HelpCommandsTest, UpdateCheckOfASaveThatFailsOpensNothing)
{
    ModifyDocument();
    // A project folder that is a file: the save cannot write there.
    WriteFile(Home.Root() / "Blocked", "not a folder");
    Services.SaveAnswer = TSaveDialogResult{Home.Root().string(), "Blocked", "Logo", 0};
    // The confirmation is answered Yes, then the failed save shows an error. Both prompts must
    // come, and the update address is never opened.
    Services.ExpectedPrompts.push_back({"", mtConfirmation, mrYes});
    Services.ExpectedPrompts.push_back({"", mtError, mrOk});
    Run(cmd::mnuCheckForUpdate);
    EXPECT_EQ(Opened(), std::vector<std::string>{});
}

TEST_F(HelpCommandsTest, UpdateCheckWithoutASoftwareCentreOpensTheDownloadPage)
{
    // When the shell reports that the appstream address was not handled, the command opens the
    // download page after trying the appstream address.
    Services.FShell.AppStreamHandled = false;
    Run(cmd::mnuCheckForUpdate);
    EXPECT_EQ(Opened(),
              (std::vector<std::string>{std::string("appstream://") + kAppStreamId, kDownloadPage}));
    EXPECT_TRUE(Services.FShell.Started.empty());
}

TEST_F(HelpCommandsTest, SymbolStartsTheFirstCharacterMapThereIs)
{
    // With no programs known, nothing starts and no prompt is scripted.
    Run(cmd::btnInsertSymbol);
    EXPECT_TRUE(Services.FShell.Started.empty());
    Services.FShell.Programs = {{"kcharselect", "/usr/bin/kcharselect"},
                                {"gnome-characters", "/usr/bin/gnome-characters"}};
    Run(cmd::btnInsertSymbol);
    // With both programs available only one starts, and it is gnome-characters.
    EXPECT_EQ(Services.FShell.Started, std::vector<std::string>{"/usr/bin/gnome-characters"});
}

TEST_F(HelpCommandsTest, AboutAndMigrationGoThroughTheirServices)
{
    // Both About entries run the about box, so its count is 2; the migration entry runs it once.
    Run(cmd::AdvPreviewHelpMenuItem10);
    Run(cmd::mnuAboutUs);
    Run(cmd::AdvPreviewHelpMenuItem9);
    EXPECT_EQ(Services.AboutBoxRuns, 2);
    EXPECT_EQ(Services.Migrations, 1);
}

// ---- Tips -------------------------------------------------------------------------------------------------

TEST_F(HelpCommandsTest, TipsTable)
{
    const struct {
        const char* Ini;
        std::vector<std::string> Tips;
    } cases[] = {
        {"[tip]\nTotal count=3\n1=First\n3=Third\n", {"First", "", "Third"}},
        {"[Tip]\r\ntotal COUNT = 2\r\n1 = One \r\n2=Two\r\n", {"One", "Two"}},
        {"[other]\nTotal count=2\n1=a\n[tip]\n2=b\n", {"No tips available"}},
        {"[tip]\nTotal count=0\n1=a\n", {"No tips available"}},
        {"[tip]\nTotal count=-4\n1=a\n", {"No tips available"}},
        {"[tip]\nTotal count=many\n1=a\n", {"No tips available"}},
        {"", {"No tips available"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadTips(WriteFile(Home.Root() / "Tips.ini", c.Ini)), c.Tips) << c.Ini;
    // A file that does not exist falls back the same way.
    EXPECT_EQ(ReadTips((Home.Root() / "none.ini").string()), std::vector<std::string>{"No tips available"});
}

TEST_F(HelpCommandsTest, AHugeCountStaysBounded)
{
    // A count at the largest 32-bit int is cut to kMaxTips entries, and the tips that exist are
    // still read. A count too large for 64 bits is cut the same way and is not treated as no
    // count.
    const auto tips = ReadTips(WriteFile(Home.Root() / "Tips.ini", "[tip]\nTotal count=2147483647\n1=a\n"));
    ASSERT_EQ(tips.size(), size_t(kMaxTips));
    EXPECT_EQ(tips[0], "a");
    EXPECT_EQ(
        ReadTips(WriteFile(Home.Root() / "Tips.ini", "[tip]\nTotal count=99999999999999999999\n")).size(),
        size_t(kMaxTips));
}

TEST_F(HelpCommandsTest, TipsReadAsConfigparserReadsThem)
{
    // Each line tries one parsing rule: a comment line, quotes kept, only the first '=' splitting,
    // backslashes taken literally, multibyte UTF-8, blanks trimmed, and percent signs left alone
    // because the script turns interpolation off.
    const std::string ini =
        "; the program's tips\n"
        "[tip]\n"
        "Total Count=7\n"
        "1=Commas, commas, and more commas\n"
        "2=\"Quoted\" and 'single' quotes\n"
        "3=a=b=c\n"
        "4=C:\\Logos\\new\\t and \\\\ back\\n\n"
        "5=\xCE\xA9\xCE\xBB \xE2\x80\x94 Unicode\n"
        "6=   blanks around   \n"
        "7=%(percent)s 100%\n";
    const std::string file = WriteFile(Home.Root() / "Tips.ini", ini);
    // configparser folds key case, so 'total count' finds "Total Count". Each tip is written as
    // UTF-8 followed by a NUL byte, so a tip may hold any other character.
    const std::string script =
        WriteFile(Home.Root() / "read.py",
                  "import configparser, sys\n"
                  "c = configparser.ConfigParser(interpolation=None)\n"
                  "c.read(sys.argv[1], encoding='utf-8')\n"
                  "t = c['tip']\n"
                  "for i in range(1, t.getint('total count') + 1):\n"
                  "    sys.stdout.buffer.write(t.get(str(i), '').encode() + b'\\0')\n");
    // Both paths are wrapped in single quotes for the shell. A nonzero exit status from the script
    // fails the test.
    FILE* pipe = popen(("/usr/bin/python3 '" + script + "' '" + file + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    // Reads until fread returns 0, appending exactly the bytes each call read.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    ASSERT_EQ(pclose(pipe), 0);
    std::vector<std::string> expected;
    // Splits the output at each NUL; the empty text after the last NUL is not kept.
    for (size_t start = 0, end; (end = output.find('\0', start)) != std::string::npos; start = end + 1)
        expected.push_back(output.substr(start, end - start));
    ASSERT_EQ(expected.size(), 7u);
    EXPECT_EQ(ReadTips(file), expected);
}

TEST_F(HelpCommandsTest, TipsCommandsFillAndShowTheTipsWindow)
{
    // The tips window is filled from the Tips.ini beside the program and made visible.
    Run(cmd::mnuTips);
    const TFrameState tips = Frames.State(frames::alertTips);
    EXPECT_EQ(tips.Visible, true);
    ASSERT_TRUE(tips.Items);
    EXPECT_EQ(*tips.Items, ReadTips(ProgramFolder + "Tips.ini"));
    EXPECT_EQ(tips.Items->size(), 10u);
    // Frame states are cleared, so the second command must fill the window again by itself.
    Frames.States.clear();
    Run(cmd::AdvPreviewHelpMenuItem6);
    EXPECT_EQ(Frames.State(frames::alertTips).Items->size(), 10u);
}
