// The fill tools on the real main window (offscreen), driven through their own controls: what each Cancel
// gives back, shape by shape and kind by kind, in one undo group; the picture chooser through a fake picker;
// and selecting any kind of shape with every slot on leaves the document as it was.

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../WindowFixture.h"
#include "../PanelStandIns.h"
#include "../SelectionKeepsDocument.h"
#include "../WindowDriving.h"
#include "editor/commands/ColorFill.h"
#include "editor/frame/EditorState.h"
#include "editor/commands/ObjectCommands.h"
#include "editor/commands/PanelSync.h"
#include "editor/frame/unitLib.h"
#include "editor/panels/ColorButton.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/effects/dtpGradientEffects.h"
#include "engine/effects/dtpTextureEffects.h"
#include "engine/shapes/dtpBitmapShape.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/shapes/dtpTextShape.h"
#include "platform/GlyphOutlines.h"

namespace {

using N = std::string_view;

// Three colours that differ from each other and from clRed, clGreen and clBlue, so an assertion
// can tell which step a colour came from.
const TColor kOrange = RGB(255, 128, 0);
const TColor kTeal = RGB(0, 128, 128);
const TColor kPink = RGB(255, 0, 128);

// Each test drives a fresh main window built over fake services; the helpers add shapes to its
// document, select them, and work its controls by object name.
class ColorFillWindowTest : public ::testing::Test {
public:
    // The font config is set once for the whole suite and cleared after it, so text shapes outline
    // glyphs from the fixture fonts.
    static void SetUpTestSuite() { SetGlyphFontConfigFile(SC_FIXTURES "/fonts/fonts.conf"); }
    static void TearDownTestSuite() { SetGlyphFontConfigFile(""); }
    // Also called by hand from the edge-case loop: the assignment replaces any earlier window, so
    // each case starts on a new window and document.
    void SetUp() override
    {
        Window = NewMainWindow(Services);
    }
    void TearDown() override { Window.reset(); }

    TdtpDocument& Document() { return Window->FDocument(); }

    template <class T>
    T* Add()
    {
        // The document takes ownership; the raw pointer stays valid for the test while the shape
        // is in the document.
        auto owned = std::make_unique<T>();
        T* shape = owned.get();
        // The effect stack is given before the shape joins the document; the casts in On and
        // Effect rely on every shape made here having one.
        GiveEffectStack(*shape);
        Document().AddShape(std::move(owned));
        shape->SetDocBounds(10, 10, 60, 30);
        return shape;
    }

    // The user selects the shapes; the first gets the focus, which is when their colours are kept.
    void Select(std::initializer_list<TdtpShape*> shapes)
    {
        // Focus goes through nullptr first, so the first shape is newly focused even if it already
        // held the focus.
        Document().ClearSelection();
        for (TdtpShape* shape : shapes) shape->SetSelected(true);
        Document().SetFocusedShape(nullptr);
        Document().SetFocusedShape(*shapes.begin());
        Document().DoSelectionChanged();
        // The undo stack is emptied so that a later Undo or UndoCount sees only what the controls
        // did, never the setup.
        Document().ClearUndo();
    }

    template <class T>
    T& Control(N name)
    {
        // The global helper is named with :: because this member of the same name would otherwise
        // hide it and call itself.
        return ::Control<T>(*Window, name);
    }

    // What the colour dialog hands on when the user accepts a colour.
    void Pick(N button, TColor color)
    {
        // The dialog is skipped: the button's ColorPicked signal is emitted directly, with the
        // TColor split into red, green and blue through Color32.
        emit Control<TColorButton>(button).ColorPicked(QColor(
            RedComponent(Color32(color)), GreenComponent(Color32(color)), BlueComponent(Color32(color))));
    }
    void Click(N name) { ClickNearLeftEdge(Control<QAbstractButton>(name)); }
    // Clicks a Cancel button and expects one undo group of it: one Undo takes all of it back.
    void Cancel(N name)
    {
        // Page XML is taken before and after the click. For example, with before at 0, the Cancel
        // must raise the count to at least 1, and one Undo must bring it back to 0; two groups
        // would leave 1 and fail.
        const int before = Document().UndoCount();
        const std::string previewed = PageXml(Document());
        Click(name);
        const std::string cancelled = PageXml(Document());
        // An ASSERT here ends only this helper; the calling case runs on.
        ASSERT_GT(Document().UndoCount(), before) << name << " recorded nothing";
        Document().Undo();
        EXPECT_EQ(Document().UndoCount(), before) << name << " is more than one undo group";
        EXPECT_EQ(PageXml(Document()), previewed);
        Document().Redo();
        EXPECT_EQ(PageXml(Document()), cancelled);
    }

    static bool On(const TdtpShape* shape, int slot)
    {
        return dynamic_cast<const TdtpEffectShape*>(shape)->GetEffect(slot)->Enabled();
    }
    template <class E>
    static E& Effect(const TdtpShape* shape, int slot)
    {
        return dynamic_cast<E&>(*dynamic_cast<const TdtpEffectShape*>(shape)->GetEffect(slot));
    }

    TFakeServices Services;
    std::unique_ptr<TfrmMain> Window;
};

struct TEdgeCase {
    const char* Name;
    std::function<void(ColorFillWindowTest&)> Run;
};

}  // namespace

TEST_F(ColorFillWindowTest, EachCancelGivesBackWhatTheShapeHadByItsKind)
{
    TTestHome home;
    const std::string picture = (home.Root() / "texture.png").string();
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(QString::fromStdString(picture)));

    // Rectangle fill, ribbon and legacy copies: the old colour, slot 8 off.
    const auto rectangleFill = [](N color, N cancel) {
        return [color, cancel](ColorFillWindowTest& t) {
            auto* rectangle = t.Add<TdtpRectangleShape>();
            rectangle->SetFillColor(kTeal);
            t.Select({rectangle});
            t.Pick(color, kOrange);
            ASSERT_EQ(rectangle->FillColor(), kOrange);
            t.Cancel(cancel);
            EXPECT_EQ(rectangle->FillColor(), kTeal);
            EXPECT_FALSE(On(rectangle, esFillGradient));
        };
    };
    // Bitmap: mono A, Apply, mono B, Cancel gives A back with slot 0 on.
    const auto bitmapMono = [](N color, N apply, N cancel) {
        // Apply between the two picks makes orange the kept colour, so Cancel must bring back
        // orange, not the bitmap's state from before any pick.
        return [color, apply, cancel](ColorFillWindowTest& t) {
            auto* bitmap = t.Add<TdtpBitmapShape>();
            t.Select({bitmap});
            t.Pick(color, kOrange);
            t.Click(apply);
            t.Pick(color, kPink);
            ASSERT_EQ(WinColor(Effect<TdtpGradientEffect>(bitmap, esGradient).Color1()), kPink);
            t.Cancel(cancel);
            EXPECT_TRUE(On(bitmap, esGradient));
            EXPECT_EQ(WinColor(Effect<TdtpGradientEffect>(bitmap, esGradient).Color1()), kOrange);
        };
    };
    const TEdgeCase cases[] = {
        {"rectangle, ribbon", rectangleFill(ctl::CcbFillColor, ctl::AdvGBSolid2Cancel)},
        {"rectangle, legacy", rectangleFill(ctl::cpbFillColor, ctl::btnPolygonColorCancel)},
        {"text gradient",
         [](ColorFillWindowTest& t) {
             auto* text = t.Add<TdtpTextShape>();
             text->SetFontColor(kTeal);
             t.Select({text});
             t.Pick(ctl::CcbGradientColor1, kOrange);
             // With the gradient slot on, the font colour reads clBlue; Cancel must bring back
             // kTeal and turn the slot off.
             ASSERT_EQ(text->GetFontColor(), clBlue);
             ASSERT_TRUE(On(text, esGradient));
             t.Cancel(ctl::AdvGbGradientCancel);
             EXPECT_EQ(text->GetFontColor(), kTeal);
             EXPECT_FALSE(On(text, esGradient));
         }},
        {"bitmap mono, ribbon", bitmapMono(ctl::CbMonoColor, ctl::AdvGbSolidApply, ctl::AdvGbSilidCancel)},
        {"bitmap mono, legacy",
         bitmapMono(ctl::cpbMonocolor, ctl::btnSolidColorApply, ctl::btnSolidColorCancel)},
        {"polygon and text by kind",
         [](ColorFillWindowTest& t) {
             auto* rectangle = t.Add<TdtpRectangleShape>();
             auto* text = t.Add<TdtpTextShape>();
             rectangle->SetFillColor(kTeal);
             rectangle->SetOutlineWidth(3);
             text->SetFontColor(kPink);
             t.Select({rectangle, text});
             // One pick of the second gradient colour reaches both shapes; Cancel must restore
             // each by its kind: fill colour and outline width for the rectangle, font colour for
             // the text.
             t.Pick(ctl::cpbGradientcolor2, kOrange);
             ASSERT_EQ(rectangle->FillColor(), clBlue);
             t.Cancel(ctl::btnGradientCancel);
             EXPECT_EQ(rectangle->FillColor(), kTeal);
             EXPECT_FLOAT_EQ(rectangle->OutlineWidth(), 3);
             EXPECT_EQ(text->GetFontColor(), kPink);
             EXPECT_FALSE(On(rectangle, esGradient));
             EXPECT_FALSE(On(text, esGradient));
         }},
        {"two rectangles keep their own",
         [](ColorFillWindowTest& t) {
             // Both shapes are selected but only the first is focused; each must still get its own
             // colour back, not the focused one's.
             auto* first = t.Add<TdtpRectangleShape>();
             auto* second = t.Add<TdtpRectangleShape>();
             first->SetFillColor(clRed);
             second->SetFillColor(clGreen);
             t.Select({first, second});
             t.Pick(ctl::CcbFillColor, kOrange);
             t.Cancel(ctl::AdvGBSolid2Cancel);
             EXPECT_EQ(first->FillColor(), clRed);
             EXPECT_EQ(second->FillColor(), clGreen);
         }},
        {"fill opacity",
         [](ColorFillWindowTest& t) {
             auto* rectangle = t.Add<TdtpRectangleShape>();
             rectangle->SetFillAlpha(180);
             t.Select({rectangle});
             auto& slider = t.Control<QAbstractSlider>(ctl::XTRFillOpacity);
             {
                 // The starting value is set with signals blocked so the setup changes nothing;
                 // the single Right key press is then the only change the window reacts to.
                 const QSignalBlocker silent(&slider);
                 slider.setValue(60);
             }
             QTest::keyClick(&slider, Qt::Key_Right);
             ASSERT_NE(rectangle->FillAlpha(), 180);
             t.Cancel(ctl::AdvGBSolid2Cancel);
             EXPECT_EQ(rectangle->FillAlpha(), 180);
         }},
        {"picture for a text",
         [picture](ColorFillWindowTest& t) {
             auto* text = t.Add<TdtpTextShape>();
             text->SetFontColor(kTeal);
             t.Select({text});
             // The fake services answer the open-file dialog with the PNG written above, so the
             // browse click applies a real file as a texture.
             t.Services.OpenFileAnswer = picture;
             t.Click(ctl::btnBroewsImage);
             EXPECT_EQ(text->GetFontColor(), clBlue);
             EXPECT_TRUE(On(text, esTexture));
             EXPECT_EQ(Effect<TdtpTextureEffect>(text, esTexture).Replace(), rmBlue);
             EXPECT_EQ(t.Control<QLineEdit>(ctl::txtFileName).text().toStdString(), picture);
             t.Cancel(ctl::AdvGbpitureCancel);
             EXPECT_FALSE(On(text, esTexture));
         }},
    };
    // Each case gets its own window through SetUp and TearDown, while the temporary home and
    // picture last for all cases; SCOPED_TRACE names the case in any failure.
    for (const TEdgeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        c.Run(*this);
        TearDown();
    }
}

// SavedFillStyles is keyed by shape pointer: selecting adds one entry, and deleting the shape must
// remove it, or the deleted shape's pointer would stay as a key.
TEST_F(ColorFillWindowTest, AShapeThatGoesTakesItsKeptColoursWithIt)
{
    auto* rectangle = Add<TdtpRectangleShape>();
    Select({rectangle});
    ASSERT_EQ(Window->Controller().Context().State.SavedFillStyles.count(rectangle), 1U);
    Document().DeleteSelection();
    EXPECT_EQ(Window->Controller().Context().State.SavedFillStyles.count(rectangle), 0U);
}

TEST_F(ColorFillWindowTest, DirectionReachesBothBoxesAndTheSwatchFollowsTheColours)
{
    auto* rectangle = Add<TdtpRectangleShape>();
    Select({rectangle});
    auto& box = Control<QComboBox>(ctl::cmbGradientdirection);
    // setCurrentIndex does not emit activated, which Qt sends only on user choice, so the signal
    // is emitted by hand; index 1 must give gdVertical and reach the second direction box too.
    box.setCurrentIndex(1);
    emit box.activated(1);
    EXPECT_EQ(Effect<TdtpGradientEffect>(rectangle, esGradient).Direction(), gdVertical);
    EXPECT_EQ(Control<QComboBox>(ctl::CbgradientDirection).currentIndex(), 1);
    Pick(ctl::CcbGradientColor1, clRed);
    Pick(ctl::CcbGradientColor2, clBlue);
    // The swatch's colors property must follow the two picks in order, red then blue.
    const QVariantList colors = Control<QWidget>(ctl::GradientTextpatten).property("colors").toList();
    ASSERT_EQ(colors.size(), 2);
    EXPECT_EQ(colors[0].value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(colors[1].value<QColor>(), QColor(Qt::blue));
    EXPECT_TRUE(Control<QWidget>(ctl::btnGradientCancel).isEnabled());
}

TEST_F(ColorFillWindowTest, SelectingEachKindKeepsTheDocument)
{
    // Every kind of shape is selected with every slot on, and the document must come out
    // unchanged.
    ExpectSelectingEachKindKeepsDocument(Document());
}
