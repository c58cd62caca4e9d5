// The object, shape, line and star controls on the real main window (offscreen), driven by real keys and
// clicks: each control changes its property on the selected shapes of its class and on nothing else, in
// one undo group that one Undo takes back byte for byte; the copies agree; the number edits keep their rule.

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <sstream>

#include "../EditorFakes.h"
#include "../WindowFixture.h"
#include "../SelectionKeepsDocument.h"
#include "../WindowDriving.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/ObjectCommands.h"
#include "editor/commands/PanelSync.h"
#include "editor/panels/ColorButton.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpLineShape.h"
#include "engine/shapes/dtpPolygonShape.h"

namespace {

using N = std::string_view;

// The shapes of the page: four selected of four classes, one rectangle left unselected.
enum TShapeIndex { Rect, Star, Line, Round, Unselected };

// Saves each shape into its own XML document under a "Shape" node and returns the texts in
// document order. Because SetUp adds shapes in TShapeIndex order, index i of the result is that
// enum's shape. Tests compare two results string by string, so a changed string means a control
// reached that shape.
std::vector<std::string> ShapeXmls(const TdtpDocument& document)
{
    std::vector<std::string> shapes;
    for (int i = 0; i < document.ShapeCount(); ++i) {
        // A fresh document for each shape keeps one shape's text from carrying another's.
        pugi::xml_document xml;
        document.GetShape(i)->SaveToXml(xml.append_child("Shape"));
        std::ostringstream text;
        xml.save(text);
        shapes.push_back(text.str());
    }
    return shapes;
}

// Public: the table's actions take the fixture as an argument.
class ObjectPanelsWindowTest : public ::testing::Test {
public:
    // Five shapes are added in the enum's order, so Shape(Rect) through Shape(Unselected) find the
    // right one. The first four are selected and the last is not.
    void SetUp() override
    {
        Window = NewMainWindow(Services);
        Add(std::make_unique<TdtpRectangleShape>(), true);
        Add(std::make_unique<TdtpStarShape>(), true);
        Add(std::make_unique<TdtpLineShape>(), true);
        Add(std::make_unique<TdtpRoundRectShape>(), true);
        Add(std::make_unique<TdtpRectangleShape>(), false);
        // Without this, the additions would count as undo records. An Undo in a test could then
        // remove a shape, and OpacityReachesEverySliderOnce could not expect exactly 4 records.
        Document().ClearUndo();
        // Fills every panel from the four selected shapes before any test drives a control.
        Window->Controller().FDocumentSelectionChanged();
    }
    void TearDown() override { Window.reset(); }

    TdtpDocument& Document() { return Window->FDocument(); }
    TdtpShape& Shape(int index) { return *Document().GetShape(index); }

    // Every shape gets the same bounds. Later tests read them as left 10, top 10, width 70 and
    // height 40: the unselected left stays 10 and the width slider shows 70.
    void Add(std::unique_ptr<TdtpShape> shape, bool selected)
    {
        // The raw pointer is taken before the move, because the unique_ptr is empty once the
        // document owns the shape.
        TdtpShape* placed = shape.get();
        GiveEffectStack(*placed);
        Document().AddShape(std::move(shape));
        placed->SetDocBounds(10, 10, 70, 40);
        placed->SetSelected(selected);
    }

    // The global qualifier is needed because this member template hides the namespace-scope
    // Control of the same name.
    template <class T>
    T& Control(N name)
    {
        return ::Control<T>(*Window, name);
    }

    void StepSlider(N name, int from, Qt::Key key = Qt::Key_Right)
    {
        ::StepSlider(Control<QAbstractSlider>(name), from, key);
    }

    void Click(N name) { ClickNearLeftEdge(Control<QAbstractButton>(name)); }

    // Types the text into the edit and presses Enter.
    void Enter(N name, const QString& text)
    {
        // Clears the old text with real keys, so the edit's input rule sees each keystroke as a
        // person's typing would. Only Return commits the value.
        auto& edit = Control<QLineEdit>(name);
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClicks(&edit, text);
        QTest::keyClick(&edit, Qt::Key_Return);
    }

    int SliderValue(N name) { return Control<QAbstractSlider>(name).value(); }

    // Declared before Window, so it is destroyed after the window; TearDown also resets Window
    // first.
    TFakeServices Services;
    std::unique_ptr<TfrmMain> Window;
};

// Name labels the trace and Act drives one control through the fixture. Changes lists the
// TShapeIndex values whose XML must differ afterwards; every other shape must stay byte-equal.
struct TControlCase {
    const char* Name;
    std::function<void(ObjectPanelsWindowTest&)> Act;
    std::vector<int> Changes;
};

}  // namespace

TEST_F(ObjectPanelsWindowTest, EachControlChangesItsClassOfTheSelectionInOneUndoGroup)
{
    // Builds an action that steps the named slider from the given start value with the default
    // Right key.
    const auto slider = [](N name, int from) {
        return [name, from](ObjectPanelsWindowTest& t) { t.StepSlider(name, from); };
    };
    const auto click = [](N name) { return [name](ObjectPanelsWindowTest& t) { t.Click(name); }; };
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so the
    // signal is emitted by hand with the same index.
    const auto arrow = [](N name) {
        return [name](ObjectPanelsWindowTest& t) {
            auto& box = t.Control<QComboBox>(name);
            box.setCurrentIndex(2);
            emit box.activated(2);
        };
    };
    // Unselected appears in no Changes list, so every case also checks that the unselected
    // rectangle stays untouched.
    const std::vector<int> all = {Rect, Star, Line, Round};
    // Class-specific controls list only their class. For example, CbShapesOutline must change
    // Rect, Star and Round but leave the Line.
    const TControlCase cases[] = {
        {"XTBShapesOpacity", slider(ctl::XTBShapesOpacity, 100), all},
        {"XTBObjectOpacity", slider(ctl::XTBObjectOpacity, 100), all},
        {"tbarOpacity", slider(ctl::tbarOpacity, 100), all},
        {"dialNewRotateObject", slider(ctl::dialNewRotateObject, 45), all},
        {"RadioDialAdvToolPanel", slider(ctl::RadioDialAdvToolPanel, 45), all},
        {"XTBShapesWidth", slider(ctl::XTBShapesWidth, 80), all},
        {"XTBObjectHeight", slider(ctl::XTBObjectHeight, 50), all},
        {"CbAspectRatioShapes", click(ctl::CbAspectRatioShapes), all},
        {"AdvGlowButton26", click(ctl::AdvGlowButton26), all},
        {"AdvGlowButton2", click(ctl::AdvGlowButton2), all},
        {"XTBlinewidth", slider(ctl::XTBlinewidth, 10), {Line}},
        {"XTBArrowOneWidth", slider(ctl::XTBArrowOneWidth, 30), {Line}},
        {"XTBArrowTwoLength", slider(ctl::XTBArrowTwoLength, 30), {Line}},
        {"CbArrowOne", arrow(ctl::CbArrowOne), {Line}},
        {"XTBCornerWidth", slider(ctl::XTBCornerWidth, 30), {Round}},
        {"XtbStarEdgeUnit", slider(ctl::XtbStarEdgeUnit, 10), {Star}},
        {"XTBStarInnnerUnit", slider(ctl::XTBStarInnnerUnit, 500), {Star}},
        {"XTBShapesOutlineWidth", slider(ctl::XTBShapesOutlineWidth, 10), all},
        {"XTBShapesfillOpacity", slider(ctl::XTBShapesfillOpacity, 100), all},
        {"CbShapesOutline", click(ctl::CbShapesOutline), {Rect, Star, Round}},
        {"cbfill", click(ctl::cbfill), all},
    };
    // Each case records the page, the shapes and the undo count, acts once, compares, then undoes
    // once. The next case therefore starts from the same page.
    for (const TControlCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string pageBefore = PageXml(Document());
        const std::vector<std::string> before = ShapeXmls(Document());
        const int undoBefore = Document().UndoCount();
        c.Act(*this);
        const std::vector<std::string> after = ShapeXmls(Document());
        ASSERT_EQ(after.size(), before.size());
        for (int i = 0; i < static_cast<int>(after.size()); ++i) {
            // For XTBCornerWidth, Changes is {Round}, which is 3. Shape 3 must differ, and shapes
            // 0, 1, 2 and 4 must match their earlier text.
            const bool expected = std::find(c.Changes.begin(), c.Changes.end(), i) != c.Changes.end();
            EXPECT_EQ(after[i] != before[i], expected) << "shape " << i;
        }
        EXPECT_GT(Document().UndoCount(), undoBefore);
        Document().Undo();
        // If the control had pushed two groups, one Undo would leave the count one above
        // undoBefore.
        EXPECT_EQ(Document().UndoCount(), undoBefore) << "more than one undo group";
        // The whole page is compared, so Undo must restore every shape and page setting, not only
        // the changed ones.
        EXPECT_EQ(PageXml(Document()), pageBefore);
    }
}

TEST_F(ObjectPanelsWindowTest, OpacityReachesEverySliderOnce)
{
    // One Right step from 127 gives 128 on all four selected shapes. The unselected one keeps 255,
    // and each slider copy and edit then shows 128.
    StepSlider(ctl::XTBObjectOpacity, 127);
    for (int i : {Rect, Star, Line, Round}) EXPECT_EQ(Shape(i).MasterAlpha(), 128) << i;
    EXPECT_EQ(Shape(Unselected).MasterAlpha(), 255);
    for (N name : {ctl::tbarOpacity, ctl::XTBObjectOpacity, ctl::XTBShapesOpacity, ctl::XTBAdvTPOpacity})
        EXPECT_EQ(SliderValue(name), 128) << name;
    EXPECT_EQ(Control<QLineEdit>(ctl::txtObjectOpacity).text(), QStringLiteral("128"));
    EXPECT_EQ(Control<QLineEdit>(ctl::txtAdvTPOpacityValue).text(), QStringLiteral("128"));
    // One record per shape: the copies shown did not apply the value again.
    EXPECT_EQ(Document().UndoCount(), 4);
}

// Typing 300 clamps to the maximum 255 in the edit and on the slider. After 100 is applied, "12.5"
// changes neither the slider nor the page. Typing 300 again sets 255 on the shapes, so the clamped
// value is applied and not only shown.
TEST_F(ObjectPanelsWindowTest, OpacityEditTakesItsRangesMaximumAndIgnoresNonWholeNumbers)
{
    Enter(ctl::txtObjectOpacity, QStringLiteral("300"));
    EXPECT_EQ(Control<QLineEdit>(ctl::txtObjectOpacity).text(), QStringLiteral("255"));
    EXPECT_EQ(SliderValue(ctl::tbarOpacity), 255);
    Enter(ctl::txtObjectOpacity, QStringLiteral("100"));
    EXPECT_EQ(Shape(Rect).MasterAlpha(), 100);
    const std::string before = PageXml(Document());
    Enter(ctl::txtObjectOpacity, QStringLiteral("12.5"));
    EXPECT_EQ(SliderValue(ctl::tbarOpacity), 100);
    EXPECT_EQ(PageXml(Document()), before);
    Enter(ctl::txtObjectOpacity, QStringLiteral("300"));
    EXPECT_EQ(Shape(Star).MasterAlpha(), 255);
}

// The same keys give different results. The ribbon edit refuses the second point and the letter,
// giving "1.23". The legacy edit refuses only the letter, giving "1.2.3".
TEST_F(ObjectPanelsWindowTest, RibbonEditsRefuseASecondDecimalPointAndLettersLegacyEditsOnlyLetters)
{
    auto& ribbon = Control<QLineEdit>(ctl::txtObjectOpacityValue);
    ribbon.clear();
    QTest::keyClicks(&ribbon, QStringLiteral("1.2.3a"));
    EXPECT_EQ(ribbon.text(), QStringLiteral("1.23"));
    auto& legacy = Control<QLineEdit>(ctl::txtObjectOpacity);
    legacy.clear();
    QTest::keyClicks(&legacy, QStringLiteral("1.2.3a"));
    EXPECT_EQ(legacy.text(), QStringLiteral("1.2.3"));
}

TEST_F(ObjectPanelsWindowTest, DialNumberRule)
{
    // One step from 89 puts the dial at 90. Both dials then stand at 90, both edits show 270, and
    // the shape's angle is 90.
    StepSlider(ctl::dialNewRotateObject, 89);
    EXPECT_EQ(SliderValue(ctl::dialNewRotateObject), 90);
    EXPECT_EQ(Control<QLineEdit>(ctl::txtRotateobjectValue).text(), QStringLiteral("270"));
    EXPECT_EQ(SliderValue(ctl::RadioDialAdvToolPanel), 90);
    EXPECT_EQ(Control<QLineEdit>(ctl::txtAdvTPRotateValue).text(), QStringLiteral("270"));
    EXPECT_FLOAT_EQ(Shape(Rect).DocAngle(), 90);

    // Moving the panel dial away from 90 first means the typed 270 must bring both dials back to
    // 90 for the checks to pass.
    StepSlider(ctl::RadioDialAdvToolPanel, 200);
    Enter(ctl::txtAdvTPRotateValue, QStringLiteral("270"));
    EXPECT_EQ(SliderValue(ctl::RadioDialAdvToolPanel), 90);
    EXPECT_EQ(SliderValue(ctl::dialNewRotateObject), 90);
    EXPECT_FLOAT_EQ(Shape(Star).DocAngle(), 90);
}

// Traced cases: "1000" gives 100 edges and 200 corners; "7" gives 7 and 14. Both "0" and "3" give
// 5 edges and 10 corners, since the slider's least value is 5.
TEST_F(ObjectPanelsWindowTest, StarEdgesEditTakesTheNearerEndOfItsRange)
{
    struct TCase {
        const char* Typed;
        int Edges;  // where the slider stands and what the edit shows
        int Corners;
    };
    // 0 and 3 lie below the edit's 1..100 and the slider's least 5: a ten-point star, never a 200-point one.
    const TCase cases[] = {{"1000", 100, 200}, {"0", 5, 10}, {"7", 7, 14}, {"3", 5, 10}};
    // SetUp placed a star at index Star, so the cast holds.
    auto& star = dynamic_cast<TdtpStarShape&>(Shape(Star));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        Enter(ctl::txtEdgeunitvalue, QString::fromLatin1(c.Typed));
        EXPECT_EQ(SliderValue(ctl::XtbStarEdgeUnit), c.Edges);
        EXPECT_EQ(Control<QLineEdit>(ctl::txtEdgeunitvalue).text(), QString::number(c.Edges));
        EXPECT_EQ(star.CornerCount(), c.Corners);
        EXPECT_EQ(SliderValue(ctl::tbarCornerCount), c.Edges);
    }
}

// With width 60 and height 30, a width step to 80 gives height 40. With height 20 it gives 26.67,
// which every height slider and the spin box show as 27.
TEST_F(ObjectPanelsWindowTest, PreservedAspectMovesTheHeightSliderWithoutApplyingItAgain)
{
    struct TAspect {
        float Height;
        int ShownHeight;
    };
    for (const TAspect aspect : {TAspect{30, 40}, TAspect{20, 27}}) {
        SCOPED_TRACE(aspect.Height);
        // Only Rect is selected for the width step, so no other shape is resized.
        Document().ClearSelection();
        TdtpShape& shape = Shape(Rect);
        // Aspect keeping is off while the bounds are set and on afterwards, so the ratio kept is
        // 60 to the given height.
        shape.SetPreserveAspect(false);
        shape.SetDocBounds(10, 10, 60, aspect.Height);
        shape.SetPreserveAspect(true);
        shape.SetSelected(true);
        Window->Controller().FDocumentSelectionChanged();
        StepSlider(ctl::XTBShapesWidth, 79);
        EXPECT_FLOAT_EQ(shape.DocWidth(), 80);
        EXPECT_NEAR(shape.DocHeight(), 80 * aspect.Height / 60, 0.01);
        for (N name : {ctl::XTBShapesHeight, ctl::XTBObjectHeight, ctl::tbarScaleHeight})
            EXPECT_EQ(SliderValue(name), aspect.ShownHeight) << name;
        EXPECT_EQ(Control<QSpinBox>(ctl::spinAlHeight).value(), aspect.ShownHeight);
        EXPECT_EQ(Control<QSpinBox>(ctl::spinAlWidth).value(), 80);
    }
}

// Typing alone must leave the page unchanged. Return applies left 25 to the selected shapes, and
// the unselected one keeps left 10. One Undo then restores the page byte for byte.
TEST_F(ObjectPanelsWindowTest, SpinEditAppliesOnceWhenCommitted)
{
    auto& left = Control<QSpinBox>(ctl::spinAlLeft);
    left.selectAll();
    const std::string before = PageXml(Document());
    QTest::keyClicks(&left, QStringLiteral("25"));
    EXPECT_EQ(PageXml(Document()), before) << "typing alone moves nothing";
    QTest::keyClick(&left, Qt::Key_Return);
    EXPECT_FLOAT_EQ(Shape(Rect).DocLeft(), 25);
    EXPECT_FLOAT_EQ(Shape(Unselected).DocLeft(), 10);
    Document().Undo();
    EXPECT_EQ(PageXml(Document()), before);
}

TEST_F(ObjectPanelsWindowTest, BlankSizeSpinEditKeepsTheFocus)
{
    // The window is shown and made active, since widgets in an inactive window do not take
    // keyboard focus.
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    // Raises the dock holding the size spin boxes so they can take focus.
    Control<QDockWidget>(frames::DockPanelRight2).raise();
    auto& width = Control<QSpinBox>(ctl::spinAlWidth);
    width.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return width.hasFocus(); }));
    width.selectAll();
    QTest::keyClick(&width, Qt::Key_Backspace);
    Control<QSpinBox>(ctl::spinAlLeft).setFocus();
    // Lets queued focus events run. The blank width box must refuse to give its focus to the left
    // box.
    QTest::qWait(50);
    EXPECT_TRUE(width.hasFocus());
}

TEST_F(ObjectPanelsWindowTest, UndoneFlipRestoresTheFlagAndSyncNeverFlips)
{
    // The flip mirrors Rect and checks the flip button. Resyncing must read the flag and never
    // toggle it, either before or after the Undo.
    Click(ctl::AdvGlowButton26);
    EXPECT_TRUE(Shape(Rect).Mirrored());
    EXPECT_TRUE(Control<QAbstractButton>(ctl::btnObjectFlipH).isChecked());
    Window->Controller().FDocumentSelectionChanged();
    EXPECT_TRUE(Shape(Rect).Mirrored());
    Document().Undo();
    EXPECT_FALSE(Shape(Rect).Mirrored());
    Window->Controller().FDocumentSelectionChanged();
    EXPECT_FALSE(Shape(Rect).Mirrored());
}

TEST_F(ObjectPanelsWindowTest, FillColourFromTheDialogReachesPolygonsAndTwins)
{
    // The click opens a modal dialog and blocks. This zero-delay timer runs inside the dialog's
    // event loop, picks red and accepts. If the modal widget is not a colour dialog, nothing is
    // chosen and the checks below fail.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        dialog->setCurrentColor(QColor(255, 0, 0));
        dialog->accept();
    });
    Click(ctl::CpbshapesFillColor);
    // Only polygon shapes take the fill, so the selected Line is left out. The unselected
    // rectangle must keep its own colour.
    for (int i : {Rect, Star, Round})
        EXPECT_EQ(dynamic_cast<TdtpPolygonShape&>(Shape(i)).FillColor(), RGB(255, 0, 0)) << i;
    EXPECT_NE(dynamic_cast<TdtpPolygonShape&>(Shape(Unselected)).FillColor(), RGB(255, 0, 0));
    for (N twin : {ctl::CcbFillColor, ctl::cpbAdvPolFillCol, ctl::cpbFillColor})
        EXPECT_EQ(Control<TColorButton>(twin).Color(), QColor(255, 0, 0)) << twin;
}

// Delegates to the shared check that selecting each kind of shape leaves the document as it was.
TEST_F(ObjectPanelsWindowTest, SelectingEachKindLeavesTheDocumentAsItWas)
{
    ExpectSelectingEachKindKeepsDocument(Document());
}

// The hidden legacy tool window may be shown at any time: selecting a shape fills its sliders and their edits
// with the shape's numbers, as the ribbon's copies show them.
TEST_F(ObjectPanelsWindowTest, SelectionFillsTheLegacyCopies)
{
    // Distinct values are set before any selection, so each copy must show the shape's number and
    // not a default. With 14 corners the edge sliders and the corner edit show 7; Rect's width is
    // 70 from SetUp.
    static_cast<TdtpStarShape&>(Shape(Star)).SetCornerCount(14);
    static_cast<TdtpLineShape&>(Shape(Line)).SetLineWidth(6);
    static_cast<TdtpRoundRectShape&>(Shape(Round)).SetCornerWidth(9);
    static_cast<TdtpPolygonShape&>(Shape(Rect)).SetOutlineWidth(3);
    static_cast<TdtpPolygonShape&>(Shape(Rect)).SetFillAlpha(77);
    struct TCase {
        int Shape;
        N Ribbon;
        N Legacy;
        N LegacyEdit;
        int Expected;
    };
    const TCase cases[] = {
        {Star, ctl::XtbStarEdgeUnit, ctl::tbarCornerCount, ctl::txtCornerCount, 7},
        {Line, ctl::XTBlinewidth, ctl::tbarLinewidth, ctl::txtLineWidth, 6},
        {Round, ctl::XTBCornerWidth, ctl::tbarRentangleCornerWidth, ctl::txtRentangleCornerWidth, 9},
        {Rect, ctl::XTBShapesWidth, ctl::tbarScaleWidth, ctl::txtObjectScaleWidth, 70},
        {Rect, ctl::XTBShapesOutlineWidth, ctl::tbarOutlineWidth, ctl::txtOutlineWidth, 3},
        {Rect, ctl::XTBShapesfillOpacity, ctl::tbarFillOpacity, ctl::txtFillOpacity, 77},
    };
    // One shape at a time is selected and focused, so the panels fill from that shape alone.
    for (const TCase& c : cases) {
        Document().ClearSelection();
        Shape(c.Shape).SetSelected(true);
        Document().SetFocusedShape(&Shape(c.Shape));
        Window->Controller().FDocumentSelectionChanged();
        EXPECT_EQ(SliderValue(c.Ribbon), c.Expected) << c.Ribbon;
        EXPECT_EQ(SliderValue(c.Legacy), c.Expected) << c.Legacy;
        EXPECT_EQ(Control<QLineEdit>(c.LegacyEdit).text(), QString::number(c.Expected)) << c.LegacyEdit;
    }
}
