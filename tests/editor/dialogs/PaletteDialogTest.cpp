// The colour palettes window offscreen: its form, the pages it hosts and their lives, Apply, Cancel, Esc and
// closing, help on F1; the Spectroscope's entries, picking, stored colours and custom picture (made by
// Pillow); the charts' labels and picks; the HSV page's sliders by key and its circle. The main window's
// menu items and colour buttons open it.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../Screenshots.h"
#include "editor/QtStrings.h"
#include "editor/commands/ColorFill.h"
#include "editor/models/ColorPalettes.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/HelpCommands.h"
#include "editor/commands/ObjectCommands.h"
#include "editor/commands/PanelSync.h"
#include "editor/frame/unitLib.h"
#include "editor/dialogs/MainForm.h"
#include "editor/dialogs/ScreenColorCharts.h"
#include "editor/dialogs/ScreenHSV.h"
#include "editor/dialogs/unitSolidColors.h"
#include "editor/panels/GradientSwatch.h"
#include "editor/panels/Ribbon.h"
#include "editor/unitMain.h"
#include "engine/Units.h"

namespace fs = std::filesystem;

namespace {

namespace p = palettes;
namespace s = spectroscope;

// The starting colour of most tests. As #FF8000 its maximum channel is 255 and its minimum is 0,
// so lightness is (1 + 0) / 2 = 50 and saturation is 100. Its hue is 30 degrees, which is 30 / 360
// × 99 ≈ 8 on the 0 to 99 scale, matching the expected edit texts.
const TColor kOrange = RGB(255, 128, 0);

// Each test gets a fresh application and its own fake services. Error prompts are scripted in
// advance with ExpectError, and TearDown checks that every one of them was used.
class PaletteDialogTest : public ::testing::Test {
protected:
    void SetUp() override { TestApplication(); }
    void TearDown() override
    {
        // Anything left in the queue means the code under test never raised a prompt the test
        // expected, so the test fails here rather than passing silently.
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
    }

    // The window shown on a page with a colour, as showColorPalettes does before its modal loop.
    std::unique_ptr<TfrmSolidColors> Open(int page, TColor picked)
    {
        // Prepare runs before show, so the hosted page already holds the page and colour when the
        // window first appears.
        auto dialog = std::make_unique<TfrmSolidColors>(Services);
        dialog->Prepare(page, picked);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    // Reads the current text of the named line edit that sits anywhere under root.
    static QString Text(const QWidget& root, std::string_view name)
    {
        return Find<QLineEdit>(root, name)->text();
    }
    // Types into an edit and presses Enter.
    static void Enter(QWidget& root, std::string_view name, const char* text)
    {
        // Focus goes to the edit before its text changes, so a refused entry can keep the focus,
        // as the Spectroscope test checks afterwards.
        auto* edit = Find<QLineEdit>(root, name);
        edit->setFocus();
        edit->setText(QString::fromLatin1(text));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Queues one error prompt with this exact text, answered with OK. It must show up before
    // TearDown.
    void ExpectError(const std::string& text) { Services.ExpectedPrompts.push_back({text, mtError, mrOk}); }

    // Shared by Open, ExpectError and the checks on prompts and shell calls. It lives exactly as
    // long as one test.
    TFakeServices Services;
};

// A Pillow picture: 10 x 4, each column its own colour, the last column pure blue.
constexpr const char* kMakeBmp = R"(
import sys
from PIL import Image
im = Image.new('RGB', (10, 4))
for x in range(10):
    for y in range(4):
        im.putpixel((x, y), (0, 0, 255) if x == 9 else (20 * x, 100, 10 * y))
im.save(sys.argv[1], 'BMP')
)";

}  // namespace

// Covers the window's fixed form and the way the list on its left swaps hosted pages in and out.
TEST_F(PaletteDialogTest, IsTheFixedWindowWithItsListAndButtonsAndHostsTheTaggedPage)
{
    auto dialog = Open(kPageHsv, kOrange);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Color Palettes"));
    EXPECT_EQ(dialog->size(), QSize(592, 398));
    EXPECT_TRUE(dialog->isModal());
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Find<QPushButton>(*dialog, p::btnApply)->text(), QStringLiteral("&Apply"));
    EXPECT_EQ(Find<QPushButton>(*dialog, p::btnCancel)->text(), QStringLiteral("&Cancel"));
    auto* items = Find<QListWidget>(*dialog, p::ibarPreferences);
    // Four items are expected, and the last one, "Color cycles", hosts no page.
    ASSERT_EQ(items->count(), 4);
    EXPECT_EQ(items->item(3)->text(), QStringLiteral("Color cycles"));
    auto* host = Find<QWidget>(*dialog, p::panelSoidColors);

    // The HSV page took the starting colour.
    EXPECT_EQ(FormHSV().parentWidget(), host);
    EXPECT_TRUE(FormHSV().isVisible());
    EXPECT_EQ(FormHSV().Sliders().Color(), kOrange);
    // A hosted page sits at the host's top-left corner.
    EXPECT_EQ(FormHSV().pos(), QPoint(0, 0));

    // An item hosts its page in front of those hosted before; "Color cycles" does nothing.
    const auto click = [&](int row) {
        // The click goes to the list's viewport, at the centre of the row's visual rectangle,
        // because that is where the list widget receives mouse input.
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {},
                          items->visualItemRect(items->item(row)).center());
    };
    click(0);
    EXPECT_EQ(Spectroscope().parentWidget(), host);
    // The widget found at (200, 200) inside the host shows which page is in front. Its window must
    // be this dialog.
    EXPECT_EQ(host->childAt(200, 200)->window(), dialog.get());
    EXPECT_TRUE(Spectroscope().isAncestorOf(host->childAt(200, 200)) ||
                host->childAt(200, 200) == &Spectroscope());
    EXPECT_EQ(Spectroscope().CurrentColor(), kOrange);
    click(1);
    EXPECT_TRUE(FormColorCharts().isAncestorOf(host->childAt(200, 200)));
    click(3);
    // After a click on "Color cycles", the charts page is still in front.
    EXPECT_TRUE(FormColorCharts().isAncestorOf(host->childAt(200, 200))) << "Color cycles has no page";

    // The pages outlive the window and move into the next.
    dialog.reset();
    EXPECT_EQ(Spectroscope().parentWidget(), nullptr);
    EXPECT_FALSE(Spectroscope().isVisible());
    // The next window re-parents the same page and gives it the new starting colour.
    auto next = Open(kPageSpectroscope, clBlue);
    EXPECT_EQ(Spectroscope().parentWidget(), Find<QWidget>(*next, p::panelSoidColors));
    EXPECT_EQ(Spectroscope().CurrentColor(), clBlue);
}

TEST_F(PaletteDialogTest, ApplyHandsBackThePickAndCancelEscAndClosingNothing)
{
    // Four ways of closing the window: Apply, Cancel, Esc and close(). Only Apply (way 0) should
    // leave an answer.
    for (int way = 0; way < 4; ++way) {
        SCOPED_TRACE(way);
        auto dialog = Open(kPageSpectroscope, kOrange);
        Enter(Spectroscope(), s::EditHex, "$0000FF");
        // The pick is already visible through PalettePickedColor before the window closes,
        // whichever way it then closes.
        EXPECT_EQ(PalettePickedColor(), clBlue) << "a pick is the window's colour at once";
        switch (way) {
            case 0:
                Find<QPushButton>(*dialog, p::btnApply)->click();
                break;
            case 1:
                Find<QPushButton>(*dialog, p::btnCancel)->click();
                break;
            case 2:
                QTest::keyClick(dialog.get(), Qt::Key_Escape);
                break;
            default:
                dialog->close();
        }
        EXPECT_FALSE(dialog->isVisible());
        // Apply hands back blue. The other three ways must leave Answer empty, even though a pick
        // was made.
        EXPECT_EQ(dialog->Answer(), way == 0 ? std::optional<TColor>(clBlue) : std::nullopt);
    }
}

TEST_F(PaletteDialogTest, F1OpensTheHelpTopic)
{
    // ProgramFolder is saved here and restored after the dialog is gone. Pointing it at the source
    // tree's data folder gives the help lookup real files to resolve against.
    const std::string programFolder = ProgramFolder;
    ProgramFolder = (fs::path(SC_SOURCE_DIR) / "data" / "program").string() + "/";
    TFakeFrames frames;
    TdtpDocument document;
    TEditorState state;
    TEditorContext ctx{document, state, Services, frames};
    // The help handler is installed for this context and removed again with RestoreHelpHandler
    // before the checks.
    InstallHelpHandler(ctx);
    {
        auto dialog = Open(kPageSpectroscope, kOrange);
        Find<QLineEdit>(Spectroscope(), s::EditRed)->setFocus();
        // F1 is sent to whichever widget holds focus, here a Spectroscope edit, so help must work
        // from inside a hosted page.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    }
    RestoreHelpHandler(ctx);
    ProgramFolder = programFolder;
    // Exactly one shell open is expected. Its path must end in the palettes help topic.
    ASSERT_EQ(Services.FShell.Opened.size(), 1u);
    EXPECT_TRUE(
        Services.FShell.Opened[0].ends_with("/Advanced_Features/Accessing_Advanced_Color_Palettes.htm"))
        << Services.FShell.Opened[0];
}

TEST_F(PaletteDialogTest, SpectroscopeEntriesTakeValidTextsAndRefuseOthers)
{
    auto dialog = Open(kPageSpectroscope, kOrange);
    TSpectroscope& page = Spectroscope();
    EXPECT_EQ(Text(page, s::EditHex), QStringLiteral("#FF8000"));
    EXPECT_EQ(Text(page, s::EditRed), QStringLiteral("255"));
    EXPECT_EQ(Text(page, s::EditGreen), QStringLiteral("128"));
    EXPECT_EQ(Text(page, s::EditBlue), QStringLiteral("0"));
    EXPECT_EQ(Text(page, s::EditHue), QStringLiteral("8"));
    EXPECT_EQ(Text(page, s::EditSaturation), QStringLiteral("100"));
    EXPECT_EQ(Text(page, s::EditLightness), QStringLiteral("50"));

    // Lower-case digits without a prefix are accepted, then shown in upper case with a leading #.
    // Only blue changes, to 1.
    Enter(page, s::EditHex, "ff8001");
    EXPECT_EQ(Text(page, s::EditHex), QStringLiteral("#FF8001"));
    EXPECT_EQ(Text(page, s::EditBlue), QStringLiteral("1"));
    EXPECT_EQ(PalettePickedColor(), RGB(255, 128, 1));

    ExpectError("Invalid hexadecimal entry.\r The correct format is #999999, $999999 or 999999.");
    // Eight digits are refused. The colour stays, and the edit keeps the focus with its whole text
    // selected, so it can be retyped.
    Enter(page, s::EditHex, "#12345678");
    EXPECT_EQ(PalettePickedColor(), RGB(255, 128, 1)) << "the colour stays";
    EXPECT_TRUE(Find<QLineEdit>(page, s::EditHex)->hasFocus());
    EXPECT_EQ(Find<QLineEdit>(page, s::EditHex)->selectedText(), QStringLiteral("#12345678"));
    // A lone "#" is taken as black.
    Enter(page, s::EditHex, "#");
    EXPECT_EQ(PalettePickedColor(), clBlack);

    // Starting from black, green 200 gives RGB(0, 200, 0). Since 200 is 0xC8, the hex edit shows
    // #00C800.
    Enter(page, s::EditGreen, "200");
    EXPECT_EQ(PalettePickedColor(), RGB(0, 200, 0));
    EXPECT_EQ(Text(page, s::EditHex), QStringLiteral("#00C800"));
    ExpectError("Invalid numeric entry.\r An integer between 0 and 255 is required.");
    // 256 is just past the 0 to 255 range, so it is refused and the colour stays.
    Enter(page, s::EditRed, "256");
    EXPECT_EQ(PalettePickedColor(), RGB(0, 200, 0));
    // The refused edit keeps the focus: leaving it refuses it again until it holds a number.
    ExpectError("Invalid numeric entry.\r An integer between 0 and 255 is required.");
    // Moving focus away from the refused edit raises the error a second time and pulls focus back
    // to the red edit. Entering 0 there ends the loop.
    Find<QLineEdit>(page, s::EditBlue)->setFocus();
    EXPECT_TRUE(Find<QLineEdit>(page, s::EditRed)->hasFocus());
    Enter(page, s::EditRed, "0");

    // Hue, saturation and lightness take 0 to 99. A hue of 100 is refused once.
    ExpectError("Invalid numeric entry.\r An integer between 0 and 99 is required.");
    Enter(page, s::EditHue, "100");
    // Hue 0, saturation 100 and lightness 50 give pure red, (255, 0, 0).
    Enter(page, s::EditHue, "0");
    Enter(page, s::EditSaturation, "100");
    Enter(page, s::EditLightness, "50");
    EXPECT_EQ(PalettePickedColor(), RGB(255, 0, 0));

    // Leaving a blank edit gives 0.
    auto* red = Find<QLineEdit>(page, s::EditRed);
    // Clearing red and leaving the edit writes 0 back. With green and blue already at 0 after the
    // red pick, the colour becomes black.
    red->setFocus();
    red->clear();
    Find<QLineEdit>(page, s::EditGreen)->setFocus();
    EXPECT_EQ(red->text(), QStringLiteral("0"));
    EXPECT_EQ(PalettePickedColor(), clBlack);
}

TEST_F(PaletteDialogTest, SpectroscopePicksFromItsImagesAndStoresColours)
{
    auto dialog = Open(kPageSpectroscope, kOrange);
    TSpectroscope& page = Spectroscope();
    auto* field = Find<TPaletteImage>(page, s::ImageColor);
    // A press picks the field's pixel under the pointer, and a drag keeps picking up to the
    // release point.
    QTest::mousePress(field, Qt::LeftButton, {}, QPoint(100, 120));
    EXPECT_EQ(PalettePickedColor(), HueFieldPixel(100, 120));
    QTest::mouseMove(field, QPoint(200, 60));
    QTest::mouseRelease(field, Qt::LeftButton, {}, QPoint(200, 60));
    EXPECT_EQ(PalettePickedColor(), HueFieldPixel(200, 60)) << "dragging picks on";
    // The cursor mark is placed two pixels up and left of the pick point: (200, 60) gives (198,
    // 58).
    EXPECT_EQ(field->CursorShape(), QPoint(198, 58));

    const TColor kept = page.CurrentColor();
    // StackButton3 stores the current colour in slot 3. Its label shows the colour's hex text,
    // while slot 4's label stays #000000.
    Find<QPushButton>(page, "StackButton3")->click();
    EXPECT_EQ(Find<QLabel>(page, "StackLabel3")->text(), ToQString(TSpectroscopeColor::Of(kept).HexText()));
    EXPECT_EQ(Find<QLabel>(page, "StackLabel4")->text(), QStringLiteral("#000000"));
    // The colour is changed to navy, then clicking slot 3's panel brings the stored colour back as
    // the pick.
    Enter(page, s::EditHex, "#000080");
    Find<QPushButton>(page, "StackPanel3")->click();
    EXPECT_EQ(PalettePickedColor(), kept);

    // The brightness ramp runs from white through the current colour to black.
    auto* tabs = Find<QTabWidget>(page, s::Palettes);
    // Tab 2 holds the brightness ramp.
    tabs->setCurrentIndex(2);
    auto* ramp = Find<TPaletteImage>(page, s::ImageBrightness);
    // Row 0 is white, row 327 is black and row 163 is the current colour itself.
    EXPECT_EQ(PixelColor(ramp->Image(), {5, 0}), clWhite);
    EXPECT_EQ(PixelColor(ramp->Image(), {5, 327}), clBlack);
    EXPECT_EQ(PixelColor(ramp->Image(), {5, 163}), kept);
    EXPECT_EQ(ramp->CursorShape(), QPoint(126, 126));
}

TEST_F(PaletteDialogTest, CustomPaletteLoadsZoomsAndPicksInsideThePicture)
{
    // The custom picture is made by python3 with Pillow. Without the interpreter the test is
    // skipped rather than failed.
    const std::string missing = shots::MissingTool({"/usr/bin/python3"});
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
    const fs::path dir = shots::FreshFolder("palette-custom");
    const fs::path bmp = dir / "columns.bmp";
    // The script runs with the bitmap path as its argument, and an exit code of 0 means the bitmap
    // was written.
    ASSERT_EQ(shots::RunPython(dir, "make.py", kMakeBmp, {bmp.string()}), 0);
    const fs::path broken = dir / "broken.bmp";
    // A text file with a .bmp name, used to check that an unreadable picture is refused.
    std::ofstream(broken) << "not a picture";

    auto dialog = Open(kPageSpectroscope, kOrange);
    TSpectroscope& page = Spectroscope();
    page.OriginalSizeClick();
    // The fake open-file dialog answers with the generated bitmap's path.
    Services.OpenFileAnswer = bmp.string();
    Find<QLineEdit>(page, s::EditRed)->setFocus();
    // Ctrl+O, pressed while an edit has focus, loads the picture. The page then switches to tab 3
    // and shows the picture at its natural 10 x 4 size.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(page.NaturalSize(), QSize(10, 4));
    auto* tabs = Find<QTabWidget>(page, s::Palettes);
    EXPECT_EQ(tabs->currentIndex(), 3);
    auto* image = Find<TPaletteImage>(page, s::ImageCustom);
    EXPECT_EQ(image->size(), QSize(10, 4));

    // Six F4 presses take the zoom from 1.0 to 2.5, so the widget grows to 10 × 2.5 = 25 by 4 ×
    // 2.5 = 10.
    for (int i = 0; i < 6; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    EXPECT_EQ(page.Zoom(), 2.5);
    EXPECT_EQ(image->size(), QSize(25, 10));
    EXPECT_EQ(image->Image().size(), QSize(10, 4)) << "zoom draws scaled, it keeps no bigger copy";
    // The click at (24, 9) maps to x = 24 / 2.5 = 9.6, which is column 9, the blue one.
    QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(24, 9));
    EXPECT_EQ(PalettePickedColor(), clBlue) << "the right edge picks the last column";
    QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(10, 2));
    // The click at (10, 2) maps to pixel (4, 1). Its colour is (20 × 4, 100, 10 × 1) = (80, 100,
    // 10).
    EXPECT_EQ(PalettePickedColor(), RGB(80, 100, 10)) << "round(10 / 2.5), round(2 / 2.5)";

    // A file the reader refuses: its message, and the picture stays.
    Services.OpenFileAnswer = broken.string();
    Services.ExpectedPrompts.push_back({"", mtError, mrOk});
    page.OpenFile();
    // After the refused file, the natural size is still 10 x 4, and exactly one non-empty message
    // was shown.
    EXPECT_EQ(page.NaturalSize(), QSize(10, 4));
    ASSERT_EQ(Services.Prompts.size(), 1u);
    EXPECT_FALSE(Services.Prompts[0].empty());

    // F5 sets the zoom back to 1.0, and the widget returns to the picture's own size.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    EXPECT_EQ(page.Zoom(), 1.0);
    EXPECT_EQ(image->size(), QSize(10, 4));
}

TEST_F(PaletteDialogTest, ChartsLabelTheColourUnderThePointerAndPickOnClick)
{
    auto dialog = Open(kPageColorCharts, kOrange);
    TFormColorCharts& page = FormColorCharts();
    auto* tabs = Find<QTabWidget>(page, charts::PageControlCharts);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Basic"));
    // The tab text is expected exactly as written, trailing spaces included.
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Metalic  "));
    auto* macbeth = Find<TPaletteImage>(page, charts::ImageGretag);
    auto* label = Find<QLabel>(page, charts::LabelGretag);
    EXPECT_EQ(label->text(), QStringLiteral("Color Name"));
    // Hovering the centre of patch 1 names it. At (2, 2), outside every patch, the label is blank.
    QTest::mouseMove(macbeth, MacbethPatchRect(1, macbeth->size()).center());
    EXPECT_TRUE(label->text().endsWith(QStringLiteral("dark skin"))) << label->text().toStdString();
    QTest::mouseMove(macbeth, QPoint(2, 2));
    EXPECT_EQ(label->text(), QString());
    // A click on patch 15 picks that patch's colour, RGB(186, 70, 73).
    QTest::mouseClick(macbeth, Qt::LeftButton, {}, MacbethPatchRect(15, macbeth->size()).center());
    EXPECT_EQ(PalettePickedColor(), RGB(186, 70, 73));

    tabs->setCurrentIndex(1);
    auto* named = Find<TPaletteImage>(page, charts::ImageNetscape);
    auto* namedLabel = Find<QLabel>(page, charts::LabelNetscape);
    QTest::mouseMove(named, QPoint(3, 3));
    // A label has four parts separated by wide gaps: the colour name, RGB, HSV and the display
    // name. Black's hue is NAN.
    EXPECT_EQ(namedLabel->text(),
              QStringLiteral("clBlack     RGB(0, 0, 0)     HSV(NAN, 0.000, 0.000)     Black"));
    QTest::mouseMove(named, QPoint(20, 3));
    EXPECT_TRUE(namedLabel->text().endsWith(QStringLiteral("Grey11")));
    // Near the far corner, past the last cell, the label is blank.
    QTest::mouseMove(named, QPoint(kNamedWidth - 10, kNamedHeight - 5));
    EXPECT_EQ(namedLabel->text(), QString()) << "the black beyond the last cell";
    QTest::mouseClick(named, Qt::LeftButton, {}, QPoint(20, 20));
    // The click at (20, 20) lands on the cell of entry 26 in the named colour list.
    EXPECT_EQ(PalettePickedColor(), NamedColors()[26].Color);
}

// Every colour's label shows whole inside its box, the longest names included.
TEST_F(PaletteDialogTest, EveryChartLabelShowsWhole)
{
    auto dialog = Open(kPageColorCharts, kOrange);
    TFormColorCharts& page = FormColorCharts();
    auto* tabs = Find<QTabWidget>(page, charts::PageControlCharts);
    // Per chart: its tab, the object names of its image and label, the number of entries, and the
    // function giving an entry's cell rectangle for the image's size.
    struct Chart {
        int Tab;
        std::string_view Image, Label;
        int Count;
        QRect (*Cell)(int, QSize);
    };
    for (const Chart& chart : {Chart{0, charts::ImageGretag, charts::LabelGretag, int(MacbethColors().size()),
                                     MacbethPatchRect},
                               Chart{1, charts::ImageNetscape, charts::LabelNetscape, int(NamedColors().size()),
                                     NamedCellRect}}) {
        tabs->setCurrentIndex(chart.Tab);
        auto* image = Find<TPaletteImage>(page, chart.Image);
        auto* label = Find<QLabel>(page, chart.Label);
        // Cells are numbered from 1 up to Count.
        for (int k = 1; k <= chart.Count; ++k) {
            QTest::mouseMove(image, chart.Cell(k, image->size()).center());
            // The label's text is measured, word-wrapped, at the label's width with 1000 pixels of
            // height to spare. The result must fit both the label's width and its height.
            const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 1000),
                                                                   Qt::TextWordWrap, label->text());
            EXPECT_LE(needed.width(), label->width()) << label->text().toStdString();
            // ASSERT stops at the first label that overflows, rather than reporting every later
            // one.
            ASSERT_LE(needed.height(), label->height()) << label->text().toStdString();
        }
    }
    // Tab 0 is selected again before the test ends.
    tabs->setCurrentIndex(0);
}

TEST_F(PaletteDialogTest, HsvSlidersByKeyAndTheCircle)
{
    // Starts from pure red, so green and blue begin at 0.
    auto dialog = Open(kPageHsv, RGB(255, 0, 0));
    TFormHSV& page = FormHSV();
    auto* green = Find<QSlider>(page, hsvpage::TrackBarGreen);
    green->setFocus();
    // One Right step moves green to 1, but it snaps back to 0 and the colour stays pure red.
    QTest::keyClick(green, Qt::Key_Right);
    EXPECT_EQ(green->value(), 0) << "green 1 snaps back to 0";
    EXPECT_EQ(PalettePickedColor(), RGB(255, 0, 0));

    auto* value = Find<QSlider>(page, hsvpage::TrackBarValue);
    value->setFocus();
    // PageDown on the value slider darkens the colour, so red drops below 255. The pick follows
    // the sliders' colour.
    QTest::keyClick(value, Qt::Key_PageDown);
    EXPECT_LT(Find<QSlider>(page, hsvpage::TrackBarRed)->value(), 255);
    EXPECT_EQ(PalettePickedColor(), page.Sliders().Color());

    auto* circle = Find<TPaletteImage>(page, hsvpage::ImageHS);
    // r is half the circle's height. The top-centre point (r, 0) gives hue 90, and the centre (r,
    // r) gives saturation 0.
    const int r = circle->height() / 2;
    QTest::mouseClick(circle, Qt::LeftButton, {}, QPoint(r, 0));
    EXPECT_EQ(page.Sliders().Position(THsvSliders::Hue), 90);
    QTest::mouseClick(circle, Qt::LeftButton, {}, QPoint(r, r));
    EXPECT_EQ(Find<QSlider>(page, hsvpage::TrackBarSaturation)->value(), 0);
    // Run before the circle's centre pixel is read. The centre should be grey, with equal red and
    // blue.
    page.TimerUpdateTimer();
    const TColor centre = PixelColor(circle->Image(), {r, r});
    EXPECT_EQ(GetRValue(centre), GetBValue(centre)) << "grey at the centre";

    // The unit range relabels every slider.
    Find<QRadioButton>(page, hsvpage::RadioRangeUnit)->click();
    EXPECT_TRUE(page.findChildren<QLabel*>().size() > 0);
    bool unitLabel = false;
    for (QLabel* label : page.findChildren<QLabel*>())
        if (label->text() == QStringLiteral("1.000")) unitLabel = true;
    EXPECT_TRUE(unitLabel);
    Find<QRadioButton>(page, hsvpage::RadioRange255)->click();
}

// The main window's entry points: the three menu items, the colour bars' buttons, the solid bar's option
// button, the Object Tools button and a gradient colour panel.
TEST(PalettesOfTheWindow, EveryEntryPointOpensTheWindow)
{
    // This test uses no fixture. It builds the whole main window with its own fake services, whose
    // PalettesRuns list records each palette run.
    TestApplication();
    TTestHome home;
    InitializeUnits();
    TFakeServices services;
    TfrmMain window(services, {});
    // Each menu item is paired with the page it must open on.
    const std::pair<std::string_view, int> items[] = {{cmd::mnuSpectroScope, kPageSpectroscope},
                                                      {cmd::mnuColorCharts, kPageColorCharts},
                                                      {cmd::mnuHSV, kPageHsv}};
    for (const auto& [name, page] : items) {
        // The record is cleared before each trigger so that exactly one run can be counted for it.
        services.PalettesRuns.clear();
        Find<QAction>(window, name)->trigger();
        ASSERT_EQ(services.PalettesRuns.size(), 1u) << name;
        EXPECT_EQ(services.PalettesRuns[0].first, page) << name;
    }
    for (std::string_view name : {ctl::AdvGlowMenuButtonColor, ctl::btnAdvancedColor, ctl::AdvGlowButton32}) {
        services.PalettesRuns.clear();
        auto* button = Find<QAbstractButton>(window, name);
        ASSERT_NE(button, nullptr) << name;
        // The legacy twin stands in a panel that a selection would enable.
        for (QWidget* w = button; w != nullptr; w = w->parentWidget()) w->setEnabled(true);
        button->click();
        EXPECT_EQ(services.PalettesRuns.size(), 1u) << name;
    }
    services.PalettesRuns.clear();
    // The solid ribbon bar's option button counts as one more entry point.
    Find<TRibbonToolBar>(window, frames::AdvToolBarSolid)->OptionButton()->click();
    EXPECT_EQ(services.PalettesRuns.size(), 1u) << "the solid bar's option button";

    services.PalettesRuns.clear();
    // The fake run answers orange. A double-click on the gradient colour panel must open the
    // window on the Spectroscope page.
    services.PalettesAnswer = kOrange;
    auto* panel = Find<TColorPanel>(window, ctl::panelGradientColor2);
    for (QWidget* w = panel; w != nullptr; w = w->parentWidget()) w->setEnabled(true);
    QTest::mouseDClick(panel, Qt::LeftButton);
    ASSERT_EQ(services.PalettesRuns.size(), 1u);
    EXPECT_EQ(services.PalettesRuns[0].first, kPageSpectroscope);
}
