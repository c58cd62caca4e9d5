// What a person sees after the steps that used to lose work, on a virtual display: xvfb-run runs this test
// program again (the hidden case below), which shows the main window as the program does, takes the steps
// with real clicks and keys and shoots the screen with ImageMagick's import after each scene. Pillow, not this
// program, then counts the pixels inside each shape's box on the screen: the star of a deleted page is back
// after Ctrl+Z, a cream and gold circle stays cream and gold after Brightness, and a freehand stroke shows
// while it is drawn, and a rectangle parked beside the page shows after its fill changes. The pictures stay under the
// build folder (tests/lost-work-shots) for a person to look at. Needs xvfb-run, import and python3-pil; skips
// only where one is absent.

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QListView>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "EditorFakes.h"
#include "EditorTestApp.h"
#include "MainWindowShot.h"
#include "PanelStandIns.h"
#include "Screenshots.h"
#include "editor/commands/EditCommands.h"
#include "editor/commands/EffectCommands.h"
#include "editor/commands/PageCommands.h"
#include "editor/commands/PanelSync.h"
#include "editor/commands/unitLibInsert.h"
#include "editor/panels/ColorButton.h"
#include "editor/unitMain.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/effects/dtpGradientEffects.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderVariable = "SC_LOST_WORK_SHOTS";

// Each line of argv[1]: a picture, a kind of pixel and a box on the screen. Prints per line how many pixels
// of the box are of that kind.
constexpr const char* kCountPixels = R"(
import sys
from PIL import Image
kinds = {
    'blue': lambda p: p[2] >= 200 and p[0] <= 60 and p[1] <= 60,
    'warm': lambda p: p[0] >= 200 and p[0] - p[2] >= 30,
    'ink': lambda p: max(p) < 100,
}
for line in open(sys.argv[1]):
    picture, kind, left, top, right, bottom = line.split()
    box = Image.open(picture).convert('RGB').crop((int(left), int(top), int(right), int(bottom)))
    print(sum(1 for p in box.getdata() if kinds[kind](p)))
)";

void Settle(int ms = 400)
{
    QApplication::processEvents();
    QTest::qWait(ms);
}

}  // namespace

// Runs only inside the virtual display that the test below starts.
TEST(LostWorkShots, DISABLED_Scenes)
{
    const char* folder = std::getenv(kFolderVariable);
    if (!folder) GTEST_SKIP() << "run by LostWorkScreenshots.EveryShapeShowsAfterTheSteps";
    const fs::path dir(folder);
    TMainWindowShot shot;
    ASSERT_TRUE(shot.Show());
    TfrmMain& window = shot.Window;
    TdtpDocument& document = window.FDocument();
    window.SetValue(frames::AdvToolBarPager, 2);
    // Pages of 150 x 100 mm shown small enough to leave workspace beside them.
    document.SetDefaultPageWidth(150);
    document.SetDefaultPageHeight(100);
    document.SetPageWidth(150);
    document.SetPageHeight(100);
    document.ZoomToPage();
    document.SetZoomPercent(document.ZoomPercent() * 0.6f);
    Settle();
    TDocumentView& view = *window.DocumentFrame()->View();
    QWidget& canvas = *view.viewport();
    const auto onCanvas = [&](float x, float y) {
        const TdtpPage& page = *document.CurrentPage();
        const TFloatPoint p = document.DocToClient({page.DocLeft() + x, page.DocTop() + y});
        return QPoint(static_cast<int>(p.X), static_cast<int>(p.Y));
    };
    std::ofstream boxes(dir / "boxes.txt");
    // The inner half of a shape's box on the screen, clear of its outline and handles.
    const auto box = [&](const fs::path& picture, const char* kind, const TdtpShape& shape) {
        const float w = shape.DocWidth(), h = shape.DocHeight();
        const QPoint a = canvas.mapToGlobal(onCanvas(shape.DocLeft() + w / 4, shape.DocTop() + h / 4));
        const QPoint b = canvas.mapToGlobal(onCanvas(shape.DocLeft() + 3 * w / 4, shape.DocTop() + 3 * h / 4));
        boxes << picture.string() << ' ' << kind << ' ' << a.x() << ' ' << a.y() << ' ' << b.x() << ' ' << b.y()
              << '\n';
    };
    const auto trigger = [&](std::string_view name) {
        window.findChild<QAction*>(QString::fromLatin1(name.data(), static_cast<int>(name.size())))->trigger();
    };
    const auto deselect = [&] {
        document.ClearSelection();
        window.Controller().FDocumentSelectionChanged();
        Settle(600);
    };

    // A rectangle on the first page, a star on a new second page, the second page deleted, then Ctrl+Z.
    trigger(cmd::mnuRectangle);
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, onCanvas(10, 10));
    QTest::mouseClick(window.findChild<QToolButton*>(QString::fromLatin1(ctl::AdvGBtnNew.data())), Qt::LeftButton);
    auto* thumbnails = window.findChild<QListView*>(QString::fromLatin1(ctl::lvThumbs.data()));
    QTest::mouseClick(thumbnails->viewport(), Qt::LeftButton, {},
                      thumbnails->visualRect(thumbnails->model()->index(1, 0)).center());
    ASSERT_EQ(document.CurrentPageIndex(), 1);
    trigger(cmd::mnuStar);
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, onCanvas(70, 60));
    ASSERT_EQ(document.ShapeCount(), 1);
    for (const int row : {0, 1})
        QTest::mouseClick(thumbnails->viewport(), Qt::LeftButton, {},
                          thumbnails->visualRect(thumbnails->model()->index(row, 0)).center());
    shot.Services.ExpectedPrompts.push_back({"", mtConfirmation, mrYes});
    trigger(cmd::mnuDeletePage);
    ASSERT_EQ(document.PageCount(), 1);
    window.activateWindow();
    view.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return window.findChild<QAction*>(QString::fromLatin1(cmd::mnuUndo.data()))->isEnabled();
    }));
    trigger(cmd::mnuUndo);
    ASSERT_EQ(document.PageCount(), 2);
    ASSERT_EQ(document.CurrentPageIndex(), 1);
    deselect();
    ASSERT_TRUE(shots::ShootScreen(dir / "page-undo.png"));
    box(dir / "page-undo.png", "blue", *document.GetShape(0));

    // A cream and gold circle made brighter.
    auto owned = std::make_unique<TdtpEllipseShape>();
    TdtpEllipseShape& circle = *owned;
    GiveEffectStack(circle);
    document.AddShape(std::move(owned));
    circle.SetDocBounds(20, 60, 50, 50);
    auto& fill = dynamic_cast<TdtpGradientEffect&>(*circle.GetEffect(esGradient));
    fill.SetColor1(Color32(MakeTColor(0xC8F0FF)));
    fill.SetColor2(Color32(MakeTColor(0x20B0E0)));
    fill.SetEnabled(true);
    document.ClearSelection();
    circle.SetSelected(true);
    window.Controller().FDocumentSelectionChanged();
    auto* brightness = window.findChild<QAbstractSlider*>(QString::fromLatin1(ctl::XTBBrightness.data()));
    for (int i = 0; i < 2; ++i) QTest::keyClick(brightness, Qt::Key_PageUp);
    QTest::mouseClick(window.findChild<QToolButton*>(QString::fromLatin1(ctl::AdvGbBrigthApply.data())),
                      Qt::LeftButton);
    deselect();
    ASSERT_TRUE(shots::ShootScreen(dir / "brightness.png"));
    box(dir / "brightness.png", "warm", circle);
    box(dir / "brightness.png", "blue", circle);

    // A red rectangle parked beside the page turned blue through the fill colour button.
    auto parkedOwned = std::make_unique<TdtpRectangleShape>();
    TdtpRectangleShape& parked = *parkedOwned;
    GiveEffectStack(parked);
    document.AddShape(std::move(parkedOwned));
    parked.SetDocBounds(document.CurrentPage()->DocWidth() + 5, 20, 20, 20);
    parked.SetUseOutline(false);
    parked.SetFillColor(clRed);
    document.ClearSelection();
    parked.SetSelected(true);
    window.Controller().FDocumentSelectionChanged();
    Settle(600);
    emit window.findChild<TColorButton*>(QString::fromLatin1(ctl::CcbFillColor.data()))->ColorPicked(QColor(0, 0, 255));
    deselect();
    ASSERT_TRUE(shots::ShootScreen(dir / "beside-page.png"));
    box(dir / "beside-page.png", "blue", parked);

    // A freehand stroke as it is drawn, before the drawing ends.
    trigger(cmd::mnuCustom);
    QTest::mousePress(&canvas, Qt::LeftButton, {}, onCanvas(90, 20));
    for (int step = 1; step <= 12; ++step)
        QTest::mouseMove(&canvas, onCanvas(90 + 4.0f * step, 20 + (step % 2 ? 20.0f : 0.0f)));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, onCanvas(140, 20));
    Settle(600);
    ASSERT_TRUE(shots::ShootScreen(dir / "freehand.png"));
    {
        const QPoint a = canvas.mapToGlobal(onCanvas(90, 18)), b = canvas.mapToGlobal(onCanvas(140, 42));
        boxes << (dir / "freehand.png").string() << " ink " << a.x() << ' ' << a.y() << ' ' << b.x() << ' '
              << b.y() << '\n';
    }
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Return);
}

TEST(LostWorkScreenshots, EveryShapeShowsAfterTheSteps)
{
    const std::string missing = shots::MissingTool();
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/deps.sh installs it)";
    const fs::path dir = shots::FreshFolder("lost-work-shots");
    ASSERT_TRUE(shots::RunUnderVirtualDisplay(dir, kFolderVariable, "LostWorkShots.DISABLED_Scenes"))
        << "see " << (dir / "run.log");
    std::istringstream counts(shots::PythonOutput(dir, "count_pixels.py", kCountPixels, {(dir / "boxes.txt").string()}));
    long starBlue = -1, circleWarm = -1, circleBlue = -1, parkedBlue = -1, strokeInk = -1;
    counts >> starBlue >> circleWarm >> circleBlue >> parkedBlue >> strokeInk;
    EXPECT_GE(starBlue, 100) << "the star of the deleted page is back";
    EXPECT_GE(circleWarm, 400) << "the circle stays cream and gold";
    EXPECT_LE(circleBlue, 10) << "not its plain base colour";
    EXPECT_GE(parkedBlue, 100) << "the rectangle beside the page shows its new fill";
    EXPECT_GE(strokeInk, 40) << "the stroke shows while it is drawn";
}
