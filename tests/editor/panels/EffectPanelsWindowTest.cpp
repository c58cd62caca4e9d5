// The effect panels on the real main window (offscreen), driven by real keys and clicks in both sets: the
// edits' Enter rule and key filters, Cancel giving back an effect applied earlier with the opacity, Apply of
// the adjustments, the effect chooser, one undo group per drag and committed edit, and none left by Cancel.

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <pugixml.hpp>

#include "../EditorFakes.h"
#include "../WindowFixture.h"
#include "../PanelStandIns.h"
#include "../WindowDriving.h"
#include "editor/commands/CommandStates.h"
#include "editor/commands/EffectCommands.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/ObjectCommands.h"
#include "editor/commands/PanelSync.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/effects/dtpColorEffects.h"
#include "engine/effects/dtpEmbossEffects.h"
#include "engine/effects/dtpFrameEffects.h"
#include "engine/effects/dtpShadowEffects.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "platform/XmlHelper.h"

namespace {

using N = std::string_view;

class EffectPanelsWindowTest : public ::testing::Test {
protected:
    // Each run builds a fresh main window with fake services and two rectangles, 40 wide at x 10
    // and x 60 so they don't overlap, each given an effect stack and selected.
    void SetUp() override
    {
        Window = NewMainWindow(Services);
        for (int i = 0; i < 2; ++i) {
            auto shape = std::make_unique<TdtpRectangleShape>();
            // The raw pointer is taken before the move, because the unique_ptr is empty once
            // AddShape has taken it.
            Shapes[i] = shape.get();
            GiveEffectStack(*Shapes[i]);
            Document().AddShape(std::move(shape));
            Shapes[i]->SetDocBounds(10 + 50 * i, 10, 40, 40);
            Shapes[i]->SetSelected(true);
        }
        // Adding the shapes must leave no undo entries, since several tests count undo steps from
        // zero.
        Document().ClearUndo();
        // This runs only after every shape is selected, so the panels are synced to the full
        // selection.
        Window->Controller().FDocumentSelectionChanged();
    }
    // The window goes before the fixture does, so the Shapes pointers into its document must not
    // be used after this.
    void TearDown() override { Window.reset(); }

    TdtpDocument& Document() { return Window->FDocument(); }
    // Precondition: the slot holds an E. A slot of another type gives a null pointer, which is
    // then dereferenced.
    template <class E>
    E& Slot(int shape, int slot)
    {
        return *dynamic_cast<E*>(Shapes[shape]->GetEffect(slot));
    }
    template <class T>
    T& Control(N name)
    {
        return ::Control<T>(*Window, name);
    }
    // The current page is serialised into a scratch "Page" root, so comparing two results checks
    // every saved attribute byte for byte.
    std::string PageXml()
    {
        pugi::xml_document scratch;
        Document().CurrentPage()->SaveToXml(scratch.append_child("Page"));
        return xml::SaveDocument(scratch);
    }
    // Types the text into the emptied edit and presses Enter.
    void Enter(N name, const QString& text)
    {
        auto& edit = Control<QLineEdit>(name);
        edit.clear();
        QTest::keyClicks(&edit, text);
        QTest::keyClick(&edit, Qt::Key_Return);
    }
    void Click(N name) { QTest::mouseClick(&Control<QToolButton>(name), Qt::LeftButton); }
    int SliderValue(N name) { return Control<QAbstractSlider>(name).value(); }

    TFakeServices Services;
    std::unique_ptr<TfrmMain> Window;
    // These pointers don't own anything; the document owns the shapes.
    TdtpRectangleShape* Shapes[2] = {};
};

}  // namespace

// Rows come in pairs, one for each panel set, and are entered in order, so later rows overwrite
// earlier ones on the same control.
TEST_F(EffectPanelsWindowTest, EnterFollowsEachRowsRangeAndResetInBothSets)
{
    struct TCase {
        N Edit;
        const char* Typed;
        N Slider;
        int Position;
        const char* Shown;
    };
    // Values out of range are either clamped, where opacity 300 shows 255 at slider 1000, or
    // reset, where emboss 0 shows 100, hue -1001 shows 0 and shadow shift -30 shows 20. Opacity
    // 128 lands at 502, which is 128/255 of 1000 rounded; "5-" gives 0.
    const TCase cases[] = {
        {ctl::txtObjectShadowOpacity, "300", ctl::tbarShadowopacity, 1000, "255"},
        {ctl::txtEffectShadowSOpacity, "300", ctl::XTBShadowOpacity2, 1000, "255"},
        {ctl::txtObjectShadowOpacity, "128", ctl::tbarShadowopacity, 502, "128"},
        {ctl::txtEffectShadowSOpacity, "128", ctl::XTBShadowOpacity2, 502, "128"},
        {ctl::txtEmbossHeight, "0", ctl::tbarEmbossHeight, 100, "100"},
        {ctl::txtEffectEmbossHeight, "0", ctl::XiTrackBarEmbossHeight, 100, "100"},
        {ctl::txtHueValue, "-5", ctl::XTBHue, -5, "-5"},
        {ctl::txtHueValue, "5-", ctl::XTBHue, 0, "0"},
        {ctl::txtHue, "-1001", ctl::tbarHue, 0, "0"},
        {ctl::txtObjectShadowHDisp, "-30", ctl::tbarShadowhdisp, 20, "20"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Edit) + " \"" + c.Typed + "\"");
        Enter(c.Edit, QString::fromLatin1(c.Typed));
        EXPECT_EQ(SliderValue(c.Slider), c.Position);
        EXPECT_EQ(Control<QLineEdit>(c.Edit).text(), QString::fromLatin1(c.Shown));
    }
    // The last rows reached the shapes: hue -5 of 1000 in the ribbon set, then the legacy shift of 20.
    EXPECT_FLOAT_EQ(Slot<TdtpHSLAdjustEffect>(1, esHSLAdjust).Hue(), 0);
    EXPECT_FLOAT_EQ(Slot<TdtpShadowEffect>(0, esShadow).DeltaX(), 20);
    // This follows the last effect-set opacity row, 128 at slider position 502.
    EXPECT_FLOAT_EQ(Slot<TdtpShadowEffect>(1, esShadow).Intensity(), 1.004f);
    EXPECT_EQ(Slot<TdtpEmbossEffect>(0, esEmboss).Emboss(), 100);
}

// "77" is committed first so there is a known value that the rejected entries must leave in place.
TEST_F(EffectPanelsWindowTest, TextThatIsNoWholeNumberChangesNothing)
{
    Enter(ctl::txtEffectShadowOpacity, QStringLiteral("77"));
    const std::string before = PageXml();
    const int undo = Document().UndoCount();
    // "5.5" gets through this edit's key filter, since it accepts one dot, so Enter sees it and
    // must refuse it; the empty text is refused too. Both stay shown as typed.
    for (const char* typed : {"5.5", ""}) {
        SCOPED_TRACE(typed);
        Enter(ctl::txtEffectShadowOpacity, QString::fromLatin1(typed));
        EXPECT_EQ(SliderValue(ctl::XTBShadowOpacity), 77);
        EXPECT_EQ(Control<QLineEdit>(ctl::txtEffectShadowOpacity).text(), QString::fromLatin1(typed));
    }
    EXPECT_EQ(PageXml(), before);
    EXPECT_EQ(Document().UndoCount(), undo);
}

// Every edit receives the same keys, and the three filters differ as follows. The signed groups
// keep digits and every minus but drop the dots, giving "-12-3". The next group keeps digits and
// every dot but no minus, giving "1.2.3". The last group accepts only the first dot, giving
// "1.23".
TEST_F(EffectPanelsWindowTest, EachGroupOfEditsFiltersItsKeys)
{
    struct TCase {
        N Edit;
        const char* Shown;
    };
    // The same keys typed into each: letters never pass.
    const TCase cases[] = {
        {ctl::txtObjectShadowHDisp, "-12-3"},     {ctl::txtHueValue, "-12-3"},
        {ctl::txtEffectShadowHposition, "-12-3"}, {ctl::txtObjectShadowOpacity, "1.2.3"},
        {ctl::txtEmbossHeight, "1.2.3"},          {ctl::txtEffectShadowOpacity, "1.23"},
        {ctl::txtFrameRadiusBox, "1.23"},         {ctl::txtSepiaWidth, "1.23"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Edit));
        auto& edit = Control<QLineEdit>(c.Edit);
        edit.clear();
        QTest::keyClicks(&edit, QStringLiteral("-1.2a-.3x"));
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.Shown));
    }
}

TEST_F(EffectPanelsWindowTest, CancelGivesBackAShadowAppliedEarlierAndTheOpacity)
{
    Enter(ctl::txtEffectShadowVposition, QStringLiteral("4"));
    Click(ctl::AdvGbEShadowApply);
    // The opacity is set directly after Apply and the undo list is emptied, so the baseline is the
    // applied shadow plus alpha 128 with no history behind it. Cancel has to restore that baseline
    // without using undo.
    Shapes[0]->SetMasterAlpha(128);
    Document().ClearUndo();
    const std::string applied = PageXml();

    QTest::keyClick(&Control<QAbstractSlider>(ctl::tbarShadowhdisp), Qt::Key_Left);
    // End moves the opacity slider to its maximum, which the previewed shape shows as alpha 255.
    QTest::keyClick(&Control<QAbstractSlider>(ctl::XTBShadowOpacity), Qt::Key_End);
    EXPECT_EQ(Shapes[0]->MasterAlpha(), 255);
    ASSERT_TRUE(Control<QToolButton>(ctl::btnShadowCancel).isEnabled());
    const std::string previewed = PageXml();
    // If the preview had changed nothing, the Cancel check below would pass without proving
    // anything.
    ASSERT_NE(previewed, applied);

    Click(ctl::btnShadowCancel);
    EXPECT_EQ(PageXml(), applied) << "the applied shadow and the opacity 128 come back";
    EXPECT_TRUE(Slot<TdtpShadowEffect>(0, esShadow).Enabled());
    EXPECT_EQ(Shapes[0]->MasterAlpha(), 128);
    EXPECT_FALSE(Window->State().PreviewPending);
    EXPECT_EQ(Window->State().PreviewEffectSlot, kNoEffectSlot);
    EXPECT_EQ(Document().UndoCount(), 0) << "an Undo would bring the cancelled preview back";
}

// Blur is entered in the effect set, which here acts on the second shape.
TEST_F(EffectPanelsWindowTest, CancelOfANewEffectSwitchesItOffAndKeepsTheOpacityThereWas)
{
    // The alpha is set before any preview, so Cancel has to keep it and not reset it to a default.
    Shapes[1]->SetMasterAlpha(60);
    Enter(ctl::txtEffectBlurRadious, QStringLiteral("500"));
    EXPECT_TRUE(Shapes[1]->GetEffect(esBlur)->Enabled());
    Click(ctl::AdvGbEBlurCancel);
    EXPECT_FALSE(Shapes[1]->GetEffect(esBlur)->Enabled());
    // Nothing was applied before: the shapes end as they were, which the opacity 60 is part of.
    EXPECT_EQ(Shapes[1]->MasterAlpha(), 60);
}

// The rows alternate between the two sets. Hue and saturation both record esHSLAdjust, and
// brightness and contrast both record esBrightContr.
TEST_F(EffectPanelsWindowTest, AdjustmentApplyRecordsItsSlotFromEitherSet)
{
    struct TCase {
        N Slider;
        N Apply;
        TEffectStackSlot Slot;
    };
    const TCase cases[] = {{ctl::XTBHue, ctl::AdvGbHULApply, esHSLAdjust},
                           {ctl::tbarBrightness, ctl::btnBrightnessApply, esBrightContr},
                           {ctl::tbarSaturation, ctl::btnHSLApply, esHSLAdjust},
                           {ctl::XTBContrast, ctl::AdvGbBrigthApply, esBrightContr}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Apply));
        // PageUp moves the slider by a page step, which starts a pending preview that Apply then
        // commits.
        QTest::keyClick(&Control<QAbstractSlider>(c.Slider), Qt::Key_PageUp);
        EXPECT_TRUE(Window->State().PreviewPending);
        Click(c.Apply);
        EXPECT_FALSE(Window->State().PreviewPending);
        EXPECT_EQ(Window->State().AppliedEffectSlot, c.Slot);
        EXPECT_TRUE(Shapes[0]->GetEffect(c.Slot)->Enabled());
    }
}

// The chooser button owns this menu. Triggering each action must show only that action's bar, at
// the width listed.
TEST_F(EffectPanelsWindowTest, TheEffectMenuShowsOneBarAtItsWidth)
{
    auto& menu = Control<QMenu>(ctl::AdvPMEffectSelect);
    EXPECT_EQ(Control<QToolButton>(ctl::AdvGMbChooseEffect).menu(), &menu);
    const std::pair<N, int> expected[] = {{ctl::aaxxx1, 589},       {ctl::Blur2, 650},  {ctl::Emboss1, 400},
                                          {ctl::PolygonMask1, 345}, {ctl::Sepia1, 400}, {ctl::aaa1, 885}};
    for (const auto& [item, width] : expected) {
        SCOPED_TRACE(std::string(item));
        Control<QAction>(item).trigger();
        // Every bar is checked after each trigger, so a bar left visible by the previous item
        // fails here.
        for (const TEffectMenuItem& other : EffectMenuItems()) {
            auto& bar = Control<QWidget>(other.Bar);
            EXPECT_EQ(!bar.isHidden(), other.Name == item) << other.Bar;
            if (other.Name == item) {
                EXPECT_EQ(bar.sizeHint().width(), width);
            }
        }
    }
}

TEST_F(EffectPanelsWindowTest, ADragIsOneUndoGroupAndSoIsACommittedEdit)
{
    const std::string before = PageXml();
    auto& slider = Control<QAbstractSlider>(ctl::XiTrackBarFrameWidth);
    // Holding the slider down marks the steps as one drag. Three single steps then take the width
    // from 0 to 3 on the second shape.
    slider.setSliderDown(true);
    for (int i = 0; i < 3; ++i) slider.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    slider.setSliderDown(false);
    EXPECT_EQ(SliderValue(ctl::XiTrackBarFrameWidth), 3);
    EXPECT_EQ(Slot<TdtpFrameEffect>(1, esFrame).FrameWidth(), 3);
    // A single Undo must bring back the page and leave nothing behind, which proves that the three
    // steps formed one group.
    Document().Undo();
    EXPECT_EQ(PageXml(), before);
    EXPECT_EQ(Document().UndoCount(), 0) << "more than one undo group";

    // An object-set edit acts on the first shape and must also come back with one Undo.
    Enter(ctl::txtObjectFrameSpacing, QStringLiteral("7"));
    EXPECT_EQ(Slot<TdtpFrameEffect>(0, esFrame).FrameSpacing(), 7);
    Document().Undo();
    EXPECT_EQ(PageXml(), before);
    EXPECT_EQ(Document().UndoCount(), 0) << "more than one undo group";
}
