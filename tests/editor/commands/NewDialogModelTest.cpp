// The New dialog without its window: the first run and the stored canvas settings, unit changes from the
// remembered size, presets and orientation, the leave rules, the location boxes, OK's checks in their order,
// what OK makes and stores, and New from the menu making the project the dialog set up. Scripted services
// answer the messages and pickers; the settings live in a throw-away home.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "editor/frame/EditorState.h"
#include "editor/commands/FileCommands.h"
#include "editor/commands/HelpCommands.h"
#include "editor/models/NewDialogModel.h"
#include "editor/models/SaveDialogModel.h"
#include "editor/frame/unitLib.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "platform/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

// Linear search of PaperSizes by exact name. Returns -1 when no entry matches, and that -1 is then
// passed to the model as an index.
int PaperIndex(const char* name)
{
    for (std::size_t i = 0; i < PaperSizes.size(); ++i)
        if (std::string_view(PaperSizes[i].Name) == name) return static_cast<int>(i);
    return -1;
}

// Position of a unit name in kNewUnits, which is the order of the dialog's unit box. Returns -1
// for a name outside that list.
int UnitIndex(std::string_view unit)
{
    for (std::size_t i = 0; i < kNewUnits.size(); ++i)
        if (kNewUnits[i] == unit) return static_cast<int>(i);
    return -1;
}

// Each test gets its own TTestHome, so stored settings and project folders start empty, and a
// fresh TFakeServices whose queued prompts the tests check.
class NewDialogModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeUnits();
        // The projects folder sits inside the throw-away home. The dialog lists its subfolders as
        // projects and offers it as the default location.
        ProjectsFolder = (Home.Root() / "Projects").string();
        fs::create_directories(ProjectsFolder);
        fs::create_directories(Dest);
        // OpenLocation is cleared here and again in TearDown, so a location set by one test cannot
        // reach the next.
        OpenLocation.clear();
    }
    void TearDown() override
    {
        // Every prompt a test queued must have been shown and consumed; one left over means the
        // model skipped a message the test expected.
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
        ProjectsFolder.clear();
        OpenLocation.clear();
    }
    // FormCreate is where the model reads the stored settings and the project folders. Values
    // stored before Open are seen, and values stored after it only reach a later Open.
    TNewDialogModel Open()
    {
        TNewDialogModel model(Services);
        model.FormCreate();
        return model;
    }
    void Store(const char* name, const std::string& value)
    {
        // A failed write ends only this helper; gtest still marks the test failed, and the test
        // runs on.
        ASSERT_TRUE(TSettingsStore().WriteString(ProjectKey, name, value));
    }
    // The resolution is written too because a stored size without one is ignored (see the
    // stored-size test).
    void StoreSize(const std::string& width, const std::string& height, const std::string& unit,
                   const std::string& resolution = "300")
    {
        Store(CanvasWidthValue, width);
        Store(CanvasHeightValue, height);
        Store(CanvasMeasureTypeValue, unit);
        Store(CanvasResolutionValue, resolution);
    }
    // Reads a new store each time, so it sees what btnOkClick wrote; the tests treat an empty text
    // as nothing stored.
    static std::string Stored(const char* name) { return TSettingsStore().ReadString(ProjectKey, name); }
    // A model that passes every check as it stands.
    TNewDialogModel Ready()
    {
        TNewDialogModel model = Open();
        // Naming a project is the only change needed: the first-run defaults of 5 x 5 inches at
        // 300 on white in the projects folder pass every other check.
        model.cmbCompaniesChange("Acme");
        return model;
    }

    TTestHome Home;
    const fs::path Dest = Home.Root() / "Dest";
    TFakeServices Services;
};

}  // namespace

TEST_F(NewDialogModelTest, FirstRunOffersFiveInchesAt300OnWhiteInTheDefaultLocation)
{
    // The folders are created out of order, and the list at creation comes back sorted.
    for (const char* folder : {"beta", "Alpha", "gamma"})
        fs::create_directory(fs::path(ProjectsFolder) / folder);
    const TNewDialogModel model = Open();
    EXPECT_EQ(model.Width, "5");
    EXPECT_EQ(model.Height, "5");
    EXPECT_EQ(model.Resolution, "300");
    EXPECT_EQ(model.UnitIndex, UnitIndex("Inches"));
    EXPECT_EQ(model.Output, TNewOutput::White);
    EXPECT_FALSE(model.ColourEnabled);
    EXPECT_FALSE(model.PictureEnabled);
    // The preset list has eight entries, and with no stored size the chosen entry is "Custom".
    ASSERT_EQ(model.PageSizes.size(), 8u);
    EXPECT_EQ(model.PageSizes[static_cast<std::size_t>(model.PageSizeIndex)], "Custom");
    EXPECT_FALSE(model.Landscape);
    EXPECT_EQ(model.Companies, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(model.ProjectName, "");
    // The location box and its hint both start at the projects folder, which ticks the
    // original-location box; nothing is stored yet, so the saved-location box stays clear.
    EXPECT_EQ(model.Location, ProjectsFolder);
    EXPECT_EQ(model.LocationHint, ProjectsFolder);
    EXPECT_TRUE(model.OriginalLocation);
    EXPECT_FALSE(model.SavedLocation);

    // The folder New last used is the projects folder: both boxes say so.
    Store(OpenLocationValue, ProjectsFolder);
    const TNewDialogModel again = Open();
    EXPECT_TRUE(again.OriginalLocation);
    EXPECT_TRUE(again.SavedLocation);
}

TEST_F(NewDialogModelTest, StoredSizeShowsItsPresetAndOrientationAndKeepsTheTexts)
{
    // The unit is stored with spaces and in lower case and still selects "Mm". 297 x 210 mm is A4
    // on its side, so A4 is picked and Landscape is set.
    StoreSize("297", "210", " mm ");
    const TNewDialogModel model = Open();
    EXPECT_EQ(model.Width, "297");
    EXPECT_EQ(model.Height, "210");
    EXPECT_EQ(model.UnitIndex, UnitIndex("Mm"));
    EXPECT_EQ(model.PageSizeIndex, PaperIndex("A4"));
    EXPECT_TRUE(model.Landscape);
    // A size but no output: no option is chosen, and nothing to pick a colour or picture for.
    EXPECT_EQ(model.Output, TNewOutput::None);
    EXPECT_FALSE(model.ColourEnabled);

    // Without a resolution the stored size is not trusted.
    StoreSize("297", "210", "Mm", " ");
    // With a blank resolution, the size, unit and resolution all fall back to the first-run
    // defaults.
    const TNewDialogModel defaults = Open();
    EXPECT_EQ(defaults.Width, "5");
    EXPECT_EQ(defaults.UnitIndex, UnitIndex("Inches"));
}

TEST_F(NewDialogModelTest, UnitChangesConvertTheRememberedSize)
{
    // One unit change and the texts it must produce.
    struct TStep {
        const char* Unit;
        const char* Width;
        const char* Height;
    };
    // A stored size and unit, then unit changes applied one after another to the same model.
    struct TCase {
        const char *Width, *Height, *Unit, *Resolution;
        std::vector<TStep> Steps;
    };
    const TCase cases[] = {
        // Every change starts again from the stored 100 x 50 mm.
        {"100",
         "50",
         "Mm",
         "300",
         {{"Inches", "3.94", "1.97"}, {"Pixels", "1181", "591"}, {"Mm", "100", "50"}}},
        {"5", "3", "Inches", "300", {{"Cm", "12.7", "7.62"}, {"Pixels", "1500", "900"}}},
        {"1000", "500", "Pixels", "300", {{"Inches", "3.33", "1.67"}, {"Mm", "84.67", "42.33"}}},
        {"12.5",
         "10",
         "Cm",
         "96",
         {{"Pixels", "472", "378"}, {"Inches", "4.92", "3.94"}, {"Mm", "125", "100"}}},
        // A stored unit outside the four converts nothing.
        {"7", "4", "Points", "300", {{"Mm", "7", "4"}}},
    };
    // Each case overwrites the stored size and opens a new model, so it starts from its own stored
    // values.
    for (const TCase& c : cases) {
        StoreSize(c.Width, c.Height, c.Unit, c.Resolution);
        TNewDialogModel model = Open();
        for (const TStep& step : c.Steps) {
            // Worked example: 100 mm is 100 / 25.4 = 3.937, shown as "3.94". At 300 it is 3.937 x
            // 300 = 1181.1 pixels, shown as "1181". 50 mm gives 590.55 pixels, shown as "591".
            // Trailing zeros are dropped, so "100" appears rather than "100.00".
            model.cmbMesureChange(UnitIndex(step.Unit));
            EXPECT_EQ(model.Width, step.Width) << c.Width << ' ' << c.Unit << " to " << step.Unit;
            EXPECT_EQ(model.Height, step.Height) << c.Height << ' ' << c.Unit << " to " << step.Unit;
        }
    }

    // Leaving a size box remembers what it shows: the next change starts from the rounded inches.
    StoreSize("100", "50", "Mm");
    TNewDialogModel model = Open();
    // The width box now shows "3.94" inches, and leaving it remembers 3.94 x 1.97 inches in place
    // of the stored millimetres.
    model.cmbMesureChange(UnitIndex("Inches"));
    model.txtWidthExit();
    model.cmbMesureChange(UnitIndex("Mm"));
    // 3.94 x 25.4 = 100.076 and 1.97 x 25.4 = 50.038. The height was remembered too, although only
    // the width box was left.
    EXPECT_EQ(model.Width, "100.076");
    EXPECT_EQ(model.Height, "50.038");
}

TEST_F(NewDialogModelTest, PresetsSetMillimetresTurnedByLandscape)
{
    TNewDialogModel model = Open();
    // A preset writes millimetres with one decimal and switches the unit box to Mm.
    model.cmbPageSizesChange(PaperIndex("A4"));
    EXPECT_EQ(model.Width, "210.0");
    EXPECT_EQ(model.Height, "297.0");
    EXPECT_EQ(model.UnitIndex, UnitIndex("Mm"));

    // The width takes the height's text as it stands; the height the width's number.
    model.chkLandscapeClick(true);
    // The width takes the height's text "297.0" unchanged, while the height gets the width's
    // number 210 written out again as "210".
    EXPECT_EQ(model.Width, "297.0");
    EXPECT_EQ(model.Height, "210");
    // Picking A4 again with Landscape ticked gives the long side as the width.
    model.cmbPageSizesChange(PaperIndex("A4"));
    EXPECT_EQ(model.Width, "297.0");
    EXPECT_EQ(model.Height, "210.0");
    // The preset was remembered: a unit change converts it.
    model.cmbMesureChange(UnitIndex("Inches"));
    // 297 / 25.4 = 11.69 and 210 / 25.4 = 8.27, converted from the remembered preset rather than
    // from the box texts.
    EXPECT_EQ(model.Width, "11.69");
    EXPECT_EQ(model.Height, "8.27");

    // "Custom" changes neither the texts nor the unit.
    model.cmbPageSizesChange(PaperIndex("Custom"));
    EXPECT_EQ(model.Width, "11.69");
    EXPECT_EQ(model.UnitIndex, UnitIndex("Inches"));
}

TEST_F(NewDialogModelTest, LandscapeSwapsTheTextsWithoutRememberingThem)
{
    TNewDialogModel model = Open();
    // The spaces and the trailing zero disappear once the width's number is written into the
    // height: " 8.50 " becomes "8.5".
    model.EditWidth(" 8.50 ");
    model.EditHeight("11");
    model.chkLandscapeClick(true);
    EXPECT_EQ(model.Width, "11");
    EXPECT_EQ(model.Height, "8.5");
    // The remembered width is still the first-run 5; swapping only changes the texts.
    EXPECT_DOUBLE_EQ(model.StoredWidth, 5);

    // An empty width counts as the number 0 when it moves to the height.
    model.EditWidth("");
    model.chkLandscapeClick(false);
    EXPECT_EQ(model.Width, "8.5");
    EXPECT_EQ(model.Height, "0");

    // A width that is no number is not turned into one.
    model.EditWidth(".");
    // No swap happens at all: the width "." and the height "0" both stay where they were.
    model.chkLandscapeClick(true);
    EXPECT_EQ(model.Width, ".");
    EXPECT_EQ(model.Height, "0");
}

TEST_F(NewDialogModelTest, LeavingAnEmptyOrZeroSizeKeepsTheFocusAndAResolutionFallsBackTo300)
{
    TNewDialogModel model = Open();
    // Both an empty box and a zero, even with spaces around it, are refused when the box is left.
    for (const char* text : {"", " 0 "}) {
        const double remembered = model.StoredWidth;
        model.EditWidth(text);
        model.txtWidthExit();
        EXPECT_EQ(model.FocusRequest, TNewField::Width) << '"' << text << '"';
        // The test clears the focus request itself, so the next check sees only a new request.
        model.FocusRequest = TNewField::None;
        // A valid width is typed first, so only the height box is wrong in the next step.
        model.EditWidth("7");
        model.EditHeight(text);
        model.txtHeightExit();
        EXPECT_EQ(model.FocusRequest, TNewField::Height) << '"' << text << '"';
        model.FocusRequest = TNewField::None;
        EXPECT_DOUBLE_EQ(model.StoredWidth, remembered) << "nothing is remembered from a refused box";
        model.EditHeight("5");

        // An empty or zero resolution is replaced by "300" with no focus request, unlike the size
        // boxes.
        model.EditResolution(text);
        model.txtResolutionExit();
        EXPECT_EQ(model.Resolution, "300");
        EXPECT_EQ(model.FocusRequest, TNewField::None);
    }
    model.EditResolution("150");
    model.txtResolutionExit();
    EXPECT_DOUBLE_EQ(model.StoredResolution, 150);
    // The width "7" typed inside the loop is remembered by now, although the width box was never
    // left while holding it.
    EXPECT_DOUBLE_EQ(model.StoredWidth, 7);
}

TEST_F(NewDialogModelTest, TheLogoNameFollowsTheProjectAndTheBoxesFollowTheLocation)
{
    // Both the global OpenLocation and the stored value point at Dest, so the saved-location box
    // has a folder to switch to.
    OpenLocation = Dest.string();
    Store(OpenLocationValue, Dest.string());
    TNewDialogModel model = Open();
    // The project name is trimmed and copied into the logo's file name.
    model.cmbCompaniesChange("  Acme Ltd ");
    EXPECT_EQ(model.FileName, "Acme Ltd");

    model.ClickSavedLocation(true);
    EXPECT_EQ(model.Location, Dest.string());
    EXPECT_FALSE(model.OriginalLocation);
    EXPECT_EQ(model.LocationHint, Dest.string());
    model.ClickOriginalLocation(true);
    EXPECT_EQ(model.Location, ProjectsFolder);
    EXPECT_FALSE(model.SavedLocation);
    // Unticking a box leaves the location where it is.
    model.ClickOriginalLocation(false);
    EXPECT_EQ(model.Location, ProjectsFolder);

    // Typing the saved folder by hand ticks the saved-location box and clears the original one.
    model.EditLocation(Dest.string());
    EXPECT_TRUE(model.SavedLocation);
    EXPECT_FALSE(model.OriginalLocation);

    Services.FolderAnswer = (Home.Root() / "Picked").string();
    // The fake records each picker as "title|start folder". The start folder is the location with
    // its spaces trimmed.
    model.EditLocation("  " + ProjectsFolder + " ");
    model.btnBrowseFolderClick();
    ASSERT_EQ(Services.FolderPickers.size(), 1u);
    EXPECT_EQ(Services.FolderPickers[0], std::string(kNewBrowseFolderTitle) + "|" + ProjectsFolder);
    EXPECT_EQ(model.Location, Services.FolderAnswer);
    // An empty answer stands for a cancelled picker, and the location keeps the last pick.
    Services.FolderAnswer.clear();
    model.btnBrowseFolderClick();
    EXPECT_EQ(model.Location, (Home.Root() / "Picked").string());
}

TEST_F(NewDialogModelTest, OutputOptionsEnableTheirControlsAndThePictureBrowserFillsThePath)
{
    // Only Colour enables the colour control and only Picture enables the picture control; White
    // and Transparent enable neither.
    const struct {
        TNewOutput Output;
        bool Colour, Picture;
    } cases[] = {
        {TNewOutput::White, false, false},
        {TNewOutput::Colour, true, false},
        {TNewOutput::Transparent, false, false},
        {TNewOutput::Picture, false, true},
    };
    TNewDialogModel model = Open();
    for (const auto& c : cases) {
        model.ChooseOutput(c.Output);
        EXPECT_EQ(model.ColourEnabled, c.Colour) << static_cast<int>(c.Output);
        EXPECT_EQ(model.PictureEnabled, c.Picture) << static_cast<int>(c.Output);
    }
    Services.OpenFileAnswer = "/pictures/sky.png";
    model.btnBrowsePictureClick();
    EXPECT_EQ(model.PictureFile, "/pictures/sky.png");
    EXPECT_EQ(model.PictureHint, "/pictures/sky.png");
    // A reset answer stands for a cancelled file picker, and the picture path is kept.
    Services.OpenFileAnswer.reset();
    model.btnBrowsePictureClick();
    EXPECT_EQ(model.PictureFile, "/pictures/sky.png");
}

TEST_F(NewDialogModelTest, OkRunsItsChecksInOrderAndStopsAtTheFirstThatFails)
{
    const fs::path picture = Home.Root() / "sky.png";
    // A real one-byte file, so the picture check finds it present.
    std::ofstream(picture) << "x";
    const std::string missing = (Home.Root() / "Missing").string();
    struct TCase {
        const char* Why;
        std::string Project, Location, Width, Height, Unit, Resolution;
        TNewOutput Output;
        std::string Picture;
        TExpectedPrompt Prompt;  // no text: accepted
        TNewField Focus;
    };
    const std::string dest = Dest.string();
    // An empty text means nothing is queued and OK is expected to accept.
    const TExpectedPrompt pass{"", mtWarning, mrOk};
    const TExpectedPrompt tooLarge{kNewTooLargeText, mtWarning, mrOk};
    const TExpectedPrompt invalid{kNewInvalidNameText, mtInformation, mrOk};
    const TExpectedPrompt lowResolution{kNewLowResolutionText, mtInformation, mrOk};
    const TExpectedPrompt highResolution{kNewHighResolutionText, mtInformation, mrOk};
    const TExpectedPrompt emptySize{kNewEmptySizeText, mtWarning, mrOk};
    const TExpectedPrompt noProject{kNewNoProjectText, mtWarning, mrOk};
    const TExpectedPrompt noFolder{kNewNoFolderText, mtWarning, mrOk};
    const TExpectedPrompt missingFolder{kNewMissingFolderText, mtWarning, mrOk};
    const TExpectedPrompt noPicture{kNewNoPictureText, mtInformation, mrOk};
    const TExpectedPrompt missingPicture{kNewMissingPictureText, mtInformation, mrOk};
    // A resolution that is not a whole number fails with a conversion error, shown as mtError,
    // before any range check runs.
    const auto notInteger = [](const char* text) {
        return TExpectedPrompt{"'" + std::string(text) + "' is not a valid integer value", mtError, mrOk};
    };
    const auto notFloat = [](const char* text) {
        return TExpectedPrompt{"'" + std::string(text) + "' is not a valid floating point value", mtError,
                               mrOk};
    };
    const TNewOutput white = TNewOutput::White;
    const TNewOutput image = TNewOutput::Picture;
    using enum TNewField;
    // The rows that hold more than one fault show the order of the checks. An empty project wins
    // over an empty location and resolution, and an empty location wins over an empty resolution.
    // Resolution 24 is refused before the 30-inch width is checked. Accepted resolutions run from
    // 25 to 999. The size limit is 25 inches, which is 7500 pixels at 300, 635 mm, or 63.5 cm, so
    // 63.6 cm is too large.
    const TCase cases[] = {
        {"empty project", " ", " ", "", "", "Inches", "", white, "", noProject, Project},
        {"project leaving the location", "..", dest, "5", "5", "Inches", "300", white, "", invalid, Project},
        {"project holding a separator", "a/b", dest, "5", "5", "Inches", "300", white, "", invalid, Project},
        {"empty location", "Acme", "  ", "5", "5", "Inches", "", white, "", noFolder, Location},
        {"resolution 24", "Acme", dest, "30", "5", "Inches", "24", white, "", lowResolution, Resolution},
        {"resolution no number", "Acme", dest, "5", "5", "Inches", ".", white, "", notInteger("."),
         Resolution},
        {"resolution not whole", "Acme", dest, "5", "5", "Inches", "30.5", white, "", notInteger("30.5"),
         Resolution},
        {"resolution 25", "Acme", dest, "5", "5", "Inches", "25", white, "", pass, None},
        {"resolution 999", "Acme", dest, "5", "5", "Inches", "999", white, "", pass, None},
        {"resolution 1000", "Acme", dest, "5", "5", "Inches", "1000", white, "", highResolution, Resolution},
        {"resolution 10^9", "Acme", dest, "5", "5", "Pixels", "1000000000", white, "", highResolution,
         Resolution},
        {"width -5", "Acme", dest, "-5", "5", "Mm", "300", white, "", emptySize, Width},
        {"width 0", "Acme", dest, "0", "5", "Inches", "300", white, "", emptySize, Width},
        {"height -0.1", "Acme", dest, "5", "-0.1", "Cm", "300", white, "", emptySize, Height},
        {"width 25.01 inches", "Acme", dest, "25.01", "30", "Inches", "300", white, "", tooLarge, Width},
        {"width 25 inches", "Acme", dest, "25", "25", "Inches", "300", white, "", pass, None},
        {"width 7501 pixels", "Acme", dest, "7501", "10", "Pixels", "300", white, "", tooLarge, Width},
        {"width 7500 pixels", "Acme", dest, "7500", "7500", "Pixels", "300", white, "", pass, None},
        {"width 635 mm", "Acme", dest, "635", "635", "Mm", "300", white, "", pass, None},
        {"width 63.6 cm", "Acme", dest, "63.6", "5", "Cm", "300", white, "", tooLarge, Width},
        {"width no number", "Acme", dest, ".", "5", "Inches", "300", white, "", notFloat("."), Width},
        {"height 25.01 inches", "Acme", dest, "5", "25.01", "Inches", "300", white, "", tooLarge, Height},
        {"height no number", "Acme", dest, "5", "", "Inches", "300", white, "", notFloat(""), Height},
        {"missing folder", "Acme", missing, "5", "5", "Inches", "300", white, "", missingFolder, Location},
        {"no picture", "Acme", dest, "5", "5", "Inches", "300", image, " ", noPicture, PictureFile},
        {"missing picture", "Acme", dest, "5", "5", "Inches", "300", image, missing + ".png", missingPicture,
         PictureFile},
        {"a folder for a picture", "Acme", dest, "5", "5", "Inches", "300", image, dest, missingPicture,
         PictureFile},
        {"picture", "Acme", dest, "5", "5", "Inches", "300", image, picture.string(), pass, None},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // Clearing the stored key makes each case start from first-run defaults, and lets the
        // checks below see only this case's writes.
        ASSERT_TRUE(TSettingsStore().DeleteKey(ProjectKey));
        TNewDialogModel model = Open();
        model.cmbCompaniesChange(c.Project);
        model.EditLocation(c.Location);
        // The unit is chosen before the texts are typed, because a unit change rewrites the size
        // texts.
        model.cmbMesureChange(UnitIndex(c.Unit));
        model.EditWidth(c.Width);
        model.EditHeight(c.Height);
        model.EditResolution(c.Resolution);
        model.ChooseOutput(c.Output);
        // The path is set directly, without the file picker.
        model.PictureFile = c.Picture;
        if (!c.Prompt.Text.empty()) Services.ExpectedPrompts.push_back(c.Prompt);
        model.btnOkClick();
        EXPECT_TRUE(Services.ExpectedPrompts.empty());
        // Anything left over is dropped so it cannot be matched against the next case.
        Services.ExpectedPrompts.clear();
        EXPECT_EQ(model.FocusRequest, c.Focus);
        // A result exists exactly when no prompt was expected.
        EXPECT_EQ(model.Result().has_value(), c.Prompt.Text.empty());
        // A refused OK makes and stores nothing.
        EXPECT_EQ(Stored(CanvasWidthValue).empty(), !c.Prompt.Text.empty());
        EXPECT_EQ(Stored(OpenLocationValue).empty(), !c.Prompt.Text.empty());
    }
    // 28 cases, 6 of which pass, so each refused case showed exactly one prompt and each accepted
    // case showed none.
    EXPECT_EQ(Services.Prompts.size(), 22u);
    // The refused name "a/b" made no folder along its path.
    EXPECT_FALSE(fs::exists(Home.Root() / "a"));
    EXPECT_TRUE(fs::is_empty(Dest)) << "a project outside the default location is made by its first save";
}

TEST_F(NewDialogModelTest, OkMakesANewProjectFolderAndUsesAnExistingOne)
{
    fs::create_directory(fs::path(ProjectsFolder) / "Old");
    TNewDialogModel model = Ready();
    // Listed at creation: it is used as it is, even when it went away meanwhile.
    model.cmbCompaniesChange(" Old ");
    fs::remove(fs::path(ProjectsFolder) / "Old");
    // OK succeeds even though the listed folder is gone, and it does not recreate that folder.
    model.btnOkClick();
    ASSERT_TRUE(model.Result());
    EXPECT_FALSE(fs::exists(fs::path(ProjectsFolder) / "Old"));
    EXPECT_EQ(model.Result()->Location, "") << "the default location is no project location";

    fs::create_directory(fs::path(ProjectsFolder) / "Old");
    TNewDialogModel other = Ready();
    // "old" matches no listed name exactly, so OK makes a new folder for it.
    other.cmbCompaniesChange("old");
    other.btnOkClick();
    ASSERT_TRUE(other.Result());
    EXPECT_TRUE(fs::is_directory(fs::path(ProjectsFolder) / "old")) << "names compare exactly";

    TNewDialogModel elsewhere = Ready();
    // The location is trimmed. The project is then placed there and not in the projects folder,
    // and the folder is stored for the next dialog.
    elsewhere.EditLocation(" " + Dest.string() + " ");
    elsewhere.btnOkClick();
    ASSERT_TRUE(elsewhere.Result());
    EXPECT_EQ(elsewhere.Result()->Location, Dest.string());
    EXPECT_FALSE(fs::exists(fs::path(ProjectsFolder) / "Acme"));
    EXPECT_EQ(Stored(OpenLocationValue), Dest.string());
}

TEST_F(NewDialogModelTest, OkHandsBackTheAnswers)
{
    TNewDialogModel model = Open();
    model.cmbCompaniesChange(" Acme ");
    model.EditFileName(" Badge ");
    model.cmbMesureChange(UnitIndex("Mm"));
    model.EditWidth(" 100 ");
    model.EditHeight("50.5");
    model.EditResolution("150");
    model.ChooseOutput(TNewOutput::Colour);
    // The answer packs red into the high byte, 0x336699. That is the reverse of the stored TColor
    // text, which for RGB(1,2,3) is $00030201.
    model.PickColour(RGB(0x33, 0x66, 0x99));
    model.btnOkClick();
    ASSERT_TRUE(model.Result());
    const TNewDialogResult& answer = *model.Result();
    EXPECT_EQ(answer.ProjectName, "Acme");
    EXPECT_EQ(answer.Title, "Badge");
    EXPECT_EQ(answer.Location, "");
    // The width text " 100 " is trimmed and read as a number in the chosen unit, which is handed
    // back by name.
    EXPECT_DOUBLE_EQ(answer.Width, 100);
    EXPECT_DOUBLE_EQ(answer.Height, 50.5);
    EXPECT_EQ(answer.Unit, "Mm");
    EXPECT_DOUBLE_EQ(answer.Resolution, 150);
    EXPECT_EQ(answer.Background, TNewBackground::Colour);
    EXPECT_EQ(answer.ColourRgb, 0x336699u);
}

// Each row gives an output choice, the values stored for it, and what the next dialog shows. A
// colour is stored by name when it has one, otherwise as $ hex. Tiling is stored as "-1" or "0",
// and only for a picture.
TEST_F(NewDialogModelTest, EachOutputIsReadBackByTheNextDialog)
{
    const fs::path picture = Home.Root() / "sky.png";
    std::ofstream(picture) << "x";
    const struct {
        TNewOutput Output;
        TColor Colour;
        bool Tiled;
        const char* OutputText;  // nullptr: no value
        const char* ColourText;
        const char* StyleText;
    } cases[] = {
        {TNewOutput::White, clBlack, false, "White", "", ""},
        {TNewOutput::Transparent, clBlack, false, "Transparent", "", ""},
        {TNewOutput::Colour, clRed, false, "Background", "clRed", ""},
        {TNewOutput::Colour, RGB(1, 2, 3), false, "Background", "$00030201", ""},
        {TNewOutput::Picture, clBlack, true, "BackgroundImage", "", "-1"},
        {TNewOutput::Picture, clBlack, false, "BackgroundImage", "", "0"},
        {TNewOutput::None, clBlack, false, nullptr, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.OutputText ? c.OutputText : "no option");
        ASSERT_TRUE(TSettingsStore().DeleteKey(ProjectKey));
        // A stored size without an output leaves every option unchosen.
        StoreSize("4", "3", "Cm", "200");
        TNewDialogModel model = Ready();
        model.ChooseOutput(c.Output);
        // A colour and a picture are supplied for every row, yet only the matching output stores
        // them.
        model.PickColour(c.Colour);
        model.PictureFile = picture.string();
        model.ClickTiled(c.Tiled);
        model.btnOkClick();
        ASSERT_TRUE(model.Result());
        EXPECT_EQ(TSettingsStore().ValueExists(ProjectKey, CanvasOutputValue), c.OutputText != nullptr);
        if (c.OutputText) {
            EXPECT_EQ(Stored(CanvasOutputValue), c.OutputText);
        }
        EXPECT_EQ(Stored(CanvasColorValue), c.ColourText);
        EXPECT_EQ(Stored(CanvasImageStyleValue), c.StyleText);

        // A dialog opened after OK must show the same output and the stored 4 x 3 cm at 200.
        const TNewDialogModel next = Open();
        EXPECT_EQ(next.Output, c.Output);
        EXPECT_EQ(next.Width, "4");
        EXPECT_EQ(next.Height, "3");
        EXPECT_EQ(next.Resolution, "200");
        EXPECT_EQ(next.UnitIndex, UnitIndex("Cm"));
        EXPECT_EQ(next.ColourEnabled, c.Output == TNewOutput::Colour);
        if (c.Output == TNewOutput::Colour) {
            EXPECT_EQ(next.Colour, c.Colour);
        }
        if (c.Output == TNewOutput::Picture) {
            EXPECT_EQ(next.PictureFile, picture.string());
            EXPECT_EQ(next.PictureHint, picture.string());
            EXPECT_EQ(next.Tiled, c.Tiled);
        }
    }
}

TEST_F(NewDialogModelTest, HelpOpensThePageOnAFirstLogo)
{
    // The help files are read from the source tree's program data. The trailing slash is kept
    // because paths are joined onto it.
    ProgramFolder = (fs::path(SC_SOURCE_DIR) / "data" / "program").string() + "/";
    TdtpDocument document;
    TEditorState state;
    TFakeFrames frames;
    TEditorContext ctx{document, state, Services, frames};
    // The help handler is installed only around the call and removed before the checks.
    InstallHelpHandler(ctx);
    TNewDialogModel model = Open();
    model.Help();
    RestoreHelpHandler(ctx);
    ASSERT_EQ(Services.FShell.Opened.size(), 1u);
    // Only the end of the path is checked, since the start depends on where the source tree is.
    EXPECT_TRUE(Services.FShell.Opened[0].ends_with("/help/Creating_your_first_Logo.htm"))
        << Services.FShell.Opened[0];
}

namespace {

// Services whose New dialog is the real one, driven by a script instead of a user.
class TScriptedNewServices : public TFakeServices {
public:
    // Runs the real dialog: FormCreate reads the settings, the script fills in the boxes, and OK
    // runs every check. The result is empty when a check refuses. Script must be set first,
    // because calling an empty std::function throws std::bad_function_call.
    std::optional<TNewDialogResult> RunNewDialog() override
    {
        TNewDialogModel model(*this);
        model.FormCreate();
        Script(model);
        model.btnOkClick();
        return model.Result();
    }
    std::function<void(TNewDialogModel&)> Script;
};

}  // namespace

TEST_F(NewDialogModelTest, NewFromTheMenuMakesTheProjectTheDialogSetUp)
{
    TScriptedNewServices services;
    services.Script = [](TNewDialogModel& model) {
        model.cmbCompaniesChange("Acme");
        model.EditFileName("Badge");
        model.cmbMesureChange(UnitIndex("Mm"));
        model.EditWidth("100");
        model.EditHeight("50");
    };
    TdtpDocument document;
    TEditorState state;
    TFakeFrames frames;
    TEditorContext ctx{document, state, services, frames};
    // New runs on a blank document, so the page count and size come only from the dialog's answer.
    ResetToBlankDocument(ctx);
    mnuNewClick(ctx);
    ASSERT_EQ(document.PageCount(), 1);
    // The page takes the 100 x 50 in the chosen millimetres, and the rulers switch to millimetres.
    EXPECT_FLOAT_EQ(document.GetPage(0)->PageWidth(), 100);
    EXPECT_FLOAT_EQ(document.GetPage(0)->PageHeight(), 50);
    EXPECT_EQ(document.RulerUnits(), ruMilli);
    EXPECT_EQ(state.ProjectInfo.ProjectName, "Acme");
    // With the default location, OK made the project folder in the projects folder.
    EXPECT_TRUE(fs::is_directory(fs::path(ProjectsFolder) / "Acme"));

    // The name typed for the logo survives New's reset: Save offers it.
    TSaveDialogModel save(services, SaveDialogRequest(ctx, "Save", kSaveModeProject));
    save.FormCreate();
    EXPECT_EQ(save.FileName, "Badge");
    EXPECT_EQ(save.ProjectName, "Acme");
    // The default location reaches Save as the projects folder itself, even though the dialog's
    // answer holds an empty location.
    EXPECT_EQ(save.Location, ProjectsFolder);

    // A folder chosen elsewhere is where Save looks next.
    services.Script = [this](TNewDialogModel& model) {
        model.cmbCompaniesChange("Beta");
        model.EditLocation(Dest.string());
    };
    mnuNewClick(ctx);
    // A chosen folder becomes the project location kept in the editor state.
    EXPECT_EQ(state.ProjectLocation, Dest.string());
    TSaveDialogModel next(services, SaveDialogRequest(ctx, "Save", kSaveModeProject));
    next.FormCreate();
    EXPECT_EQ(next.Location, Dest.string());
    // No logo name was typed this time, so the file name is the project name that
    // cmbCompaniesChange copied into it.
    EXPECT_EQ(next.FileName, "Beta");
}
