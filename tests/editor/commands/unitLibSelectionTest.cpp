// The selection commands on a real document: the batch's lock and undo group, the guards, the values each
// routine gives the shapes and their effects, the shaped mask and the picture fill.

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <vector>

#include "../../NullDocumentHost.h"
#include "../../TestHome.h"
#include "SelectionCommandsFixture.h"
#include "editor/commands/unitLibSelection.h"
#include "engine/effects/dtpBlurEffects.h"
#include "engine/effects/dtpColorEffects.h"
#include "engine/effects/dtpGradientEffects.h"
#include "engine/effects/dtpMaskEffects.h"
#include "engine/effects/dtpShadowEffects.h"
#include "engine/effects/dtpTextureEffects.h"
#include "engine/shapes/dtpBitmapShape.h"
#include "engine/shapes/dtpMemoShape.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/shapes/dtpTextShape.h"

namespace {

using SelectionCommandsTest = SelectionCommandsFixture;

// A rectangle whose move refuses: the command fails half-way.
class TRefusingShape : public TdtpRectangleShape {
public:
    // Throwing from the top setter makes any command that moves this shape stop with
    // std::runtime_error, so the test below can check what the command leaves behind after a
    // partial run.
    void SetDocTop(float) override { throw std::runtime_error("refused"); }
};

}  // namespace

// One shape on the page: the command runs without the update lock, so the handler sees an update
// count of 0 on every notice.
TEST_F(SelectionCommandsTest, OneShapeOnThePageChangesWithoutLockOrGroup)
{
    TdtpShape* shape = Add<TdtpRectangleShape>();
    // Without the lock each setter tells the window about its shape at once.
    std::vector<TdtpShape*> notices;
    Document.OnShapeChanged = [&](TdtpDocument* d, TdtpShape* changed) {
        EXPECT_EQ(d->UpdateCount(), 0);
        notices.push_back(changed);
    };

    SetSelectionPosition(Ctx, 30, 40);

    // There are at least two notices, one from each setter (left and top), and each names the
    // shape.
    ASSERT_GE(notices.size(), 2u);
    for (TdtpShape* changed : notices) EXPECT_EQ(changed, shape);
    // Each setter is its own step.
    Document.Undo();
    EXPECT_FLOAT_EQ(shape->DocLeft(), 30);
    EXPECT_FLOAT_EQ(shape->DocTop(), 10);
    Document.Undo();
    EXPECT_FLOAT_EQ(shape->DocLeft(), 10);
    // Afterwards the wait cursor is released and selection syncing is switched back on.
    EXPECT_EQ(Services.WaitCursorDepth, 0);
    EXPECT_TRUE(State.SelectionSyncOn);
}

// Three shapes on the page, only the star selected (the bool given to Add). Each command takes the
// lock and opens an undo group.
TEST_F(SelectionCommandsTest, ThreeShapesOnThePageUndoAsOneStep)
{
    Add<TdtpRectangleShape>(false);
    TdtpShape* shape = Add<TdtpStarShape>(true);
    Add<TdtpEllipseShape>(false);
    const std::string before = PageXml();
    // Under the lock the shapes' changes reach the window as one notice, when the lock opens.
    int notices = 0;
    Document.OnShapeChanged = [&](TdtpDocument* d, TdtpShape*) {
        ++notices;
        EXPECT_EQ(d->UpdateCount(), 0);
    };

    // Two commands give two notices, one per command, each sent once its lock has opened again
    // (update count 0 inside the handler).
    SetSelectionPosition(Ctx, 30, 40);
    SetSelectionShadowIntensity(Ctx, 500);

    EXPECT_FLOAT_EQ(shape->DocTop(), 40);
    EXPECT_EQ(notices, 2);
    // Two undos bring the page XML back exactly, so each command was a single undo step.
    Document.Undo();
    Document.Undo();
    EXPECT_EQ(PageXml(), before);
    EXPECT_EQ(Document.UpdateCount(), 0);
}

// A host that counts invalidations of either kind shows that five changed shapes cost a single
// repaint.
TEST_F(SelectionCommandsTest, ManyShapesRepaintOnceWhenTheLockOpens)
{
    struct TCountingHost : TNullDocumentHost {
        TCountingHost() : TNullDocumentHost(800, 600) {}
        void InvalidateRect(const TRect&) override { ++Repaints; }
        void InvalidateAll() override { ++Repaints; }
        int Repaints = 0;
    } host;
    Document.SetHost(&host);
    for (int i = 0; i < 5; ++i) Add<TdtpEllipseShape>();
    // The counter is reset here because adding the shapes already repainted.
    host.Repaints = 0;
    SetSelectionOpacity(Ctx, 100);
    EXPECT_EQ(host.Repaints, 1);
    // The host is a local object, so it is detached before it goes out of scope while the document
    // lives on in the fixture.
    Document.SetHost(nullptr);
}

// The refusing shape is the second of two selected shapes, so the command throws part-way through
// the batch.
TEST_F(SelectionCommandsTest, AFailingSetterLeavesNoLockGroupFlagOrCursor)
{
    Add<TdtpRectangleShape>(true);
    Add<TRefusingShape>(true);
    TdtpShape* third = Add<TdtpEllipseShape>(false);

    EXPECT_THROW(SetSelectionPosition(Ctx, 30, 40), std::runtime_error);

    // Even on the exception path, the lock count, the sync flag and the wait cursor are back to
    // rest.
    EXPECT_EQ(Document.UpdateCount(), 0);
    EXPECT_TRUE(State.SelectionSyncOn);
    EXPECT_EQ(Services.WaitCursorDepth, 0);
    // The group was closed: a later change is a step of its own.
    Document.ClearUndo();
    third->SetMasterAlpha(10);
    third->SetMasterAlpha(20);
    // One undo leaves alpha at 10, not at its first value. Each setter was its own step, so no
    // group had been left open to merge them.
    Document.Undo();
    EXPECT_EQ(third->MasterAlpha(), 10);
}

// UpdatingControls set to true makes the value setters skip their work, while flips and text
// alignment still apply.
TEST_F(SelectionCommandsTest, WhileThePanelsFillOnlyFlipsAndAlignmentAct)
{
    auto* text = Add<TdtpTextShape>();
    Add<TdtpRectangleShape>(false);
    State.UpdatingControls = true;

    SetSelectionPosition(Ctx, 30, 40);
    SetSelectionShadowColor(Ctx, clRed);
    SetSelectionOpacity(Ctx, 10);
    FlipSelectionVertical(Ctx);
    FlipSelectionHorizontal(Ctx);
    SetSelectionTextAlignment(Ctx, 2);

    // Left stays at 10, no shadow is switched on, alpha stays 255, and no preview is queued.
    EXPECT_FLOAT_EQ(text->DocLeft(), 10);
    EXPECT_FALSE(Slot(text, esShadow)->Enabled());
    EXPECT_EQ(text->MasterAlpha(), 255);
    EXPECT_FALSE(State.PreviewPending);
    EXPECT_TRUE(text->Flipped());
    EXPECT_TRUE(text->Mirrored());
    EXPECT_EQ(text->Alignment(), 2);
    EXPECT_EQ(Document.UpdateCount(), 0);
}

// The only shape is unselected, so rotation and colour change nothing, queue no preview and leave
// no wait cursor.
TEST_F(SelectionCommandsTest, NothingSelectedChangesNothing)
{
    TdtpShape* shape = Add<TdtpRectangleShape>(false);
    SetSelectionRotation(Ctx, 90);
    SetSelectionColor(Ctx, clRed);
    EXPECT_FLOAT_EQ(shape->DocAngle(), 0);
    EXPECT_FALSE(State.PreviewPending);
    EXPECT_EQ(Services.WaitCursorDepth, 0);
}

// Every case fits angle = (180 - dial) wrapped into 0..360; for example, dial 270 gives -90, which
// wraps to 270.
TEST_F(SelectionCommandsTest, DialPositionsTurnTheShape)
{
    TdtpShape* shape = Add<TdtpRectangleShape>();
    const struct {
        int Dial;
        float Angle;
    } cases[] = {{0, 180}, {90, 90}, {180, 0}, {270, 270}};
    for (const auto& c : cases) {
        SetSelectionRotation(Ctx, c.Dial);
        EXPECT_FLOAT_EQ(shape->DocAngle(), c.Angle) << c.Dial;
    }
}

// A 20 x 10 shape with aspect ratio 2: width 40 gives height 40 / 2 = 20.
TEST_F(SelectionCommandsTest, WidthWithPreservedAspectCarriesTheHeight)
{
    TdtpShape* shape = Add<TdtpRectangleShape>();
    shape->SetDocBounds(0, 0, 20, 10);
    shape->SetPreserveAspect(true);
    shape->SetAspectRatio(2);

    SetSelectionWidth(Ctx, 40);
    EXPECT_FLOAT_EQ(shape->DocWidth(), 40);
    EXPECT_FLOAT_EQ(shape->DocHeight(), 20);

    // With MaxWidth 30, a request for 50 is clamped to 30 and the height follows the clamped
    // width, 30 / 2 = 15.
    shape->Constraints().MaxWidth = 30;
    SetSelectionWidth(Ctx, 50);
    EXPECT_FLOAT_EQ(shape->DocWidth(), 30);
    EXPECT_FLOAT_EQ(shape->DocHeight(), 15);
}

TEST_F(SelectionCommandsTest, StarAndEffectValuesAreScaledFromThePanels)
{
    // Five points give ten corners. The panel values 1000 and 384 are divided by 1000, giving 1.0
    // and 0.384.
    auto* star = Add<TdtpStarShape>();
    SetSelectionStar(Ctx, 5, 1000, 384);
    EXPECT_EQ(star->CornerCount(), 10);
    EXPECT_FLOAT_EQ(star->CornerX(), 1.0f);
    EXPECT_FLOAT_EQ(star->CornerY(), 0.384f);

    const struct {
        std::function<void()> Run;
        std::function<double()> Read;
        double Expected;
        int PreviewSlot;
    } cases[] = {
        {[&] { SetSelectionShadowIntensity(Ctx, 500); },
         [&] { return Slot<TdtpShadowEffect>(star, esShadow)->Intensity(); }, 1.0, esShadow},
        {[&] { SetSelectionShadowBlur(Ctx, 1000); },
         [&] { return Slot<TdtpShadowEffect>(star, esShadow)->Blur(); }, 15.0, esShadow},
        {[&] { SetSelectionShadowDeltaX(Ctx, -3); },
         [&] { return Slot<TdtpShadowEffect>(star, esShadow)->DeltaX(); }, -3.0, esShadow},
        {[&] { SetSelectionBlur(Ctx, 200, clRed); },
         [&] { return Slot<TdtpBlurEffect>(star, esBlur)->OBlur(); }, 3.0, esBlur},
        {[&] { SetSelectionBrightnessContrast(Ctx, 500, 500); },
         [&] { return Slot<TdtpBrightContrEffect>(star, esBrightContr)->Brightness(); }, 100.0,
         esBrightContr},
        {[&] { SetSelectionBrightnessContrast(Ctx, 0, 500); },
         [&] { return Slot<TdtpBrightContrEffect>(star, esBrightContr)->Contrast(); }, 2.25, esBrightContr},
        {[&] { SetSelectionHsl(Ctx, 250, 500, 750); },
         [&] { return Slot<TdtpHSLAdjustEffect>(star, esHSLAdjust)->Saturation(); }, 0.5, esHSLAdjust},
        {[&] { SetSelectionHsl(Ctx, 250, 500, 750); },
         [&] { return Slot<TdtpHSLAdjustEffect>(star, esHSLAdjust)->Lightness(); }, 0.75, esHSLAdjust},
        {[&] { SetSelectionSepia(Ctx, 40); }, [&] { return Slot<TdtpSepiaEffect>(star, esSepia)->Depth(); },
         40.0, esSepia},
    };
    // Each case runs a command, then reads the scaled value. Blur follows 15 per 1000 (200 gives
    // 3), and saturation and lightness follow 1 per 1000. Delta X and sepia depth pass through
    // unchanged. Each case also checks that the effect's slot is switched on and that the pending
    // preview names that slot.
    for (size_t i = 0; i < std::size(cases); ++i) {
        cases[i].Run();
        EXPECT_NEAR(cases[i].Read(), cases[i].Expected, 1e-5) << "case " << i;
        EXPECT_TRUE(Slot(star, cases[i].PreviewSlot)->Enabled()) << "case " << i;
        EXPECT_TRUE(State.PreviewPending);
        EXPECT_EQ(State.PreviewEffectSlot, cases[i].PreviewSlot) << "case " << i;
    }
    // Brightness and HSL switch the colour fills off.
    EXPECT_FALSE(Slot(star, esGradient)->Enabled());
}

// On a picture, colour switches the gradient fill on in two-colour mode with both colours opaque
// red. It also turns off the texture, the colour adjustments, the second gradient and the fill
// gradient, and resets the tag to 0.
TEST_F(SelectionCommandsTest, ColourOnAPictureSwitchesToTheMonoFill)
{
    auto* picture = Add<TdtpBitmapShape>();
    // All five slots are switched on first, so switching them off is visible; the nonzero tag
    // below does the same for the reset.
    for (int slot : {esTexture, esBrightContr, esHSLAdjust, esGradient2, esFillGradient})
        Slot(picture, slot)->SetEnabled(true);
    picture->SetTag(7);

    SetSelectionColor(Ctx, clRed);

    auto* fill = Slot<TdtpGradientEffect>(picture, esGradient);
    EXPECT_TRUE(fill->Enabled());
    EXPECT_EQ(fill->PaletteMethod(), pmTwoColors);
    EXPECT_EQ(fill->Color1(), 0xFFFF0000u);
    EXPECT_EQ(fill->Color2(), 0xFFFF0000u);
    for (int slot : {esTexture, esBrightContr, esHSLAdjust, esGradient2, esFillGradient})
        EXPECT_FALSE(Slot(picture, slot)->Enabled()) << slot;
    EXPECT_EQ(picture->Tag(), 0);
    EXPECT_EQ(State.PreviewEffectSlot, esGradient);
}

// On polygons, colour is written into the gradient's first colour (opaque lime) whether or not the
// fill is on, and its on/off state is left as it was.
TEST_F(SelectionCommandsTest, ColourOnAPolygonKeepsTheFillSwitchedAsItWas)
{
    auto* off = Add<TdtpRectangleShape>();
    auto* on = Add<TdtpEllipseShape>();
    Slot(on, esGradient)->SetEnabled(true);

    SetSelectionColor(Ctx, clLime);

    EXPECT_FALSE(Slot(off, esGradient)->Enabled());
    EXPECT_TRUE(Slot(on, esGradient)->Enabled());
    EXPECT_EQ(Slot<TdtpGradientEffect>(off, esGradient)->Color1(), 0xFF00FF00u);
}

// The text shape's font takes the colour, while the poly memo's font colour stays as it was.
TEST_F(SelectionCommandsTest, ColourReachesTheFontOfTextKindsOnly)
{
    auto* text = Add<TdtpTextShape>();
    auto* polyMemo = Add<TdtpPolyMemo>();
    const TColor memoColour = polyMemo->GetFontColor();

    SetSelectionColor(Ctx, clRed);

    EXPECT_EQ(text->GetFontColor(), clRed);
    EXPECT_EQ(polyMemo->GetFontColor(), memoColour);
}

TEST_F(SelectionCommandsTest, GradientColoursGiveTheSwatchItsColours)
{
    auto* text = Add<TdtpTextShape>();
    // The swatch's end colour is clBtnFace resolved through ColorToRGB. Alpha 128 becomes the 0x80
    // top byte of the first colour, and the second alpha, given as 300, comes out as 255. The
    // text's font colour ends up clBlue.
    const auto swatch = SetSelectionGradientColors(Ctx, clRed, clBtnFace, 128, 300);
    ASSERT_TRUE(swatch);
    EXPECT_EQ(swatch->Begin, clRed);
    EXPECT_EQ(swatch->End, ColorToRGB(clBtnFace));
    auto* fill = Slot<TdtpGradientEffect>(text, esGradient);
    EXPECT_TRUE(fill->Enabled());
    EXPECT_EQ(fill->Color1(), 0x80FF0000u);
    EXPECT_EQ(AlphaComponent(fill->Color2()), 255);
    EXPECT_EQ(text->GetFontColor(), clBlue);

    // gdFromRightBottom maps to a diagonal swatch with saRightBack, and direction 9 yields no
    // style.
    const auto style = SetSelectionGradientDirection(Ctx, gdFromRightBottom);
    ASSERT_TRUE(style);
    EXPECT_EQ(*style, (TSwatchStyle{swDiagonal, saRightBack}));
    EXPECT_EQ(fill->Direction(), gdFromRightBottom);
    EXPECT_FALSE(SetSelectionGradientDirection(Ctx, 9));
}

TEST_F(SelectionCommandsTest, ChannelWordsMatchExactly)
{
    auto* shape = Add<TdtpRectangleShape>();
    auto* fill = Slot<TdtpGradientEffect>(shape, esGradient);
    const TdtpReplaceMode before = fill->Replace();

    // A lower-case word different from the current mode is chosen, so a match ignoring case would
    // show as a change. The mode stays, but the fill is switched on anyway.
    SetSelectionGradientReplace(Ctx, before == rmGreen ? "red" : "green");
    EXPECT_EQ(fill->Replace(), before);
    EXPECT_TRUE(fill->Enabled());

    SetSelectionGradientReplace(Ctx, "Alpha");
    EXPECT_EQ(fill->Replace(), rmAlpha);

    auto* texture = Slot<TdtpTextureEffect>(shape, esTexture);
    // Naming the gradient changes only its replace channel and leaves the texture off. Naming the
    // texture sets its channel and switches it on.
    SetSelectionReplaceChannel(Ctx, clGreen, "gradient");
    EXPECT_EQ(fill->Replace(), rmGreen);
    EXPECT_FALSE(texture->Enabled());
    SetSelectionReplaceChannel(Ctx, clBlue, "Texture");
    EXPECT_EQ(texture->Replace(), rmBlue);
    EXPECT_TRUE(texture->Enabled());
}

// Non-ASCII text and font names pass through the commands unchanged.
TEST_F(SelectionCommandsTest, TextAndFontNamesKeepEveryCharacter)
{
    auto* text = Add<TdtpTextShape>();
    SetSelectionText(Ctx, u"Ωμέγα 日本 €");
    SetSelectionFontName(Ctx, "DejaVu Sans Ünï");
    EXPECT_EQ(text->Text(), u"Ωμέγα 日本 €");
    EXPECT_EQ(text->GetFontName(), "DejaVu Sans Ünï");
}

// The fill colour also becomes the fill gradient's first colour (opaque red), but that gradient
// stays off. The preview still targets its slot.
TEST_F(SelectionCommandsTest, FillColourPreparesThePolygonFillGradient)
{
    auto* shape = Add<TdtpRectangleShape>();
    SetSelectionFillColor(Ctx, clRed);
    EXPECT_EQ(shape->FillColor(), clRed);
    auto* gradient = Slot<TdtpGradientEffect>(shape, esFillGradient);
    EXPECT_EQ(gradient->Color1(), 0xFFFF0000u);
    EXPECT_FALSE(gradient->Enabled());
    EXPECT_EQ(State.PreviewEffectSlot, esFillGradient);
}

// "Star" with a capital installs a shape mask holding a polygon mask with the default shape of
// TdtpPolygonMask; "star" below gives msStar. The shape ends with 13 effects.
TEST_F(SelectionCommandsTest, ShapedMaskComesAndGoesWithUndo)
{
    auto* shape = Add<TdtpRectangleShape>();
    const std::string plain = PageXml();

    SetSelectionMask(Ctx, "Star");
    ASSERT_EQ(shape->EffectCount(), 13);
    auto* effect = Slot<TdtpMaskEffect>(shape, esShapeMask);
    ASSERT_NE(effect, nullptr);
    auto* mask = dynamic_cast<TdtpPolygonMask*>(effect->GetMask(0));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->Shape(), TdtpPolygonMask().Shape());
    EXPECT_EQ(mask->Style(), kMaskStyleShape);
    const std::string masked = PageXml();

    // An unknown word does not replace the mask that is there.
    SetSelectionMask(Ctx, "Ellipse ");
    EXPECT_EQ(PageXml(), masked);

    // Replacing the mask keeps the effect count at 13.
    SetSelectionMask(Ctx, "star");
    ASSERT_EQ(shape->EffectCount(), 13);
    EXPECT_EQ(dynamic_cast<TdtpPolygonMask*>(Slot<TdtpMaskEffect>(shape, esShapeMask)->GetMask(0))->Shape(),
              msStar);

    // The first undo returns to the first mask, the second to the plain page, and redo brings the
    // mask back. Removing the mask is undoable too.
    Document.Undo();
    EXPECT_EQ(PageXml(), masked);
    Document.Undo();
    EXPECT_EQ(PageXml(), plain);
    Document.Redo();
    EXPECT_EQ(PageXml(), masked);

    RemoveSelectionMask(Ctx);
    EXPECT_EQ(PageXml(), plain);
    Document.Undo();
    EXPECT_EQ(PageXml(), masked);
}

// With two selected shapes, the mask command shows the information prompt kOneShapeAtATimeText and
// leaves the page as it was.
TEST_F(SelectionCommandsTest, MaskWantsOneShapeAtATime)
{
    Add<TdtpRectangleShape>();
    Add<TdtpEllipseShape>();
    const std::string before = PageXml();
    Services.ExpectedPrompts.push_back({kOneShapeAtATimeText, mtInformation, mrOk});
    SetSelectionMask(Ctx, "Rect");
    EXPECT_EQ(PageXml(), before);
}

// A file that is not a picture raises an error prompt before anything changes: the page XML, the
// preview and the wait cursor are all as before.
TEST_F(SelectionCommandsTest, PictureFillReadsThePictureBeforeAnyChange)
{
    TTestHome home;
    auto* shape = Add<TdtpRectangleShape>();
    Slot(shape, esGradient)->SetEnabled(true);
    const std::string before = PageXml();

    const std::string broken = (home.Root() / "broken.png").string();
    std::ofstream(broken) << "no picture here";
    Services.ExpectedPrompts.push_back({"", mtError, mrOk});
    SetSelectionTexturePicture(Ctx, broken);
    EXPECT_EQ(PageXml(), before);
    EXPECT_FALSE(State.PreviewPending);
    EXPECT_EQ(Services.WaitCursorDepth, 0);

    const std::string good = (home.Root() / "good.png").string();
    // A 6 x 4 red PNG switches the texture on and the gradient off, and the texture holds a bitmap
    // of the same size.
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(good)));
    SetSelectionTexturePicture(Ctx, good);
    auto* texture = Slot<TdtpTextureEffect>(shape, esTexture);
    EXPECT_TRUE(texture->Enabled());
    EXPECT_FALSE(Slot(shape, esGradient)->Enabled());
    {
        const auto bitmap = texture->Texture().Bitmap();
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->Width(), 6);
        EXPECT_EQ(bitmap->Height(), 4);
    }
    EXPECT_EQ(State.PreviewEffectSlot, esTexture);

    // An empty path switches the texture off.
    SetSelectionTexturePicture(Ctx, "");
    EXPECT_FALSE(texture->Enabled());
}
