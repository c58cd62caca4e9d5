// Hostile projects of under 1 MB (tests/peers/hostile_projects.py, and the fuzz seed of thousands of missing
// pages) named on the command line of the real main window, as a user opens a mailed file: the window comes
// up showing the page, within a bounded peak resident size, and says once what it left out.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../PeakMemory.h"
#include "../TestHome.h"
#include "EditorFakes.h"
#include "EditorTestApp.h"
#include "editor/unitMain.h"
#include "engine/PaintWork.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpTextShape.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"
#include "platform/GlyphOutlines.h"
#include "tests/platform/GlyphOutlinesPeer.h"

namespace fs = std::filesystem;

namespace {

using peak_memory::PeakResidentKiB;
using peak_memory::ResetPeak;

class HostileFilesWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        SetGlyphFontConfigFile(peers::TestFontConfig());
        std::string pattern = (fs::temp_directory_path() / "sc-hostile-window-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        const std::string command =
            "/usr/bin/python3 '" SC_PEERS "/hostile_projects.py' '" + folder.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        for (const char* seed : {"many-pages.mkw", "broken-parts.mkw", "odd-names.mkw"})
            fs::copy_file(fs::path(SC_SOURCE_DIR "/tests/fuzz/corpus/project_open") / seed, folder / seed);
    }
    static void TearDownTestSuite()
    {
        fs::remove_all(folder);
        SetGlyphFontConfigFile("");
    }
    void SetUp() override
    {
        TestApplication();
        InitializeUnits();
    }

    // Opens file in a new main window, shows its page and lets the messages it raises come up; each message
    // box is read and closed as a user would close it.
    std::vector<std::string> OpenInWindow(const fs::path& file)
    {
        std::vector<std::string> told;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&told] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                    told.push_back(box->text().toStdString());
                    box->close();
                }
        });
        closer.start(20);
        {
            TFakeServices services;
            TfrmMain window(services, {file.string()});
            window.resize(1200, 800);
            window.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
            EXPECT_TRUE(QTest::qWaitFor([&services] { return services.StartPageRuns == 1; }));
            QWidget* canvas = window.DocumentFrame()->View();
            canvas->repaint();
            // Messages come one after another, each once the one before is closed.
            size_t seen = 0;
            do {
                seen = told.size();
                QTest::qWait(200);
            } while (told.size() != seen);
            // The stubs of every page the file names are there, though the file holds two.
            if (file.filename() == "many-pages.mkw") {
                EXPECT_EQ(window.FDocument().PageCount(), 8896);
            }
        }
        QTest::qWait(50);
        return told;
    }

    static inline fs::path folder;
};

}  // namespace

TEST_F(HostileFilesWindowTest, EachShowsWithinBoundsAndTellsOnceWhatItLeftOut)
{
    const struct {
        const char* File;
        std::vector<std::string> Told;  // what the user is told, in order
    } cases[] = {
        {"many-pages.mkw",
         {"Pages 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 and 8884 more are missing from this file and open empty.\n\n"
          "Page 1 of this file has no size; it opens at the default page size."}},
        // Two kinds of damage, one found when the file opens and one in the pass over its pages: one box.
        {"broken-parts.mkw",
         {"Page 1 of this file could not be read (Page stream \"Page0001.xml\" is not valid XML). "
          "It opens with what could be read; the file keeps the page as it was until the page is changed.\n\n"
          "Page 2 of this file has no size; it opens at the default page size."}},
        {"odd-names.mkw",
         {"Pages 1, 3, 4, 5, 6, 7, 8, 9, 10, 11 and 1 more are missing from this file and open empty.\n\n"
          "Page 2 of this file has no size; it opens at the default page size."}},
        {"plaintext.mkw", {}},
        {"accents.mkw", {kTextTooLargeMessage}},
        {"polytext.mkw", {}},
        {"polytexts.mkw", {}},
        {"freehand.mkw", {kPaintWorkCutMessage}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        ASSERT_LT(fs::file_size(folder / c.File), 1u << 20);
        ResetPeak();
        const int64_t before = PeakResidentKiB();
        const std::vector<std::string> told = OpenInWindow(folder / c.File);
        const int64_t grown = PeakResidentKiB() - before;
        std::printf("%-15s peak grew by %7lld KiB\n", c.File, static_cast<long long>(grown));
        EXPECT_LT(grown, 256 * 1024);
        EXPECT_EQ(told, c.Told);
    }
}
