// New, Revert and Close, the repair of older files, and the page picture beside every save, driven through
// the file commands with scripted services. The picture is read back by Pillow
// (tests/peers/page_thumbnail.py).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "editor/frame/EditorState.h"
#include "editor/commands/FileCommands.h"
#include "editor/models/MainController.h"
#include "editor/commands/ViewCommands.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpEffectShape.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/shapes/dtpTextShape.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The line a command prints.
std::string RunCommand(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

class FileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Text shapes reach fontconfig; the application comes up first, so that fontconfig's one-time
        // set-up is not reported as a leak of this test.
        TestApplication();
        InitializeUnits();
        Controller.BindDocumentEvents();
        ResetToBlankDocument(Context);
    }
    void TearDown() override
    {
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
    }
    void Expect(const std::string& text, TMsgDlgType type, TModalResult answer)
    {
        Services.ExpectedPrompts.push_back({text, type, answer});
    }
    TdtpShape* AddRectangle()
    {
        auto owned = std::make_unique<TdtpRectangleShape>();
        TdtpShape* shape = owned.get();
        Document.AddShape(std::move(owned));
        return shape;
    }
    // Saved through the Save dialog as Home/Acme/Logo.mkw.
    fs::path SaveProject()
    {
        Services.SaveAnswer = TSaveDialogResult{Home.Root().string(), "Acme", "Logo", 0};
        EXPECT_TRUE(mnuSaveAsClick(Context));
        return Home.Root() / "Acme" / "Logo.mkw";
    }
    // The shapes of a page, by class and place: what a revert must bring back.
    std::string PageXml(int index)
    {
        TdtpPage* page = Document.GetPage(index);
        std::string text = std::to_string(page->ShapeCount()) + ":";
        for (int i = 0; i < page->ShapeCount(); ++i) {
            const TdtpShape* shape = page->GetShape(i);
            text += " " + std::string(typeid(*shape).name()) + "@" + std::to_string(shape->DocLeft()) + "," +
                    std::to_string(shape->DocTop());
        }
        return text;
    }

    TTestHome Home;
    TdtpDocument Document;
    TEditorState State;
    TFakeServices Services;
    TFakeFrames Frames;
    TEditorContext Context{Document, State, Services, Frames};
    TMainController Controller{TEditorContext{Document, State, Services, Frames}};
};

}  // namespace

// ---- The page picture -------------------------------------------------------------------------------------

TEST_F(FileCommandsTest, PagePictureIsAnOpaqueFramedPictureOfThePreviewPage)
{
    if (RunCommand("/usr/bin/python3 -c 'import PIL'") != "")
        GTEST_SKIP() << "Pillow is not installed (python3-pil)";
    struct TCase {
        float Width, Height;
        int PreviewPage;
        const char* Expected;  // what Pillow reads: size, opacity, the frame's columns and rows, the centre
    };
    // A square page fills the height and stands 10 pixels in from each side; a wide one fills the width. The
    // second page is red: the preview index chooses which page the picture shows.
    const TCase cases[] = {{127, 127, 0, "80 60 opaque 10 69 0 59 closed 255 255 255"},
                           {200, 100, 0, "80 60 opaque 0 79 10 49 closed 255 255 255"},
                           {127, 127, 1, "80 60 opaque 10 69 0 59 closed 255 0 0"}};
    for (const TCase& c : cases) {
        ResetToBlankDocument(Context);
        Document.SetDefaultPageWidth(c.Width);
        Document.SetDefaultPageHeight(c.Height);
        Document.AddPage();
        Document.GetPage(1)->SetPageColor(RGB(255, 0, 0));
        Document.SetCurrentPageIndex(0);
        State.PreviewPageIndex = c.PreviewPage;
        const fs::path file = Home.Root() / "Logo.png";
        SavePageThumbnail(Context, file.string());
        EXPECT_EQ(RunCommand(std::string("/usr/bin/python3 ") + SC_PEERS + "/page_thumbnail.py '" +
                             file.string() + "'"),
                  c.Expected)
            << c.Width << " x " << c.Height << " page " << c.PreviewPage;
    }
}

TEST_F(FileCommandsTest, EverySaveWritesThePictureBesideTheFileThroughARename)
{
    const fs::path project = SaveProject();
    const fs::path picture = fs::path(project).replace_extension(".png");
    ASSERT_TRUE(fs::exists(picture));
    // Nothing half-written is left beside the picture.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(project.parent_path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 2);

    // A picture that cannot be written leaves the old one as it was.
    const std::string before = ReadBytes(picture);
    fs::permissions(project.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    if (access(project.parent_path().c_str(), W_OK) == 0) {
        fs::permissions(project.parent_path(), fs::perms::owner_all);
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    }
    EXPECT_ANY_THROW(SavePageThumbnail(Context, picture.string()));
    fs::permissions(project.parent_path(), fs::perms::owner_all);
    EXPECT_EQ(ReadBytes(picture), before);
}

// A project name whose bytes are not UTF-8 (one read from a mailed file) names one folder: the one the Save
// dialog makes is the one the project and its picture are written into.
TEST_F(FileCommandsTest, AProjectNameThatIsNotUtf8MakesOneFolderAndTheSaveUsesIt)
{
    const fs::path location = Home.Root() / "saves";
    fs::create_directories(location);
    const std::string project = "Acme\xFF\xFE";
    fs::create_directory(location / project);  // as the Save dialog's OK makes it
    Services.SaveAnswer = TSaveDialogResult{location.string(), project, "Logo", 0};
    ASSERT_TRUE(mnuSaveAsClick(Context));
    std::vector<std::string> folders;
    for (const auto& entry : fs::directory_iterator(location)) folders.push_back(entry.path().filename());
    EXPECT_EQ(folders, std::vector<std::string>{project});
    EXPECT_TRUE(fs::is_regular_file(location / project / "Logo.mkw"));
    EXPECT_TRUE(fs::is_regular_file(location / project / "Logo.png"));
}

// ---- Old files --------------------------------------------------------------------------------------------

TEST_F(FileCommandsTest, OnlyFilesBeforeVersionTwoHaveTheirPlainTextsSized)
{
    // The engine alone writes no "Version": such a file is an old one. A save through the commands writes 2.
    const auto fill = [](TdtpDocument& document) {
        auto text = std::make_unique<TdtpTextShape>();
        text->SetAutoSize(false);
        text->SetText(u"Loose");
        document.AddShape(std::move(text));
        auto group = std::make_unique<TdtpGroupShape>();
        auto inner = std::make_unique<TdtpTextShape>();
        inner->SetAutoSize(false);
        inner->SetText(u"Held");
        group->AddShape(std::move(inner));
        document.AddShape(std::move(group));
    };
    const auto autoSizes = [this] {
        std::vector<bool> sizes;
        TdtpPage* page = Document.GetPage(0);
        sizes.push_back(static_cast<TdtpTextShape*>(page->GetShape(0))->AutoSize());
        sizes.push_back(static_cast<TdtpTextShape*>(page->GetShape(1)->GetShape(0))->AutoSize());
        return sizes;
    };
    const fs::path old = Home.Root() / "Old.mkw";
    const fs::path current = Home.Root() / "Current.mkw";
    TdtpDocument plain;
    plain.NewDocument();
    fill(plain);
    plain.SaveToFile(old.string());
    fill(Document);
    SaveDocumentFile(Context, current.string());

    ASSERT_TRUE(OpenDocument(Context, old.string(), false));
    EXPECT_EQ(State.DocumentFileVersion, 1);
    EXPECT_EQ(autoSizes(), (std::vector<bool>{true, true}));
    EXPECT_FALSE(Document.Modified());
    EXPECT_EQ(Document.UndoCount(), 0);

    ASSERT_TRUE(OpenDocument(Context, current.string(), false));
    EXPECT_EQ(State.DocumentFileVersion, 2);
    EXPECT_EQ(autoSizes(), (std::vector<bool>{false, false}));
}

// A save or export killed part-way leaves its hidden side file in the project's folder; opening the project
// clears them all, whichever of its files they were for. A template's folder is the library's: left alone.
TEST_F(FileCommandsTest, OpeningAProjectClearsWhatKilledSavesLeftInItsFolder)
{
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string dead = std::to_string(child);
    const fs::path folder = Home.Root() / "Acme";
    const fs::path templates = Home.Root() / "Library";
    for (const fs::path& at : {folder, templates}) {
        fs::create_directories(at);
        SaveDocumentFile(Context, (at / "Logo.mkw").string());
        for (const std::string& name : {".Logo.mkw." + dead + ".3.12345.tmp", ".Other.mkw." + dead + ".0.7.tmp",
                                        ".Logo.png." + dead + ".export.png"})
            std::ofstream(at / name) << "left";
    }
    ASSERT_TRUE(OpenDocument(Context, (templates / "Logo.mkw").string(), true));
    ASSERT_TRUE(OpenDocument(Context, (folder / "Logo.mkw").string(), false));
    const auto names = [](const fs::path& at) {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(at)) found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    };
    EXPECT_EQ(names(folder), (std::vector<std::string>{"Logo.mkw", "Logo.png"}));
    EXPECT_EQ(names(templates).size(), 5u);
}

// ---- Revert -----------------------------------------------------------------------------------------------

TEST_F(FileCommandsTest, RevertAsksOnlyForChangesAndYesRestoresTheSavedPage)
{
    AddRectangle();
    SaveProject();
    const std::string saved = PageXml(0);

    mnuRevertClick(Context);  // unmodified: no question, nothing happens
    EXPECT_TRUE(Services.Prompts.empty());

    TdtpShape* moved = Document.GetPage(0)->GetShape(0);
    moved->MoveTo(40, 30);
    AddRectangle();
    ASSERT_TRUE(Document.Modified());
    const std::string changed = PageXml(0);

    Expect(kConfirmRevertText, mtConfirmation, mrNo);
    mnuRevertClick(Context);
    EXPECT_EQ(PageXml(0), changed);
    EXPECT_TRUE(Document.Modified());

    Expect(kConfirmRevertText, mtConfirmation, mrYes);
    mnuRevertClick(Context);
    EXPECT_EQ(PageXml(0), saved);
    EXPECT_FALSE(Document.Modified());
    EXPECT_EQ(Document.UndoCount(), 0);
}

// When the undo list has dropped its oldest changes, undoing cannot reach the save: the saved file is read
// again. An untitled logo has no such file; the user is told and nothing changes.
TEST_F(FileCommandsTest, RevertPastTheUndoCapReadsTheSavedFileAgain)
{
    const auto fillUndo = [this] {
        // A deleted shape's record holds the shape, here with a long name: a few of them pass the cap.
        const std::string big(1 << 20, 'x');
        for (int i = 0; !Document.UndoTrimmed() && i < 40; ++i) {
            AddRectangle()->SetName(big + std::to_string(i));
            Document.DeleteShape(Document.GetPage(0)->ShapeCount() - 1);
        }
        ASSERT_TRUE(Document.UndoTrimmed());
        ASSERT_TRUE(Document.Modified());
    };
    AddRectangle();
    const fs::path project = SaveProject();
    const std::string saved = PageXml(0);
    fillUndo();
    Expect(kConfirmRevertText, mtConfirmation, mrYes);
    mnuRevertClick(Context);
    EXPECT_EQ(PageXml(0), saved);
    EXPECT_EQ(State.CurrentFileName, project.string());
    EXPECT_FALSE(Document.Modified());

    ResetToBlankDocument(Context);
    fillUndo();
    const std::string untitled = PageXml(0);
    Expect(kRevertUnsavedText, mtInformation, mrOk);
    mnuRevertClick(Context);
    EXPECT_EQ(PageXml(0), untitled);
    EXPECT_TRUE(Document.Modified());
}

// ---- Close ------------------------------------------------------------------------------------------------

TEST_F(FileCommandsTest, CloseLeavesNoPageAndNoSaveOverwritesTheProject)
{
    AddRectangle();
    const fs::path project = SaveProject();
    const std::string before = ReadBytes(project);
    AddRectangle();

    Expect("The Logo Logo.mkw has been changed. Do you wish to save changes?", mtConfirmation, mrCancel);
    mnuCloseClick(Context);
    EXPECT_EQ(Document.PageCount(), 1);

    Expect("", mtConfirmation, mrNo);
    mnuCloseClick(Context);
    EXPECT_EQ(Document.PageCount(), 0);
    EXPECT_FALSE(Document.Modified());
    EXPECT_EQ(State.CurrentFileName, project.string());
    EXPECT_EQ(Frames.Status(), (std::vector<std::string>{"File not saved...", "Last save Date :", "Time :"}));

    // Save, Save As and the quick "Save Logo" run the same routines; each refuses and says why.
    Expect(kSaveNoPageText, mtInformation, mrOk);
    EXPECT_FALSE(mnuSaveClick(Context));
    Expect(kSaveNoPageText, mtInformation, mrOk);
    EXPECT_FALSE(mnuSaveAsClick(Context));
    EXPECT_EQ(ReadBytes(project), before);
}

// ---- New --------------------------------------------------------------------------------------------------

TEST_F(FileCommandsTest, NewStopsAtCancelAndAppliesTheAnswersAfterItsReset)
{
    AddRectangle();
    Services.NewAnswer = TNewDialogResult{.Width = 100,
                                          .Height = 50,
                                          .Unit = "Mm",
                                          .Resolution = 150,
                                          .Background = TNewBackground::Colour,
                                          .ColourRgb = 0x336699,
                                          .ProjectName = " Acme ",
                                          .Title = " Badge ",
                                          .Location = Home.Root().string()};
    Expect(kAskSaveUntitledText, mtConfirmation, mrCancel);
    mnuNewClick(Context);
    EXPECT_EQ(Services.NewDialogRuns, 0);
    EXPECT_EQ(Document.GetPage(0)->ShapeCount(), 1);

    Expect(kAskSaveUntitledText, mtConfirmation, mrNo);
    mnuNewClick(Context);
    ASSERT_EQ(Document.PageCount(), 1);
    EXPECT_EQ(Document.GetPage(0)->ShapeCount(), 0);
    EXPECT_FLOAT_EQ(Document.GetPage(0)->PageWidth(), 100);
    EXPECT_FLOAT_EQ(Document.GetPage(0)->PageHeight(), 50);
    EXPECT_FLOAT_EQ(Document.RenderDPI(), 150);
    EXPECT_EQ(Document.RulerUnits(), ruMilli);
    EXPECT_EQ(Document.GetPage(0)->PageColor(), RGB(0x33, 0x66, 0x99));
    EXPECT_EQ(State.ProjectInfo.ProjectName, "Acme");
    EXPECT_EQ(State.DocumentTitle, "Badge");
    EXPECT_EQ(State.ProjectLocation, Home.Root().string());
    EXPECT_EQ(State.CurrentFileName, "");
    EXPECT_FALSE(Document.Modified());
    EXPECT_EQ(Document.UndoCount(), 0);
}

TEST_F(FileCommandsTest, ATransparentNewSavesTransparentAndATiledPictureIsThePageBackground)
{
    Services.NewAnswer = TNewDialogResult{.Background = TNewBackground::Transparent};
    mnuNewClick(Context);
    EXPECT_EQ(Document.HelperMethod(), hmPattern);
    EXPECT_TRUE(State.TransparentCanvas);
    EXPECT_TRUE(Frames.Checked(ctl::ChkTransparent));
    const fs::path project = SaveProject();
    ASSERT_TRUE(OpenDocument(Context, project.string(), false));
    EXPECT_EQ(State.FileTransparentText, "True");

    const fs::path picture = Home.Root() / "Tile.png";
    SavePageThumbnail(Context, picture.string());
    Services.NewAnswer = TNewDialogResult{
        .Background = TNewBackground::Picture, .PictureFile = picture.string(), .Tiled = true};
    mnuNewClick(Context);
    EXPECT_EQ(Document.HelperMethod(), hmNone);
    EXPECT_FALSE(State.TransparentCanvas);
    TdtpPage* page = Document.GetPage(0);
    EXPECT_TRUE(page->BackgroundTiled());
    EXPECT_GT(page->BackgroundImage().GetLevel(), 0);
    EXPECT_FLOAT_EQ(page->PageWidth(), 127);  // 5 inches
}
