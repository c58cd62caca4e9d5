#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSeries>
#include <QAction>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDockWidget>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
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
#include <optional>
#include <set>

#include "EditorFakes.h"
#include "KeyDriving.h"
#include "KeyboardWindowFixture.h"
#include "PanelStandIns.h"
#include "Screenshots.h"
#include "WindowDriving.h"
#include "OfflineStartPage.h"
#include "WindowFixture.h"
#include "editor/dialogs/unitExport.h"
#include "content/ui/UnitHomepage.h"
#include "editor/dialogs/ScreenColorCharts.h"
#include "editor/dialogs/unitHistogram.h"
#include "editor/dialogs/unitSolidColors.h"
#include "editor/commands/EffectCommands.h"
#include "editor/commands/ObjectCommands.h"
#include "editor/commands/PanelNames.h"
#include "editor/frame/EditorState.h"
#include "editor/dialogs/unitPro.h"
#include "editor/frame/ExportNames.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/unitLib.h"
#include "editor/models/Histogram.h"
#include "editor/panels/Ribbon.h"
#include "editor/unitMain.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpBitmapShape.h"
#include "engine/shapes/dtpTextShape.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"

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
    void RunStartPage(THomePageHost& host) override
    {
        TFakeServices::RunStartPage(host);
        if (!RealStartPage) return;
        THomePageEnvironment environment = OfflineStartPage(ContentFolder, ProgramFolder, ProjectsFolder);
        environment.ShowInformation = [this](const std::string& text) { Informations.push_back(text); };
        RunStartPageOver(host, environment);
    }
    bool RealStartPage = false;
    std::vector<std::string> Informations;

    std::optional<TColor> RunColorPalettes(int page, TColor picked, const std::string& applyRefusal) override
    {
        TfrmSolidColors dialog(*this, QApplication::activeWindow());
        return dialog.showColorPalettes(page, picked, applyRefusal);
    }
};

// The quick exports' services as the program has them, but the file written is noted instead of opened, and
// a test may look around while the wait window is up.
class TWatchedExport : public TQtExportServices {
public:
    bool OpenWithShell(const std::string& fileName) override
    {
        Opened.push_back(fileName);
        if (WhileWaiting) WhileWaiting();
        return true;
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

class KeyboardMoreWindowTest : public TKeyboardWindowFixture<TMoreDialogServices> {
public:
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

// The colour charts picked by keys: Tab reaches each chart, the arrows move a marked cell whose name the label
// shows, Enter or Space picks its colour as a click does; Esc hands nothing back, Apply the colour picked.
TEST_F(KeyboardMoreWindowTest, TheColourChartsArePickedByKeys)
{
    PlaceSelectedPicture();
    TdtpDocument& document = Window->FDocument();
    document.SetModified(false);
    const TColor opening = Window->State().PickedColor;
    const auto openCharts = [this] {
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        Pager().Tabs()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(TabTo(ctl::AdvGlowButton32));
        Press(Qt::Key_Space);
    };
    // Down in the list from the Spectroscope brings the charts.
    const auto toCharts = [](QDialog& palettes) {
        ASSERT_TRUE(TabTo(palettes::ibarPreferences));
        Press(Qt::Key_Home);
        Press(Qt::Key_Down);
        ASSERT_TRUE(FormColorCharts().isVisible()) << "Down did not bring the colour charts";
        ASSERT_TRUE(palettes.isAncestorOf(&FormColorCharts()));
    };
    const auto label = [](std::string_view name) {
        return FormColorCharts().findChild<QLabel*>(QString::fromLatin1(name.data(), qsizetype(name.size())))->text();
    };

    // The Macbeth chart: from the first patch two to the right and one down is "moderate red".
    std::vector<std::string> stops;
    DriveModal(openCharts, [&](QDialog& palettes) {
        toCharts(palettes);
        stops = Names(TabRound(palettes));
        ASSERT_TRUE(TabTo(charts::ImageGretag));
        EXPECT_TRUE(label(charts::LabelGretag).endsWith(QStringLiteral("dark skin"))) << label(charts::LabelGretag).toStdString();
        Press(Qt::Key_Right);
        Press(Qt::Key_Right);
        Press(Qt::Key_Down);
        // Off the chart's top the mark stays.
        Press(Qt::Key_Up);
        Press(Qt::Key_Up);
        Press(Qt::Key_Down);
        EXPECT_TRUE(label(charts::LabelGretag).endsWith(QStringLiteral("moderate red"))) << label(charts::LabelGretag).toStdString();
        Shoot(palettes, "colour-chart-basic");
        Press(Qt::Key_Return);
        EXPECT_EQ(PalettePickedColor(), RGB(203, 106, 114));
        EXPECT_TRUE(palettes.isVisible()) << "Enter on the chart closed the window";
        Press(Qt::Key_Escape);
        EXPECT_FALSE(palettes.isVisible());
    });
    // Only the controls in sight: none of the Spectroscope shown first and covered by the charts.
    EXPECT_EQ(stops, (std::vector<std::string>{std::string(palettes::ibarPreferences), std::string(palettes::btnApply),
                                               std::string(palettes::btnCancel), "qt_tabwidget_tabbar",
                                               std::string(charts::ImageGretag)}));
    EXPECT_EQ(Window->State().PickedColor, opening);
    EXPECT_FALSE(document.Modified());

    // The named colours, on the second tab: End is the last, "LightPink1"; Left before it "LightPink4".
    DriveModal(openCharts, [&](QDialog& palettes) {
        toCharts(palettes);
        ASSERT_TRUE(TabTo(charts::ImageGretag));
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_NE(qobject_cast<QTabBar*>(Focused()), nullptr) << NameOf(Focused());
        Press(Qt::Key_Right);
        Press(Qt::Key_Tab);
        ASSERT_EQ(NameOf(Focused()), charts::ImageNetscape);
        Press(Qt::Key_End);
        EXPECT_TRUE(label(charts::LabelNetscape).endsWith(QStringLiteral("LightPink1"))) << label(charts::LabelNetscape).toStdString();
        Press(Qt::Key_Down);
        Press(Qt::Key_Left);
        EXPECT_TRUE(label(charts::LabelNetscape).endsWith(QStringLiteral("LightPink4"))) << label(charts::LabelNetscape).toStdString();
        Shoot(palettes, "colour-chart-named");
        Press(Qt::Key_Space);
        ASSERT_TRUE(TabTo(palettes::btnApply));
        Press(Qt::Key_Space);
        EXPECT_FALSE(palettes.isVisible());
    });
    EXPECT_EQ(Window->State().PickedColor, RGB(139, 95, 101));

    // The page lives as long as the program: the next test finds it as it was made.
    Find<QTabWidget>(FormColorCharts(), charts::PageControlCharts)->setCurrentIndex(0);
    for (std::string_view name : {charts::LabelGretag, charts::LabelNetscape})
        Find<QLabel>(FormColorCharts(), name)->setText(QStringLiteral("Color Name"));
}

// ---- The ribbon's pages ----

// A bar too narrow for the window drops its controls down from its button: Space, Enter or Down drops them,
// Esc closes them and the keys go back to the button.
TEST_F(KeyboardMoreWindowTest, EscClosesTheControlsABarDropsDown)
{
    PlaceSelectedPicture();
    const std::string collapsed = std::string(frames::AdvFormatObject) + "Collapsed";
    auto& button = Named<QToolButton>(collapsed);
    // At 1366 pixels the Object Tools are one of them.
    ASSERT_TRUE(button.isVisible());
    Pager().Tabs()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(TabTo(collapsed));
    for (const Qt::Key drops : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Down}) {
        SCOPED_TRACE(QKeySequence(drops).toString().toStdString());
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&button] { return Focused() == &button; }));
        Press(drops);
        QWidget* dropped = QApplication::activePopupWidget();
        ASSERT_NE(dropped, nullptr);
        ASSERT_TRUE(dropped->isAncestorOf(Focused())) << NameOf(Focused());
        Press(Qt::Key_Tab);
        Press(Qt::Key_Escape);
        EXPECT_FALSE(dropped->isVisible());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(Window->focusWidget(), &button);
    }
}

struct TRibbonCase {
    const char* Selection;
    int Page;
};

class KeyboardRibbonPagesTest : public KeyboardMoreWindowTest, public ::testing::WithParamInterface<TRibbonCase> {
public:
    void Select(std::string_view kind)
    {
        TdtpDocument& document = Window->FDocument();
        if (kind == "star") PlaceStar();
        if (kind == "picture") PlaceSelectedPicture();
        if (kind == "text") {
            auto owned = std::make_unique<TdtpTextShape>();
            TdtpTextShape& text = *owned;
            document.AddShape(std::move(owned));
            text.SetDocBounds(10, 10, 60, 20);
            document.ToggleShapeSelection(&text);
            document.SetFocusedShape(&text);
        }
        QApplication::processEvents();
    }
};

// The stop of Tab's round that stands for this control: a compound control hands the keys on to its part,
// and buttons of which only one is checked (the text alignments) are one stop, the checked one, among which
// the arrows move.
QWidget* KeysTarget(QWidget* control)
{
    while (control->focusProxy() != nullptr) control = control->focusProxy();
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (button != nullptr && button->group() != nullptr && button->group()->exclusive() &&
        button->group()->checkedButton() != nullptr)
        return button->group()->checkedButton();
    return control;
}

// A control a person sees in the main window and can use: shown, enabled, taking Tab, and in sight or in a
// scrolled column that is in sight.
bool IsControlInSight(QWidget& control)
{
    if (!control.isVisible() || !control.isEnabled() || !(control.focusPolicy() & Qt::TabFocus)) return false;
    if (!control.visibleRegion().isEmpty()) return true;
    for (QWidget* up = control.parentWidget(); up != nullptr && !up->isWindow(); up = up->parentWidget())
        if (qobject_cast<QScrollArea*>(up) != nullptr && !up->visibleRegion().isEmpty()) return true;
    return false;
}

// Once round the main window with Tab (or Shift+Tab) from the page tabs: every control of the page and of
// the docks that the person sees is a stop; every stop, in the ribbon, in the docks and the canvas, is in
// sight and shows its focus; the ribbon stays on its page, whichever stop has the keys; and Shift+Tab meets
// the same stops in the opposite order.
TEST_P(KeyboardRibbonPagesTest, TabReachesEveryControlThePageShowsAndEachShowsItsFocus)
{
    const TRibbonCase& given = GetParam();
    Select(given.Selection);
    QTabBar& tabs = *Pager().Tabs();
    ASSERT_TRUE(TabUntil([&tabs](QWidget& control) { return &control == &tabs; }));
    for (int step = 0; step < given.Page; ++step) Press(Qt::Key_Right);
    ASSERT_EQ(Pager().CurrentPage(), given.Page);

    static constexpr std::string_view kPages[] = {frames::AdvToolBarPage1, frames::AdvToolBarPage2,
                                                  frames::AdvToolBarPage3};
    QWidget& page = Named(kPages[given.Page]);
    std::set<QWidget*> shown;
    for (QWidget* control : page.findChildren<QWidget*>())
        if (IsControlInSight(*control)) shown.insert(KeysTarget(control));
    ASSERT_FALSE(shown.empty());
    // The docks' controls in sight, or in a column that scrolls to them.
    for (auto* dock : Window->findChildren<QDockWidget*>())
        for (QWidget* control : dock->findChildren<QWidget*>())
            if (IsControlInSight(*control)) shown.insert(KeysTarget(control));

    std::vector<QWidget*> forward;
    std::vector<std::string> unseen;
    for (int step = 0; step < 400 && Focused() != nullptr; ++step) {
        QWidget* stop = Focused();
        forward.push_back(stop);
        if (stop->visibleRegion().isEmpty() || !ShowsFocus(*stop)) unseen.push_back(NameOf(stop));
        EXPECT_EQ(Pager().CurrentPage(), given.Page) << "with the keys on " << NameOf(stop);
        Press(Qt::Key_Tab);
        if (Focused() == &tabs) break;
    }
    ASSERT_EQ(Focused(), &tabs) << "Tab never came back to the page tabs";
    EXPECT_EQ(unseen, std::vector<std::string>{}) << "stops that show no focus";
    std::vector<std::string> missed;
    for (QWidget* control : shown)
        if (std::find(forward.begin(), forward.end(), control) == forward.end())
            missed.push_back(NameOf(control));
    EXPECT_EQ(missed, std::vector<std::string>{}) << "controls of the page and the docks Tab never reaches";
    const auto canvas = std::find(forward.begin(), forward.end(), Window->DocumentFrame()->View());
    EXPECT_NE(canvas, forward.end()) << "Tab never reaches the canvas";

    std::vector<QWidget*> backward;
    for (int step = 0; step < 400 && Focused() != nullptr; ++step) {
        backward.push_back(Focused());
        EXPECT_EQ(Pager().CurrentPage(), given.Page) << "with the keys on " << NameOf(Focused());
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        if (Focused() == &tabs) break;
    }
    EXPECT_EQ(Names(backward), Backwards(Names(forward)));
    EXPECT_EQ(Pager().CurrentPage(), given.Page);
}

INSTANTIATE_TEST_SUITE_P(EachPageAndSelection, KeyboardRibbonPagesTest,
                         ::testing::Values(TRibbonCase{"nothing", 0}, TRibbonCase{"star", 0},
                                           TRibbonCase{"text", 0}, TRibbonCase{"picture", 0},
                                           TRibbonCase{"nothing", 1}, TRibbonCase{"star", 1},
                                           TRibbonCase{"text", 1}, TRibbonCase{"picture", 1},
                                           TRibbonCase{"nothing", 2}, TRibbonCase{"star", 2}));

// ---- Drop-down buttons and the canvas ----

struct TDropDownCase {
    std::string_view Button;
    std::string_view Item;
    std::string_view Bar;
    Qt::Key Opens;
};

class KeyboardDropDownTest : public KeyboardMoreWindowTest,
                             public ::testing::WithParamInterface<TDropDownCase> {};

// With a star selected on the Color page, Tab reaches the Color and Effects buttons; Space, Enter or Down
// drops the menu down, the arrows and Enter choose in it, and the bar chosen shows, its controls next in
// Tab's round.
TEST_P(KeyboardDropDownTest, ADropDownReachedByTabOpensByKeysAndShowsTheBarChosen)
{
    const TDropDownCase& given = GetParam();
    PlaceStar();
    Pager().Tabs()->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Right);
    ASSERT_EQ(Pager().CurrentPage(), 1);
    auto& bar = Named<TRibbonToolBar>(given.Bar);
    ASSERT_FALSE(bar.isVisible());
    ASSERT_TRUE(TabTo(given.Button)) << "Tab never reaches " << given.Button;
    EXPECT_TRUE(ShowsFocus(*Focused()));
    if (given.Item == ctl::aaxxx1) Shoot(*Window, "effects-button-focused");
    ChooseFromMenus({given.Item});
    Press(given.Opens);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(bar.isVisible()) << given.Bar << " is not shown";
    EXPECT_EQ(Pager().CurrentPage(), 1);
    // The keys are back on the button once the window is active again, as the desktop makes it.
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([] { return Focused() != nullptr; })) << "the keys never came back";
    EXPECT_EQ(NameOf(Focused()), given.Button);
    // The bar's first control, or the button it collapsed to, is a later stop of the round.
    ASSERT_TRUE(
        TabUntil([&](QWidget& control) { return bar.isAncestorOf(&control) || &control == Pager().Tabs(); }));
    EXPECT_TRUE(bar.isAncestorOf(Focused())) << "Tab never reaches " << given.Bar;
}

INSTANTIATE_TEST_SUITE_P(
    EffectsAndColours, KeyboardDropDownTest,
    ::testing::Values(
        TDropDownCase{ctl::AdvGMbChooseEffect, ctl::aaxxx1, frames::AdvToolBarFrameTool, Qt::Key_Space},
        TDropDownCase{ctl::AdvGMbChooseEffect, ctl::Blur2, frames::AdvToolBarBlurTools, Qt::Key_Return},
        TDropDownCase{ctl::AdvGMbChooseEffect, ctl::Emboss1, frames::AdvToolBarEmbossTool, Qt::Key_Down},
        TDropDownCase{ctl::AdvGMbChooseEffect, ctl::Sepia1, frames::AdvToolBarSepiaTool, Qt::Key_Enter},
        TDropDownCase{ctl::AdvGMbChooseEffect, ctl::PolygonMask1, frames::AdvToolBarMaskTools,
                      Qt::Key_Return},
        TDropDownCase{frames::AdvColorMenuButton, frames::AdvColorMenuGradient, frames::AdvToolBarGradient,
                      Qt::Key_Down}));

// Tab into the canvas leaves the ribbon on the page the person chose; the canvas shows that it has the keys,
// and the arrows move the selected star there as before.
TEST_F(KeyboardMoreWindowTest, TabIntoTheCanvasKeepsTheRibbonPageAndTheArrowsMoveTheShape)
{
    TdtpStarShape& star = PlaceStar();
    Pager().Tabs()->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Right);
    ASSERT_EQ(Pager().CurrentPage(), 1);
    QWidget* canvas = Window->DocumentFrame()->View();
    ASSERT_TRUE(TabUntil([canvas](QWidget& control) { return &control == canvas; }))
        << "Tab never reaches the canvas";
    EXPECT_EQ(Pager().CurrentPage(), 1);
    EXPECT_TRUE(ShowsFocus(*canvas)) << "the canvas shows no focus";
    Shoot(*Window, "canvas-focused");
    const float left = star.DocLeft();
    Press(Qt::Key_Right);
    EXPECT_NEAR(star.DocLeft(), left + 1.0F, 0.01F);
    EXPECT_EQ(Pager().CurrentPage(), 1);
    EXPECT_EQ(Focused(), canvas);
}

// ---- Tool windows ----

// Every dock, floating, closes on Esc pressed in whichever of its controls has the keys.
TEST_F(KeyboardMoreWindowTest, EscInAFloatingDocksControlClosesTheDock)
{
    PlaceSelectedPicture();
    for (std::string_view name : {frames::dockpanelLeft1, frames::DockpanelLeft2, frames::DockPanelLeft3,
                                  frames::DockPanelRight1, frames::DockPanelRight2, frames::dockPanelRight3,
                                  frames::dockTemplatePreview, ctl::dockToolWindow}) {
        SCOPED_TRACE(std::string(name));
        auto& dock = Named<QDockWidget>(name);
        dock.setFloating(true);
        dock.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dock));
        dock.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dock));
        QWidget* control = nullptr;
        for (QWidget* candidate : dock.widget()->findChildren<QWidget*>())
            if (candidate->isVisible() && candidate->isEnabled() && (candidate->focusPolicy() & Qt::TabFocus)) {
                control = candidate;
                break;
            }
        if (control != nullptr) control->setFocus(Qt::TabFocusReason);
        QWidget* target = control != nullptr ? control : &dock;
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_FALSE(dock.isVisible()) << "Esc in " << NameOf(target);
    }
}

// ---- The start page ----

// The start page, opened again by the New Logo button: Tab goes round its controls and back, through the
// category grid rather than into it, and Esc closes it.
TEST_F(KeyboardMoreWindowTest, TheStartPageIsGoneRoundByKeysAndClosedByEsc)
{
    Services.RealStartPage = true;
    // A template of one category, so that the lists hold something to show the keys' place on.
    Picture(std::filesystem::path(ContentFolder) / "Thumbnails/Templates/Animals/Cat.png", 40, 30);
    std::vector<std::string> forward;
    std::vector<std::string> backward;
    bool closed = false;
    DriveModal(
        [this] {
            Pager().Tabs()->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(TabTo(frames::AdvGlowButton20));
            Press(Qt::Key_Space);
        },
        [&](QDialog& page) {
            forward = Names(TabRound(page));
            backward = Names(TabRound(page, Qt::ShiftModifier));
            Shoot(page, "start-page");
            Press(Qt::Key_Escape);
            closed = !page.isVisible();
        });
    EXPECT_EQ(Services.StartPageRuns, 2);
    EXPECT_TRUE(closed);
    for (const char* name : {"btnMyLogoProjectsBig", "AdvHomeTemplatePack", "LvTemplateView"})
        EXPECT_EQ(std::count(forward.begin(), forward.end(), std::string(name)), 1) << name;
    EXPECT_EQ(backward, Backwards(forward));
}
