// The insertion tools on the real main window (offscreen): menu commands, ribbon buttons, the shapes gallery
// and files dropped from the desktop, each placed with real clicks on the canvas. Pictures are made by
// ImageMagick; what lands on the page is checked by what a user sees of it: its kind, its style, its size in
// millimetres, its name, its effects, its place in pixels and its pixels.

#include <gtest/gtest.h>

#include <QAction>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../WindowFixture.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/unitLib.h"
#include "editor/commands/unitLibInsert.h"
#include "editor/panels/InsertPanel.h"
#include "editor/panels/Ribbon.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpEffectShape.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpBitmapShape.h"
#include "engine/shapes/dtpExposedMetafile.h"
#include "engine/shapes/dtpFreehandShape.h"
#include "engine/shapes/dtpMemoShape.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/shapes/dtpPolygonText.h"
#include "engine/shapes/dtpTextShape.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"
#include "platform/GlyphOutlines.h"
#include "platform/Utf8.h"

namespace fs = std::filesystem;

namespace {

using N = std::string_view;

// Reads the whole file in binary mode so that a copied picture can be compared with its source
// byte for byte; a file that cannot be opened reads as an empty string, so callers first check
// that the copy exists.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A picture ImageMagick draws: one colour, width x height pixels.
fs::path MakePicture(const fs::path& file, int width, int height, const char* colour)
{
    // The command runs through the shell, and the path is single-quoted so that spaces in it
    // survive; for 40, 30 and "red" it reads: convert -size 40x30 xc:red 'file'.
    const std::string command = "convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                                " xc:" + colour + " '" + file.string() + "'";
    // EXPECT rather than ASSERT: a failed convert is recorded but the path is still returned, and
    // the test goes on to fail on the missing picture.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return file;
}

bool HaveImageMagick()
{
    // Probes for the convert tool with its output thrown away; the picture tests skip on a
    // non-zero exit status rather than fail.
    return std::system("convert -version >/dev/null 2>&1") == 0;
}

// Remembers what each open dialog was asked, and answers with the next file.
class TPickerServices : public TFakeServices {
public:
    // Logs every dialog request in call order, then returns whatever OpenFileAnswer holds at that
    // moment, so one answer serves every dialog until the test changes it.
    std::optional<std::string> OpenFileDialog(const std::string& filter, const std::string& title,
                                              const std::string& initialFolder) override
    {
        Asked.push_back({filter, title, initialFolder});
        return OpenFileAnswer;
    }
    // One logged request; its fields are in the same order as the arguments pushed into Asked.
    struct TAsked {
        std::string Filter, Title, Folder;
    };
    // Tests read its size to count how many dialogs opened, and its emptiness to prove that none
    // did.
    std::vector<TAsked> Asked;
};

// Returns -1 for a shape that has no effects at all, so an expected count of 12 fails visibly
// rather than being confused with zero effects.
int EffectCount(const TdtpShape& shape)
{
    const auto* effects = dynamic_cast<const TdtpEffectShape*>(&shape);
    return effects ? effects->EffectCount() : -1;
}

class InsertCommandsWindowTest : public ::testing::Test {
protected:
    // Every test in the suite outlines glyphs with the same fixture fonts; the setting is cleared
    // again once the suite ends.
    static void SetUpTestSuite() { SetGlyphFontConfigFile(SC_FIXTURES "/fonts/fonts.conf"); }
    static void TearDownTestSuite() { SetGlyphFontConfigFile(""); }
    // The window is given a fixed 1200x900 size before it is shown, so that canvas points such as
    // (200, 150) and the drop points fall inside the canvas.
    void SetUp() override
    {
        Window = NewMainWindow(Services);
        Window->resize(1200, 900);
        // ASSERT in SetUp stops the test before its body runs if the window could not be shown.
        ASSERT_TRUE(ShowMainWindow(*Window, Services));
        Pictures = Home.Root() / "pictures";
        fs::create_directories(Pictures);
        // The folder that imported pictures are copied into; tests check what appears there and
        // what does not.
        Imported = fs::path(UserDataFolder) / kImportedImagesFolder;
    }
    void TearDown() override
    {
        // Every prompt a test scripted must have been shown and consumed; one left in the queue
        // means the expected message never appeared.
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
        Window.reset();
    }

    TdtpDocument& Document() { return Window->FDocument(); }
    QWidget& Canvas() { return *Window->DocumentFrame()->View()->viewport(); }
    // Looks the action up by object name and fires it the way a menu click would, without a mouse
    // event.
    void Trigger(N name)
    {
        QAction* action = Find<QAction>(*Window, name);
        ASSERT_NE(action, nullptr);
        action->trigger();
    }
    // A real mouse click, so the button is reached through Qt's event path rather than through a
    // direct call to its slot.
    void ClickButton(N name)
    {
        auto* button = Find<QToolButton>(*Window, name);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // A click on the canvas, which places a shape waiting for its click.
    void ClickCanvas(QPoint at = {200, 150}) { QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, at); }
    // The shape the document is holding until the next canvas click places it; null when nothing
    // is waiting.
    TdtpShape* Pending() { return Document().InsertShape(); }
    // The shape with the highest index, which is the last one added; null when the page has none.
    TdtpShape* Last()
    {
        return Document().ShapeCount() ? Document().GetShape(Document().ShapeCount() - 1) : nullptr;
    }
    // The menu command and the ribbon button must always be enabled together; the EXPECT records
    // any mismatch, and the menu's state is the result.
    bool CancelEnabled()
    {
        const bool menu = Find<QAction>(*Window, cmd::mnuCancelPlacement)->isEnabled();
        EXPECT_EQ(Find<QToolButton>(*Window, cmd::tbtnCancelPlacement)->isEnabled(), menu);
        return menu;
    }

    // Builds drag data holding one file URL per path, in the given order, and delivers it to the
    // window as the desktop does: an enter event that must be accepted, then the drop.
    void Drop(const std::vector<fs::path>& files, QPoint windowPoint)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const fs::path& file : files)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(file.string())));
        data.setUrls(urls);
        // Both events go to the window rather than to the canvas, so the window itself must work
        // out where the point lies.
        QDragEnterEvent enter(windowPoint, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(Window.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(windowPoint), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(Window.get(), &drop);
    }
    // A point of the canvas in the window's coordinates.
    QPoint InWindow(QPoint canvasPoint) { return Canvas().mapTo(Window.get(), canvasPoint); }
    // Where a shape's top-left shows on the canvas, in pixels.
    QPoint OnCanvas(const TdtpShape& shape)
    {
        // A shape's position is relative to its page, so the page's offset is added to get
        // document coordinates before they are converted to client pixels.
        const TdtpPage& page = *Document().CurrentPage();
        const TFloatPoint p =
            Document().DocToClient({page.DocLeft() + shape.DocLeft(), page.DocTop() + shape.DocTop()});
        // Rounded to whole pixels, which is why the callers allow a tolerance of one pixel.
        return {static_cast<int>(std::lround(p.X)), static_cast<int>(std::lround(p.Y))};
    }

    TTestHome Home;
    TPickerServices Services;
    std::unique_ptr<TfrmMain> Window;
    fs::path Pictures;
    fs::path Imported;
};

// ---- Basic shapes ----

struct TBasicCase {
    N Command;
    const char* ClassName;
    // The position of the matching item in the shapes gallery; the indices run from 0 to 9,
    // matching the gallery's count of ten.
    int GalleryIndex;
};
// Ten commands, each paired with the class its shape must have and with its position in the
// gallery.
constexpr TBasicCase kBasicCases[] = {
    {cmd::mnuRectangle, "TdtpRectangleShape", 0}, {cmd::mnuRoundedRantangle, "TdtpRoundRectShape", 1},
    {cmd::mnuLine, "TdtpLineShape", 2},           {cmd::mnuEllipse, "TdtpEllipseShape", 3},
    {cmd::mnuTriangle, "TdtpTriangleShape", 4},   {cmd::mnuPentagon, "TdtpPentagonShape", 5},
    {cmd::mnuStar, "TdtpStarShape", 6},           {cmd::mnuTrapezoid, "TdtpTrapezoidShape", 7},
    {cmd::mnuRhombus, "TdtpRhombusShape", 8},     {cmd::mnuCustom, "TdtpFreehandShape", 9},
};

// Each command must leave a shape waiting in the default style without placing it; every new
// trigger replaces the shape that was waiting before.
TEST_F(InsertCommandsWindowTest, EachShapeCommandHandsOverItsKindInTheDefaultStyle)
{
    for (const TBasicCase& c : kBasicCases) {
        SCOPED_TRACE(c.ClassName);
        Trigger(c.Command);
        auto* shape = dynamic_cast<TdtpPolygonShape*>(Pending());
        ASSERT_NE(shape, nullptr);
        EXPECT_STREQ(shape->ClassName(), c.ClassName);
        EXPECT_EQ(shape->FillColor(), MakeTColor(0xFF0000));
        EXPECT_EQ(shape->FillAlpha(), 255);
        // Only the freehand shape starts without a fill; every other kind has one.
        EXPECT_EQ(shape->UseFill(), std::string_view(c.ClassName) != "TdtpFreehandShape");
        EXPECT_TRUE(shape->UseOutline());
        EXPECT_EQ(shape->OutlineColor(), MakeTColor(0));
        EXPECT_FLOAT_EQ(shape->OutlineWidth(), 0.5f);
        if (auto* star = dynamic_cast<TdtpStarShape*>(shape)) {
            // The star command sets ten corners.
            EXPECT_EQ(star->CornerCount(), 10);
        }
        EXPECT_TRUE(CancelEnabled());
        EXPECT_EQ(Document().ShapeCount(), 0) << "nothing lands before the click";
    }
}

// Placing the star hands the waiting shape to the document: it is selected, limited to 200 by 200,
// given twelve effects, and the cancel commands grey out.
TEST_F(InsertCommandsWindowTest, AClickPlacesTheShapeNamedLimitedAndWithItsEffects)
{
    Trigger(cmd::mnuStar);
    ClickCanvas();
    ASSERT_EQ(Document().ShapeCount(), 1);
    TdtpShape* star = Last();
    // The click consumes the waiting shape.
    EXPECT_EQ(Pending(), nullptr);
    EXPECT_FLOAT_EQ(star->Constraints().MaxWidth, 200);
    EXPECT_FLOAT_EQ(star->Constraints().MaxHeight, 200);
    EXPECT_EQ(EffectCount(*star), 12);
    EXPECT_TRUE(star->Selected());
    EXPECT_FALSE(CancelEnabled());
    EXPECT_EQ(dynamic_cast<TdtpStarShape*>(star)->CornerCount(), 10);
    // The style was set before the document had the shape: placing it is the only change to take back.
    Document().Undo();
    EXPECT_EQ(Document().ShapeCount(), 0);
    // Redo brings the shape back with its effects and fill, proving that they belong to the one
    // placement step.
    Document().Redo();
    ASSERT_EQ(Document().ShapeCount(), 1);
    EXPECT_EQ(EffectCount(*Last()), 12);
    EXPECT_EQ(dynamic_cast<TdtpPolygonShape*>(Last())->FillColor(), MakeTColor(0xFF0000));
}

// Placing a shape selects it, and the selection shows the tools panel on the right.
TEST_F(InsertCommandsWindowTest, APlacedShapeBringsUpItsToolsAsAClickOnItWould)
{
    auto* tools = Find<QWidget>(*Window, frames::ScrollBoxRight);
    ASSERT_NE(tools, nullptr);
    EXPECT_FALSE(tools->isVisible()) << "nothing is selected at the start";
    Trigger(cmd::mnuStar);
    ClickCanvas();
    ASSERT_EQ(Document().ShapeCount(), 1);
    EXPECT_TRUE(tools->isVisible());
}

// Clicks each gallery item at the centre of its visible rectangle; each click must leave a shape
// of that item's kind waiting.
TEST_F(InsertCommandsWindowTest, GalleryItemsInsertTheirKinds)
{
    auto* gallery = Find<QListWidget>(*Window, frames::LvShapesList);
    ASSERT_NE(gallery, nullptr);
    // The gallery is filled as the user comes to the Home page.
    Find<TRibbonPager>(*Window, frames::AdvToolBarPager)->Tabs()->setCurrentIndex(1);
    Find<TRibbonPager>(*Window, frames::AdvToolBarPager)->Tabs()->setCurrentIndex(0);
    ASSERT_EQ(gallery->count(), 10);
    for (const TBasicCase& c : kBasicCases) {
        SCOPED_TRACE(c.ClassName);
        QListWidgetItem* item = gallery->item(c.GalleryIndex);
        // Scrolled into view first, so that the item's rectangle lies inside the viewport and the
        // click lands on it.
        gallery->scrollToItem(item);
        QTest::mouseClick(gallery->viewport(), Qt::LeftButton, {}, gallery->visualItemRect(item).center());
        ASSERT_NE(Pending(), nullptr);
        EXPECT_STREQ(Pending()->ClassName(), c.ClassName);
    }
}

// Kind names must match exactly: lower-case spellings, an unknown name and an empty name all
// insert nothing, and the picture and metafile kinds tried here open no dialog.
TEST_F(InsertCommandsWindowTest, UnknownKindsAndNoPageInsertNothing)
{
    TEditorContext& ctx = Window->Context();
    for (N kind : {"rectangle", "Square", ""}) {
        InsertBasicShape(ctx, kind);
        EXPECT_EQ(Pending(), nullptr) << kind;
    }
    InsertTextShape(ctx, "simpletext", "x");
    EXPECT_EQ(Pending(), nullptr);
    InsertPicture(ctx, "picture");
    ImportMetafile(ctx, "Picture");
    EXPECT_TRUE(Services.Asked.empty());
    EXPECT_FALSE(CancelEnabled());
    // With no pages left, even the kind names used elsewhere insert nothing.
    Document().SetPageCount(0);
    InsertBasicShape(ctx, "Rectangle");
    InsertTextShape(ctx, "Simpletext", "x");
    EXPECT_EQ(Pending(), nullptr);
}

// In mode 0 every tool but freehand is drawn by dragging a frame: pressing at (100, 100) and
// releasing at (300, 200) gives a 200 by 100 pixel ellipse.
TEST_F(InsertCommandsWindowTest, ByFrameEveryToolDragsAFrameButFreehandWhichTakesAClick)
{
    Window->State().InsertShapeMode = 0;
    Trigger(cmd::mnuEllipse);
    QTest::mousePress(&Canvas(), Qt::LeftButton, {}, {100, 100});
    EXPECT_EQ(Document().MouseState(), TdtpDocument::kMouseInsertFrame);
    QTest::mouseMove(&Canvas(), {300, 200});
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, {300, 200});
    ASSERT_EQ(Document().ShapeCount(), 1);
    const double dpm = Document().ScreenDpm();
    // Size in millimetres times dots per millimetre gives screen pixels; for example 200 px / dpm
    // millimetres wide times dpm is about 200, within a tolerance of two pixels.
    EXPECT_NEAR(Last()->DocWidth() * dpm, 200, 2);
    EXPECT_NEAR(Last()->DocHeight() * dpm, 100, 2);

    Trigger(cmd::mnuCustom);
    // Freehand does not wait for a frame: the press itself places the drawing and switches the
    // document into editing.
    QTest::mousePress(&Canvas(), Qt::LeftButton, {}, {400, 300});
    EXPECT_EQ(Document().ShapeCount(), 2) << "a drawing lands at the press";
    EXPECT_STREQ(Last()->ClassName(), "TdtpFreehandShape");
    EXPECT_EQ(Document().MouseState(), TdtpDocument::kMouseEditing);
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, {400, 300});
}

// The freehand tool stays in editing across strokes, and only a double click ends it.
TEST_F(InsertCommandsWindowTest, ADoubleClickEndsTheFreehandTool)
{
    Trigger(cmd::mnuCustom);
    // The first click places the drawing and starts editing.
    ClickCanvas({300, 300});
    ASSERT_EQ(Document().MouseState(), TdtpDocument::kMouseEditing);
    // A stroke, then the double click that ends the tool.
    QTest::mousePress(&Canvas(), Qt::LeftButton, {}, {300, 300});
    QTest::mouseMove(&Canvas(), {360, 330});
    QTest::mouseMove(&Canvas(), {420, 300});
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, {420, 300});
    ASSERT_EQ(Document().MouseState(), TdtpDocument::kMouseEditing) << "the tool waits for the next stroke";
    QTest::mouseDClick(&Canvas(), Qt::LeftButton, {}, {600, 500});
    EXPECT_NE(Document().MouseState(), TdtpDocument::kMouseEditing);
    ASSERT_EQ(Document().ShapeCount(), 1);
    // The stroke left points in the drawing.
    EXPECT_FALSE(dynamic_cast<TdtpPolygonShape&>(*Last()).IsEmpty());
}

// ---- Cancel Placement -------------------------------------------------------------------------------------

TEST_F(InsertCommandsWindowTest, CancelPlacementDropsThePendingShapeAndGreysBothCommands)
{
    // Cancelling through the ribbon button drops the waiting shape, and the next click then places
    // nothing.
    Trigger(cmd::mnuRectangle);
    ASSERT_TRUE(CancelEnabled());
    ClickButton(cmd::tbtnCancelPlacement);
    EXPECT_EQ(Pending(), nullptr);
    EXPECT_FALSE(CancelEnabled());
    ClickCanvas();
    EXPECT_EQ(Document().ShapeCount(), 0);

    // Nothing pending: it only greys them.
    Window->EnableCommand(cmd::mnuCancelPlacement, true);
    Window->EnableCommand(cmd::tbtnCancelPlacement, true);
    Trigger(cmd::mnuCancelPlacement);
    EXPECT_FALSE(CancelEnabled());
    EXPECT_EQ(Document().ShapeCount(), 0);
    EXPECT_EQ(Document().UndoCount(), 0);
}

TEST_F(InsertCommandsWindowTest, ANewToolDropsTheShapeTheLastOneLeftPending)
{
    // The rectangle is still waiting when the ellipse tool starts, so only the ellipse lands.
    Trigger(cmd::mnuRectangle);
    Trigger(cmd::mnuEllipse);
    ClickCanvas();
    ASSERT_EQ(Document().ShapeCount(), 1);
    EXPECT_STREQ(Last()->ClassName(), "TdtpEllipseShape");
}

// ---- Texts ------------------------------------------------------------------------------------------------

struct TTextCase {
    // Object name of the ribbon button; the names are used exactly as they are declared.
    N Button;
    const char* ClassName;
};
// Six ribbon buttons, each with the class its text shape must have.
constexpr TTextCase kTextCases[] = {
    {ctl::BtnTxtSimple, "TdtpTextShape"},          {ctl::BtnTxtCircular, "TdtpCurvedText"},
    {ctl::BtnTxtProjective, "TdtpProjectiveText"}, {ctl::BtnTxtWavy, "TdtpWavyText"},
    {ctl::BtnTxtOutlline, "TdtpOutLineText"},      {ctl::BtnTxtMemo, "TdtpMemoShape"},
};

// Every text button reads the shared edit, whose starting text is the placeholder.
TEST_F(InsertCommandsWindowTest, EachTextButtonHandsOverItsKindWithTheEditsText)
{
    auto* edit = Find<QLineEdit>(*Window, ctl::txtCommonText);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("Type your text"));
    // Blanks on both sides, so the check below shows that the ribbon trims them.
    edit->setText(QStringLiteral("  Sigil\t"));
    for (const TTextCase& c : kTextCases) {
        SCOPED_TRACE(c.ClassName);
        ClickButton(c.Button);
        auto* text = dynamic_cast<TdtpTextBaseShape*>(Pending());
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text->ClassName(), c.ClassName);
        // The ribbon passes its text without the blanks around it.
        EXPECT_EQ(WideToUtf8(text->Text()).substr(0, 5), "Sigil");
        EXPECT_EQ(text->Hint(), "Doubleclick to edit");
        EXPECT_TRUE(text->ShowHint());
        EXPECT_TRUE(CancelEnabled());
    }
}

// Kinds called directly, each checked for the settings it is given on top of the text.
TEST_F(InsertCommandsWindowTest, TextKindsCarryTheirOwnSettings)
{
    TEditorContext& ctx = Window->Context();
    InsertTextShape(ctx, "Circulartext", "a");
    EXPECT_FLOAT_EQ(dynamic_cast<TdtpCurvedText&>(*Pending()).CurveAngle(), 10);
    InsertTextShape(ctx, "Wavytext", "a");
    auto& wavy = dynamic_cast<TdtpWavyText&>(*Pending());
    EXPECT_FLOAT_EQ(wavy.WaveX().WaveLength(), 20);
    EXPECT_FLOAT_EQ(wavy.WaveX().Amplitude(), 2);
    InsertTextShape(ctx, "OutlineText", "a");
    auto& outline = dynamic_cast<TdtpOutLineText&>(*Pending());
    EXPECT_TRUE(outline.UseOutline());
    // The colour is given as it is set; no meaning is read into the number here.
    EXPECT_EQ(outline.OutlineColor(), MakeTColor(255));
    EXPECT_FLOAT_EQ(outline.OutlineWidth(), 5);
    InsertTextShape(ctx, "Memotext", "a");
    EXPECT_TRUE(dynamic_cast<TdtpMemoShape&>(*Pending()).WordWrap());
}

// Text passed directly to the insert call is not trimmed: blank or control-only text gives the
// placeholder, while " a " stays as it is, spaces included.
TEST_F(InsertCommandsWindowTest, BlankTextsGiveThePlaceholderOthersStayAsTheyAre)
{
    struct {
        std::string Given;
        std::u16string Shown;
    } const cases[] = {{"", u"Type your text"},
                       {"   ", u"Type your text"},
                       {"\t\r\n \x01", u"Type your text"},
                       {" a ", u" a "},
                       {"Stern \xC3\xA9toile", u"Stern \u00E9toile"}};
    for (const auto& c : cases) {
        InsertTextShape(Window->Context(), "Simpletext", c.Given);
        ASSERT_NE(Pending(), nullptr);
        EXPECT_EQ(dynamic_cast<TdtpTextBaseShape&>(*Pending()).Text(), c.Shown) << c.Given;
    }
    // An edit of blanks gives the placeholder as well.
    Find<QLineEdit>(*Window, ctl::txtCommonText)->setText(QStringLiteral("   "));
    ClickButton(ctl::BtnTxtSimple);
    EXPECT_EQ(dynamic_cast<TdtpTextBaseShape&>(*Pending()).Text(), u"Type your text");
}

// CR, LF, CRLF and a mix of them each split the memo into the same three lines.
TEST_F(InsertCommandsWindowTest, AMemoSplitsItsTextAtEveryKindOfLineBreak)
{
    for (const char* text :
         {"one\rtwo\rthree", "one\ntwo\nthree", "one\r\ntwo\r\nthree", "one\rtwo\r\nthree"}) {
        InsertTextShape(Window->Context(), "Memotext", text);
        auto& memo = dynamic_cast<TdtpMemoShape&>(*Pending());
        ASSERT_EQ(memo.Lines().Count(), 3) << text;
        EXPECT_EQ(memo.Lines().Strings(0), u"one");
        EXPECT_EQ(memo.Lines().Strings(1), u"two");
        EXPECT_EQ(memo.Lines().Strings(2), u"three");
    }
}

// The outline text, with its effects and outline colour, comes back whole after undo and redo.
TEST_F(InsertCommandsWindowTest, APlacedTextIsOneUndoAway)
{
    ClickButton(ctl::BtnTxtOutlline);
    ClickCanvas();
    ASSERT_EQ(Document().ShapeCount(), 1);
    Document().Undo();
    EXPECT_EQ(Document().ShapeCount(), 0);
    Document().Redo();
    ASSERT_EQ(Document().ShapeCount(), 1);
    EXPECT_EQ(EffectCount(*Last()), 12);
    EXPECT_EQ(dynamic_cast<TdtpOutLineText&>(*Last()).OutlineColor(), MakeTColor(255));
}

// ---- Pictures and metafiles -------------------------------------------------------------------------------

TEST_F(InsertCommandsWindowTest, APictureByClickIsFortyMillimetresAcrossInItsProportions)
{
    // Each case pairs a picture's pixel size with the size in millimetres it must get: the longer
    // side becomes 40 mm and the other follows the ratio, so 200x100 gives 40 by 40*100/200 = 20
    // mm.
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    struct {
        int Width, Height;
        float Mm_W, Mm_H;
    } const cases[] = {{60, 60, 40, 40}, {200, 100, 40, 20}, {50, 100, 20, 40}};
    for (const auto& c : cases) {
        const fs::path file =
            MakePicture(Pictures / ("p" + std::to_string(c.Width) + "x" + std::to_string(c.Height) + ".png"),
                        c.Width, c.Height, "lime");
        // The fake dialog answers with the picture just made, so the click below places it.
        Services.OpenFileAnswer = file.string();
        ClickButton(ctl::AdvGlowButtonPicture);
        ASSERT_NE(Pending(), nullptr);
        EXPECT_STREQ(Pending()->ClassName(), "TdtpBitmapShape");
        ClickCanvas();
        EXPECT_NEAR(Last()->DocWidth(), c.Mm_W, 0.01) << file;
        EXPECT_NEAR(Last()->DocHeight(), c.Mm_H, 0.01) << file;
    }
    // One dialog per case, each with the picture title and filter and starting in the
    // imported-images folder.
    ASSERT_EQ(Services.Asked.size(), 3u);
    EXPECT_EQ(Services.Asked[0].Title, "Open a bitmap file from disk");
    EXPECT_EQ(Services.Asked[0].Filter, PictureFilter);
    EXPECT_EQ(fs::path(Services.Asked[0].Folder), Imported);
}

TEST_F(InsertCommandsWindowTest, EveryPictureCommandOpensTheSameDialog)
{
    // Three different commands; OpenFileAnswer is never set here, so each opens the dialog and
    // nothing is inserted.
    for (N name : {cmd::mnuImportImage, cmd::mnuImportCustomGraphic, cmd::AdvPreviewMainMenuItem5})
        Trigger(name);
    ASSERT_EQ(Services.Asked.size(), 3u);
    for (const auto& asked : Services.Asked) EXPECT_EQ(asked.Title, "Open a bitmap file from disk");
    EXPECT_EQ(Pending(), nullptr) << "a cancelled dialog inserts nothing";
    EXPECT_FALSE(CancelEnabled());
}

TEST_F(InsertCommandsWindowTest, AMetafileByClickIsFiftyMillimetresAndNotCopied)
{
    // A metafile from the fuzz corpus is copied into the pictures folder, so that it is chosen
    // from outside the imported-images folder.
    const fs::path source = SC_SOURCE_DIR "/tests/fuzz/corpus/metafile/shapes.emf";
    const fs::path file = fs::copy_file(source, Pictures / "shapes.emf") ? Pictures / "shapes.emf" : source;
    Services.OpenFileAnswer = file.string();
    // Metafiles have their own dialog, with its own title and filter.
    Trigger(cmd::mnuImportMetafiles);
    ASSERT_EQ(Services.Asked.size(), 1u);
    EXPECT_EQ(Services.Asked[0].Title, "Open a metafile from disk");
    EXPECT_EQ(Services.Asked[0].Filter, "Metafiles (*.wmf, *.emf)|*.wmf;*.emf|");
    ASSERT_NE(Pending(), nullptr);
    EXPECT_STREQ(Pending()->ClassName(), "TdtpExposedMetafile");
    ClickCanvas();
    ASSERT_EQ(Document().ShapeCount(), 1);
    // The longer side of a metafile becomes 50 mm.
    EXPECT_NEAR(std::max(Last()->DocWidth(), Last()->DocHeight()), 50, 0.01);
    // Unlike a picture, a metafile imported this way is not copied into the imported-images
    // folder.
    EXPECT_FALSE(fs::exists(Imported / "shapes.emf"));
}

TEST_F(InsertCommandsWindowTest, AMetafileChosenAsAPictureIsAMetafileShapeAndCopied)
{
    // The upper-case extension shows that the file is still recognised as a metafile when it is
    // chosen through the picture command.
    const fs::path file = Pictures / "Art.WMF";
    fs::copy_file(SC_SOURCE_DIR "/tests/fuzz/corpus/metafile/shapes.wmf", file);
    Services.OpenFileAnswer = file.string();
    Trigger(cmd::mnuImportImage);
    ASSERT_NE(Pending(), nullptr);
    EXPECT_STREQ(Pending()->ClassName(), "TdtpExposedMetafile");
    // Chosen through the picture command, it is copied like a picture.
    EXPECT_EQ(ReadBytes(Imported / "Art.WMF"), ReadBytes(file));
}

// A picture from elsewhere is copied unchanged into the imported-images folder.
TEST_F(InsertCommandsWindowTest, ImportedImagesGetsAByteForByteCopyOnlyOfPicturesFromElsewhere)
{
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    const fs::path outside = MakePicture(Pictures / "logo.png", 30, 20, "red");
    Services.OpenFileAnswer = outside.string();
    Trigger(cmd::mnuImportImage);
    ASSERT_TRUE(fs::exists(Imported / "logo.png"));
    EXPECT_EQ(ReadBytes(Imported / "logo.png"), ReadBytes(outside));

    // From inside the folder, reached through a link: not copied again, nothing else appears.
    fs::create_directory_symlink(Imported, Home.Root() / "link");
    Services.OpenFileAnswer = (Home.Root() / "link" / "logo.png").string();
    Trigger(cmd::mnuImportImage);
    ASSERT_NE(Pending(), nullptr);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Imported)) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>{"logo.png"});

    // A picture of a name already there is inserted from where it was chosen; the copy there stays.
    fs::create_directories(Pictures / "more");
    const fs::path other = MakePicture(Pictures / "more" / "logo.png", 40, 40, "blue");
    Services.OpenFileAnswer = other.string();
    Trigger(cmd::mnuImportImage);
    ASSERT_NE(Pending(), nullptr);
    EXPECT_EQ(dynamic_cast<TdtpBitmapShape&>(*Pending()).Image().FileName(), other.string());
    EXPECT_EQ(ReadBytes(Imported / "logo.png"), ReadBytes(outside));
}

TEST_F(InsertCommandsWindowTest, AReadOnlyImportedImagesFolderStaysCleanAndThePictureStillComes)
{
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    const fs::path file = MakePicture(Pictures / "plain.png", 20, 20, "green");
    // The folder keeps read and search rights but loses write rights.
    fs::permissions(Imported, fs::perms::owner_read | fs::perms::owner_exec);
    {
        TFileModesObeyed modes;
        // The root user can write regardless of mode bits, so the test is skipped when the guard
        // is not active under root.
        if (!modes.Active() && geteuid() == 0) GTEST_SKIP() << "root's rights could not be lowered";
        Services.OpenFileAnswer = file.string();
        Trigger(cmd::mnuImportImage);
    }
    // Write rights come back before the checks, so a failing ASSERT does not leave the folder
    // locked against removal.
    fs::permissions(Imported, fs::perms::owner_all);
    ASSERT_NE(Pending(), nullptr);
    // The copy fails quietly: the picture is still waiting to be placed and the folder stays
    // empty.
    EXPECT_TRUE(fs::is_empty(Imported));
}

TEST_F(InsertCommandsWindowTest, AFileHoldingNoPictureIsNamedAndInsertsNothing)
{
    const fs::path file = Pictures / "notes.png";
    // A text file with a picture's extension.
    std::ofstream(file) << "these are notes, not a picture\n";
    Services.OpenFileAnswer = file.string();
    // The reader's own reason follows the name.
    Services.ExpectedPrompts.push_back(
        {"The picture could not be read and was not inserted:\n" + file.string() + "\nNot a PNG file", mtError,
         mrOk});
    Trigger(cmd::mnuImportImage);
    EXPECT_EQ(Pending(), nullptr);
    // Nothing is waiting and nothing is copied.
    EXPECT_FALSE(fs::exists(Imported / "notes.png"));
}

// ---- Dropped files ----------------------------------------------------------------------------------------

TEST_F(InsertCommandsWindowTest, ThreeDroppedPicturesLandZeroTenAndThirtyPixelsOnAllSelected)
{
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    // A long name arrives whole.
    const fs::path deep = Pictures / std::string(120, 'd') / std::string(120, 'e');
    fs::create_directories(deep);
    const std::vector<fs::path> files = {
        MakePicture(Pictures / "a.png", 40, 30, "red"), MakePicture(Pictures / "b.gif", 30, 40, "blue"),
        MakePicture(deep / (std::string(40, 'f') + ".jpg"), 50, 50, "yellow")};
    ASSERT_GT(files[2].string().size(), 253u);
    const QPoint at{150, 120};
    Drop(files, InWindow(at));
    ASSERT_EQ(Document().ShapeCount(), 3);
    // Each dropped picture's top-left lands at the drop point plus its offset in pixels, on both
    // axes: the first at the point, the second 10 px further, the third 30 px.
    const int offsets[] = {0, 10, 30};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TdtpShape& shape = *Document().GetShape(i);
        // Dropped pictures are of this class and keep the full path they were dropped from.
        EXPECT_STREQ(shape.ClassName(), "TdtpSnapBitmap");
        const QPoint corner = OnCanvas(shape);
        EXPECT_NEAR(corner.x(), at.x() + offsets[i], 1);
        EXPECT_NEAR(corner.y(), at.y() + offsets[i], 1);
        EXPECT_FLOAT_EQ(shape.Constraints().MaxWidth, 200);
        EXPECT_FLOAT_EQ(shape.Constraints().MaxHeight, 200);
        EXPECT_EQ(EffectCount(shape), 12);
        EXPECT_TRUE(shape.Selected());
        EXPECT_EQ(dynamic_cast<TdtpBitmapShape&>(shape).Image().FileName(), files[size_t(i)].string());
    }
}

// Dropping a picture onto a picture replaces its image but keeps the shape's name and effects;
// undo and redo switch the image back and forth in one step.
TEST_F(InsertCommandsWindowTest, ADropOnAPictureReplacesItsImageAsOneUndo)
{
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    Drop({MakePicture(Pictures / "red.png", 60, 60, "red")}, InWindow({150, 120}));
    ASSERT_EQ(Document().ShapeCount(), 1);
    TdtpShape* first = Last();
    // A point 10 px inside the shape's top-left corner, so the second drop falls on the shape.
    const QPoint centre = OnCanvas(*first) + QPoint(10, 10);
    // The top-left pixel without its top byte; a missing or empty bitmap gives 0x123456, which
    // matches none of the expected values.
    const auto pixel = [this] {
        auto& picture = dynamic_cast<TdtpBitmapShape&>(*Last());
        const TLockedResource<TBitmap32> bitmap = picture.Image().Bitmap();
        return bitmap && !bitmap->Empty() ? bitmap->Pixel(0, 0) & 0xFFFFFF : 0x123456u;
    };
    // The red picture reads as 0xFF0000 here.
    ASSERT_EQ(pixel(), 0xFF0000u);
    // The user's name for it stays, as do its effects.
    first->SetName("Mine");

    Drop({MakePicture(Pictures / "blue.png", 60, 60, "blue")}, InWindow(centre));
    // The drop on a shape adds nothing new.
    ASSERT_EQ(Document().ShapeCount(), 1) << "the picture went into the shape under the drop";
    EXPECT_EQ(pixel(), 0x0000FFu);
    EXPECT_EQ(Last()->GetName(), "Mine");
    EXPECT_EQ(EffectCount(*Last()), 12);
    Document().Undo();
    ASSERT_EQ(Document().ShapeCount(), 1);
    // One undo restores the red image, while the name and effects stay.
    EXPECT_EQ(pixel(), 0xFF0000u);
    EXPECT_EQ(Last()->GetName(), "Mine");
    EXPECT_EQ(EffectCount(*Last()), 12);
    Document().Redo();
    EXPECT_EQ(pixel(), 0x0000FFu);
}

TEST_F(InsertCommandsWindowTest, ADropOutsideTheCanvasInsertsNothing)
{
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    const fs::path file = MakePicture(Pictures / "a.png", 20, 20, "red");
    // On the ribbon, above the canvas.
    Drop({file}, InWindow({100, -30}));
    Drop({file}, InWindow({Canvas().width() + 5, 50}));
    EXPECT_EQ(Document().ShapeCount(), 0);
}

TEST_F(InsertCommandsWindowTest, AFileNamedAsAPictureThatHoldsNoneIsNamedOnceTheOthersLand)
{
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    // Two files with picture extensions: one holds text and one is empty.
    const fs::path text = Pictures / "readme.png";
    std::ofstream(text) << "plain text\n";
    const fs::path empty = Pictures / "empty.bmp";
    std::ofstream{empty};
    // A single prompt lists both files, in the order they were dropped.
    Services.ExpectedPrompts.push_back(
        {"These files hold no picture and were not inserted:\n" + text.string() + "\n" + empty.string(),
         mtError, mrOk});
    Drop({MakePicture(Pictures / "a.png", 20, 20, "red"), text, empty,
          MakePicture(Pictures / "b.png", 20, 20, "lime")},
         InWindow({100, 100}));
    // The two real pictures still land, each with its effects.
    ASSERT_EQ(Document().ShapeCount(), 2);
    EXPECT_EQ(EffectCount(*Document().GetShape(0)), 12);
    EXPECT_EQ(EffectCount(*Document().GetShape(1)), 12);
    // Only one prompt for all the files that failed.
    EXPECT_EQ(Services.Prompts.size(), 1u);
}

}  // namespace
