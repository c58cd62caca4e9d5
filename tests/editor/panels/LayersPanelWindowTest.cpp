// The Layers dock on the real main window (offscreen), driven by real clicks: the grid mirrors the current
// page topmost first and refreshes without selecting or recording anything; each control and cell click is
// one user action that one Undo takes back to the page's XML byte for byte.

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QCheckBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../WindowFixture.h"
#include "../SelectionKeepsDocument.h"
#include "editor/commands/CommandStates.h"
#include "editor/commands/FileCommands.h"
#include "editor/commands/LayerNames.h"
#include "editor/panels/LayersPanel.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpPolygonShape.h"

namespace {

using N = std::string_view;

// The window is shown as the active window, because these tests send real mouse clicks to the
// grid's viewport.
class LayersPanelWindowTest : public ::testing::Test {
public:
    void SetUp() override
    {
        Window = NewMainWindow(Services);
        ASSERT_TRUE(ShowMainWindow(*Window, Services, TShownAs::Active));
        Grid = Find<TLayerGrid>(*Window, ctl::grdlayerOptions);
        // Because this ASSERT fails inside SetUp, the test body is skipped when the grid is not
        // found by name.
        ASSERT_NE(Grid, nullptr);
    }
    void TearDown() override
    {
        // Each scripted prompt has to be used up, so a dialog that never opened fails the test.
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
        Window.reset();
    }

    TdtpDocument& Document() { return Window->FDocument(); }
    // The index counts from the bottom of the page; Shape(0) is the first shape added.
    TdtpShape& Shape(int index) { return *Document().GetShape(index); }

    // Rectangles named as the editor names placed shapes, the last one selected, the undo list empty.
    void AddRectangles(int count)
    {
        // The rectangles sit 10 apart and are 30 wide, so neighbours overlap.
        for (int i = 0; i < count; ++i) {
            auto shape = std::make_unique<TdtpRectangleShape>();
            TdtpShape* placed = shape.get();
            GiveEffectStack(*placed);
            Document().AddShape(std::move(shape));
            placed->SetDocBounds(10.0f + 10 * i, 10, 30, 20);
            SetDefaultLayerName(Window->Context(), placed);
        }
        // Only the last shape stays selected, and the undo list is cleared so that setting up
        // records nothing.
        Document().ClearSelection();
        Shape(count - 1).SetSelected(true);
        Document().ClearUndo();
    }

    // A missing item, as in the empty row of an empty page, gives an empty string instead of a
    // crash.
    QString Text(int row, int column) const
    {
        const QTableWidgetItem* item = Grid->item(row, column);
        return item != nullptr ? item->text() : QString();
    }
    bool Checked(int row) const
    {
        const QTableWidgetItem* item = Grid->item(row, lcSelect);
        return item != nullptr && item->checkState() == Qt::Checked;
    }
    // This ASSERT only returns from the helper, so the calling test goes on after a cell that
    // cannot be clicked.
    void ClickCell(int row, int column)
    {
        const QRect cell = Grid->visualItemRect(Grid->item(row, column));
        ASSERT_TRUE(cell.isValid()) << row << "," << column;
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void DoubleClickCell(int row, int column)
    {
        // A double click as a mouse sends it: the first click, then the second press as a double click.
        const QPoint at = Grid->visualItemRect(Grid->item(row, column)).center();
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, {}, at);
    }
    void Click(N name)
    {
        // The click lands at local point (4, 4) of the named button or check box.
        QTest::mouseClick(Find<QAbstractButton>(*Window, name), Qt::LeftButton, {}, {4, 4});
    }

    TFakeServices Services;
    std::unique_ptr<TfrmMain> Window;
    TLayerGrid* Grid = nullptr;
};

// Prepare runs before the undo list is cleared, so its changes are part of the baseline. Act is
// the single user action under test.
struct TActionCase {
    const char* Name;
    std::function<void(LayersPanelWindowTest&)> Prepare;
    std::function<void(LayersPanelWindowTest&)> Act;
};

// Only the command's standard output is collected, in chunks of up to 255 characters with newlines
// kept. If the pipe fails to open, the result is empty.
std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    pclose(pipe);
    return output;
}

}  // namespace

TEST_F(LayersPanelWindowTest, AnEmptyPageShowsTheHeaderAndOneEmptyRow)
{
    ASSERT_EQ(Document().ShapeCount(), 0);
    EXPECT_EQ(Grid->rowCount(), 1);
    for (int column = 0; column < kLayerColumnCount; ++column) EXPECT_EQ(Grid->item(0, column), nullptr);
    const char* headers[] = {"S", "V", "L", "Name", "Opacity", "Order"};
    // There are only five widths, and they are checked only for the columns before the hidden
    // order column.
    const int widths[] = {20, 25, 25, 100, 50};
    for (int column = 0; column < kLayerColumnCount; ++column) {
        EXPECT_EQ(Grid->horizontalHeaderItem(column)->text(), QString::fromLatin1(headers[column]));
        if (column < lcOrder) {
            EXPECT_EQ(Grid->columnWidth(column), widths[column]) << column;
        }
    }
    EXPECT_TRUE(Grid->isColumnHidden(lcOrder));
    EXPECT_EQ(Grid->horizontalHeaderItem(lcVisible)->toolTip(), "View or hide a layer on the canvas");
    // A click on the empty row does nothing.
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, QPoint(60, 8));
    EXPECT_EQ(Document().UndoCount(), 0);
}

TEST_F(LayersPanelWindowTest, RowsShowTheTopmostShapeFirstWithItsNameAndOpacity)
{
    // Rows run from the top down, so row 0 is Shape(1), the last one added and selected, and row 1
    // is Shape(0).
    AddRectangles(2);
    Shape(0).SetMasterAlpha(128);
    EXPECT_EQ(Grid->rowCount(), 2);
    EXPECT_EQ(Text(0, lcName), "Rectangle2");
    EXPECT_EQ(Text(1, lcName), "Rectangle1");
    EXPECT_EQ(Text(0, lcOpacity), "100%");
    // Alpha 128 is 50.2% of 255, which rounds to "50%".
    EXPECT_EQ(Text(1, lcOpacity), "50%");
    EXPECT_EQ(Text(0, lcOrder), "2");
    EXPECT_TRUE(Checked(0));
    EXPECT_FALSE(Checked(1));
    EXPECT_EQ(Grid->item(1, lcName)->toolTip(), "Layer Name");
}

TEST_F(LayersPanelWindowTest, OpacityTextIsTheRoundedPercentage)
{
    // The percentage of 255 is rounded as follows: 1 gives 0.39 and shows "0%", 127 gives 49.8 and
    // shows "50%", 254 gives 99.6 and shows "100%", and 64 gives 25.1 and shows "25%".
    const std::pair<int, const char*> cases[] = {{0, "0%"},     {1, "0%"},     {128, "50%"}, {127, "50%"},
                                                 {254, "100%"}, {255, "100%"}, {64, "25%"}};
    for (const auto& [alpha, text] : cases) EXPECT_EQ(LayerOpacityText(alpha), text) << alpha;
}

TEST_F(LayersPanelWindowTest, ClickingVOfAVisibleSelectedShapeHidesAndDeselectsIt)
{
    AddRectangles(2);
    const std::string before = PageXml(Document());
    // Row 0 is Shape(1), the visible and selected shape.
    ClickCell(0, lcVisible);
    EXPECT_FALSE(Shape(1).Visible());
    EXPECT_FALSE(Shape(1).Selected());
    EXPECT_FALSE(Checked(0));
    // Hiding must not move the current row.
    EXPECT_EQ(Grid->currentRow(), 0);
    Document().Undo();
    EXPECT_EQ(Document().UndoCount(), 0);
    EXPECT_EQ(PageXml(Document()), before);
    EXPECT_TRUE(Shape(1).Visible());
}

TEST_F(LayersPanelWindowTest, ClickingLOfALockedShapeUnlocksItAndTheNextClickSelectsIt)
{
    AddRectangles(2);
    Shape(0).SetAllowSelect(false);
    Document().ClearUndo();
    // Row 1 is Shape(0), the shape that was just locked.
    ClickCell(1, lcLock);
    EXPECT_TRUE(Shape(0).AllowSelect());
    EXPECT_FALSE(Shape(0).Selected()) << "the click that unlocks comes before the unlocking";
    EXPECT_EQ(Document().UndoCount(), 1);
    // The pause is longer than the double-click interval, so the next click counts as a fresh
    // click and not as a double click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    ClickCell(1, lcName);
    EXPECT_TRUE(Shape(0).Selected());
    EXPECT_FALSE(Shape(1).Selected());
    EXPECT_TRUE(Checked(1));
}

TEST_F(LayersPanelWindowTest, TheCheckBoxSelectsItsShapeAndLeavesTheOthersAlone)
{
    AddRectangles(3);
    // With three shapes, row 2 is Shape(0). Checking it adds that shape to the selection and keeps
    // Shape(2), which AddRectangles selected.
    ClickCell(2, lcSelect);
    EXPECT_TRUE(Shape(0).Selected());
    EXPECT_TRUE(Shape(2).Selected());
    EXPECT_FALSE(Shape(1).Selected());
    EXPECT_TRUE(Checked(2));
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // Row 0 is Shape(2); clicking its already checked box deselects it.
    ClickCell(0, lcSelect);
    EXPECT_FALSE(Shape(2).Selected());
    EXPECT_TRUE(Shape(0).Selected());
    EXPECT_EQ(Document().UndoCount(), 0) << "selecting records nothing";
}

TEST_F(LayersPanelWindowTest, EachControlIsOneUndoThatRestoresThePage)
{
    const auto nothing = [](LayersPanelWindowTest&) {};
    const auto click = [](N name) { return [name](LayersPanelWindowTest& t) { t.Click(name); }; };
    // The cases without a Prepare step act on the default selection, Shape(2). Rows 1 and 2 are
    // Shape(1) and Shape(0).
    const TActionCase cases[] = {
        {"show all",
         [](LayersPanelWindowTest& t) {
             t.Shape(0).SetVisible(false);
             t.Shape(2).SetVisible(false);
         },
         click(ctl::btnAllVisible)},
        {"unlock all",
         [](LayersPanelWindowTest& t) {
             t.Shape(0).SetAllowSelect(false);
             t.Shape(1).SetAllowSelect(false);
         },
         click(ctl::btnAllLock)},
        {"move up", [](LayersPanelWindowTest& t) { t.Shape(0).SetSelected(true); }, click(ctl::btnMoveUp)},
        {"move down", nothing, click(ctl::btnMoveDown)},
        {"add", nothing, click(ctl::btnAddLayer)},
        {"delete", [](LayersPanelWindowTest& t) { t.Shape(1).SetSelected(true); },
         click(ctl::btnDeleteLayer)},
        {"hide", nothing, [](LayersPanelWindowTest& t) { t.ClickCell(1, lcVisible); }},
        {"lock", nothing, [](LayersPanelWindowTest& t) { t.ClickCell(2, lcLock); }},
        {"opacity", [](LayersPanelWindowTest& t) { t.Shape(0).SetSelected(true); },
         [](LayersPanelWindowTest& t) {
             auto* slider = Find<QAbstractSlider>(*t.Window, ctl::tbarOpacityCommon);
             slider->setFocus();
             QTest::keyClick(slider, Qt::Key_PageDown);
         }},
        {"rename", nothing,
         [](LayersPanelWindowTest& t) {
             t.Services.EditLayerAnswer = "\xCE\xA9\xCE\xBB";
             t.DoubleClickCell(1, lcName);
         }},
    };
    for (const TActionCase& c : cases) {
        SCOPED_TRACE(c.Name);
        while (Document().ShapeCount() > 0) Document().DeleteShape(0);
        AddRectangles(3);
        c.Prepare(*this);
        Document().ClearUndo();
        const std::string before = PageXml(Document());
        // The wait keeps Act's first click from joining the previous case's last click into a
        // double click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        c.Act(*this);
        EXPECT_NE(PageXml(Document()), before) << "the control did nothing";
        ASSERT_GT(Document().UndoCount(), 0);
        Document().Undo();
        EXPECT_EQ(Document().UndoCount(), 0) << "more than one undo step";
        EXPECT_EQ(PageXml(Document()), before);
        // The grid follows the undo.
        EXPECT_EQ(Grid->ShownRows(), LayerRowsOf(Document()));
    }
}

TEST_F(LayersPanelWindowTest, RenamingAsksWithTheCellsNameAndRenamesThatRow)
{
    AddRectangles(3);
    Services.EditLayerAnswer = "Sun";
    // Row 2 is Shape(0), so the dialog gets that shape's name.
    DoubleClickCell(2, lcName);
    ASSERT_EQ(Services.EditLayerRuns.size(), 1u);
    EXPECT_EQ(Services.EditLayerRuns[0], "Rectangle1");
    EXPECT_EQ(Shape(0).GetName(), "Sun");
    EXPECT_TRUE(Shape(0).Selected());
    EXPECT_EQ(Text(2, lcName), "Sun");
    // Closing the dialog renames nothing; a double click elsewhere than the name asks nothing.
    Services.EditLayerAnswer.reset();
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    DoubleClickCell(1, lcName);
    EXPECT_EQ(Shape(1).GetName(), "Rectangle2");
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    DoubleClickCell(1, lcOpacity);
    // The second run came from the name double click; the opacity double click must not open the
    // dialog.
    EXPECT_EQ(Services.EditLayerRuns.size(), 2u);
}

TEST_F(LayersPanelWindowTest, SelectAllChecksEveryRowAndTheBoxFollowsTheSelection)
{
    AddRectangles(3);
    auto* all = Find<QCheckBox>(*Window, ctl::chkAllLayer);
    EXPECT_FALSE(all->isChecked());
    // Checking the box selects every shape and checks every row.
    Click(ctl::chkAllLayer);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Shape(i).Selected()) << i;
    for (int row = 0; row < 3; ++row) EXPECT_TRUE(Checked(row)) << row;
    EXPECT_TRUE(all->isChecked());
    // Clearing the selection in the document must also uncheck the box and the rows, with no click
    // involved.
    Document().ClearSelection();
    EXPECT_FALSE(all->isChecked());
    EXPECT_FALSE(Checked(0));
}

// A refresh runs after every change: it must rewrite only what changed, keep where the user is, and never
// select or record anything itself.
TEST_F(LayersPanelWindowTest, ARefreshRewritesOnlyChangedRowsAndKeepsTheCurrentRowAndScroll)
{
    // With 60 shapes, row 40 is Shape(19) and row 56 is Shape(3).
    AddRectangles(60);
    // The person picks the shape of row 40 in the list; another shape then changes.
    Grid->scrollToItem(Grid->item(40, lcName));
    ClickCell(40, lcName);
    ASSERT_TRUE(Shape(19).Selected());
    // The scroll position is set after the click so that the value compared later is not one the
    // click set itself.
    Grid->verticalScrollBar()->setValue(Grid->verticalScrollBar()->maximum() / 2);
    const int scroll = Grid->verticalScrollBar()->value();
    const std::string before = PageXml(Document());

    // Alpha 100 is 39.2% of 255, so its row shows "39%", and only that row is rewritten.
    Shape(3).SetMasterAlpha(100);
    EXPECT_EQ(Grid->RowsRewritten(), 1);
    EXPECT_EQ(Text(56, lcOpacity), "39%");
    // An explicit refresh with nothing changed must rewrite no rows.
    refreshLayerGrid(Window->Context());
    EXPECT_EQ(Grid->RowsRewritten(), 0);
    EXPECT_EQ(Grid->currentRow(), 40);
    EXPECT_EQ(Grid->verticalScrollBar()->value(), scroll);
    // The one undo entry is the opacity change; selecting and refreshing added none.
    EXPECT_EQ(Document().UndoCount(), 1);
    EXPECT_EQ(Document().SelectedCount(), 1);
    EXPECT_NE(PageXml(Document()), before);
}

TEST_F(LayersPanelWindowTest, ANameOfAnyScriptIsSavedAndReadBackByOutsideReaders)
{
    AddRectangles(1);
    Services.EditLayerAnswer = "\xCE\xA9\xCE\xBB";
    DoubleClickCell(0, lcName);
    ASSERT_EQ(Shape(0).GetName(), "\xCE\xA9\xCE\xBB");
    EXPECT_EQ(Text(0, lcName), QString::fromUtf8("\xCE\xA9\xCE\xBB"));

    TTestHome home;
    const std::filesystem::path file = home.Root() / "names.dtp";
    Document().SaveToFile(file.string());
    const std::filesystem::path out = home.Root() / "streams";
    std::filesystem::create_directories(out);
    // The external reader unpacks the saved file's streams into the output folder and prints a
    // listing, which must name the page's stream.
    const std::string listing = RunCommand("python3 " SC_PEERS "/stor_reader.py --saved '" + file.string() +
                                           "' '" + out.string() + "'");
    ASSERT_NE(listing.find("Page0001.xml"), std::string::npos) << listing;
    // The page's stream, found by its name in the listing, read by ElementTree.
    FILE* listingFile = std::fopen((home.Root() / "listing.txt").c_str(), "w");
    ASSERT_NE(listingFile, nullptr);
    std::fputs(listing.c_str(), listingFile);
    std::fclose(listingFile);
    // The inline script skips the listing's first line and takes the index of the line that ends
    // with the page stream's name. It then parses "<index>.bin" from the output folder and writes
    // the text of every Name element as UTF-8 bytes, one per line.
    const std::string read = RunCommand(
        "python3 -c \"import sys, os, xml.etree.ElementTree as ET\n"
        "lines = open(sys.argv[1]).read().splitlines()[1:]\n"
        "i = [n for n, l in enumerate(lines) if l.split()[-1] == 'Page0001.xml'][0]\n"
        "root = ET.parse(os.path.join(sys.argv[2], '%d.bin' % i)).getroot()\n"
        "for e in root.iter('Name'): sys.stdout.buffer.write(e.text.encode('utf-8') + b'\\n')\" '" +
        (home.Root() / "listing.txt").string() + "' '" + out.string() + "'");
    // The name must come back with exactly the bytes that were entered.
    EXPECT_NE(read.find("\xCE\xA9\xCE\xBB\n"), std::string::npos) << read;
}
