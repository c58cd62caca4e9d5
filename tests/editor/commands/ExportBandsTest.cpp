// Exports of the formats that need the picture's rows out of order, several times or scattered (GIF, icons,
// interlaced PNG), and of those that wrap it (metafiles, PDF), rendered band by band: a large export keeps
// its peak near one band, a failing one leaves no file, and a PDF of many bands shows in poppler what the
// PDF of the whole picture shows.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "../ExportFakes.h"
#include "editor/dialogs/unitExport.h"
#include "imaging/PictureBands.h"
#include "imaging/dtpWriterOptions.h"
#include "tests/PeakMemory.h"

namespace fs = std::filesystem;

namespace {

struct TLargeCase {
    const char* Name;
    const char* Extension;
    int BoundMiB;       // the most the peak may grow by
    const char* Check;  // what Pillow reads back ("" when Pillow does not read the format)
    int Side = 6000;
};

// 6000 x 6000 pixels: 144 MB of picture alone if it were held whole, besides the writers' copies (the
// metafile's DIB, PDF's image in Qt's colours); GIF and interlaced PNG, the slowest to encode, at 4800 x 4800:
// 92 MB of picture, besides GIF's indexes. The bounds leave room for one band of 16 MB and its copies, the
// page's caches, and what a sanitizer keeps of freed bands. An icon holds one band and 48 x 48 samples, and its
// bound is that of the slowest formats: the band, its cache and what the sanitizer keeps of the band before.
const TLargeCase kLargeCases[] = {
    {"Gif", "gif", 80, "4800 4800 P", 4800},
    {"InterlacedPng", "png", 80, "4800 4800 RGB", 4800},  // opaque: no alpha channel
    {"Icon", "ico", 80, "48 48 RGBA"},
    {"Emf", "emf", 112, ""},
    {"Wmf", "wmf", 112, ""},
    {"Pdf", "pdf", 112, ""},
};

class LargeBandExport : public ExportFixture, public ::testing::WithParamInterface<TLargeCase> {};

}  // namespace

TEST_P(LargeBandExport, KeepsThePeakNearOneBand)
{
    const TLargeCase& c = GetParam();
    BuildExportScene(Document, 4);
    Export.WritePdf = [](const std::string& file, TPictureBands& picture, double w, double h) {
        SaveExportPdf(file, picture, w, h);
    };
    auto model = Open(kExportModeQuick);
    model->ExportFolder = Out.string();
    model->ExportFileName = "Large";
    model->ExportExtension = c.Extension;
    model->ExportWidth = model->ExportHeight = c.Side;
    const char interlace = PngInterlace.exchange('Y');
    const int32_t iconWidth = IconWidth.exchange(48), iconHeight = IconHeight.exchange(48);
    peak_memory::ResetPeak();
    const int64_t before = peak_memory::PeakResidentKiB();
    model->procExport();
    const int64_t grown = peak_memory::PeakResidentKiB() - before;
    PngInterlace = interlace;
    IconWidth = iconWidth;
    IconHeight = iconHeight;
    EXPECT_FALSE(model->ExportFailed);
    EXPECT_LT(grown, int64_t{c.BoundMiB} * 1024) << "the peak grew by " << grown << " KiB";

    const fs::path file = Out / (std::string("Large.") + c.Extension);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(std::distance(fs::directory_iterator(Out), fs::directory_iterator()), 1);
    if (*c.Check) EXPECT_EQ(Peer("info '" + file.string() + "'"), c.Check);
    if (std::string(c.Extension) == "png") EXPECT_EQ(Peer("interlace '" + file.string() + "'"), "1");
    if (std::string(c.Extension) == "gif" || std::string(c.Extension) == "png")
        EXPECT_EQ(Peer("pixel '" + file.string() + "' 0 0"), "255 255 255");
    if (std::string(c.Extension) == "pdf")
        EXPECT_EQ(Run("pdfinfo '" + file.string() + "' | grep -c '^Pages: *1$'"), "1");
    if (std::string(c.Extension) == "emf")
        EXPECT_EQ(fs::file_size(file), 108u + 80u + 40u + 6000u * 6000u * 4u + 20u);
    if (std::string(c.Extension) == "wmf")
        EXPECT_EQ(fs::file_size(file), 22u + 18u + 10u + 10u + 28u + 40u + 6000u * 18000u + 6u);
}

INSTANTIATE_TEST_SUITE_P(Formats, LargeBandExport, ::testing::ValuesIn(kLargeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A band that fails half way through a GIF, whose bands are kept aside before anything is encoded, ends the
// export with its reason: no file, no temporary file beside it, nothing kept aside in the temporary folder.
TEST_F(ExportFixture, ABandExportThatFailsHalfWayLeavesNoFile)
{
    BuildExportScene(Document, 4);
    auto model = AtDestination(0, "gif");
    model->SetResize(erCustom);
    model->SetCustomWidth(3000);  // 3000 x 3000: three bands of 1398 rows
    bool writing = false;
    int calls = 0;
    Export.OnProgress = [&] { writing = !Export.Own.empty() && Export.Own.back() == 45; };
    // Between the shapes of the second band's drawing, memory runs out.
    Services.FPump.OnMessages = [&] {
        if (writing && ++calls == 6) throw std::bad_alloc();
    };
    Services.ExpectedPrompts.push_back({"", mtError, mrOk});
    model->Next();
    ASSERT_EQ(Services.Prompts.size(), 1u);
    EXPECT_NE(Services.Prompts[0].find("not enough memory"), std::string::npos) << Services.Prompts[0];
    EXPECT_GE(calls, 6);
    EXPECT_EQ(model->ExportStage, 5);
    EXPECT_EQ(std::distance(fs::directory_iterator(Out), fs::directory_iterator()), 0);
    const std::string mine = "~TMPsigilcraft." + std::to_string(::getpid()) + ".";
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
        EXPECT_NE(entry.path().filename().string().rfind(mine, 0), 0u) << entry.path();
}

// A PDF of many bands, each an image of its own, shows in poppler exactly what the PDF of the whole picture
// shows, at the picture's own resolution.
TEST_F(ExportFixture, APdfOfManyBandsShowsWhatThePdfOfTheWholePictureShows)
{
    BuildExportScene(Document, 20);
    TdtpPage& page = *Document.CurrentPage();
    const auto whole = RenderPageForExport(page, 360, 360, dtPrinter, [] {});
    ASSERT_TRUE(whole);
    TPictureBands one(*whole);
    SaveExportPdf((Out / "whole.pdf").string(), one, 5, 5);
    TPictureBands many(360, 360, 7, [&](int top, TBitmap32& band) {
        for (int y = 0; y < band.Height(); ++y)
            std::memcpy(band.ScanLine(y), whole->ScanLine(top + y), sizeof(TColor32) * 360);
    });
    SaveExportPdf((Out / "bands.pdf").string(), many, 5, 5);
    for (const char* name : {"whole", "bands"})
        Run("pdftoppm -r 72 -png -singlefile '" + (Out / (std::string(name) + ".pdf")).string() + "' '" +
            (Out / name).string() + "'");
    EXPECT_EQ(Peer("info '" + (Out / "bands.png").string() + "'"), "360 360 RGB");
    EXPECT_EQ(Peer("same '" + (Out / "whole.png").string() + "' '" + (Out / "bands.png").string() + "'"),
              "same");
}
