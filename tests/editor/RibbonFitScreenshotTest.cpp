// The whole window at a small screen's size and at twice the scale, on a virtual display: xvfb-run runs this
// test program again (the hidden case below) at 1366 x 768 and at 1920 x 1200 with QT_SCALE_FACTOR=2. It
// shows the main window as the program does, then, with nothing, a star, a wavy text and a picture selected,
// clicks each ribbon tab and notes every control that is not wholly seen (cut off by the ribbon's row or the
// window's edge) and every box whose value is wider than its room; with the wavy text it notes the Advanced
// Tools controls wider than their dock. The screens of the star and the wavy text are shot with ImageMagick's
// import and stay under the build folder (tests/ribbon-fit-shots) for a person to look at. Needs xvfb-run
// and import; skips only where one is absent.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "ControlFit.h"
#include "MainWindowShot.h"
#include "PanelStandIns.h"
#include "Screenshots.h"
#include "editor/frame/FrameNames.h"
#include "editor/panels/Ribbon.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpBitmapShape.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/shapes/dtpPolygonText.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderVariable = "SC_RIBBON_FIT_SHOTS";

template <class T>
T* Add(TdtpDocument& document)
{
    auto owned = std::make_unique<T>();
    T* shape = owned.get();
    GiveEffectStack(*shape);
    document.AddShape(std::move(owned));
    shape->SetDocBounds(10, 10, 60, 30);
    return shape;
}

void Select(TfrmMain& window, TdtpShape* shape)
{
    TdtpDocument& document = window.FDocument();
    document.ClearSelection();
    if (shape != nullptr) shape->SetSelected(true);
    document.SetFocusedShape(shape);
    document.DoSelectionChanged();
    QApplication::processEvents();
}

// Each finding of one kind on its own line of the report, after the case it belongs to.
void Note(std::ostream& report, const char* kind, const std::string& where, const std::vector<std::string>& found)
{
    for (const std::string& what : found) report << kind << ' ' << where << ": " << what << '\n';
}

struct TSelection {
    const char* Name;
    std::function<TdtpShape*(TdtpDocument&)> Make;
    bool Shoot;
};

}  // namespace

// Runs only inside the virtual display that the test below starts.
TEST(RibbonFitShots, DISABLED_EveryPageOfEverySelection)
{
    const char* folder = std::getenv(kFolderVariable);
    if (!folder) GTEST_SKIP() << "run by RibbonFitScreenshots";
    const std::string dir(folder);
    std::ofstream report(dir + "/report.txt");
    TMainWindowShot shot;
    TfrmMain& window = shot.Window;

    // The window as the program opens it: no larger than the screen, before anything places it.
    window.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect screen = window.screen()->availableGeometry();
    report << "opened " << (screen.contains(window.frameGeometry()) ? "inside" : "larger") << ' '
           << window.width() << 'x' << window.height() << " of " << screen.width() << 'x' << screen.height()
           << '\n';
    ASSERT_TRUE(shot.Show());
    QTest::qWait(200);
    report << "placed " << (screen.contains(window.frameGeometry()) ? "inside" : "larger") << ' '
           << window.width() << 'x' << window.height() << '\n';

    auto* pager = window.findChild<TRibbonPager*>(QString::fromLatin1(frames::AdvToolBarPager.data()));
    ASSERT_NE(pager, nullptr);
    QTabBar& tabs = *pager->Tabs();
    const TSelection selections[] = {
        {"none", [](TdtpDocument&) -> TdtpShape* { return nullptr; }, false},
        {"star", [](TdtpDocument& d) -> TdtpShape* { return Add<TdtpStarShape>(d); }, true},
        {"wavy", [](TdtpDocument& d) -> TdtpShape* { return Add<TdtpWavyText>(d); }, true},
        {"picture", [](TdtpDocument& d) -> TdtpShape* { return Add<TdtpBitmapShape>(d); }, false},
    };
    for (const TSelection& selection : selections) {
        Select(window, selection.Make(window.FDocument()));
        for (int page = 0; page < tabs.count(); ++page) {
            QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(page).center());
            ASSERT_EQ(pager->CurrentPage(), page);
            const std::string where = std::string(selection.Name) + " page " + std::to_string(page + 1);
            const QWidget* ribbon = pager->findChild<QWidget*>(
                QString::fromLatin1(std::array{frames::AdvToolBarPage1, frames::AdvToolBarPage2,
                                               frames::AdvToolBarPage3}[size_t(page)]
                                        .data()));
            ASSERT_NE(ribbon, nullptr);
            // The row fits its bars to the window once the page's layout has run; a loaded machine may take
            // a while.
            QTest::qWaitFor([ribbon] { return fit::CutOffControls(*ribbon).empty(); }, 1500);
            QTest::qWait(50);
            int shown = 0;
            for (const QWidget* child : ribbon->findChildren<QWidget*>()) shown += child->isVisible();
            report << "checked " << where << ' ' << shown << '\n';
            Note(report, "cut", where, fit::CutOffControls(*ribbon));
            Note(report, "clipped", where, fit::ClippedBoxes(*ribbon));
            if (selection.Shoot)
                ASSERT_TRUE(shots::ShootScreen(dir + "/" + selection.Name + "-page" + std::to_string(page + 1) +
                                               ".png"));
        }
        // The Advanced Tools stack vertically and may scroll that way; across, they fit their dock.
        auto* tools = window.findChild<QScrollArea*>(QString::fromLatin1(frames::ScrollBoxRight.data()));
        ASSERT_NE(tools, nullptr);
        if (tools->isVisible() && tools->widget() != nullptr) {
            Note(report, "wide", selection.Name, fit::WiderThan(*tools->widget(), *tools->viewport()));
            Note(report, "clipped", std::string(selection.Name) + " tools", fit::ClippedBoxes(*tools->widget()));
        }
    }
}

TEST(RibbonFitScreenshots, EveryControlIsWholeAtEachSizeAndScale)
{
    const std::string missing = shots::MissingTool({"xvfb-run", "import"}, false);
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/deps.sh installs it)";
    struct TScreen {
        const char* Name;
        int Width, Height;
        const char* Scale;
    };
    const TScreen screens[] = {{"1366", 1366, 768, "1"}, {"scale2", 1920, 1200, "2"}};
    const fs::path all = shots::FreshFolder("ribbon-fit-shots");
    for (const TScreen& screen : screens) {
        SCOPED_TRACE(screen.Name);
        const fs::path dir = all / screen.Name;
        fs::create_directories(dir);
        const shots::TDisplay display{.Width = screen.Width,
                                      .Height = screen.Height,
                                      .Environment = {{"QT_SCALE_FACTOR", screen.Scale}}};
        ASSERT_TRUE(shots::RunUnderVirtualDisplay(dir, kFolderVariable,
                                                  "RibbonFitShots.DISABLED_EveryPageOfEverySelection", display))
            << "see " << (dir / "run.log");

        std::ifstream report(dir / "report.txt");
        std::string line;
        int checkedPages = 0;
        while (std::getline(report, line)) {
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            if (kind == "opened" || kind == "placed") {
                std::string where;
                words >> where;
                EXPECT_EQ(where, "inside") << line;
            } else if (kind == "checked") {
                ++checkedPages;
                std::string selection, page;
                int pageNumber = 0, shown = 0;
                words >> selection >> page >> pageNumber >> shown;
                EXPECT_GT(shown, 10) << line;
            } else {
                ADD_FAILURE() << line;
            }
        }
        EXPECT_EQ(checkedPages, 12) << "see " << (dir / "report.txt");
        // The screens a person looks at: the whole virtual screen, in device pixels.
        for (const char* picture : {"star-page1.png", "star-page2.png", "star-page3.png", "wavy-page1.png"}) {
            const QImage image(QString::fromStdString((dir / picture).string()));
            EXPECT_EQ(image.size(), QSize(screen.Width, screen.Height)) << picture;
        }
    }
}
