// A 20 mm Liberation Sans text on a virtual display, shot with ImageMagick's import before and after a real
// click on the Advanced Tools' Bold button: xvfb-run runs this test program again (the hidden case below),
// which shows the main window as the program does. Pillow, not this program, then counts the dark pixels of
// the page view in both pictures: bold strokes must add at least 15 % ink. The pictures stay under the build
// folder (tests/text-panel-shots) for a person to look at. Needs xvfb-run, import and python3-pil; skips only
// where one is absent.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../MainWindowShot.h"
#include "../PanelStandIns.h"
#include "../Screenshots.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/PanelSync.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpTextShape.h"
#include "platform/GlyphOutlines.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderVariable = "SC_TEXT_PANEL_SHOTS";

// Finds the white page inside the view's rectangle of the first picture, takes the text's box from its
// place on the page in millimetres (the page's width in millimetres gives the scale), and prints the ink of
// each picture inside that box: pixels whose every channel is below 128.
constexpr const char* kCountInk = R"(
import sys
from PIL import Image
left, top, right, bottom = (int(v) for v in sys.argv[3:7])
page_mm = float(sys.argv[7])
box_mm = [float(v) for v in sys.argv[8:12]]
view = Image.open(sys.argv[1]).convert('RGB').crop((left, top, right + 1, bottom + 1))
white = lambda p: p == (255, 255, 255)
w, h = view.size
row = [x for x in range(w) if white(view.getpixel((x, h // 2)))]
page_left, page_right = row[0], row[-1]
column = [y for y in range(h) if white(view.getpixel(((page_left + page_right) // 2, y)))]
page_top = column[0]
scale = (page_right - page_left + 1) / page_mm
box = [round(left + page_left + box_mm[0] * scale), round(top + page_top + box_mm[1] * scale),
       round(left + page_left + box_mm[2] * scale), round(top + page_top + box_mm[3] * scale)]
for name in sys.argv[1:3]:
    pixels = Image.open(name).convert('RGB').crop(box).getdata()
    print(sum(1 for r, g, b in pixels if max(r, g, b) < 128))
print(*box)
)";

void Shoot(const std::string& file)
{
    QApplication::processEvents();
    QTest::qWait(600);
    ASSERT_TRUE(shots::ShootScreen(file));
}

}  // namespace

// Runs only inside the virtual display that the test below starts.
TEST(TextPanelsShots, DISABLED_BoldOnALiberationSansText)
{
    const char* folder = std::getenv(kFolderVariable);
    if (!folder) GTEST_SKIP() << "run by BoldAddsInk";
    SetGlyphFontConfigFile(SC_FIXTURES "/fonts/fonts.conf");
    TMainWindowShot shot;
    ASSERT_TRUE(shot.Show());
    TfrmMain& window = shot.Window;

    TdtpDocument& document = window.FDocument();
    auto text = std::make_unique<TdtpTextShape>();
    TdtpTextShape* placed = text.get();
    GiveEffectStack(*placed);
    document.AddShape(std::move(text));
    // The box first: a text's box scales its font.
    placed->SetDocBounds(15, 40, 90, 25);
    placed->SetFontName("Liberation Sans");
    placed->SetFontHeight(20);
    placed->SetText(u"Sigil");
    document.ZoomToPage();

    // The picture shows the text alone, without its selection handles.
    const std::string dir(folder);
    Shoot(dir + "/before.png");
    placed->SetSelected(true);
    document.SetFocusedShape(placed);
    window.Controller().FDocumentSelectionChanged();
    QApplication::processEvents();
    auto* bold = window.findChild<QAbstractButton*>(QString::fromLatin1(ctl::btnBold.data()));
    ASSERT_NE(bold, nullptr);
    ASSERT_TRUE(bold->isVisible()) << "the font container is not shown for a text";
    QTest::mouseClick(bold, Qt::LeftButton, {}, bold->rect().center());
    ASSERT_EQ(placed->GetFontStyle(), FontStyleBit(fsBold));
    ASSERT_FLOAT_EQ(placed->GetFontHeight(), 20);
    document.ClearSelection();
    window.Controller().FDocumentSelectionChanged();
    Shoot(dir + "/after.png");

    placed->SetSelected(true);
    window.Controller().FDocumentSelectionChanged();
    Shoot(dir + "/panels.png");
    const auto* view = window.findChild<QWidget*>(QString::fromLatin1(frames::FDocument.data()));
    ASSERT_NE(view, nullptr);
    // The view, the page's width and the text's box on the page, in millimetres.
    std::ofstream(dir + "/rect.txt") << shots::ScreenRect(*view) << ' ' << document.CurrentPage()->DocWidth()
                                     << " 10 35 110 75\n";
}

TEST(TextPanelsScreenshots, BoldAddsInk)
{
    const std::string missing = shots::MissingTool();
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/deps.sh installs it)";
    const fs::path dir = shots::FreshFolder("text-panel-shots");
    ASSERT_TRUE(shots::RunUnderVirtualDisplay(dir, kFolderVariable,
                                              "TextPanelsShots.DISABLED_BoldOnALiberationSansText"))
        << "see " << (dir / "run.log");

    std::ifstream rectFile(dir / "rect.txt");
    std::vector<std::string> arguments{(dir / "before.png").string(), (dir / "after.png").string()};
    for (std::string value; rectFile >> value;) arguments.push_back(value);
    ASSERT_EQ(arguments.size(), 11u) << "see " << (dir / "rect.txt");
    std::istringstream ink(shots::PythonOutput(dir, "count_ink.py", kCountInk, arguments));
    long before = 0, after = 0;
    ASSERT_TRUE(ink >> before >> after);
    std::string box;
    std::getline(ink >> std::ws, box);
    ASSERT_GT(before, 500) << "the text left almost no ink";
    EXPECT_GE(static_cast<double>(after), 1.15 * static_cast<double>(before))
        << "plain " << before << ", bold " << after << " in " << box;
}
