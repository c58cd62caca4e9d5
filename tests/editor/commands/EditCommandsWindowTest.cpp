// The edit and arrange commands on the real main window (offscreen): each shortcut pressed on the canvas runs
// its command once, the arrow keys move shapes and never scroll the view, Copy leaves XML that xmllint reads,
// the ribbon, the Alignment dock and the canvas pop-up run the same commands, and shapes dropped on the view
// are moved or copied.

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDockWidget>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../WindowFixture.h"
#include "editor/commands/EditCommands.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/unitLibEffectStack.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"

namespace fs = std::filesystem;

namespace {

using N = std::string_view;

// Each test gets a fresh main window, shown active at 1200 x 900, with keyboard focus on the
// document view, so the shortcuts and arrow keys sent through Key reach the canvas as a user's
// would.
class EditCommandsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Window = NewMainWindow(Services);
        // A fixed size keeps the view's geometry the same from run to run, and with it the scroll
        // ranges and the click point (200, 150) that the tests use inside the viewport.
        Window->resize(1200, 900);
        // An assertion in SetUp ends the test before any step runs on a window that never became
        // active.
        ASSERT_TRUE(ShowMainWindow(*Window, Services, TShownAs::Active));
        // The canvas must hold the focus because the key tests send keys to it and expect its
        // commands to run.
        View().setFocus();
    }
    void TearDown() override { Window.reset(); }

    TdtpDocument& Document() { return Window->FDocument(); }
    TDocumentView& View() { return *Window->DocumentFrame()->View(); }
    // Adds a rectangle of the given document bounds to the document, which takes ownership, and
    // returns a raw pointer that stays valid while the document keeps the shape; the bounds are
    // set after AddShape and the effect stack is built before selecting.
    TdtpRectangleShape* Rect(float left, float top, float width, float height, bool selected = true)
    {
        auto owned = std::make_unique<TdtpRectangleShape>();
        TdtpRectangleShape* shape = owned.get();
        Document().AddShape(std::move(owned));
        shape->SetDocBounds(left, top, width, height);
        BuildEffectStack(Window->Context(), shape);
        shape->SetSelected(selected);
        // Clearing the undo history here makes the test's own first step the first thing Ctrl+Z or
        // the ribbon's Undo can take back; without it, Undo could remove the setup's shape.
        Document().ClearUndo();
        return shape;
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&View(), key, modifiers);
    }
    template <class T>
    T* Named(N name)
    {
        // Looks up a child of the main window by its object name, as the command and control name
        // constants give it.
        return Find<T>(*Window, name);
    }

    // The view takes drops while its own drag runs, which no test starts (it would wait for a user).
    void AsWhileTheViewDrags() { View().viewport()->setAcceptDrops(true); }

    // Home gives the clipboard test a root folder for its scratch files.
    TTestHome Home;
    TClipboardServices Services;
    std::unique_ptr<TfrmMain> Window;
};

// ---- Keys ----

TEST_F(EditCommandsWindowTest, CtrlZOnTheCanvasUndoesOneStep)
{
    TdtpShape* shape = Rect(10, 10, 20, 10);
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    ASSERT_FLOAT_EQ(shape->DocLeft(), 12);
    // Each Right press moves the shape 1 mm, so two presses take its left edge from 10 to 12; one
    // Ctrl+Z takes back only the last step (11), and Ctrl+Y replays it (12).
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(shape->DocLeft(), 11);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(shape->DocLeft(), 12);
}

TEST_F(EditCommandsWindowTest, CtrlCThenCtrlVPastesOnce)
{
    Rect(10, 10, 20, 10);
    Key(Qt::Key_C, Qt::ControlModifier);
    // Paste is enabled only once the window has seen the clipboard change, which can come after
    // the key press, so the test waits for it rather than pressing Ctrl+V too early.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Named<QAction>(cmd::mnuPaste)->isEnabled(); }));
    Key(Qt::Key_V, Qt::ControlModifier);
    // Two shapes, not three, show that one Ctrl+V ran Paste only once.
    EXPECT_EQ(Document().ShapeCount(), 2);
    // Cut removes exactly one shape here, so after the paste only one shape is selected.
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Document().ShapeCount(), 1);
}

// Each shortcut on the canvas: what one run of its command gives.
struct TShortcutCase {
    const char* What;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    // Expected counts after one key press: all shapes, selected shapes, shapes whose AllowSelect
    // is true, and visible shapes.
    int Shapes, Selected, Selectable, Visible;
};
// Every row starts from one selected and one unselected rectangle; for example, Ctrl+L leaves one
// shape selectable, and Ctrl+H hides the selected one, so nothing stays selected and one shape
// stays visible.
const TShortcutCase kShortcuts[] = {
    {"Ctrl+D duplicates", Qt::Key_D, Qt::ControlModifier, 3, 1, 3, 3},
    {"Ctrl+A selects all", Qt::Key_A, Qt::ControlModifier, 2, 2, 2, 2},
    {"Ctrl+G groups nothing with one shape", Qt::Key_G, Qt::ControlModifier, 2, 1, 2, 2},
    {"Ctrl+L locks the selection", Qt::Key_L, Qt::ControlModifier, 2, 1, 1, 2},
    {"Ctrl+Shift+L locks all", Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier, 2, 1, 0, 2},
    {"Ctrl+H hides the selection", Qt::Key_H, Qt::ControlModifier, 2, 0, 2, 1},
    {"Ctrl+Shift+H hides all", Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier, 2, 0, 2, 0},
};

TEST_F(EditCommandsWindowTest, EachShortcutRunsItsCommandOnce)
{
    for (const TShortcutCase& c : kShortcuts) {
        SCOPED_TRACE(c.What);
        // Clearing the page makes each case start from the same two shapes, whatever the previous
        // case did to them.
        Document().CurrentPage()->ClearShapes();
        Rect(10, 10, 20, 10);
        Rect(40, 10, 20, 10, false);
        Key(c.Key, c.Modifiers);
        int selectable = 0, visible = 0;
        // The bools from AllowSelect and Visible add up as 0 or 1 each.
        for (int i = 0; i < Document().ShapeCount(); ++i) {
            selectable += Document().GetShape(i)->AllowSelect();
            visible += Document().GetShape(i)->Visible();
        }
        EXPECT_EQ(Document().ShapeCount(), c.Shapes);
        EXPECT_EQ(Document().SelectedCount(), c.Selected);
        EXPECT_EQ(selectable, c.Selectable);
        EXPECT_EQ(visible, c.Visible);
    }
}

// Locking everything and then pressing Ctrl+K unlocks only shape 0, the selected one, so locked
// shapes stay selected; Ctrl+Shift+K and Ctrl+Shift+F undo the lock-all and hide-all steps.
TEST_F(EditCommandsWindowTest, UnlockAndUnhideShortcutsUndoTheirPartners)
{
    Rect(10, 10, 20, 10);
    Rect(40, 10, 20, 10, false);
    Key(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    Key(Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(Document().GetShape(0)->AllowSelect());
    EXPECT_FALSE(Document().GetShape(1)->AllowSelect());
    Key(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(Document().GetShape(1)->AllowSelect());
    Key(Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    Key(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(Document().GetShape(0)->Visible());
    EXPECT_TRUE(Document().GetShape(1)->Visible());
}

// Right, Down, Left, Up, Right move the shape by a net 1 mm to the right (left 10 to 11, top back
// to 10), and Shift+Down grows its height from 10 to 15 instead of moving it, while both scroll
// bars keep their middle positions.
TEST_F(EditCommandsWindowTest, ArrowKeysReachTheCanvasAndNeverScrollIt)
{
    TdtpShape* shape = Rect(10, 10, 20, 10);
    Document().SetZoomPercent(400);
    // Lets the view take in the new zoom and update its scroll ranges before the test reads them.
    QApplication::processEvents();
    QScrollBar* across = View().horizontalScrollBar();
    QScrollBar* down = View().verticalScrollBar();
    // Without a scroll range, the unchanged scroll values at the end would prove nothing.
    ASSERT_GT(across->maximum(), 0);
    across->setValue(across->maximum() / 2);
    down->setValue(down->maximum() / 2);
    const int x = across->value(), y = down->value();
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right}) Key(key);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_FLOAT_EQ(shape->DocLeft(), 11);
    EXPECT_FLOAT_EQ(shape->DocTop(), 10);
    EXPECT_FLOAT_EQ(shape->DocHeight(), 15);
    EXPECT_EQ(across->value(), x);
    EXPECT_EQ(down->value(), y);
}

// ---- The clipboard ----

TEST_F(EditCommandsWindowTest, CopyLeavesSelectionXmlThatXmllintParses)
{
    // The test is skipped, not failed, where xmllint is not installed.
    if (std::system("xmllint --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
    Rect(10, 10, 20, 10);
    Rect(40, 10, 20, 10);
    Named<QAction>(cmd::mnuCopy)->trigger();
    const fs::path file = Home.Root() / "copied.xml";
    std::ofstream(file, std::ios::binary) << QGuiApplication::clipboard()->text().toStdString();
    const fs::path answer = Home.Root() / "answer.txt";
    // The XPath gives the root element's name and its child count on one line, for example
    // "Selection 2"; stderr goes to the same file, so an error shows up as an unreadable answer.
    const std::string command = "xmllint --xpath 'concat(name(/*), \" \", count(/*/*))' '" + file.string() +
                                "' > '" + answer.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::string root;
    int children = 0;
    std::ifstream(answer) >> root >> children;
    EXPECT_EQ(root, "Selection");
    // At least two children, since each of the two selected shapes adds one element and the test
    // tolerates more.
    EXPECT_GE(children, 2) << "one element per shape";
}

// ---- The other entry points ----

TEST_F(EditCommandsWindowTest, TheRibbonAndTheDockRunTheSameCommands)
{
    Rect(10, 10, 20, 10);
    Rect(40, 30, 20, 25);
    // Align Top puts both shapes at the same top; shape 1 goes from 30 to the shared top, and Undo
    // must give back 30.
    QTest::mouseClick(Named<QToolButton>(ctl::AdvBtnTop), Qt::LeftButton);
    EXPECT_FLOAT_EQ(Document().GetShape(0)->DocTop(), Document().GetShape(1)->DocTop());
    // Align Top must leave an undo step, or the Undo click that follows would have nothing to take
    // back.
    ASSERT_EQ(Document().UndoCount() > 0, true);
    QTest::mouseClick(Named<QToolButton>(ctl::AdvGlowButtonUndo), Qt::LeftButton);
    EXPECT_FLOAT_EQ(Document().GetShape(1)->DocTop(), 30);
    QTest::mouseClick(Named<QToolButton>(ctl::AdvGlowButtonGroup), Qt::LeftButton);
    ASSERT_EQ(Document().ShapeCount(), 1);
    EXPECT_EQ(Document().GetShape(0)->ClassName(), std::string("TdtpGroupShape"));
    QTest::mouseClick(Named<QToolButton>(ctl::AdvGlowButtonUndo), Qt::LeftButton);
    EXPECT_EQ(Document().ShapeCount(), 2);
    // Select all, then Cut empties the page; Paste becomes enabled only after the clipboard change
    // arrives, hence the wait before clicking it.
    QTest::mouseClick(Named<QToolButton>(ctl::AdvGlowButtonSelect), Qt::LeftButton);
    ASSERT_EQ(Document().SelectedCount(), 2);
    QTest::mouseClick(Named<QToolButton>(ctl::AdvGlowButtonCut), Qt::LeftButton);
    EXPECT_EQ(Document().ShapeCount(), 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Named<QToolButton>(ctl::AdvGlowButtonPaste)->isEnabled(); }));
    QTest::mouseClick(Named<QToolButton>(ctl::AdvGlowButtonPaste), Qt::LeftButton);
    EXPECT_EQ(Document().ShapeCount(), 2);
}

// The ribbon's own Cut and Paste are enabled as the classic commands are.
TEST_F(EditCommandsWindowTest, TheRibbonsCutIsEnabledAsTheClassicCut)
{
    // The shape starts unselected, so both Cut controls begin disabled; after SetSelected, with no
    // events processed, both must follow at once.
    TdtpShape* shape = Rect(10, 10, 20, 10, false);
    auto* cut = Named<QToolButton>(ctl::AdvGlowButtonCut);
    QAction* classic = Named<QAction>(cmd::mnuCut);
    EXPECT_FALSE(classic->isEnabled());
    EXPECT_FALSE(cut->isEnabled());
    shape->SetSelected(true);
    EXPECT_TRUE(classic->isEnabled());
    EXPECT_TRUE(cut->isEnabled());
}

TEST_F(EditCommandsWindowTest, TheAlignButtonShowsTheAlignmentDock)
{
    auto* dock = Named<QDockWidget>(frames::DockPanelRight2);
    // The dock is hidden first, so seeing it visible proves the Align button showed it.
    dock->hide();
    QTest::mouseClick(Named<QToolButton>(ctl::AdvGlowMenuButton3), Qt::LeftButton);
    EXPECT_TRUE(dock->isVisible());
}

TEST_F(EditCommandsWindowTest, TheRightButtonShowsThePopupWithItsSubMenus)
{
    QTest::mouseClick(View().viewport(), Qt::RightButton, {}, {200, 150});
    auto* popup = Named<QMenu>(frames::popupObject);
    // The pop-up opens as a result of the click, after it returns, so the test waits for it to
    // become visible.
    ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }));
    QStringList captions;
    for (QAction* action : popup->actions())
        if (!action->isSeparator()) captions << action->text();
    EXPECT_EQ(captions.mid(0, 5),
              (QStringList{"Object Editing", "Object Control", "Alignment", "Others", "View"}));
    // Six captions in all: the five sub-menus, then Cancel Placement.
    EXPECT_EQ(captions.size(), 6) << "Cancel Placement stays below the sub-menus";
    // Hides the pop-up so that no open menu is left for the rest of the test.
    popup->hide();
    // A sub-menu item is the command itself.
    auto* editing = Named<QMenu>(ctl::popupObjectEditing);
    // The sub-menu holds the very QAction of the Undo command, not a copy that could drift from
    // it.
    EXPECT_TRUE(editing->actions().contains(Named<QAction>(cmd::mnuUndo)));
}

// ---- Drops ----

TEST_F(EditCommandsWindowTest, ACtrlDropOnTheCanvasKeepsTheOriginals)
{
    TdtpShape* original = Rect(10, 10, 20, 10);
    const std::string xml = Document().GetSelectionXml();
    // Together with AsWhileTheViewDrags, this puts the document and the view in the state of a
    // drag begun on the canvas, so the viewport accepts the drop.
    Document().OnStartDrag(&Document());
    AsWhileTheViewDrags();
    QMimeData data;
    data.setData(QString::fromLatin1(TdtpDocument::kShapesMimeType), QByteArray::fromStdString(xml));
    const QPoint at(200, 150);
    // With Ctrl held and both actions offered, the view must choose Copy.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(View().viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(View().viewport(), &drop);
    ASSERT_EQ(Document().ShapeCount(), 2);
    // A copy adds a second shape and leaves the original in place at index 0; a move would not
    // give two shapes.
    EXPECT_EQ(Document().GetShape(0), original);
}

TEST_F(EditCommandsWindowTest, OtherDataDraggedOverTheCanvasIsRefused)
{
    Rect(10, 10, 20, 10);
    // Outside its own drag the viewport refuses drops, so files from the desktop reach the window
    // instead.
    EXPECT_FALSE(View().viewport()->acceptDrops()) << "files from the desktop go on to the window";
    Document().OnStartDrag(&Document());
    AsWhileTheViewDrags();
    QMimeData data;
    // Selection XML sent as plain text, not under the shapes MIME type, must still be refused.
    data.setText(QStringLiteral("<?xml version=\"1.0\"?><Selection/>"));
    QDragEnterEvent enter(QPoint(200, 150), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(View().viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

}  // namespace
