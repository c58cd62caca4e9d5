/*
 * Drives a TdtpLineEdit through scripted key-down and typed-character steps, then compares its
 * text, caret and selection with an expected state. RunCase builds a fresh edit from a case's
 * start state and routes the clipboard to a string the caller owns. It also counts OnChange calls,
 * then replays the steps in order. A step with a non-zero Key goes to KeyDown, and any other step
 * goes to KeyPress. The table test expects one OnChange per step, and further tests cover SetText,
 * SelectAll, the OnMoveCaret hook and CharCase.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/dtpLineEdit.h"

namespace {

// Key codes handed to KeyDown; the cases below depend on these exact values for Backspace, Enter,
// End, Home, the arrows and Delete.
constexpr int kBack = 8, kEnter = 13, kEnd = 35, kHome = 36, kLeft = 37, kUp = 38, kRight = 39, kDown = 40,
              kDelete = 46;

// One step: a key down (with shift) or a typed character.
struct TStep {
    // A Key of zero marks a typed-character step, so RunCase sends Char to KeyPress instead of
    // calling KeyDown.
    int Key = 0;
    TShiftState Shift = 0;
    char32_t Char = 0;
};

TStep Down(int key, TShiftState shift = 0)
{
    return {key, shift, 0};
}
// Typed characters are whole code points; one outside the BMP, such as U'😀', becomes two UTF-16
// units in Text and moves the caret by 2.
TStep Type(char32_t c)
{
    return {0, 0, c};
}

// Caret, SelStart and SelLength count UTF-16 units, not characters; the defaulted == compares all
// four fields, so a case fails on any of them.
struct TState {
    std::u16string Text;
    int Caret = 0;
    int SelStart = 0;
    int SelLength = 0;
    friend bool operator==(const TState&, const TState&) = default;
};

// Lets gtest print a failing TState as its text length and positions only, without writing out the
// UTF-16 text.
void PrintTo(const TState& s, std::ostream* os)
{
    *os << "{len " << s.Text.size() << ", caret " << s.Caret << ", sel " << s.SelStart << "+" << s.SelLength
        << "}";
}

struct TCase {
    const char* Name;
    TState Start;
    std::vector<TStep> Steps;
    TState End;
    // Only the two cases that test the limit set this, to 5; every other case leaves it at 0.
    int MaxLength = 0;
};

// clipboard and changes are references, so a test can read what cut or copy wrote and how many
// changes fired after the edit is gone; the lambdas capture them by reference.
TState RunCase(const TCase& c, std::u16string& clipboard, int& changes)
{
    TdtpLineEdit edit;
    edit.Text = c.Start.Text;
    edit.CaretPos = c.Start.Caret;
    edit.SelStart = c.Start.SelStart;
    edit.SelLength = c.Start.SelLength;
    edit.MaxLength = c.MaxLength;
    edit.ReadClipboard = [&] { return clipboard; };
    edit.WriteClipboard = [&](const std::u16string& s) { clipboard = s; };
    // Hooked only after the start state is assigned field by field, so only the replayed steps are
    // counted.
    edit.OnChange = [&](TdtpLineEdit*) { ++changes; };
    for (const TStep& step : c.Steps) {
        if (step.Key) {
            int key = step.Key;
            edit.KeyDown(key, step.Shift);
        } else {
            char32_t ch = step.Char;
            edit.KeyPress(ch);
        }
    }
    return {edit.Text, edit.CaretPos, edit.SelStart, edit.SelLength};
}

TEST(LineEdit, KeysMoveTheCaretAndEditTheText)
{
    const std::u16string pair = u"😀";  // one character, two UTF-16 units
    // Each state reads {text, caret, selStart, selLength}: from caret 2, three Shift+Right steps
    // give caret 5 and select 2+3, and one more Shift+Left shrinks it to 2+2. Ctrl+X, Ctrl+C and
    // Ctrl+V arrive as the typed characters 24, 3 and 22.
    const TCase cases[] = {
        {"Shift+Right three times selects 2..5",
         {u"abcdefg", 2, 0, 0},
         {Down(kRight, ssShift), Down(kRight, ssShift), Down(kRight, ssShift)},
         {u"abcdefg", 5, 2, 3}},
        {"then Shift+Left leaves two",
         {u"abcdefg", 2, 0, 0},
         {Down(kRight, ssShift), Down(kRight, ssShift), Down(kRight, ssShift), Down(kLeft, ssShift)},
         {u"abcdefg", 4, 2, 2}},
        {"Shift+Left past the anchor turns the selection",
         {u"abcdefg", 3, 0, 0},
         {Down(kRight, ssShift), Down(kLeft, ssShift), Down(kLeft, ssShift)},
         {u"abcdefg", 2, 2, 1}},
        {"a move without Shift drops the selection", {u"abc", 1, 0, 2}, {Down(kRight)}, {u"abc", 2, 0, 0}},
        {"Home and End", {u"abc", 1, 0, 0}, {Down(kEnd)}, {u"abc", 3, 0, 0}},
        {"Shift+Home selects to the start", {u"abc", 2, 0, 0}, {Down(kHome, ssShift)}, {u"abc", 0, 0, 2}},
        {"Up and Down step by one without a layout",
         {u"abc", 1, 0, 0},
         {Down(kDown), Down(kDown), Down(kUp)},
         {u"abc", 2, 0, 0}},
        {"Backspace at the start changes nothing", {u"abc", 0, 0, 0}, {Down(kBack)}, {u"abc", 0, 0, 0}},
        {"Delete at the end changes nothing", {u"abc", 3, 0, 0}, {Down(kDelete)}, {u"abc", 3, 0, 0}},
        {"Backspace deletes before the caret", {u"abc", 2, 0, 0}, {Down(kBack)}, {u"ac", 1, 0, 0}},
        {"Delete deletes after the caret", {u"abc", 1, 0, 0}, {Down(kDelete)}, {u"ac", 1, 0, 0}},
        {"Delete with a selection deletes it", {u"abcdef", 4, 1, 3}, {Down(kDelete)}, {u"aef", 1, 1, 0}},
        {"Enter inserts CR LF", {u"ab", 1, 0, 0}, {Down(kEnter)}, {u"a\r\nb", 3, 0, 0}},
        {"typing replaces the selection", {u"abcd", 3, 1, 2}, {Type(U'Ω')}, {u"aΩd", 2, 1, 0}},
        {"control characters are ignored",
         {u"ab", 1, 0, 0},
         {Type(1), Type(27), Type(127)},
         {u"ab", 1, 0, 0}},
        {"Latin-1 and beyond are typed",
         {u"", 0, 0, 0},
         {Type(U'é'), Type(U'日'), Type(U'😀')},
         {u"é日😀", 4, 0, 0}},
        {"MaxLength cuts a sixth character", {u"abcde", 5, 0, 0}, {Type(U'f')}, {u"abcde", 5, 0, 0}, 5},
        {"MaxLength never keeps half a pair", {u"abcd", 4, 0, 0}, {Type(U'😀')}, {u"abcd", 4, 0, 0}, 5},
        {"Ctrl+X with the caret at the selection's end leaves it at the start",
         {u"abcdef", 4, 1, 3},
         {Type(24)},
         {u"aef", 1, 1, 0}},
        {"Ctrl+X with the caret at the selection's start",
         {u"abcdef", 1, 1, 3},
         {Type(24)},
         {u"aef", 1, 1, 0}},
        {"Ctrl+C then Ctrl+V duplicates the selection",
         {u"Ωλ😀", 4, 0, 4},
         {Type(3), Down(kEnd), Type(22)},
         {u"Ωλ😀Ωλ😀", 8, 0, 0}},
        {"Left steps over a surrogate pair",
         {u"a" + pair + u"b", 3, 0, 0},
         {Down(kLeft)},
         {u"a" + pair + u"b", 1, 0, 0}},
        {"Right steps over a surrogate pair",
         {u"a" + pair + u"b", 1, 0, 0},
         {Down(kRight)},
         {u"a" + pair + u"b", 3, 0, 0}},
        {"Shift+Right selects a whole pair",
         {pair + u"b", 0, 0, 0},
         {Down(kRight, ssShift)},
         {pair + u"b", 2, 0, 2}},
        {"Backspace deletes a whole pair", {u"a" + pair, 3, 0, 0}, {Down(kBack)}, {u"a", 1, 0, 0}},
        {"Delete deletes a whole pair", {pair + u"b", 0, 0, 0}, {Down(kDelete)}, {u"b", 0, 0, 0}},
    };
    for (const TCase& c : cases) {
        // Each case starts with an empty clipboard and a zero count, so no case sees what another
        // case copied.
        std::u16string clipboard;
        int changes = 0;
        EXPECT_EQ(RunCase(c, clipboard, changes), c.End) << c.Name;
        // One OnChange per step is expected even when the step leaves the state as it was, such as
        // Backspace at the start or a character cut by MaxLength.
        EXPECT_EQ(changes, static_cast<int>(c.Steps.size())) << c.Name;
    }
}

TEST(LineEdit, CutAndCopyPutTheSelectionOnTheClipboard)
{
    std::u16string clipboard;
    int changes = 0;
    // Selection 1+4 of "xΩλ😀y" covers units 1 to 4, that is Ω, λ and both halves of the pair; the
    // second run reuses the clipboard, so copy replaces what cut left there.
    RunCase({"cut", {u"xΩλ😀y", 1, 1, 4}, {Type(24)}, {}}, clipboard, changes);
    EXPECT_EQ(clipboard, u"Ωλ😀");
    RunCase({"copy", {u"abc", 0, 0, 2}, {Type(3)}, {}}, clipboard, changes);
    EXPECT_EQ(clipboard, u"ab");
}

TEST(LineEdit, SetTextPutsTheCaretAtTheEndOnlyWhenTheTextChanges)
{
    TdtpLineEdit edit;
    int changes = 0;
    edit.OnChange = [&](TdtpLineEdit*) { ++changes; };
    edit.SetText(u"hello");
    EXPECT_EQ(edit.CaretPos, 5);
    edit.CaretPos = 2;
    edit.SetText(u"hello");
    EXPECT_EQ(edit.CaretPos, 2);
    // Setting the same text again leaves CaretPos at 2 but still fires OnChange, so the count is
    // 2.
    EXPECT_EQ(changes, 2);
    edit.SelectAll();
    EXPECT_EQ(edit.SelStart, 0);
    EXPECT_EQ(edit.SelLength, 5);
    EXPECT_EQ(edit.CaretPos, 5);
}

TEST(LineEdit, ANavigationKeyAsksOnMoveCaretForItsTarget)
{
    TdtpLineEdit edit;
    edit.Text = u"abcdef";
    edit.CaretPos = 1;
    std::vector<int> asked;
    // The hook gets the current caret and the key and returns the target: from 1, Down asks for 4,
    // then Right asks for 7, which the edit clamps to the length 6.
    edit.OnMoveCaret = [&](TdtpLineEdit*, int pos, int key) {
        asked.push_back(key);
        return pos + 3;
    };
    int key = kDown;
    edit.KeyDown(key, 0);
    EXPECT_EQ(edit.CaretPos, 4);
    key = kRight;
    edit.KeyDown(key, 0);
    EXPECT_EQ(edit.CaretPos, 6);  // clamped to the text
    EXPECT_EQ(asked, (std::vector<int>{kDown, kRight}));
}

TEST(LineEdit, CharCaseAppliesToInsertedText)
{
    TdtpLineEdit edit;
    edit.CharCase = 1;
    char32_t c = U'a';
    // CharCase 1 turns the typed a into A, and CharCase 2 turns the inserted BC into bc, so the
    // setting applies to InsertText as well as to KeyPress.
    edit.KeyPress(c);
    edit.CharCase = 2;
    edit.InsertText(u"BC");
    EXPECT_EQ(edit.Text, u"Abc");
}

}  // namespace
