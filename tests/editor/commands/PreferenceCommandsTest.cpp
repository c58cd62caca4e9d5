// The Preference Panel without its windows, with scripted prompts and recorded frames: the Canvas Setup page
// filled from the page and its conversions, the OK's checks (nothing changes when one refuses) and what it
// applies, a background picture against ImageMagick, and the General choices in the settings file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "editor/commands/ColorPicker.h"
#include "editor/commands/FileCommands.h"
#include "editor/frame/EditorContext.h"
#include "editor/frame/EditorState.h"
#include "editor/models/NewDialogModel.h"
#include "editor/commands/ObjectCommands.h"
#include "editor/commands/PanelSync.h"
#include "editor/models/PreferenceCommands.h"
#include "editor/commands/RecentProjects.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "platform/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

// Returns the whole file read in binary mode, so byte comparisons see it exactly as stored; both
// the settings-file check and the ImageMagick raw-pixel check use it.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class PreferenceCommandsTest : public ::testing::Test {
protected:
    // Every test starts from one A4 portrait page, 210 by 297 millimetres at 300 dpi with
    // millimetre rulers, with the model already loaded from it by FormShow; the refusal test
    // compares the page against exactly these values afterwards.
    void SetUp() override
    {
        InitializeUnits();
        Document.NewDocument();
        Document.SetRenderDPI(300);
        Document.SetRulerUnits(ruMilli);
        Page().SetDocWidth(210);
        Page().SetDocHeight(297);
        Canvas.FormShow(Ctx);
    }
    void TearDown() override
    {
        // Each scripted prompt must be used up, so a check that should have refused but stayed
        // silent fails here even when its own expectations pass.
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
    }
    TdtpPage& Page() { return *Document.CurrentPage(); }
    // Queues the next prompt the fake services must see, with its text and dialog type, answered
    // with OK.
    void Expect(const std::string& text, TMsgDlgType type)
    {
        Services.ExpectedPrompts.push_back({text, type, mrOk});
    }
    // Runs the panel's OK over both the Canvas Setup model and the General choices; false means a
    // check refused.
    bool Ok() { return PreferencesOk(Ctx, Canvas, General); }
    // The step recorded for the named control's range, or -1 when the frame has no range or the
    // range has no step, so a missing step never equals an expected one.
    int Step(std::string_view name)
    {
        return Frames.State(name).Range.value_or(TFrameRange{}).Step.value_or(-1);
    }

    // Home is declared first, so it is constructed before and destroyed after every other member;
    // its Root() holds the files the tests write.
    TTestHome Home;
    TdtpDocument Document;
    TEditorState State;
    TFakeServices Services;
    TFakeFrames Frames;
    // Ctx refers to the four members above it, which are declared, and so constructed, before it.
    TEditorContext Ctx{Document, State, Services, Frames};
    TCanvasSetupModel Canvas;
    TGeneralChoices General;
};

}  // namespace

TEST_F(PreferenceCommandsTest, LoadFromPageShowsPresetOrientationUnitAndSize)
{
    struct TCase {
        float Width, Height;
        TRulerUnit Units;
        const char* Preset;
        bool Landscape;
        const char* Unit;
        const char* WidthText;
        const char* HeightText;
    };
    // 210 mm / 25.4 × 300 dpi = 2480.3, shown as 2480, and 297 mm gives 3507.9, shown as 3508;
    // inches give 8.27 and 11.69 to two places; a swapped A4 is still A4 with Landscape ticked,
    // and 200 by 200 matches no preset.
    const TCase cases[] = {
        {210, 297, ruMilli, "A4", false, "Mm", "210", "297"},
        {297, 210, ruMilli, "A4", true, "Mm", "297", "210"},
        {200, 200, ruMilli, "Custom", false, "Mm", "200", "200"},
        {210, 297, ruPixel, "A4", false, "Pixels", "2480", "3508"},
        {210, 297, ruInch, "A4", false, "Inches", "8.27", "11.69"},
        {215.9f, 279.4f, ruCenti, "Letter", false, "Cm", "21.59", "27.94"},
    };
    // Each case rewrites the page and units and calls FormShow again, so nothing from the previous
    // case carries over.
    for (const TCase& c : cases) {
        Page().SetDocWidth(c.Width);
        Page().SetDocHeight(c.Height);
        Document.SetRulerUnits(c.Units);
        Canvas.FormShow(Ctx);
        ASSERT_GE(Canvas.PageSizeIndex, 0);
        EXPECT_EQ(Canvas.PageSizes[static_cast<size_t>(Canvas.PageSizeIndex)], c.Preset) << c.WidthText;
        EXPECT_EQ(Canvas.Landscape, c.Landscape) << c.WidthText;
        EXPECT_EQ(Canvas.UnitText(), c.Unit);
        EXPECT_EQ(Canvas.Width, c.WidthText);
        EXPECT_EQ(Canvas.Height, c.HeightText);
        EXPECT_EQ(Canvas.Resolution, "300");
    }
    // The preset list holds eight sizes after all six loads.
    EXPECT_EQ(Canvas.PageSizes.size(), 8u);
}

TEST_F(PreferenceCommandsTest, BackgroundAndGridComeFromThePage)
{
    // A page colour with the grid helper gives a Colour output with the picker enabled, and the
    // grid boxes mirror the document's helper and snap and the page's grid size.
    Page().SetPageColor(MakeTColor(0x0000FF));
    Document.SetHelperMethod(hmGrid);
    Document.SetSnapToGrid(false);
    Page().SetGridSize(2.5f);
    Canvas.FormShow(Ctx);
    EXPECT_EQ(Canvas.Output, TCanvasOutput::Colour);
    EXPECT_EQ(Canvas.Colour, MakeTColor(0x0000FF));
    EXPECT_TRUE(Canvas.ColourEnabled);
    EXPECT_TRUE(Frames.CommandEnabled(ctl::cpbPicker1));
    EXPECT_TRUE(Canvas.ShowGrid);
    EXPECT_TRUE(Canvas.GridEnabled);
    EXPECT_FALSE(Canvas.SnapToGrid);
    EXPECT_EQ(Canvas.GridSize, "2.5");

    // With the pattern helper the canvas loads as Transparent: colour and grid controls are
    // disabled and Show Grid is cleared.
    Document.SetHelperMethod(hmPattern);
    Canvas.FormShow(Ctx);
    EXPECT_EQ(Canvas.Output, TCanvasOutput::Transparent);
    EXPECT_FALSE(Canvas.ColourEnabled);
    EXPECT_FALSE(Frames.CommandEnabled(ctl::btncolPicker));
    EXPECT_FALSE(Canvas.ShowGrid);
    EXPECT_FALSE(Canvas.GridEnabled);
}

TEST_F(PreferenceCommandsTest, UnitChangesConvertFromTheStoredSize)
{
    // Index 1 is inches: 210 / 25.4 = 8.27 and 297 / 25.4 = 11.69.
    Canvas.cmbMesureChange(1);
    EXPECT_EQ(Canvas.Width, "8.27");
    EXPECT_EQ(Canvas.Height, "11.69");
    // Without leaving a box the stored millimetres stay the source.
    Canvas.cmbMesureChange(0);
    EXPECT_EQ(Canvas.Width, "2480");
    EXPECT_EQ(Canvas.Height, "3508");
    // Index 0 gave pixels from the same stored millimetres; index 2 is centimetres, 21 and 29.7,
    // with trailing zeros dropped.
    Canvas.cmbMesureChange(2);
    EXPECT_EQ(Canvas.Width, "21");
    EXPECT_EQ(Canvas.Height, "29.7");

    // A preset fills millimetres, turned when Landscape is ticked; Landscape twice gives the shortest texts.
    Canvas.chkLandscapeClick(true);
    Canvas.cmbPageSizesChange(1);
    EXPECT_EQ(Canvas.UnitText(), "Mm");
    EXPECT_EQ(Canvas.Width, "297.0");
    EXPECT_EQ(Canvas.Height, "210.0");
    // Unticking and ticking again swaps the boxes twice and rewrites them in the shortest form,
    // 297 and 210.
    Canvas.chkLandscapeClick(false);
    Canvas.chkLandscapeClick(true);
    EXPECT_EQ(Canvas.Width, "297");
    EXPECT_EQ(Canvas.Height, "210");
}

TEST_F(PreferenceCommandsTest, LeaveRulesTestTheValue)
{
    // Empty text, zero in any spelling and a lone point are all refused on leaving Width, and
    // focus is sent back to the box.
    for (const char* text : {"", "0", "0.0", "00", "."}) {
        Canvas.Width = text;
        Canvas.FocusRequest = TCanvasField::None;
        Canvas.txtWidthExit();
        EXPECT_EQ(Canvas.FocusRequest, TCanvasField::Width) << "'" << text << "'";
    }
    Canvas.Width = "100";
    Canvas.FocusRequest = TCanvasField::None;
    Canvas.txtWidthExit();
    EXPECT_EQ(Canvas.FocusRequest, TCanvasField::None);
    EXPECT_EQ(Canvas.StoredWidth, 100);
    // A resolution that is empty or zero is not refused but rewritten with the document's 300.
    for (const char* text : {"", "0", "0.0"}) {
        Canvas.Resolution = text;
        Canvas.txtResolutionExit();
        EXPECT_EQ(Canvas.Resolution, "300");
    }
}

TEST_F(PreferenceCommandsTest, ShowDotsClearsGridAndSnap)
{
    // Ticking Show Grid also ticks Snap To Grid and enables the grid boxes; Show Dots clears all
    // three, and Show Grid clears Dots in turn, so at most one of the two stays ticked.
    Canvas.chkShowGridClick(true);
    EXPECT_TRUE(Canvas.SnapToGrid);
    EXPECT_TRUE(Canvas.GridEnabled);
    Canvas.chkShowDotsClick(true);
    EXPECT_FALSE(Canvas.ShowGrid);
    EXPECT_FALSE(Canvas.SnapToGrid);
    EXPECT_FALSE(Canvas.GridEnabled);
    EXPECT_TRUE(Canvas.ShowDots);
    Canvas.chkShowGridClick(true);
    EXPECT_FALSE(Canvas.ShowDots);
}

TEST_F(PreferenceCommandsTest, ARefusedBoxChangesNothing)
{
    struct TCase {
        const char* Unit;  // "" keeps "Mm"
        const char* Width;
        const char* Height;
        const char* Resolution;
        const char* Grid;
        std::string Message;  // '' for the number reader's own
        TMsgDlgType Type;
        TCanvasField Focus;
    };
    // Each case spoils one box and leaves the rest valid: 24 dpi is refused as low, while 25 is
    // accepted in the next test; 30 inches wide and 700 mm high are too large; a lone point, a
    // fractional resolution, a zero grid and a zero width each bring the number reader's error.
    const TCase cases[] = {
        {"", "210", "297", "24", "5", kNewLowResolutionText, mtInformation, TCanvasField::Resolution},
        {"Inches", "30", "5", "300", "5", kNewTooLargeText, mtWarning, TCanvasField::Width},
        {"", "100", "700", "300", "5", kNewTooLargeText, mtWarning, TCanvasField::Height},
        {"", ".", "297", "300", "5", "", mtError, TCanvasField::Width},
        {"", "210", ".", "300", "5", "", mtError, TCanvasField::Height},
        {"", "210", "297", ".", "5", "", mtError, TCanvasField::Resolution},
        {"", "210", "297", "300.5", "5", "", mtError, TCanvasField::Resolution},
        {"", "210", "297", "300", ".", "", mtError, TCanvasField::GridSize},
        {"", "210", "297", "300", "0", "", mtError, TCanvasField::GridSize},
        {"", "0", "297", "300", "5", "", mtError, TCanvasField::Width},
    };
    // Cleared first so that the last check of each case proves a refused OK never marks the
    // document changed.
    Document.SetModified(false);
    for (const TCase& c : cases) {
        Canvas.FormShow(Ctx);
        // Index 1 switches the unit to inches, so a width of 30 is read as 30 inches.
        if (*c.Unit) Canvas.UnitIndex = std::string(c.Unit) == "Inches" ? 1 : 3;
        Canvas.Width = c.Width;
        Canvas.Height = c.Height;
        Canvas.Resolution = c.Resolution;
        // The grid, a green colour output and the bad value are set together, so the checks below
        // show none of them reached the document: the helper stays hmNone and the page colour
        // white.
        Canvas.chkShowGridClick(true);
        Canvas.GridSize = c.Grid;
        Canvas.ChooseOutput(Ctx, TCanvasOutput::Colour);
        Canvas.Colour = MakeTColor(0x00FF00);
        Expect(c.Message, c.Type);
        EXPECT_FALSE(Ok()) << c.Width << " " << c.Height << " " << c.Resolution << " " << c.Grid;
        EXPECT_EQ(Canvas.FocusRequest, c.Focus) << c.Width << " " << c.Height << " " << c.Resolution;
        EXPECT_EQ(Page().PageWidth(), 210);
        EXPECT_EQ(Page().PageHeight(), 297);
        EXPECT_EQ(Document.RenderDPI(), 300);
        EXPECT_EQ(Document.HelperMethod(), hmNone);
        EXPECT_EQ(Page().PageColor(), MakeTColor(0xFFFFFF));
        EXPECT_FALSE(Document.Modified());
    }
    // Exactly one prompt per case: every refusal spoke once and none twice.
    EXPECT_EQ(Services.Prompts.size(), std::size(cases));
}

TEST_F(PreferenceCommandsTest, OkAppliesSizeResolutionUnitAndOutput)
{
    // 2 by 1.5 inches at 25 dpi gives the page 2 × 25.4 = 50.8 by 1.5 × 25.4 = 38.1 millimetres;
    // the rulers switch to inches and the resolution reaches both the document and the editor
    // state.
    Canvas.Resolution = "25";
    Canvas.UnitIndex = 1;
    Canvas.Width = "2";
    Canvas.Height = "1.5";
    Canvas.ChooseOutput(Ctx, TCanvasOutput::Colour);
    Canvas.Colour = MakeTColor(0x00FF00);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(Document.RenderDPI(), 25);
    EXPECT_EQ(State.FCanvasResolution, 25);
    EXPECT_FLOAT_EQ(Page().PageWidth(), 50.8f);
    EXPECT_FLOAT_EQ(Page().PageHeight(), 38.1f);
    EXPECT_EQ(Document.RulerUnits(), ruInch);
    EXPECT_EQ(Page().PageColor(), MakeTColor(0x00FF00));
    EXPECT_FALSE(State.TransparentCanvas);

    // Transparent with Show Grid: the pattern stays and the grid is not touched.
    Canvas.FormShow(Ctx);
    Canvas.ChooseOutput(Ctx, TCanvasOutput::Transparent);
    Canvas.chkShowGridClick(true);
    Canvas.GridSize = "7";
    // Transparent wins over Show Grid: the helper becomes hmPattern, the page colour stays white,
    // and the grid size keeps 5 instead of taking 7.
    ASSERT_TRUE(Ok());
    EXPECT_EQ(Document.HelperMethod(), hmPattern);
    EXPECT_TRUE(State.TransparentCanvas);
    EXPECT_EQ(Page().PageColor(), MakeTColor(0xFFFFFF));
    EXPECT_EQ(Page().GridSize(), 5);

    // Dots.
    Canvas.FormShow(Ctx);
    Canvas.ChooseOutput(Ctx, TCanvasOutput::White);
    Canvas.chkShowDotsClick(true);
    // White output with dots sets hmDots and turns snapping off.
    ASSERT_TRUE(Ok());
    EXPECT_EQ(Document.HelperMethod(), hmDots);
    EXPECT_FALSE(State.TransparentCanvas);
    EXPECT_FALSE(Document.SnapToGrid());
}

TEST_F(PreferenceCommandsTest, TheGridStepFollowsTheGridSizeAndIsNeverBelowOne)
{
    struct TCase {
        const char* Grid;
        bool Snap;
        int Step;
    };
    // The expected steps follow the grid size rounded half to even, 2.5 to 2 and 3.5 to 4, raised
    // to 1 for 0.3, and are 1 whenever snapping is off, even for a grid of 7.
    const TCase cases[] = {
        {"2.5", true, 2}, {"3.5", true, 4}, {"0.3", true, 1}, {"7", false, 1}, {"6", true, 6}};
    for (const TCase& c : cases) {
        Canvas.FormShow(Ctx);
        Canvas.chkShowGridClick(true);
        Canvas.SnapToGrid = c.Snap;
        Canvas.GridSize = c.Grid;
        Canvas.GridColor = MakeTColor(0x123456);
        ASSERT_TRUE(Ok()) << c.Grid;
        EXPECT_EQ(Document.HelperMethod(), hmGrid);
        EXPECT_EQ(Document.SnapToGrid(), c.Snap);
        EXPECT_EQ(Page().GridColor(), MakeTColor(0x123456));
        // The same step goes to all six position and size controls.
        for (std::string_view name : {ctl::spinAlLeft, ctl::spinAlTop, ctl::spinAlWidth, ctl::spinAlHeight,
                                      ctl::tbarScaleWidth, ctl::tbarScaleHeight})
            EXPECT_EQ(Step(name), c.Step) << c.Grid << " " << name;
    }
}

TEST_F(PreferenceCommandsTest, APictureOutputIsCheckedBeforeAnythingChanges)
{
    // Checks run in order: a blank name, then a name with no file, then a file that no reader
    // decodes; each one refuses before anything is applied.
    Canvas.ChooseOutput(Ctx, TCanvasOutput::Picture);
    EXPECT_TRUE(Canvas.PictureEnabled);
    Canvas.PictureFile = "  ";
    Expect(kNewNoPictureText, mtInformation);
    EXPECT_FALSE(Ok());
    EXPECT_EQ(Canvas.FocusRequest, TCanvasField::PictureFile);
    Canvas.PictureFile = (Home.Root() / "missing.png").string();
    Expect(kNewMissingPictureText, mtInformation);
    EXPECT_FALSE(Ok());
    // A file no picture reader takes is refused with the reader's message.
    const fs::path garbage = Home.Root() / "garbage.png";
    std::ofstream(garbage) << "not a picture at all";
    Canvas.PictureFile = garbage.string();
    // A new width rides along with the bad picture, so a page still 210 wide proves the whole OK
    // was refused.
    Canvas.Width = "100";
    Expect("", mtError);
    EXPECT_FALSE(Ok());
    EXPECT_EQ(Page().PageWidth(), 210);
    EXPECT_FALSE(HoldsPicture(Page().BackgroundPicture()));
}

TEST_F(PreferenceCommandsTest, WithoutAPageOnlyTheGeneralChoicesApply)
{
    // With no current page, the canvas boxes are not checked, so even a resolution of 1 passes;
    // only the General choices apply: 0 gives insert mode 0 and msmCtrl, and 2 gives
    // hzsWhenMouseDown.
    Document.Clear();
    ASSERT_EQ(Document.CurrentPage(), nullptr);
    Canvas.Resolution = "1";
    General = {.InsertShapes = 0, .MultiSelectMethod = 0, .HotzoneScrolling = 2};
    EXPECT_TRUE(Ok());
    EXPECT_EQ(State.InsertShapeMode, 0);
    EXPECT_EQ(Document.MultiSelectMethod(), msmCtrl);
    EXPECT_EQ(Document.HotzoneScrolling(), hzsWhenMouseDown);
}

// A 150 x 150 picture at 300 dpi: tiled, each tile is the picture at 150 dpi, every 25.4 mm; stretched, it
// covers the page. ImageMagick's point-filtered scale and tile: are the reference.
TEST_F(PreferenceCommandsTest, ABackgroundPictureMatchesImageMagick)
{
    // convert is looked up through the shell; without it the test is skipped rather than failed.
    if (std::system("command -v convert > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    const fs::path dir = Home.Root();
    const fs::path picture = dir / "bg.png";
    // A 150 by 150 truecolour PNG with uneven shapes and a stripe along the top, so a shift, flip
    // or wrong scale changes pixels.
    ASSERT_EQ(std::system(("convert -size 150x150 xc:white -fill '#c02040' -draw 'rectangle 10,20 70,90' "
                           "-fill '#2040c0' -draw 'circle 110,100 130,135' -fill '#10a030' "
                           "-draw 'rectangle 0,0 149,3' -type TrueColor PNG24:" +
                           picture.string())
                              .c_str()),
              0);
    Page().SetPageColor(MakeTColor(0x0000FF));
    Document.SetViewStyle(vsNormal);
    Document.SetShowMargins(false);
    // The page is 2 by 1.5 inches at 300 dpi, which is 600 by 450 pixels, painted once tiled and
    // once stretched.
    for (const bool tiled : {true, false}) {
        Canvas.FormShow(Ctx);
        Canvas.UnitIndex = 1;
        Canvas.Width = "2";
        Canvas.Height = "1.5";
        Canvas.Resolution = "300";
        Canvas.ChooseOutput(Ctx, TCanvasOutput::Picture);
        Canvas.PictureFile = picture.string();
        Canvas.Tiled = tiled;
        ASSERT_TRUE(Ok());
        EXPECT_EQ(Page().PageColor(), MakeTColor(0xFFFFFF));
        EXPECT_EQ(Document.HelperMethod(), hmNone);

        // One millimetre in pixels at 300 dpi, about 11.81; painting at this scale maps the whole
        // page onto 600 by 450 pixels, nearest-neighbour so that it matches the point filter
        // exactly.
        const double scale = 300 / 25.4;
        TBitmap32 painted(600, 450);
        painted.Clear(0);
        TdtpRenderInfo info;
        info.Device = dtPrinter;
        info.Scale = static_cast<float>(scale);
        info.Quality = TStretchFilter::sfNearest;
        Page().PaintView(painted, {0, 0, scale, scale}, true, info);

        const fs::path expected = dir / (tiled ? "tiled.rgba" : "stretched.rgba");
        // Tiled: the picture is doubled to 300 by 300, its 150 dpi size drawn at 300 dpi, one
        // inch, then repeated over 600 by 450; stretched: resized to exactly 600 by 450 regardless
        // of aspect; both are written as raw 8-bit RGBA.
        const std::string command =
            tiled ? "convert " + picture.string() + " -filter point -resize 200% " +
                        (dir / "tile.png").string() +
                        " && convert -size 600x450 tile:" + (dir / "tile.png").string() +
                        " -depth 8 rgba:" + expected.string()
                  : "convert " + picture.string() +
                        " -filter point -resize '600x450!' -depth 8 rgba:" + expected.string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::string bytes = ReadBytes(expected);
        ASSERT_EQ(bytes.size(), 600u * 450u * 4u);
        int different = 0;
        for (int y = 0; y < 450; ++y)
            for (int x = 0; x < 600; ++x) {
                // Each raw pixel is R, G, B, A; it is packed as A in the top byte, then R, G and
                // B, to compare with Pixel.
                const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + (y * 600 + x) * 4;
                const TColor32 want =
                    (TColor32{p[3]} << 24) | (TColor32{p[0]} << 16) | (TColor32{p[1]} << 8) | p[2];
                // Every differing pixel is counted, but only the first five are reported one by
                // one.
                if (painted.Pixel(x, y) != want && different++ < 5)
                    ADD_FAILURE() << (tiled ? "tiled" : "stretched") << " at " << x << ", " << y << ": "
                                  << std::hex << painted.Pixel(x, y) << " against " << want;
            }
        EXPECT_EQ(different, 0) << (tiled ? "tiled" : "stretched");
    }
}

TEST_F(PreferenceCommandsTest, GeneralChoicesAreStoredAndReadAtTheNextStart)
{
    General = {.InsertShapes = 0, .MultiSelectMethod = 0, .HotzoneScrolling = 2};
    ASSERT_TRUE(Ok());
    // The choices reach the settings file as their indexes and the live state in the same OK.
    const TSettingsStore store;
    EXPECT_EQ(store.ReadString(ProjectKey, "Insert Shape Mode"), "0");
    EXPECT_EQ(store.ReadString(ProjectKey, "Multiple Shapes Selection"), "0");
    EXPECT_EQ(store.ReadString(ProjectKey, "Hotzone Scrolling"), "2");
    EXPECT_EQ(State.InsertShapeMode, 0);
    EXPECT_EQ(Document.MultiSelectMethod(), msmCtrl);
    EXPECT_EQ(Document.HotzoneScrolling(), hzsWhenMouseDown);

    // A fresh document and state stand for the next start: reading the settings into them and
    // loading them back gives the same three choices.
    TdtpDocument next;
    TEditorState nextState;
    TEditorContext nextRun{next, nextState, Services, Frames};
    readGeneralSettings(nextRun);
    EXPECT_EQ(loadGeneralSettings(nextRun), General);

    // A value out of its group's range, or no number, is ignored; the others still count.
    TSettingsStore writable;
    ASSERT_TRUE(writable.WriteString(ProjectKey, "Insert Shape Mode", "2"));
    ASSERT_TRUE(writable.WriteString(ProjectKey, "Multiple Shapes Selection", "x"));
    ASSERT_TRUE(writable.WriteString(ProjectKey, "Hotzone Scrolling", "1"));
    TdtpDocument third;
    TEditorState thirdState;
    TEditorContext thirdRun{third, thirdState, Services, Frames};
    const TGeneralChoices defaults = loadGeneralSettings(thirdRun);
    readGeneralSettings(thirdRun);
    EXPECT_EQ(loadGeneralSettings(thirdRun),
              (TGeneralChoices{defaults.InsertShapes, defaults.MultiSelectMethod, 1}));
}

TEST_F(PreferenceCommandsTest, ClearingTheProjectListAsksFirst)
{
    TSettingsStore store;
    // One recent project plus an unrelated Save Location under the project key, with both menus
    // filled from that entry.
    ASSERT_TRUE(store.WriteString(RecentFilesKey, MruCountValue, "1"));
    ASSERT_TRUE(store.WriteString(RecentFilesKey, "1", "/tmp/a.mkw"));
    ASSERT_TRUE(store.WriteString(ProjectKey, "Save Location", "/tmp"));
    const std::vector<TMenuListEntry> entries{{"_menu1", "1./tmp/a.mkw", "/tmp/a.mkw"}};
    Frames.FillMenuList(ctl::mnuRecentProjects, entries, OpenRecentProject);
    Frames.FillMenuList(ctl::AdvPreviewMainMenuRecent, entries, OpenRecentProject);
    const std::string before = ReadBytes(store.FileName());

    // Answering No leaves the settings file byte for byte as it was and the menu untouched.
    Services.ExpectedPrompts.push_back({kClearProjectsQuestion, mtWarning, mrNo});
    btnClearMyProjectListClick(Ctx);
    EXPECT_EQ(ReadBytes(store.FileName()), before);
    EXPECT_EQ(Frames.MenuLists[std::string(ctl::mnuRecentProjects)].size(), 1u);

    // Answering Yes removes the whole recent-files group but keeps the project key's other values,
    // and empties both menus.
    Services.ExpectedPrompts.push_back({kClearProjectsQuestion, mtWarning, mrYes});
    btnClearMyProjectListClick(Ctx);
    EXPECT_FALSE(store.KeyExists(RecentFilesKey));
    EXPECT_EQ(store.ReadString(ProjectKey, "Save Location"), "/tmp");
    EXPECT_TRUE(Frames.MenuLists[std::string(ctl::mnuRecentProjects)].empty());
    EXPECT_TRUE(Frames.MenuLists[std::string(ctl::AdvPreviewMainMenuRecent)].empty());
}
