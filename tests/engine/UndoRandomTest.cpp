// Random edits on a two-page document: undoing all of them gives back the document as it started, byte for
// byte and with the same shape Ids, and redoing all of them gives the end state again.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpEffectShape.h"
#include "engine/dtpPage.h"
#include "engine/dtpShape.h"
#include "platform/TextValues.h"
#include "platform/XmlHelper.h"

namespace {

// Run stops once this many edits have been counted; a group counts each edit inside it, so the
// final total can overshoot by a few.
constexpr int kOperations = 10000;
// Once the tree holds this many shapes across both pages, an insert roll falls through to the
// delete branch instead.
constexpr int kMaxShapes = 40;

// Pre-order, depth first: each shape comes before its own children.
void CollectShapes(TdtpShape& shape, std::vector<TdtpShape*>& list)
{
    for (int i = 0; i < shape.ShapeCount(); ++i) {
        list.push_back(shape.GetShape(i));
        CollectShapes(*shape.GetShape(i), list);
    }
}

// A page with Id 1 holding shape 5, which holds shape 6, gives "1(5(6()))".
void AppendIds(const TdtpShape& shape, std::string& text)
{
    text += IntToText(shape.Id()) + "(";
    for (int i = 0; i < shape.ShapeCount(); ++i) AppendIds(*shape.GetShape(i), text);
    text += ")";
}

// Every page's XML, then the tree of shape Ids.
std::string Snapshot(const TdtpDocument& document)
{
    pugi::xml_document xml;
    pugi::xml_node root = xml.append_child("Document");
    std::string ids;
    for (int i = 0; i < document.PageCount(); ++i) {
        document.GetPage(i)->SaveToXml(root.append_child("Page"));
        AppendIds(*document.GetPage(i), ids);
    }
    // Equal snapshots need both the same saved XML and the same Id tree, so a restored shape that
    // got a new Id still counts as a difference.
    return xml::SaveDocument(xml) + ids;
}

class TRandomEditor {
public:
    // The fixed seed makes every run make the same edits.
    explicit TRandomEditor(TdtpDocument& document) : FDocument(document), FRandom(20261213) {}

    void Run(int count)
    {
        for (int done = 0; done < count;) done += Step(0);
    }

private:
    // Inclusive range from 0 to count minus 1, so count must be at least 1.
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(FRandom); }
    float Real(float low, float high) { return std::uniform_real_distribution<float>(low, high)(FRandom); }

    std::vector<TdtpShape*> Shapes()
    {
        std::vector<TdtpShape*> shapes;
        for (int i = 0; i < FDocument.PageCount(); ++i) CollectShapes(*FDocument.GetPage(i), shapes);
        return shapes;
    }

    // One random edit, or a group of them; returns the number of edits made.
    int Step(int depth)
    {
        // Out of 100: 0 to 11 inserts, 12 to 19 deletes, 20 to 22 opens a group (only when depth
        // is below 2), 23 to 25 undoes at the top level, and the rest changes a property. A roll
        // whose branch condition fails drops to the next branch that fits.
        const int roll = Pick(100);
        std::vector<TdtpShape*> shapes = Shapes();
        if (roll < 12 && static_cast<int>(shapes.size()) < kMaxShapes) {
            Insert(shapes);
        } else if (roll < 20 && !shapes.empty()) {
            TdtpShape* victim = shapes[static_cast<size_t>(Pick(static_cast<int>(shapes.size())))];
            // Deleting through the parent also removes the victim's whole subtree.
            victim->Parent()->DeleteShape(victim->IndexInParent());
        } else if (roll < 23 && depth < 2) {
            int done = 0;
            FDocument.BeginUndo();
            // Two to four nested steps; nested groups reach a depth of at most 2.
            for (int n = 2 + Pick(3); n > 0; --n) done += Step(depth + 1);
            FDocument.EndUndo();
            return done;
        } else if (roll < 26 && depth == 0) {
            // Stepping back and partly forward again: the next edit starts a new branch of history.
            for (int n = 1 + Pick(3); n > 0; --n) FDocument.Undo();
            if (Pick(2) == 0) FDocument.Redo();
        } else if (!shapes.empty()) {
            Change(*shapes[static_cast<size_t>(Pick(static_cast<int>(shapes.size())))]);
        }
        // An undo or redo step is counted as one edit as well.
        return 1;
    }

    void Insert(const std::vector<TdtpShape*>& shapes)
    {
        // The names include the empty one and multi-byte UTF-8 text, so records must carry such
        // text intact.
        static const char* const names[] = {"", "Box", "Ärger", "日本", "🎨 emoji"};
        std::unique_ptr<TdtpShape> shape;
        if (Pick(3) == 0)
            shape = std::make_unique<TdtpGroupShape>();
        else
            shape = std::make_unique<TdtpShape>();
        shape->SetDocBounds(Real(-100, 300), Real(-100, 300), Real(1, 200), Real(1, 200));
        shape->SetName(names[Pick(5)]);
        // The parent is a random page or, half the time when shapes exist, any existing shape, so
        // trees grow deeper.
        TdtpShape* parent = FDocument.GetPage(Pick(FDocument.PageCount()));
        if (!shapes.empty() && Pick(2) == 0)
            parent = shapes[static_cast<size_t>(Pick(static_cast<int>(shapes.size())))];
        // The position ranges over 0 to ShapeCount inclusive, so appending is possible.
        parent->InsertShape(Pick(parent->ShapeCount() + 1), std::move(shape));
    }

    void Change(TdtpShape& shape)
    {
        switch (Pick(8)) {
            case 0:
                shape.SetDocLeft(Real(-500, 500));
                break;
            case 1:
                shape.SetDocTop(Real(-500, 500));
                break;
            case 2:
                shape.SetDocWidth(Real(0.1f, 400));
                break;
            case 3:
                shape.SetDocHeight(Real(0.1f, 400));
                break;
            case 4:
                shape.SetDocAngle(Real(-720, 720));
                break;
            case 5:
                shape.SetMasterAlpha(Pick(256));
                break;
            case 6:
                shape.RotateAroundCenter(Real(0, 360));
                break;
            default:
                // This goes through the by-name setter with a lowercase name and a value in text
                // form.
                shape.SetPropertyByName("docleft", FloatToText(Real(-50, 50)));
                break;
        }
    }

    TdtpDocument& FDocument;
    std::mt19937 FRandom;
};

TEST(UndoRandomTest, UndoingEverythingGivesTheStartAndRedoingEverythingTheEnd)
{
    InitializeUnits();
    TdtpDocument document;
    std::vector<std::string> messages;
    document.OnShowMessage = [&](TdtpDocument*, const std::string& text) { messages.push_back(text); };
    document.AddPage();
    for (int page = 0; page < 2; ++page) {
        auto shape = std::make_unique<TdtpGroupShape>();
        shape->SetDocBounds(10, 20, 30, 40);
        shape->AddShape(std::make_unique<TdtpShape>());
        document.GetPage(page)->AddShape(std::move(shape));
    }
    // History is cleared so that the setup itself cannot be undone and the start snapshot is the
    // point that undoing everything must reach.
    document.ClearUndo();
    const std::string start = Snapshot(document);

    TRandomEditor(document).Run(kOperations);
    const std::string end = Snapshot(document);
    ASSERT_NE(start, end);
    // Beyond the size limit the oldest steps would be gone and the start out of reach.
    ASSERT_LT(document.UndoSize(), kUndoLimit / 2);

    while (document.UndoCount() > 0) document.Undo();
    EXPECT_EQ(Snapshot(document), start);
    while (document.RedoCount() > 0) document.Redo();
    EXPECT_EQ(Snapshot(document), end);
    // Every record has to find its shape by Id, in both directions.
    EXPECT_TRUE(messages.empty()) << messages.size() << " records found no shape";
}

}  // namespace
