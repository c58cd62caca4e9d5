// The ten basic shapes and the six texts placed on a virtual display as a user places them: each tool started
// by its menu command or by a real click on its ribbon button, then a real click on the canvas (the freehand
// tool draws one stroke and ends with a double click). ImageMagick's import shoots the screen; Pillow, not
// this program, then finds the default pure blue fill inside every filled shape (the thin line's blue mixed
// with its black outline), the freehand stroke's black,
// the outline text's red and the other texts' ink. The picture stays under the build folder
// (tests/insert-shots) for a person to look at. Needs xvfb-run, import and python3-pil; skips only where one
// is absent.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "../TestHome.h"
#include "EditorFakes.h"
#include "EditorTestApp.h"
#include "MainWindowShot.h"
#include "Screenshots.h"
#include "editor/commands/unitLibInsert.h"
#include "editor/panels/InsertPanel.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"
#include "platform/GlyphOutlines.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderVariable = "SC_INSERT_SHOTS";

// One line per shape: its kind of check, then its box on the screen. "blue" wants pure blue pixels, "bluish"
// blue mixed with black, "red" strong red ones, "ink" dark ones. Prints one line per shape: the count found,
// and the shape's line.
constexpr const char* kFindColours = R"(
import sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert('RGB')
tests = {
    'blue': lambda p: p == (0, 0, 255),
    'red': lambda p: p[0] >= 200 and p[1] <= 60 and p[2] <= 60,
    'ink': lambda p: max(p) < 100,
    # A line is as thin as its outline: its blue fill shows only mixed with the black around it.
    'bluish': lambda p: p[2] >= p[0] + 50 and p[2] >= p[1] + 50,
}
for line in open(sys.argv[2]):
    kind, left, top, right, bottom = line.split()
    box = shot.crop((int(left), int(top), int(right), int(bottom)))
    print(sum(1 for p in box.getdata() if tests[kind](p)), line.strip())
)";

struct TTool {
    const char* Name;  // a menu command or a ribbon button
    bool Ribbon;
    const char* Check;
};
constexpr TTool kTools[] = {
    {"mnuRectangle", false, "blue"},   {"mnuRoundedRantangle", false, "blue"},
    {"mnuEllipse", false, "blue"},     {"mnuLine", false, "bluish"},
    {"mnuTriangle", false, "blue"},    {"mnuPentagon", false, "blue"},
    {"mnuStar", false, "blue"},        {"mnuTrapezoid", false, "blue"},
    {"mnuRhombus", false, "blue"},     {"mnuCustom", false, "ink"},
    {"BtnTxtSimple", true, "ink"},     {"BtnTxtCircular", true, "ink"},
    {"BtnTxtProjective", true, "ink"}, {"BtnTxtWavy", true, "ink"},
    {"BtnTxtOutlline", true, "red"},   {"BtnTxtMemo", true, "ink"},
};
constexpr int kColumns = 4;

void Settle(int ms = 300)
{
    QApplication::processEvents();
    QTest::qWait(ms);
}

}  // namespace

// Runs only inside the virtual display that the test below starts.
TEST(InsertShots, DISABLED_EveryToolPlacedByMenuAndRibbon)
{
    const char* folder = std::getenv(kFolderVariable);
    if (!folder) GTEST_SKIP() << "run by EveryToolShowsItsColours";
    SetGlyphFontConfigFile(SC_FIXTURES "/fonts/fonts.conf");
    TMainWindowShot shot;
    ASSERT_TRUE(shot.Show());
    TfrmMain& window = shot.Window;

    TdtpDocument& document = window.FDocument();
    document.SetPageWidth(400);
    document.SetPageHeight(240);
    document.ZoomToPage();
    Settle();
    QWidget& canvas = *window.DocumentFrame()->View()->viewport();
    const TdtpPage& page = *document.CurrentPage();
    const auto onCanvas = [&](float x, float y) {
        const TFloatPoint p = document.DocToClient({page.DocLeft() + x, page.DocTop() + y});
        return QPoint(static_cast<int>(p.X), static_cast<int>(p.Y));
    };

    std::ofstream boxes(std::string(folder) + "/boxes.txt");
    for (size_t i = 0; i < std::size(kTools); ++i) {
        const TTool& tool = kTools[i];
        if (tool.Ribbon) {
            auto* button = window.findChild<QAbstractButton*>(QString::fromLatin1(tool.Name));
            ASSERT_NE(button, nullptr) << tool.Name;
            ASSERT_TRUE(button->isVisible()) << tool.Name;
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            auto* action = window.findChild<QAction*>(QString::fromLatin1(tool.Name));
            ASSERT_NE(action, nullptr) << tool.Name;
            action->trigger();
        }
        ASSERT_NE(document.InsertShape(), nullptr) << tool.Name;
        // A cell of 100 x 60 mm for each tool, the shape's corner 10 mm in.
        const float x = 10 + 100 * static_cast<float>(i % kColumns);
        const float y = 8 + 58 * static_cast<float>(i / kColumns);
        const QPoint at = onCanvas(x, y);
        QTest::mouseClick(&canvas, Qt::LeftButton, {}, at);
        if (std::string_view(tool.Name) == "mnuCustom") {
            // A zigzag stroke, then the double click that ends the drawing.
            const QPoint from = onCanvas(x + 2, y + 2);
            QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
            for (int step = 1; step <= 12; ++step)
                QTest::mouseMove(&canvas, onCanvas(x + 2 + 5 * step, y + 2 + (step % 2 ? 20 : 0)));
            QTest::mouseRelease(&canvas, Qt::LeftButton, {}, onCanvas(x + 62, y + 2));
            QTest::mouseDClick(&canvas, Qt::LeftButton, {}, onCanvas(x + 90, y + 50));
        }
        ASSERT_EQ(document.ShapeCount(), static_cast<int>(i) + 1) << tool.Name;
        const TdtpShape& shape = *document.GetShape(static_cast<int>(i));
        const QPoint topLeft = canvas.mapToGlobal(onCanvas(shape.DocLeft(), shape.DocTop()));
        const QPoint bottomRight = canvas.mapToGlobal(
            onCanvas(shape.DocLeft() + shape.DocWidth(), shape.DocTop() + shape.DocHeight()));
        boxes << tool.Check << ' ' << topLeft.x() << ' ' << topLeft.y() << ' ' << bottomRight.x() << ' '
              << bottomRight.y() << '\n';
    }
    boxes.close();
    // The picture shows the shapes alone, without selection handles.
    document.ClearSelection();
    window.Controller().FDocumentSelectionChanged();
    Settle(800);
    ASSERT_TRUE(shots::ShootScreen(std::string(folder) + "/insert.png"));
}

TEST(InsertScreenshots, EveryToolShowsItsColours)
{
    const std::string missing = shots::MissingTool();
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/deps.sh installs it)";
    const fs::path dir = shots::FreshFolder("insert-shots");
    ASSERT_TRUE(shots::RunUnderVirtualDisplay(dir, kFolderVariable,
                                              "InsertShots.DISABLED_EveryToolPlacedByMenuAndRibbon"))
        << "see " << (dir / "run.log");
    std::istringstream found(shots::PythonOutput(
        dir, "find_colours.py", kFindColours, {(dir / "insert.png").string(), (dir / "boxes.txt").string()}));
    int lines = 0;
    for (std::string line; std::getline(found, line); ++lines) {
        std::istringstream fields(line);
        long count = 0;
        std::string kind;
        fields >> count >> kind;
        SCOPED_TRACE(std::string(kTools[lines].Name) + ": " + line);
        EXPECT_GE(count, kind == "blue" ? 400 : 40);
    }
    EXPECT_EQ(lines, static_cast<int>(std::size(kTools)));
}
