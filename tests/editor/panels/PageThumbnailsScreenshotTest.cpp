// The page list on a virtual display: four pages whose thumbnails are drawn, one renamed by F2 and one moved
// by a drop, shot with ImageMagick's import; Pillow then finds each thumbnail's black page frame inside the
// list. xvfb-run runs this test program again (the hidden case below) on the X server. The picture stays
// under the build folder (tests/page-shots) for a person to look at. Needs xvfb-run, import and Pillow.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../Screenshots.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/PageCommands.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"

namespace fs = std::filesystem;

namespace {

// Counts the black rectangles (closed one-pixel frames at least 20 pixels a side) inside the box the run
// wrote beside the picture, and prints their number.
constexpr const char* kFindFrames = R"(
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert('RGB')
x0, y0, w, h = (int(v) for v in open(sys.argv[2]).read().split())
px = image.load()
def black(x, y):
    # The selected row's frame shows through the selection's tint: dark, not quite black.
    return max(px[x, y]) < 80
frames = 0
seen = set()
for y in range(y0, y0 + h):
    x = x0
    while x < x0 + w:
        if not black(x, y) or (x, y) in seen:
            x += 1
            continue
        run = x
        while run < x0 + w and black(run, y):
            run += 1
        width = run - x
        if width >= 20:
            bottom = y
            while bottom + 1 < y0 + h and black(x, bottom + 1) and black(run - 1, bottom + 1):
                bottom += 1
            height = bottom - y + 1
            if height >= 20 and all(black(i, bottom) for i in range(x, run)):
                frames += 1
                for i in range(x, run):
                    for j in range(y, bottom + 1):
                        seen.add((i, j))
        x = run
print(frames)
)";

}  // namespace

// Runs only inside the virtual display that the test below starts.
TEST(PageThumbnailShots, DISABLED_ShowRenamedAndMovedPages)
{
    const char* folder = std::getenv("SC_PAGE_SHOTS");
    if (!folder) GTEST_SKIP() << "run by PageThumbnailScreenshot";
    TestApplication();
    TTestHome home;
    InitializeUnits();
    TFakeServices services;
    TfrmMain window(services, {});
    window.move(0, 0);
    window.resize(1200, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return services.StartPageRuns == 1; }));
    TdtpDocument& document = window.FDocument();
    for (int i = 0; i < 3; ++i) mnuAddPageEndClick(window.Context());
    for (int i = 0; i < document.PageCount(); ++i) {
        document.SetCurrentPageIndex(i);
        RebuildCurrentThumbnail(window.Context());
    }
    auto* list =
        window.findChild<QListView*>(QString::fromLatin1(ctl::lvThumbs.data(), ctl::lvThumbs.size()));
    ASSERT_NE(list, nullptr);

    // Renamed with F2, then the first page dropped on the third.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(1, 0)).center());
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F2);
    auto* editor = list->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("Renamed"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return document.GetPage(1)->GetName() == "Renamed"; }));
    lvThumbsStartDrag(window.Context(), 0);
    QMimeData mime;
    mime.setData(QStringLiteral("application/x-sigilcraft-page"), "0");
    const QPoint at = list->visualRect(list->model()->index(2, 0)).center();
    QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &enter);
    QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &drop);
    // The page renamed second is first once the first page has gone behind the third.
    ASSERT_EQ(document.GetPage(0)->GetName(), "Renamed");
    ASSERT_EQ(document.PageCount(), 4);

    QTest::qWait(800);
    const QPoint origin = list->viewport()->mapToGlobal(QPoint(0, 0));
    std::ofstream(std::string(folder) + "/list.box")
        << origin.x() << ' ' << origin.y() << ' ' << list->viewport()->width() << ' '
        << list->viewport()->height() << '\n';
    EXPECT_TRUE(shots::ShootScreen(fs::path(folder) / "thumbnails.png"));
}

TEST(PageThumbnailScreenshot, FourThumbnailsShowTheirPageFramesAfterARenameAndAMove)
{
    if (const std::string missing = shots::MissingTool(); !missing.empty())
        GTEST_SKIP() << missing << " is not installed (scripts/deps.sh --tests installs it)";
    const fs::path folder = shots::FreshFolder("page-shots");
    ASSERT_TRUE(shots::RunUnderVirtualDisplay(
        folder, "SC_PAGE_SHOTS", "PageThumbnailShots.DISABLED_ShowRenamedAndMovedPages", 1280, 960))
        << "see " << (folder / "run.log");

    int frames = 0;
    std::istringstream(
        shots::PythonOutput(folder, "frames.py", kFindFrames,
                            {(folder / "thumbnails.png").string(), (folder / "list.box").string()})) >>
        frames;
    EXPECT_EQ(frames, 4) << "one black page frame per thumbnail in " << (folder / "thumbnails.png");
}
