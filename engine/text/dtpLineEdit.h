#pragma once
// The caret and selection of one wide (UTF-16) string, driven by keys: the model behind in-place text
// editing. Caret positions are indexes between UTF-16 units, 0 before the first; no operation leaves the
// caret, the selection or a cut between the two halves of a surrogate pair.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/InputTypes.h"

class TdtpLineEdit {
public:
    // The caret target of a navigation key (35 End, 36 Home, 37 Left, 38 Up, 39 Right, 40 Down) from pos.
    using TMoveCaretEvent = std::function<int(TdtpLineEdit* sender, int pos, int key)>;
    using TNotifyEvent = std::function<void(TdtpLineEdit* sender)>;

    TdtpLineEdit() = default;
    virtual ~TdtpLineEdit() = default;

    // Backspace, Delete, Enter and the navigation keys (Shift extends the selection).
    virtual void KeyDown(int& key, TShiftState shift);
    // A typed character: 3 copies, 22 pastes and 24 cuts the selection through the clipboard; other control
    // characters are ignored; everything else is inserted.
    virtual void KeyPress(char32_t& key);
    virtual void KeyUp(int& key, TShiftState shift) {}

    // A new text puts the caret at its end and clears the selection; OnChange fires either way.
    void SetText(const std::u16string& s);
    void SelectAll();
    // Inserts s as typed (the selection, if any, is replaced): one change, one OnChange.
    void InsertText(const std::u16string& s);

    int CaretPos = 0;
    uint8_t CharCase = 0;  // 0 as typed, 1 upper case, 2 lower case
    int MaxLength = 0;     // 0: no limit
    int SelLength = 0;
    int SelStart = 0;
    std::u16string Text;
    TMoveCaretEvent OnMoveCaret;
    TNotifyEvent OnChange;
    // The clipboard's text and a new text for it; without them the clipboard keys do nothing.
    std::function<std::u16string()> ReadClipboard;
    std::function<void(const std::u16string&)> WriteClipboard;

private:
    void Insert(const std::u16string& s);
    void DeleteSelection();
    void Clamp();
    void Change();
    int MoveTarget(int pos, int key);
    std::u16string SelectedText() const;
};
