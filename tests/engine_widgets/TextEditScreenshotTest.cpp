// A memo being edited, photographed on a virtual X display (xvfb-run) by tests/visual/TextEditShot.cpp. The
// picture stays in the build folder (tests/visual/text_edit.png) for a person to look at; the test checks
// that it shows the text and the hatched selection.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

bool HasTool(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(TextEditScreenshot, AMemoBeingEditedShowsItsTextAndItsSelection)
{
    if (!HasTool("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (scripts/deps.sh installs xvfb)";
    const std::filesystem::path program = SC_BINARY_DIR "/tests/visual/text_edit_shot";
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    const std::filesystem::path picture = SC_BINARY_DIR "/tests/visual/text_edit.png";
    std::filesystem::remove(picture);
    const std::string serverNumber = std::to_string(100 + getpid() % 800);
    // The X client libraries keep a few bytes to the end that the leak checker of the sanitizer builds
    // would report as the program's failure; the picture is what counts here.
    const std::string command =
        "xvfb-run -a -n " + serverNumber +
        " -s '-screen 0 1024x768x24' env QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 '" +
        program.string() + "' '" + picture.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const QImage image =
        QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    int hatch = 0, ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            hatch += c == QColor(0x80, 0x80, 0x80);
            ink += c == QColor(0x20, 0x30, 0x90);
        }
    EXPECT_GT(hatch, 50) << "no hatched selection in " << picture;
    EXPECT_GT(ink, 200) << "no text in " << picture;
}

}  // namespace
