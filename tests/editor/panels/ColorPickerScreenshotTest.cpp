// The screen colour picker on a virtual X display: ImageMagick's display shows a PNG of colour blocks in a
// window of its own, xdotool starts a pick on the editor's bar, moves onto an edge of the blocks and clicks.
// The colour picked must be the mean of the nine pixels that ImageMagick's import reads there, and the
// magnifier in the screenshot must show those nine pixels as blocks. Both bars are tried: the Color Picker
// bar's hidden colour button and the Canvas Tool bar's page colour.
//
// The outer test starts the virtual display and runs this program's own driver test inside it, on X11,
// with the real window; the driver writes what it saw to a file the outer test checks. Needs xvfb-run,
// xdotool, ImageMagick (display, import), xwininfo, xdpyinfo and Pillow; skips, saying which, only where one
// is absent. The pictures and the driver's log stay in the build folder under tests/color-picker-shots.

#include <gtest/gtest.h>

#include <QAction>
#include <QColor>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../TestHome.h"
#include "../../platform/PeerScript.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../Screenshots.h"
#include "editor/commands/ColorPicker.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/unitLib.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "platform/ScreenSource.h"
#include "platform/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

// The pixels of "import ... txt:-", row by row, as 0xRRGGBB.
std::vector<uint32_t> ImportPixels(const std::string& text)
{
    std::vector<uint32_t> pixels;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t open = line.find(": (");
        if (line.starts_with("#") || open == std::string::npos) continue;
        unsigned r = 0, g = 0, b = 0;
        if (std::sscanf(line.c_str() + open, ": (%u,%u,%u", &r, &g, &b) == 3)
            pixels.push_back(r << 16 | g << 8 | b);
    }
    return pixels;
}

uint32_t Mean(const std::vector<uint32_t>& pixels)
{
    uint32_t r = 0, g = 0, b = 0;
    for (uint32_t p : pixels) r += p >> 16 & 0xFF, g += p >> 8 & 0xFF, b += p & 0xFF;
    const auto n = static_cast<uint32_t>(pixels.size());
    return n == 0 ? 0 : (r / n) << 16 | (g / n) << 8 | b / n;
}

// Editor services whose screen is the X display the test runs on.
class TX11Services : public TFakeServices {
public:
    TScreenSource& Screen() override { return *Source; }
    std::unique_ptr<TScreenSource> Source = MakeX11ScreenSource();
};

}  // namespace

// ---- The driver, run on the virtual display by the test below ------------------------------------------

class ColorPickerOnX11 : public ::testing::Test {
protected:
    // Where on the screen the blocks' window shows its picture: inside the window's border.
    static QPoint BlocksOrigin()
    {
        std::map<std::string, int> fields;
        std::istringstream lines(shots::CommandOutput("xwininfo -name blocks"));
        for (std::string line; std::getline(lines, line);) {
            const size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            const size_t first = line.find_first_not_of(' ');
            try {
                fields[line.substr(first, colon - first)] = std::stoi(line.substr(colon + 1));
            } catch (const std::exception&) {
            }
        }
        if (!fields.count("Absolute upper-left X") || !fields.count("Absolute upper-left Y")) return {-1, -1};
        const int border = fields["Border width"];
        return {fields["Absolute upper-left X"] + border, fields["Absolute upper-left Y"] + border};
    }
    static void Xdotool(const std::string& args) { std::system(("xdotool " + args).c_str()); }
    static std::string At(QPoint p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); }
    static QPoint Centre(QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }

    // A pick started with the button, ended by a click at spot; returns the import of the nine pixels there.
    std::string PickAt(TfrmMain& window, std::string_view button, QPoint spot)
    {
        Xdotool("mousemove " + At(Centre(Find<QWidget>(window, button))) + " click 1");
        QTest::qWait(300);
        EXPECT_TRUE(window.State().ScreenPicker.Picking) << "the click did not start a pick";
        Xdotool("mousemove " + At(spot));
        QTest::qWait(400);
        const std::string crop =
            shots::CommandOutput("import -window root -crop 3x3+" + std::to_string(spot.x() - 1) + "+" +
                                 std::to_string(spot.y() - 1) + " -depth 8 txt:-");
        Xdotool("click 1");
        QTest::qWait(400);
        EXPECT_FALSE(window.State().ScreenPicker.Picking) << "the click did not end the pick";
        return crop;
    }
};

TEST_F(ColorPickerOnX11, DISABLED_Drive)
{
    const char* results = std::getenv("SC_PICKER_RESULTS");
    ASSERT_NE(results, nullptr);
    TestApplication();
    InitializeUnits();
    TX11Services services;
    TfrmMain window(services, {});
    // As wide as the screen, so that the ribbon keeps the picker bars whole; the blocks stand below it.
    window.setGeometry(0, 0, 1280, 680);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.SetValue(frames::AdvToolBarPager, 1);
    Find<QAction>(window, frames::ColorPicker1)->trigger();
    QTest::qWait(500);

    const QPoint blocks = BlocksOrigin();
    ASSERT_GE(blocks.x(), 0) << "the blocks' window is not on the screen";
    std::ofstream out(results);
    // Where four blocks meet.
    out << "crop1\n" << PickAt(window, ctl::bColorPicker, blocks + QPoint(100, 100)) << "end\n";
    out << "picked1 " << window.Value(ctl::cpbPicker).toUInt() << "\n";
    QWidget* magnifier = Find<QWidget>(window, ctl::MagBox);
    const QPoint corner = magnifier->mapToGlobal(QPoint(0, 0));
    out << "mag " << corner.x() << " " << corner.y() << " " << magnifier->width() << " "
        << magnifier->height() << "\n";
    const char* shot = std::getenv("SC_PICKER_SHOT");
    out << "shot " << (shot != nullptr && shots::ShootScreen(shot) ? "done" : "failed") << "\n";

    // On the Canvas page, the edge between the upper two blocks.
    window.SetValue(frames::AdvToolBarPager, 2);
    QTest::qWait(300);
    out << "crop2\n" << PickAt(window, ctl::btncolPicker, blocks + QPoint(100, 50)) << "end\n";
    const TColor page = window.FDocument().CurrentPage()->PageColor();
    out << "picked2 " << (uint32_t{GetRValue(page)} << 16 | uint32_t{GetGValue(page)} << 8 | GetBValue(page))
        << "\n";
}

// ---- The test --------------------------------------------------------------------------------------------

TEST(ColorPickerScreenshot, PicksTheMeanOfNinePixelsOfAnotherWindowAndMagnifiesThem)
{
    const std::string missing =
        shots::MissingTool({"xvfb-run", "xdotool", "display", "import", "xwininfo", "xdpyinfo"}, false);
    if (!missing.empty())
        GTEST_SKIP() << missing << " is not installed (scripts/deps.sh --tests installs it)";
    TTestHome home;
    const fs::path dir = shots::FreshFolder("color-picker-shots");
    const fs::path png = dir / "blocks.png";
    const auto made = peers::Run("picker_blocks.py", "{\"make\": \"" + png.string() + "\"}");
    if (!made) GTEST_SKIP() << "Pillow is not installed (scripts/deps.sh --tests installs it)";
    TSettingsStore().WriteString(ColorPickerKey, ColorPickerMethodValue, "1");

    const fs::path shot = dir / "picker.png";
    const fs::path results = dir / "results.txt";
    const fs::path script = dir / "run.sh";
    // The display may still be settling when the script starts: the blocks' window is asked for until it
    // shows. The window under test talks to no session bus: none belongs to the virtual display.
    std::ofstream(script)
        << "for i in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done\n"
           "for attempt in 1 2 3; do\n"
           "  display -geometry +1040+720 -title blocks \"$1\" & shown=$!\n"
           "  for i in $(seq 1 50); do xwininfo -name blocks >/dev/null 2>&1 && break 2; "
           "sleep 0.1; done\n"
           "  kill $shown 2>/dev/null\n"
           "done\n"
           "sleep 0.5\n"
           "DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb \"$2\" "
           "--gtest_also_run_disabled_tests --gtest_filter=ColorPickerOnX11.DISABLED_Drive\n"
           "status=$?\n"
           "kill $shown; wait $shown 2>/dev/null\n"
           "exit $status\n";
    const shots::TDisplay display{
        .Width = 1280,
        .Height = 960,
        .Environment = {{"SC_PICKER_RESULTS", results.string()}, {"SC_PICKER_SHOT", shot.string()}}};
    const bool ran = shots::RunOnVirtualDisplay(
        {"sh", script.string(), png.string(), fs::read_symlink("/proc/self/exe").string()},
        dir / "driver.log", display);
    std::ifstream log(dir / "driver.log");
    const std::string driverLog((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(ran) << driverLog;

    // The results: "crop1" ... "end", "picked1 n", "mag x y w h", "shot done", "crop2" ... "end", "picked2
    // n".
    std::ifstream in(results);
    std::map<std::string, std::string> crops;
    std::map<std::string, std::vector<int>> numbers;
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("crop")) {
            std::string text, next;
            while (std::getline(in, next) && next != "end") text += next + "\n";
            crops[line] = text;
            continue;
        }
        std::istringstream words(line);
        std::string key;
        words >> key;
        for (int n; words >> n;) numbers[key].push_back(n);
    }
    for (const char* crop : {"crop1", "crop2"}) {
        SCOPED_TRACE(crop);
        const std::vector<uint32_t> pixels = ImportPixels(crops[crop]);
        ASSERT_EQ(pixels.size(), 9u) << crops[crop];
        EXPECT_GT(std::set<uint32_t>(pixels.begin(), pixels.end()).size(), 1u) << "the pick missed the edge";
        const std::string picked = crop == std::string("crop1") ? "picked1" : "picked2";
        ASSERT_EQ(numbers[picked].size(), 1u);
        EXPECT_EQ(uint32_t(numbers[picked][0]), Mean(pixels)) << std::hex << numbers[picked][0];
    }

    // The magnifier: the nine pixels where four blocks meet, as blocks of 16 pixels.
    const std::vector<uint32_t> pixels = ImportPixels(crops["crop1"]);
    const std::vector<int>& mag = numbers["mag"];
    ASSERT_EQ(mag.size(), 4u);
    ASSERT_TRUE(fs::exists(shot));
    std::string job = "{\"shot\": \"" + shot.string() + "\", \"left\": " + std::to_string(mag[0]) +
                      ", \"top\": " + std::to_string(mag[1]) + ", \"width\": " + std::to_string(mag[2]) +
                      ", \"height\": " + std::to_string(mag[3]) + ", \"block\": 16, \"pixels\": [";
    for (size_t i = 0; i < pixels.size(); ++i)
        job += (i ? ", [" : "[") + std::to_string(pixels[i] >> 16) + ", " +
               std::to_string(pixels[i] >> 8 & 0xFF) + ", " + std::to_string(pixels[i] & 0xFF) + "]";
    job += "]}";
    const auto found = peers::Run("picker_blocks.py", job);
    ASSERT_TRUE(found);
    std::string allBlocks;
    for (int i = 0; i < 9; ++i) allBlocks += "ok\n";
    EXPECT_EQ(*found, allBlocks);
}
