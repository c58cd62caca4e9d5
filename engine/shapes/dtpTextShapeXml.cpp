// The XML of the text base shape: text, font, alignment, spacing and the laid-out spans as they were
// measured.

#include <algorithm>
#include <cmath>

#include "engine/shapes/dtpTextShape.h"
#include "platform/XmlHelper.h"

namespace {

// Font heights and span sizes beyond 100 m come only from damaged or hostile files.
constexpr double kMaxLength = 100000.0;

float ReadLength(pugi::xml_node node, std::string_view name)
{
    const double v = xml::ReadFloat(node, name, 0);
    return std::fabs(v) <= kMaxLength ? static_cast<float>(v) : 0.0f;
}

// Alignments are 0, 1 or 2; anything else reads as the first.
uint8_t ReadAlignment(pugi::xml_node node, std::string_view name)
{
    const int v = xml::ReadInteger(node, name, 0);
    return v >= 0 && v <= 2 ? static_cast<uint8_t>(v) : 0;
}

constexpr const char* kStyleNames[] = {"Bold", "Italic", "Underline", "Strikeout"};

}  // namespace

void TdtpTextBaseShape::SaveToXml(pugi::xml_node node) const
{
    TdtpEffectShape::SaveToXml(node);
    xml::WriteString(node, "Text", WideToUtf8(FText), "");
    xml::WriteFloat(node, "FontHeight", FFontHeight, 0);
    xml::WriteBool(node, "AutoSize", FAutoSize, false);
    xml::WriteInteger(node, "Alignment", FAlignment, 0);
    xml::WriteBool(node, "WordWrap", FWordWrap, false);
    xml::WriteInteger(node, "VertAlign", FVertAlign, 0);
    pugi::xml_node font = node.append_child("Font");
    xml::WriteString(font, "Name", FFontName, "");
    xml::WriteColor(font, "Color", FFontColor, MakeTColor(0));
    for (int style = fsBold; style <= fsStrikeOut; ++style)
        xml::WriteBool(font, kStyleNames[style],
                       (FFontStyle & FontStyleBit(static_cast<TFontStyle>(style))) != 0, false);
    xml::WriteFloat(node, "CharacterSpacing", FCharacterSpacing, 0);
    xml::WriteFloat(node, "WordSpacing", FWordSpacing, 0);
    xml::WriteBool(node, "UseKerning", FUseKerning, false);
    for (const auto& span : FSpans) {
        pugi::xml_node element = node.append_child("Span");
        xml::WriteInteger(element, "CharPos", span->CharPos, 0);
        xml::WriteInteger(element, "CharCount", span->CharCount, 0);
        xml::WriteFloat(element, "Width", span->Width, 0);
        xml::WriteFloat(element, "Height", span->Height, 0);
    }
}

void TdtpTextBaseShape::LoadFromXml(pugi::xml_node node)
{
    TdtpEffectShape::LoadFromXml(node);
    FText = Utf8ToWide(xml::ReadString(node, "Text", ""));
    const double fontHeight = xml::ReadFloat(node, "FontHeight", 0);
    FFontHeight = fontHeight >= 0 && fontHeight <= kMaxLength ? static_cast<float>(fontHeight) : 0.0f;
    FAutoSize = xml::ReadBool(node, "AutoSize", false);
    FAlignment = ReadAlignment(node, "Alignment");
    FWordWrap = xml::ReadBool(node, "WordWrap", false);
    FVertAlign = ReadAlignment(node, "VertAlign");
    if (const pugi::xml_node font = xml::FindChild(node, "Font")) {
        FFontName = xml::ReadString(font, "Name", "");
        FFontColor = xml::ReadColor(font, "Color", MakeTColor(0));
        FFontStyle = 0;
        for (int style = fsBold; style <= fsStrikeOut; ++style)
            if (xml::ReadBool(font, kStyleNames[style], false))
                FFontStyle |= FontStyleBit(static_cast<TFontStyle>(style));
    } else {
        FFontName = "Arial";
        FFontColor = MakeTColor(0);
        FFontStyle = 0;
    }
    FCharacterSpacing = static_cast<float>(xml::ReadFloat(node, "CharacterSpacing", 0));
    FWordSpacing = static_cast<float>(xml::ReadFloat(node, "WordSpacing", 0));
    FUseKerning = xml::ReadBool(node, "UseKerning", false);

    // Spans come back as measured when they were saved, clipped to the text. No layout has more spans than
    // one per character plus one, so a file cannot make the list grow beyond that.
    ClearSpans();
    const int length = static_cast<int>(FText.size());
    for (const pugi::xml_node element : xml::FindChildren(node, "Span")) {
        if (SpanCount() > length) break;
        TdtpTextSpan* span = AddSpan();
        span->CharPos = std::clamp(xml::ReadInteger(element, "CharPos", 0), 1, length + 1);
        span->CharCount =
            std::clamp(xml::ReadInteger(element, "CharCount", 0), 0, length + 1 - span->CharPos);
        span->Width = ReadLength(element, "Width");
        span->Height = ReadLength(element, "Height");
    }
    // Where the spans stand in the box is not saved; it follows from the box and the alignment.
    AlignSpans();
    InvalidateRender();
}
