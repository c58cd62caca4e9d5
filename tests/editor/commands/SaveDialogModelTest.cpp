// The Save dialog without its window: OK's checks in their order, the location boxes, the project list and
// the file name, the stored location, the preview pages and what the dialog offers after Open. Scripted
// services answer the messages and the folder picker; the settings live in a throw-away home.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "editor/frame/EditorState.h"
#include "editor/commands/FileCommands.h"
#include "editor/commands/HelpCommands.h"
#include "editor/models/SaveDialogModel.h"
#include "editor/frame/unitLib.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "platform/SettingsStore.h"
#include "platform/Streams.h"
#include "platform/TextValues.h"

namespace fs = std::filesystem;

namespace {

// Touch makes any missing folders on the way, then writes one byte so the file exists.
void Touch(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

// ProjectsFolder and SaveLocation are not fixture members. TearDown clears both so no test
// inherits another's values.
class SaveDialogModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeUnits();
        // SetUp points the projects folder at Home/Projects and creates it and Dest, so every test
        // starts with both folders present and empty.
        ProjectsFolder = (Home.Root() / "Projects").string();
        fs::create_directories(ProjectsFolder);
        fs::create_directories(Dest);
    }
    void TearDown() override
    {
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
        ProjectsFolder.clear();
        SaveLocation.clear();
    }
    // A dialog made and shown as the file commands do.
    TSaveDialogModel Open(TSaveDialogRequest request)
    {
        // FormCreate runs before FormShow, the same order the file commands use. The model is then
        // returned by value.
        TSaveDialogModel model(Services, std::move(request));
        model.FormCreate();
        model.FormShow();
        return model;
    }

    TTestHome Home;
    // Dest's initializer reads Home, which works only because Home is declared first.
    const fs::path Dest = Home.Root() / "Dest";
    TFakeServices Services;
};

}  // namespace

TEST_F(SaveDialogModelTest, OkRunsItsChecksInOrderAndStaysOpenOnTheFirstThatFails)
{
    const std::string dest = Dest.string();
    const std::string missing = (Home.Root() / "Missing").string();
    // With ".mkw", and the bytes the save's temporary file adds, exactly 255 bytes.
    const std::string longest(255 - 4 - kSideFileExtraBytes, 'n');
    struct TCase {
        const char* Why;
        std::string Project, Name, Location;
        int Mode;
        const char* Existing;  // a file made under Location beforehand
        std::vector<TExpectedPrompt> Prompts;
        // Focus is the field the dialog asks to focus after a refusal. It is None when OK is
        // accepted.
        TSaveField Focus;
        bool Accepted;
    };
    const TExpectedPrompt invalid{kSaveInvalidNameText, mtInformation, mrOk};
    const TExpectedPrompt overwriteNo{kSaveOverwriteText, mtWarning, mrNo};
    const TExpectedPrompt overwriteYes{kSaveOverwriteText, mtWarning, mrYes};
    // The order shows in the first case: the blank project is reported before the bad name, and
    // only that one message comes. Blank-only fields count as empty. An existing .mkw matters only
    // for projects (Mode 0), while a template (Mode 2) is checked against .mkt.
    const TCase cases[] = {
        {"empty project before the bad name",
         " ",
         "a?b",
         dest,
         0,
         "",
         {{kSaveNoProjectText, mtWarning, mrOk}},
         TSaveField::Project,
         false},
        {"empty file name",
         "Acme",
         "  ",
         dest,
         0,
         "",
         {{kSaveNoFileNameText, mtWarning, mrOk}},
         TSaveField::FileName,
         false},
        {"empty location",
         "Acme",
         "Logo",
         " ",
         0,
         "",
         {{kSaveNoFolderText, mtWarning, mrOk}},
         TSaveField::Location,
         false},
        {"bad file name", "Acme", "a?b", dest, 0, "", {invalid}, TSaveField::FileName, false},
        {"project leaving the location", "..", "Logo", dest, 0, "", {invalid}, TSaveField::Project, false},
        {"project holding a separator", "a/b", "Logo", dest, 0, "", {invalid}, TSaveField::Project, false},
        {"file name whose temporary file passes 255 bytes",
         "Acme",
         longest + "n",
         dest,
         0,
         "",
         {invalid},
         TSaveField::FileName,
         false},
        {"file name whose temporary file has 255 bytes", "Acme", longest, dest, 0, "", {}, TSaveField::None, true},
        {"existing project, No",
         "Acme",
         "X",
         dest,
         0,
         "Acme/X.mkw",
         {overwriteNo},
         TSaveField::FileName,
         false},
        {"existing project, Yes", "Acme", "X", dest, 0, "Acme/X.mkw", {overwriteYes}, TSaveField::None, true},
        {"template beside a project of its name",
         "Acme",
         "X",
         dest,
         2,
         "Acme/X.mkw",
         {},
         TSaveField::None,
         true},
        {"existing template", "Acme", "X", dest, 2, "Acme/X.mkt", {overwriteNo}, TSaveField::FileName, false},
        {"missing location",
         "Acme",
         "Logo",
         missing,
         0,
         "",
         {{kSaveMissingFolderText, mtWarning, mrOk}},
         TSaveField::Location,
         false},
        {"blanks around the project", " Acme ", " Logo ", dest, 1, "", {}, TSaveField::None, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // Dest is emptied for every case. An empty Existing string means no file is made
        // beforehand.
        fs::remove_all(Dest);
        fs::create_directories(Dest);
        if (*c.Existing) Touch(Dest / c.Existing);
        // The case's prompts are queued and the record of asked prompts is cleared, so the count
        // below covers this case alone.
        Services.ExpectedPrompts.assign(c.Prompts.begin(), c.Prompts.end());
        Services.Prompts.clear();

        // The single page name makes the preview index 0.
        TSaveDialogModel model = Open({.Caption = "Save", .Mode = c.Mode, .PageNames = {"Page 1"}});
        // The project goes in through the combo's change handler and the name through the edit
        // box. The location is set directly.
        model.cmbCompaniesChange(c.Project);
        model.EditFileName(c.Name);
        model.Location = c.Location;
        model.btnOkClick();

        // Exactly the scripted prompts came, each once, and none remained queued.
        EXPECT_EQ(Services.Prompts.size(), c.Prompts.size());
        EXPECT_TRUE(Services.ExpectedPrompts.empty());
        // A refusal for an existing file, answered No, focuses the file name.
        EXPECT_EQ(model.FocusRequest, c.Focus);
        ASSERT_EQ(model.Result().has_value(), c.Accepted);
        if (!c.Accepted) {
            // Nothing is made and nothing stored for a refused OK.
            if (!*c.Existing) {
                EXPECT_TRUE(fs::is_empty(Dest));
            }
            // A refused OK stores no location, so the stored value is still the empty one the
            // previous case reset.
            EXPECT_EQ(TSettingsStore().ReadString(ProjectKey, SaveLocationValue), "");
            continue;
        }
        const TSaveDialogResult& result = *model.Result();
        EXPECT_EQ(result.Location, dest);
        EXPECT_EQ(result.Project, "Acme");
        // Blanks are trimmed from the name and from the project: " Logo " becomes "Logo" and "
        // Acme " becomes "Acme".
        EXPECT_EQ(result.Name, std::string(TrimBlanks(c.Name)));
        EXPECT_EQ(result.PreviewPageIndex, 0);
        // Accepting OK creates the project folder under the location. The file itself is written
        // through its temporary file with the mode's extension, so the 255-byte name must be
        // writable.
        EXPECT_TRUE(fs::is_directory(Dest / "Acme"));
        // The name takes a save, through its temporary file.
        EXPECT_NO_THROW(WriteFileAtomically(JoinSavePath(result, c.Mode == 2 ? ".mkt" : ".mkw"),
                                            std::vector<uint8_t>{1}));
        // The stored location reads back through a store of its own.
        SaveLocation.clear();
        // The location reads back from the settings after the shared SaveLocation is cleared.
        LoadLocations();
        EXPECT_EQ(SaveLocation, dest);
        // Resetting the stored location lets the next refused case find it empty.
        SaveSaveLocation("");
    }
}

TEST_F(SaveDialogModelTest, TheBoxesFollowTheLocationExactlyAndSetItWhenTicked)
{
    // The last save location is the projects folder: both boxes.
    SaveSaveLocation(ProjectsFolder);
    // The stored location equals the projects folder, so both boxes start ticked.
    TSaveDialogModel both = Open({.Caption = "Save"});
    EXPECT_EQ(both.Location, ProjectsFolder);
    EXPECT_EQ(both.LocationHint, ProjectsFolder);
    EXPECT_TRUE(both.OriginalLocation);
    EXPECT_TRUE(both.SavedLocation);

    // A folder that differs only in letter case is another folder.
    SaveSaveLocation(Dest.string());
    // The request holds no location, so the dialog starts in the projects folder, which is also
    // where the picker below starts. The saved box is unticked because the stored location is
    // Dest.
    TSaveDialogModel model = Open({.Caption = "Save"});
    EXPECT_TRUE(model.OriginalLocation);
    EXPECT_FALSE(model.SavedLocation);
    // The whole path is upper-cased. Locations are compared exactly, so neither box matches the
    // new folder.
    std::string upper = ProjectsFolder;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The fake picker returns this folder.
    Services.FolderAnswer = upper;
    model.btnBrowseFolderClick();
    // The picker is recorded as its title and its starting folder, which is the current location.
    EXPECT_EQ(Services.FolderPickers,
              std::vector<std::string>{std::string(kSaveBrowseTitle) + "|" + ProjectsFolder});
    EXPECT_EQ(model.Location, upper);
    EXPECT_EQ(model.LocationHint, upper);
    EXPECT_FALSE(model.OriginalLocation);
    EXPECT_FALSE(model.SavedLocation);

    // Ticking a box takes its folder; unticking leaves the location; a cancelled picker changes nothing.
    model.ClickSavedLocation(true);
    // Ticking the saved box takes the stored Dest.
    EXPECT_EQ(model.Location, Dest.string());
    EXPECT_TRUE(model.SavedLocation);
    // Unticking a box leaves the location where it is.
    model.ClickSavedLocation(false);
    EXPECT_EQ(model.Location, Dest.string());
    // Ticking the original box takes the projects folder and unticks the saved box.
    model.ClickOriginalLocation(true);
    EXPECT_EQ(model.Location, ProjectsFolder);
    EXPECT_TRUE(model.OriginalLocation);
    EXPECT_FALSE(model.SavedLocation);
    // Clearing FolderAnswer makes the picker return nothing.
    Services.FolderAnswer.clear();
    model.btnBrowseFolderClick();
    EXPECT_EQ(model.Location, ProjectsFolder);
}

TEST_F(SaveDialogModelTest, ProjectsAreListedByNameAndPickingOneNamesTheFile)
{
    // Only folders are listed, so the Zeta.mkw file is left out. The listing order, Alpha, beta,
    // gamma, ignores letter case.
    for (const char* name : {"beta", "Alpha", "gamma"})
        fs::create_directories(fs::path(ProjectsFolder) / name);
    Touch(fs::path(ProjectsFolder) / "Zeta.mkw");
    TSaveDialogModel model =
        Open({.Caption = "Save As", .Mode = 1, .ProjectName = "Orbit", .DocumentTitle = "Badge"});
    EXPECT_EQ(model.Title, "Save As");
    // The first project is selected.
    EXPECT_EQ(model.Companies, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(model.CompanyIndex, 0);
    // The file name is the document's title, whatever the project.
    EXPECT_EQ(model.ProjectName, "Orbit");
    EXPECT_EQ(model.FileName, "Badge");
    // Picking a project trims it and makes the file name the project's name, replacing the
    // document title.
    model.cmbCompaniesChange(" gamma ");
    EXPECT_EQ(model.FileName, "gamma");
    // A typed name then replaces the project's name.
    model.EditFileName("Typed");
    EXPECT_EQ(model.FileName, "Typed");

    // No project folders: an empty list, the current project still shown.
    ProjectsFolder = (Home.Root() / "Empty").string();
    fs::create_directories(ProjectsFolder);
    TSaveDialogModel empty = Open({.Caption = "Save", .ProjectName = "Orbit"});
    EXPECT_TRUE(empty.Companies.empty());
    EXPECT_EQ(empty.CompanyIndex, -1);
    EXPECT_EQ(empty.ProjectName, "Orbit");
}

TEST_F(SaveDialogModelTest, ThePreviewPagesAreTheDocumentsPagesByName)
{
    TdtpDocument document;
    document.NewDocument();
    // Three pages are made and the second (index 1) is named. Unnamed pages show as "Page" with
    // their number from 1.
    document.SetPageCount(3);
    document.GetPage(1)->SetName("Cover");
    TEditorState state;
    TFakeFrames frames;
    TEditorContext ctx{document, state, Services, frames};
    state.DocumentTitle = "Badge";
    // SaveDialogRequest builds the request from the context, taking the page names from the
    // document and the title from the state.
    TSaveDialogModel model = Open(SaveDialogRequest(ctx, "Save", kSaveModeProject));
    EXPECT_EQ(model.PreviewPages, (std::vector<std::string>{"Page 1", "Cover", "Page 3"}));
    EXPECT_EQ(model.PreviewIndex, 0);
    // The picked page's index is carried into the result.
    model.SelectPreviewPage(2);
    model.cmbCompaniesChange("Acme");
    model.EditFileName("Badge");
    model.btnOkClick();
    ASSERT_TRUE(model.Result());
    EXPECT_EQ(model.Result()->PreviewPageIndex, 2);

    // Without pages there is no page to picture.
    TSaveDialogModel none = Open({.Caption = "Save", .ProjectName = "Acme", .DocumentTitle = "Badge"});
    // The request names no pages, so the index is -1 both in the dialog and in the result.
    EXPECT_EQ(none.PreviewIndex, -1);
    none.btnOkClick();
    ASSERT_TRUE(none.Result());
    EXPECT_EQ(none.Result()->PreviewPageIndex, -1);
}

TEST_F(SaveDialogModelTest, AfterOpenTheDialogOffersTheProjectsFolderNotTheNewDialogsFolder)
{
    TdtpDocument saved;
    saved.NewDocument();
    const std::string file = (Home.Root() / "Logo.mkw").string();
    saved.SaveToFile(file);

    TdtpDocument document;
    document.NewDocument();
    TEditorState state;
    TFakeFrames frames;
    TEditorContext ctx{document, state, Services, frames};
    // A location in the state becomes the dialog's location. Dest is not the projects folder, so
    // the original box stays unticked.
    state.ProjectLocation = Dest.string();
    TSaveDialogModel fromNew = Open(SaveDialogRequest(ctx, "Save", kSaveModeProject));
    EXPECT_EQ(fromNew.Location, Dest.string());
    EXPECT_FALSE(fromNew.OriginalLocation);

    // Opening a file clears the state's location, so the next dialog falls back to the projects
    // folder. It also takes the file name from the opened file, "Logo".
    ASSERT_TRUE(OpenDocument(ctx, file, false));
    EXPECT_EQ(state.ProjectLocation, "");
    TSaveDialogModel afterOpen = Open(SaveDialogRequest(ctx, "Save", kSaveModeProject));
    EXPECT_EQ(afterOpen.Location, ProjectsFolder);
    EXPECT_TRUE(afterOpen.OriginalLocation);
    EXPECT_EQ(afterOpen.FileName, "Logo");
}

TEST_F(SaveDialogModelTest, HelpOpensThePageOnSaving)
{
    // The program folder is set to the source tree's data, with a trailing slash, so the help page
    // is looked up there.
    ProgramFolder = (fs::path(SC_SOURCE_DIR) / "data" / "program").string() + "/";
    TdtpDocument document;
    TEditorState state;
    TFakeFrames frames;
    TEditorContext ctx{document, state, Services, frames};
    // The help handler is installed only around the call and restored straight after, so no other
    // test sees it.
    InstallHelpHandler(ctx);
    TSaveDialogModel model = Open({.Caption = "Save"});
    model.Help();
    RestoreHelpHandler(ctx);
    // Exactly one page is opened through the fake shell.
    ASSERT_EQ(Services.FShell.Opened.size(), 1u);
    EXPECT_TRUE(Services.FShell.Opened[0].ends_with("/help/Saving_your_logo.htm"))
        << Services.FShell.Opened[0];
}
