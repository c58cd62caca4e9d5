// Projects of a few hundred bytes to a megabyte that ask for gigabytes or minutes, written by
// tests/peers/hostile_projects.py as someone who mails a user a project would write them. Each is opened,
// shown at two zooms and exported at 500 x 500 as the program does; none may fail, and none may cost more
// than a bounded peak resident size or a bounded time.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "platform/Exceptions.h"
#include "platform/GlyphOutlines.h"
#include "tests/PeakMemory.h"
#include "tests/platform/GlyphOutlinesPeer.h"

namespace {

using peak_memory::PeakResidentKiB;
using peak_memory::ResetPeak;

// The processor time of the whole process, all its threads: unlike the wall clock, it does not grow when
// other programs share the machine.
double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct TShown {
    int64_t GrownKiB = 0;
    double Seconds = 0;  // processor time
    std::vector<std::string> Messages;
    std::unique_ptr<TBitmap32> Exported;
};

// Opens the project, paints its page at 2 and 8 pixels per mm on screen and exports it at 500 x 500.
TShown OpenShowAndExport(const std::filesystem::path& file)
{
    TShown shown;
    ResetPeak();
    const int64_t before = PeakResidentKiB();
    const double started = ProcessSeconds();
    {
        TdtpDocument document;
        document.OnShowMessage = [&](TdtpDocument*, const std::string& text) {
            shown.Messages.push_back(text);
        };
        document.LoadFromFile(file.string());
        TdtpPage& page = *document.CurrentPage();
        page.EnsureLoaded();
        for (const float scale : {2.0f, 8.0f}) {
            const int size = static_cast<int>(page.PageWidth() * scale);
            TBitmap32 bitmap(size, size);
            TdtpRenderInfo info;
            info.Device = dtScreen;
            info.Scale = scale;
            page.Paint(bitmap, {0, 0, page.PageWidth(), page.PageHeight()}, true, info);
        }
        shown.Exported = page.RenderToBitmap(500, 500, dtPrinter, 0);
        // As the view does after each paint: pictures that failed to decode are named to the user.
        document.TellBrokenFiles();
    }
    shown.Seconds = ProcessSeconds() - started;
    shown.GrownKiB = PeakResidentKiB() - before;
    return shown;
}

class HostileProjectsTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        InitializeUnits();
        SetGlyphFontConfigFile(peers::TestFontConfig());
        std::string pattern =
            (std::filesystem::temp_directory_path() / "sc-hostile-projects-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        const std::string command =
            "/usr/bin/python3 '" SC_PEERS "/hostile_projects.py' '" + folder.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    static void TearDownTestSuite()
    {
        std::filesystem::remove_all(folder);
        SetGlyphFontConfigFile("");
    }

    static inline std::filesystem::path folder;
};

TEST_F(HostileProjectsTest, EachOpensShowsAndExportsWithinBounds)
{
    enum TLooks { Blank, Drawn, Either };
    const struct {
        const char* File;
        TLooks Centre;             // the export's middle pixel against the white page
        const char* ToldAbout[2];  // files (or what was left out) the user is told about, once each
        double Seconds = 30;       // processor time: a guard against the unbounded cases, which took minutes
    } cases[] = {
        // Beyond the layout's point cap: draws nothing.
        {"glyphs.mkw", Blank, {"too large"}},
        {"longtext.mkw", Blank, {"too large"}},
        {"accents.mkw", Blank, {"too large"}},
        {"plaintext.mkw", Either, {}},
        {"polytext.mkw", Either, {}},
        {"polytexts.mkw", Either, {}},
        {"ellipse.mkw", Drawn, {}},
        {"ellipses4.mkw", Drawn, {}},
        {"ellipses8.mkw", Drawn, {}},
        {"outline.mkw", Drawn, {}},
        // Every edge crosses every row: beyond a paint's work, left out, and the user hears of it once.
        {"freehand.mkw", Either, {"too intricate"}},
        {"jpeg2000.mkw", Blank, {"claims.j2k"}},
        {"tiff.mkw", Drawn, {}},
        {"png.mkw", Drawn, {}},
        // Each paint at a new scale decodes the fifteen pictures again, as only a few fit the held bytes.
        {"pngs.mkw", Drawn, {}, 180},
        {"metafile.mkw", Either, {}},
        {"pictures.mkw", Blank, {"notapicture.png", "noise.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        ASSERT_LT(std::filesystem::file_size(folder / c.File), 1u << 20);
        TShown shown;
        try {
            shown = OpenShowAndExport(folder / c.File);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
            continue;
        }
        std::printf("%-14s peak grew by %7lld KiB in %6.2f s of processor time\n", c.File,
                    static_cast<long long>(shown.GrownKiB), shown.Seconds);
        EXPECT_LT(shown.GrownKiB, 256 * 1024);
        EXPECT_LT(shown.Seconds, c.Seconds);
        ASSERT_TRUE(shown.Exported);
        EXPECT_EQ(shown.Exported->Width(), 500);
        const bool blank = shown.Exported->Pixel(250, 250) == 0xFFFFFFFFu;
        if (c.Centre != Either) {
            EXPECT_EQ(blank, c.Centre == Blank) << std::hex << shown.Exported->Pixel(250, 250);
        }
        size_t told = 0;
        for (const char* name : c.ToldAbout) {
            if (!name) continue;
            ++told;
            int mentions = 0;
            for (const std::string& message : shown.Messages)
                mentions += message.find(name) != std::string::npos;
            EXPECT_EQ(mentions, 1) << name;
        }
        // What one open leaves out comes in one message, a paragraph for each loss: nothing else is told.
        size_t paragraphs = 0;
        for (const std::string& message : shown.Messages)
            for (size_t at = 0; at != std::string::npos; at = message.find("\n\n", at + 2)) ++paragraphs;
        EXPECT_EQ(paragraphs, told);
    }
}

}  // namespace
