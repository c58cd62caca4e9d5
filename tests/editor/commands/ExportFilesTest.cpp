// Real exports into a temporary folder, read back by tools no one here wrote: ImageMagick's identify, Pillow
// (tests/peers/export_checks.py), pngcheck, and poppler's pdfinfo and pdftoppm for the PDF.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../ExportFakes.h"
#include "editor/dialogs/unitExport.h"
#include "imaging/dtpWriterOptions.h"

namespace fs = std::filesystem;

namespace {

// One field of pdfinfo's report, without the padding after its name.
std::string PdfField(const std::string& info, const std::string& name)
{
    const size_t at = info.find(name + ":");
    if (at == std::string::npos) return "";
    const size_t start = info.find_first_not_of(' ', at + name.size() + 1);
    return info.substr(start, info.find('\n', start) - start);
}

bool HasTool(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

class ExportFiles : public ExportFixture {
protected:
    void SetUp() override
    {
        for (const char* tool : {"identify", "pngcheck", "pdfinfo", "pdftoppm", "/usr/bin/python3"})
            if (!HasTool(tool))
                GTEST_SKIP() << tool << " is not installed (scripts/deps.sh --tests installs it)";
        if (Run("/usr/bin/python3 -c 'import PIL'") != "")
            GTEST_SKIP() << "Pillow is not installed (python3-pil)";
        ExportFixture::SetUp();
        Export.WritePdf = [](const std::string& file, TPictureBands& picture, double w, double h) {
            SaveExportPdf(file, picture, w, h);
        };
    }

    // Runs the destination stage of a model whose choices are made; the file is Out/Logo.<type>.
    fs::path Finish(TExportModel& model)
    {
        Services.ExpectedPrompts.push_back({"", mtInformation, mrOk});
        model.Next();
        EXPECT_EQ(model.Title, "Convertion Completed.") << Services.Prompts.back();
        return Out / ("Logo." + model.ExportExtension);
    }
    std::string Identify(const fs::path& file, const std::string& format = "%w %h")
    {
        return Run("identify -format '" + format + "' '" + file.string() + "[0]'");
    }
};

}  // namespace

TEST_F(ExportFiles, EveryOfferedTypeWritesItsFormatAtTheChosenSize)
{
    struct TCase {
        int Group;
        const char* Type;
        const char* Magick;  // identify's name of the format; "" where ImageMagick cannot read it
    };
    const TCase cases[] = {{0, "jpeg", "JPEG"}, {0, "png", "PNG"}, {0, "gif", "GIF"}, {1, "bmp", "BMP3"},
                           {1, "emf", ""},      {2, "wmf", ""},    {1, "pdf", ""}};
    BuildExportScene(Document, 20);
    for (const TCase& c : cases) {
        auto model = AtDestination(c.Group, c.Type);
        model->SetResize(erPredefined);
        model->PredefinedIndex = 5;  // 160 x 160
        if (std::string(c.Type) == "pdf") model->SetResize(erDpi);
        const fs::path file = Finish(*model);
        ASSERT_TRUE(fs::exists(file)) << file;
        const std::string bytes = Read(file);
        if (*c.Magick) {
            EXPECT_EQ(Identify(file, "%m %w %h"), std::string(c.Magick) + " 160 160") << c.Type;
        } else if (std::string(c.Type) == "emf") {
            EXPECT_EQ(bytes.substr(40, 4), " EMF");
        } else if (std::string(c.Type) == "wmf") {
            EXPECT_EQ(bytes.substr(0, 4), std::string("\xD7\xCD\xC6\x9A", 4));  // placeable WMF
        } else {
            EXPECT_EQ(PdfField(Run("pdfinfo '" + file.string() + "'"), "Pages"), "1");
        }
    }
    // An icon keeps its own size and skips the resize stage.
    auto icon = AtDestination(0, "ico");
    icon->IconSizeIndex = 3;
    EXPECT_EQ(Peer("info " + Finish(*icon).string()).substr(0, 5), "48 48");
}

TEST_F(ExportFiles, OriginalSizeAtThreeHundredDpiIsFifteenHundredPixels)
{
    auto model = AtDestination(1, "png");
    ASSERT_EQ(model->Resize, erOriginal);
    const fs::path file = Finish(*model);
    EXPECT_EQ(Identify(file), "1500 1500");
    EXPECT_EQ(Peer("info " + file.string()), "1500 1500 RGBA");
    EXPECT_NE(Run("pngcheck '" + file.string() + "'").find("OK"), std::string::npos);
    EXPECT_EQ(Peer("alpha " + file.string() + " 0 0"), "255");  // the white page, opaque
}

TEST_F(ExportFiles, ATransparentCanvasGivesAPngWhoseCornerIsClear)
{
    BuildExportScene(Document, 20);
    Document.SetHelperMethod(hmPattern);
    auto model = AtDestination(0, "png");
    EXPECT_TRUE(model->PngTransparent);
    model->SetResize(erPercentage);
    model->Percentage = 20;
    const fs::path file = Finish(*model);
    EXPECT_EQ(Peer("info " + file.string()), "300 300 RGBA");
    EXPECT_EQ(Peer("alpha " + file.string() + " 0 0"), "0");
    EXPECT_EQ(Peer("alpha " + file.string() + " 299 299"), "0");
    EXPECT_NE(Run("pngcheck -v '" + file.string() + "'").find("RGB+alpha"), std::string::npos);
}

TEST_F(ExportFiles, TheGreyscaleModeWritesGreyPixelsAndRedBecomes76)
{
    BuildExportScene(Document, 20);
    auto model = Open(kExportModeGreyscale);
    model->SelectFileType(2);  // png
    ASSERT_EQ(model->SelectedType(), "png");
    model->Next();
    model->Next();
    model->SetResize(erPercentage);
    model->Percentage = 20;
    model->Next();
    model->EditFileLocation(Out.string());
    const fs::path file = Finish(*model);
    EXPECT_EQ(Peer("grey " + file.string()), "grey");

    // A red page with nothing on it.
    TdtpDocument red;
    BuildExportScene(red, 0);
    red.CurrentPage()->SetPageColor(MakeTColor(0x0000FF));
    TEditorContext context{red, State, Services, Frames};
    TExportModel plain(context, Export, kExportModeGreyscale);
    plain.FormCreate();
    plain.ExportFolder = Out.string();
    plain.ExportFileName = "Red";
    plain.ExportExtension = "png";
    plain.ExportWidth = plain.ExportHeight = 16;
    plain.procExport();
    EXPECT_EQ(Peer("pixel " + (Out / "Red.png").string() + " 8 8"), "76 76 76");
}

TEST_F(ExportFiles, BmpDepthAndPngInterlacingAreHonoured)
{
    const int depths[] = {16, 24, 32};
    for (int i = 0; i < 3; ++i) {
        auto model = AtDestination(1, "bmp");
        model->BmpDepthIndex = i;
        model->SetResize(erPredefined);
        const fs::path file = Finish(*model);
        EXPECT_EQ(Peer("bmpdepth " + file.string()), std::to_string(depths[i]));
        EXPECT_EQ(Identify(file), "768 768") << depths[i];  // the square page inside 1024 x 768
        fs::remove(file);
    }
    for (int interlaced = 0; interlaced < 2; ++interlaced) {
        auto model = AtDestination(0, "png");
        model->PngInterlaceIndex = interlaced;
        model->SetResize(erPredefined);
        model->PredefinedIndex = 5;
        const fs::path file = Finish(*model);
        EXPECT_EQ(Peer("interlace " + file.string()), std::to_string(interlaced));
        EXPECT_NE(Run("pngcheck '" + file.string() + "'").find("OK"), std::string::npos);
        EXPECT_EQ(Identify(file, "%[interlace]"), interlaced ? "PNG" : "None");
        fs::remove(file);
    }
}

TEST_F(ExportFiles, DpiSizesAreRoundedHalfToEvenWhenRendered)
{
    auto model = Open(kExportModeQuick);
    model->ExportFolder = Out.string();
    model->ExportFileName = "Tiny";
    model->ExportExtension = "png";
    model->ExportWidth = 2.5f;
    model->ExportHeight = 3.5f;
    model->procExport();
    EXPECT_EQ(Identify(Out / "Tiny.png"), "2 4");
}

TEST_F(ExportFiles, APdfHasOnePageOfThePageSizeShowingThePicture)
{
    BuildExportScene(Document, 20, 127, 63.5f);
    // The Document group sizes a PDF at 72 dpi: the page keeps its true size of 5 x 2.5 inches.
    auto model = AtDestination(2, "pdf");
    ASSERT_EQ(model->Resize, erDpi);
    ASSERT_EQ(model->Dpi, 72);
    const fs::path pdf = Finish(*model);
    EXPECT_DOUBLE_EQ(Export.PdfInches.first, model->ExportWidth / 72.0);
    const std::string info = Run("pdfinfo '" + pdf.string() + "'");
    EXPECT_EQ(PdfField(info, "Pages"), "1");
    EXPECT_EQ(PdfField(info, "Page size"), "360 x 180 pts");

    // The same picture as a PNG, against poppler's rendering of the PDF at the picture's resolution.
    auto bmp = AtDestination(2, "bmp");
    bmp->SetResize(erDpi);
    bmp->Dpi = 72;
    const fs::path picture = Finish(*bmp);
    Run("pdftoppm -r 72 -png -singlefile '" + pdf.string() + "' '" + (Out / "poppler").string() + "'");
    ASSERT_EQ(Identify(Out / "poppler.png"), "360 180");
    const double difference =
        std::stod(Peer("diff " + (Out / "poppler.png").string() + " " + picture.string()));
    EXPECT_LT(difference, 3.0);
}

TEST_F(ExportFiles, AFullColourPdfOfAPrintPageIsSizedByTheChosenDpi)
{
    Document.SetRenderDPI(150);
    auto model = Open(kExportModeFullColor);
    model->SelectFileType(static_cast<int>(model->FileTypes.size()) - 1);
    ASSERT_EQ(model->SelectedType(), "pdf");
    model->Next();
    ASSERT_EQ(model->Dpi, 300);
    model->Next();
    model->EditFileLocation(Out.string());
    const fs::path pdf = Finish(*model);
    // 127 mm is 360 points at any dpi; the picture inside is 1500 pixels.
    EXPECT_EQ(PdfField(Run("pdfinfo '" + pdf.string() + "'"), "Page size"), "360 x 360 pts");
    EXPECT_FLOAT_EQ(model->ExportWidth, 1500);
}
