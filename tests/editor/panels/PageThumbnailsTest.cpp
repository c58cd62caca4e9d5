// The page list and the page buttons in the real window on the offscreen platform: a person adds, renames,
// deletes, reorders, copies and steps through pages with the mouse and keys, and drops shapes on a page.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QDockWidget>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../WindowFixture.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/PageCommands.h"
#include "editor/panels/PageThumbnails.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/effects/dtpFrameEffects.h"
#include "engine/effects/dtpShadowEffects.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"

namespace {

// Each test builds a new main window over the fake services. A prompt left in ExpectedPrompts at
// tear-down fails the test, so each scripted prompt must actually be shown during the test body.
class PageThumbnailsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Window = NewMainWindow(Services);
        Window->SetValue(frames::AdvToolBarPager, 2);
        ASSERT_TRUE(ShowMainWindow(*Window, Services, TShownAs::Active));
        // If an ASSERT fails here, SetUp ends and gtest skips the test body, so the helpers below
        // may rely on List being set.
        List = Find<QListView>(*Window, ctl::lvThumbs);
        ASSERT_NE(List, nullptr);
    }
    void TearDown() override
    {
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
        // The window is destroyed here, ahead of the fixture's other members. List then points at
        // a freed view, but nothing reads it after this.
        Window.reset();
    }

    TdtpDocument& Document() { return Window->FDocument(); }
    int Rows() const { return List->model()->rowCount(); }
    // This is the centre of the row's rectangle in viewport coordinates, so clicks and drops must
    // be sent to List->viewport() and the row must be scrolled into view.
    QPoint RowCentre(int row) const { return List->visualRect(List->model()->index(row, 0)).center(); }
    void Click(std::string_view button)
    {
        QTest::mouseClick(Find<QToolButton>(*Window, button), Qt::LeftButton);
    }
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(List->viewport(), Qt::LeftButton, modifiers, RowCentre(row));
    }
    // Each name is followed by a comma, so pages A, B and C give "A,B,C,", and expected strings
    // end with a comma too.
    std::string Names()
    {
        std::string names;
        for (int i = 0; i < Document().PageCount(); ++i) names += Document().GetPage(i)->GetName() + ",";
        return names;
    }
    // Letter i names page i, so "ABCD" needs at least four pages to exist. The viewport is
    // repainted so the list shows the new names.
    void NamePages(const std::string& letters)
    {
        for (size_t i = 0; i < letters.size(); ++i)
            Document().GetPage(static_cast<int>(i))->SetName(std::string(1, letters[i]));
        List->viewport()->update();
    }
    // A drop on row as a drag from another control delivers it.
    void Drop(const QString& type, const QByteArray& data, int row, Qt::KeyboardModifiers modifiers)
    {
        QMimeData mime;
        mime.setData(type, data);
        const QPoint at = RowCentre(row);
        // Both actions are offered, and the list chooses between them: Ctrl gives a copy, any
        // other modifier a move. The EXPECT below checks that choice.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, modifiers);
        QApplication::sendEvent(List->viewport(), &enter);
        // A failed ASSERT returns from this helper only. The refused drop is then never sent, and
        // the calling test goes on with the failure recorded.
        ASSERT_TRUE(enter.isAccepted());
        EXPECT_EQ(enter.dropAction(), modifiers & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction);
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, modifiers);
        QApplication::sendEvent(List->viewport(), &drop);
    }

    TTestHome Home;
    TFakeServices Services;
    std::unique_ptr<TfrmMain> Window;
    QListView* List = nullptr;
};

}  // namespace

TEST_F(PageThumbnailsTest, TheListInTheConceptDockHasARowPerPage)
{
    auto* dock = Find<QDockWidget>(*Window, frames::dockpanelLeft1);
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->isAncestorOf(List));
    // A new document starts with a single page named "Page 1", so the list starts with one row.
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(List->model()->data(List->model()->index(0, 0)).toString(), QStringLiteral("Page 1"));
    EXPECT_TRUE(List->uniformItemSizes());
}

TEST_F(PageThumbnailsTest, PagesAreAddedByButtonKeyAndPopUpAndStepped)
{
    Click(ctl::AdvGBtnNew);
    EXPECT_EQ(Rows(), 2);
    List->setFocus();
    QTest::keyClick(List, Qt::Key_Insert);
    EXPECT_EQ(Rows(), 3);
    // The pop-up menu shows at a right click and holds the page commands.
    QTest::mouseClick(List->viewport(), Qt::RightButton, {}, RowCentre(0));
    auto* popup = Find<QMenu>(*Window, ctl::popupPages);
    ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }));
    popup->hide();
    ASSERT_GE(popup->actions().size(), 2);
    // The action is picked by its position, so the text is checked afterwards; if the menu order
    // changes, that check names the wrong entry.
    popup->actions().at(1)->trigger();  // "Add New Canvas At Current Location"
    EXPECT_EQ(Rows(), 4);
    EXPECT_EQ(popup->actions().at(1)->text(), QStringLiteral("Add New Canvas At Current Location"));

    // With four pages, the click makes page 2 current. Next then moves to 3, and two Previous
    // clicks move to 1.
    ClickRow(2);
    EXPECT_EQ(Document().CurrentPageIndex(), 2);
    Click(ctl::AdvGBtnNext);
    EXPECT_EQ(Document().CurrentPageIndex(), 3);
    Click(ctl::AdvGBtnPrevious);
    Click(ctl::AdvGBtnPrevious);
    EXPECT_EQ(Document().CurrentPageIndex(), 1);
    EXPECT_EQ(List->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(List->selectionModel()->selectedRows().front().row(), 1) << "the list shows the current page";
}

TEST_F(PageThumbnailsTest, F2RenamesInTheListAndRenameAsksForTheName)
{
    Click(ctl::AdvGBtnNew);
    ClickRow(1);
    List->setFocus();
    QTest::keyClick(List, Qt::Key_F2);
    auto* editor = List->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "F2 opens the name for editing";
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("Logo B"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor hands in its text once control is back in the event loop.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Document().GetPage(1)->GetName() == "Logo B"; }));

    // The scripted answer becomes the new name. The recorded query reads title, prompt and the
    // current name as its default, joined by '|'.
    Services.InputAnswer = "Logo Final";
    Click(ctl::AdvGlowButton14);
    EXPECT_EQ(Services.InputQueries, std::vector<std::string>{"Page name|Enter Page name|Logo B"});
    EXPECT_EQ(List->model()->data(List->model()->index(1, 0)).toString(), QStringLiteral("Logo Final"));
}

TEST_F(PageThumbnailsTest, CtrlClickAndDeleteAskOnceAndLeaveTheOthers)
{
    for (int i = 0; i < 3; ++i) Click(ctl::AdvGBtnNew);
    NamePages("ABCD");
    ClickRow(0);
    // Ctrl-click adds row 2 to the selection of row 0. Delete then asks once for both pages and
    // removes A and C, leaving B and D.
    ClickRow(2, Qt::ControlModifier);
    Services.ExpectedPrompts.push_back({"Do you really want to delete 2 pages?", mtConfirmation, mrYes});
    List->setFocus();
    QTest::keyClick(List, Qt::Key_Delete);
    EXPECT_EQ(Names(), "B,D,");
    EXPECT_EQ(Rows(), 2);

    ClickRow(0);
    // Both remaining pages are selected. Deleting every page is refused with an information
    // message, and the names stay as they were.
    ClickRow(1, Qt::ControlModifier);
    Services.ExpectedPrompts.push_back({std::string(kCannotDeletePagesText), mtInformation, mrOk});
    Click(ctl::AdvGBtnDelete);
    EXPECT_EQ(Names(), "B,D,");
}

TEST_F(PageThumbnailsTest, ThumbnailsDroppedOnAnotherMoveOrWithCtrlCopy)
{
    for (int i = 0; i < 3; ++i) Click(ctl::AdvGBtnNew);
    NamePages("ABCD");
    // The drag is started through the command, as a drag out of the list would start it; the
    // payload "0" names the source row.
    lvThumbsStartDrag(Window->Context(), 0);
    Drop(QStringLiteral("application/x-sigilcraft-page"), "0", 2, Qt::ControlModifier);
    // The copy of A lands after the target row C, so A,B,C,D becomes A,B,C,A,D. The move then
    // takes A out of row 0 and puts it after C: B,C,A,A,D, with the moved page selected at row 2.
    EXPECT_EQ(Names(), "A,B,C,A,D,");
    EXPECT_EQ(Rows(), 5);

    lvThumbsStartDrag(Window->Context(), 0);
    Drop(QStringLiteral("application/x-sigilcraft-page"), "0", 2, {});
    EXPECT_EQ(Names(), "B,C,A,A,D,");
    EXPECT_EQ(List->selectionModel()->selectedRows().front().row(), 2);
}

TEST_F(PageThumbnailsTest, ShapesDroppedOnAnotherPageMoveThere)
{
    Click(ctl::AdvGBtnNew);
    Document().SetCurrentPageIndex(0);
    Document().AddShape(std::make_unique<TdtpRectangleShape>());
    Document().GetShape(0)->SetSelected(true);
    const std::string xml = Document().GetSelectionXml();
    // The selection's XML, in the document's shape mime type, is dropped on row 1. The shape
    // leaves page 0 for page 1, and page 1 becomes current.
    Drop(QString::fromLatin1(TdtpDocument::kShapesMimeType), QByteArray::fromStdString(xml), 1, {});
    EXPECT_EQ(Document().CurrentPageIndex(), 1);
    EXPECT_EQ(Document().GetPage(0)->ShapeCount(), 0);
    EXPECT_EQ(Document().GetPage(1)->ShapeCount(), 1);
}

// The "?" stands for a page missing from its file only: a page made here, even while pages are not redrawn
// on every change, shows its drawn picture at once.
TEST_F(PageThumbnailsTest, APageMadeWhilePagesAreNotRedrawnShowsItsDrawnPictureNotTheQuestionMark)
{
    Document().SetAutoPageUpdate(false);
    Click(ctl::AdvGBtnNew);
    const QImage picture =
        List->model()->data(List->model()->index(1, 0), Qt::DecorationRole).value<QPixmap>().toImage();
    // Thumbnails are 80 by 60, so (40, 30) is the centre pixel.
    ASSERT_EQ(picture.size(), QSize(80, 60));
    // The placeholder is brought to the thumbnail's format so that the comparison is between
    // pixels in one format.
    EXPECT_NE(picture, ThumbnailPlaceholder(80, 60).convertToFormat(picture.format()));
    EXPECT_EQ(picture.pixelColor(40, 30), QColor(Qt::white)) << "an empty page, no question mark";
}

// Two pages of turned, shadowed and framed shapes: the first page shown again after a click on the second
// (its caches were freed on leaving it, and the second page's memory has been used and given back since)
// shows the very pixels of the same page drawn from nothing.
TEST_F(PageThumbnailsTest, APageShownAgainAfterASwitchMatchesThePageDrawnFresh)
{
    Click(ctl::AdvGBtnNew);
    for (int p = 0; p < 2; ++p) {
        TdtpPage& page = *Document().GetPage(p);
        for (int i = 0; i < 12; ++i) {
            auto shape = std::make_unique<TdtpEllipseShape>();
            // Colours differ per shape and per page; for example, i = 3 on page 1 gives RGB(81,
            // 160, 117). Shadows blur by 1 on page 0 and 2 on page 1, and only shapes with an even
            // i get a frame.
            shape->SetFillColor(RGB(30 + 17 * i, 200 - 40 * p, 90 + 9 * i));
            auto shadow = std::make_unique<TdtpShadowEffect>();
            shadow->SetBlur(1.0f + p);
            shape->AddEffect(std::move(shadow));
            if (i % 2 == 0) {
                auto frame = std::make_unique<TdtpFrameEffect>();
                frame->SetFrameWidth(0.5f);
                frame->SetFrameSpacing(1.0f);
                shape->AddEffect(std::move(frame));
            }
            // The page owns the shape once it is moved in, so a raw pointer is kept to set its
            // bounds afterwards.
            TdtpShape* raw = shape.get();
            page.AddShape(std::move(shape));
            // The twelve shapes fall in three rows of four. For example, i = 5 on page 0 gives 55,
            // 75, 35, 40 and 0, and the last argument is nonzero only when i is a multiple of 3.
            raw->SetDocBoundsAngle(10 + (i % 4) * 45.0f + p * 3, 15 + (i / 4) * 60.0f, 35 + p * 4, 40,
                                   i % 3 == 0 ? 25.0f + i : 0);
        }
    }
    TDocumentView& view = *Window->DocumentFrame()->View();
    ClickRow(0);
    const QImage first = view.PagePixels();
    ClickRow(1);
    ASSERT_EQ(Document().CurrentPageIndex(), 1);
    const QImage second = view.PagePixels();
    ClickRow(0);
    ASSERT_EQ(Document().CurrentPageIndex(), 0);
    const QImage again = view.PagePixels();

    // Freeing the current page's caches and invalidating the view make the next picture one drawn
    // from nothing.
    Document().CurrentPage()->FreeRenderCaches();
    view.InvalidateAll();
    const QImage fresh = view.PagePixels();
    ASSERT_FALSE(fresh.isNull());
    // The two pages must differ, or the equality checks below could pass with any page shown.
    EXPECT_NE(second, fresh) << "the two pages differ";
    EXPECT_EQ(first, fresh);
    EXPECT_EQ(again, fresh);
}
