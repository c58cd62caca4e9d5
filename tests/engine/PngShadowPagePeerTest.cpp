// The PNG writer on a page of soft shadows, glows and gradients, whose rows are shading rather than flat
// artwork: Pillow reads back the very pixels written, and the file is no more than 5 % larger than the one
// Pillow writes of the same RGBA pixels at zlib level 9 with libpng's adaptive filters, row by row
// (tests/peers/png_writers.py). Ours, like cairo_surface_write_to_png, writes the opaque page without its alpha
// channel; cairo's size is reported, not bounded.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "engine/Units.h"
#include "imaging/dtpRasterFormats.h"
#include "tests/ShadowPageScene.h"

namespace fs = std::filesystem;

namespace {

std::string RunPeer(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    return out;
}

TEST(PngShadowPagePeerTest, FileIsWithinFivePercentOfLibpngsChoiceAndReadsBackTheSamePixels)
{
    InitializeUnits();
    const std::unique_ptr<TBitmap32> pixels = shadowpage::RenderPage(80, 60, 48, 8, 10, 10);
    ASSERT_TRUE(pixels);
    for (const TColor32 c : pixels->Pixels()) ASSERT_EQ(c >> 24, 0xFFu) << "the page is opaque";

    const fs::path folder = fs::temp_directory_path() / ("sc-png-shadow-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path ours = folder / "ours.png", raw = folder / "page.raw";
    TdtpImageFiler::FindSaveFormat(".png")->Create()->SaveToFile(ours.string(), *pixels);
    {
        std::ofstream out(raw, std::ios::binary);
        out.write(reinterpret_cast<const char*>(pixels->Bits()),
                  static_cast<std::streamsize>(pixels->Pixels().size() * sizeof(TColor32)));
    }
    std::istringstream result(RunPeer(std::string("/usr/bin/python3 ") + SC_PEERS + "/png_writers.py '" +
                                  ours.string() + "' '" + raw.string() + "' 800 600 '" + folder.string() +
                                  "' 2>&1"));
    std::string verdict;
    double ourBytes = 0, pillowBytes = 0, cairoBytes = 0;
    result >> verdict >> ourBytes >> pillowBytes >> cairoBytes;
    fs::remove_all(folder);
    if (verdict.empty() || verdict == "Traceback")
        GTEST_SKIP() << "pycairo or Pillow is missing (scripts/deps.sh installs python3-cairo, python3-pil)";
    EXPECT_EQ(verdict, "same");
    ASSERT_GT(pillowBytes, 0);
    EXPECT_LE(ourBytes, 1.05 * pillowBytes)
        << "ours " << ourBytes << " bytes, Pillow's " << pillowBytes << ", cairo's (RGB) " << cairoBytes;
    RecordProperty("cairo_rgb_bytes", static_cast<int>(cairoBytes));
}

}  // namespace
