// The memo shape: a plain text broken into lines, with its lines kept as a list.

#include "engine/shapes/dtpMemoShape.h"

TdtpMemoShape::TdtpMemoShape()
{
    // Every edit made through the list comes back as the shape's text. The destructor clears the
    // handler so that no list notification can reach the shape once it is being destroyed.
    FLines.OnChange = [this](TkxWidestringList*) { LinesChanged(); };
    SetMultiLine(true);
    SetScaleFontOnResize(false);
}

TdtpMemoShape::~TdtpMemoShape()
{
    FLines.OnChange = nullptr;
}

namespace {

// Lines loaded from the shape's own text must not write that text back through OnChange.
void SetLinesQuietly(TkxWidestringList& lines, const std::u16string& text)
{
    // The handler is restored on both the normal path and the exception path, so a failing SetText
    // still leaves the list reporting later changes.
    TkxWidestringList::TNotifyEvent onChange = std::move(lines.OnChange);
    lines.OnChange = nullptr;
    try {
        lines.SetText(text);
    } catch (...) {
        lines.OnChange = std::move(onChange);
        throw;
    }
    lines.OnChange = std::move(onChange);
}

}  // namespace

void TdtpMemoShape::LinesChanged()
{
    // This ends in SetText, which reloads the same text into the list quietly and so does not call
    // back here again.
    SetText(FLines.Text());
}

void TdtpMemoShape::LoadLines(const std::u16string& text)
{
    SetLinesQuietly(FLines, text);
}

void TdtpMemoShape::SetText(const std::u16string& value)
{
    // The list is refreshed quietly before the base stores the text, so Lines never triggers a
    // second SetText.
    LoadLines(value);
    TdtpTextShape::SetText(value);
}

void TdtpMemoShape::LoadFromXml(pugi::xml_node node)
{
    TdtpTextShape::LoadFromXml(node);
    // The base load sets the text without going through this SetText, so Lines is refreshed from
    // it here.
    LoadLines(Text());
}

void TdtpMemoShape::EditKeyDown(int key, TShiftState shift)
{
    HandleEditKey(key, shift, false);
}

// ---- Polygon memo ----

TdtpPolyMemo::TdtpPolyMemo()
{
    // It takes the same route as the memo shape's LinesChanged: SetText reloads the list quietly,
    // which ends the cycle.
    FLines.OnChange = [this](TkxWidestringList*) { SetText(FLines.Text()); };
    SetWordWrap(false);
    SetMultiLine(true);
    SetScaleFontOnResize(false);
}

TdtpPolyMemo::~TdtpPolyMemo()
{
    FLines.OnChange = nullptr;
}

void TdtpPolyMemo::LoadLines(const std::u16string& text)
{
    SetLinesQuietly(FLines, text);
}

void TdtpPolyMemo::SetText(const std::u16string& value)
{
    LoadLines(value);
    TdtpPolygonText::SetText(value);
}

void TdtpPolyMemo::LoadFromXml(pugi::xml_node node)
{
    TdtpPolygonText::LoadFromXml(node);
    LoadLines(Text());
}

void TdtpPolyMemo::EditKeyDown(int key, TShiftState shift)
{
    HandleEditKey(key, shift, false);
}
