/*
 * Tests that a placeholder and a snap bitmap are each built as a grouped pair: a white rectangle
 * frame and a caption memo that cannot be edited. They also check that resizing stretches both
 * children while the caption stays 2 mm inside, and that loading XML and clearing keep the same
 * child objects. Finally, any shape can take a placeholder, and a memo's text shows or hides it.
 * ExpectFrame holds the checks that both owner classes share. The suite initializes units and
 * points glyph lookup at the fixture font config once, before any test runs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <pugixml.hpp>

#include "engine/Units.h"
#include "engine/shapes/dtpBitmapShape.h"
#include "engine/shapes/dtpMemoShape.h"
#include "engine/shapes/dtpPlaceHolder.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "platform/GlyphOutlines.h"

namespace {

// Both children of a frame carry these anchors, and so does a placeholder added to another shape.
constexpr TdtpAnchors kFrameAnchors = 0x0078;  // {SizeXProp, SizeYProp, LeftLock, TopLock}

class PlaceHolderTest : public ::testing::Test {
protected:
    // Captions are memos: their font comes from the fixture fonts, never from the system's configuration.
    static void SetUpTestSuite()
    {
        // Runs once before the suite's first test, so every shape below is made with units already
        // initialized.
        InitializeUnits();
        SetGlyphFontConfigFile(SC_FIXTURES "/fonts/fonts.conf");
    }
    static void TearDownTestSuite() { SetGlyphFontConfigFile(""); }
};

// The frame and its caption, as a placeholder and a snap bitmap both hold them.
void ExpectFrame(const TdtpShape& owner, float width, float height)
{
    ASSERT_EQ(owner.ShapeCount(), 2);
    // dynamic_cast yields null for a child of the wrong class, and the ASSERTs below then stop the
    // check before any dereference.
    auto* frame = dynamic_cast<TdtpRectangleShape*>(owner.GetShape(0));
    auto* caption = dynamic_cast<TdtpMemoShape*>(owner.GetShape(1));
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(frame->FillColor(), MakeTColor(0xFFFFFF));
    EXPECT_EQ(frame->OutlineColor(), clBlack);
    EXPECT_EQ(frame->OutlineWidth(), 0);
    EXPECT_FLOAT_EQ(frame->DocWidth(), width);
    EXPECT_FLOAT_EQ(frame->DocHeight(), height);
    EXPECT_EQ(caption->Text(), u"Place image here");
    EXPECT_EQ(caption->Alignment(), 2);
    EXPECT_EQ(caption->VertAlign(), 1);
    EXPECT_FALSE(caption->AutoSize());
    EXPECT_FALSE(caption->AllowEdit());
    // 12 points in millimetres: 12 x 25.4 / 72 = 4.2333 mm.
    EXPECT_NEAR(caption->GetFontHeight(), 12 * 25.4 / 72, 1e-4);
    EXPECT_FLOAT_EQ(caption->DocLeft(), 2);
    EXPECT_FLOAT_EQ(caption->DocTop(), 2);
    // The caption sits 2 mm in from each side, so it is 4 mm narrower and shorter than the frame;
    // at 40 x 30 that is 36 x 26.
    EXPECT_FLOAT_EQ(caption->DocWidth(), width - 4);
    EXPECT_FLOAT_EQ(caption->DocHeight(), height - 4);
    // Casting both to the common base gives the initializer list a single element type.
    for (const TdtpShape* child :
         {static_cast<const TdtpShape*>(frame), static_cast<const TdtpShape*>(caption)}) {
        EXPECT_EQ(child->Anchors(), kFrameAnchors);
        EXPECT_TRUE(child->KeepOnClear());
        EXPECT_FALSE(child->AllowSelect());
    }
    EXPECT_TRUE(owner.Grouped());
}

TEST_F(PlaceHolderTest, APlaceHolderIsAWhiteFrameWithItsCaption)
{
    TdtpPlaceHolder holder;
    EXPECT_FLOAT_EQ(holder.DocWidth(), 40);
    EXPECT_FLOAT_EQ(holder.DocHeight(), 30);
    ExpectFrame(holder, 40, 30);

    TdtpSnapBitmap snap;
    EXPECT_FLOAT_EQ(snap.DocWidth(), 120);
    EXPECT_FLOAT_EQ(snap.DocHeight(), 80);
    ExpectFrame(snap, 120, 80);
    // The snap bitmap's caption accessor returns its second child, the memo checked above.
    EXPECT_EQ(snap.GetCaptionShape(), snap.GetShape(1));
}

TEST_F(PlaceHolderTest, AResizedPlaceHolderStretchesItsChildrenAndKeepsTheCaptionsInset)
{
    TdtpPlaceHolder holder;
    // Child positions stay relative to the holder: the frame remains at (0, 0) though the holder
    // moves to (5, 5), and the caption is 80 - 8 by 60 - 8 at (2, 2).
    holder.SetDocBounds(5, 5, 80, 60);
    const TdtpShape& frame = *holder.GetShape(0);
    const TdtpShape& caption = *holder.GetShape(1);
    EXPECT_FLOAT_EQ(frame.DocLeft(), 0);
    EXPECT_FLOAT_EQ(frame.DocTop(), 0);
    EXPECT_FLOAT_EQ(frame.DocWidth(), 80);
    EXPECT_FLOAT_EQ(frame.DocHeight(), 60);
    EXPECT_FLOAT_EQ(caption.DocLeft(), 2);
    EXPECT_FLOAT_EQ(caption.DocTop(), 2);
    EXPECT_FLOAT_EQ(caption.DocWidth(), 72);
    EXPECT_FLOAT_EQ(caption.DocHeight(), 52);
}

TEST_F(PlaceHolderTest, ReadingXmlIntoAPlaceHolderReusesItsChildren)
{
    TdtpPlaceHolder source;
    source.SetDocBounds(1, 2, 60, 45);
    pugi::xml_document xml;
    source.SaveToXml(xml.append_child("Shape"));

    TdtpPlaceHolder copy;
    // Kept so the check below can show that loading reuses this child object instead of replacing
    // it.
    TdtpShape* frame = copy.GetShape(0);
    copy.LoadFromXml(xml.first_child());
    ASSERT_EQ(copy.ShapeCount(), 2);
    EXPECT_EQ(copy.GetShape(0), frame);
    EXPECT_FLOAT_EQ(copy.GetShape(0)->DocWidth(), 60);
    // Both children survive Clear; ExpectFrame shows that each has KeepOnClear set.
    copy.Clear();
    EXPECT_EQ(copy.ShapeCount(), 2);
}

TEST_F(PlaceHolderTest, AnyShapeTakesAPlaceHolderAndAnEmptyTextShowsIt)
{
    TdtpEffectShape shape;
    shape.SetDocBounds(10, 10, 60, 40);
    // After this call the shape reports 40 x 30, the placeholder's default size, although its
    // bounds were set to 60 x 40 just above.
    shape.AddPlaceHolder();
    ASSERT_EQ(shape.ShapeCount(), 1);
    auto* holder = dynamic_cast<TdtpPlaceHolder*>(shape.GetShape(0));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->Anchors(), kFrameAnchors);
    EXPECT_TRUE(holder->KeepOnClear());
    EXPECT_FLOAT_EQ(shape.DocWidth(), 40);
    EXPECT_FLOAT_EQ(shape.DocHeight(), 30);
    shape.SetPlaceHolderVisible(false);
    EXPECT_FALSE(holder->Visible());
    shape.SetPlaceHolderVisible(true);
    EXPECT_TRUE(holder->Visible());

    TdtpMemoShape memo;
    memo.AddPlaceHolder();
    TdtpShape* memoHolder = memo.GetShape(0);
    // Non-empty text hides the memo's placeholder, and setting the text back to empty shows it
    // again.
    memo.SetText(u"words");
    EXPECT_FALSE(memoHolder->Visible());
    memo.SetText(u"");
    EXPECT_TRUE(memoHolder->Visible());
}

}  // namespace
