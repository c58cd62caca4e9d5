// What a person sees of the ribbon and the docks follows what they do in the real main window (offscreen),
// and never moves under a click aimed a moment before: the page they chose stays while they select shapes or
// run its commands, the Color page reached by a click on the canvas shows what its tab shows, a dock a
// button asks for comes to the front, and the ribbon keeps one height whatever is selected. Real clicks
// and keys on the real widgets throughout.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../TestHome.h"
#include "EditorFakes.h"
#include "KeyDriving.h"
#include "PanelStandIns.h"
#include "Screenshots.h"
#include "WindowDriving.h"
#include "WindowFixture.h"
#include "editor/commands/EditCommands.h"
#include "editor/commands/EffectCommands.h"
#include "editor/commands/PageCommands.h"
#include "editor/commands/PanelNames.h"
#include "editor/commands/TextCommands.h"
#include "editor/commands/ViewCommands.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/unitLib.h"
#include "editor/models/ObjectLibrary.h"
#include "editor/panels/Ribbon.h"
#include "editor/unitMain.h"
#include "engine/RsRuler.h"
#include "engine/dtpDocument.h"
#include "engine/dtpEffectShape.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/shapes/dtpPolygonText.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"
#include "engine/widgets/RsRulerWidgets.h"
#include "platform/GlyphOutlines.h"

namespace {

using N = std::string_view;

enum TPage { kHome = 0, kColor = 1, kCanvas = 2 };

class RibbonFollowsWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SetGlyphFontConfigFile(SC_FIXTURES "/fonts/fonts.conf"); }
    static void TearDownTestSuite() { SetGlyphFontConfigFile(""); }

    void SetUp() override
    {
        ProjectsFolder = (Home.Root() / "Projects").string();
        Window = NewMainWindow(Services);
        Window->resize(1366, 760);
        ASSERT_TRUE(ShowMainWindow(*Window, Services, TShownAs::Active));
    }
    void TearDown() override
    {
        keys::CloseLeftoverDialogs("at the end");
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
        Window.reset();
        ProjectsFolder.clear();
    }

    TdtpDocument& Document() { return Window->FDocument(); }
    TDocumentView& View() { return *Window->DocumentFrame()->View(); }
    QWidget& Canvas() { return *View().viewport(); }
    template <class T = QWidget>
    T& Named(N name)
    {
        return Control<T>(*Window, name);
    }
    TRibbonPager& Pager() { return Named<TRibbonPager>(frames::AdvToolBarPager); }
    int Page() { return Pager().CurrentPage(); }

    void ClickTab(int page)
    {
        QTabBar& tabs = *Pager().Tabs();
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(page).center());
    }
    void Click(QWidget& button) { QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center()); }
    void Click(N name)
    {
        auto& button = Named<QAbstractButton>(name);
        ASSERT_TRUE(button.isVisible()) << name << " is not shown";
        Click(button);
    }
    // Where a point of the current page (mm) shows on the canvas.
    QPoint OnCanvas(float x, float y)
    {
        const TdtpPage& page = *Document().CurrentPage();
        const TFloatPoint p = Document().DocToClient({page.DocLeft() + x, page.DocTop() + y});
        return {static_cast<int>(std::lround(p.X)), static_cast<int>(std::lround(p.Y))};
    }
    void ClickCanvas(QPoint at)
    {
        QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    // A shape on the page, with its effect stack, nothing selected.
    template <class T>
    T& Add(float left, float top, float width, float height)
    {
        auto owned = std::make_unique<T>();
        T& shape = *owned;
        GiveEffectStack(shape);
        Document().AddShape(std::move(owned));
        shape.SetDocBounds(left, top, width, height);
        Document().ClearSelection();
        QApplication::processEvents();
        return shape;
    }
    // A group of two rectangles, nothing selected.
    void AddGroup(float left, float top)
    {
        auto group = std::make_unique<TdtpGroupShape>();
        for (int i = 0; i < 2; ++i) {
            auto part = std::make_unique<TdtpRectangleShape>();
            part->SetDocBounds(12.0f * i, 0, 10, 10);  // in the group's own frame
            group->AddShape(std::move(part));
        }
        TdtpGroupShape& placed = *group;
        GiveEffectStack(placed);
        Document().AddShape(std::move(group));
        placed.SetDocBounds(left, top, 22, 10);
        Document().ClearSelection();
        QApplication::processEvents();
    }
    // The names of the bars the page shows now.
    std::set<std::string> BarsShown(int page)
    {
        static constexpr N kPages[] = {frames::AdvToolBarPage1, frames::AdvToolBarPage2,
                                       frames::AdvToolBarPage3};
        std::set<std::string> shown;
        for (TRibbonToolBar* bar : Named(kPages[page]).findChildren<TRibbonToolBar*>())
            if (!bar->isHidden()) shown.insert(bar->objectName().toStdString());
        return shown;
    }
    // Chooses an item of the menu a click on the button opens, by keys: Down until it is active, then Enter.
    void ChooseFromMenu(QToolButton& button, N item)
    {
        QTimer::singleShot(0, [item] {
            QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; });
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) return;
            for (int step = 0; step < 30; ++step) {
                QTest::keyClick(menu, Qt::Key_Down);
                if (menu->activeAction() && menu->activeAction()->objectName().toStdString() == item) break;
            }
            QTest::keyClick(menu, Qt::Key_Return);
        });
        Click(button);
        QApplication::processEvents();
    }
    // Where the canvas stands in the window.
    QPoint CanvasAt() { return Canvas().mapTo(Window.get(), QPoint(0, 0)); }
    // The bar's controls as the person reaches them: a bar collapsed to its button drops them down first.
    void Reach(TRibbonToolBar& bar)
    {
        if (!bar.Collapsed()) return;
        Click(*bar.CollapseButton());
        ASSERT_TRUE(QTest::qWaitFor([&bar] { return DroppedDown(bar); })) << "nothing dropped down";
    }
    static QWidget* DropDownOf(const TRibbonToolBar& bar)
    {
        return bar.findChild<QWidget*>(bar.objectName() + QStringLiteral("DropDown"));
    }
    static bool DroppedDown(const TRibbonToolBar& bar)
    {
        const QWidget* dropDown = DropDownOf(bar);
        return dropDown != nullptr && dropDown->isVisible();
    }
    // How many canvas pixels a millimetre of the page takes now.
    double PixelsPerMillimetre()
    {
        const TdtpPage& page = *Document().CurrentPage();
        const TFloatPoint left = Document().DocToClient({page.DocLeft(), page.DocTop()});
        const TFloatPoint right = Document().DocToClient({page.DocLeft() + 100, page.DocTop()});
        return (right.X - left.X) / 100.0;
    }
    // Saves what the window shows for a person to look at.
    void Shoot(const char* name)
    {
        static const std::filesystem::path folder = shots::FreshFolder("ribbon-controls");
        Window->grab().save(QString::fromStdString((folder / name).string()));
    }

    TTestHome Home;
    // The system clipboard, as the program has it: its change notice is what enables Paste.
    TClipboardServices Services;
    std::unique_ptr<TfrmMain> Window;
};

}  // namespace

// At start the Color page has not been shown yet: reached by a click on the empty canvas, it shows the bars
// its tab shows, not every effect bar.
TEST_F(RibbonFollowsWindowTest, TheColorPageReachedByAClickOnTheCanvasShowsWhatItsTabShows)
{
    ASSERT_EQ(Page(), kHome);
    ClickCanvas(OnCanvas(100, 100));
    ASSERT_EQ(Page(), kColor);
    const std::set<std::string> byClick = BarsShown(kColor);
    ClickTab(kHome);
    ClickTab(kColor);
    EXPECT_EQ(byClick, BarsShown(kColor));
    EXPECT_EQ(byClick.count(std::string(frames::AdvToolBarEmbossTool)), 0u);
}

// A shape picked while the Color page shows leaves it there, its Effects button still at hand.
TEST_F(RibbonFollowsWindowTest, PickingAShapeOnTheColorPageStaysThere)
{
    Add<TdtpStarShape>(20, 20, 40, 30);
    ClickTab(kColor);
    auto& effects = Named<QToolButton>(ctl::AdvGMbChooseEffect);
    ClickCanvas(OnCanvas(40, 35));
    ASSERT_EQ(Document().SelectedCount(), 1);
    EXPECT_EQ(Page(), kColor);
    EXPECT_TRUE(effects.isVisible());
}

// New, Next and Paste, the next click always on the Canvas page's own button: New with a shape selected
// leaves the person on the Canvas page.
TEST_F(RibbonFollowsWindowTest, NewNextAndPasteLeaveThePersonOnTheCanvasPage)
{
    Add<TdtpStarShape>(20, 20, 40, 30);
    ClickCanvas(OnCanvas(40, 35));
    ASSERT_EQ(Document().SelectedCount(), 1);
    View().setFocus();
    QTest::keyClick(&View(), Qt::Key_C, Qt::ControlModifier);
    ClickTab(kCanvas);
    for (int added = 1; added <= 3; ++added) {
        Click(ctl::AdvGBtnNew);
        EXPECT_EQ(Page(), kCanvas) << "after New " << added;
        Click(ctl::AdvGBtnNext);
        EXPECT_EQ(Page(), kCanvas) << "after Next " << added;
        View().setFocus();
        QTest::keyClick(&View(), Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(Page(), kCanvas) << "after Paste " << added;
    }
    ASSERT_EQ(Document().PageCount(), 4);
    // Each page holds its one star: the first its own, each new one its paste.
    for (int page = 0; page < 4; ++page)
        EXPECT_EQ(Document().GetPage(page)->ShapeCount(), 1) << "page " << page + 1;
}

// The Object and Taglines buttons bring their docks to the front of the tabs they share; Canvas > New brings
// the page list's.
TEST_F(RibbonFollowsWindowTest, TheButtonsForADockBringItsTabToTheFront)
{
    auto& pages = Named<QDockWidget>(frames::dockpanelLeft1);
    auto& objects = Named<QDockWidget>(frames::DockpanelLeft2);
    auto& taglines = Named<QDockWidget>(frames::DockPanelLeft3);
    ASSERT_TRUE(pages.isVisible());

    Click(ctl::AdvGlowButtonObject);
    EXPECT_TRUE(objects.isVisible());

    Services.ExpectedPrompts.push_back({"", mtInformation, mrOk});
    Click(ctl::GMBtnTagline);
    EXPECT_TRUE(taglines.isVisible());

    ClickTab(kCanvas);
    Click(ctl::AdvGBtnNew);
    EXPECT_TRUE(pages.isVisible());
}

// A group's tools are taller than a shape's: the ribbon keeps one height, so the canvas stays where it was.
TEST_F(RibbonFollowsWindowTest, TheCanvasStaysWhereItIsWhenTheSelectionChangesKind)
{
    Add<TdtpStarShape>(10, 10, 30, 30);
    AddGroup(60, 20);
    const QPoint before = CanvasAt();
    const int ribbonHeight = Named(frames::RibbonArea).height();
    ClickCanvas(OnCanvas(25, 25));
    ASSERT_EQ(Document().SelectedCount(), 1);
    ASSERT_TRUE(Named(frames::AdvFormatShape).isVisible());
    EXPECT_EQ(CanvasAt(), before) << "a star selected";
    ClickCanvas(OnCanvas(65, 25));
    ASSERT_TRUE(Named(frames::AdvFormatObject).isVisible());
    EXPECT_EQ(CanvasAt(), before) << "a group selected";
    EXPECT_EQ(Named(frames::RibbonArea).height(), ribbonHeight);
    static const std::filesystem::path folder = shots::FreshFolder("ribbon-follows");
    Window->grab().save(QString::fromStdString((folder / "group-selected.png").string()));
    ClickCanvas(OnCanvas(25, 25));
    EXPECT_EQ(CanvasAt(), before) << "the star again";
    Window->grab().save(QString::fromStdString((folder / "star-selected.png").string()));
}

// ---- The rulers ----

// The rulers set to millimetres by clicks on their corner are in millimetres again when the saved project
// opens; a project saved in inches opens in inches.
TEST_F(RibbonFollowsWindowTest, AProjectOpensWithTheRulersUnitItWasSavedWith)
{
    auto& corner = Named<TRsRulerCorner>(frames::rsrCorner);
    const auto saveAndOpen = [&](const std::string& name) {
        Services.SaveAnswer = TSaveDialogResult{ProjectsFolder, "", name, 0};
        View().setFocus();
        QTest::keyClick(&View(), Qt::Key_F12);
        const std::string saved = Window->State().CurrentFileName;
        EXPECT_FALSE(saved.empty()) << name << " was not saved";
        for (int click = 0; click < 3; ++click) Click(corner);
        Services.OpenFileAnswer = saved;
        QTest::keyClick(&View(), Qt::Key_O, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(Window->State().CurrentFileName, saved);
    };
    ASSERT_EQ(corner.Units(), ruInch);
    saveAndOpen("Inches");
    EXPECT_EQ(corner.Units(), ruInch);
    EXPECT_EQ(Named<TRsRuler>(frames::rsrTop).Units(), ruInch);

    Click(corner);
    Click(corner);
    ASSERT_EQ(corner.Units(), ruMilli);
    saveAndOpen("Millimetres");
    EXPECT_EQ(corner.Units(), ruMilli);
    EXPECT_EQ(Named<TRsRuler>(frames::rsrLeft).Units(), ruMilli);
    EXPECT_EQ(Document().RulerUnits(), ruMilli);
}

// ---- The ribbon's own controls ----

// The Home page's "Layers" group holds the stacking commands; a click on one moves the selected shape in the
// stacking order. In a narrower window the group is collapsed to its button: its controls drop down from it,
// and the drop-down closes after the click.
TEST_F(RibbonFollowsWindowTest, TheHomePagesLayersGroupShowsItsControls)
{
    auto& first = Add<TdtpStarShape>(20, 20, 40, 30);
    auto& second = Add<TdtpStarShape>(50, 35, 40, 30);
    struct TCase {
        int Width;
        TdtpStarShape* Bottom;
        QPoint Uncovered;
    };
    const TCase cases[] = {{1366, &first, OnCanvas(40, 35)}, {1024, &second, OnCanvas(70, 50)}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Width);
        Window->resize(c.Width, 760);
        QApplication::processEvents();
        ClickTab(kHome);
        ASSERT_EQ(Document().CurrentPage()->IndexOfShape(c.Bottom), 0);
        ClickCanvas(c.Uncovered);
        ASSERT_TRUE(c.Bottom->Selected());
        ASSERT_EQ(Page(), kHome);
        auto& bar = Named<TRibbonToolBar>(frames::AdvToolBarLayers);
        ASSERT_TRUE(bar.isVisible());
        Reach(bar);
        std::vector<std::string> shown;
        for (QToolButton* button : bar.findChildren<QToolButton*>())
            if (button->isVisible() && button != bar.OptionButton() && button != bar.CollapseButton() &&
                button->width() > 0 && button->height() > 0)
                shown.push_back(button->text().toStdString());
        EXPECT_EQ(shown, (std::vector<std::string>{"Bring to Front", "Bring Closer 1 Layer", "Send Back",
                                                   "Send Back 1 Layer"}));
        Shoot(bar.Collapsed() ? "layers-dropped-down.png" : "layers-group.png");
        Click(ctl::BringtoFront1);
        QApplication::processEvents();
        EXPECT_EQ(Document().CurrentPage()->IndexOfShape(c.Bottom), 1)
            << "the star was not brought to the front";
        EXPECT_FALSE(DroppedDown(bar));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

// A choice from the Align drop-down of Canvas > Arrange runs and closes it, and the Arrange controls dropped
// down from their button in a narrow window with it: nothing is left open over the canvas.
TEST_F(RibbonFollowsWindowTest, AChoiceFromTheAlignDropDownClosesIt)
{
    auto& upper = Add<TdtpStarShape>(20, 20, 30, 30);
    auto& lower = Add<TdtpStarShape>(70, 50, 30, 30);
    View().setFocus();
    QTest::keyClick(&View(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(Document().SelectedCount(), 2);
    ClickTab(kCanvas);
    auto& arrange = Named<TRibbonToolBar>(ctl::AdvToolBarArrange);
    Reach(arrange);
    auto& align = Named<QToolButton>(ctl::AdvGlowMenuButton3);
    ASSERT_TRUE(align.isVisible());
    QMenu* menu = align.menu();
    ASSERT_NE(menu, nullptr);
    QAction& top = Named<QAction>(cmd::mnuTop);
    bool chosen = false;
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); })) return;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(&top).center());
        chosen = true;
    });
    // The arrow at the button's right end opens the menu; the rest of the button shows the Alignment dock.
    QTest::mouseClick(&align, Qt::LeftButton, {}, QPoint(align.width() - 4, align.height() / 2));
    QApplication::processEvents();
    ASSERT_TRUE(chosen) << "the Align menu never opened";
    EXPECT_FLOAT_EQ(lower.DocTop(), upper.DocTop());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(DroppedDown(arrange));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// The Circle Angle slider shows its number beside it, as the Spacing slider next to it does: after a drag of
// its handle, after a key, and for the text picked; a number typed there and Enter bend the text.
TEST_F(RibbonFollowsWindowTest, TheCircleAngleSliderShowsItsNumber)
{
    auto& text = Add<TdtpCurvedText>(20, 20, 80, 24);
    text.SetText(u"Sigilcraft");
    text.SetCurveAngle(45);
    ClickCanvas(OnCanvas(60, 32));
    ASSERT_TRUE(text.Selected());
    auto& slider = Named<QSlider>(ctl::XTBCircleAngle);
    ASSERT_TRUE(slider.isVisible());
    auto* number = Find<QLineEdit>(*Window, ctl::txtAdvCircleAngle);
    ASSERT_NE(number, nullptr) << "no number beside the Circle Angle slider";
    ASSERT_TRUE(number->isVisible());
    EXPECT_TRUE(number->isEnabled());
    EXPECT_EQ(number->text(), QStringLiteral("90"));
    // The person scrolls the Advanced Tools down to the slider.
    Named<QScrollArea>(frames::ScrollBoxRight).ensureWidgetVisible(&slider);
    QApplication::processEvents();
    Shoot("circle-angle.png");

    // A drag of the handle to the right.
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    option.upsideDown = slider.invertedAppearance();
    const QPoint handle =
        slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider).center();
    QTest::mousePress(&slider, Qt::LeftButton, {}, handle);
    for (int dx = 2; dx <= 12; dx += 2) {
        QMouseEvent move(QEvent::MouseMove, QPointF(handle + QPoint(dx, 0)),
                         slider.mapToGlobal(QPointF(handle + QPoint(dx, 0))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&slider, &move);
    }
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, handle + QPoint(12, 0));
    QApplication::processEvents();
    ASSERT_GT(slider.value(), 90) << "the drag moved nothing";
    EXPECT_EQ(number->text(), QString::number(slider.value()));
    EXPECT_FLOAT_EQ(text.CurveAngle() * 2, static_cast<float>(slider.value()));

    // A key on the slider.
    const int dragged = slider.value();
    slider.setFocus(Qt::TabFocusReason);
    keys::Press(Qt::Key_Right);
    EXPECT_EQ(slider.value(), dragged + 1);
    EXPECT_EQ(number->text(), QString::number(dragged + 1));

    // A number typed beside it.
    QTest::mouseClick(number, Qt::LeftButton);
    keys::Press(Qt::Key_End);
    keys::Press(Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClicks(keys::Focused(), QStringLiteral("200"));
    keys::Press(Qt::Key_Return);
    EXPECT_EQ(slider.value(), 200);
    EXPECT_FLOAT_EQ(text.CurveAngle(), 100);

    // Another circular text picked shows its own number.
    auto& other = Add<TdtpCurvedText>(20, 80, 80, 24);
    other.SetText(u"Bakery");
    other.SetCurveAngle(30);
    ClickCanvas(OnCanvas(60, 92));
    ASSERT_TRUE(other.Selected());
    EXPECT_EQ(number->text(), QStringLiteral("60"));
}

// A zoom typed into the Canvas page's zoom box applies on Enter or Tab, whether or not its list holds it;
// outside 10..1000 it gives 100 %. The box then shows the zoom and the page is drawn at that scale. In a
// narrow window the Logo Canvas bar is collapsed to its button, and the box dropped down from it works the
// same.
TEST_F(RibbonFollowsWindowTest, AZoomTypedIntoTheBoxAppliesOnEnterOrTab)
{
    struct TCase {
        const char* Typed;
        Qt::Key Key;
        int Zoom;
    };
    const TCase cases[] = {{"130", Qt::Key_Return, 130}, {"2000", Qt::Key_Return, 100},
                           {"5", Qt::Key_Return, 100},   {"130", Qt::Key_Tab, 130},
                           {"2000", Qt::Key_Tab, 100},   {"5", Qt::Key_Tab, 100},
                           {"250", Qt::Key_Enter, 250}};
    for (const bool narrow : {false, true}) {
        SCOPED_TRACE(narrow ? "1366 pixels wide" : "1920 pixels wide");
        Window->resize(narrow ? 1366 : 1920, 760);
        QApplication::processEvents();
        ClickTab(kCanvas);
        auto& bar = Named<TRibbonToolBar>(frames::AdvToolBar4);
        ASSERT_EQ(bar.Collapsed(), narrow);
        auto& box = Named<QComboBox>(frames::AdvcbZoom);
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Typed) + (c.Key == Qt::Key_Tab ? " and Tab" : " and Enter"));
            ApplyZoomText(Window->Context(), "400");
            QApplication::processEvents();
            const double atFourHundred = PixelsPerMillimetre();
            Reach(bar);
            ASSERT_TRUE(box.isVisible());
            QTest::mouseClick(box.lineEdit(), Qt::LeftButton);
            ASSERT_TRUE(box.hasFocus());
            keys::Press(Qt::Key_End);
            keys::Press(Qt::Key_Home, Qt::ShiftModifier);
            QTest::keyClicks(keys::Focused(), QString::fromLatin1(c.Typed));
            keys::Press(c.Key);
            QApplication::processEvents();
            EXPECT_EQ(box.currentText().toStdString(), std::to_string(c.Zoom) + "%");
            EXPECT_FLOAT_EQ(Document().ZoomPercent(), static_cast<float>(c.Zoom));
            EXPECT_NEAR(PixelsPerMillimetre() / atFourHundred, c.Zoom / 400.0, 0.001);
            if (QWidget* open = QApplication::activePopupWidget()) open->close();
        }
    }
}
