// The panels that follow the page and the shape on the real main window (offscreen), driven as a person
// drives it: whatever changes the page shown (a thumbnail, the page buttons, a new or deleted page) leaves the
// Layers dock listing that page and no selection on another page; whatever changes the focused shape (a click
// on the canvas, a Layers row, Ctrl+Z, a paste, a page change) leaves the ribbon and the Alignment boxes
// showing that shape; the Alignment boxes reach to the edge of every page; the Objects dock shows what the
// start page fetched.

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../WindowFixture.h"
#include "../PanelStandIns.h"
#include "editor/commands/CommandStates.h"
#include "editor/commands/EditCommands.h"
#include "editor/commands/FileCommands.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/LayerNames.h"
#include "editor/models/ObjectLibrary.h"
#include "editor/commands/PageCommands.h"
#include "editor/commands/PanelSync.h"
#include "editor/frame/unitLib.h"
#include "editor/panels/LayersPanel.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/shapes/dtpTextShape.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"

namespace fs = std::filesystem;

namespace {

using N = std::string_view;

class PagePanelsWindowTest : public ::testing::Test {
public:
    void SetUp() override
    {
        Window = NewMainWindow(Services);
        Window->resize(1400, 950);
        ASSERT_TRUE(ShowMainWindow(*Window, Services, TShownAs::Active));
        Grid = Find<TLayerGrid>(*Window, ctl::grdlayerOptions);
        Thumbs = Find<QListView>(*Window, ctl::lvThumbs);
        ASSERT_NE(Grid, nullptr);
        ASSERT_NE(Thumbs, nullptr);
    }
    void TearDown() override
    {
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
        Window.reset();
    }

    TdtpDocument& Document() { return Window->FDocument(); }
    TDocumentView& View() { return *Window->DocumentFrame()->View(); }

    // Each case of a table on a blank document, as the start page's blank canvas gives it.
    void Fresh()
    {
        ResetToBlankDocument(Window->Context());
        Document().ClearUndo();
    }
    // A shape placed on the page shown as the editor places one: its effects, its default name. Nothing is
    // selected and nothing recorded.
    template <class T>
    T& Place(float left, float top, float width, float height)
    {
        auto owned = std::make_unique<T>();
        T& shape = *owned;
        Document().AddShape(std::move(owned));
        shape.SetDocBounds(left, top, width, height);
        GiveEffectStack(shape);
        SetDefaultLayerName(Window->Context(), &shape);
        Document().ClearSelection();
        Document().ClearUndo();
        return shape;
    }
    // Page 1 with Rectangle1 and Rectangle2, Rectangle2 selected; page 2 with Ellipse1 and Ellipse2; page 1
    // shown.
    void TwoPagesOfShapes()
    {
        Place<TdtpRectangleShape>(10, 10, 30, 20);
        Place<TdtpRectangleShape>(50, 10, 30, 20);
        Document().AddPage();
        Document().SetCurrentPageIndex(1);
        Place<TdtpEllipseShape>(10, 40, 20, 20);
        Place<TdtpEllipseShape>(40, 40, 20, 20);
        Document().SetCurrentPageIndex(0);
        ClickCanvasOn(*Document().GetShape(1));
        ASSERT_TRUE(Document().GetShape(1)->Selected());
        Document().ClearUndo();
    }

    // What the Layers dock lists, top row first.
    std::vector<std::string> RowNames() const
    {
        std::vector<std::string> names;
        for (int row = 0; row < Grid->rowCount(); ++row)
            if (const QTableWidgetItem* item = Grid->item(row, lcName)) names.push_back(item->text().toStdString());
        return names;
    }
    // The names of the shown page's shapes, topmost first.
    std::vector<std::string> PageNames()
    {
        std::vector<std::string> names;
        for (int i = Document().ShapeCount() - 1; i >= 0; --i) names.push_back(Document().GetShape(i)->GetName());
        return names;
    }
    // The selected shapes of every page but the one shown.
    std::vector<std::string> SelectedElsewhere()
    {
        std::vector<std::string> names;
        for (int p = 0; p < Document().PageCount(); ++p) {
            const TdtpPage* page = Document().GetPage(p);
            if (page == Document().CurrentPage()) continue;
            for (int i = 0; i < page->ShapeCount(); ++i)
                if (page->GetShape(i)->Selected()) names.push_back(page->GetShape(i)->GetName());
        }
        return names;
    }
    TdtpShape* Named(const std::string& name)
    {
        for (int i = 0; i < Document().ShapeCount(); ++i)
            if (Document().GetShape(i)->GetName() == name) return Document().GetShape(i);
        return nullptr;
    }

    void ClickThumb(int row, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect rect = Thumbs->visualRect(Thumbs->model()->index(row, 0));
        ASSERT_TRUE(rect.isValid()) << row;
        QTest::mouseClick(Thumbs->viewport(), Qt::LeftButton, modifiers, rect.center());
    }
    void ClickCell(int row, int column)
    {
        ASSERT_NE(Grid->item(row, column), nullptr) << row << "," << column;
        const QRect cell = Grid->visualItemRect(Grid->item(row, column));
        ASSERT_TRUE(cell.isValid()) << row << "," << column;
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, cell.center());
        // Two clicks on the grid in a row are no double click.
        QTest::qWait(QApplication::doubleClickInterval() + 20);
    }
    void ClickButton(N name)
    {
        auto* button = Find<QToolButton>(*Window, name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4));
    }
    void ClickCanvasOn(const TdtpShape& shape)
    {
        const TdtpPage& page = *Document().CurrentPage();
        const TFloatPoint p = Document().DocToClient({page.DocLeft() + shape.DocLeft() + shape.DocWidth() / 2,
                                                      page.DocTop() + shape.DocTop() + shape.DocHeight() / 2});
        const QPoint at(static_cast<int>(std::lround(p.X)), static_cast<int>(std::lround(p.Y)));
        QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, at);
        QTest::qWait(QApplication::doubleClickInterval() + 20);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        View().setFocus();
        QTest::keyClick(&View(), key, modifiers);
    }
    QSpinBox& Spin(N name) { return *Find<QSpinBox>(*Window, name); }
    bool Shown(N name) { return Find<QWidget>(*Window, name)->isVisibleTo(Window.get()); }

    // The Alignment boxes as they read, left, top, width, height.
    std::vector<int> AlignmentBoxes()
    {
        return {Spin(ctl::spinAlLeft).value(), Spin(ctl::spinAlTop).value(), Spin(ctl::spinAlWidth).value(),
                Spin(ctl::spinAlHeight).value()};
    }
    static std::vector<int> Rounded(const TdtpShape& shape)
    {
        const auto round = [](float v) { return static_cast<int>(std::lround(v)); };
        return {round(shape.DocLeft()), round(shape.DocTop()), round(shape.DocWidth()), round(shape.DocHeight())};
    }

    TTestHome Home;
    TClipboardServices Services;
    std::unique_ptr<TfrmMain> Window;
    TLayerGrid* Grid = nullptr;
    QListView* Thumbs = nullptr;
};

// ---- The page shown ----

// The page shown after the change: the first, the second, or a new one.
enum class TShownAfter { First, Second, New };
struct TPageChange {
    const char* What;
    std::function<void(PagePanelsWindowTest&)> Act;
    TShownAfter Shown;
};

}  // namespace

TEST_F(PagePanelsWindowTest, EveryPageChangeListsTheShownPageAndLeavesNoSelectionBehind)
{
    // Each way, from page 1 of two shown with Rectangle2 selected, and the shapes of the page shown after.
    const TPageChange changes[] = {
        {"a click on a thumbnail", [](PagePanelsWindowTest& t) { t.ClickThumb(1); }, TShownAfter::Second},
        {"Next", [](PagePanelsWindowTest& t) { t.ClickButton(ctl::AdvGBtnNext); }, TShownAfter::Second},
        {"a new page at the end, which is not shown",
         [](PagePanelsWindowTest& t) { t.ClickButton(ctl::AdvGBtnNew); }, TShownAfter::First},
        {"a new page at the current place, from the page menu",
         [](PagePanelsWindowTest& t) {
             QTest::mouseClick(t.Thumbs->viewport(), Qt::RightButton, {},
                               t.Thumbs->visualRect(t.Thumbs->model()->index(0, 0)).center());
             auto* popup = Find<QMenu>(*t.Window, ctl::popupPages);
             ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }));
             QAction* item = popup->actions().at(1);
             ASSERT_EQ(item->text(), "Add New Canvas At Current Location");
             QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(item).center());
             ASSERT_EQ(t.Document().PageCount(), 3);
         },
         TShownAfter::New},
        {"deleting the page shown",
         [](PagePanelsWindowTest& t) {
             t.ClickThumb(0);
             t.Services.ExpectedPrompts.push_back({"Do you really want to delete Page 1?", mtConfirmation, mrYes});
             t.Thumbs->setFocus();
             QTest::keyClick(t.Thumbs, Qt::Key_Delete);
             ASSERT_EQ(t.Document().PageCount(), 1);
         },
         TShownAfter::Second},
    };
    for (const TPageChange& change : changes) {
        SCOPED_TRACE(change.What);
        Fresh();
        TwoPagesOfShapes();
        const std::vector<std::string> first = PageNames();
        const std::vector<std::string> second = {Document().GetPage(1)->GetShape(1)->GetName(),
                                                 Document().GetPage(1)->GetShape(0)->GetName()};
        ASSERT_EQ(RowNames(), first);
        change.Act(*this);
        const std::vector<std::string> shown = change.Shown == TShownAfter::First    ? first
                                               : change.Shown == TShownAfter::Second ? second
                                                                                     : std::vector<std::string>{};
        EXPECT_EQ(PageNames(), shown);
        EXPECT_EQ(RowNames(), shown);
        EXPECT_EQ(SelectedElsewhere(), std::vector<std::string>{});
        // The Shape Tools stand only while a shape of the page shown is selected.
        EXPECT_EQ(Shown(frames::AdvFormatShape), Document().SelectedCount() > 0);
    }
}

TEST_F(PagePanelsWindowTest, LayersRowsActOnTheShapesOfThePageShown)
{
    TwoPagesOfShapes();
    ClickThumb(1);
    ASSERT_EQ(Document().CurrentPageIndex(), 1);
    ASSERT_EQ(RowNames(), (std::vector<std::string>{"Ellipse2", "Ellipse1"}));

    // The eye of the top row hides the top shape of this page and no other.
    ClickCell(0, lcVisible);
    EXPECT_FALSE(Named("Ellipse2")->Visible());
    EXPECT_TRUE(Named("Ellipse1")->Visible());
    const TdtpPage& first = *Document().GetPage(0);
    for (int i = 0; i < first.ShapeCount(); ++i) {
        EXPECT_TRUE(first.GetShape(i)->Visible()) << first.GetShape(i)->GetName();
        EXPECT_FALSE(first.GetShape(i)->Selected()) << first.GetShape(i)->GetName();
    }

    // The dock's Delete removes the ticked row's shape, here and nowhere else.
    ClickCell(1, lcSelect);
    ASSERT_TRUE(Named("Ellipse1")->Selected());
    ClickButton(ctl::btnDeleteLayer);
    EXPECT_EQ(PageNames(), std::vector<std::string>{"Ellipse2"});
    EXPECT_EQ(RowNames(), std::vector<std::string>{"Ellipse2"});
    EXPECT_EQ(first.ShapeCount(), 2);
}

// ---- The focused shape ----

namespace {

struct TFocusChange {
    const char* What;
    std::function<void(PagePanelsWindowTest&, TdtpShape& star, TdtpShape& text)> Act;
    // The shape the panels must show afterwards: the text, else the star.
    bool ShowsText;
};

}  // namespace

TEST_F(PagePanelsWindowTest, EveryWayOfFocusingAShapeShowsItsValues)
{
    const TFocusChange changes[] = {
        {"a click on the canvas", [](PagePanelsWindowTest& t, TdtpShape&, TdtpShape& text) { t.ClickCanvasOn(text); },
         true},
        {"a click on its Layers row",
         [](PagePanelsWindowTest& t, TdtpShape&, TdtpShape&) { t.ClickCell(0, lcName); }, true},
        {"Ctrl+Z of a move",
         [](PagePanelsWindowTest& t, TdtpShape&, TdtpShape&) {
             t.Key(Qt::Key_Right);
             t.Key(Qt::Key_Down);
             t.Key(Qt::Key_Z, Qt::ControlModifier);
         },
         false},
        {"a paste",
         [](PagePanelsWindowTest& t, TdtpShape&, TdtpShape& text) {
             t.ClickCanvasOn(text);
             t.Key(Qt::Key_C, Qt::ControlModifier);
             ASSERT_TRUE(QTest::qWaitFor([&t] { return Find<QAction>(*t.Window, cmd::mnuPaste)->isEnabled(); }));
             t.ClickCell(1, lcName);  // the star again
             t.Key(Qt::Key_V, Qt::ControlModifier);
             ASSERT_EQ(t.Document().ShapeCount(), 3);
         },
         true},
    };
    for (const TFocusChange& change : changes) {
        SCOPED_TRACE(change.What);
        Fresh();
        auto& star = Place<TdtpStarShape>(20, 30, 16, 14);
        auto& text = Place<TdtpTextShape>(60, 70, 29, 18);
        text.SetText(u"Sigil");
        ClickCanvasOn(star);
        ASSERT_TRUE(star.Selected());
        ASSERT_EQ(AlignmentBoxes(), Rounded(star));
        ASSERT_TRUE(Shown(frames::AdvFormatShape));
        Document().ClearUndo();

        change.Act(*this, star, text);
        ASSERT_EQ(Document().SelectedCount(), 1);
        const TdtpShape& shown = *Document().SelectedShape(0);
        EXPECT_EQ(std::string(shown.ClassName()), change.ShowsText ? "TdtpTextShape" : "TdtpStarShape");
        EXPECT_EQ(AlignmentBoxes(), Rounded(shown));
        // The ribbon's tools are those of the shape's kind, and they show its values.
        EXPECT_EQ(Shown(frames::AdvFormatShape), !change.ShowsText);
        if (change.ShowsText)
            EXPECT_EQ(Find<QLineEdit>(*Window, ctl::txtAdvTTextCaption)->text().toStdU16String(),
                      dynamic_cast<const TdtpTextShape&>(shown).Text());
        else
            EXPECT_EQ(Find<QSlider>(*Window, ctl::XtbStarEdgeUnit)->value(), star.CornerCount() / 2);
    }
}

// ---- The Alignment boxes' reach ----

TEST_F(PagePanelsWindowTest, TheLeftAndTopBoxesReachTheEdgesOfThePageShown)
{
    const float firstWidth = Document().CurrentPage()->PageWidth();
    const float firstHeight = Document().CurrentPage()->PageHeight();
    const auto reach = [this] {
        return std::vector<int>{Spin(ctl::spinAlLeft).maximum(), Spin(ctl::spinAlTop).maximum()};
    };
    const auto rounded = [](float width, float height) {
        return std::vector<int>{static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height))};
    };
    ASSERT_EQ(reach(), rounded(firstWidth, firstHeight));

    // A page larger than the first, added by the New button; the first keeps its own size.
    Document().CurrentPage()->SetIsDefaultPage(false);
    Document().SetDefaultPageWidth(firstWidth + 150);
    Document().SetDefaultPageHeight(firstHeight + 40);
    ClickButton(ctl::AdvGBtnNew);
    ClickThumb(1);
    ASSERT_EQ(Document().CurrentPageIndex(), 1);
    EXPECT_EQ(reach(), rounded(firstWidth + 150, firstHeight + 40));

    // Back on the first page, and to the larger one again.
    ClickThumb(0);
    EXPECT_EQ(reach(), rounded(firstWidth, firstHeight));
    ClickThumb(1);
    EXPECT_EQ(reach(), rounded(firstWidth + 150, firstHeight + 40));

    // A number beyond the first page's width, typed into Left, moves the shape there.
    auto& shape = Place<TdtpRectangleShape>(10, 10, 20, 20);
    ClickCell(0, lcName);
    ASSERT_TRUE(shape.Selected());
    const int wanted = static_cast<int>(firstWidth) + 100;
    QSpinBox& left = Spin(ctl::spinAlLeft);
    left.setFocus();
    QTest::keyClick(&left, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&left, QString::number(wanted));
    QTest::keyClick(&left, Qt::Key_Return);
    EXPECT_FLOAT_EQ(shape.DocLeft(), static_cast<float>(wanted));
}

// ---- The Objects dock after the start page ----

TEST(PagePanelsObjectsTest, TheObjectsDockShowsTheCategoriesTheStartPageFetched)
{
    TestApplication();
    InitializeUnits();
    TTestHome home;
    TFakeServices services;
    // The start page fetches the thumbnails of one category, then the user opens nothing new from it.
    services.OnStartPage = [](THomePageHost&) {
        const fs::path folder = fs::path(ContentFolder) / "Thumbnails/Objects/Animals";
        fs::create_directories(folder);
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(QString::fromStdString((folder / "TB_Cat.png").string())));
    };
    TfrmMain window(services, {});
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&services] { return services.StartPageRuns == 1; }));
    auto* grid = Find<QTableWidget>(window, ctl::AdvSGObjectList);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->rowCount(), 2);
    ASSERT_NE(grid->item(1, 0), nullptr);
    EXPECT_EQ(grid->item(1, 0)->text().trimmed(), "Animals");
    auto* objects = Find<QListWidget>(window, ctl::ListViewObjectView);
    ASSERT_EQ(objects->count(), 1);
    EXPECT_EQ(objects->item(0)->text(), "Cat");
    EXPECT_FALSE(Find<QToolButton>(window, ctl::btnDownloadContent)->isVisible());
}
