// Keys on a caret and a selection in one wide string.

#include "engine/text/dtpLineEdit.h"

#include <algorithm>
#include <cwctype>

namespace {

// Key codes KeyDown handles. The char32_t values are the control characters KeyPress receives for
// Ctrl+C, Ctrl+V and Ctrl+X, plus DEL.
constexpr int kKeyBack = 8;
constexpr int kKeyReturn = 13;
constexpr int kKeyEnd = 35;
constexpr int kKeyHome = 36;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
constexpr int kKeyDelete = 46;
constexpr char32_t kCtrlC = 3;
constexpr char32_t kCtrlV = 22;
constexpr char32_t kCtrlX = 24;
constexpr char32_t kDel = 127;

bool IsHigh(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLow(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Whether index i of s lies between the two halves of a surrogate pair.
bool InsidePair(const std::u16string& s, int i)
{
    return i > 0 && i < static_cast<int>(s.size()) && IsHigh(s[static_cast<size_t>(i - 1)]) &&
           IsLow(s[static_cast<size_t>(i)]);
}

// Code points above 0xFFFF become a surrogate pair. For example, U+1F600 minus 0x10000 is 0xF600,
// which gives 0xD83D and 0xDE00.
std::u16string Utf16Of(char32_t c)
{
    if (c < 0x10000) return std::u16string(1, static_cast<char16_t>(c));
    c -= 0x10000;
    return {static_cast<char16_t>(0xD800 + (c >> 10)), static_cast<char16_t>(0xDC00 + (c & 0x3FF))};
}

// charCase 1 maps to upper case, 2 to lower case, and any other value leaves the text unchanged.
// Surrogate halves are not mapped.
std::u16string ApplyCase(std::u16string s, uint8_t charCase)
{
    if (charCase != 1 && charCase != 2) return s;
    for (char16_t& c : s) {
        if (IsHigh(c) || IsLow(c)) continue;
        const auto w = static_cast<wint_t>(c);
        c = static_cast<char16_t>(charCase == 1 ? std::towupper(w) : std::towlower(w));
    }
    return s;
}

}  // namespace

void TdtpLineEdit::Change()
{
    if (OnChange) OnChange(this);
}

// After Clamp, the text is no longer than a positive MaxLength, and the caret and selection lie
// within it. No boundary splits a surrogate pair: the cut, the caret and the selection start move
// left, and the selection end moves right. For example, MaxLength 2 on "a" plus a pair cuts at 1.
void TdtpLineEdit::Clamp()
{
    const auto length = [&] { return static_cast<int>(Text.size()); };
    if (MaxLength > 0 && MaxLength < length()) {
        int cut = MaxLength;
        if (InsidePair(Text, cut)) --cut;
        Text.resize(static_cast<size_t>(cut));
    }
    CaretPos = std::clamp(CaretPos, 0, length());
    if (InsidePair(Text, CaretPos)) --CaretPos;
    SelStart = std::clamp(SelStart, 0, length());
    if (InsidePair(Text, SelStart)) --SelStart;
    SelLength = std::clamp(SelLength, 0, length() - SelStart);
    if (InsidePair(Text, SelStart + SelLength)) ++SelLength;
}

std::u16string TdtpLineEdit::SelectedText() const
{
    const int start = std::clamp(SelStart, 0, static_cast<int>(Text.size()));
    const int count = std::clamp(SelLength, 0, static_cast<int>(Text.size()) - start);
    return Text.substr(static_cast<size_t>(start), static_cast<size_t>(count));
}

void TdtpLineEdit::DeleteSelection()
{
    // Clamp first so the erase range is valid. The caret then sits where the selection began.
    Clamp();
    Text.erase(static_cast<size_t>(SelStart), static_cast<size_t>(SelLength));
    CaretPos = SelStart;
    SelLength = 0;
}

void TdtpLineEdit::Insert(const std::u16string& typed)
{
    const std::u16string s = ApplyCase(typed, CharCase);
    // Insert neither trims to MaxLength nor calls Change. Its callers in this file run Clamp,
    // which trims, and Change afterwards.
    if (SelLength > 0) {
        DeleteSelection();
    } else {
        Clamp();
    }
    Text.insert(static_cast<size_t>(CaretPos), s);
    CaretPos += static_cast<int>(s.size());
}

void TdtpLineEdit::SetText(const std::u16string& s)
{
    // The caret and selection reset only when the text differs, but Change fires either way.
    if (s != Text) {
        Text = s;
        CaretPos = static_cast<int>(s.size());
        SelStart = 0;
        SelLength = 0;
    }
    Change();
}

void TdtpLineEdit::SelectAll()
{
    CaretPos = static_cast<int>(Text.size());
    SelStart = 0;
    SelLength = static_cast<int>(Text.size());
    Change();
}

void TdtpLineEdit::InsertText(const std::u16string& s)
{
    Insert(s);
    Clamp();
    Change();
}

int TdtpLineEdit::MoveTarget(int pos, int key)
{
    // The default target may fall outside the text; KeyDown's closing Clamp brings it back in.
    if (OnMoveCaret) return OnMoveCaret(this, pos, key);
    switch (key) {
        case kKeyEnd:
            return static_cast<int>(Text.size());
        case kKeyHome:
            return 0;
        case kKeyLeft:
        case kKeyUp:
            return pos - 1;
        default:
            return pos + 1;
    }
}

void TdtpLineEdit::KeyDown(int& key, TShiftState shift)
{
    switch (key) {
        case kKeyBack:
        case kKeyDelete:
            Clamp();
            if (SelLength >= 1) {
                DeleteSelection();
            } else if (key == kKeyBack && CaretPos > 0) {
                // When the caret follows a whole surrogate pair, both halves are removed.
                const int count = InsidePair(Text, CaretPos - 1) ? 2 : 1;
                CaretPos -= count;
                Text.erase(static_cast<size_t>(CaretPos), static_cast<size_t>(count));
            } else if (key == kKeyDelete && CaretPos < static_cast<int>(Text.size())) {
                // When the caret precedes a whole surrogate pair, both halves are removed.
                const int count = InsidePair(Text, CaretPos + 1) ? 2 : 1;
                Text.erase(static_cast<size_t>(CaretPos), static_cast<size_t>(count));
            }
            break;
        case kKeyReturn:
            Insert(u"\r\n");
            break;
        case kKeyEnd:
        case kKeyHome:
        case kKeyLeft:
        case kKeyUp:
        case kKeyRight:
        case kKeyDown: {
            const int old = CaretPos;
            int target = MoveTarget(old, key);
            // A step that lands inside a pair goes on past it.
            if (InsidePair(Text, target)) target += target < old ? -1 : 1;
            // The selection edge at the old caret moves and the other edge stays fixed. For
            // example, SelStart 5 with no selection and Left gives SelStart 4 and SelLength 1.
            if (shift & ssShift) {
                if (SelLength == 0) SelStart = old;
                if (old == SelStart) {
                    SelStart += target - old;
                    SelLength -= target - old;
                } else if (old == SelStart + SelLength) {
                    SelLength += target - old;
                }
            } else {
                SelLength = 0;
            }
            CaretPos = target;
            // Moving past the fixed edge leaves a negative length, which is flipped so that
            // SelStart is the lower end.
            if (SelLength < 0) {
                SelStart += SelLength;
                SelLength = -SelLength;
            }
            break;
        }
        default:
            // Unhandled keys return without Clamp or Change.
            return;
    }
    Clamp();
    Change();
}

void TdtpLineEdit::KeyPress(char32_t& key)
{
    if (key == kCtrlC) {
        if (WriteClipboard && SelLength > 0) WriteClipboard(SelectedText());
    } else if (key == kCtrlV) {
        if (ReadClipboard) Insert(ReadClipboard());
    } else if (key == kCtrlX) {
        Clamp();
        if (SelLength > 0) {
            if (WriteClipboard) WriteClipboard(SelectedText());
            DeleteSelection();
        }
    } else if (key >= 32 && key != kDel && key <= 0x10FFFF && !(key >= 0xD800 && key <= 0xDFFF)) {
        Insert(Utf16Of(key));
    }
    Clamp();
    Change();
}
