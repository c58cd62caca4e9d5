/*
 * Checks the document model without any window: pages, shapes, the update lock that holds events
 * back, modified flags and the arrange commands. The fixture owns one TdtpDocument per test and
 * logs its callbacks as strings, so expected event order can be compared whole.
 * FivePageDocumentTest adds five pages named P1 to P5 and clears Modified, so the page operations
 * can be checked by name order and current page. Table-driven cases make a fresh document for each
 * row, so one row's changes cannot reach the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpEffectShape.h"
#include "engine/dtpPage.h"
#include "platform/Exceptions.h"
#include "tests/engine/ErrorMessage.h"

namespace {

class DocumentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitializeUnits(); }

    // Hooks three callbacks and logs each by name, writing "(nil)" for a null shape, so a test can
    // see whether ShapeChanged carried a shape. Call it after any setup whose events should not be
    // logged.
    void RecordEvents()
    {
        document.OnShapeChanged = [this](TdtpDocument*, TdtpShape* s) {
            events.push_back(s ? "ShapeChanged" : "ShapeChanged(nil)");
        };
        document.OnSelectionChanged = [this](TdtpDocument*) { events.push_back("SelectionChanged"); };
        document.OnFocusShape = [this](TdtpDocument*, TdtpShape* s) {
            events.push_back(s ? "Focus(" + s->Name() + ")" : "Focus(nil)");
        };
    }

    // Adds a named shape with the given bounds to the current page and returns a pointer to it.
    // The document owns the shape from then on.
    TdtpShape* AddBox(const std::string& name, float left, float top, float width, float height)
    {
        auto shape = std::make_unique<TdtpShape>();
        shape->SetName(name);
        shape->SetDocBounds(left, top, width, height);
        TdtpShape* added = shape.get();
        document.AddShape(std::move(shape));
        return added;
    }

    // Names of the shapes of the current page in paint order.
    std::string Order() const
    {
        std::string order;
        for (int i = 0; i < document.ShapeCount(); ++i) order += document.GetShape(i)->Name();
        return order;
    }

    // Selects every shape whose name occurs in names and deselects all others. With the one-letter
    // names used here, "ac" selects a and c.
    void SelectByName(const std::string& names)
    {
        for (int i = 0; i < document.ShapeCount(); ++i) {
            TdtpShape* s = document.GetShape(i);
            s->SetSelected(names.find(s->Name()) != std::string::npos);
        }
    }

    TdtpDocument document;
    std::vector<std::string> events;
};

TEST_F(DocumentTest, ANewDocumentHasOneUnmodifiedA4Page)
{
    EXPECT_EQ(document.PageCount(), 1);
    EXPECT_EQ(document.CurrentPageIndex(), 0);
    EXPECT_FLOAT_EQ(document.PageWidth(), 210);
    // 210 × 297 millimetres is A4.
    EXPECT_FLOAT_EQ(document.PageHeight(), 297);
    EXPECT_FALSE(document.Modified());
    EXPECT_EQ(document.UndoCount(), 0);
    EXPECT_FALSE(document.HasSelection());
}

TEST_F(DocumentTest, HeldBackEventsFireOnceAtTheOutermostEndUpdateInOrder)
{
    TdtpShape* a = AddBox("a", 0, 0, 10, 10);
    RecordEvents();
    // Three nested BeginUpdate calls, so events may fire only at the third EndUpdate.
    document.BeginUpdate();
    document.BeginUpdate();
    document.BeginUpdate();
    document.SetFocusedShape(a);
    a->SetSelected(true);
    a->SetDocLeft(5);
    a->SetDocTop(6);
    document.EndUpdate();
    document.EndUpdate();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(document.Modified());  // a held-back change marks the document at once
    document.EndUpdate();
    // The held changes come out as one ShapeChanged with no shape, ahead of the selection and
    // focus events, even though the moves happened last.
    EXPECT_EQ(events, (std::vector<std::string>{"ShapeChanged(nil)", "SelectionChanged", "Focus(a)"}));

    events.clear();
    a->SetSelected(false);
    // Outside an update, a selection change fires its event at once.
    EXPECT_EQ(events, std::vector<std::string>{"SelectionChanged"});
}

TEST_F(DocumentTest, OneEndUpdateTooManyRaisesAndLeavesTheLockUsable)
{
    document.BeginUpdate();
    document.EndUpdate();
    // The extra EndUpdate must raise with this message, leave the count at 0, and still let a
    // later Begin/End pair deliver its events.
    EXPECT_EQ(MessageOf([&] { document.EndUpdate(); }), "EndUpdate called more often than BeginUpdate");
    EXPECT_EQ(document.UpdateCount(), 0);
    RecordEvents();
    document.BeginUpdate();
    AddBox("a", 0, 0, 1, 1)->SetSelected(true);
    document.EndUpdate();
    EXPECT_EQ(events, (std::vector<std::string>{"ShapeChanged(nil)", "SelectionChanged"}));

    EXPECT_EQ(MessageOf([&] { document.EndPrinting(); }), "EndPrinting called more often than BeginPrinting");
    EXPECT_EQ(MessageOf([&] { document.EndUndo(); }), "EndUndo called more often than BeginUndo");
    TdtpShape shape;
    // The same over-ending rule holds for printing, undo and a single shape's own update lock.
    EXPECT_EQ(MessageOf([&] { shape.EndUpdate(); }), "EndUpdate called more often than BeginUpdate");
}

// Five pages named P1 to P5, with Modified cleared so each test sees only what its own steps
// change.
class FivePageDocumentTest : public DocumentTest {
protected:
    void SetUp() override
    {
        document.SetPageCount(5);
        for (int i = 0; i < 5; ++i) document.GetPage(i)->SetName("P" + std::to_string(i + 1));
        document.SetModified(false);
    }

    // Page names, each followed by a space, matching the expected strings' trailing space.
    std::string Pages() const
    {
        std::string names;
        for (int i = 0; i < document.PageCount(); ++i) names += document.GetPage(i)->Name() + " ";
        return names;
    }
};

TEST_F(FivePageDocumentTest, DeletingAnEarlierPageKeepsTheSamePageCurrent)
{
    document.SetCurrentPageIndex(3);
    TdtpPage* current = document.CurrentPage();
    // Deleting index 1 while index 3 is current moves P4 to index 2, and it must remain the same
    // page object.
    document.DeletePage(1);
    EXPECT_EQ(Pages(), "P1 P3 P4 P5 ");
    EXPECT_EQ(document.CurrentPageIndex(), 2);
    EXPECT_EQ(document.CurrentPage(), current);
    EXPECT_TRUE(document.Modified());
}

TEST_F(FivePageDocumentTest, DeletingTheCurrentPageShowsItsNeighbour)
{
    struct Case {
        int current;
        int deleted;
        const char* pages;
        const char* shown;
    };
    const Case cases[] = {
        {4, 4, "P1 P2 P3 P4 ", "P4"},  // the last page: the one before it
        {2, 2, "P1 P2 P4 P5 ", "P4"},  // a middle page: the one that took its place
        {0, 0, "P2 P3 P4 P5 ", "P2"},
        {0, 3, "P1 P2 P3 P5 ", "P1"},  // a later page: the current one stays
    };
    for (const Case& c : cases) {
        // A fresh document for each case, so earlier deletions do not change the page list.
        TdtpDocument fresh;
        fresh.SetPageCount(5);
        for (int i = 0; i < 5; ++i) fresh.GetPage(i)->SetName("P" + std::to_string(i + 1));
        fresh.SetCurrentPageIndex(c.current);
        std::vector<std::string> changed;
        // Set after setup, so only events from the deletion are logged.
        fresh.OnPageChanged = [&](TdtpDocument*, TdtpPage* p) { changed.push_back(p ? p->Name() : "nil"); };
        fresh.DeletePage(c.deleted);
        std::string pages;
        for (int i = 0; i < fresh.PageCount(); ++i) pages += fresh.GetPage(i)->Name() + " ";
        EXPECT_EQ(pages, c.pages) << "deleting " << c.deleted;
        ASSERT_NE(fresh.CurrentPage(), nullptr);
        EXPECT_EQ(fresh.CurrentPage()->Name(), c.shown) << "deleting " << c.deleted;
        // The page-changed event is checked only when the deleted page was the current one.
        if (c.current == c.deleted) {
            ASSERT_FALSE(changed.empty());
            EXPECT_EQ(changed.back(), c.shown) << "the view is told about the page it now shows";
        }
    }
}

TEST_F(FivePageDocumentTest, InsertMoveCopyAndExtractKeepOrderAndCurrentPage)
{
    document.SetCurrentPageIndex(1);
    // Inserting at index 5, equal to the page count, appends a page and makes it current.
    // Positions 7 and -1 are refused.
    document.InsertPage(5);
    EXPECT_EQ(document.PageCount(), 6);
    EXPECT_EQ(document.CurrentPageIndex(), 5);
    EXPECT_TRUE(document.Modified());
    EXPECT_EQ(MessageOf([&] { document.InsertPage(7); }), "Cannot insert a page at that position");
    EXPECT_EQ(MessageOf([&] { document.InsertPage(-1); }), "Cannot insert a page at that position");
    document.DeletePage(5);

    // The test expects the moved page, P1, to be current afterwards.
    document.MovePage(0, 3);
    EXPECT_EQ(Pages(), "P2 P3 P4 P1 P5 ");
    EXPECT_EQ(document.CurrentPage()->Name(), "P1");
    // A target past the end puts the page last.
    document.MovePage(3, 99);
    EXPECT_EQ(Pages(), "P2 P3 P4 P5 P1 ");

    document.CopyPage(1, 0);  // a copy goes before the target when it comes from after it
    EXPECT_EQ(Pages(), "P3 P2 P3 P4 P5 P1 ");
    document.DeletePage(0);
    document.CopyPage(1, 1);  // and after it otherwise
    EXPECT_EQ(Pages(), "P2 P3 P3 P4 P5 P1 ");
    // The copy, inserted at index 2 after its source, is current and is a separate page object
    // from its source.
    EXPECT_EQ(document.CurrentPageIndex(), 2);
    EXPECT_NE(document.GetPage(1), document.GetPage(2));

    document.SetCurrentPageIndex(4);
    // Extracting an earlier page keeps P5 current, and the caller owns the page returned. An index
    // out of range returns null rather than raising.
    std::unique_ptr<TdtpPage> extracted = document.ExtractPage(0);
    ASSERT_TRUE(extracted);
    EXPECT_EQ(extracted->Name(), "P2");
    EXPECT_EQ(document.CurrentPage()->Name(), "P5");
    EXPECT_EQ(document.ExtractPage(99), nullptr);
}

TEST_F(FivePageDocumentTest, InsertedPagesTakeTheDocumentDefaultSize)
{
    document.SetDefaultPageWidth(127);
    document.SetDefaultPageHeight(127);
    document.InsertPage(2);
    document.AddPage();
    EXPECT_FLOAT_EQ(document.GetPage(2)->PageWidth(), 127);
    EXPECT_FLOAT_EQ(document.GetPage(5)->PageHeight(), 127);
}

TEST_F(FivePageDocumentTest, PageCountIsLimited)
{
    EXPECT_EQ(MessageOf([&] { document.SetPageCount(kMaxPageCount + 1); }), "Invalid page count");
    EXPECT_EQ(MessageOf([&] { document.SetPageCount(-1); }), "Invalid page count");
    EXPECT_EQ(document.PageCount(), 5);
    // A count of 0 is allowed: there is then no current page, and AddShape returns -1 instead of
    // adding.
    document.SetPageCount(0);
    EXPECT_EQ(document.PageCount(), 0);
    EXPECT_EQ(document.CurrentPage(), nullptr);
    EXPECT_EQ(document.ShapeCount(), 0);
    EXPECT_EQ(document.AddShape(std::make_unique<TdtpShape>()), -1);
}

TEST_F(DocumentTest, ModifiedRisesFromAnyDepthAndClearsDownwards)
{
    TdtpShape* parent = AddBox("p", 0, 0, 10, 10);
    parent->AddShape(std::make_unique<TdtpShape>());
    TdtpShape* child = parent->GetShape(0);
    child->AddShape(std::make_unique<TdtpShape>());
    TdtpShape* grandchild = child->GetShape(0);

    document.SetModified(false);
    EXPECT_FALSE(grandchild->Modified());
    EXPECT_FALSE(document.CurrentPage()->Modified());

    // Setting the flag on the deepest shape raises it on every owner up to the document. The
    // document's SetModified(false) clears it downwards.
    grandchild->SetModified(true);
    EXPECT_TRUE(child->Modified());
    EXPECT_TRUE(parent->Modified());
    EXPECT_TRUE(document.CurrentPage()->Modified());
    EXPECT_TRUE(document.Modified());

    // A change of a nested shape (a setter ends in Changed) marks the page for a new thumbnail as well.
    document.SetModified(false);
    // Clears the thumbnail's dirty flag, so the rename below is what sets it.
    document.CurrentPage()->SetThumbnail(nullptr);
    EXPECT_FALSE(document.CurrentPage()->ThumbnailDirty());
    grandchild->SetName("renamed");
    EXPECT_TRUE(document.Modified());
    EXPECT_TRUE(document.CurrentPage()->ThumbnailDirty());
}

TEST_F(DocumentTest, AlignmentsUseTheSelectedShapesOnly)
{
    // Page 210 x 297; "a" lies partly off the left edge, "b" wholly right of the page, "c" wholly above it.
    struct Case {
        void (TdtpDocument::*align)();
        float a, b, c;  // expected bounds on the aligned side
        bool horizontal;
    };
    // Left takes the smallest left, -5 from a. Right takes the largest right, 250 + 20 = 270 from
    // b. Top takes the smallest top, -40 from c. Bottom takes the largest bottom, 120 from both a
    // (100 + 20) and b (50 + 70). Each expected value comes from the selected shapes only. The
    // unselected shape at -100 would win left and top if it were counted.
    const Case cases[] = {
        {&TdtpDocument::AlignLeft, -5, -5, -5, true},
        {&TdtpDocument::AlignRight, 270, 270, 270, true},
        {&TdtpDocument::AlignTop, -40, -40, -40, false},
        {&TdtpDocument::AlignBottom, 120, 120, 120, false},
    };
    for (const Case& c : cases) {
        TdtpDocument doc;
        auto add = [&](float l, float t, float w, float h) {
            auto s = std::make_unique<TdtpShape>();
            s->SetDocBounds(l, t, w, h);
            s->SetSelected(true);
            TdtpShape* p = s.get();
            doc.AddShape(std::move(s));
            return p;
        };
        TdtpShape* a = add(-5, 100, 30, 20);
        TdtpShape* b = add(250, 50, 20, 70);
        TdtpShape* cc = add(40, -40, 10, 10);
        // AddShape returns the new shape's index, which GetShape uses here.
        auto* unselected = doc.GetShape(doc.AddShape(std::make_unique<TdtpShape>()));
        unselected->SetDocBounds(-100, -100, 1, 1);
        (doc.*c.align)();
        auto side = [&](TdtpShape* s) {
            if (c.horizontal)
                return c.align == &TdtpDocument::AlignLeft ? s->GetBoundsLeft() : s->GetBoundsRight();
            return c.align == &TdtpDocument::AlignTop ? s->GetBoundsTop() : s->GetBoundsBottom();
        };
        EXPECT_FLOAT_EQ(side(a), c.a);
        EXPECT_FLOAT_EQ(side(b), c.b);
        EXPECT_FLOAT_EQ(side(cc), c.c);
        EXPECT_FLOAT_EQ(unselected->DocLeft(), -100);
    }
}

TEST_F(DocumentTest, CentringAlignsOnTheMiddleOfTheSelection)
{
    TdtpShape* a = AddBox("a", 250, 0, 20, 10);   // wholly right of the page
    TdtpShape* b = AddBox("b", 200, 30, 10, 30);  // partly off the page
    SelectByName("ab");
    document.AlignVerticalCenters();
    EXPECT_FLOAT_EQ(a->DocLeft(), 225);  // (200 + 270) / 2 - 10
    // (200 + 270) / 2 − 5 = 230, for b's width of 10.
    EXPECT_FLOAT_EQ(b->DocLeft(), 230);
    document.AlignHorizontalCenters();
    EXPECT_FLOAT_EQ(a->DocTop(), 25);  // (0 + 60) / 2 - 5
    // The tops span 0 to 60 with middle 30, so b, 30 high, gets 30 − 15 = 15.
    EXPECT_FLOAT_EQ(b->DocTop(), 15);
}

TEST_F(DocumentTest, SpacingLinesShapesUpOneMillimetreApart)
{
    TdtpShape* a = AddBox("a", 20, 10, 10, 10);
    TdtpShape* b = AddBox("b", 90, 50, 10, 30);
    TdtpShape* c = AddBox("c", 5, 0, 10, 4);
    SelectByName("abc");
    // a stays at 20 and ends at 30, so b starts at 31 and ends at 41, and c starts at 42. a's
    // middle is 15, so b, 30 high, gets top 0, and c, 4 high, gets top 13.
    document.SpaceHorizontally();
    EXPECT_FLOAT_EQ(a->DocLeft(), 20);
    EXPECT_FLOAT_EQ(b->DocLeft(), 31);
    EXPECT_FLOAT_EQ(c->DocLeft(), 42);
    // All centred vertically on the first shape's middle.
    EXPECT_FLOAT_EQ(a->DocTop(), 10);
    EXPECT_FLOAT_EQ(b->DocTop(), 0);
    EXPECT_FLOAT_EQ(c->DocTop(), 13);

    // a ends at 20, so b starts at 21 and, 30 high, ends at 51, and c starts at 52. Horizontal
    // centring on a's middle, 25, gives b, 10 wide, left 20.
    document.SpaceVertically();
    EXPECT_FLOAT_EQ(a->DocTop(), 10);
    EXPECT_FLOAT_EQ(b->DocTop(), 21);
    EXPECT_FLOAT_EQ(c->DocTop(), 52);
    EXPECT_FLOAT_EQ(b->DocLeft(), 20);
}

TEST_F(DocumentTest, ZOrderMovesKeepTheOrderOfInterleavedSelections)
{
    struct Case {
        void (TdtpDocument::*move)();
        const char* selected;
        const char* order;
    };
    // Each selected shape moves one step past its unselected neighbour, and selected shapes keep
    // their relative order. For example, BringForward with a, c and d selected turns abcde into
    // baecd. Shapes already at the end they move towards stay where they are.
    const Case cases[] = {
        {&TdtpDocument::BringToFront, "bd", "acebd"},  {&TdtpDocument::SendToBack, "bd", "bdace"},
        {&TdtpDocument::BringForward, "bd", "acbed"},  {&TdtpDocument::SendBackward, "bd", "badce"},
        {&TdtpDocument::BringForward, "de", "abcde"},  {&TdtpDocument::SendBackward, "ab", "abcde"},
        {&TdtpDocument::BringForward, "acd", "baecd"}, {&TdtpDocument::SendBackward, "ace", "acbed"},
    };
    for (const Case& c : cases) {
        TdtpDocument doc;
        for (const char* n : {"a", "b", "c", "d", "e"}) {
            auto s = std::make_unique<TdtpShape>();
            s->SetName(n);
            doc.AddShape(std::move(s));
        }
        for (int i = 0; i < doc.ShapeCount(); ++i)
            doc.GetShape(i)->SetSelected(std::string(c.selected).find(doc.GetShape(i)->Name()) !=
                                         std::string::npos);
        (doc.*c.move)();
        std::string order;
        for (int i = 0; i < doc.ShapeCount(); ++i) order += doc.GetShape(i)->Name();
        EXPECT_EQ(order, c.order) << "selected " << c.selected;
    }
}

TEST_F(DocumentTest, GroupThenUngroupGivesTheShapesBackInPlace)
{
    TdtpShape* a = AddBox("a", 10, 20, 30, 40);
    AddBox("b", 0, 0, 5, 5);
    TdtpShape* c = AddBox("c", 50, 5, 10, 10);
    SelectByName("ac");
    document.GroupSelection();

    ASSERT_EQ(document.ShapeCount(), 2);
    auto* group = dynamic_cast<TdtpGroupShape*>(document.GetShape(0));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(document.GetShape(1)->Name(), "b");
    EXPECT_EQ(document.GetFocusedShape(), group);
    EXPECT_TRUE(group->Selected());
    EXPECT_EQ(group->ShapeCount(), 2);
    EXPECT_EQ(group->GetShape(0), a);
    EXPECT_EQ(group->GetShape(1), c);
    // The group's bounds enclose a (10..40 × 20..60) and c (50..60 × 5..15): left 10, top 5, width
    // 50, height 55.
    EXPECT_FLOAT_EQ(group->DocLeft(), 10);
    EXPECT_FLOAT_EQ(group->DocTop(), 5);
    EXPECT_FLOAT_EQ(group->DocWidth(), 50);
    EXPECT_FLOAT_EQ(group->DocHeight(), 55);
    EXPECT_FALSE(a->AllowSelect());

    // Moves the group by (100, 100), so a ends at (110, 120) and c at (150, 105).
    group->MoveTo(110, 105);
    document.UngroupSelection();
    // The ungrouped shapes take the group's place at the front of the order, ahead of b.
    EXPECT_EQ(Order(), "acb");
    EXPECT_FLOAT_EQ(a->DocLeft(), 110);
    EXPECT_FLOAT_EQ(a->DocTop(), 120);
    EXPECT_FLOAT_EQ(c->DocLeft(), 150);
    EXPECT_FLOAT_EQ(c->DocTop(), 105);
    EXPECT_TRUE(a->Selected());
    EXPECT_TRUE(a->AllowSelect());
    EXPECT_EQ(a->Parent(), document.CurrentPage());
    EXPECT_EQ(document.GetFocusedShape(), nullptr);
}

TEST_F(DocumentTest, UngroupingARotatedGroupAddsTheAngles)
{
    TdtpShape* a = AddBox("a", 10, 10, 20, 10);
    a->SetDocAngle(10);
    SelectByName("a");
    document.GroupSelection();
    TdtpShape* group = document.GetShape(0);
    const TFloatPoint corner = group->ShapeToDoc({a->DocLeft(), a->DocTop()});
    group->RotateAroundCenter(30);
    const TFloatPoint rotated = group->ShapeToDoc({a->DocLeft(), a->DocTop()});
    document.UngroupSelection();
    // The group's 30 degrees are added to a's own 10 degrees, and a's corner lands where the
    // rotated group had put it.
    EXPECT_NEAR(a->DocAngle(), 40, 1e-3);
    EXPECT_NEAR(a->DocLeft(), rotated.X, 1e-3);
    EXPECT_NEAR(a->DocTop(), rotated.Y, 1e-3);
    EXPECT_NE(rotated.X, corner.X);
}

TEST_F(DocumentTest, ArrangingRefusesWhileALongOperationRuns)
{
    AddBox("a", 0, 0, 1, 1)->SetSelected(true);
    document.BeginWorking();
    // While a long operation runs, arranging, grouping and deleting must each raise. After
    // EndWorking the same delete succeeds.
    EXPECT_EQ(MessageOf([&] { document.AlignLeft(); }), "Threading error (working already)");
    EXPECT_EQ(MessageOf([&] { document.GroupSelection(); }), "Threading error (working already)");
    EXPECT_EQ(MessageOf([&] { document.DeleteSelection(); }), "Threading error (working already)");
    document.EndWorking();
    document.DeleteSelection();
    EXPECT_EQ(document.ShapeCount(), 0);
}

TEST_F(DocumentTest, DeletingTheFocusedShapeDropsTheFocus)
{
    TdtpShape* a = AddBox("a", 0, 0, 1, 1);
    AddBox("b", 0, 0, 1, 1);
    document.ToggleShapeSelection(a);
    EXPECT_EQ(document.GetFocusedShape(), a);
    std::vector<TdtpShape*> destroyed;
    document.OnShapeDestroy = [&](TdtpDocument*, TdtpShape* s) { destroyed.push_back(s); };
    document.DeleteSelection();
    // Only the deleted shape is reported destroyed, and the focus that ToggleShapeSelection gave
    // it is dropped.
    EXPECT_EQ(destroyed, std::vector<TdtpShape*>{a});
    EXPECT_EQ(document.GetFocusedShape(), nullptr);
    EXPECT_EQ(Order(), "b");
}

}  // namespace

namespace {

TEST_F(DocumentTest, ClearResetsTheFiledSettingsAndNewDocumentStartsOver)
{
    document.SetDefaultPageWidth(127);
    document.SetDefaultGridSize(2);
    document.SetShowMargins(false);
    document.SetThumbnailWidth(120);
    document.SetStepAngle(15);
    document.SetMode(vmZoom);
    document.SetPageCount(3);
    std::vector<std::string> destroyed;
    document.OnShapeDestroy = [&](TdtpDocument*, TdtpShape* s) { destroyed.push_back(s->GetName()); };

    document.Clear();
    // Pages are reported through the shape-destroy event, under their default names.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"Page 1", "Page 2", "Page 3"}));
    EXPECT_EQ(document.PageCount(), 0);
    EXPECT_EQ(document.CurrentPageIndex(), -1);
    EXPECT_TRUE(document.Modified());
    EXPECT_FLOAT_EQ(document.DefaultPageWidth(), 210);
    EXPECT_FLOAT_EQ(document.DefaultGridSize(), 5);
    EXPECT_TRUE(document.ShowMargins());
    EXPECT_EQ(document.ThumbnailWidth(), 80);
    EXPECT_FLOAT_EQ(document.StepAngle(), 0);
    // Clear resets filed settings to their defaults (210, 5, margins shown, 80, 0) but keeps the
    // view mode.
    EXPECT_EQ(document.Mode(), vmZoom);  // not a filed setting

    std::vector<std::string> pages;
    document.OnPageChanged = [&](TdtpDocument*, TdtpPage* p) { pages.push_back(p ? p->GetName() : "nil"); };
    document.NewDocument();
    EXPECT_EQ(document.PageCount(), 1);
    EXPECT_EQ(document.CurrentPageIndex(), 0);
    EXPECT_FALSE(document.Modified());
    ASSERT_FALSE(pages.empty());
    // After NewDocument there is one page, the document is unmodified, and the last page-changed
    // event carries no page.
    EXPECT_EQ(pages.back(), "nil");
}

}  // namespace
