/*
 * Checks the document's undo and redo history. This covers recording by property setters, grouping
 * with BeginUndo and EndUndo, merging repeated records, the size limit, and bringing back deleted
 * shapes with their Ids and archive streams. It also tests the text conversions that records rely
 * on. The suite registers two test shape classes once, so that deleted shapes of those classes can
 * be recreated by name. Each test routes OnShowMessage into messages, which stays empty when every
 * record found its target. AddBox clears the history after inserting, so that only what a test
 * does afterwards is counted.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpCommand.h"
#include "engine/dtpDocument.h"
#include "engine/dtpEffectShape.h"
#include "engine/dtpPage.h"
#include "engine/dtpShape.h"
#include "engine/resources/kxStorage.h"
#include "platform/Exceptions.h"
#include "platform/XmlHelper.h"
#include "tests/engine/ErrorMessage.h"

namespace {

// A shape with a text property of its own, undoable the way subclasses make theirs.
class TCaptionShape : public TdtpShape {
public:
    static const char* StaticClassName() { return "TCaptionShapeForTest"; }
    const char* ClassName() const override { return StaticClassName(); }

    const std::string& Caption() const { return FCaption; }
    // An equal value returns before anything is recorded or Changed is called. Otherwise the old
    // caption is recorded before it is overwritten, so undo puts it back.
    void SetCaption(const std::string& value)
    {
        if (value == FCaption) return;
        // The record is stored under the same name that SetPropertyByName accepts, which is how
        // replaying it reaches SetCaption.
        RecordUndo(0, "Caption", FCaption);
        FCaption = value;
        Changed();
    }
    void SetPropertyByName(const std::string& name, const std::string& value) override
    {
        // The base call still runs afterwards; the "Unknown" case in the property test shows that
        // the base leaves names it does not know alone.
        if (name == "Caption") SetCaption(value);
        TdtpShape::SetPropertyByName(name, value);
    }

private:
    std::string FCaption;
};

// A shape whose picture lies in an archive stream of the document, as archive-stored resources do.
class TStreamShape : public TdtpShape {
public:
    static const char* StaticClassName() { return "TStreamShapeForTest"; }
    const char* ClassName() const override { return StaticClassName(); }

    std::string StreamName;
    void CollectArchiveNames(std::vector<std::string>& list) const override
    {
        // An empty StreamName means the shape has no stream. The shape's own name is listed before
        // the ones the base collects.
        if (!StreamName.empty()) list.push_back(StreamName);
        TdtpShape::CollectArchiveNames(list);
    }
    void SaveToXml(pugi::xml_node node) const override
    {
        TdtpShape::SaveToXml(node);
        xml::WriteString(node, "ArchiveName", StreamName, "");
    }
    void LoadFromXml(pugi::xml_node node) override
    {
        TdtpShape::LoadFromXml(node);
        // When the element is missing, the name reads as empty.
        StreamName = xml::ReadString(node, "ArchiveName", "");
    }
};

class UndoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        InitializeUnits();
        RegisterShapeClass<TCaptionShape>();
        RegisterShapeClass<TStreamShape>();
    }

    void SetUp() override
    {
        document.OnShowMessage = [this](TdtpDocument*, const std::string& text) { messages.push_back(text); };
    }

    // A shape on the current page, its insertion forgotten so that only what a test does is recorded.
    template <class T = TdtpShape>
    T* AddBox(float left, float top, float width, float height)
    {
        auto shape = std::make_unique<T>();
        shape->SetDocBounds(left, top, width, height);
        T* added = shape.get();
        document.AddShape(std::move(shape));
        // Clearing here keeps the insertion itself out of the history.
        document.ClearUndo();
        return added;
    }

    void UndoAll()
    {
        while (document.UndoCount() > 0) document.Undo();
    }

    void RedoAll()
    {
        while (document.RedoCount() > 0) document.Redo();
    }

    TdtpDocument document;
    std::vector<std::string> messages;
};

TEST_F(UndoTest, TwoChangesOfOnePropertyUndoOneAtATimeAndRedo)
{
    TdtpShape* box = AddBox(0, 0, 10, 10);
    box->SetMasterAlpha(200);
    box->SetMasterAlpha(100);
    // There is one record per setter call, because the two values differ.
    ASSERT_EQ(document.UndoCount(), 2);

    document.Undo();
    EXPECT_EQ(box->MasterAlpha(), 200);
    document.Undo();
    // 255 is the alpha a new shape starts with.
    EXPECT_EQ(box->MasterAlpha(), 255);
    EXPECT_EQ(document.UndoCount(), 0);
    EXPECT_EQ(document.RedoCount(), 2);

    document.Redo();
    EXPECT_EQ(box->MasterAlpha(), 200);
    document.Redo();
    EXPECT_EQ(box->MasterAlpha(), 100);
    EXPECT_EQ(document.UndoCount(), 2);
    EXPECT_EQ(document.RedoCount(), 0);
    EXPECT_TRUE(messages.empty());
}

// The ratio that preserving the aspect locks is saved with the shape: one Undo puts back the ratio as well as
// the flag, and Redo locks the same ratio again.
TEST_F(UndoTest, PreserveAspectUndoesTheRatioItLocked)
{
    TdtpShape* box = AddBox(0, 0, 30, 20);
    document.BeginUndo();
    box->SetPreserveAspect(true);
    document.EndUndo();
    // The locked ratio is width over height: 30 / 20 = 1.5.
    EXPECT_FLOAT_EQ(box->AspectRatio(), 1.5f);

    document.Undo();
    EXPECT_FALSE(box->PreserveAspect());
    // The shape had no locked ratio before, so it reads 0.
    EXPECT_FLOAT_EQ(box->AspectRatio(), 0);
    EXPECT_EQ(document.UndoCount(), 0);

    document.Redo();
    EXPECT_TRUE(box->PreserveAspect());
    EXPECT_FLOAT_EQ(box->AspectRatio(), 1.5f);
}

TEST_F(UndoTest, ARepeatIsMergedOnlyWhileTheRedoListIsEmpty)
{
    TdtpShape* box = AddBox(0, 0, 10, 10);
    // Every call adds an identical record: kind 0, this box's Id, "DocLeft", "0".
    const auto record = [&] { document.AddUndoCommand(TdtpCommand::Create(0, box->Id(), "DocLeft", "0")); };
    record();
    record();
    // The second record repeats the first and is merged into it.
    EXPECT_EQ(document.UndoCount(), 1);

    box->SetMasterAlpha(7);
    document.Undo();
    ASSERT_EQ(document.RedoCount(), 1);
    record();
    EXPECT_EQ(document.UndoCount(), 2) << "kept, because the redo list was not empty";
    EXPECT_EQ(document.RedoCount(), 0);

    // A different value, Id or kind is never a repeat.
    document.AddUndoCommand(TdtpCommand::Create(0, box->Id(), "DocLeft", "1"));
    document.AddUndoCommand(TdtpCommand::Create(0, box->Id() + 1, "DocLeft", "1"));
    document.AddUndoCommand(TdtpCommand::Create(1, box->Id() + 1, "DocLeft", "1"));
    // Two records before, plus three distinct ones, gives 5.
    EXPECT_EQ(document.UndoCount(), 5);
}

TEST_F(UndoTest, AGroupOfThreeIsUndoneAndRedoneAsOne)
{
    TdtpShape* box = AddBox(1, 2, 10, 10);
    box->SetMasterAlpha(50);  // an earlier action that must survive the group's undo

    document.BeginUndo();
    box->SetDocLeft(5);
    box->SetDocAngle(30);
    box->SetMasterAlpha(10);
    document.EndUndo();
    // One earlier record plus three grouped ones. The first record of a group is left unmarked and
    // the later ones are marked Grouped, which is how the group's start is found. An index past
    // the end returns nullptr.
    ASSERT_EQ(document.UndoCount(), 4);
    EXPECT_FALSE(document.GetUndoCommand(1)->Grouped);
    EXPECT_TRUE(document.GetUndoCommand(2)->Grouped);
    EXPECT_TRUE(document.GetUndoCommand(3)->Grouped);
    EXPECT_EQ(document.GetUndoCommand(4), nullptr);

    document.Undo();
    EXPECT_EQ(box->DocLeft(), 1);
    EXPECT_EQ(box->DocAngle(), 0);
    // The alpha recorded before the group is untouched, so Undo stops at the group's first record.
    EXPECT_EQ(box->MasterAlpha(), 50);
    EXPECT_EQ(document.UndoCount(), 1);
    EXPECT_EQ(document.RedoCount(), 3);

    document.Redo();
    EXPECT_EQ(box->DocLeft(), 5);
    EXPECT_EQ(box->DocAngle(), 30);
    EXPECT_EQ(box->MasterAlpha(), 10);
    EXPECT_EQ(document.RedoCount(), 0);

    document.Undo();  // the redone group came back as one group again
    EXPECT_EQ(box->DocLeft(), 1);
    EXPECT_EQ(box->MasterAlpha(), 50);
}

TEST_F(UndoTest, ANewChangeEmptiesTheRedoListButRedoItselfDoesNot)
{
    TdtpShape* box = AddBox(0, 0, 10, 10);
    box->SetMasterAlpha(1);
    box->SetMasterAlpha(2);
    box->SetMasterAlpha(3);
    document.Undo();
    document.Undo();
    ASSERT_EQ(document.RedoCount(), 2);

    document.Redo();
    // Redo moves one record back to the undo list without clearing what remains to redo.
    EXPECT_EQ(document.RedoCount(), 1);
    EXPECT_EQ(document.UndoCount(), 2);

    box->SetDocTop(4);
    EXPECT_EQ(document.RedoCount(), 0);
    document.Redo();
    // After the new change has emptied the redo list, Redo does nothing and alpha stays 2.
    EXPECT_EQ(box->MasterAlpha(), 2);
}

TEST_F(UndoTest, TheSizeLimitDropsWholeOldestGroups)
{
    const int id = AddBox(0, 0, 10, 10)->Id();
    char fill = 'a';  // distinct values, so that no record repeats the one before
    const auto add = [&](size_t bytes) {
        document.AddUndoCommand(TdtpCommand::Create(0, id, "Tag", std::string(bytes, fill++)));
    };
    const size_t mb = 1024 * 1024;

    // A single record above the limit does not even stay itself.
    add(11 * mb);
    // An 11 MB record exceeds the limit on its own and is dropped at once.
    EXPECT_EQ(document.UndoCount(), 0);
    EXPECT_EQ(document.UndoSize(), 0u);

    document.BeginUndo();
    add(4 * mb);
    add(4 * mb);
    document.EndUndo();
    add(1 * mb);
    ASSERT_EQ(document.UndoCount(), 3);
    // 4 + 4 + 1 + 2 = 11 MB goes past the limit, so the oldest group leaves whole.
    add(2 * mb);  // 11 MB: the two-record group goes as a whole, not just its first record
    ASSERT_EQ(document.UndoCount(), 2);
    EXPECT_FALSE(document.GetUndoCommand(0)->Grouped);
    // 3 MB of values remain in two records, and each record adds 7 bytes beyond its value.
    EXPECT_EQ(document.UndoSize(), 3 * mb + 2 * (4 + 3));

    // An open group that goes entirely takes the rest of itself along; the next action is whole again.
    document.BeginUndo();
    add(10 * mb);
    // 3 MB plus 10 MB is over the limit, so everything goes, including the new record itself.
    EXPECT_EQ(document.UndoCount(), 0);
    add(10);
    EXPECT_EQ(document.UndoCount(), 0);
    document.EndUndo();
    add(10);
    ASSERT_EQ(document.UndoCount(), 1);
    EXPECT_FALSE(document.GetUndoCommand(0)->Grouped);
}

TEST_F(UndoTest, EndUndoWithoutBeginUndoRaisesAndLeavesGroupingUsable)
{
    // The unmatched EndUndo raises with this text, and the next BeginUndo/EndUndo pair still
    // groups normally.
    EXPECT_EQ(MessageOf([&] { document.EndUndo(); }), "EndUndo called more often than BeginUndo");
    TdtpShape* box = AddBox(0, 0, 10, 10);
    document.BeginUndo();
    box->SetMasterAlpha(1);
    box->SetMasterAlpha(2);
    document.EndUndo();
    document.Undo();
    // Both grouped changes undo together, back to the default 255.
    EXPECT_EQ(box->MasterAlpha(), 255);
}

TEST_F(UndoTest, NonAsciiTextSurvivesUndoRecords)
{
    const std::string text = "Grüße, ĳ, 日本語, 🎨 — \"<&>\"";
    auto* caption = AddBox<TCaptionShape>(0, 0, 10, 10);
    caption->SetCaption(text);
    caption->SetCaption("plain");
    document.Undo();
    EXPECT_EQ(caption->Caption(), text);
    document.Undo();
    document.Redo();
    EXPECT_EQ(caption->Caption(), text);

    // A removed shape comes back through its packed XML.
    TdtpShape* named = AddBox(5, 5, 10, 10);
    named->SetName(text);
    document.DeleteShape(document.CurrentPage()->IndexOfShape(named));
    document.Undo();
    // The caption box and the restored named shape make two.
    ASSERT_EQ(document.ShapeCount(), 2);
    EXPECT_EQ(document.GetShape(1)->Name(), text);
}

TEST_F(UndoTest, ARemovedChildComesBackInPlaceWithItsIdsAndItsStream)
{
    AddBox(0, 0, 10, 10);
    auto* pictured = AddBox<TStreamShape>(1, 1, 10, 10);
    AddBox(2, 2, 10, 10);
    // The stream name comes from the archive, and the picture bytes are written under it.
    pictured->StreamName = document.Archive()->NewTempName(".png");
    const std::vector<uint8_t> picture{1, 2, 3, 0, 255};
    document.WriteArchiveStream(pictured->StreamName, picture);
    auto inner = std::make_unique<TdtpShape>();
    TdtpShape* child = inner.get();
    pictured->AddShape(std::move(inner));
    child->SetDocBounds(3, 3, 4, 4);
    const int pictureId = pictured->Id(), childId = child->Id();
    const std::string name = pictured->StreamName;
    document.ClearUndo();

    // This record is made before the parent is deleted, so after restoring, the child must carry
    // the same Id for the record to find it.
    child->SetMasterAlpha(9);  // recorded against the child's Id before its parent goes
    document.DeleteShape(1);
    // Deleting the shape removes its archive stream as well.
    EXPECT_FALSE(document.Archive()->StreamExists(name));

    document.Undo();
    ASSERT_EQ(document.ShapeCount(), 3);
    // dynamic_cast confirms that the restored shape has its registered subclass.
    auto* back = dynamic_cast<TStreamShape*>(document.GetShape(1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Id(), pictureId);
    EXPECT_EQ(back->GetShape(0)->Id(), childId);
    EXPECT_EQ(back->DocLeft(), 1);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(document.ReadArchiveStream(name, bytes));
    EXPECT_EQ(bytes, picture);

    document.Undo();
    // The second Undo reaches the child through its preserved Id.
    EXPECT_EQ(back->GetShape(0)->MasterAlpha(), 255);
    EXPECT_TRUE(messages.empty());

    document.Redo();
    document.Redo();
    EXPECT_EQ(document.ShapeCount(), 2);
    // Redoing the deletion removes the stream again.
    EXPECT_FALSE(document.Archive()->StreamExists(name));
}

TEST_F(UndoTest, AnExtractedChildKeepsItsStreams)
{
    auto* pictured = AddBox<TStreamShape>(1, 1, 10, 10);
    pictured->StreamName = document.Archive()->NewTempName(".png");
    document.WriteArchiveStream(pictured->StreamName, {1, 2, 3});
    std::unique_ptr<TdtpShape> out = document.ExtractShape(pictured);
    // Extracting still leaves one undo record, but unlike DeleteShape it keeps the stream in the
    // archive.
    EXPECT_EQ(document.UndoCount(), 1);
    EXPECT_TRUE(document.Archive()->StreamExists(pictured->StreamName));
}

TEST_F(UndoTest, RotationIsUndoneExactlyInOneStep)
{
    TdtpShape* box = AddBox(12.3f, 45.6f, 30.7f, 20.1f);
    box->RotateAroundCenter(33.3f);
    box->RotateAroundCenter(-71.9f);
    document.Undo();
    document.Undo();
    // Exact equality: two rotations undone must restore the floats bit for bit, not approximately.
    EXPECT_EQ(box->DocLeft(), 12.3f);
    EXPECT_EQ(box->DocTop(), 45.6f);
    EXPECT_EQ(box->DocAngle(), 0.0f);
    EXPECT_EQ(document.UndoCount(), 0);
}

TEST_F(UndoTest, NothingIsRecordedWhileUndoIsOffOrSuspended)
{
    TdtpShape* box = AddBox(0, 0, 10, 10);
    document.DisableUndo();
    box->SetMasterAlpha(3);
    document.DeleteShape(0);
    // DisableUndo and EnableUndo come as a pair; even the deletion between them left no record.
    document.EnableUndo();
    EXPECT_EQ(document.UndoCount(), 0);

    box = AddBox(0, 0, 10, 10);
    box->SetMasterAlpha(4);
    document.SetUndoEnabled(false);
    // Turning undo off also drops the record that already existed.
    EXPECT_EQ(document.UndoCount(), 0);
    box->SetMasterAlpha(5);
    document.Undo();
    // With undo off the change is not recorded, so Undo has nothing to revert.
    EXPECT_EQ(box->MasterAlpha(), 5);
    EXPECT_EQ(document.UndoCount(), 0);
}

TEST_F(UndoTest, DeletingAPageLeavesOneRecordAndClearingNone)
{
    document.AddPage();
    document.SetCurrentPageIndex(1);
    AddBox(0, 0, 10, 10);
    AddBox(0, 0, 10, 10);
    document.DeletePage(1);
    // The page's own record brings its shapes back with it; none is made for each shape.
    EXPECT_EQ(document.UndoCount(), 1);
    document.ClearUndo();

    AddBox(0, 0, 10, 10)->SetMasterAlpha(1);
    document.Clear();
    // Clear empties both the undo and the redo list.
    EXPECT_EQ(document.UndoCount(), 0);
    EXPECT_EQ(document.RedoCount(), 0);
}

TEST_F(UndoTest, TheDeleteKeyIsOneUndoStep)
{
    // AddBox clears the history each time, so only the deletion is recorded.
    for (int i = 0; i < 3; ++i) AddBox(static_cast<float>(i), 0, 10, 10)->SetSelected(true);
    document.DeleteSelection();
    EXPECT_EQ(document.ShapeCount(), 0);
    document.Undo();
    EXPECT_EQ(document.ShapeCount(), 3);
    // The shapes come back in their old order: the third has left 2.
    EXPECT_EQ(document.GetShape(2)->DocLeft(), 2);
}

TEST_F(UndoTest, ACommandNoShapeTakesIsReportedAndTheGroupGoesOn)
{
    TdtpShape* box = AddBox(0, 0, 10, 10);
    document.BeginUndo();
    box->SetMasterAlpha(1);
    // Between them, these three records cause two failure messages. The group still undoes as a
    // whole, and the valid alpha change is reverted.
    document.AddUndoCommand(TdtpCommand::Create(0, 99999, "DocLeft", "1"));
    document.AddUndoCommand(TdtpCommand::Create(0, box->Id(), "DocLeft", "not a number"));
    document.AddUndoCommand(TdtpCommand::Create(0, 0, "DocLeft", "1"));
    document.EndUndo();

    document.Undo();
    EXPECT_EQ(messages, (std::vector<std::string>{"Unable to execute Undo", "Unable to execute Undo"}));
    EXPECT_EQ(box->MasterAlpha(), 255);
    EXPECT_EQ(document.UndoCount(), 0);
}

TEST_F(UndoTest, UndoAndRedoRefuseDuringALongOperation)
{
    AddBox(0, 0, 10, 10)->SetMasterAlpha(1);
    document.BeginWorking();
    // While BeginWorking is in force, both calls raise and the history is left unchanged.
    EXPECT_EQ(MessageOf([&] { document.Undo(); }), "Threading error (working already)");
    EXPECT_EQ(MessageOf([&] { document.Redo(); }), "Threading error (working already)");
    document.EndWorking();
    EXPECT_EQ(document.UndoCount(), 1);
}

TEST_F(UndoTest, SetPropertyByNameIgnoresCaseAndReadsTheLocaleComma)
{
    struct Case {
        const char* Name;
        const char* Value;
        float Left, Top, Width, Height, Angle;
        int Alpha;
    };
    // The comma in "12,5" counts as a decimal point, spaces around " 7 " are ignored, "1E2" is
    // 100, 370 wraps to 10 and -30 wraps to 330. An unknown name changes nothing.
    const Case cases[] = {
        {"docleft", "12,5", 12.5f, 0, 10, 10, 0, 255}, {"DOCTOP", "-3.25", 0, -3.25f, 10, 10, 0, 255},
        {"DocWidth", "1E2", 0, 0, 100, 10, 0, 255},    {"docHeight", " 7 ", 0, 0, 10, 7, 0, 255},
        {"DocAngle", "370", 0, 0, 10, 10, 10, 255},    {"DocAngle", "-30", 0, 0, 10, 10, 330, 255},
        {"MasterAlpha", "128", 0, 0, 10, 10, 0, 128},  {"Unknown", "whatever", 0, 0, 10, 10, 0, 255},
    };
    for (const Case& c : cases) {
        TdtpShape shape;
        shape.SetDocBounds(0, 0, 10, 10);
        shape.SetPropertyByName(c.Name, c.Value);
        EXPECT_EQ(shape.DocLeft(), c.Left) << c.Name;
        EXPECT_EQ(shape.DocTop(), c.Top) << c.Name;
        EXPECT_EQ(shape.DocWidth(), c.Width) << c.Name;
        EXPECT_EQ(shape.DocHeight(), c.Height) << c.Name;
        EXPECT_FLOAT_EQ(shape.DocAngle(), c.Angle) << c.Name << " " << c.Value;
        EXPECT_EQ(shape.MasterAlpha(), c.Alpha) << c.Name;
    }
    TdtpShape shape;
    EXPECT_THROW(shape.SetPropertyByName("DocLeft", "twelve"), EConvertError);
    // MasterAlpha only takes integer text; a fraction or an empty string raises EConvertError.
    EXPECT_THROW(shape.SetPropertyByName("MasterAlpha", "12.5"), EConvertError);
    EXPECT_THROW(shape.SetPropertyByName("MasterAlpha", ""), EConvertError);
}

TEST_F(UndoTest, AngleRecordsHoldTheStoredValueAndUnchangedValuesRecordNothing)
{
    TdtpShape* box = AddBox(0, 0, 10, 10);
    int changes = 0;
    box->OnChange = [&](TdtpShape*) { ++changes; };
    box->SetDocAngle(370);
    box->SetDocAngle(-30);
    ASSERT_EQ(document.UndoCount(), 2);
    // The record holds 10, the value stored after wrapping 370, not the 370 that was passed in.
    EXPECT_EQ(document.GetUndoCommand(1)->Value, "10");
    EXPECT_EQ(box->DocAngle(), 330);

    changes = 0;
    box->SetDocAngle(330);
    box->SetMasterAlpha(255);
    box->SetDocBounds(0, 0, 10, 10);
    // Setting values a shape already holds records nothing and fires no OnChange.
    EXPECT_EQ(document.UndoCount(), 2);
    EXPECT_EQ(changes, 0);
}

TEST_F(UndoTest, TextFormsOfStylesBooleansAndPointLists)
{
    const TFontStyles boldUnderline = FontStyleBit(fsBold) | FontStyleBit(fsUnderline);
    auto* box = AddBox(0, 0, 10, 10);
    box->RecordUndoFontStyle(0, "FontStyle", boldUnderline);
    // Bold and underline are written as the letters "BU".
    EXPECT_EQ(document.GetUndoCommand(0)->Value, "BU");
    EXPECT_EQ(TextToFontStyle("UB"), boldUnderline);
    EXPECT_EQ(TextToFontStyle("xSIx"), FontStyleBit(fsItalic) | FontStyleBit(fsStrikeOut));
    EXPECT_EQ(TextToFontStyle(""), 0);

    struct BoolCase {
        const char* Text;
        bool Value;
    };
    // Only these three spellings read as true. "1" and text with a leading space read as false.
    for (const BoolCase& c : {BoolCase{"True", true},
                              {"yes", true},
                              {"t", true},
                              {"False", false},
                              {"", false},
                              {"1", false},
                              {" True", false}})
        EXPECT_EQ(TextToBool(std::string_view(c.Text)), c.Value) << '"' << c.Text << '"';

    const std::vector<TFloatPoint> points{{0.1f, -2.5f}, {1e-7f, 3.4e38f}, {123456.79f, 0}};
    // The text form must round-trip the floats exactly, including very small and very large
    // values.
    const std::vector<TFloatPoint> back = TextToFloatPoints(FloatPointsToText(points));
    ASSERT_EQ(back.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(back[i].X, points[i].X);
        EXPECT_EQ(back[i].Y, points[i].Y);
    }
    EXPECT_TRUE(TextToFloatPoints("").empty());
    // Text that cannot be split into whole points raises EConvertError.
    EXPECT_THROW(TextToFloatPoints("1,2;3"), EConvertError);
}

}  // namespace
