// What a person does in the real main window (offscreen) is never lost: a deleted page comes back with one
// Undo and the steps before it stay undoable; the adjustments keep the shape's fill and Cancel gives back
// every slot; Apply keeps what the panel shows; a closed text pop-up ends the edit; the circle angle is the
// angle of the text's arc. Real clicks and keys on the real widgets throughout.

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>
#include <memory>
#include <pugixml.hpp>

#include "../TestHome.h"
#include "EditorFakes.h"
#include "WindowFixture.h"
#include "PanelStandIns.h"
#include "WindowDriving.h"
#include "editor/commands/ColorFill.h"
#include "editor/commands/ColorPicker.h"
#include "editor/commands/EditCommands.h"
#include "editor/commands/EffectCommands.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/unitLib.h"
#include "editor/commands/PageCommands.h"
#include "editor/commands/PanelSync.h"
#include "editor/commands/TextCommands.h"
#include "editor/commands/unitLibInsert.h"
#include "editor/dialogs/UnitEditText.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpEffectShape.h"
#include "engine/dtpPage.h"
#include "engine/effects/dtpBlurEffects.h"
#include "engine/effects/dtpGradientEffects.h"
#include "engine/effects/dtpShadowEffects.h"
#include "engine/effects/dtpTextureEffects.h"
#include "engine/shapes/dtpFreehandShape.h"
#include "engine/shapes/dtpMemoShape.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/shapes/dtpPolygonText.h"
#include "engine/shapes/dtpTextShape.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"
#include "platform/GlyphOutlines.h"
#include "platform/SettingsStore.h"
#include "platform/XmlHelper.h"

namespace {

using N = std::string_view;

// Serialises a shape, or a page passed as one, into a scratch XML document and returns the text;
// tests compare these strings to prove that something came back exactly as it was.
std::string Xml(const TdtpShape& shape)
{
    pugi::xml_document scratch;
    shape.SaveToXml(scratch.append_child("Shape"));
    return xml::SaveDocument(scratch);
}

class LostWorkWindowTest : public ::testing::Test {
protected:
    // For the whole suite, glyph outlines come from the fonts listed in the fixture's config file;
    // the setting is emptied again once the suite ends.
    static void SetUpTestSuite() { SetGlyphFontConfigFile(SC_FIXTURES "/fonts/fonts.conf"); }
    static void TearDownTestSuite() { SetGlyphFontConfigFile(""); }

    void SetUp() override
    {
        Window = NewMainWindow(Services);
        Window->SetValue(frames::AdvToolBarPager, 2);
        Window->resize(1200, 900);
        // Shown without asking for the active state that the keyboard tests ask for; the flag is
        // left at its default.
        ASSERT_TRUE(ShowMainWindow(*Window, Services));
        // A step that cannot be undone would show a message box and wait for a person.
        Document().OnShowMessage = [this](TdtpDocument*, const std::string& text) { Messages.push_back(text); };
    }
    void TearDown() override
    {
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
        Window.reset();
    }

    TdtpDocument& Document() { return Window->FDocument(); }
    TDocumentView& View() { return *Window->DocumentFrame()->View(); }
    // Mouse events go to the view's viewport, the widget inside the scroll area that actually
    // paints the canvas and receives clicks.
    QWidget& Canvas() { return *View().viewport(); }
    template <class T>
    T& Control(N name)
    {
        // Qualified with :: so that it calls the free Control function rather than this member
        // template, which has the same name.
        return ::Control<T>(*Window, name);
    }
    void Trigger(N name) { Control<QAction>(name).trigger(); }
    void Click(N name) { QTest::mouseClick(&Control<QToolButton>(name), Qt::LeftButton); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The view is focused first, so shortcuts such as Ctrl+Z reach the document view rather
        // than whichever panel control last held the focus.
        View().setFocus();
        QTest::keyClick(&View(), key, modifiers);
    }
    // Where a point of the current page (mm) shows on the canvas.
    QPoint OnCanvas(float x, float y)
    {
        const TdtpPage& page = *Document().CurrentPage();
        const TFloatPoint p = Document().DocToClient({page.DocLeft() + x, page.DocTop() + y});
        // Rounded, not truncated: a client point of 12.6 becomes 13, not 12, so clicks land on the
        // nearest pixel to the page point.
        return {static_cast<int>(std::lround(p.X)), static_cast<int>(std::lround(p.Y))};
    }
    void ClickCanvas(QPoint at) { QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, at); }
    void ClickThumbnail(int row)
    {
        auto& list = Control<QListView>(ctl::lvThumbs);
        // Row n is the nth page; the click lands in the middle of that row's rectangle inside the
        // list's viewport.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          list.visualRect(list.model()->index(row, 0)).center());
    }
    // A shape of the editor's kind, with its effect stack, selected alone.
    template <class T>
    T& Add(float left, float top, float width, float height)
    {
        // The document takes ownership; the returned reference stays usable while the document
        // keeps the shape.
        auto owned = std::make_unique<T>();
        T& shape = *owned;
        GiveEffectStack(shape);
        Document().AddShape(std::move(owned));
        shape.SetDocBounds(left, top, width, height);
        Document().ClearSelection();
        shape.SetSelected(true);
        // The undo list is emptied after the shape is placed and selected, so UndoCount counts
        // only the steps the test takes next; the selection change then makes the panels show this
        // shape.
        Document().ClearUndo();
        Window->Controller().FDocumentSelectionChanged();
        return shape;
    }
    void Type(N name, const QString& text)
    {
        auto& edit = Control<QLineEdit>(name);
        // The old text is selected and erased, then the new text is typed with no Enter, so the
        // value sits only in the edit until something reads it.
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClicks(&edit, text);
    }

    TTestHome Home;
    TFakeServices Services;
    std::unique_ptr<TfrmMain> Window;
    std::vector<std::string> Messages;
};

}  // namespace

// ---- A deleted page comes back ----

TEST_F(LostWorkWindowTest, UndoAfterDeletingAPageBringsItBackAndReachesEveryEarlierStep)
{
    Trigger(cmd::mnuRectangle);
    // The rectangle goes on page 0, the star below on the new page 1, so each page holds one
    // shape.
    ClickCanvas(OnCanvas(20, 20));
    ASSERT_EQ(Document().ShapeCount(), 1);
    Click(ctl::AdvGBtnNew);
    ASSERT_EQ(Document().PageCount(), 2);
    ClickThumbnail(1);
    ASSERT_EQ(Document().CurrentPageIndex(), 1);
    Trigger(cmd::mnuStar);
    ClickCanvas(OnCanvas(30, 30));
    ASSERT_EQ(Document().ShapeCount(), 1);
    // The test leaves the second page and comes back to it before deleting it.
    ClickThumbnail(0);
    ClickThumbnail(1);
    // A snapshot of page 1, star included, to compare with the page that Undo brings back.
    const std::string second = Xml(*Document().GetPage(1));
    // The delete asks for confirmation; the fake services answer it Yes from this script.
    Services.ExpectedPrompts.push_back({"", mtConfirmation, mrYes});
    Trigger(cmd::mnuDeletePage);
    ASSERT_EQ(Document().PageCount(), 1);

    // A single Ctrl+Z must bring back the whole page, identical to the snapshot.
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(Document().PageCount(), 2);
    EXPECT_EQ(Xml(*Document().GetPage(1)), second);
    // Then the star, the added page and the rectangle, each with Ctrl+Z.
    for (int i = 0; i < 20 && Document().UndoCount() > 0; ++i) Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(Document().PageCount(), 1);
    EXPECT_EQ(Document().GetPage(0)->ShapeCount(), 0);
    // The message is streamed only when the expectation fails, that is when the list is not empty,
    // so front() always has an element.
    EXPECT_TRUE(Messages.empty()) << Messages.front();
    // Waited for, since the Undo action's enabled state may be updated only after the last undo's
    // events are processed.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Control<QAction>(cmd::mnuUndo).isEnabled(); }));
}

// ---- Undo takes back what the person did: a cancelled preview and a page colour ----

TEST_F(LostWorkWindowTest, ACancelledPreviewLeavesNothingForUndo)
{
    Trigger(cmd::mnuRectangle);
    ClickCanvas(OnCanvas(20, 20));
    ASSERT_EQ(Document().ShapeCount(), 1);
    // The undo count with just the drawn rectangle; after Cancel it must be the same again.
    const int drawn = Document().UndoCount();
    // The rectangle's middle, in mm of the page.
    const TdtpShape& rectangle = *Document().GetShape(0);
    const TdtpPage& page = *Document().CurrentPage();
    // Page millimetres, the unit OnCanvas takes: the page's own left edge is subtracted here
    // because OnCanvas adds it back.
    const float middleX = rectangle.DocLeft() - page.DocLeft() + rectangle.DocWidth() / 2;
    const float middleY = rectangle.DocTop() - page.DocTop() + rectangle.DocHeight() / 2;
    // Ribbon page 1, where the emboss controls are.
    Window->SetValue(frames::AdvToolBarPager, 1);
    Trigger(ctl::Emboss1);
    const QImage before = Canvas().grab().toImage();

    // One PageUp on the height slider starts a preview: the emboss is switched on and the canvas
    // changes before anything is applied.
    QTest::keyClick(&Control<QAbstractSlider>(ctl::XiTrackBarEmbossHeight), Qt::Key_PageUp);
    ASSERT_TRUE(dynamic_cast<const TdtpEffectShape&>(rectangle).GetEffect(esEmboss)->Enabled());
    ASSERT_NE(Canvas().grab().toImage(), before) << "the preview shows";
    Click(ctl::AdvGbEmbossCancel);
    // After Cancel the canvas must match the picture taken before the preview, pixel for pixel.
    EXPECT_EQ(Canvas().grab().toImage(), before);
    EXPECT_EQ(Document().UndoCount(), drawn) << "Cancel leaves nothing on the undo list";

    // The next Undo takes back the rectangle, the last thing done; the emboss never comes back.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Document().ShapeCount(), 0);
    const QImage undone = Canvas().grab().toImage();
    // Once the rectangle is undone, its middle must look like the page point (5, 5), with no
    // emboss left behind.
    EXPECT_EQ(undone.pixel(OnCanvas(middleX, middleY)), undone.pixel(OnCanvas(5, 5)))
        << "where the rectangle was, the page shows";
}

TEST_F(LostWorkWindowTest, APageColourPickedFromTheScreenIsOneUndoStep)
{
    TFakeScreen& screen = Services.FScreen;
    // A fake screen of one pixel, so the picker can only read this one colour.
    screen.Width = screen.Height = 1;
    screen.Pixels = {0x3366CC};
    // The colour picker's method setting is written before the pick, so the test does not depend
    // on what an earlier run stored.
    TSettingsStore().WriteString(ColorPickerKey, ColorPickerMethodValue, "0");
    Trigger(cmd::mnuRectangle);
    ClickCanvas(OnCanvas(20, 20));
    ASSERT_EQ(Document().ShapeCount(), 1);
    const std::string before = Xml(*Document().CurrentPage());

    // Canvas > Color Picker, then a click anywhere takes the colour under the pointer.
    QTest::mouseClick(&Control<QToolButton>(ctl::btncolPicker), Qt::LeftButton);
    // The colour picker is running once the slider shows 0xCC, the blue part of 0x3366CC as the
    // RGB check below reads it; this waits up to 2000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(Control<QAbstractSlider>(ctl::TrackB1).value() == 0xCC, 2000);
    // The press that takes the colour; it must set the current page's colour.
    QTest::mousePress(Window.get(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(Document().CurrentPage()->PageColor(), RGB(0x33, 0x66, 0xCC));

    // The first Ctrl+Z must undo only the page colour, leaving the rectangle and restoring the
    // page XML exactly; the second removes the rectangle.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Document().ShapeCount(), 1) << "Undo took the rectangle instead of the colour";
    EXPECT_EQ(Xml(*Document().CurrentPage()), before);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Document().ShapeCount(), 0);
    EXPECT_TRUE(Messages.empty()) << Messages.front();
}

// ---- The adjustments keep the fill; Cancel gives back every slot ----

TEST_F(LostWorkWindowTest, AdjustmentsKeepTheFillAndCancelGivesBackEverySlot)
{
    struct TCase {
        const char* What;
        N Slider;
        N Cancel;
    };
    // Each slider paired with the Cancel of its own panel; contrast and lightness have Cancel
    // buttons of their own.
    const TCase cases[] = {{"brightness", ctl::XTBBrightness, ctl::AdvGbBrightCancel},
                           {"contrast", ctl::tbarContrast, ctl::btnBrightnessCancel},
                           {"hue", ctl::XTBHue, ctl::AdvGbHSlCancel},
                           {"lightness", ctl::tbarLightness, ctl::btnHSLCancel}};
    auto& shape = Add<TdtpEllipseShape>(10, 10, 60, 60);
    // A cream and gold fill, and a brightness applied before.
    auto& fill = dynamic_cast<TdtpGradientEffect&>(*shape.GetEffect(esGradient));
    fill.SetColor1(Color32(MakeTColor(0xC8F0FF)));
    fill.SetColor2(Color32(MakeTColor(0x20B0E0)));
    fill.SetEnabled(true);
    // A brightness applied before the test and then cleared from the undo list: every Cancel below
    // must leave it in place.
    QTest::keyClick(&Control<QAbstractSlider>(ctl::XTBBrightness), Qt::Key_PageUp);
    Click(ctl::AdvGbBrigthApply);
    Document().ClearUndo();
    // The reference the shape must return to after each Cancel, with the gradient fill and the
    // earlier brightness in it.
    const std::string before = Xml(shape);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        QTest::keyClick(&Control<QAbstractSlider>(c.Slider), Qt::Key_PageUp);
        EXPECT_TRUE(shape.GetEffect(esGradient)->Enabled()) << "the fill stays on while it is adjusted";
        // The preview must change the shape itself, so that Cancel has something to give back.
        ASSERT_NE(Xml(shape), before);
        Click(c.Cancel);
        EXPECT_EQ(Xml(shape), before);
        EXPECT_TRUE(shape.GetEffect(esBrightContr)->Enabled()) << "the brightness applied before";
    }
}

TEST_F(LostWorkWindowTest, AnAppliedAdjustmentStaysWhenTheOtherIsApplied)
{
    struct TCase {
        const char* What;
        N FirstSlider, FirstApply, SecondSlider, SecondApply;
        // The ribbon's sliders, which show the shape's adjustments when it is chosen.
        N FirstShown, SecondShown;
    };
    // A value is applied through one slider and read back through another: contrast is set with
    // tbarContrast and shown on XTBContrast.
    const TCase cases[] = {
        {"hue, then brightness", ctl::XTBHue, ctl::AdvGbHULApply, ctl::XTBBrightness, ctl::AdvGbBrigthApply,
         ctl::XTBHue, ctl::XTBBrightness},
        {"contrast, then lightness", ctl::tbarContrast, ctl::btnBrightnessApply, ctl::tbarLightness,
         ctl::btnHSLApply, ctl::XTBContrast, ctl::XTBLightness},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        auto& shape = Add<TdtpEllipseShape>(10, 10, 60, 60);
        // The first adjustment is applied, then the second; the second's Apply must not switch off
        // the first.
        for (const auto& [slider, apply] :
             {std::pair{c.FirstSlider, c.FirstApply}, {c.SecondSlider, c.SecondApply}}) {
            QTest::keyClick(&Control<QAbstractSlider>(slider), Qt::Key_PageUp);
            Click(apply);
        }
        EXPECT_TRUE(shape.GetEffect(esHSLAdjust)->Enabled());
        EXPECT_TRUE(shape.GetEffect(esBrightContr)->Enabled());
        // Chosen again, the shape shows both adjustments in their sliders.
        ClickCanvas(OnCanvas(150, 150));
        ClickCanvas(OnCanvas(40, 40));
        ASSERT_TRUE(shape.Selected());
        EXPECT_NE(Control<QAbstractSlider>(c.FirstShown).value(), 0);
        EXPECT_NE(Control<QAbstractSlider>(c.SecondShown).value(), 0);
    }
}

// ---- Apply keeps what the panel shows ----

TEST_F(LostWorkWindowTest, ANumberTypedWithoutEnterCountsOnApply)
{
    struct TCase {
        N Edit;
        const char* Typed;
        N Apply;
        N Slider;
        int Position;
    };
    // Each value is typed with no Enter and read only when Apply is pressed; afterwards the edit
    // must keep the typed text and the slider must be at the listed position.
    const TCase cases[] = {
        {ctl::txtEffectBlurRadious, "500", ctl::AdvGbEBlurApply, ctl::XiTrackBarBlurRadius, 500},
        {ctl::txtEffectShadowSOpacity, "200", ctl::AdvGbEShadowApply, ctl::XTBShadowOpacity2, 784},
        {ctl::txtObjectShadowOpacity, "200", ctl::btnSadowApply, ctl::tbarShadowopacity, 784},
    };
    auto& shape = Add<TdtpRectangleShape>(10, 10, 40, 40);
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Edit));
        Type(c.Edit, QString::fromLatin1(c.Typed));
        Click(c.Apply);
        EXPECT_EQ(Control<QLineEdit>(c.Edit).text(), QString::fromLatin1(c.Typed));
        EXPECT_EQ(Control<QAbstractSlider>(c.Slider).value(), c.Position);
    }
    // The blur and shadow the shape holds after every Apply in the list.
    EXPECT_FLOAT_EQ(dynamic_cast<TdtpBlurEffect&>(*shape.GetEffect(esBlur)).OBlur(), 7.5f);
    EXPECT_FLOAT_EQ(dynamic_cast<TdtpShadowEffect&>(*shape.GetEffect(esShadow)).Intensity(), 1.568f);
    // Read back from the shape, the panels show the same.
    Window->Controller().FDocumentSelectionChanged();
    EXPECT_EQ(Control<QLineEdit>(ctl::txtEffectShadowSOpacity).text(), QStringLiteral("200"));
}

// A shadow switched on by one of its other controls takes the opacity its panel shows, so the panel still shows
// it after Apply and when the shape is chosen again.
TEST_F(LostWorkWindowTest, AShadowTakesTheOpacityItsPanelShowedWhenAnotherControlSwitchesItOn)
{
    const struct {
        N Blur;
        N Opacity;
        N Apply;
    } panels[] = {
        {ctl::XTBShadowBlurRadious, ctl::txtEffectShadowSOpacity, ctl::AdvGbEShadowApply},
        {ctl::tbarShadowhdisp, ctl::txtObjectShadowOpacity, ctl::btnSadowApply},
    };
    for (const auto& panel : panels) {
        SCOPED_TRACE(std::string(panel.Opacity));
        // Two shapes, so that clicking the second and then the first later makes the panels read
        // the shadow back from the first shape.
        auto& shape = Add<TdtpRectangleShape>(10, 10, 40, 40);
        auto& other = Add<TdtpRectangleShape>(70, 10, 20, 20);
        // The second Add left the other shape selected alone; this click at (30, 30) selects the
        // first shape instead.
        ClickCanvas(OnCanvas(30, 30));
        ASSERT_TRUE(shape.Selected() && !other.Selected());
        // The opacity the panel shows before the shadow exists; the new shadow must take this
        // value.
        const QString shown = Control<QLineEdit>(panel.Opacity).text();
        auto& slider = Control<QAbstractSlider>(panel.Blur);
        // A step on this panel's other slider is what switches the shadow on; the opacity edit
        // itself is never touched.
        StepSlider(slider, slider.value());
        Click(panel.Apply);
        const auto& shadow = dynamic_cast<TdtpShadowEffect&>(*shape.GetEffect(esShadow));
        EXPECT_TRUE(shadow.Enabled());
        EXPECT_EQ(Control<QLineEdit>(panel.Opacity).text(), shown);
        // The other shape, at 70 to 90 mm across and 10 to 30 mm down, is chosen and then the
        // first again, so its shadow is read back into the panel.
        ClickCanvas(OnCanvas(80, 20));
        ClickCanvas(OnCanvas(30, 30));
        EXPECT_EQ(Control<QLineEdit>(ctl::txtEffectShadowSOpacity).text(), shown);
    }
}

TEST_F(LostWorkWindowTest, APictureFillLiesAsTheTiledBoxShowsAfterApply)
{
    auto& shape = Add<TdtpRectangleShape>(10, 10, 40, 40);
    const std::string picture = (Home.Root() / "wood.png").string();
    // A plain 16 by 16 picture saved under the test's home; the fake open-file dialog answers with
    // its path.
    QImage wood(16, 16, QImage::Format_RGB32);
    wood.fill(QColor(150, 100, 50));
    ASSERT_TRUE(wood.save(QString::fromStdString(picture)));
    Services.OpenFileAnswer = picture;
    // Both states of the tiling box are tried, unticked first; the box is clicked only when it has
    // to change.
    for (const bool tiled : {false, true}) {
        SCOPED_TRACE(tiled ? "ticked" : "left alone");
        auto& box = Control<QCheckBox>(ctl::CbImageTiled);
        if (box.isChecked() != tiled) ClickNearLeftEdge(box);
        Click(ctl::btnBroewsImage);
        Click(ctl::AdvGbPitureApply);
        EXPECT_EQ(Control<QCheckBox>(ctl::CbImageTiled).isChecked(), tiled);
        // After Apply, the box and the texture effect on the shape must agree.
        EXPECT_EQ(dynamic_cast<TdtpTextureEffect&>(*shape.GetEffect(esTexture)).Tiled(), tiled);
    }
}

// ---- The wheel scrolls a dock ----

TEST_F(LostWorkWindowTest, TheWheelOverADockScrollsItAndLeavesItsControlsAlone)
{
    auto& text = Add<TdtpTextShape>(10, 10, 70, 20);
    text.SetText(u"Sigil");
    // Focused as a click on it focuses it: the Advanced Tools show the text's controls.
    Document().SetFocusedShape(&text);
    Document().DoSelectionChanged();
    auto& box = Control<QComboBox>(ctl::AdvHomeTextFont11);
    auto& dock = Control<QScrollArea>(frames::ScrollBoxRight);
    ASSERT_TRUE(box.isVisible());
    // The dock must have something to scroll, or the check that it scrolled would prove nothing.
    ASSERT_GT(dock.verticalScrollBar()->maximum(), 0) << "the dock has nothing to scroll";
    const std::string font = text.GetFontName();
    const QString shown = box.currentText();
    const int scrolled = dock.verticalScrollBar()->value();

    // A notch down over the font box, delivered as the window system delivers it.
    const QPointF at = QRectF(box.rect()).center();
    // A delta of -120 is one notch of a wheel turned down.
    QWheelEvent notch(at, box.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Marked spontaneous, as events from the window system are, and delivered through the
    // application's notify, so event filters and propagation to parents work as they do for a real
    // wheel.
    QSpontaneKeyEvent::setSpontaneous(&notch);
    QApplication::instance()->notify(&box, &notch);

    // The dock scrolls, while the font box under the pointer keeps its text, its font and its lack
    // of focus.
    EXPECT_GT(dock.verticalScrollBar()->value(), scrolled) << "the dock did not scroll";
    EXPECT_EQ(box.currentText(), shown);
    EXPECT_EQ(text.GetFontName(), font);
    EXPECT_FALSE(box.hasFocus());
}

// ---- Freehand ----

TEST_F(LostWorkWindowTest, EveryFreehandStrokeIsKeptFromThePressThatPlacesTheDrawing)
{
    Trigger(cmd::mnuCustom);
    // Two zigzag strokes; the first one's press places the drawing.
    for (const float y : {20.0f, 50.0f}) {
        QTest::mousePress(&Canvas(), Qt::LeftButton, {}, OnCanvas(20, y));
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(&Canvas(), OnCanvas(20 + 4.0f * step, y + (step % 2 ? 8.0f : 0.0f)));
        QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, OnCanvas(56, y));
    }
    ASSERT_EQ(Document().ShapeCount(), 1);
    // Return ends the drawing; no shape is being edited afterwards.
    Key(Qt::Key_Return);
    EXPECT_EQ(Document().EditedShape(), nullptr);
    auto& drawing = dynamic_cast<TdtpFreehandShape&>(*Document().GetShape(0));
    ASSERT_EQ(drawing.Contours().size(), 2U);
    // Each stroke keeps at least 9 points out of the press, the eight moves and the release.
    for (const auto& stroke : drawing.Contours()) EXPECT_GE(stroke.size(), 9U);
    // Ctrl+Z takes both strokes back as one step, then the placing.
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(Document().ShapeCount(), 1);
    for (const auto& stroke : drawing.Contours()) EXPECT_LT(stroke.size(), 2U);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Document().ShapeCount(), 0);
}

// ---- A closed text pop-up ends the edit ----

TEST_F(LostWorkWindowTest, AClosedTextPopupEndsTheEditConfirmedOrCancelled)
{
    struct TCase {
        const char* What;
        bool Memo;
        std::function<void(TpopupEditText&, QWidget& canvas)> Close;
        bool Confirmed;
    };
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        return [k, m](TpopupEditText& popup, QWidget&) {
            // The key goes to the memo box when the pop-up has one, otherwise to its one-line
            // edit.
            QWidget* box = popup.txtTextMemo() ? static_cast<QWidget*>(popup.txtTextMemo()) : popup.txtTextEdit();
            QTest::keyClick(box, k, m);
        };
    };
    // A click at canvas point (5, 5), away from the text at 40 mm, counts as confirming the edit.
    const auto clickPage = [](TpopupEditText&, QWidget& canvas) {
        QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(5, 5));
    };
    const TCase cases[] = {
        {"Enter in the line", false, key(Qt::Key_Return), true},
        {"Esc in the line", false, key(Qt::Key_Escape), false},
        {"a click on the page beside the line", false, clickPage, true},
        {"Tab in the memo", true, key(Qt::Key_Tab), true},
        {"F2 in the memo", true, key(Qt::Key_F2), true},
        {"Ctrl+Enter in the memo", true, key(Qt::Key_Return, Qt::ControlModifier), true},
        {"a click on the page beside the memo", true, clickPage, true},
        {"Esc in the memo", true, key(Qt::Key_Escape), false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        while (Document().ShapeCount() > 0) Document().DeleteShape(0);
        TdtpTextBaseShape* text = c.Memo ? static_cast<TdtpTextBaseShape*>(&Add<TdtpMemoShape>(40, 40, 60, 30))
                                         : &Add<TdtpTextShape>(40, 40, 60, 20);
        text->SetText(u"Before");
        Document().ClearUndo();
        bool shown = false;
        // Queued before BeginShapeEdit: shown is checked right after that call returns, so the
        // pop-up is driven from events processed while the call runs.
        QTimer::singleShot(0, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* popup = dynamic_cast<TpopupEditText*>(widget); popup && popup->isVisible()) {
                    shown = true;
                    QWidget* box = c.Memo ? static_cast<QWidget*>(popup->txtTextMemo()) : popup->txtTextEdit();
                    // Ctrl+A selects the old text, so the typed word replaces it.
                    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(box, QStringLiteral("Bakery"));
                    c.Close(*popup, Canvas());
                }
        });
        Document().BeginShapeEdit(text);
        EXPECT_TRUE(shown);
        ASSERT_TRUE(QTest::qWaitFor([this] { return Document().EditedShape() == nullptr; }));
        EXPECT_EQ(text->Text(), c.Confirmed ? u"Bakery" : u"Before");
        // A confirmed edit is exactly one undo step; a cancelled one leaves none.
        EXPECT_EQ(Document().UndoCount(), c.Confirmed ? 1 : 0);
        if (c.Confirmed) {
            // Ctrl+Z on the page reaches the document again.
            ASSERT_TRUE(QTest::qWaitFor([this] { return Control<QAction>(cmd::mnuUndo).isEnabled(); }));
            // The main window must be active again after the pop-up closes, or Ctrl+Z would not
            // reach the document.
            ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
            Key(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(text->Text(), u"Before");
        }
    }
}

// ---- The circle angle is the angle of the arc ----

TEST_F(LostWorkWindowTest, TheCircleAngleIsTheArcsAngleUpToOneFullCircle)
{
    auto& text = Add<TdtpCurvedText>(20, 20, 80, 20);
    text.SetText(u"Bakery");
    text.SetCurveAngle(90);
    Document().ClearUndo();
    Window->Controller().FDocumentSelectionChanged();
    // A stored angle keeps its meaning: 90 is a half circle.
    auto& slider = Control<QAbstractSlider>(ctl::XTBCircleAngle);
    // The slider shows twice the stored curve angle: 90 appears as 180.
    EXPECT_EQ(slider.value(), 180);
    struct TCase {
        int From;
        Qt::Key Key;
        float CurveAngle;
        int Shown;
    };
    // Each case starts the slider at From and sends one key; for example 269 plus Right gives 270
    // and a curve angle of 135, its half, while Home and End go to -360 and 360.
    const TCase cases[] = {{269, Qt::Key_Right, 135, 270}, {-300, Qt::Key_Home, -180, -360},
                           {300, Qt::Key_End, 180, 360}, {-181, Qt::Key_Left, -91, -182}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.From);
        StepSlider(slider, c.From, c.Key);
        EXPECT_FLOAT_EQ(text.CurveAngle(), c.CurveAngle);
        // Read back from the shape, the slider must show the value the key produced.
        Window->Controller().FDocumentSelectionChanged();
        EXPECT_EQ(slider.value(), c.Shown);
    }
    // The slider spans -360 to 360, a full circle either way.
    EXPECT_EQ(slider.minimum(), -360);
    EXPECT_EQ(slider.maximum(), 360);
}
