// Deleting a page is one undo step that brings the page back with its shapes, and the steps before it stay
// undoable; a step that cannot be undone cuts the history behind it instead of failing at every later Undo.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpCommand.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpPolygonShape.h"

namespace {

std::string Xml(const TdtpShape& shape)
{
    pugi::xml_document xml;
    shape.SaveToXml(xml.append_child("Shape"));
    std::ostringstream text;
    xml.save(text);
    return text.str();
}

class PageUndoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitializeUnits(); }
    void SetUp() override
    {
        document.OnShowMessage = [this](TdtpDocument*, const std::string& text) { messages.push_back(text); };
        document.NewDocument();
        document.ClearUndo();
    }
    // A shape placed on the current page and then moved: two steps of its own.
    TdtpShape* Place(std::unique_ptr<TdtpShape> shape, float left)
    {
        TdtpShape* placed = shape.get();
        document.AddShape(std::move(shape));
        placed->SetDocBounds(left, 10, 30, 20);
        placed->SetDocLeft(left + 5);
        return placed;
    }

    TdtpDocument document;
    std::vector<std::string> messages;
};

}  // namespace

TEST_F(PageUndoTest, DeletingAPageIsOneStepThatUndoBringsBackAndRedoTakesAgain)
{
    for (const bool withShape : {true, false}) {
        SCOPED_TRACE(withShape ? "a page with a star" : "an empty page");
        document.NewDocument();
        document.ClearUndo();
        Place(std::make_unique<TdtpRectangleShape>(), 10);
        document.SetCurrentPageIndex(document.AddPage());
        if (withShape) Place(std::make_unique<TdtpStarShape>(), 40);
        document.GetPage(1)->SetName("Second");
        const std::string second = Xml(*document.GetPage(1));
        const int before = document.UndoCount();

        document.DeletePage(1);
        ASSERT_EQ(document.PageCount(), 1);
        EXPECT_EQ(document.UndoCount(), before + 1);

        document.Undo();
        ASSERT_EQ(document.PageCount(), 2);
        EXPECT_EQ(Xml(*document.GetPage(1)), second);
        EXPECT_EQ(document.CurrentPageIndex(), 1);
        EXPECT_EQ(document.UndoCount(), before);

        // Every step before the deletion still goes back, down to the empty first page alone.
        while (document.UndoCount() > 0) document.Undo();
        ASSERT_EQ(document.PageCount(), 1);
        EXPECT_EQ(document.GetPage(0)->ShapeCount(), 0);

        while (document.RedoCount() > 0) document.Redo();
        EXPECT_EQ(document.PageCount(), 1);
        EXPECT_EQ(document.GetPage(0)->ShapeCount(), 1);
        document.Undo();
        ASSERT_EQ(document.PageCount(), 2);
        EXPECT_EQ(Xml(*document.GetPage(1)), second);
        EXPECT_TRUE(messages.empty()) << messages.front();
    }
}

TEST_F(PageUndoTest, TwoPagesDeletedInOneGroupComeBackInTheirPlaces)
{
    for (int i = 0; i < 3; ++i) document.AddPage();
    for (int i = 0; i < 4; ++i) document.GetPage(i)->SetName(std::string(1, static_cast<char>('A' + i)));
    document.ClearUndo();
    document.BeginUndo();
    document.DeletePage(3);
    document.DeletePage(1);
    document.EndUndo();
    ASSERT_EQ(document.PageCount(), 2);
    document.Undo();
    ASSERT_EQ(document.PageCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(document.GetPage(i)->GetName(), std::string(1, static_cast<char>('A' + i)));
    EXPECT_EQ(document.UndoCount(), 0);
}

TEST_F(PageUndoTest, AStepThatCannotBeUndoneCutsTheHistoryBehindItOnce)
{
    TdtpShape* shape = Place(std::make_unique<TdtpRectangleShape>(), 10);
    shape->SetDocTop(30);
    ASSERT_GE(document.UndoCount(), 2);
    // A record whose shape no longer exists anywhere.
    document.AddUndoCommand(TdtpCommand::Create(ckProperty, 987654, "DocLeft", "1"));
    document.Undo();
    EXPECT_EQ(messages, std::vector<std::string>{"Unable to execute Undo"});
    EXPECT_EQ(document.UndoCount(), 0);
    EXPECT_EQ(document.UndoSize(), 0U);
    document.Undo();
    EXPECT_EQ(messages.size(), 1U);
    EXPECT_FLOAT_EQ(shape->DocTop(), 30);
}

TEST_F(PageUndoTest, AChosenPageColourIsOneStepThatUndoTakesBackWholeAndRedoGivesAgain)
{
    for (const bool ownSettings : {false, true}) {
        SCOPED_TRACE(ownSettings ? "a page with its own settings" : "a page that shows the defaults");
        document.NewDocument();
        TdtpPage& page = *document.CurrentPage();
        if (ownSettings) page.SetIsDefaultPage(false);
        document.ClearUndo();
        const std::string before = Xml(page);

        page.ChoosePageColor(MakeTColor(0xCC6633));
        const std::string chosen = Xml(page);
        ASSERT_NE(chosen, before);
        document.Undo();
        EXPECT_EQ(Xml(page), before);
        EXPECT_EQ(document.UndoCount(), 0) << "more than one step";
        document.Redo();
        EXPECT_EQ(Xml(page), chosen);
        EXPECT_EQ(page.PageColor(), MakeTColor(0xCC6633));
        EXPECT_EQ(document.RedoCount(), 0) << "more than one step";
        document.Undo();
        EXPECT_EQ(Xml(page), before);
    }
    EXPECT_TRUE(messages.empty());
}

// Adding a page is one step as deleting one is: Undo takes the page away and Redo brings it back with the
// steps after it. A page moved is the same page: Undo after a move leaves every page there.
TEST_F(PageUndoTest, AddingInsertingOrCopyingAPageIsOneStepAndAMoveIsNone)
{
    document.GetPage(0)->SetName("First");
    document.ClearUndo();
    const auto names = [this] {
        std::string text;
        for (int i = 0; i < document.PageCount(); ++i) text += document.GetPage(i)->GetName() + ";";
        return text;
    };
    document.SetCurrentPageIndex(document.AddPage());
    Place(std::make_unique<TdtpStarShape>(), 40);
    document.InsertPage(0);
    document.CopyPage(2, 0);
    ASSERT_EQ(document.PageCount(), 4);
    const std::string four = names();
    const std::string second = Xml(*document.GetPage(3));

    document.Undo();
    EXPECT_EQ(document.PageCount(), 3) << "the copy";
    document.Undo();
    EXPECT_EQ(document.PageCount(), 2) << "the inserted page";
    while (document.UndoCount() > 0) document.Undo();
    EXPECT_EQ(names(), "First;");
    EXPECT_EQ(document.CurrentPageIndex(), 0);

    while (document.RedoCount() > 0) document.Redo();
    EXPECT_EQ(names(), four);
    EXPECT_EQ(Xml(*document.GetPage(3)), second);

    document.ClearUndo();
    document.MovePage(3, 0);
    EXPECT_EQ(document.UndoCount(), 0);
    EXPECT_EQ(document.PageCount(), 4);
    EXPECT_TRUE(messages.empty()) << messages.front();
}
