// Which commands the window enables for the document's pages, shapes and selection, the information labels,
// the paste rule and the legacy panel group chosen by the focused shape; on the fake frames.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SelectionCommandsFixture.h"
#include "editor/commands/CommandStates.h"
#include "editor/commands/EditCommands.h"
#include "editor/frame/ExportNames.h"
#include "editor/commands/FileCommands.h"
#include "editor/models/OutputCommands.h"
#include "editor/commands/PageCommands.h"
#include "editor/commands/PanelSync.h"
#include "editor/commands/ViewCommands.h"
#include "editor/commands/unitLibInsert.h"
#include "engine/shapes/dtpBitmapShape.h"
#include "engine/shapes/dtpLineShape.h"
#include "engine/shapes/dtpMemoShape.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/shapes/dtpPolygonText.h"
#include "engine/shapes/dtpProjectiveText.h"
#include "engine/shapes/dtpTextShape.h"

namespace {

using N = std::string_view;

// The four stacking-order commands, checked together because the tests expect them all to switch
// on and off as one set.
constexpr N kOrder[] = {cmd::mnuBringToFront, cmd::mnuBringToClose, cmd::mnuSendToBack,
                        cmd::mnuSendToFarther};
// The nine alignment and spacing commands. The tests expect them to be on only when at least two
// shapes are selected.
constexpr N kAlign[] = {cmd::mnuTop,    cmd::mnuHorizondalCenter, cmd::mnuVerticalCenter,
                        cmd::mnuBottom, cmd::mnuAbsoluteCenter,   cmd::mnuRight,
                        cmd::mnuLeft,   cmd::mnuVerticalSpacing,  cmd::mnuHorizontalSpacing};

// Clipboard text the paste rule accepts: XML whose root is Selection and holds a Shape. kOtherXml
// on the next line is well-formed XML with another root, and paste must refuse it.
const std::string kOwnShapes = R"(<?xml version="1.0"?><Selection><Shape/></Selection>)";
const std::string kOtherXml = R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg"/>)";

// Adds readers for the states that UpdateCommandStates and the panel functions record on the fake
// frames.
class CommandStatesTest : public SelectionCommandsFixture {
protected:
    // A command whose Enabled was never set counts as disabled, so an unset entry and an explicit
    // false look the same to every test.
    bool Enabled(N name) const { return Frames.State(name).Enabled.value_or(false); }
    // "?" stands for a caption that was never set, so a comparison with real label text fails and
    // shows that nothing was written.
    std::string Caption(N name) const { return Frames.State(name).Caption.value_or("?"); }
    // The legacy panels shown, in stacking order.
    std::vector<N> ShownPanels() const
    {
        // Collects the panels in the order LegacyPanelNames gives, so the result can be compared
        // with an expected vector element by element. A panel whose Visible was never set counts
        // as hidden.
        std::vector<N> shown;
        for (N panel : LegacyPanelNames())
            if (Frames.State(panel).Visible.value_or(false)) shown.push_back(panel);
        return shown;
    }
};

}  // namespace

// With one shape, and that shape selected, nothing lies outside the selection, so every order
// command is off. Adding an unselected ellipse gives them a shape to move past, and they turn on.
TEST_F(CommandStatesTest, OrderCommandsWantAShapeLeftOutOfTheSelection)
{
    Add<TdtpRectangleShape>();
    UpdateCommandStates(Ctx);
    for (N name : kOrder) EXPECT_FALSE(Enabled(name)) << name;

    Add<TdtpEllipseShape>(false);
    UpdateCommandStates(Ctx);
    for (N name : kOrder) EXPECT_TRUE(Enabled(name)) << name;
    EXPECT_TRUE(Enabled(cmd::mnuResizeAllObjectText));
    // Still only the rectangle is selected, so alignment, which needs two selected shapes, stays
    // off.
    for (N name : kAlign) EXPECT_FALSE(Enabled(name)) << "one selected: " << name;
}

// Two selected plain shapes can be grouped and aligned. Ungroup stays off because neither shape is
// a group.
TEST_F(CommandStatesTest, TwoSelectedGroupAndAlignButNotUngroup)
{
    Add<TdtpRectangleShape>();
    Add<TdtpEllipseShape>();
    UpdateCommandStates(Ctx);
    EXPECT_TRUE(Enabled(cmd::mnuGroup));
    EXPECT_FALSE(Enabled(cmd::mnuUnGroup));
    for (N name : kAlign) EXPECT_TRUE(Enabled(name)) << name;
    for (N name : {cmd::mnuCut, cmd::mnuCopy, cmd::mnuObjectDelete, cmd::mnuDuplicate, cmd::mnuLock,
                   cmd::mnuHide, cmd::mnuSelectAll})
        EXPECT_TRUE(Enabled(name)) << name;
}

// Ungroup is on only when the single selected shape is a group. Once a second shape joins the
// selection, Group takes over.
TEST_F(CommandStatesTest, OneSelectedGroupUngroupsAndDoesNotGroup)
{
    Add<TdtpGroupShape>();
    UpdateCommandStates(Ctx);
    EXPECT_TRUE(Enabled(cmd::mnuUnGroup));
    EXPECT_FALSE(Enabled(cmd::mnuGroup));

    // A group among two selected shapes is no ungroup.
    Add<TdtpRectangleShape>();
    UpdateCommandStates(Ctx);
    EXPECT_FALSE(Enabled(cmd::mnuUnGroup));
    EXPECT_TRUE(Enabled(cmd::mnuGroup));
}

// Eight shapes give 4 objects and 2 texts, so the labels count by class: three rectangles and a
// bitmap are objects, and not every added shape lands in either count.
TEST_F(CommandStatesTest, InformationCountsObjectsAndTextsByTheirOwnClasses)
{
    // A 127 by 127 page at 300 DPI yields the canvas-size and resolution labels checked below.
    Document.CurrentPage()->SetPageWidth(127);
    Document.CurrentPage()->SetPageHeight(127);
    Document.SetRenderDPI(300);
    for (int i = 0; i < 3; ++i) Add<TdtpRectangleShape>(false);
    Add<TdtpBitmapShape>(false);
    Add<TdtpTextShape>(false);
    Add<TdtpCurvedText>(false);
    Add<TdtpSonyShape>(false);
    Add<TdtpPolyMemo>(false);
    UpdateCommandStates(Ctx);
    EXPECT_EQ(Caption(ctl::lblNoOfObjectValue), "4");
    EXPECT_EQ(Caption(ctl::lblNoofTextsValue), "2");
    EXPECT_EQ(Caption(ctl::lblCanvasSizeValue), "127 X 127 Mm");
    EXPECT_EQ(Caption(ctl::lblResolutionValue), "300 DPI");
    // "No" appears while there is no file name. After CurrentFileName is set, the label reads
    // "yes". Captions are compared exactly, case included.
    EXPECT_EQ(Caption(ctl::lblWorkingFileSavedValue), "No");

    // 101.606 shows as "101.61" while 127 shows with no decimals: the width is given at most two
    // decimals and whole values drop them.
    Document.CurrentPage()->SetPageWidth(101.606f);
    State.CurrentFileName = "/tmp/Logo.mkw";
    UpdateCommandStates(Ctx);
    EXPECT_EQ(Caption(ctl::lblCanvasSizeValue), "101.61 X 127 Mm");
    EXPECT_EQ(Caption(ctl::lblWorkingFileSavedValue), "yes");
}

// Save follows the document's modified flag alone. A file name with an unmodified document leaves
// Save off, while Save As and the exports stay on.
TEST_F(CommandStatesTest, SaveFollowsModifiedEvenWithAFileName)
{
    State.CurrentFileName = "/tmp/Logo.mkw";
    // With a LastModified time set, the second status pane must hold text after the
    // kLastSaveDateText prefix; the assertion on the next-but-one line rejects the bare prefix.
    State.ProjectInfo.LastModified = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5));
    Document.SetModified(false);
    UpdateCommandStates(Ctx);
    EXPECT_FALSE(Enabled(cmd::mnuSave));
    EXPECT_TRUE(Enabled(cmd::mnuSaveAs));
    EXPECT_TRUE(Enabled(cmd::mnuExportBlackWhite));
    // The first status pane carries the current file name.
    EXPECT_EQ(Frames.Status()[0], "/tmp/Logo.mkw");
    EXPECT_TRUE(Frames.Status()[1].starts_with(kLastSaveDateText)) << Frames.Status()[1];
    EXPECT_NE(Frames.Status()[1], kLastSaveDateText);

    Document.SetModified(true);
    UpdateCommandStates(Ctx);
    EXPECT_TRUE(Enabled(cmd::mnuSave));
}

// A new document has nothing to undo or revert and a single page, so every page step is off. The
// zoom combo must show ZoomText of the current zoom percent.
TEST_F(CommandStatesTest, UndoRedoAndPageStepsFollowTheDocument)
{
    UpdateCommandStates(Ctx);
    EXPECT_FALSE(Enabled(cmd::mnuUndo));
    EXPECT_FALSE(Enabled(cmd::mnuRevert));
    EXPECT_FALSE(Enabled(cmd::mnuNextPage));
    EXPECT_FALSE(Enabled(cmd::mnuPreviousPage));
    EXPECT_EQ(Frames.State(frames::cmbZoom).Value.toString().toStdString(), ZoomText(Document.ZoomPercent()));

    Add<TdtpRectangleShape>();
    Document.CurrentPage()->SetPageWidth(50);  // an undoable change
    // Adding a page and going back to index 0 gives a next page and no previous one.
    Document.AddPage();
    Document.SetCurrentPageIndex(0);
    // The grid helper method must show as the checked state of mnuGrid.
    Document.SetHelperMethod(hmGrid);
    UpdateCommandStates(Ctx);
    // Undo is compared with UndoCount rather than with true, so the check holds whether or not the
    // steps before it leave an undo step.
    EXPECT_EQ(Enabled(cmd::mnuUndo), Document.UndoCount() > 0);
    EXPECT_TRUE(Enabled(cmd::mnuNextPage));
    EXPECT_FALSE(Enabled(cmd::mnuPreviousPage));
    EXPECT_TRUE(Frames.State(cmd::mnuGrid).Checked.value_or(false));
}

// Paste is on only after ClipboardChanged has looked at the clipboard, and its verdict lasts
// through later updates.
TEST_F(CommandStatesTest, PasteFollowsTheClipboardNoticeAndOnlyOurShapes)
{
    UpdateCommandStates(Ctx);
    EXPECT_FALSE(Enabled(cmd::mnuPaste));

    // An update alone never reads the clipboard.
    Services.Clipboard = kOwnShapes;
    UpdateCommandStates(Ctx);
    EXPECT_FALSE(Enabled(cmd::mnuPaste));

    // ClipboardChanged sets the paste state itself; the update that follows keeps it.
    ClipboardChanged(Ctx);
    EXPECT_TRUE(Enabled(cmd::mnuPaste));
    UpdateCommandStates(Ctx);
    EXPECT_TRUE(Enabled(cmd::mnuPaste));

    // Foreign XML, broken XML and plain text each turn paste off again.
    for (const std::string& other : {kOtherXml, std::string("<?xml broken"), std::string("plain text")}) {
        Services.Clipboard = other;
        ClipboardChanged(Ctx);
        EXPECT_FALSE(Enabled(cmd::mnuPaste)) << other;
    }
}

// The font-style and text-alignment buttons need a text kind selected. The flip buttons need only
// some selection.
TEST_F(CommandStatesTest, TextFormatButtonsForTextKindsFlipsForAnySelection)
{
    const N format[] = {ctl::tbtnBold,          ctl::tbtnItalics,       ctl::tbtnUnderline,
                        ctl::tbtnStrikeout,     ctl::tbtnTextAlignleft, ctl::tbtnTextAlignCenter,
                        ctl::tbtnTextAlignRight};
    Add<TdtpRectangleShape>();
    UpdateCommandStates(Ctx);
    for (N name : format) EXPECT_FALSE(Enabled(name)) << name;
    EXPECT_TRUE(Enabled(ctl::tbtnHorizondalFlip));

    // A polygon text on its own enables every format button.
    Document.ClearSelection();
    Add<TdtpPolygonText>();
    UpdateCommandStates(Ctx);
    for (N name : format) EXPECT_TRUE(Enabled(name)) << name;

    // With nothing selected, the flips go off.
    Document.ClearSelection();
    UpdateCommandStates(Ctx);
    EXPECT_FALSE(Enabled(ctl::tbtnVerticalFlip));
}

// A full update first turns on many commands. SetNoDocumentState must then turn off each of them
// except the four output commands, and disable the controls of every legacy panel.
TEST_F(CommandStatesTest, NoDocumentStateTurnsOffEveryCommandTheUpdateEnabled)
{
    Add<TdtpRectangleShape>();
    Add<TdtpEllipseShape>();
    Add<TdtpTextShape>(false);
    Document.AddPage();
    Document.SetModified(true);
    // A clipboard holding our shapes, a second page and a modified document widen the set of
    // enabled commands being checked.
    State.ClipboardHoldsShapes = true;
    Services.Clipboard = kOwnShapes;
    ClipboardChanged(Ctx);
    Document.SetCurrentPageIndex(0);
    UpdateCommandStates(Ctx);
    std::vector<std::string> enabled;
    for (const auto& [name, state] : Frames.States)
        if (state.Enabled.value_or(false)) enabled.push_back(name);
    // More than 40 enabled commands makes sure the check after SetNoDocumentState covers a broad
    // set, not a near-empty one.
    ASSERT_GT(enabled.size(), 40u);

    SetNoDocumentState(Ctx);
    // The output commands are refreshed apart from the command states.
    const std::vector<std::string> apart = {std::string(frames::AdvShapeButton5),
                                            std::string(frames::AdvShapeButton6), "AdvPreviewMainMenuItem7",
                                            "AdvPreviewMainMenuItem8"};
    // Only commands that the update enabled are checked, and only the listed output commands may
    // stay on.
    for (const std::string& name : enabled) {
        if (std::find(apart.begin(), apart.end(), name) == apart.end()) {
            EXPECT_FALSE(Enabled(name)) << name;
        }
    }
    for (N panel : LegacyPanelNames()) EXPECT_EQ(Frames.State(panel).ControlsEnabled, false) << panel;

    // EnableAllPanels turns the controls of every legacy panel back on.
    EnableAllPanels(Ctx);
    for (N panel : LegacyPanelNames()) EXPECT_EQ(Frames.State(panel).ControlsEnabled, true) << panel;
}

// With every page deleted, the file, export, zoom and grid commands are all off.
TEST_F(CommandStatesTest, WithoutPagesTheDocumentCommandsAreOff)
{
    while (Document.PageCount() > 0) Document.DeletePage(0);
    UpdateCommandStates(Ctx);
    for (N name : {cmd::mnuClose, cmd::mnuPrint, cmd::mnuSaveAs, cmd::mnuSaveTemplate, cmd::mnuImportImage,
                   cmd::mnuExportFullColorLogo, cmd::mnuExportGreyScale, cmd::mnuZoomIn, cmd::mnuZoomPage,
                   cmd::mnuGrid})
        EXPECT_FALSE(Enabled(name)) << name;
}

// For each class, one fresh selected shape must show exactly its listed panels in stacking order.
// A following selected line, passed as nullptr, must leave that same set shown.
TEST_F(CommandStatesTest, EachClassShowsItsLegacyGroupInStackingOrder)
{
    using V = std::vector<N>;
    // Every text kind starts with these three panels; each case appends its own.
    const V textStart = {ctl::panelTextFormatToolbar, ctl::panelToolsTextCommon, ctl::panelToolsNormalText};
    // Builds a text case's expected list from the common start plus its tail.
    const auto with = [&textStart](V tail) {
        V all = textStart;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    // Each case owns its shape until the shape is moved into the document.
    struct TCase {
        std::unique_ptr<TdtpShape> Shape;
        V Shown;
    };
    std::vector<TCase> cases;
    cases.push_back({std::make_unique<TdtpTextShape>(), with({ctl::panelToolsAdvAllignment})});
    cases.push_back({std::make_unique<TdtpCurvedText>(),
                     with({ctl::panelToolsTextOutLine, ctl::PanelToolsCharWidth, ctl::panelToolsCurvedText,
                           ctl::panelToolsAdvAllignment})});
    cases.push_back({std::make_unique<TdtpProjectiveText>(),
                     with({ctl::panelToolsTextOutLine, ctl::PanelToolsCharWidth,
                           ctl::panelToolsProjectiveText, ctl::panelToolsAdvAllignment})});
    cases.push_back(
        {std::make_unique<TdtpWavyText>(), with({ctl::panelToolsTextOutLine, ctl::PanelToolsCharWidth,
                                                 ctl::panelToolsWavyText, ctl::panelToolsAdvAllignment})});
    cases.push_back(
        {std::make_unique<TdtpMemoShape>(), with({ctl::panelToolsMemoText, ctl::panelToolsAdvAllignment})});
    cases.push_back(
        {std::make_unique<TdtpOutLineText>(),
         with({ctl::panelToolsTextOutLine, ctl::PanelToolsCharWidth, ctl::panelToolsAdvAllignment})});
    cases.push_back({std::make_unique<TdtpRoundRectShape>(),
                     {ctl::panelToolObject, ctl::panelRoundRentangle, ctl::panelToolsAdvAllignment}});
    cases.push_back({std::make_unique<TdtpStarShape>(),
                     {ctl::panelToolObject, ctl::panelStar, ctl::panelToolsAdvAllignment}});
    cases.push_back(
        {std::make_unique<TdtpSonyShape>(), {ctl::panelToolObject, ctl::panelToolsAdvAllignment}});
    cases.push_back(
        {std::make_unique<TdtpBitmapShape>(), {ctl::panelToolObject, ctl::panelToolsAdvAllignment}});
    for (TCase& c : cases) {
        const std::string name = c.Shape->ClassName();
        Document.ClearSelection();
        // The raw pointer is taken before the move, because c.Shape is empty afterwards.
        TdtpShape* shape = c.Shape.get();
        Document.AddShape(std::move(c.Shape));
        shape->SetSelected(true);
        choosePanelsForShape(Ctx, shape);
        EXPECT_EQ(ShownPanels(), c.Shown) << name;
        // A line keeps the group of the shape before it.
        Document.ClearSelection();
        Add<TdtpLineShape>();
        // nullptr with a line selected must keep the group chosen for the shape before it.
        choosePanelsForShape(Ctx, nullptr);
        EXPECT_EQ(ShownPanels(), c.Shown) << "line after " << name;
    }
}

// The start layout shows the gradient, shadow, object and advanced-alignment panels. Hidden panels
// are read with value_or(true), so a panel whose Visible was never set fails as if shown; it must
// be explicitly hidden.
TEST_F(CommandStatesTest, StartLayoutShowsGradientShadowAndTheObjectGroup)
{
    LayOutPropertyPanels(Ctx);
    for (N shown : {ctl::panelColorGradient, ctl::panelObjectShadow, ctl::panelToolObject,
                    ctl::panelToolsAdvAllignment})
        EXPECT_TRUE(Frames.State(shown).Visible.value_or(false)) << shown;
    for (N hidden : {ctl::panelPolygonColor, ctl::panelColorSolid, ctl::panelColorImage,
                     ctl::panelBrightnessContrast, ctl::panelHSL, ctl::panelStar, ctl::panelToolsNormalText})
        EXPECT_FALSE(Frames.State(hidden).Visible.value_or(true)) << hidden;
}
