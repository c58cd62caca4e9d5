// The default layer names: a prefix by the shape's own class and a running number of the document, counted
// from 1 again for every new or opened document; shapes opened without a name get one as their page is read.

#include <gtest/gtest.h>

#include <string>

#include "../../TestHome.h"
#include "SelectionCommandsFixture.h"
#include "editor/commands/FileCommands.h"
#include "editor/commands/LayerNames.h"
#include "editor/models/MainController.h"
#include "engine/shapes/dtpPlaceHolder.h"
#include "engine/shapes/dtpPolygonShape.h"

namespace {

using LayerNamesTest = SelectionCommandsFixture;

// A rectangle of a class of its own: names follow the exact class, so it gets none.
class TDerivedRectangle : public TdtpRectangleShape {
public:
    static const char* StaticClassName() { return "TDerivedRectangleForTest"; }
    const char* ClassName() const override { return StaticClassName(); }
};

struct TNameCase {
    const char* ClassName;
    const char* Name;  // "" for none
};

std::unique_ptr<TdtpShape> Make(const char* className)
{
    const std::string_view name = className;
    if (name == TDerivedRectangle::StaticClassName()) return std::make_unique<TDerivedRectangle>();
    // Placeholders are made by the shapes that hold them, never read by class name.
    if (name == TdtpPlaceHolder::StaticClassName()) return std::make_unique<TdtpPlaceHolder>();
    return FindShapeClass(className).Create();
}

}  // namespace

TEST_F(LayerNamesTest, EachClassTakesItsPrefixAndItsOwnCounterAndOthersMoveNone)
{
    // In this order on one document: every listed class once, with the repeats and the classes left out
    // between them.
    const TNameCase cases[] = {
        {"TdtpTextShape", "SimpleText1"},
        {"TdtpCurvedText", "CurvedText1"},
        {"TdtpWavyText", "WavyText1"},
        {"TdtpProjectiveText", "ProjectiveText1"},
        {"TdtpMemoShape", "MemoText1"},  // derives from the plain text, counts apart
        {"TdtpOutLineText", "OutlineText1"},
        {"TdtpRectangleShape", "Rectangle1"},
        {"TdtpRoundRectShape", "RountedRectangle1"},
        {"TdtpEllipseShape", "Ellipse1"},
        {"TdtpLineShape", "Line1"},
        {"TdtpTriangleShape", "Triangle1"},
        {"TdtpPentagonShape", "Pentagon1"},
        {"TdtpStarShape", "Star1"},
        {"TdtpTrapezoidShape", "Trapezoid1"},
        {"TdtpRhombusShape", "Rhombus1"},
        {"TdtpFreehandShape", "Custom1"},
        {"TdtpExposedMetafile", "Metafile1"},
        {"TdtpBitmapShape", "Object1"},
        {"TdtpSnapBitmap", "Object2"},  // one counter for pictures and snapshots
        {"TdtpBitmapShape", "Object3"},
        {"TdtpGroupShape", "Group1"},
        {"TdtpPage", ""},
        {"TdtpPlaceHolder", ""},  // a group by descent only
        {"TdtpPolyMemo", ""},
        {"TdtpPolygonText", ""},
        {"TdtpSonyShape", ""},
        {TDerivedRectangle::StaticClassName(), ""},
        {"TdtpRectangleShape", "Rectangle2"},
        {"TdtpTextShape", "SimpleText2"},
    };
    int named = 0;
    for (const TNameCase& c : cases) {
        SCOPED_TRACE(c.ClassName);
        const std::unique_ptr<TdtpShape> shape = Make(c.ClassName);
        ASSERT_STREQ(shape->ClassName(), c.ClassName);
        std::string name = "as passed";
        const bool given = defaultShapeName(Ctx, *shape, name);
        EXPECT_EQ(given, *c.Name != '\0');
        EXPECT_EQ(name, given ? c.Name : "as passed");
        named += given ? 1 : 0;
    }
    int counted = 0;
    for (const auto& [prefix, count] : State.LayerNameCounters) counted += count;
    EXPECT_EQ(counted, named);
}

TEST_F(LayerNamesTest, NamingAPlacedShapeIsNoUndoStepOfItsOwn)
{
    auto* rectangle = Add<TdtpRectangleShape>();
    auto* sony = Add<TdtpSonyShape>();
    sony->SetName("kept");
    Document.ClearUndo();
    Document.SetModified(false);

    SetDefaultLayerName(Ctx, rectangle);
    SetDefaultLayerName(Ctx, sony);
    EXPECT_EQ(rectangle->GetName(), "Rectangle1");
    EXPECT_EQ(sony->GetName(), "kept");
    EXPECT_EQ(Document.UndoCount(), 0);
}

TEST_F(LayerNamesTest, NewAndOpenCountFromOneAndAPageIsNamedWhenItIsRead)
{
    TMainController controller(Ctx);
    controller.BindDocumentEvents();
    SetDefaultLayerName(Ctx, Add<TdtpRectangleShape>());
    SetDefaultLayerName(Ctx, Add<TdtpRectangleShape>());
    Document.SetModified(false);

    Services.NewAnswer = TNewDialogResult{};
    mnuNewClick(Ctx);
    auto* afterNew = Add<TdtpRectangleShape>();
    SetDefaultLayerName(Ctx, afterNew);
    EXPECT_EQ(afterNew->GetName(), "Rectangle1");

    TTestHome home;
    const std::string path = (home.Root() / "names.dtp").string();
    {
        TdtpDocument source;
        source.OnSaveAdditionalInfo = [this](TdtpDocument*, pugi::xml_node node) {
            WriteProjectDetails(Ctx, node);
        };
        source.NewDocument();
        source.AddShape(std::make_unique<TdtpRectangleShape>());
        auto named = std::make_unique<TdtpRectangleShape>();
        named->SetName("Rectangle7");
        source.AddShape(std::move(named));
        source.AddPage();
        source.SetCurrentPageIndex(1);
        source.AddShape(std::make_unique<TdtpStarShape>());
        source.AddShape(std::make_unique<TdtpRectangleShape>());
        source.SetCurrentPageIndex(0);
        source.SaveToFile(path);
    }
    ASSERT_TRUE(OpenDocument(Ctx, path, false));
    EXPECT_EQ(Document.GetPage(0)->GetShape(0)->GetName(), "Rectangle1");
    EXPECT_EQ(Document.GetPage(0)->GetShape(1)->GetName(), "Rectangle7");
    EXPECT_EQ(State.LayerNameCounters.count("Star"), 0u) << "the second page was read to be named";
    ASSERT_FALSE(Document.GetPage(1)->IsLoaded());

    Document.SetCurrentPageIndex(1);
    EXPECT_EQ(Document.GetPage(1)->GetShape(0)->GetName(), "Star1");
    EXPECT_EQ(Document.GetPage(1)->GetShape(1)->GetName(), "Rectangle2");
    EXPECT_FALSE(Document.Modified());
    EXPECT_EQ(Document.UndoCount(), 0);
}
