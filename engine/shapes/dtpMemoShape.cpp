// The memo shape: a plain text broken into lines, with its lines kept as a list.

#include "engine/shapes/dtpMemoShape.h"

TdtpMemoShape::TdtpMemoShape()
{
    FLines.OnChange = [this](TkxWidestringList*) { LinesChanged(); };
    SetMultiLine(true);
    SetScaleFontOnResize(false);
}

TdtpMemoShape::~TdtpMemoShape()
{
    FLines.OnChange = nullptr;
}

void TdtpMemoShape::LinesChanged()
{
    SetText(FLines.Text());
}

void TdtpMemoShape::LoadLines(const std::u16string& text)
{
    TkxWidestringList::TNotifyEvent onChange = std::move(FLines.OnChange);
    FLines.OnChange = nullptr;
    try {
        FLines.SetText(text);
    } catch (...) {
        FLines.OnChange = std::move(onChange);
        throw;
    }
    FLines.OnChange = std::move(onChange);
}

void TdtpMemoShape::SetText(const std::u16string& value)
{
    LoadLines(value);
    TdtpTextShape::SetText(value);
}

void TdtpMemoShape::LoadFromXml(pugi::xml_node node)
{
    TdtpTextShape::LoadFromXml(node);
    LoadLines(Text());
}

void TdtpMemoShape::EditKeyDown(int key, TShiftState shift)
{
    HandleEditKey(key, shift, false);
}
