#include <gtest/gtest.h>

#include <QAbstractSeries>
#include <QAction>
#include <QChart>
#include <QChartView>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>
#include <memory>

#include "../TestHome.h"
#include "EditorFakes.h"
#include "KeyDriving.h"
#include "Screenshots.h"
#include "WindowDriving.h"
#include "WindowFixture.h"
#include "editor/dialogs/unitExport.h"
#include "editor/dialogs/unitHistogram.h"
#include "editor/dialogs/unitPro.h"
#include "editor/frame/ExportNames.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/unitLib.h"
#include "editor/models/Histogram.h"
#include "editor/panels/Ribbon.h"
#include "editor/unitMain.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpBitmapShape.h"

using namespace keys;

namespace {

class TMoreDialogServices : public TFakeServices {
public:
    void RunHistogram(TdtpShape& shape) override
    {
        TfmHistogram window(QApplication::activeWindow());
        window.showHistogram(shape);
        window.exec();
    }
};

// The quick exports' services as the program has them, but the file written is noted instead of opened, and
// a test may look around while the wait window is up.
class TWatchedExport : public TQtExportServices {
public:
    void OpenWithShell(const std::string& fileName) override
    {
        Opened.push_back(fileName);
        if (WhileWaiting) WhileWaiting();
    }
    std::vector<std::string> Opened;
    std::function<void()> WhileWaiting;
};

// Chooses, in the menu about to open, the item of each name in turn: Down until it is active, then Right
// into its sub-menu, and Enter on the last.
void ChooseFromMenus(std::vector<std::string_view> path)
{
    QTimer::singleShot(0, [path] {
        QMenu* menu = nullptr;
        for (size_t level = 0; level < path.size(); ++level) {
            QWidget* before = menu;
            if (!QTest::qWaitFor([&] {
                    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                    return menu != nullptr && menu != before;
                })) {
                ADD_FAILURE() << "no menu for " << path[level];
                return;
            }
            for (int step = 0; step < 40; ++step) {
                if (menu->activeAction() && menu->activeAction()->objectName().toStdString() == path[level]) break;
                QTest::keyClick(menu, Qt::Key_Down);
            }
            if (!menu->activeAction() || menu->activeAction()->objectName().toStdString() != path[level]) {
                ADD_FAILURE() << path[level] << " is not on the menu";
                for (QWidget* open = QApplication::activePopupWidget(); open; open = QApplication::activePopupWidget())
                    open->close();
                return;
            }
            QTest::keyClick(menu, level + 1 < path.size() ? Qt::Key_Right : Qt::Key_Return);
        }
    });
}

// Going round backwards meets the same stops in the opposite order.
std::vector<std::string> Backwards(std::vector<std::string> stops)
{
    if (!stops.empty()) std::reverse(stops.begin() + 1, stops.end());
    return stops;
}

QAbstractSeries& Series(QDialog& window, std::string_view name)
{
    auto* view = window.findChild<QChartView*>();
    for (QAbstractSeries* series : view->chart()->series())
        if (series->objectName().toStdString() == name) return *series;
    throw std::logic_error("no series " + std::string(name));
}

// The window as it looks now, kept in the build folder for a person to look at.
void Shoot(QWidget& window, std::string_view name)
{
    static const std::filesystem::path folder = shots::FreshFolder("keyboard-more");
    window.grab().save(QString::fromStdString((folder / (std::string(name) + ".png")).string()));
}

class KeyboardMoreWindowTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ProjectsFolder = (Home.Root() / "Projects").string();
        Window = NewMainWindow(Services);
        Window->resize(1366, 760);
        ASSERT_TRUE(ShowMainWindow(*Window, Services, TShownAs::Active));
    }
    void TearDown() override
    {
        CloseLeftoverDialogs("at the end");
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
        Window.reset();
        ProjectsFolder.clear();
    }
    template <class T = QWidget>
    T& Named(std::string_view name)
    {
        return Control<T>(*Window, name);
    }
    TRibbonPager& Pager() { return Named<TRibbonPager>(frames::AdvToolBarPager); }

    // A picture on the page, selected and focused.
    TdtpBitmapShape& PlaceSelectedPicture()
    {
        const std::filesystem::path file = Home.Root() / "teal.png";
        Picture(file, 20, 10);
        auto owned = std::make_unique<TdtpBitmapShape>();
        owned->Image().LoadFromFile(file.string());
        owned->SetDocBounds(5, 5, 20, 10);
        TdtpBitmapShape& picture = *owned;
        TdtpDocument& document = Window->FDocument();
        document.AddShape(std::move(owned));
        document.ToggleShapeSelection(&picture);
        document.SetFocusedShape(&picture);
        QApplication::processEvents();
        return picture;
    }

    // From the page tabs, Tab to the Object Tools' Histogram button, dropping the bar's controls down from
    // its button where the window is too narrow to show them, and Space.
    void PressHistogramButton()
    {
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        QAction& command = Named<QAction>(cmd::mnuHistogram);
        const auto isHistogramButton = [&command](QWidget& control) {
            auto* button = qobject_cast<QToolButton*>(&control);
            return button != nullptr && button->defaultAction() == &command;
        };
        const std::string collapsed = std::string(frames::AdvFormatObject) + "Collapsed";
        Pager().Tabs()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(TabUntil([&](QWidget& control) {
            return isHistogramButton(control) || NameOf(&control) == collapsed;
        })) << "Tab never reaches the Object Tools";
        if (NameOf(Focused()) == collapsed) {
            Press(Qt::Key_Space);
            ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        }
        ASSERT_TRUE(TabUntil(isHistogramButton)) << "Tab never reaches the Histogram button";
        Press(Qt::Key_Space);
    }

    TTestHome Home;
    TMoreDialogServices Services;
    std::unique_ptr<TfrmMain> Window;
};

}  // namespace

TEST_F(KeyboardMoreWindowTest, TheHistogramIsOpenedFromObjectToolsAndUsedByKeys)
{
    TdtpBitmapShape& picture = PlaceSelectedPicture();
    const int effects = picture.EffectCount();
    std::vector<std::string> forward;
    std::vector<std::string> backward;
    std::string first;
    DriveModal([this] { PressHistogramButton(); },
               [&](QDialog& window) {
                   ASSERT_EQ(NameOf(&window), histogram::fmHistogram);
                   first = NameOf(Focused());
                   // Round from the first box once a key has moved the focus (whether a dialog opened by
                   // a key shows it at once is the style's matter).
                   Press(Qt::Key_Tab);
                   Press(Qt::Key_Tab, Qt::ShiftModifier);
                   forward = Names(TabRound(window));
                   backward = Names(TabRound(window, Qt::ShiftModifier));
                   Shoot(window, "histogram");
                   // Space unticks the red series; Alt and the mnemonic tick it again.
                   ASSERT_TRUE(TabTo(histogram::chbRed));
                   Press(Qt::Key_Space);
                   EXPECT_FALSE(Series(window, histogram::srRed).isVisible());
                   Press(Qt::Key_R, Qt::AltModifier);
                   EXPECT_TRUE(QTest::qWaitFor([&] { return Series(window, histogram::srRed).isVisible(); }));
                   // Space on Auto-Levels puts the effect on the picture; Esc keeps it there.
                   ASSERT_TRUE(TabTo(histogram::chbAutoLevels));
                   Press(Qt::Key_Space);
                   EXPECT_EQ(picture.EffectCount(), effects + 1);
                   Press(Qt::Key_Escape);
                   EXPECT_FALSE(window.isVisible());
               });
    const std::vector<std::string> readingOrder = {
        std::string(histogram::chbGrayScale), std::string(histogram::chbRed),
        std::string(histogram::chbGreen),     std::string(histogram::chbBlue),
        std::string(histogram::chbAutoLevels), std::string(histogram::btnOk)};
    EXPECT_EQ(first, histogram::chbGrayScale);
    EXPECT_EQ(forward, readingOrder);
    EXPECT_EQ(backward, Backwards(readingOrder));
    EXPECT_EQ(picture.EffectCount(), effects + 1);
    // The main window keeps the keys where they were, on the Object Tools.
    EXPECT_TRUE(Named(frames::AdvFormatObject).isAncestorOf(Window->focusWidget()))
        << NameOf(Window->focusWidget());

    // Enter closes it too.
    DriveModal([this] { PressHistogramButton(); },
               [&](QDialog& window) {
                   Press(Qt::Key_Return);
                   EXPECT_FALSE(window.isVisible());
               });
}

// The wait window only shows progress: it comes up while the PDF chosen by keys is written, holds no control
// that could take the keys, closes on Esc, and leaves the keys with the main window.
TEST_F(KeyboardMoreWindowTest, TheWaitWindowOfAPdfChosenByKeysTakesNoKeysAndClosesOnEsc)
{
    Tfrmpro wait(Window.get());
    TWatchedExport exports;
    Services.QuickExportTarget = &exports;
    Window->FDocument().SetModified(false);
    bool shown = false;
    QString caption;
    std::vector<std::string> stops;
    bool closedByEsc = false;
    exports.WhileWaiting = [&] {
        shown = wait.isVisible();
        caption = wait.windowTitle();
        for (QWidget* control : wait.findChildren<QWidget*>())
            if (control->focusPolicy() != Qt::NoFocus) stops.push_back(NameOf(control));
        QTest::keyClick(&wait, Qt::Key_Escape);
        closedByEsc = !wait.isVisible();
    };

    Pager().Tabs()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(TabTo(frames::AdvPreviewMainMenu));
    ChooseFromMenus({cmd::AdvPreviewMainMenuItem7, cmd::AdvPreviewMainMenuPdf});
    Press(Qt::Key_Space);
    ASSERT_EQ(exports.Opened.size(), 1u) << "no PDF was written";
    EXPECT_TRUE(std::filesystem::is_regular_file(exports.Opened.front()));
    EXPECT_TRUE(shown);
    EXPECT_EQ(caption.toStdString(), "Sigilcraft");
    EXPECT_EQ(stops, std::vector<std::string>{});
    EXPECT_TRUE(closedByEsc);
    EXPECT_FALSE(wait.isVisible());
    EXPECT_EQ(NameOf(Window->focusWidget()), frames::AdvPreviewMainMenu);
}
