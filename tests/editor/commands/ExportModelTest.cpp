// The export wizard without a display: picture sizes, the stages and Back, default destinations, the checks
// of the destination in their order, progress and waits, refused sizes, a failing writer, running out of
// memory and the questions.

#include <gtest/gtest.h>

#include <filesystem>
#include <new>

#include "../ExportFakes.h"
#include "engine/RenderCacheBudget.h"
#include "imaging/dtpRasterFormats.h"
#include "imaging/dtpWriterOptions.h"
#include "tests/PeakMemory.h"

namespace fs = std::filesystem;

namespace {

struct TSizeCase {
    const char* Name;
    float PageWidth, PageHeight;
    TExportResize Resize;
    int Value;  // the predefined index, percentage or dpi
    float Width, Height;
};

const TSizeCase kSizeCases[] = {
    {"OriginalAt300Dpi", 127, 127, erOriginal, 0, 1500, 1500},
    {"WebLargeSquare", 127, 127, erPredefined, 2, 480, 480},
    {"WebLargeTwoToOne", 127, 63.5f, erPredefined, 2, 640, 320},
    {"EmailSmallTall", 50, 100, erPredefined, 5, 80, 160},
    {"HalfPercent", 127, 127, erPercentage, 50, 750, 750},
    // 101.6 mm at 300 dpi and 7 % is 84 exactly; 1 % is 12.0; 3 % of 25.4 mm is 9 pixels.
    {"SevenPercent", 101.6f, 25.4f, erPercentage, 7, 84, 21},
    {"DpiSeventyTwo", 127, 127, erDpi, 72, 360, 360},
    // Not rounded here: 10 mm at 72 dpi is 28.3464...
    {"DpiUnrounded", 10, 20, erDpi, 72, 10 * 72 / 25.4f, 20 * 72 / 25.4f},
};

class ExportSizes : public ExportFixture, public ::testing::WithParamInterface<TSizeCase> {};

}  // namespace

TEST_P(ExportSizes, FollowTheResizeChoice)
{
    const TSizeCase& c = GetParam();
    Document.CurrentPage()->SetPageWidth(c.PageWidth);
    Document.CurrentPage()->SetPageHeight(c.PageHeight);
    auto model = Open(kExportModeQuick);
    model->SetResize(c.Resize);
    if (c.Resize == erPredefined) model->PredefinedIndex = c.Value;
    if (c.Resize == erPercentage) model->Percentage = c.Value;
    if (c.Resize == erDpi) model->Dpi = c.Value;
    model->proSetBitmapWidthHeight();
    EXPECT_FLOAT_EQ(model->ExportWidth, c.Width);
    EXPECT_FLOAT_EQ(model->ExportHeight, c.Height);
    EXPECT_EQ(model->SizeDpi, c.Resize == erDpi ? c.Value : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ExportSizes, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ExportFixture, CustomSizeStartsAtThePageInPixelsAndKeepsItsAspect)
{
    Document.CurrentPage()->SetPageWidth(127);
    Document.CurrentPage()->SetPageHeight(63.5f);
    auto model = Open(kExportModeQuick);
    model->SetResize(erCustom);
    EXPECT_TRUE(model->CustomEnabled);
    EXPECT_EQ(model->CustomWidth, 1500);
    EXPECT_EQ(model->CustomHeight, 750);
    model->SetCustomWidth(1001);
    EXPECT_EQ(model->CustomHeight, 500);  // 500.5, half to even
    model->SetCustomHeight(300);
    EXPECT_EQ(model->CustomWidth, 600);
    model->SetCustomWidth(9000);
    EXPECT_EQ(model->CustomWidth, 8000);
    EXPECT_EQ(model->CustomHeight, 4000);
    model->SetResize(erPercentage);
    EXPECT_FALSE(model->CustomEnabled);
    EXPECT_EQ(model->CustomWidth, 0);
    EXPECT_EQ(model->Percentage, 100);
    EXPECT_EQ(model->Dpi, 0);
    EXPECT_FALSE(model->DpiEnabled);
}

// ---- Stages -----------------------------------------------------------------------------------------------

namespace {

// 'N' is Next, 'B' is Back; after each, the stage and whether Back is enabled.
struct TStep {
    char Action;
    int Stage;
    bool Back;
};
struct TStageCase {
    const char* Name;
    int Mode;
    int Group;  // for mode 0
    const char* Type;
    int FirstStage;
    std::vector<TStep> Steps;
};

const TStageCase kStageCases[] = {
    {"QuickJpeg",
     0,
     0,
     "jpeg",
     1,
     {{'N', 2, true},
      {'N', 3, true},
      {'N', 4, true},
      {'N', 5, true},
      {'B', 4, true},
      {'B', 3, true},
      {'B', 2, true},
      {'B', 1, false}}},
    {"QuickEmfSkipsOptions",
     0,
     1,
     "emf",
     1,
     {{'N', 2, true}, {'N', 4, true}, {'B', 2, true}, {'N', 4, true}}},
    {"QuickWmf",
     0,
     2,
     "wmf",
     1,
     {{'N', 2, true}, {'N', 4, true}, {'N', 5, true}, {'B', 4, true}, {'B', 2, true}}},
    {"QuickIconSkipsResize",
     0,
     0,
     "ico",
     1,
     {{'N', 2, true}, {'N', 3, true}, {'N', 5, true}, {'B', 3, true}, {'B', 2, true}}},
    {"FullColorPdf", 1, 1, "pdf", 2, {{'N', 4, true}, {'B', 2, false}}},
    {"GreyscaleBmp", 2, 1, "bmp", 2, {{'N', 3, true}, {'N', 4, true}, {'B', 3, true}, {'B', 2, false}}},
    {"WebGif", 3, 0, "gif", 2, {{'N', 3, true}, {'B', 2, false}}},
    {"Pdf", 4, 0, "", 4, {{'N', 5, true}, {'B', 4, false}}},
    {"Document", 5, 0, "", 3, {{'N', 4, true}, {'N', 5, true}, {'B', 4, true}, {'B', 3, false}}},
};

class ExportStages : public ExportFixture, public ::testing::WithParamInterface<TStageCase> {};

}  // namespace

TEST_P(ExportStages, NextAndBackFollowTheModeAndType)
{
    const TStageCase& c = GetParam();
    auto model = Open(c.Mode);
    EXPECT_EQ(model->ExportStage, c.FirstStage);
    EXPECT_FALSE(model->BackEnabled);
    bool typeChosen = *c.Type == 0;
    for (const TStep& step : c.Steps) {
        if (model->ExportStage == 1) model->SelectGroup(c.Group);
        if (model->ExportStage == 2 && !typeChosen) {
            for (size_t i = 0; i < model->FileTypes.size(); ++i)
                if (model->FileTypes[i].Type == std::string(c.Type))
                    model->SelectFileType(static_cast<int>(i));
            ASSERT_GE(model->FileTypeIndex, 0) << c.Type;
            typeChosen = true;
        }
        if (step.Action == 'N')
            model->Next();
        else
            model->Back();
        EXPECT_EQ(model->ExportStage, step.Stage) << step.Action;
        EXPECT_EQ(model->BackEnabled, step.Back) << step.Action << " to " << step.Stage;
        if (model->ExportStage == 3) {
            std::string expected = c.Mode == kExportModeDocument ? "jpeg" : c.Type;
            for (char& ch : expected) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            EXPECT_EQ(model->OptionBox, expected);
        }
        if (model->ExportStage == 4) {
            EXPECT_EQ(model->Dpi, model->GroupIndex == 1 ? 300 : 72);
        }
    }
    EXPECT_TRUE(Services.Prompts.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, ExportStages, ::testing::ValuesIn(kStageCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ExportFixture, StageTextsCaptionsAndTheChoicesASelectionNeeds)
{
    auto model = Open(kExportModeQuick);
    EXPECT_EQ(model->Caption, "Export");
    EXPECT_EQ(model->Title, "Select Group format");
    Services.ExpectedPrompts.push_back({kExportNoGroupText, mtInformation, mrOk});
    model->Next();
    EXPECT_EQ(model->ExportStage, 1);
    model->SelectGroup(1);
    model->Next();
    Services.ExpectedPrompts.push_back({kExportNoTypeText, mtInformation, mrOk});
    model->Next();
    EXPECT_EQ(model->ExportStage, 2);
    // PDF is sized by dpi and its original size is no default; other types start at the original size.
    model->SelectFileType(static_cast<int>(model->FileTypes.size()) - 1);
    ASSERT_EQ(model->SelectedType(), "pdf");
    model->Next();
    EXPECT_EQ(model->Resize, erDpi);
    EXPECT_EQ(model->OriginalSizeCaption, "Original Size");
    EXPECT_EQ(model->Dpi, 300);
    model->Back();
    model->SelectFileType(0);
    model->Next();
    EXPECT_EQ(model->Resize, erOriginal);
    EXPECT_EQ(model->OriginalSizeCaption, "Original Size (Default)");
    model->Next();
    model->Next();
    EXPECT_EQ(model->NextCaption, "&Export");
    EXPECT_EQ(model->Subtitle, "Select a destination folder for the converted file.");
    model->Help();
    EXPECT_EQ(Export.HelpContexts, std::vector<int>{5});

    EXPECT_EQ(Open(kExportModeFullColor)->Caption, "Export Full Color Logo\u2026");
    EXPECT_EQ(Open(kExportModeGreyscale)->Caption, "Export Greyscale Logo...");
    EXPECT_EQ(Open(kExportModeWeb)->Caption, "Export Full Color Logo\u2026");
    EXPECT_EQ(Open(kExportModeWeb)->FileTypes.size(), 4u);
    EXPECT_EQ(ExportFileTypes(1, true).size(), 7u);
    EXPECT_EQ(ExportFileTypes(1, false).size(), 6u);
}

// ---- Destinations -----------------------------------------------------------------------------------------

TEST_F(ExportFixture, DefaultDestinationsStayInsideTheProjectsFolderWhateverTheProjectIsCalled)
{
    const std::string p = ProjectsFolder;
    struct TCase {
        int Mode;
        const char* ProjectName;
        std::string Expected;
    };
    const TCase cases[] = {
        {kExportModeQuick, "Acme", p + "/Acme/WEB/PNG"},
        {kExportModeQuick, "", p + "/Untitled/WEB/PNG"},
        {kExportModeQuick, "..", p + "/Untitled/WEB/PNG"},
        {kExportModeQuick, "../../etc", p + "/....etc/WEB/PNG"},
        {kExportModeQuick, "a/b\\c\td", p + "/abcd/WEB/PNG"},
        {kExportModeWeb, "Acme", p + "/Acme/PNG"},
        {kExportModeFullColor, " / ", p + "/Untitled/PNG"},
        {kExportModePdf, "Acme", p + "/print/PDF"},
        {kExportModeDocument, "Acme", p + "/print/Document"},
    };
    for (const TCase& c : cases) {
        State.ProjectInfo.ProjectName = c.ProjectName;
        auto model = Open(c.Mode);
        if (c.Mode == kExportModeQuick) {
            model->SelectGroup(0);
            model->Next();
        }
        model->FileTypes = ExportFileTypes(0, false);
        model->SelectFileType(1);  // png
        model->procSetFileDetination();
        EXPECT_EQ(model->FileLocation, c.Expected) << c.Mode << " " << c.ProjectName;
        EXPECT_EQ(model->ExportDefaultFolder, c.Expected);
        EXPECT_TRUE(model->OriginalLocation);
    }

    // A folder chosen in the New dialog wins, with the type in capitals.
    State.ProjectLocation = "/srv/logos";
    auto model = Open(kExportModePdf);
    model->procSetFileDetination();
    EXPECT_EQ(model->FileLocation, "/srv/logos/PDF");
    EXPECT_FALSE(model->OriginalLocation);
}

TEST_F(ExportFixture, DestinationBoxesFollowTheTextAndTheFolderPicker)
{
    SaveExportLocation("/saved/place");
    auto model = AtDestination(0, "png");
    EXPECT_EQ(model->FileName, "Logo");
    EXPECT_TRUE(model->OriginalFileName);
    EXPECT_FALSE(model->OriginalLocation);
    model->TickOriginalLocation(true);
    EXPECT_EQ(model->FileLocation, model->ExportDefaultFolder);
    model->TickSavedLocation(true);
    EXPECT_EQ(model->FileLocation, "/saved/place");
    EXPECT_TRUE(model->SavedLocation);
    EXPECT_FALSE(model->OriginalLocation);
    model->EditFileName("Other");
    EXPECT_FALSE(model->OriginalFileName);
    model->TickOriginalFileName(true);
    EXPECT_EQ(model->FileName, "Logo");
    Export.BrowseAnswer = "/picked";
    model->BrowseFolder();
    EXPECT_EQ(Export.BrowseTitles, std::vector<std::string>{"Select Destination Folder"});
    EXPECT_EQ(model->FileLocation, "/picked");
    EXPECT_EQ(model->FileLocationHint, "/picked");
    EXPECT_FALSE(model->OriginalLocation);
}

TEST_F(ExportFixture, DestinationChecksRunInTheirOrderAndKeepTheStage)
{
    auto model = AtDestination(0, "png");
    // A file where a folder should be: the location is refused before the empty name is looked at.
    std::ofstream(Home.Root() / "blocker") << "x";
    model->EditFileLocation((Home.Root() / "blocker" / "sub").string());
    model->EditFileName("   ");
    Services.ExpectedPrompts.push_back({kExportInvalidLocationText, mtInformation, mrOk});
    model->Next();
    EXPECT_EQ(model->FocusRequest, "txtFileLocation");
    EXPECT_EQ(model->ExportStage, 5);

    model->EditFileLocation(Out.string());
    Services.ExpectedPrompts.push_back({kExportEmptyNameText, mtInformation, mrOk});
    model->Next();
    EXPECT_EQ(model->FocusRequest, "txtFileName");

    // An existing file is asked about first; No keeps the stage and the file.
    std::ofstream(Out / "a?b.png") << "old";
    model->EditFileName("a?b");
    Services.ExpectedPrompts.push_back({kExportOverwriteText, mtConfirmation, mrNo});
    model->Next();
    EXPECT_EQ(model->ExportStage, 5);
    EXPECT_EQ(model->FocusRequest, "txtFileName");
    EXPECT_EQ(Read(Out / "a?b.png"), "old");

    // Yes goes on to the name check.
    Services.ExpectedPrompts.push_back({kExportOverwriteText, mtConfirmation, mrYes});
    Services.ExpectedPrompts.push_back({kExportInvalidNameText, mtInformation, mrOk});
    model->Next();
    EXPECT_EQ(model->ExportStage, 5);
    EXPECT_EQ(Read(Out / "a?b.png"), "old");
    EXPECT_TRUE(Services.ExpectedPrompts.empty());
}

// ---- The export -------------------------------------------------------------------------------------------

TEST_F(ExportFixture, ASuccessfulExportReportsProgressWaitsAndResetsTheWriterOptions)
{
    auto model = AtDestination(0, "png");
    model->PngInterlaceIndex = 1;
    model->EditFileName("  Logo  ");
    bool closableWhileExporting = true;
    bool busyWhileExporting = false;
    Export.OnProgress = [&] {
        closableWhileExporting = closableWhileExporting && model->CanClose();
        busyWhileExporting = busyWhileExporting || State.Busy;
    };
    const std::string done = "Your Logo has been exported to " + Out.string() + " ";
    Services.ExpectedPrompts.push_back({done, mtInformation, mrOk});
    model->Next();

    EXPECT_TRUE(fs::exists(Out / "Logo.png"));  // the name trimmed
    EXPECT_EQ(Export.Own, (std::vector<int>{0, 10, 20, 30, 45, 90, 100}));
    EXPECT_EQ(Export.Wait, (std::vector<int>{25, 35, 45, 55, 65, 70}));
    EXPECT_EQ(Services.FPump.FTick, 700);
    EXPECT_EQ(Services.WaitCursorDepth, 0);
    EXPECT_FALSE(closableWhileExporting);
    EXPECT_TRUE(busyWhileExporting);
    EXPECT_FALSE(State.Busy);
    EXPECT_EQ(model->Title, "Convertion Completed.");
    EXPECT_EQ(model->NextCaption, "&Finish");
    EXPECT_TRUE(model->NextEnabled);
    EXPECT_FALSE(model->CancelEnabled);
    EXPECT_FALSE(model->CanClose());  // Escape stays refused on the last stage; Finish closes
    EXPECT_EQ(JpegQuality.load(), 80);
    EXPECT_EQ(BmpPixelFormat.load(), 7);
    EXPECT_EQ(PngInterlace.load(), 'N');
    ExportLocation.clear();
    LoadLocations();
    EXPECT_EQ(ExportLocation, Out.string());
    model->Next();
    EXPECT_TRUE(model->CloseRequested);
}

TEST_F(ExportFixture, SizesOfZeroOrPastTheCapAreRefusedBeforeRendering)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto model = AtDestination(1, "png");
        if (attempt == 0) {
            model->SetResize(erCustom);
            model->SetCustomWidth(0);
        } else {
            // 635 mm at 300 dpi and 800 %: 60000 pixels a side, far past the bitmap cap.
            Document.CurrentPage()->SetPageWidth(635);
            Document.CurrentPage()->SetPageHeight(635);
            model->SetResize(erPercentage);
            model->Percentage = 800;
        }
        Services.ExpectedPrompts.push_back({"", mtError, mrOk});
        model->Next();
        ASSERT_EQ(Services.Prompts.size(), static_cast<size_t>(attempt + 1));
        EXPECT_NE(Services.Prompts.back().find("pixels"), std::string::npos) << Services.Prompts.back();
        EXPECT_EQ(model->ExportStage, 5);
        EXPECT_TRUE(model->NextEnabled);
        EXPECT_TRUE(model->CancelEnabled);
        EXPECT_TRUE(model->BackEnabled);
        EXPECT_TRUE(model->CanClose());
        EXPECT_EQ(Services.WaitCursorDepth, 0);
        EXPECT_FALSE(fs::exists(Out / "Logo.png"));
    }
}

namespace {

// A format that writes nothing, as a writer does that cannot hold the picture's colours.
class TEmptyWriter : public TdtpRaster {
public:
    static constexpr const char* ClassName = "TEmptyWriter";
    void SaveToFile(const std::string& fileName, TBitmap32&) override
    {
        std::ofstream(fileName, std::ios::binary);
    }
};

}  // namespace

TEST_F(ExportFixture, AWriterThatWritesNothingLeavesTheEarlierFileAndNoOtherIsTouched)
{
    RegisterRasterFormat(RasterClassOf<TEmptyWriter>(), "Nothing", ".zzempty;", rcSaveToFile);
    std::ofstream(Out / "Logo.zzempty") << "earlier";
    std::ofstream(Out / "Logo.gif") << "a picture of the user";
    auto model = Open(kExportModeQuick);
    model->ExportFolder = Out.string();
    model->ExportFileName = "Logo";
    model->ExportExtension = "zzempty";
    model->ExportWidth = model->ExportHeight = 20;
    model->procExport();
    EXPECT_TRUE(model->ExportFailed);
    EXPECT_EQ(Read(Out / "Logo.zzempty"), "earlier");
    EXPECT_EQ(Read(Out / "Logo.gif"), "a picture of the user");
    // No temporary file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(Out), fs::directory_iterator()), 2);
}

TEST_F(ExportFixture, AFolderTheUserCannotWriteKeepsTheOldFileAndShowsWhy)
{
    const fs::path locked = Home.Root() / "locked";
    fs::create_directories(locked);
    std::ofstream(locked / "Logo.png") << "old picture";
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // The folder's modes hold for this thread even under root, without a fork: a child forked after the
    // render threads started would wait for them for ever.
    const TFileModesObeyed modes;
    if (!modes.Active()) GTEST_SKIP() << "this thread's rights over file modes cannot be lowered here";
    auto model = AtDestination(0, "png");
    model->EditFileLocation(locked.string());
    Services.ExpectedPrompts.push_back({kExportOverwriteText, mtConfirmation, mrYes});
    Services.ExpectedPrompts.push_back({"", mtError, mrOk});
    model->Next();
    ASSERT_EQ(Services.Prompts.size(), 2u);
    EXPECT_NE(Services.Prompts[1].find("ermission"), std::string::npos) << Services.Prompts[1];
    EXPECT_EQ(model->ExportStage, 5);
    EXPECT_TRUE(model->NextEnabled);
    EXPECT_TRUE(model->CancelEnabled);
    EXPECT_EQ(Services.WaitCursorDepth, 0);
    EXPECT_FALSE(State.Busy);
    EXPECT_EQ(Read(locked / "Logo.png"), "old picture");
}

TEST_F(ExportFixture, RemovingTheBackgroundForTransparencyAsksAndMarksTheDocumentModified)
{
    auto model = Open(kExportModeWeb);
    EXPECT_TRUE(model->TransparentBoxesEnabled);
    Export.BackgroundPicture = true;
    Services.ExpectedPrompts.push_back({kExportRemoveBackgroundText, mtConfirmation, mrNo});
    model->PressTransparentBox(etbPng, true);
    EXPECT_FALSE(model->PngTransparent);
    EXPECT_FALSE(Document.Modified());
    Document.CurrentPage()->SetPageColor(MakeTColor(0x0000FF));
    Services.ExpectedPrompts.push_back({kExportRemoveBackgroundText, mtConfirmation, mrYes});
    model->PressTransparentBox(etbGif, true);
    EXPECT_TRUE(model->GifTransparent);
    EXPECT_FALSE(Export.BackgroundPicture);
    EXPECT_EQ(Document.HelperMethod(), hmPattern);
    EXPECT_EQ(Document.CurrentPage()->PageColor(), MakeTColor(0xFFFFFF));
    EXPECT_TRUE(Document.Modified());

    // A transparent canvas ticks the boxes for good, also across later resize choices.
    auto transparent = Open(kExportModeWeb);
    EXPECT_TRUE(transparent->PngTransparent && transparent->GifTransparent && transparent->IconTransparent);
    EXPECT_FALSE(transparent->TransparentBoxesEnabled);
    transparent->PressTransparentBox(etbPng, false);
    transparent->SetResize(erPercentage);
    EXPECT_TRUE(transparent->PngTransparent);
}

TEST_F(ExportFixture, ThePageRenderedShapeByShapeEqualsTheWholeRender)
{
    TdtpDocument scene;
    BuildExportScene(scene, 20);
    int reports = 0;
    const auto whole = scene.CurrentPage()->RenderToBitmap(500, 500, dtPrinter, 0);
    const auto stepped = RenderPageForExport(*scene.CurrentPage(), 500, 500, dtPrinter, [&] { ++reports; });
    ASSERT_TRUE(whole && stepped);
    EXPECT_EQ(reports, 20);
    int64_t differing = 0;
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 500; ++x) differing += whole->ScanLine(y)[x] != stepped->ScanLine(y)[x];
    EXPECT_EQ(differing, 0);
}

TEST_F(ExportFixture, ThePageRenderedInBandsEqualsTheWholeRender)
{
    // Shadowed and framed shapes draw through caches, which a band clips to what it shows.
    TdtpDocument scene;
    BuildExportScene(scene, 20);
    TdtpPage& page = *scene.CurrentPage();
    const auto whole = RenderPageForExport(page, 500, 500, dtPrinter, [] {});
    ASSERT_TRUE(whole);
    TBitmap32 assembled(500, 500);
    for (int top = 0; top < 500; top += 37) {
        TBitmap32 band(500, std::min(37, 500 - top));
        ASSERT_TRUE(RenderPageBand(page, 500, 500, top, band, dtPrinter, [] {}));
        for (int y = 0; y < band.Height(); ++y)
            std::copy_n(band.ScanLine(y), 500, assembled.ScanLine(top + y));
    }
    // A band's caches hold only what it shows, and a clipped cache paints as the whole one did within a
    // level or two, on a few pixels at most.
    int worst = 0, mismatched = 0;
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 500; ++x) {
            int pixel = 0;
            for (int shift = 0; shift < 32; shift += 8)
                pixel = std::max(pixel, std::abs(int(whole->ScanLine(y)[x] >> shift & 0xFF) -
                                                 int(assembled.ScanLine(y)[x] >> shift & 0xFF)));
            worst = std::max(worst, pixel);
            mismatched += pixel > 1;
        }
    EXPECT_LE(worst, 2);
    EXPECT_LE(mismatched, 500 * 500 / 1000);
    TBitmap32 wrong(400, 10);
    EXPECT_FALSE(RenderPageBand(page, 500, 500, 0, wrong, dtPrinter, [] {}));
}

TEST_F(ExportFixture, ALargeExportIsWrittenBandByBandInLittleMemory)
{
    // 6000 x 6000 pixels: 144 MB of picture and a 108 MB file if either were held whole.
    BuildExportScene(Document, 4);
    auto model = Open(kExportModeQuick);
    model->ExportFolder = Out.string();
    model->ExportFileName = "Large";
    model->ExportExtension = "bmp";
    model->ExportWidth = model->ExportHeight = 6000;
    const int32_t format = BmpPixelFormat.exchange(6);  // 24 bits
    peak_memory::ResetPeak();
    const int64_t before = peak_memory::PeakResidentKiB();
    model->procExport();
    const int64_t grown = peak_memory::PeakResidentKiB() - before;
    BmpPixelFormat = format;
    EXPECT_FALSE(model->ExportFailed);
    // Held whole, picture and file would take 252 MB; the bound leaves room for the page's caches and for
    // what a sanitizer keeps of freed bands.
    EXPECT_LT(grown, 160 * 1024) << "the peak grew by " << grown << " KiB";

    // The file is whole: headers and 6000 rows of 18000 bytes, its corners the white page.
    const std::string bmp = Read(Out / "Large.bmp");
    ASSERT_EQ(bmp.size(), 54u + 6000u * 18000u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(bmp.substr(54, 3), "\xFF\xFF\xFF");
    EXPECT_EQ(bmp.substr(bmp.size() - 3), "\xFF\xFF\xFF");
    EXPECT_EQ(std::distance(fs::directory_iterator(Out), fs::directory_iterator()), 1);
}

// An export 16384 pixels wide draws each shadowed, framed shape through a cache of only the band it writes:
// no cache of a whole shape at the export's scale is kept, and the peak stays near one band. Pillow reads the
// file back.
TEST_F(ExportFixture, AnExportSixteenThousandPixelsWideKeepsNoWholeShapeCache)
{
    // 127 x 8 mm at 16384 pixels across: 16384 x 1032 pixels, 129 pixels to the millimetre.
    BuildExportScene(Document, 5, 127, 8);
    auto model = Open(kExportModeQuick);
    model->ExportFolder = Out.string();
    model->ExportFileName = "Wide";
    model->ExportExtension = "png";
    model->ExportWidth = 16384;
    model->ExportHeight = 1032;
    peak_memory::ResetPeak();
    const int64_t before = peak_memory::PeakResidentKiB();
    model->procExport();
    const int64_t grown = peak_memory::PeakResidentKiB() - before;
    EXPECT_FALSE(model->ExportFailed);
    EXPECT_LT(grown, 512 * 1024) << "the peak grew by " << grown << " KiB";
    EXPECT_EQ(Document.CacheBudget()->Used(), 0);
    TdtpPage& page = *Document.CurrentPage();
    for (int i = 0; i < page.ShapeCount(); ++i) EXPECT_EQ(page.GetShape(i)->RenderCache(), nullptr) << i;

    const std::string file = (Out / "Wide.png").string();
    EXPECT_EQ(Peer("info '" + file + "'"), "16384 1032 RGB");  // opaque: no alpha channel
    EXPECT_EQ(Peer("pixel '" + file + "' 0 0"), "255 255 255");
}

namespace {

// A format whose writer runs out of memory, as a picture of the largest size the wizard takes may.
class TOutOfMemoryWriter : public TdtpRaster {
public:
    static constexpr const char* ClassName = "TOutOfMemoryWriter";
    void SaveToFile(const std::string&, TBitmap32&) override { throw std::bad_alloc(); }
};

}  // namespace

// Memory running out during an export is told, the wizard stays at its destination for another try, and the
// file the export would have replaced is kept; no temporary file stays behind.
TEST_F(ExportFixture, AnExportThatRunsOutOfMemoryIsToldAndLosesNothing)
{
    RegisterRasterFormat(RasterClassOf<TOutOfMemoryWriter>(), "Nothing", ".zzmemory;", rcSaveToFile);
    std::ofstream(Out / "Logo.zzmemory") << "earlier";
    auto model = AtDestination(0, "png");
    // The chosen type stands for the format that runs out of memory.
    model->FileTypes.at(static_cast<size_t>(model->FileTypeIndex)).Type = "zzmemory";
    Services.ExpectedPrompts.push_back({kExportOverwriteText, mtConfirmation, mrYes});
    Services.ExpectedPrompts.push_back({"", mtError, mrOk});
    model->Next();
    ASSERT_EQ(Services.Prompts.size(), 2u);
    EXPECT_NE(Services.Prompts[1].find("not enough memory"), std::string::npos) << Services.Prompts[1];
    EXPECT_EQ(model->ExportStage, 5);
    EXPECT_EQ(Services.WaitCursorDepth, 0);
    EXPECT_FALSE(State.Busy);
    EXPECT_EQ(Read(Out / "Logo.zzmemory"), "earlier");
    EXPECT_EQ(std::distance(fs::directory_iterator(Out), fs::directory_iterator()), 1);
}
