#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "platform/XmlHelper.h"

namespace {

class PageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitializeUnits(); }

    static std::vector<std::string> ElementNames(pugi::xml_node node)
    {
        std::vector<std::string> names;
        for (pugi::xml_node child : node.children()) names.push_back(child.name());
        return names;
    }

    TdtpDocument document;
    TdtpPage& page = *document.CurrentPage();
};

TEST_F(PageTest, PaperSizesMatchInEitherOrientation)
{
    struct Case {
        float width, height;
        int index;
    };
    const Case cases[] = {{297, 210, 1}, {210, 297, 1},       {200, 200, 7},      {215.9f, 279.4f, 3},
                          {420, 297, 0}, {266.7f, 184.1f, 6}, {210.0001f, 297, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(FindPaperSize(c.width, c.height), c.index) << c.width << " x " << c.height;
    EXPECT_STREQ(PaperSizes[7].Name, "Custom");
}

TEST_F(PageTest, DefaultPageFollowsTheDocumentUntilItGetsItsOwnSettings)
{
    document.SetDefaultPageColor(clYellow);
    EXPECT_EQ(page.PageColor(), clYellow);
    EXPECT_TRUE(page.GetIsDefaultPage());

    page.SetGridSize(2.5f);
    EXPECT_FALSE(page.GetIsDefaultPage());
    document.SetDefaultPageColor(clRed);
    document.SetDefaultMarginLeft(3);
    EXPECT_EQ(page.PageColor(), clYellow);
    EXPECT_FLOAT_EQ(page.MarginLeft(), 10);
    EXPECT_FLOAT_EQ(page.GridSize(), 2.5f);
}

TEST_F(PageTest, DefaultPagesTakeNewDefaultSizes)
{
    document.AddPage();
    document.GetPage(1)->SetPageColor(clRed);
    document.SetDefaultPageWidth(127);
    EXPECT_FLOAT_EQ(document.GetPage(0)->PageWidth(), 127);
    EXPECT_FLOAT_EQ(document.GetPage(1)->PageWidth(), 210);
}

TEST_F(PageTest, SnappingRoundsToTheGridHalfToEven)
{
    page.SetGridSize(5);
    const TFloatPoint snapped = page.SnapPoint({12.5f, 17.6f});
    EXPECT_FLOAT_EQ(snapped.X, 10);  // 2.5 grid steps round to 2
    EXPECT_FLOAT_EQ(snapped.Y, 20);
    page.SetGridSize(0);
    const TFloatPoint free = page.SnapPoint({12.5f, 17.6f});
    EXPECT_FLOAT_EQ(free.X, 12.5f);

    // A child snaps to the page grid through its parent's frame.
    page.SetGridSize(5);
    auto shape = std::make_unique<TdtpShape>();
    shape->SetDocBounds(1, 1, 10, 10);
    TdtpShape* child = shape.get();
    document.AddShape(std::move(shape));
    const TFloatPoint inChild = child->SnapPoint({3, 3});
    EXPECT_FLOAT_EQ(inChild.X, 4);
    EXPECT_FLOAT_EQ(inChild.Y, 4);
}

TEST_F(PageTest, NamesCountFromOne)
{
    document.AddPage();
    EXPECT_EQ(document.GetPage(1)->GetName(), "Page 2");
    document.GetPage(1)->SetName("Cover");
    EXPECT_EQ(document.GetPage(1)->GetName(), "Cover");
}

TEST_F(PageTest, ADefaultPageWritesOnlyItsShapePart)
{
    pugi::xml_document xml;
    pugi::xml_node node = xml.append_child("Page");
    page.SaveToXml(node);
    const auto names = ElementNames(node);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "ClassName");
    EXPECT_EQ(xml::NodeText(xml::FindChild(node, "ClassName")), "TdtpPage");
    EXPECT_FALSE(xml::FindChild(node, "IsDefaultPage"));
    EXPECT_FALSE(xml::FindChild(node, "MarginLeft"));

    TdtpDocument other;
    other.CurrentPage()->SetGridSize(9);
    other.CurrentPage()->LoadFromXml(node);
    EXPECT_TRUE(other.CurrentPage()->GetIsDefaultPage());
    EXPECT_FLOAT_EQ(other.CurrentPage()->GridSize(), 5);
}

TEST_F(PageTest, AnOwnPageKeepsZeroMarginsBlackAndItsSizeThroughARoundTrip)
{
    page.SetPageColor(clBlack);
    page.SetGridColor(clWindow);  // a system colour is written as its RGB value
    page.SetGridSize(0);
    page.SetBackgroundTiled(true);
    page.SetPageWidth(100);
    page.SetPageHeight(50);
    auto child = std::make_unique<TdtpShape>();
    child->SetName("logo");
    document.AddShape(std::move(child));

    pugi::xml_document xml;
    pugi::xml_node node = xml.append_child("Page");
    page.SaveToXml(node);
    const auto names = ElementNames(node);
    const std::vector<std::string> head(names.begin(), names.begin() + 9);
    EXPECT_EQ(head, (std::vector<std::string>{"IsDefaultPage", "MarginLeft", "MarginTop", "MarginRight",
                                              "MarginBottom", "GridColor", "PageWidth", "PageHeight",
                                              "BackgroundTiled"}));
    EXPECT_EQ(xml::NodeText(xml::FindChild(node, "GridColor")), ColorToText(ColorToRGB(clWindow)));

    // Zero margins, black and grid 0 are the reader's defaults for a page's own settings; they must come
    // back.
    TdtpDocument other;
    TdtpPage& read = *other.CurrentPage();
    xml::FindChild(node, "MarginLeft").parent().remove_child(xml::FindChild(node, "MarginLeft"));
    read.LoadFromXml(node);
    EXPECT_FALSE(read.GetIsDefaultPage());
    EXPECT_EQ(read.PageColor(), clBlack);
    EXPECT_EQ(read.GridColor(), ColorToRGB(clWindow));
    EXPECT_FLOAT_EQ(read.GridSize(), 0);
    EXPECT_FLOAT_EQ(read.MarginLeft(), 0);
    EXPECT_FLOAT_EQ(read.MarginTop(), 10);
    EXPECT_TRUE(read.BackgroundTiled());
    EXPECT_FLOAT_EQ(read.PageWidth(), 100);
    EXPECT_FLOAT_EQ(read.PageHeight(), 50);
    ASSERT_EQ(read.ShapeCount(), 1);
    EXPECT_EQ(read.GetShape(0)->Name(), "logo");
    EXPECT_FALSE(read.ThumbnailDirty());
}

}  // namespace
