// The panels that follow the page and the shape on the real main window (offscreen), driven as a person
// drives it: whatever changes the page shown (a thumbnail, the page buttons, a new or deleted page) leaves the
// Layers dock listing that page and no selection on another page; whatever changes the focused shape (a click
// on the canvas, a Layers row, Ctrl+Z, a paste, a page change) leaves the ribbon and the Alignment boxes
// showing that shape; every move or resize of it leaves them showing it as it is now; a new document leaves no
// tools of the old one; the Layers dock and the page list mark the shape and the page shown; a page made here
// shows its drawn thumbnail; the Alignment boxes reach to the edge of every page; the Objects dock shows what
// the start page fetched.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QDockWidget>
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
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../KeyDriving.h"
#include "../Screenshots.h"
#include "../WindowDriving.h"
#include "../OfflineStartPage.h"
#include "../WindowFixture.h"
#include "../PanelStandIns.h"
#include "content/ui/UnitHomepage.h"
#include "editor/commands/CommandStates.h"
#include "editor/commands/EditCommands.h"
#include "editor/commands/FileCommands.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/LayerNames.h"
#include "editor/models/ObjectLibrary.h"
#include "editor/commands/PageCommands.h"
#include "editor/commands/PanelSync.h"
#include "editor/commands/TextCommands.h"
#include "editor/commands/unitLibInsert.h"
#include "editor/frame/unitLib.h"
#include "editor/panels/InsertPanel.h"
#include "editor/panels/LayersPanel.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpBitmapShape.h"
#include "engine/shapes/dtpPolygonText.h"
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
        auto* button = Find<QAbstractButton>(*Window, name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4));
    }
    // The view's pixel of a point of the page shown, in millimetres from the page's corner.
    QPoint CanvasPoint(float x, float y)
    {
        const TdtpPage& page = *Document().CurrentPage();
        const TFloatPoint p = Document().DocToClient({page.DocLeft() + x, page.DocTop() + y});
        return {static_cast<int>(std::lround(p.X)), static_cast<int>(std::lround(p.Y))};
    }
    QPoint CentreOf(const TdtpShape& shape)
    {
        return CanvasPoint(shape.DocLeft() + shape.DocWidth() / 2, shape.DocTop() + shape.DocHeight() / 2);
    }
    void ClickCanvasAt(QPoint at)
    {
        QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, at);
        QTest::qWait(QApplication::doubleClickInterval() + 20);
    }
    void ClickCanvasOn(const TdtpShape& shape) { ClickCanvasAt(CentreOf(shape)); }
    // Drags the shape by (dx, dy) pixels of the view, a few pixels at a time.
    void DragOnCanvas(const TdtpShape& shape, int dx, int dy)
    {
        QWidget* canvas = View().viewport();
        const QPoint from = CentreOf(shape);
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 6; ++step) QTest::mouseMove(canvas, from + QPoint(dx, dy) * step / 6);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(dx, dy));
        QTest::qWait(QApplication::doubleClickInterval() + 20);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        View().setFocus();
        QTest::keyClick(&View(), key, modifiers);
    }
    QSpinBox& Spin(N name) { return *Find<QSpinBox>(*Window, name); }
    // A number typed over what the spin edit shows, then Enter.
    void TypeInto(N name, int value)
    {
        QSpinBox& box = Spin(name);
        box.setFocus();
        QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&box, QString::number(value));
        QTest::keyClick(&box, Qt::Key_Return);
    }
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
    // A Layers row looks marked when its shape's box is ticked or when it is the grid's highlighted row.
    bool Marked(int row) const
    {
        const QTableWidgetItem* box = Grid->item(row, lcSelect);
        return (box != nullptr && box->checkState() == Qt::Checked) ||
               Grid->selectionModel()->isRowSelected(row, QModelIndex());
    }
    std::vector<int> MarkedThumbs() const
    {
        std::vector<int> rows;
        for (const QModelIndex& index : Thumbs->selectionModel()->selectedRows()) rows.push_back(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // The picture the page list paints for a row.
    QImage ThumbPicture(int row) const
    {
        return Thumbs->model()->data(Thumbs->model()->index(row, 0), Qt::DecorationRole).value<QPixmap>().toImage();
    }
    // The box around a picture's dark pixels.
    static QRect DarkBox(const QImage& image)
    {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 64) box |= QRect(x, y, 1, 1);
        return box;
    }
    static fs::path ShotFolder()
    {
        static const fs::path folder = shots::FreshFolder("follow-document");
        return folder;
    }

    // Opens the application menu and clicks its item named name.
    void AppMenuItem(N name)
    {
        auto* menu = Find<QMenu>(*Window, frames::AdvPreviewMainMenuPopup);
        QAction* item = Find<QAction>(*Window, name);
        ASSERT_TRUE(menu != nullptr && item != nullptr) << name;
        menu->popup(Window->mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    }
    // Right-clicks the first thumbnail and clicks the pop-up's item of that caption.
    void PageMenuItem(const QString& caption)
    {
        QTest::mouseClick(Thumbs->viewport(), Qt::RightButton, {},
                          Thumbs->visualRect(Thumbs->model()->index(0, 0)).center());
        auto* popup = Find<QMenu>(*Window, ctl::popupPages);
        ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }));
        for (QAction* item : popup->actions())
            if (item->text() == caption) {
                QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(item).center());
                return;
            }
        ADD_FAILURE() << "no item " << caption.toStdString();
    }
    // The start page the program shows, over the test's folders, from here on.
    void UseRealStartPage()
    {
        Services.OnStartPage = [](THomePageHost& host) {
            RunStartPageOver(host, OfflineStartPage(ContentFolder, ProgramFolder, ProjectsFolder));
        };
    }
    // Opens the start page with the New Logo button and clicks its button named name.
    void OnStartPageClick(const char* name)
    {
        keys::DriveModal([this] { ClickButton(frames::AdvGlowButton20); },
                         [name](QDialog& page) {
                             auto* button = page.findChild<QAbstractButton*>(QString::fromLatin1(name));
                             ASSERT_NE(button, nullptr) << name;
                             QTest::mouseClick(button, Qt::LeftButton);
                         });
    }
    // Drags the edge right of a dock on the window's left by dx pixels, a few pixels at a time.
    void DragDockEdge(const QDockWidget& dock, int dx)
    {
        const int y = dock.y() + dock.height() / 2;
        // The separator lies in the few pixels between the dock and the page, where no child widget is.
        int gap = 1;
        while (gap < 12 && Window->childAt(dock.geometry().right() + gap, y) == nullptr) ++gap;
        const QPoint start(dock.geometry().right() + std::max(1, gap / 2), y);
        QWindow* handle = Window->windowHandle();
        QTest::mouseMove(handle, start);
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        const int step = dx < 0 ? -10 : 10;
        for (int moved = step; std::abs(moved) <= std::abs(dx); moved += step)
            QTest::mouseMove(handle, start + QPoint(moved, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(dx, 0));
        QApplication::processEvents();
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
    TypeInto(ctl::spinAlLeft, wanted);
    EXPECT_FLOAT_EQ(shape.DocLeft(), static_cast<float>(wanted));
}

// ---- What a person sees follows the document ----

namespace {

struct TShapeMove {
    const char* What;
    // The shape moved: a star, else a circular text.
    bool Star;
    std::function<void(PagePanelsWindowTest&, TdtpShape&)> Act;
};

}  // namespace

// After each way of moving or sizing the shape the Alignment boxes and the ribbon's sizes show it as it is
// now; the person then types a Left into the Alignment dock, which must move the shape across and no other way.
TEST_F(PagePanelsWindowTest, EveryMoveOrResizeLeavesThePanelsShowingTheShapeAsItIsNow)
{
    const auto pressing = [](std::vector<Qt::Key> pressed, Qt::KeyboardModifiers modifiers = {}) {
        return [pressed, modifiers](PagePanelsWindowTest& t, TdtpShape&) {
            for (Qt::Key key : pressed) t.Key(key, modifiers);
        };
    };
    const TShapeMove moves[] = {
        {"arrow keys", true, pressing({Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down})},
        {"Shift+arrows", true, pressing({Qt::Key_Right, Qt::Key_Down}, Qt::ShiftModifier)},
        {"Ctrl+arrows", true, pressing({Qt::Key_Left, Qt::Key_Down}, Qt::ControlModifier)},
        {"a drag with the mouse", true, [](PagePanelsWindowTest& t, TdtpShape& shape) { t.DragOnCanvas(shape, 30, 20); }},
        {"a Width typed into the Alignment dock", true,
         [](PagePanelsWindowTest& t, TdtpShape&) { t.TypeInto(ctl::spinAlWidth, 44); }},
        {"Undo of a nudge", true,
         [](PagePanelsWindowTest& t, TdtpShape&) {
             for (int i = 0; i < 3; ++i) t.Key(Qt::Key_Down);
             t.Key(Qt::Key_Z, Qt::ControlModifier);
         }},
        {"Redo of a nudge", true,
         [](PagePanelsWindowTest& t, TdtpShape&) {
             for (int i = 0; i < 3; ++i) t.Key(Qt::Key_Down);
             t.Key(Qt::Key_Z, Qt::ControlModifier);
             t.Key(Qt::Key_Y, Qt::ControlModifier);
         }},
        {"bending a circular text with Circle Angle", false,
         [](PagePanelsWindowTest& t, TdtpShape&) {
             auto* angle = Find<QSlider>(*t.Window, ctl::XTBCircleAngle);
             ASSERT_NE(angle, nullptr);
             StepSlider(*angle, 300, Qt::Key_PageUp);
         }},
    };
    for (const TShapeMove& move : moves) {
        SCOPED_TRACE(move.What);
        Fresh();
        TdtpShape* shape = nullptr;
        if (move.Star) {
            shape = &Place<TdtpStarShape>(40, 50, 30, 24);
        } else {
            auto& text = Place<TdtpCurvedText>(40, 50, 60, 30);
            text.SetText(u"Sigilcraft");
            Document().ClearUndo();
            shape = &text;
        }
        ClickCanvasOn(*shape);
        ASSERT_TRUE(shape->Selected());
        const std::vector<int> before = Rounded(*shape);
        ASSERT_EQ(AlignmentBoxes(), before);

        move.Act(*this, *shape);
        ASSERT_NE(Rounded(*shape), before) << "nothing moved";
        EXPECT_EQ(AlignmentBoxes(), Rounded(*shape));
        if (&move == &moves[0])
            Window->grab().save(QString::fromStdString((ShotFolder() / "nudged.png").string()));
        if (move.Star) {
            EXPECT_EQ(Find<QSlider>(*Window, ctl::XTBShapesWidth)->value(), Rounded(*shape)[2]);
            EXPECT_EQ(Find<QSlider>(*Window, ctl::XTBShapesHeight)->value(), Rounded(*shape)[3]);
        }

        const float top = shape->DocTop();
        const int left = Rounded(*shape)[0] + 7;
        TypeInto(ctl::spinAlLeft, left);
        EXPECT_FLOAT_EQ(shape->DocLeft(), static_cast<float>(left));
        EXPECT_NEAR(shape->DocTop(), top, 0.5f) << "the Top box moved the shape back";
    }
}

// The tools laid out for a star show nothing of it once a new document has taken its place.
TEST_F(PagePanelsWindowTest, ANewOrBlankDocumentLeavesNoToolsOfTheShapeGone)
{
    UseRealStartPage();
    Services.NewAnswer = TNewDialogResult{};
    const std::pair<const char*, std::function<void(PagePanelsWindowTest&)>> ways[] = {
        {"Sigilcraft > New", [](PagePanelsWindowTest& t) { t.AppMenuItem(cmd::AdvPreviewMainMenuItem0); }},
        {"Blank Logo Canvas", [](PagePanelsWindowTest& t) { t.OnStartPageClick("btnBlankLogoCanvasBig"); }},
    };
    for (const auto& [what, act] : ways) {
        SCOPED_TRACE(what);
        Fresh();
        auto& star = Place<TdtpStarShape>(40, 50, 30, 24);
        ClickCanvasOn(star);
        ASSERT_TRUE(Shown(frames::AdvFormatShape));
        ASSERT_TRUE(Shown(frames::ScrollBoxRight));
        Document().SetModified(false);
        act(*this);
        ASSERT_EQ(Document().ShapeCount(), 0);
        EXPECT_FALSE(Shown(frames::AdvFormatShape)) << "the ribbon's Shape Tools";
        EXPECT_FALSE(Shown(frames::ScrollBoxRight)) << "the Advanced Tools";
    }
}

// A shape placed on the page is the one its Layers row marks: ticked, and the grid's current row.
TEST_F(PagePanelsWindowTest, TheLayersDockMarksTheRowOfAShapeJustInserted)
{
    Fresh();
    Place<TdtpRectangleShape>(10, 10, 30, 20);
    Place<TdtpRectangleShape>(50, 10, 30, 20);
    ClickCell(1, lcName);
    ASSERT_TRUE(Marked(1));
    ASSERT_FALSE(Marked(0));
    Find<QAction>(*Window, cmd::mnuStar)->trigger();
    ClickCanvasAt(CanvasPoint(60, 80));
    ASSERT_EQ(Document().ShapeCount(), 3);
    ASSERT_EQ(RowNames().front(), Document().GetShape(2)->GetName());
    EXPECT_TRUE(Marked(0)) << "the star's row";
    for (int row = 1; row < 3; ++row) EXPECT_FALSE(Marked(row)) << row;
}

// Pages brought back or taken away again, or a whole revert, leave the page list marking the page shown.
TEST_F(PagePanelsWindowTest, ThePageListMarksThePageShownAfterUndoRedoAndRevert)
{
    Fresh();
    ClickButton(ctl::AdvGBtnNew);
    ClickButton(ctl::AdvGBtnNew);
    ASSERT_EQ(Document().PageCount(), 3);
    Document().ClearUndo();
    Document().SetModified(false);
    ClickThumb(2);
    ASSERT_EQ(Document().CurrentPageIndex(), 2);
    Services.ExpectedPrompts.push_back({"Do you really want to delete Page 3?", mtConfirmation, mrYes});
    ClickButton(ctl::AdvGBtnDelete);
    ASSERT_EQ(Document().PageCount(), 2);
    ASSERT_EQ(MarkedThumbs(), std::vector<int>{Document().CurrentPageIndex()});

    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(Document().PageCount(), 3);
    EXPECT_EQ(MarkedThumbs(), std::vector<int>{Document().CurrentPageIndex()}) << "after Undo";
    Key(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(Document().PageCount(), 2);
    EXPECT_EQ(MarkedThumbs(), std::vector<int>{Document().CurrentPageIndex()}) << "after Redo";

    Services.ExpectedPrompts.push_back({"", mtConfirmation, mrYes});
    AppMenuItem(cmd::AdvPreviewMainMenuItem4);
    ASSERT_EQ(Document().PageCount(), 3);
    EXPECT_EQ(MarkedThumbs(), std::vector<int>{Document().CurrentPageIndex()}) << "after Revert";
}

// Every page made in the program shows its drawn thumbnail at once: a grey ground around the page's black
// frame, where the placeholder is white with a small "?".
TEST_F(PagePanelsWindowTest, APageMadeHereShowsItsDrawnThumbnailAtOnce)
{
    UseRealStartPage();
    Services.NewAnswer = TNewDialogResult{};
    const std::pair<const char*, std::function<void(PagePanelsWindowTest&)>> ways[] = {
        {"Sigilcraft > New", [](PagePanelsWindowTest& t) { t.AppMenuItem(cmd::AdvPreviewMainMenuItem0); }},
        {"Blank Logo Canvas", [](PagePanelsWindowTest& t) { t.OnStartPageClick("btnBlankLogoCanvasBig"); }},
        {"Canvas > New", [](PagePanelsWindowTest& t) { t.ClickButton(ctl::AdvGBtnNew); }},
        {"the thumbnail pop-up", [](PagePanelsWindowTest& t) { t.PageMenuItem(QStringLiteral("Add New Canvas to Project")); }},
    };
    for (const auto& [what, act] : ways) {
        SCOPED_TRACE(what);
        Fresh();
        Document().SetModified(false);
        act(*this);
        const int row = Document().PageCount() - 1;
        Thumbs->scrollTo(Thumbs->model()->index(row, 0));
        QApplication::processEvents();
        const QImage shown = ThumbPicture(row);
        std::string file = what;
        std::replace_if(file.begin(), file.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '-');
        shown.save(QString::fromStdString((ShotFolder() / (file + ".png")).string()));
        // The page's frame runs across most of the picture; the question mark is a small glyph.
        const QRect frame = DarkBox(shown);
        EXPECT_GT(frame.width(), shown.width() / 2) << "a page frame across the thumbnail";
        EXPECT_GT(frame.height(), shown.height() / 3);
        // Each of these pages is square: the thumbnail shows it at the size it has, not as it was made.
        EXPECT_NEAR(frame.width(), frame.height(), 2);
    }
}

// ---- More places that showed old values ----

// A template chosen on the start page, whose preview the dock shows, leaves the picture still selected
// showing its own size on the Object Tools; the dock keeps the size it has when its edge is dragged.
TEST_F(PagePanelsWindowTest, ATemplatePreviewLeavesThePicturesSizeShownAndKeepsItsOwnSize)
{
    UseRealStartPage();
    const fs::path content(ContentFolder);
    Picture(content / "Thumbnails/Templates/Animals/Cat.png", 40, 30);
    Picture(content / "Templates/Animals/TB_Cat.png", 160, 120);
    std::ofstream(content / "Templates/Animals/Cat.mkt") << "not opened while previewed";
    Fresh();
    auto& picture = Place<TdtpBitmapShape>(20, 20, 40, 40);
    ClickCanvasOn(picture);
    ASSERT_TRUE(picture.Selected());
    ASSERT_EQ(Find<QSlider>(*Window, ctl::XTBObjectWidth)->value(), 40);

    keys::DriveModal([this] { ClickButton(frames::AdvGlowButton20); },
               [](QDialog& page) {
                   auto* templates = page.findChild<QListWidget*>(QStringLiteral("LvTemplateView"));
                   ASSERT_NE(templates, nullptr);
                   ASSERT_EQ(templates->count(), 1);
                   // A click chooses the template, Enter opens it as a double click does.
                   QTest::mouseClick(templates->viewport(), Qt::LeftButton, {},
                                     templates->visualItemRect(templates->item(0)).center());
                   QTest::keyClick(templates, Qt::Key_Return);
               });
    auto& dock = *Find<QDockWidget>(*Window, frames::dockTemplatePreview);
    ASSERT_TRUE(QTest::qWaitFor([&dock] { return dock.isVisible(); }));
    EXPECT_TRUE(picture.Selected());
    EXPECT_EQ(Find<QSlider>(*Window, ctl::XTBObjectWidth)->value(), 40);
    EXPECT_EQ(Find<QSlider>(*Window, ctl::XTBObjectHeight)->value(), 40);

    // The dock takes its picture's size once the window has laid it out.
    ASSERT_TRUE(QTest::qWaitFor([&dock] { return dock.widget()->width() == 160; }));
    const QSize size = dock.size();
    DragDockEdge(dock, 80);
    EXPECT_EQ(dock.size(), size) << "dragged wider";
    DragDockEdge(dock, -60);
    EXPECT_EQ(dock.size(), size) << "dragged narrower";
}

// A tagline right-clicked onto the selected text shows in the Advanced Tools' text box, so that Replace
// keeps it.
TEST_F(PagePanelsWindowTest, ATaglineRightClickedShowsInTheTextBoxAndReplaceKeepsIt)
{
    Fresh();
    auto& text = Place<TdtpTextShape>(20, 30, 40, 12);
    text.SetText(u"Old words");
    ClickCanvasOn(text);
    auto& caption = *Find<QLineEdit>(*Window, ctl::txtAdvTTextCaption);
    ASSERT_EQ(caption.text(), QStringLiteral("Old words"));
    auto& taglines = *Find<QListWidget>(*Window, ctl::AdvListViewTagline);
    taglines.clear();
    taglines.addItems({"Built to last"});
    QTest::mouseClick(taglines.viewport(), Qt::RightButton, {}, taglines.visualItemRect(taglines.item(0)).center());
    ASSERT_EQ(text.Text(), u"Built to last");
    EXPECT_EQ(caption.text(), QStringLiteral("Built to last"));
    ClickButton(ctl::btnAdvTReplace);
    EXPECT_EQ(text.Text(), u"Built to last");
}

// A click on the empty canvas deselects every shape, and their Layers rows with them.
TEST_F(PagePanelsWindowTest, AClickOnTheEmptyCanvasUnmarksEveryLayersRow)
{
    Fresh();
    Place<TdtpRectangleShape>(10, 10, 30, 20);
    Place<TdtpRectangleShape>(50, 10, 30, 20);
    ClickCell(1, lcName);
    Key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(Document().SelectedCount(), 2);
    ASSERT_TRUE(Marked(0) && Marked(1));
    ClickCanvasAt(CanvasPoint(100, 100));
    ASSERT_EQ(Document().SelectedCount(), 0);
    EXPECT_FALSE(Marked(0));
    EXPECT_FALSE(Marked(1));
}

// A file whose page already holds "SimpleText1": a new text there takes the next name the page lacks.
TEST_F(PagePanelsWindowTest, ANewTextTakesANameItsOpenedPageDoesNotHold)
{
    Fresh();
    // Named as another run of the program named it: this run's counters never gave that name.
    auto held = std::make_unique<TdtpTextShape>();
    held->SetName("SimpleText1");
    held->SetText(u"Held");
    Document().AddShape(std::move(held));
    const std::string file = (Home.Root() / "Held.mkw").string();
    Document().SaveToFile(file);
    Document().SetModified(false);
    Services.OpenFileAnswer = file;
    AppMenuItem(cmd::AdvPreviewMainMenuItem1);
    ASSERT_EQ(PageNames(), std::vector<std::string>{"SimpleText1"});

    ClickButton(ctl::BtnTxtSimple);
    ClickCanvasAt(CanvasPoint(30, 80));
    ASSERT_EQ(Document().ShapeCount(), 2);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"SimpleText2", "SimpleText1"}));
}

// A project saved in this run is offered by the application menu's recent projects at once.
TEST_F(PagePanelsWindowTest, AProjectSavedNowIsAmongTheApplicationMenusRecentProjects)
{
    Fresh();
    Place<TdtpRectangleShape>(10, 10, 30, 20);
    Services.SaveAnswer = TSaveDialogResult{(Home.Root() / "Projects").string(), "Acme", "Nova", 0};
    Key(Qt::Key_S, Qt::ControlModifier);
    const std::string saved = (Home.Root() / "Projects/Acme/Nova.mkw").string();
    ASSERT_TRUE(fs::is_regular_file(saved));
    std::vector<std::string> offered;
    for (QAction* action : Find<QMenu>(*Window, frames::AdvPreviewMainMenuPopup)->actions())
        if (action->data().isValid()) offered.push_back(action->data().toString().toStdString());
    EXPECT_EQ(offered, std::vector<std::string>{saved});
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
