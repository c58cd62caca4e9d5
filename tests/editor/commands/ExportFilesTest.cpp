// Real exports into a temporary folder, read back by tools no one here wrote: ImageMagick's identify, Pillow
// (tests/peers/export_checks.py), pngcheck, and poppler's pdfinfo and pdftoppm for the PDF.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "../ExportFakes.h"
#include "../PanelStandIns.h"
#include "editor/dialogs/unitExport.h"
#include "editor/frame/EditorState.h"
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
    // The page is opaque: the file goes without an alpha channel, and holds the very pixels a lossless 24-bit
    // BMP of the same page holds.
    EXPECT_EQ(Peer("info " + file.string()), "1500 1500 RGB");
    EXPECT_NE(Run("pngcheck '" + file.string() + "'").find("OK"), std::string::npos);
    EXPECT_EQ(Peer("alpha " + file.string() + " 0 0"), "255");  // the white page, opaque
    auto bmp = AtDestination(1, "bmp");
    bmp->BmpDepthIndex = 1;
    ASSERT_EQ(bmp->Resize, erOriginal);
    const fs::path lossless = Finish(*bmp);
    EXPECT_EQ(Peer("bmpdepth " + lossless.string()), "24");
    EXPECT_EQ(Peer("same " + file.string() + " " + lossless.string()), "same");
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

// A picture fill lies on the shape's box, on the canvas and in a PNG export read back by Pillow, whatever
// margin the shape's bitmap has round the box: a picture of four coloured quarters, stretched over the box or
// tiled at half the box's size, shows its corner quarters just inside the box's corners; tiled and shifted by
// half a tile, the quarters trade places across.
TEST_F(ExportFiles, APictureFillLiesOnTheBoxOnTheCanvasAndInThePng)
{
    const TColor32 red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF, yellow = 0xFFFFFF00;
    TBitmap32 quarters(40, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            quarters.Pixel(x, y) = y < 10 ? (x < 20 ? red : green) : (x < 20 ? blue : yellow);

    struct TCase {
        const char* Name;
        bool Tiled;
        bool HalfTileOffset;
        bool Shadow;  // a wide soft shadow: the bitmap reaches far past the curbs
    };
    const TCase cases[] = {{"stretched", false, false, false},
                           {"tiled", true, false, false},
                           {"tiled, shifted by half a tile", true, true, false},
                           {"stretched, with a shadow", false, false, true},
                           {"tiled, with a shadow", true, false, true}};
    struct TBox {
        float Left, Top, Width, Height;
    };
    const TBox boxes[] = {{20, 15, 80, 40}, {30, 75, 40, 20}};
    int exported = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        BuildExportScene(Document, 0);
        TdtpPage& page = *Document.CurrentPage();
        for (const TBox& b : boxes) {
            auto owned = std::make_unique<TdtpRectangleShape>();
            TdtpRectangleShape& shape = *owned;
            GiveEffectStack(shape);
            page.AddShape(std::move(owned));
            shape.SetDocBounds(b.Left, b.Top, b.Width, b.Height);
            shape.SetUseOutline(false);
            shape.SetFillColor(clBlue);  // the amount the picture replaces: all of it
            auto& texture = dynamic_cast<TdtpTextureEffect&>(*shape.GetEffect(esTexture));
            texture.Texture().SetBitmap(&quarters);
            texture.SetTiled(c.Tiled);
            // Two tiles across and two down.
            texture.SetRenderDpm(quarters.Width() / (b.Width / 2));
            texture.SetOffsetX(c.HalfTileOffset ? b.Width / 4 : 0);
            texture.SetEnabled(true);
            if (c.Shadow) {
                auto& shadow = dynamic_cast<TdtpShadowEffect&>(*shape.GetEffect(esShadow));
                shadow.SetBlur(6);
                shadow.SetDeltaX(-3);
                shadow.SetDeltaY(-3);
                shadow.SetEnabled(true);
            }
        }

        // The canvas: the page as the view paints it, at twice the screen's zoom.
        Document.SetZoomPercent(200);
        const TFloatPoint far = Document.DocToClient({page.DocLeft() + 127, page.DocTop() + 127});
        TBitmap32 canvas;
        Document.PaintPage(canvas, {0, 0, static_cast<int>(far.X) + 8, static_cast<int>(far.Y) + 8}, 1);
        const auto onCanvas = [&](float x, float y) {
            const TFloatPoint p = Document.DocToClient({page.DocLeft() + x, page.DocTop() + y});
            return canvas.Pixel(static_cast<int>(p.X), static_cast<int>(p.Y)) | 0xFF000000u;
        };

        // The export: a PNG of 600 pixels across, read back by Pillow.
        auto model = AtDestination(0, "png");
        model->SetResize(erPercentage);
        model->Percentage = 40;
        const std::string name = "Fill" + std::to_string(++exported);
        model->EditFileName(name);
        Finish(*model);
        const fs::path file = Out / (name + ".png");
        ASSERT_TRUE(fs::exists(file)) << file;
        const double perMm = 600.0 / 127;
        const auto inPng = [&](float x, float y) {
            std::istringstream rgb(Peer("pixel " + file.string() + " " +
                                        std::to_string(static_cast<int>(x * perMm)) + " " +
                                        std::to_string(static_cast<int>(y * perMm))));
            int r = 0, g = 0, bl = 0;
            rgb >> r >> g >> bl;
            return 0xFF000000u | TColor32(r) << 16 | TColor32(g) << 8 | TColor32(bl);
        };

        for (const TBox& b : boxes) {
            SCOPED_TRACE(testing::Message() << b.Width << " x " << b.Height << " mm");
            // 1.5 mm inside each corner; a grid 5 mm off would show the far side's quarter there.
            const float in = 1.5f;
            const float l = b.Left + in, t = b.Top + in, r = b.Left + b.Width - in,
                        bt = b.Top + b.Height - in;
            const bool swap = c.HalfTileOffset;
            const struct {
                float X, Y;
                TColor32 Want;
            } corners[] = {{l, t, swap ? green : red},
                           {r, t, swap ? red : green},
                           {l, bt, swap ? yellow : blue},
                           {r, bt, swap ? blue : yellow}};
            for (const auto& corner : corners) {
                EXPECT_EQ(onCanvas(corner.X, corner.Y), corner.Want)
                    << "canvas at " << corner.X << ", " << corner.Y << " mm";
                EXPECT_EQ(inPng(corner.X, corner.Y), corner.Want)
                    << "PNG at " << corner.X << ", " << corner.Y << " mm";
            }
        }
    }
}
