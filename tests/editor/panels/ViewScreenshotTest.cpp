// The view on a virtual display, driven by mouse and keys as a user drives it: 400 typed into the ribbon's
// zoom box, the ruler corner clicked round to centimetres, Show Grid clicked, then Transparent. ImageMagick's
// import takes the screen each time, and Pillow finds in the pictures the grid lines a grid step apart and
// the checkerboard's 8-pixel squares. The pictures stay in the build folder under tests/view-shots.
//
// The test runs this same program again under xvfb-run on the xcb platform, where the hidden
// ViewScreenshotDriver case drives the window and shoots.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../Screenshots.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/ViewCommands.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"
#include "engine/widgets/RsRulerWidgets.h"
#include "platform/Colors.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kShotsVariable = "SC_VIEW_SHOTS";

// The screen once the view has painted what the last click changed.
void Shoot(const fs::path& picture)
{
    QApplication::processEvents();
    QTest::qWait(700);
    QApplication::processEvents();
    ASSERT_TRUE(shots::ShootScreen(picture));
}

// Finds, in a rectangle of the picture, the columns and rows drawn in the grid's colour along most of their
// length and prints the steps between them; and the lengths of the runs of B0B0B0 and of white along the
// middle row and column.
constexpr const char* kAnalysis = R"PY(
import sys
from PIL import Image
picture, left, top, right, bottom, colour = sys.argv[1:7]
left, top, right, bottom = int(left), int(top), int(right), int(bottom)
colour = tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))
im = Image.open(picture).convert('RGB')
px = im.load()
def lines(count, length, at):
    return [i for i in range(count) if sum(at(i, j) == colour for j in range(length)) > length * 0.8]
def steps(found):
    return ' '.join(str(b - a) for a, b in zip(found, found[1:]))
w, h = right - left, bottom - top
print('columns', steps(lines(w, h, lambda i, j: px[left + i, top + j])))
print('rows', steps(lines(h, w, lambda i, j: px[left + j, top + i])))
def runs(values):
    out, last, n = [], None, 0
    for v in values:
        if v == last:
            n += 1
        else:
            if last is not None: out.append((last, n))
            last, n = v, 1
    out.append((last, n))
    inner = out[1:-1]
    return ' '.join('%s:%d' % ('dark' if v == (0xB0, 0xB0, 0xB0) else 'white' if v == (255, 255, 255) else 'other', n)
                    for v, n in inner)
print('across', runs([px[x, (top + bottom) // 2] for x in range(left, right)]))
print('down', runs([px[(left + right) // 2, y] for y in range(top, bottom)]))
)PY";

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The analysis's line that starts with key, without the key.
std::vector<std::string> Field(const std::string& report, const std::string& key)
{
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + " ", 0) == 0 || line == key) {
            auto words = Words(line);
            words.erase(words.begin());
            return words;
        }
    return {};
}

}  // namespace

// Runs only under the test below, on the virtual display.
TEST(ViewScreenshotDriver, DISABLED_DrivesTheWindowAndShoots)
{
    const char* folder = std::getenv(kShotsVariable);
    if (folder == nullptr) GTEST_SKIP() << "run by ViewScreenshot on a virtual display";
    const fs::path dir(folder);
    TTestHome home;
    TestApplication();
    InitializeUnits();
    TFakeServices services;
    TfrmMain window(services, {});
    window.resize(1200, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return services.StartPageRuns == 1; }));
    window.SetValue(frames::AdvToolBarPager, 2);
    QApplication::processEvents();

    auto* zoom = Find<QComboBox>(window, frames::AdvcbZoom);
    ASSERT_TRUE(zoom);
    QTest::mouseDClick(zoom->lineEdit(), Qt::LeftButton);
    zoom->lineEdit()->selectAll();
    QTest::keyClicks(zoom->lineEdit(), QStringLiteral("400"));
    QTest::keyClick(zoom->lineEdit(), Qt::Key_Return);
    ASSERT_FLOAT_EQ(window.FDocument().ZoomPercent(), 400);

    TRsRulerCorner* corner = window.DocumentFrame()->RulerCorner();
    for (int i = 0; i < 4 && window.FDocument().RulerUnits() != ruCenti; ++i)
        QTest::mouseClick(corner, Qt::LeftButton);
    ASSERT_EQ(window.FDocument().RulerUnits(), ruCenti);
    QTest::mouseClick(Find<QCheckBox>(window, ctl::chkShwGrid), Qt::LeftButton);
    ASSERT_EQ(window.FDocument().HelperMethod(), hmGrid);

    // Where the page shows on the screen, in the screen's pixels, and the grid's step and colour.
    QWidget* viewport = window.DocumentFrame()->View()->viewport();
    TdtpDocument& document = window.FDocument();
    TdtpPage& page = *document.CurrentPage();
    const TFloatPoint pageTopLeft = page.ShapeToScreen({0, 0});
    const TFloatPoint pageBottomRight = page.ShapeToScreen({page.DocWidth(), page.DocHeight()});
    const QPoint topLeft = viewport->mapToGlobal(QPoint(std::max(0, static_cast<int>(pageTopLeft.X) + 2),
                                                        std::max(0, static_cast<int>(pageTopLeft.Y) + 2)));
    const QPoint bottomRight =
        viewport->mapToGlobal(QPoint(std::min(viewport->width(), static_cast<int>(pageBottomRight.X) - 2),
                                     std::min(viewport->height(), static_cast<int>(pageBottomRight.Y) - 2)));
    const TColor32 grid = Color32(page.GridColor());
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06X", grid & 0xFFFFFF);
    std::ofstream(dir / "view.txt") << topLeft.x() << ' ' << topLeft.y() << ' ' << bottomRight.x() << ' '
                                    << bottomRight.y() << ' ' << colour << ' '
                                    << page.GridSize() * document.ScreenDpm() << '\n';
    Shoot(dir / "view-grid-400.png");

    QTest::mouseClick(Find<QCheckBox>(window, ctl::ChkTransparent), Qt::LeftButton);
    ASSERT_EQ(window.FDocument().HelperMethod(), hmPattern);
    Shoot(dir / "view-checkerboard-400.png");
}

TEST(ViewScreenshot, GridLinesAGridStepApartAndEightPixelSquares)
{
    const std::string missing = shots::MissingTool();
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/deps.sh installs it)";
    const fs::path dir = shots::FreshFolder("view-shots");
    ASSERT_TRUE(shots::RunUnderVirtualDisplay(dir, kShotsVariable, "ViewScreenshotDriver.*", 1280, 960))
        << "see " << (dir / "run.log");

    std::ifstream info(dir / "view.txt");
    int left = 0, top = 0, right = 0, bottom = 0;
    std::string colour;
    double step = 0;
    ASSERT_TRUE(info >> left >> top >> right >> bottom >> colour >> step);
    ASSERT_GT(right - left, 300);
    ASSERT_GT(bottom - top, 300);
    const auto analysis = [&](const char* picture) {
        return shots::PythonOutput(dir, "view-analysis.py", kAnalysis,
                                   {(dir / picture).string(), std::to_string(left), std::to_string(top),
                                    std::to_string(right), std::to_string(bottom), colour});
    };

    // The grid: whole lines of the grid's colour, each a grid step (5 mm at the view's scale) from the next.
    const std::string grid = analysis("view-grid-400.png");
    for (const char* key : {"columns", "rows"}) {
        const auto steps = Field(grid, key);
        ASSERT_GE(steps.size(), 3u) << key << "\n" << grid;
        for (const std::string& s : steps) EXPECT_NEAR(std::stod(s), step, 1.01) << key << "\n" << grid;
    }

    // The checkerboard: dark and white alternating, every whole square 8 pixels.
    const std::string checker = analysis("view-checkerboard-400.png");
    for (const char* key : {"across", "down"}) {
        const auto runs = Field(checker, key);
        ASSERT_GE(runs.size(), 10u) << key << "\n" << checker;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].substr(runs[i].find(':')), ":8") << key << " " << runs[i];
            EXPECT_EQ(runs[i].substr(0, runs[i].find(':')), i % 2 == 0
                                                                ? runs[0].substr(0, runs[0].find(':'))
                                                                : (runs[0][0] == 'd' ? "white" : "dark"))
                << key << " " << i;
        }
    }
}
