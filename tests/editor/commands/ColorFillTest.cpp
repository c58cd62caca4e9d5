// The fill tools' Apply and Cancel on a document with fake services and frames: every selected shape gets
// its own colours back, each kind only what it kept; Cancel is one undo group; Apply keeps the slot the
// tool really used; the picture chooser starts where it should and a picture that does not decode changes
// nothing.

#include <QImage>
#include <fstream>

#include "../../TestHome.h"
#include "SelectionCommandsFixture.h"
#include "editor/commands/ColorFill.h"
#include "editor/commands/PanelSync.h"
#include "editor/frame/unitLib.h"
#include "editor/commands/unitLibSelection.h"
#include "engine/effects/dtpGradientEffects.h"
#include "engine/effects/dtpTextureEffects.h"
#include "engine/shapes/dtpBitmapShape.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/shapes/dtpTextShape.h"

namespace {

// Colours apart from the named clRed, clGreen, clBlue and clBlack, so a value a shape gets back
// can be told from one a tool wrote.
const TColor kOrange = RGB(255, 128, 0);
const TColor kTeal = RGB(0, 128, 128);

// Remembers what the picture chooser was asked.
class TPickerServices : public TFakeServices {
public:
    // Records the filter, title and starting folder of each call in Asked, then returns
    // OpenFileAnswer, which a test sets beforehand to play the user's choice.
    std::optional<std::string> OpenFileDialog(const std::string& filter, const std::string& title,
                                              const std::string& initialFolder) override
    {
        Asked.push_back({filter, title, initialFolder});
        return OpenFileAnswer;
    }
    struct TAsk {
        std::string Filter, Title, Folder;
    };
    std::vector<TAsk> Asked;
};

class ColorFillTest : public SelectionCommandsFixture {
protected:
    // Reads Color1 of the effect in the esGradient slot through WinColor, so it compares directly
    // with TColor constants such as kOrange.
    TColor GradientColor1(const TdtpShape* shape)
    {
        return WinColor(Slot<TdtpGradientEffect>(shape, esGradient)->Color1());
    }
    // Whether the effect in that slot is switched on; the tests use it to see which effects a tool
    // left enabled.
    bool On(const TdtpShape* shape, int slot) { return Slot(shape, slot)->Enabled(); }
};

}  // namespace

// Two shapes of different kinds, each with its own fill, outline, width and alpha, are remembered
// after ClearUndo; the selection-wide setters then preview one shared set on both, and Cancel must
// give each shape its own values back.
TEST_F(ColorFillTest, PolygonCancelGivesEachShapeItsOwnColoursInOneUndoGroup)
{
    auto* red = Add<TdtpRectangleShape>();
    auto* green = Add<TdtpStarShape>();
    red->SetFillColor(clRed);
    red->SetOutlineColor(clBlack);
    red->SetOutlineWidth(2);
    red->SetFillAlpha(200);
    green->SetFillColor(clGreen);
    green->SetOutlineColor(kTeal);
    green->SetOutlineWidth(5);
    green->SetFillAlpha(100);
    Document.ClearUndo();
    RememberFillStyles(Ctx);

    SetSelectionFillColor(Ctx, clBlue);
    SetSelectionOutlineColor(Ctx, kOrange);
    SetSelectionOutlineWidth(Ctx, 9);
    SetSelectionFillAlpha(Ctx, 30);
    // Captured before Cancel so that undoing the cancel can be compared with the previewed page.
    const std::string previewed = PageXml();
    const int undoCount = Document.UndoCount();
    CancelFillTool(Ctx, TFillTool::Polygon);

    struct TKept {
        TdtpPolygonShape* Shape;
        TColor Fill, Outline;
        float Width;
        int Alpha;
    };
    for (const TKept& kept : {TKept{red, clRed, clBlack, 2, 200}, TKept{green, clGreen, kTeal, 5, 100}}) {
        SCOPED_TRACE(kept.Shape->ClassName());
        EXPECT_EQ(kept.Shape->FillColor(), kept.Fill);
        EXPECT_EQ(kept.Shape->OutlineColor(), kept.Outline);
        EXPECT_FLOAT_EQ(kept.Shape->OutlineWidth(), kept.Width);
        EXPECT_EQ(kept.Shape->FillAlpha(), kept.Alpha);
        // The polygon cancel also leaves the fill gradient switched off.
        EXPECT_FALSE(On(kept.Shape, esFillGradient));
    }
    // Cancel clears the pending preview as well as the colours.
    EXPECT_FALSE(State.PreviewPending);
    EXPECT_EQ(State.PreviewEffectSlot, kNoEffectSlot);
    // Checked first so that the single Undo below surely undoes something the cancel recorded;
    // landing back on the earlier count then shows the cancel was one group.
    ASSERT_GT(Document.UndoCount(), undoCount);
    Document.Undo();
    EXPECT_EQ(Document.UndoCount(), undoCount) << "more than one undo group";
    EXPECT_EQ(PageXml(), previewed);
}

// With the picture after the text, a mono colour given back to the whole selection would paint the text.
TEST_F(ColorFillTest, GradientCancelGivesAPictureAndATextEachTheirOwn)
{
    auto* text = Add<TdtpTextShape>();
    auto* bitmap = Add<TdtpBitmapShape>();
    auto* rectangle = Add<TdtpRectangleShape>();
    text->SetFontColor(kTeal);
    rectangle->SetFillColor(clGreen);
    Document.ClearUndo();
    RememberFillStyles(Ctx);
    // Set by hand after RememberFillStyles, so the picture's own saved colour is a mono orange
    // that differs from every colour the text or rectangle had.
    State.SavedFillStyles[bitmap].SavedMonochrome = true;
    State.SavedFillStyles[bitmap].SavedMonoColor = kOrange;

    ASSERT_TRUE(SetSelectionGradientColors(Ctx, clRed, clBlue, 255, 255));
    // The gradient preview also turns the text's font to the second colour, so the cancel has a
    // text colour to give back.
    EXPECT_EQ(text->GetFontColor(), clBlue);
    CancelFillTool(Ctx, TFillTool::Gradient);

    EXPECT_EQ(text->GetFontColor(), kTeal);
    EXPECT_FALSE(On(text, esGradient));
    EXPECT_TRUE(On(bitmap, esGradient));
    EXPECT_EQ(GradientColor1(bitmap), kOrange);
    EXPECT_EQ(rectangle->FillColor(), clGreen);
    EXPECT_FALSE(On(rectangle, esGradient));
}

TEST_F(ColorFillTest, MonoCancelGivesBackTheAppliedColourAndLeavesPolygonsAlone)
{
    auto* bitmap = Add<TdtpBitmapShape>();
    auto* rectangle = Add<TdtpRectangleShape>();
    rectangle->SetFillColor(clGreen);
    Document.ClearUndo();
    RememberFillStyles(Ctx);
    SetSelectionColor(Ctx, kOrange);
    // Applying commits orange as the mono colour; the later teal preview and the rectangle's
    // direct change to blue come after it, so Cancel must return the picture to orange and leave
    // the blue alone.
    ApplyFillTool(Ctx, TFillTool::Mono, kOrange);
    SetSelectionColor(Ctx, kTeal);
    rectangle->SetFillColor(clBlue);
    CancelFillTool(Ctx, TFillTool::Mono);

    EXPECT_TRUE(On(bitmap, esGradient));
    EXPECT_EQ(GradientColor1(bitmap), kOrange);
    EXPECT_EQ(rectangle->FillColor(), clBlue) << "the mono tool keeps no polygon colours";
    EXPECT_FALSE(On(rectangle, esGradient));
}

TEST_F(ColorFillTest, ApplyKeepsTheSlotTheToolUsed)
{
    Add<TdtpRectangleShape>();
    // Each tool with the slot Apply must record: Mono and Gradient use esGradient, Polygon uses no
    // effect slot, Picture uses esTexture.
    const std::pair<TFillTool, TEffectStackSlot> rows[] = {{TFillTool::Mono, esGradient},
                                                           {TFillTool::Gradient, esGradient},
                                                           {TFillTool::Polygon, kNoEffectSlot},
                                                           {TFillTool::Picture, esTexture}};
    for (const auto& [tool, slot] : rows) {
        SCOPED_TRACE(static_cast<int>(tool));
        // Stale values that no tool records, so each check shows Apply overwrote them and cleared
        // the preview.
        State.AppliedEffectSlot = esShadow;
        State.PreviewPending = true;
        State.PreviewEffectSlot = esGradient;
        ApplyFillTool(Ctx, tool, kOrange);
        EXPECT_EQ(State.AppliedEffectSlot, slot);
        EXPECT_FALSE(State.PreviewPending);
        EXPECT_EQ(State.PreviewEffectSlot, kNoEffectSlot);
    }
}

TEST_F(ColorFillTest, ADiscardedPreviewAfterMonoApplyLeavesTheSecondGradientOff)
{
    auto* bitmap = Add<TdtpBitmapShape>();
    SetSelectionColor(Ctx, kOrange);
    ApplyFillTool(Ctx, TFillTool::Mono, kOrange);
    // A blur preview is started after the mono apply; leaveEffectEditing throws it away, and the
    // applied mono gradient must survive while the second gradient slot stays off.
    SetSelectionBlur(Ctx, 300, clBlack);
    ASSERT_TRUE(On(bitmap, esBlur));
    leaveEffectEditing(Ctx);
    EXPECT_FALSE(On(bitmap, esBlur));
    EXPECT_FALSE(On(bitmap, esGradient2));
    EXPECT_TRUE(On(bitmap, esGradient));
    EXPECT_EQ(GradientColor1(bitmap), kOrange);
}

TEST_F(ColorFillTest, SwappingExchangesTheColoursEverywhere)
{
    auto* rectangle = Add<TdtpRectangleShape>();
    // Red and blue at full alpha are put in the panels; swapping must exchange them in all six
    // mirror controls on each side and in the rectangle's gradient.
    Frames.ApplyStates(
        TFrameStates{{.Name = std::string(ctl::panelGradientColor1), .Value = ColorStateValue(clRed)},
                     {.Name = std::string(ctl::panelGradientColor2), .Value = ColorStateValue(clBlue)},
                     {.Name = std::string(ctl::XTBgradientAlpha1), .Value = 255},
                     {.Name = std::string(ctl::XTBgradientAlpha2), .Value = 255}});
    swapGradientColors(Ctx);
    for (auto name : {ctl::panelGradientColor1, ctl::panelgradienttnail1, ctl::cpbGradientcolor1,
                      ctl::CcbGradientColor1, ctl::PanelGradientC1, ctl::PanelGradientC3})
        EXPECT_EQ(Frames.Value(name), ColorStateValue(clBlue)) << name;
    for (auto name : {ctl::panelGradientColor2, ctl::panelGradientTnail2, ctl::cpbGradientcolor2,
                      ctl::CcbGradientColor2, ctl::PanelGradientC2, ctl::PanelGradientC4})
        EXPECT_EQ(Frames.Value(name), ColorStateValue(clRed)) << name;
    auto* gradient = Slot<TdtpGradientEffect>(rectangle, esGradient);
    EXPECT_TRUE(gradient->Enabled());
    EXPECT_EQ(WinColor(gradient->Color1()), clBlue);
    EXPECT_EQ(WinColor(gradient->Color2()), clRed);
    // The swap counts as a preview: it stays pending in esGradient with the gradient's cancel
    // button enabled.
    EXPECT_TRUE(State.PreviewPending);
    EXPECT_EQ(State.PreviewEffectSlot, esGradient);
    EXPECT_EQ(Frames.State(ctl::btnGradientCancel).Enabled, true);
}

TEST_F(ColorFillTest, ThePictureChooserStartsInItsFolderAndAnUnusablePictureChangesNothing)
{
    TTestHome home;
    TPickerServices picker;
    TEditorContext ctx{Document, State, picker, Frames};
    // Puts the global UserDataFolder back when the test ends, also after a failed ASSERT, so later
    // tests see the old value.
    struct TFolderBack {
        std::string Saved = UserDataFolder;
        ~TFolderBack() { UserDataFolder = Saved; }
    } folderBack;
    UserDataFolder = home.Root().string() + "/data/";
    auto* text = Add<TdtpTextShape>();
    text->SetFontColor(kTeal);
    Document.ClearUndo();
    const std::string before = PageXml();

    // With false the chooser starts in the Textures folder and with true in Imported Images, as
    // the recorded asks below show.
    ChooseFillPicture(ctx, false);  // the user closes the chooser
    const std::string broken = (home.Root() / "broken.png").string();
    std::ofstream(broken) << "no picture here";
    picker.OpenFileAnswer = broken;
    // The undecodable file must raise one error prompt answered with OK; the empty ExpectedPrompts
    // at the end shows it was shown.
    picker.ExpectedPrompts.push_back({"", mtError, mrOk});
    ChooseFillPicture(ctx, true);
    // The failed pick left the page, the undo list and the file name box as they were.
    EXPECT_EQ(PageXml(), before);
    EXPECT_EQ(Document.UndoCount(), 0);
    EXPECT_FALSE(Frames.Value(ctl::txtFileName).isValid());

    ASSERT_EQ(picker.Asked.size(), 2U);
    EXPECT_EQ(picker.Asked[0].Title, "Change to another file (choose)");
    EXPECT_EQ(picker.Asked[0].Filter, PictureFilter);
    EXPECT_EQ(picker.Asked[0].Folder, UserDataFolder + "Textures");
    EXPECT_EQ(picker.Asked[1].Folder, UserDataFolder + "Imported Images");

    const std::string good = (home.Root() / "good.png").string();
    // A 6 x 4 white PNG that does decode, so this pick puts a texture on the text, turns its font
    // blue, shows the file name and is undone again by a single Undo.
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(QString::fromStdString(good)));
    picker.OpenFileAnswer = good;
    ChooseFillPicture(ctx, false);
    auto* texture = Slot<TdtpTextureEffect>(text, esTexture);
    EXPECT_TRUE(texture->Enabled());
    EXPECT_EQ(texture->Replace(), rmBlue);
    EXPECT_EQ(text->GetFontColor(), clBlue);
    EXPECT_EQ(Frames.Value(ctl::txtFileName).toString().toStdString(), good);
    Document.Undo();
    EXPECT_EQ(Document.UndoCount(), 0) << "more than one undo group";
    EXPECT_EQ(PageXml(), before);
    EXPECT_TRUE(picker.ExpectedPrompts.empty());
}
