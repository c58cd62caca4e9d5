// The resolution a written picture declares, read back by Pillow and ImageMagick: PNG's pHYs (plain and
// interlaced), JPEG's JFIF density, TIFF's XResolution and BMP's pixels per metre. A print shop's program
// then opens a logo exported at 300 dpi at the size it was made for.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "PictureTools.h"
#include "imaging/dtpRasterFormats.h"
#include "imaging/dtpRasterPNG.h"
#include "imaging/dtpRasterTIF.h"
#include "platform/Streams.h"

namespace {

using namespace picture_tools;

// Two numbers printed on one line, 0 0 when there are none.
std::pair<double, double> TwoNumbers(const std::string& text)
{
    std::istringstream in(text);
    double x = 0, y = 0;
    in >> x >> y;
    return {x, y};
}

struct TWriterCase {
    const char* Name;
    const char* Extension;
    std::function<std::unique_ptr<TdtpRaster>()> Make;
};

std::vector<TWriterCase> Writers()
{
    return {
        {"plain PNG", ".png", [] { return std::make_unique<TdtpPngFormat>(); }},
        {"interlaced PNG", ".png",
         [] {
             auto png = std::make_unique<TdtpPngFormat>();
             png->Interlaced = true;
             return png;
         }},
        {"JPEG", ".jpg", [] { return std::make_unique<TdtpJpgFormat>(); }},
        {"TIFF", ".tif", [] { return std::make_unique<TTifImage>(); }},
        {"24-bit BMP", ".bmp",
         [] {
             auto bmp = std::make_unique<TdtpBmpFormat>();
             bmp->BitsPerPixel = 24;
             return bmp;
         }},
    };
}

TEST(ExportResolution, PillowAndImageMagickReadTheResolutionEveryWriterDeclares)
{
    const std::string python = PythonWithPillow();
    if (python.empty() || !HaveCommand("identify")) GTEST_SKIP() << "Pillow or ImageMagick is not installed";
    TTempFolder folder;
    TBitmap32 picture = TestPicture(30, 20, false);
    // 300 dpi, the print export's, and 72 dpi in JFIF's whole dots.
    const double dpis[] = {300, 72};
    std::string files;
    std::vector<std::string> names;
    for (const double dpi : dpis) {
        for (const TWriterCase& writerCase : Writers()) {
            std::unique_ptr<TdtpRaster> writer = writerCase.Make();
            writer->Dpi = dpi;
            TMemoryStream stream;
            writer->SaveToStream(stream, picture);
            const std::string name = std::to_string(names.size()) + writerCase.Extension;
            std::ofstream(folder / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(stream.Bytes().data()),
                       static_cast<std::streamsize>(stream.Size()));
            names.push_back(std::string(writerCase.Name) + " at " + std::to_string(static_cast<int>(dpi)));
            files += " " + Quote(folder / name);
        }
    }
    // One line per file from each reader: its horizontal and vertical dots per inch.
    std::istringstream pillow(
        Capture(python +
                " -c 'import sys; from PIL import Image\n"
                "for f in sys.argv[1:]: print(*Image.open(f).info.get(\"dpi\", (0, 0)))'" +
                files));
    std::istringstream magick(Capture("identify -units PixelsPerInch -format '%x %y\\n'" + files));
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const double dpi = dpis[i / Writers().size()];
        std::string line;
        std::getline(pillow, line);
        const auto [pillowX, pillowY] = TwoNumbers(line);
        EXPECT_NEAR(pillowX, dpi, 0.02) << line;
        EXPECT_NEAR(pillowY, dpi, 0.02) << line;
        std::getline(magick, line);
        const auto [magickX, magickY] = TwoNumbers(line);
        EXPECT_NEAR(magickX, dpi, 0.02) << line;
        EXPECT_NEAR(magickY, dpi, 0.02) << line;
    }
}

// Without a resolution a PNG declares none, as before, and a TIFF keeps its writer's own.
TEST(ExportResolution, WithoutOneThePicturesStayAsTheyWere)
{
    if (!HaveCommand("identify")) GTEST_SKIP() << "ImageMagick is not installed";
    TTempFolder folder;
    TBitmap32 picture = TestPicture(30, 20, false);
    const struct {
        std::unique_ptr<TdtpRaster> Writer;
        const char* Extension;
        const char* Units;
    } cases[] = {{std::make_unique<TdtpPngFormat>(), ".png", "Undefined"},
                 {std::make_unique<TTifImage>(), ".tif", "PixelsPerInch"}};
    for (const auto& c : cases) {
        TMemoryStream stream;
        c.Writer->SaveToStream(stream, picture);
        const auto file = folder / (std::string("plain") + c.Extension);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(stream.Bytes().data()),
                   static_cast<std::streamsize>(stream.Size()));
        EXPECT_EQ(Capture("identify -format '%U' " + Quote(file)), c.Units) << c.Extension;
    }
    EXPECT_EQ(DotsPerMetre(0), 0u);
    EXPECT_EQ(DotsPerMetre(-300), 0u);
    EXPECT_EQ(DotsPerMetre(300), 11811u);
}

}  // namespace
