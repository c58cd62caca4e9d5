#pragma once
// Multi-line text objects that also keep their text as a list of lines. Enter typed while a memo is edited
// in place starts a new line instead of ending the edit.

#include "engine/shapes/dtpTextShape.h"
#include "engine/text/kxWidestrings.h"

// The multi-line plain text: lines break at CR, LF or CR LF (and at the box width with WordWrap); the box
// keeps its size when resized and the text flows again instead of scaling.
class TdtpMemoShape : public TdtpTextShape {
public:
    TdtpMemoShape();
    ~TdtpMemoShape() override;

    static const char* StaticClassName() { return "TdtpMemoShape"; }
    const char* ClassName() const override { return StaticClassName(); }

    // The text as lines. A change made through the list (Add, SetText, Assign...) becomes the shape's text,
    // the lines joined with CR LF.
    TkxWidestringList& Lines() { return FLines; }
    const TkxWidestringList& Lines() const { return FLines; }

    void SetText(const std::u16string& value) override;
    void LoadFromXml(pugi::xml_node node) override;
    // Esc and Cancel end the edit, dropping it; Tab, Execute and F2 end it, keeping it; Enter and every other
    // key go to the text.
    void EditKeyDown(int key, TShiftState shift) override;

private:
    void LinesChanged();
    // Loads text into Lines without the change coming back as the shape's text.
    void LoadLines(const std::u16string& text);

    TkxWidestringList FLines;
};
