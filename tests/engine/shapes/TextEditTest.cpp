/*
 * Drives in-place text editing through the document's key, mouse, timer and pop-up paths, and
 * checks the resulting text, caret, undo steps and painted overlays. TTextEditHost records each
 * pop-up request and the input method state the edit reports, and can answer the pop-up with set
 * text. AddText places a shape with undo off and then clears undo, so each test's UndoCount counts
 * only its own editing. Overlay checks paint onto white and look for the caret or hatch colour
 * column by column.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/dtpHandles.h"
#include "engine/shapes/dtpMemoShape.h"
#include "engine/shapes/dtpTextShape.h"
#include "platform/Canvas.h"
#include "platform/GlyphOutlines.h"
#include "tests/engine/MouseTestSupport.h"

namespace {

// Key codes for KeyDown; character codes such as 24 and 22 further down go through KeyPress
// instead.
constexpr int kTab = 9, kEnter = 13, kEscape = 27, kEnd = 35, kHome = 36, kUp = 38, kDown = 40, kF2 = 113;

class TTextEditHost : public TMouseHost {
public:
    // Every call is recorded with the text it was offered, and the text is replaced only when
    // PopupText is set. The pop-up always counts as accepted, so with no PopupText the shape gets
    // its own text back.
    bool EditTextPopup(const std::string& caption, std::string& text, bool multiLine) override
    {
        Popups.push_back({caption, text, multiLine});
        if (PopupText) text = *PopupText;
        return true;
    }
    void SetInputMethodEnabled(bool enabled) override { InputMethod = enabled; }
    void SetInputMethodRect(const TRect& rect) override { InputMethodRect = rect; }

    struct TPopup {
        std::string Caption;
        std::string Text;
        bool MultiLine = false;
    };
    std::vector<TPopup> Popups;
    std::optional<std::string> PopupText;
    bool InputMethod = false;
    TRect InputMethodRect;
};

class TextEditTest : public MouseTestBase {
protected:
    static void SetUpTestSuite()
    {
        MouseTestBase::SetUpTestSuite();
        SetGlyphFontConfigFile(SC_FIXTURES "/fonts/fonts.conf");
    }
    static void TearDownTestSuite() { SetGlyphFontConfigFile(""); }

    void SetUp() override
    {
        MouseTestBase::SetUp();
        document.SetHost(&editHost);
    }
    void TearDown() override
    {
        // An edit a test left open is ended before the host is detached, since ending it reports
        // input method state back to the host.
        if (document.EditedShape()) document.EndShapeEdit(true);
        document.SetHost(nullptr);
    }

    template <class T>
    T* AddText(const std::u16string& text, float fontHeight = 8)
    {
        auto shape = std::make_unique<T>();
        T* raw = shape.get();
        Page().AddShape(std::move(shape));
        document.DisableUndo();
        raw->SetDocBounds(10, 10, 60, 20);
        raw->SetFontHeight(fontHeight);
        raw->SetText(text);
        document.EnableUndo();
        document.ClearUndo();
        return raw;
    }

    void Key(int key, TShiftState shift = 0) { document.KeyDown(key, shift); }
    void Type(const std::u16string& text)
    {
        // Each UTF-16 code unit is its own KeyPress, so a character beyond the 16-bit range would
        // arrive as two presses.
        for (const char16_t c : text) document.KeyPress(c);
    }

    // The overlays as the view would draw them, over white.
    TBitmap32 Overlays()
    {
        // Painted at scale 1 with origin (0, 0), so overlay columns compare directly with the
        // screen x that ShapeToScreen gives.
        TBitmap32 bitmap(400, 300);
        bitmap.Clear(0xFFFFFFFF);
        document.PaintOverlays(bitmap, {0, 0}, 1);
        return bitmap;
    }

    TTextEditHost editHost;
};

// Columns holding a pixel of the colour.
std::vector<int> ColumnsOf(const TBitmap32& bitmap, TColor32 color)
{
    std::vector<int> columns;
    // Columns are scanned left to right and each stops at its first hit, so a column appears at
    // most once, in increasing order; front() is the leftmost.
    for (int x = 0; x < bitmap.Width(); ++x)
        for (int y = 0; y < bitmap.Height(); ++y)
            if (bitmap.Pixel(x, y) == color) {
                columns.push_back(x);
                break;
            }
    return columns;
}

constexpr TColor32 kCaretPixel = 0xFF000080;  // $800000 as a TColor: dark blue
constexpr TColor32 kHatchPixel = 0xFF808080;

TEST_F(TextEditTest, BeginningAnEditShowsThePopupThenACaretThatBlinks)
{
    TdtpMemoShape* memo = AddText<TdtpMemoShape>(u"Ωλ\r\nline");
    // The pop-up answers with a bare "\n" and an emoji, and the shape keeps them as given rather
    // than the "\r\n" it offered.
    editHost.PopupText = "Ωλ😀\nline";
    document.BeginShapeEdit(memo);
    ASSERT_EQ(editHost.Popups.size(), 1u);
    EXPECT_EQ(editHost.Popups[0].Caption, "Text Edit ");
    EXPECT_EQ(editHost.Popups[0].Text, "Ωλ\r\nline");
    EXPECT_TRUE(editHost.Popups[0].MultiLine);
    // What the pop-up held comes back whole, beyond the 8-bit range too.
    EXPECT_EQ(memo->Text(), u"Ωλ😀\nline");
    // Size counts UTF-16 units. Ω, λ, two units for the emoji, the newline and four letters make
    // 9, so the caret sits after all of them.
    EXPECT_EQ(memo->CaretPos(), static_cast<int>(memo->Text().size()));
    EXPECT_TRUE(editHost.InputMethod);
    EXPECT_FALSE(editHost.InputMethodRect.IsEmpty());

    // Each Tick(400, 400) flips CaretPhase once, and the caret is painted only while the phase is
    // false.
    EXPECT_FALSE(memo->CaretPhase());
    EXPECT_FALSE(ColumnsOf(Overlays(), kCaretPixel).empty());
    editHost.Tick(400, 400);
    EXPECT_TRUE(memo->CaretPhase());
    EXPECT_TRUE(ColumnsOf(Overlays(), kCaretPixel).empty());
    editHost.Tick(400, 400);
    EXPECT_FALSE(memo->CaretPhase());

    // A second begin while editing does not ask again.
    memo->BeginEdit();
    EXPECT_EQ(editHost.Popups.size(), 1u);
    document.EndShapeEdit(true);
    for (const auto& [id, timer] : editHost.Timers)
        EXPECT_NE(timer.Interval, 400) << "caret timer left running";
    EXPECT_FALSE(editHost.InputMethod);
}

TEST_F(TextEditTest, EnterInAMemoStartsALineAndTabEndsTheEditKeepingTheText)
{
    TdtpMemoShape* memo = AddText<TdtpMemoShape>(u"ab");
    document.BeginShapeEdit(memo);
    // Enter adds "\r\n" at the caret, giving two lines and two spans; Tab then ends the edit.
    Key(kEnter);
    Type(u"cd");
    EXPECT_EQ(memo->Text(), u"ab\r\ncd");
    EXPECT_EQ(memo->Lines().Count(), 2);
    EXPECT_EQ(memo->SpanCount(), 2);
    Key(kTab);
    EXPECT_EQ(document.EditedShape(), nullptr);
    EXPECT_EQ(memo->Text(), u"ab\r\ncd");
    // The whole edit is one step to undo.
    EXPECT_EQ(document.UndoCount(), 1);
    document.Undo();
    EXPECT_EQ(memo->Text(), u"ab");
    document.Redo();
    EXPECT_EQ(memo->Text(), u"ab\r\ncd");
}

TEST_F(TextEditTest, EnterEndsTheEditOfASingleLineText)
{
    // Each key gets a freshly added shape, so every round starts a new edit from "ab".
    for (const int key : {kEnter, kTab, kF2}) {
        TdtpTextShape* text = AddText<TdtpTextShape>(u"ab");
        document.BeginShapeEdit(text);
        Type(u"c");
        Key(key);
        EXPECT_EQ(document.EditedShape(), nullptr) << key;
        EXPECT_EQ(text->Text(), u"abc") << key;
    }
}

TEST_F(TextEditTest, EscAfterTypingLeavesTheTextAsBeforeAndNoUndoBringsTheTypingBack)
{
    TdtpTextShape* text = AddText<TdtpTextShape>(u"before");
    document.BeginShapeEdit(text);
    Type(u" and after");
    // Home moves the caret to 0, so "x" goes in front of the original text while the typed tail
    // stays at the end.
    Key(kHome);
    Type(u"x");
    EXPECT_EQ(text->Text(), u"xbefore and after");
    // Esc puts back the text from when the edit began and records nothing, so undo and redo have
    // nothing to bring back.
    Key(kEscape);
    EXPECT_EQ(document.EditedShape(), nullptr);
    EXPECT_EQ(text->Text(), u"before");
    EXPECT_EQ(document.UndoCount(), 0);
    document.Undo();
    document.Redo();
    EXPECT_EQ(text->Text(), u"before");
}

// Enter in the pop-up means OK: what it held is a change of its own, and Esc on the page drops only the
// typing that followed it.
TEST_F(TextEditTest, EscAfterThePopupKeepsThePopupTextAsOneUndoStep)
{
    for (const bool typed : {false, true}) {
        TdtpTextShape* text = AddText<TdtpTextShape>(u"before");
        editHost.PopupText = "Nova Logo";
        document.BeginShapeEdit(text);
        if (typed) Type(u" Inc");
        Key(kEscape);
        EXPECT_EQ(document.EditedShape(), nullptr) << typed;
        EXPECT_EQ(text->Text(), u"Nova Logo") << typed;
        EXPECT_EQ(document.UndoCount(), 1) << typed;
        document.Undo();
        EXPECT_EQ(text->Text(), u"before") << typed;
        document.Redo();
        EXPECT_EQ(text->Text(), u"Nova Logo") << typed;
        // Clearing undo lets the next round expect a count of 1 again.
        document.ClearUndo();
    }
    editHost.PopupText.reset();
}

// A pop-up closed with the text unchanged records nothing; typing accepted afterwards is still one step.
TEST_F(TextEditTest, AnUnchangedPopupRecordsNothing)
{
    // PopupText is unset, so the pop-up returns "ab" unchanged and beginning the edit records no
    // step.
    TdtpTextShape* text = AddText<TdtpTextShape>(u"ab");
    document.BeginShapeEdit(text);
    EXPECT_EQ(document.UndoCount(), 0);
    Type(u"c");
    Key(kEnter);
    EXPECT_EQ(text->Text(), u"abc");
    EXPECT_EQ(document.UndoCount(), 1);
    document.Undo();
    EXPECT_EQ(text->Text(), u"ab");
}

TEST_F(TextEditTest, AClickOutsideEndsTheEditKeepingTheTextAndAClickInsideDoesNot)
{
    TdtpTextShape* text = AddText<TdtpTextShape>(u"ab");
    document.BeginShapeEdit(text);
    Type(u"c");
    const TFloatPoint inside = text->ShapeToScreen({1, 1});
    Press(static_cast<int>(inside.X), static_cast<int>(inside.Y));
    Release(static_cast<int>(inside.X), static_cast<int>(inside.Y));
    EXPECT_EQ(document.EditedShape(), text);
    // A press alone at this far point, with no release, is enough to end the edit.
    Press(390, 290);
    EXPECT_EQ(document.EditedShape(), nullptr);
    EXPECT_EQ(text->Text(), u"abc");
}

TEST_F(TextEditTest, UpAndDownMoveToTheNearestXInTheNextLine)
{
    TdtpMemoShape* memo = AddText<TdtpMemoShape>(u"iiiiiiiiiiii\r\nWWW\r\nWWWWWW");
    document.BeginShapeEdit(memo);
    const auto& x = memo->CharPositions();
    // Caret after the second W of the second line (line breaks take indexes 12 and 13).
    memo->LineEditor()->CaretPos = 16;
    Key(kUp);
    int nearest = 0;
    // Checks caret slots 0 to 12 of the first line, its end included; the strict < keeps the lower
    // index on a tie.
    for (int k = 0; k <= 12; ++k)
        if (std::fabs(x[static_cast<size_t>(k)].X - x[16].X) <
            std::fabs(x[static_cast<size_t>(nearest)].X - x[16].X))
            nearest = k;
    // The nearest slot must lie past index 2, so the move goes by x and not by column count.
    EXPECT_GT(nearest, 2);
    EXPECT_EQ(memo->CaretPos(), nearest);
    // Up from the first line stays where it is.
    Key(kUp);
    EXPECT_EQ(memo->CaretPos(), nearest);
    // Down twice: the second line, then the same x in the third.
    Key(kDown);
    EXPECT_EQ(memo->CaretPos(), 16);
    Key(kDown);
    // All W share one width, so the x after two W in line two maps to 19 + 2 = 21 in line three;
    // Down from there stays put.
    EXPECT_EQ(memo->CaretPos(), 21);
    Key(kDown);
    EXPECT_EQ(memo->CaretPos(), 21);
    Key(kHome);
    // Home and End stay within the current line: its first index is 19 and its end is 19 + 6 = 25.
    EXPECT_EQ(memo->CaretPos(), 19);
    Key(kEnd);
    EXPECT_EQ(memo->CaretPos(), 25);
}

TEST_F(TextEditTest, AMirroredTextShowsItsCaretMirrored)
{
    std::vector<int> columns[2];
    TRect rects[2];
    for (const bool mirrored : {false, true}) {
        TdtpTextShape* text = AddText<TdtpTextShape>(u"abc");
        text->SetMirrored(mirrored);
        document.BeginShapeEdit(text);
        Key(kHome);
        columns[mirrored] = ColumnsOf(Overlays(), kCaretPixel);
        rects[mirrored] = text->EditCaretRect();
        const TFloatPoint left = text->ShapeToScreen({0, 0});
        const TFloatPoint right = text->ShapeToScreen({text->DocWidth(), 0});
        ASSERT_FALSE(columns[mirrored].empty());
        // With mirroring the caret at Home sits at the shape's right edge instead of its left,
        // both in the painted overlay and in EditCaretRect, within 2 pixels.
        EXPECT_NEAR(columns[mirrored].front(), mirrored ? right.X : left.X, 2) << mirrored;
        EXPECT_NEAR(rects[mirrored].Left, mirrored ? right.X : left.X, 2) << mirrored;
        document.EndShapeEdit(true);
    }
}

TEST_F(TextEditTest, ADoubleClickWhileEditingSelectsAllAndTheSelectionIsHatched)
{
    TdtpMemoShape* memo = AddText<TdtpMemoShape>(u"one\r\ntwo");
    document.BeginShapeEdit(memo);
    EXPECT_TRUE(ColumnsOf(Overlays(), kHatchPixel).empty());
    const TFloatPoint inside = memo->ShapeToScreen({1, 1});
    document.DblClick(ssLeft | ssDouble, static_cast<int>(inside.X), static_cast<int>(inside.Y));
    EXPECT_EQ(memo->SelStart(), 0);
    // "one\r\ntwo" is 8 code units, so the selection takes in the line break as well.
    EXPECT_EQ(memo->SelLength(), 8);
    const std::vector<int> hatched = ColumnsOf(Overlays(), kHatchPixel);
    ASSERT_FALSE(hatched.empty());
    EXPECT_NEAR(hatched.front(), memo->ShapeToScreen({0, 0}).X, 2);
}

TEST_F(TextEditTest, ClipboardKeysCarryUnicodeThroughTheHost)
{
    TdtpTextShape* text = AddText<TdtpTextShape>(u"Ωλ😀");
    document.BeginShapeEdit(text);
    // The selection made here covers the whole text, as the cut that follows leaves it empty.
    text->EditDblClick(0, {});
    document.KeyPress(24);  // Ctrl+X
    // The host clipboard is a narrow string, yet all three characters come through, the emoji
    // included.
    EXPECT_EQ(editHost.Clipboard, "Ωλ😀");
    EXPECT_EQ(text->Text(), u"");
    EXPECT_EQ(text->CaretPos(), 0);
    // 22 is Ctrl+V, and the caret follows each paste, so two pastes put the text in twice in a
    // row.
    document.KeyPress(22);
    document.KeyPress(22);
    EXPECT_EQ(text->Text(), u"Ωλ😀Ωλ😀");
}

TEST_F(TextEditTest, AnInputMethodCommitIsOneEdit)
{
    TdtpTextShape* text = AddText<TdtpTextShape>(u"ab");
    document.BeginShapeEdit(text);
    Key(kHome);
    text->EditInputText(u"日本語");
    EXPECT_EQ(text->Text(), u"日本語ab");
    // Caret 3 is just after the three committed characters, each one a single UTF-16 unit.
    EXPECT_EQ(text->CaretPos(), 3);
    // One keystroke takes it back out.
    Key(8);
    EXPECT_EQ(text->Text(), u"日本ab");
}

}  // namespace
