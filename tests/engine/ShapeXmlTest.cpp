/*
 * Checks how shapes are written to XML and read back, and how they are cloned and looked up by
 * class name. Most tests either save a shape tree with SaveToXml or parse hand-written XML through
 * Parse. They then load the result into a fresh shape and compare its properties. The suite setup
 * runs once before any test and registers a shape class that always fails, so LoadFromXml can
 * build it from a ClassName element. Further tests cover the packed binary form, Clone and Assign,
 * and the class registry.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpEffectShape.h"
#include "engine/dtpPage.h"
#include "engine/dtpShape.h"
#include "platform/Exceptions.h"
#include "platform/XmlHelper.h"

namespace {

// A shape class that fails to read any element holding a "Fail" child, as a damaged subclass element would.
class TFailingShape : public TdtpShape {
public:
    // This is the string a ClassName element must hold for loading to create this class; the page
    // XML in the failure test names it exactly.
    static const char* StaticClassName() { return "TFailingShapeForTest"; }
    const char* ClassName() const override { return StaticClassName(); }
    // The base properties are read first and the exception comes afterwards, so the failure
    // happens once the element has already been read as a plain shape.
    void LoadFromXml(pugi::xml_node node) override
    {
        TdtpShape::LoadFromXml(node);
        // Only the presence of a "Fail" child matters; its content is never looked at.
        if (xml::FindChild(node, "Fail")) throw Exception("broken element");
    }
};

class ShapeXmlTest : public ::testing::Test {
protected:
    // Registration has to happen before any test loads XML that names the failing class, because
    // an unregistered name falls back to the base class.
    static void SetUpTestSuite()
    {
        InitializeUnits();
        RegisterShapeClass<TFailingShape>();
    }

    // Only element children are kept, in document order, so that text or comment nodes cannot
    // disturb the comparisons of the written element order.
    static std::vector<std::string> ElementNames(pugi::xml_node node)
    {
        std::vector<std::string> names;
        for (pugi::xml_node child : node.children())
            if (child.type() == pugi::node_element) names.push_back(child.name());
        return names;
    }

    // The returned root node is valid only while the given pugi document lives, so callers keep
    // that document in scope.
    static pugi::xml_node Parse(pugi::xml_document& document, const std::string& text)
    {
        xml::LoadDocument(document, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, "bad xml");
        return document.document_element();
    }
};

// Properties still at their defaults are left out entirely; only these three elements appear for a
// fresh shape.
TEST_F(ShapeXmlTest, DefaultShapeWritesOnlyClassNameAnchorsAndMasterAlpha)
{
    TdtpShape shape;
    pugi::xml_document document;
    pugi::xml_node node = document.append_child("Shape");
    shape.SaveToXml(node);

    EXPECT_EQ(ElementNames(node), (std::vector<std::string>{"ClassName", "Anchors", "MasterAlpha"}));
    EXPECT_EQ(xml::NodeText(xml::FindChild(node, "ClassName")), "TdtpShape");
    EXPECT_EQ(ElementNames(xml::FindChild(node, "Anchors")),
              (std::vector<std::string>{"default", "LeftLock", "TopLock"}));
    // MasterAlpha is written as hexadecimal with a dollar prefix: 255 is "$FF".
    EXPECT_EQ(xml::NodeText(xml::FindChild(node, "MasterAlpha")), "$FF");

    TdtpShape read;
    // Starting the reader at 10 proves that the 255 comes from the XML and not from the object's
    // own default.
    read.SetMasterAlpha(10);
    read.LoadFromXml(node);
    EXPECT_TRUE(read.AllowMove());
    EXPECT_TRUE(read.Visible());
    EXPECT_EQ(read.Anchors(), kDefaultAnchors);
    EXPECT_EQ(read.MasterAlpha(), 255);
    // DocWidth was not written at all, and its absence reads as 0.
    EXPECT_EQ(read.DocWidth(), 0);
}

TEST_F(ShapeXmlTest, ValuesDifferentFromTheDefaultsSurviveARoundTrip)
{
    TdtpShape shape;
    // The test reads back width 40 and height 20, so those are the third and fourth arguments.
    shape.SetDocBoundsAngle(12.5f, -3.25f, 40, 20, 30);
    shape.SetAllowMove(false);
    shape.SetAllowEdit(false);
    shape.SetVisible(false);
    shape.SetMasterAlpha(128);
    shape.SetName("Ünïcode ✓");
    shape.SetTag(-7);
    shape.SetAnchors(AnchorBit(akSizeXProp) | AnchorBit(akBottomLock));
    shape.SetCurbs(1, 2, 3, 4);
    shape.Constraints().MaxWidth = 99;
    shape.SetMirrored(true);

    pugi::xml_document document;
    pugi::xml_node node = document.append_child("Shape");
    shape.SaveToXml(node);
    // 128 in hexadecimal is 80, hence "$80".
    EXPECT_EQ(xml::NodeText(xml::FindChild(node, "MasterAlpha")), "$80");
    EXPECT_EQ(xml::NodeText(xml::FindChild(node, "AllowMove")), "False");

    TdtpShape read;
    read.LoadFromXml(node);
    // The reader is compared with the source shape rather than with the literals, because the
    // check is only that whatever the shape stores survives the round trip.
    EXPECT_FLOAT_EQ(read.DocLeft(), shape.DocLeft());
    EXPECT_FLOAT_EQ(read.DocTop(), shape.DocTop());
    EXPECT_FLOAT_EQ(read.DocWidth(), 40);
    EXPECT_FLOAT_EQ(read.DocHeight(), 20);
    EXPECT_FLOAT_EQ(read.LoadHeight(), 20);
    EXPECT_FLOAT_EQ(read.DocAngle(), shape.DocAngle());
    EXPECT_FALSE(read.AllowMove());
    EXPECT_FALSE(read.AllowEdit());
    // AllowResize was never changed, so it stays true after loading.
    EXPECT_TRUE(read.AllowResize());
    EXPECT_FALSE(read.Visible());
    EXPECT_TRUE(read.Mirrored());
    EXPECT_EQ(read.MasterAlpha(), 128);
    EXPECT_EQ(read.Name(), "Ünïcode ✓");
    EXPECT_EQ(read.Tag(), -7);
    EXPECT_EQ(read.Anchors(), AnchorBit(akSizeXProp) | AnchorBit(akBottomLock));
    EXPECT_FLOAT_EQ(read.CurbBottom(), 4);
    EXPECT_FLOAT_EQ(read.Constraints().MaxWidth, 99);
}

TEST_F(ShapeXmlTest, ChildrenAreNumberedAndReadBackByClass)
{
    TdtpShape parent;
    parent.AddShape(std::make_unique<TdtpShape>());
    parent.AddShape(std::make_unique<TdtpGroupShape>());
    parent.AddShape(std::make_unique<TdtpShape>());
    parent.GetShape(2)->SetName("third");

    pugi::xml_document document;
    pugi::xml_node node = document.append_child("Shape");
    parent.SaveToXml(node);
    const auto children = xml::FindChildren(node, "Shape");
    ASSERT_EQ(children.size(), 3u);
    // Each child element carries an Index attribute counting from 1 in child order, while GetShape
    // counts from 0; the 0 is ReadIndex's fallback.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(xml::ReadIndex(children[static_cast<size_t>(i)], 0), i + 1);

    TdtpShape read;
    read.LoadFromXml(node);
    ASSERT_EQ(read.ShapeCount(), 3);
    // The ClassName element lets loading recreate the subclass and not just a base shape.
    EXPECT_STREQ(read.GetShape(1)->ClassName(), "TdtpGroupShape");
    EXPECT_EQ(read.GetShape(2)->Name(), "third");
    // Loaded children get their Parent set to the shape that read them.
    EXPECT_EQ(read.GetShape(2)->Parent(), &read);
}

TEST_F(ShapeXmlTest, ReadingIgnoresCaseAndUnknownElementsAndFallsBackForUnknownClasses)
{
    pugi::xml_document document;
    const pugi::xml_node node =
        Parse(document,
              "<shape><CLASSNAME>TdtpShape</CLASSNAME><docleft>7,5</docleft>"
              "<SomethingNew><Deep>1</Deep></SomethingNew><visible>false</visible>"
              "<shape Index=\"1\"><ClassName>TdtpFancyShapeFromTheFuture</ClassName>"
              "<DocWidth>12</DocWidth></shape>"
              "<Shape Index=\"2\"><ClassName>tdtpgroupshape</ClassName></Shape></shape>");
    TdtpShape read;
    read.LoadFromXml(node);
    // The comma in "7,5" is read as a decimal separator. Lowercase element names such as "docleft"
    // still match.
    EXPECT_FLOAT_EQ(read.DocLeft(), 7.5f);
    EXPECT_FALSE(read.Visible());
    ASSERT_EQ(read.ShapeCount(), 2);
    EXPECT_STREQ(read.GetShape(0)->ClassName(), "TdtpShape");
    // The unknown class falls back to a plain TdtpShape, but its own DocWidth is still read.
    EXPECT_FLOAT_EQ(read.GetShape(0)->DocWidth(), 12);
    // Class names are matched exactly: a name in other letter case is no known class either.
    EXPECT_STREQ(read.GetShape(1)->ClassName(), "TdtpShape");
}

TEST_F(ShapeXmlTest, ValuesOutsideAnyUsableRangeReadAsDefaults)
{
    pugi::xml_document document;
    const pugi::xml_node node =
        Parse(document,
              "<shape><DocWidth>1e30</DocWidth><DocHeight>NaN</DocHeight>"
              "<DocAngle>-30</DocAngle><MasterAlpha>$1FF</MasterAlpha><Tag>x</Tag></shape>");
    TdtpShape read;
    read.LoadFromXml(node);
    // 1e30 and NaN both read as 0. -30 wraps to 330, that is -30 plus 360. "$1FF" is 511, above
    // 255, so alpha keeps 255. The non-numeric Tag reads as 0.
    EXPECT_EQ(read.DocWidth(), 0);
    EXPECT_EQ(read.DocHeight(), 0);
    EXPECT_FLOAT_EQ(read.DocAngle(), 330);
    EXPECT_EQ(read.MasterAlpha(), 255);
    EXPECT_EQ(read.Tag(), 0);
}

TEST_F(ShapeXmlTest, AChildThatFailsIsReportedAndRemovedWhileItsSiblingsAreRead)
{
    TdtpDocument document;
    std::vector<std::string> errors;
    document.OnLoadError = [&](TdtpDocument*, TdtpShape*, const std::string& error) {
        errors.push_back(error);
    };

    pugi::xml_document xmlDocument;
    const pugi::xml_node node =
        Parse(xmlDocument,
              "<Page><ClassName>TdtpPage</ClassName>"
              "<Shape Index=\"1\"><ClassName>TdtpShape</ClassName><Name>a</Name></Shape>"
              "<Shape Index=\"2\"><ClassName>TFailingShapeForTest</ClassName><Fail/></Shape>"
              "<Shape Index=\"3\"><ClassName>TdtpShape</ClassName><Name>c</Name></Shape>"
              "</Page>");
    // The page is loaded through the document so that a failing child's error reaches OnLoadError;
    // the document's shape accessors then see this page's shapes.
    document.CurrentPage()->LoadFromXml(node);

    EXPECT_EQ(errors, std::vector<std::string>{"broken element"});
    // Only the failing element's message is reported, and only that child is missing; "a" and "c"
    // keep their order.
    ASSERT_EQ(document.ShapeCount(), 2);
    EXPECT_EQ(document.GetShape(0)->Name(), "a");
    EXPECT_EQ(document.GetShape(1)->Name(), "c");
}

TEST_F(ShapeXmlTest, LoadingWithoutANodeRaisesAfterClearing)
{
    TdtpShape shape;
    shape.AddShape(std::make_unique<TdtpShape>());
    EXPECT_THROW(
        {
            try {
                // A default-constructed pugi::xml_node is null.
                shape.LoadFromXml(pugi::xml_node());
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), "XML Node is not assigned");
                throw;
            }
        },
        Exception);
    // The children are gone even though loading raised, so clearing runs before the node is
    // checked.
    EXPECT_EQ(shape.ShapeCount(), 0);
}

TEST_F(ShapeXmlTest, KeptChildrenTakeTheFirstElementsWhateverTheirClass)
{
    TdtpShape host;
    for (int i = 0; i < 2; ++i) {
        auto kept = std::make_unique<TdtpGroupShape>();
        kept->SetKeepOnClear(true);
        host.AddShape(std::move(kept));
    }
    // The pointer is kept so the test can check afterwards that the same object was reused rather
    // than replaced.
    TdtpShape* first = host.GetShape(0);

    pugi::xml_document document;
    const pugi::xml_node node =
        Parse(document,
              "<shape><ClassName>TdtpShape</ClassName>"
              "<Shape Index=\"1\"><ClassName>TdtpShape</ClassName><Name>one</Name></Shape>"
              "<Shape Index=\"2\"><ClassName>TdtpShape</ClassName><Name>two</Name></Shape>"
              "<Shape Index=\"3\"><ClassName>TdtpShape</ClassName><Name>three</Name></Shape>"
              "</shape>");
    host.LoadFromXml(node);
    ASSERT_EQ(host.ShapeCount(), 3);
    // The two kept children take the first two elements and the third element creates a new shape,
    // giving three in all. The first kept object survives with its identity intact.
    EXPECT_EQ(host.GetShape(0), first);
    // It keeps its group class even though the element names TdtpShape, yet still takes that
    // element's Name "two".
    EXPECT_STREQ(host.GetShape(1)->ClassName(), "TdtpGroupShape");
    EXPECT_EQ(host.GetShape(1)->Name(), "two");
    EXPECT_EQ(host.GetShape(2)->Name(), "three");
}

TEST_F(ShapeXmlTest, PackedFormRoundTripsAndRejectsDamage)
{
    TdtpShape shape;
    shape.SetDocBounds(1, 2, 3, 4);
    shape.AddShape(std::make_unique<TdtpShape>());
    const std::vector<uint8_t> packed = shape.SaveToBinary();

    TdtpShape copy;
    copy.LoadFromBinary(packed);
    EXPECT_FLOAT_EQ(copy.DocHeight(), 4);
    EXPECT_EQ(copy.ShapeCount(), 1);

    // Cutting the last 10 bytes must raise EFormatError rather than load a partial tree.
    std::vector<uint8_t> truncated(packed.begin(), packed.end() - 10);
    EXPECT_THROW(copy.LoadFromBinary(truncated), EFormatError);
    std::vector<uint8_t> hugeCount = packed;
    // A copy of the same length with one byte altered must also be refused with EFormatError.
    hugeCount[3] = 0x7F;
    EXPECT_THROW(copy.LoadFromBinary(hugeCount), EFormatError);
}

TEST_F(ShapeXmlTest, CloneAndAssignCopyPropertiesAndChildren)
{
    TdtpGroupShape group;
    group.SetDocBounds(5, 6, 7, 8);
    group.AddShape(std::make_unique<TdtpShape>());
    group.GetShape(0)->SetName("inner");
    int changes = 0;
    group.OnChange = [&](TdtpShape*) { ++changes; };

    // Clone produces an object of the same dynamic class, with its children copied.
    const std::unique_ptr<TdtpShape> clone = group.Clone();
    EXPECT_STREQ(clone->ClassName(), "TdtpGroupShape");
    EXPECT_FLOAT_EQ(clone->DocLeft(), 5);
    ASSERT_EQ(clone->ShapeCount(), 1);
    EXPECT_EQ(clone->GetShape(0)->Name(), "inner");

    TdtpGroupShape target;
    // Assign copies the bounds and the children, and, as the last check shows, the OnChange
    // handler too.
    target.Assign(group);
    EXPECT_FLOAT_EQ(target.DocWidth(), 7);
    EXPECT_EQ(target.ShapeCount(), 1);
    ASSERT_TRUE(target.OnChange);
}

TEST_F(ShapeXmlTest, FindShapeClassIsExactAndFallsBackToTheBase)
{
    EXPECT_EQ(FindShapeClass("TdtpPage").ClassName, "TdtpPage");
    // Lookup is case-sensitive: the uppercase name finds nothing and yields the base class, just
    // as the empty name does.
    EXPECT_EQ(FindShapeClass("TDTPPAGE").ClassName, "TdtpShape");
    EXPECT_EQ(FindShapeClass("").ClassName, "TdtpShape");
    const size_t count = RegisteredShapeClasses().size();
    // Registering a class that is already known adds no second entry.
    RegisterShapeClass<TdtpPage>();
    EXPECT_EQ(RegisteredShapeClasses().size(), count);
}

}  // namespace
