// Hiding, locking, renaming and reordering the shapes of a page are each one undo step that gives the page
// back exactly as it was, and redo repeats them.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/dtpShape.h"
#include "platform/XmlHelper.h"

namespace {

std::string PageXml(const TdtpDocument& document)
{
    pugi::xml_document xmlDocument;
    document.CurrentPage()->SaveToXml(xmlDocument.append_child("Page"));
    return xml::SaveDocument(xmlDocument);
}

class LayerUndoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitializeUnits(); }

    // Four named boxes, bottom to top "A" to "D"; the second and the fourth selected; the insertions
    // forgotten.
    void SetUp() override
    {
        document = std::make_unique<TdtpDocument>();
        messages.clear();
        document->OnShowMessage = [this](TdtpDocument*, const std::string& text) {
            messages.push_back(text);
        };
        for (int i = 0; i < 4; ++i) {
            auto shape = std::make_unique<TdtpShape>();
            shape->SetDocBounds(static_cast<float>(10 * i), 0, 10, 10);
            shape->SetName(std::string(1, static_cast<char>('A' + i)));
            document->AddShape(std::move(shape));
        }
        document->GetShape(1)->SetSelected(true);
        document->GetShape(3)->SetSelected(true);
        document->ClearUndo();
    }

    std::string Order() const
    {
        std::string names;
        for (int i = 0; i < document->ShapeCount(); ++i) names += document->GetShape(i)->GetName();
        return names;
    }

    std::unique_ptr<TdtpDocument> document;
    std::vector<std::string> messages;
};

struct TLayerAction {
    const char* Name;
    std::function<void(TdtpDocument&)> Run;
    const char* OrderAfter;
};

TEST_F(LayerUndoTest, EachActionIsOneUndoThatRestoresThePageAndRedoRepeatsIt)
{
    const TLayerAction actions[] = {
        {"hide", [](TdtpDocument& d) { d.GetShape(1)->SetVisible(false); }, "ABCD"},
        {"lock", [](TdtpDocument& d) { d.GetShape(2)->SetAllowSelect(false); }, "ABCD"},
        {"rename", [](TdtpDocument& d) { d.GetShape(0)->SetName("\xCE\xA9\xCE\xBB"); },
         "\xCE\xA9\xCE\xBB"
         "BCD"},
        {"bring forward", [](TdtpDocument& d) { d.BringForward(); }, "ACBD"},
        {"send backward", [](TdtpDocument& d) { d.SendBackward(); }, "BADC"},
        {"bring to front", [](TdtpDocument& d) { d.BringToFront(); }, "ACBD"},
        {"send to back", [](TdtpDocument& d) { d.SendToBack(); }, "BDAC"},
    };
    for (const TLayerAction& action : actions) {
        SCOPED_TRACE(action.Name);
        SetUp();
        const std::string before = PageXml(*document);
        action.Run(*document);
        const std::string after = PageXml(*document);
        ASSERT_NE(after, before);
        EXPECT_EQ(Order(), action.OrderAfter);
        EXPECT_GT(document->UndoCount(), 0);

        document->Undo();
        EXPECT_EQ(document->UndoCount(), 0) << "the action was more than one undo step";
        EXPECT_EQ(PageXml(*document), before);
        EXPECT_EQ(Order(), "ABCD");

        document->Redo();
        EXPECT_EQ(PageXml(*document), after);
        EXPECT_EQ(document->RedoCount(), 0);
        EXPECT_TRUE(messages.empty());
    }
}

// Two equal exchanges in a row cancel each other; undo must not mistake the second for a repeat of the first
// and drop it, or the page would come back in the wrong order.
TEST_F(LayerUndoTest, AReorderThatSwapsTheSamePairTwiceUndoesToTheStart)
{
    document->BeginUndo();
    document->ExchangeShapes(0, 1);
    document->ExchangeShapes(0, 1);
    document->ExchangeShapes(2, 3);
    document->EndUndo();
    ASSERT_EQ(Order(), "ABDC");
    document->Undo();
    EXPECT_EQ(Order(), "ABCD");
    EXPECT_EQ(document->UndoCount(), 0);
}

TEST_F(LayerUndoTest, UndoOfHidingShowsTheShapeButLeavesItUnselected)
{
    TdtpShape* shape = document->GetShape(3);
    shape->SetVisible(false);
    EXPECT_FALSE(shape->Selected());
    document->Undo();
    EXPECT_TRUE(shape->Visible());
    EXPECT_FALSE(shape->Selected());
}

// A lock is saved with the shape, so locking counts as a change to save, as hiding and renaming do.
TEST_F(LayerUndoTest, HidingLockingAndRenamingMarkTheDocumentModified)
{
    const std::function<void(TdtpShape&)> changes[] = {
        [](TdtpShape& s) { s.SetVisible(false); },
        [](TdtpShape& s) { s.SetAllowSelect(false); },
        [](TdtpShape& s) { s.SetName("Z"); },
    };
    for (const auto& change : changes) {
        document->SetModified(false);
        change(*document->GetShape(0));
        EXPECT_TRUE(document->Modified());
    }
}

TEST_F(LayerUndoTest, LockingUnlockingAndRenamingMarkNothingWhenTheValueStays)
{
    document->GetShape(0)->SetName("A");
    document->GetShape(0)->SetVisible(true);
    document->GetShape(0)->SetAllowSelect(true);
    EXPECT_EQ(document->UndoCount(), 0);
}

}  // namespace
