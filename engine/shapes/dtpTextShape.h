#pragma once
// What every text object shares: a Unicode text, its font, alignment, wrapping and spacing, and the laid-out
// lines (spans) of the text. The base breaks the text into spans, sizes its box to the text while AutoSize is
// on and aligns the spans; how text is measured and drawn is up to the subclasses.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dtpEffectShape.h"
#include "platform/Colors.h"

class TdtpTextBaseShape;

// One laid-out line: the characters CharPos .. CharPos + CharCount - 1 of the text (1-based) and its place
// and size in millimetres inside the box. Line breaks and the spaces where a line was wrapped belong to no
// span.
class TdtpTextSpan {
public:
    explicit TdtpTextSpan(TdtpTextBaseShape* owner) : Owner(owner) {}

    int CharCount = 0;
    int CharPos = 0;
    float Top = 0;
    float Left = 0;
    float Height = 0;
    float Width = 0;
    TdtpTextBaseShape* Owner = nullptr;
};

// A wide (UTF-16) text as UTF-8 and back, for undo records and files; what is not well-formed (a lone
// surrogate, a broken byte sequence) becomes U+FFFD.
std::string WideToUtf8(std::u16string_view text);
std::u16string Utf8ToWide(std::string_view text);

// The length of the line starting at pos (1-based) and pos moved past its line break: one CR, then one LF,
// are taken as that break. -1 once pos is past the end, so a text ending in a break has no empty last line.
int NextLine(const std::u16string& text, int& pos);
// Where a line of s may be cut within its first n characters: the 0-based index of the last space or hyphen
// among them, or 0 when there is none. Keeping that many characters cuts just before the space or hyphen.
int FindWrapPoint(const std::u16string& s, int n);

class TdtpTextBaseShape : public TdtpEffectShape {
public:
    TdtpTextBaseShape();
    ~TdtpTextBaseShape() override;

    static const char* StaticClassName() { return "TdtpTextBaseShape"; }
    const char* ClassName() const override { return StaticClassName(); }

    // ---- Spans --------------------------------------------------------------------------------------------
    virtual TdtpTextSpan* AddSpan();
    int SpanCount() const { return static_cast<int>(FSpans.size()); }
    // None when index is out of range.
    TdtpTextSpan* GetSpan(int index) const;

    // ---- Measuring (the subclasses' part) ---------------------------------------------------------------
    // Makes the measuring font current before a layout run.
    virtual void PrepareMeasure() {}
    // The size in mm of the count characters of Text starting at charPos (1-based).
    virtual void MeasureText(int charPos, int count, float& width, float& height) = 0;
    // Both fill CharPositions for one span at dpm dots per mm, for the caret while the text is edited.
    virtual void PrepareMeasureScaled(double dpm) {}
    virtual void MeasureSpanChars(TdtpTextSpan& span, double dpm) {}

    // ---- Layout -------------------------------------------------------------------------------------------
    // Repaint, lay out, recalculate and notify: every setter that can move a line break ends here.
    virtual void UpdateLayout();
    // Breaks Text into spans and measures each one.
    void BuildSpans();
    // Spans, then the AutoSize resize around the alignment anchor, then the span positions.
    void LayoutText();
    void AlignSpans();
    // Width and height of the laid-out text.
    TFloatSize TextBlockSize() const;
    float LineHeight() const { return FFontHeight; }
    TFloatSize GetDefaultSize() const override { return {0, LineHeight()}; }
    void SetDocSize(float width, float height) override;

    // ---- Caret positions
    // ------------------------------------------------------------------------------------ The caret position
    // (mm, box-relative) and the span of every caret index 0 .. Length(Text), filled by CalcCharPositions
    // (-1: in no span).
    virtual void CalcCharPositions();
    const std::vector<TFloatPoint>& CharPositions() const { return FCharPositions; }
    const std::vector<int>& CharSpans() const { return FCharSpans; }
    bool IsEditing() const;

    // ---- Properties (undo-recorded) ---------------------------------------------------------------------
    const std::u16string& Text() const { return FText; }
    virtual void SetText(const std::u16string& value);
    virtual std::string GetFontName() const { return FFontName; }
    virtual void SetFontName(const std::string& value);
    virtual float GetFontHeight() const { return FFontHeight; }
    virtual void SetFontHeight(float value);
    // The font height in points, through SetFontHeight.
    void SetFontSize(float points);
    virtual TFontStyles GetFontStyle() const { return FFontStyle; }
    virtual void SetFontStyle(TFontStyles value);
    virtual TColor GetFontColor() const { return FFontColor; }
    virtual void SetFontColor(TColor value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    // 0 left, 1 right, 2 centre.
    int Alignment() const { return FAlignment; }
    void SetAlignment(int value);
    // 0 top, 1 centre, 2 bottom.
    int VertAlign() const { return FVertAlign; }
    void SetVertAlign(int value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    // Extra advance after each character, as a fraction of the em.
    float CharacterSpacing() const { return FCharacterSpacing; }
    void SetCharacterSpacing(float value);
    float WordSpacing() const { return FWordSpacing; }
    void SetWordSpacing(float value);
    bool UseKerning() const { return FUseKerning; }
    void SetUseKerning(bool value);
    bool MultiLine() const { return FMultiLine; }
    bool ScaleFontOnResize() const { return FScaleFontOnResize; }

    void SetPropertyByName(const std::string& name, const std::string& value) override;

    // ---- XML ----------------------------------------------------------------------------------------------
    void SaveToXml(pugi::xml_node node) const override;
    // Stores what was saved, spans included, without laying out again: a layout measured with the fonts of
    // the writing machine survives substitute fonts here.
    void LoadFromXml(pugi::xml_node node) override;

protected:
    // Per-character advances (mm) of the count characters from charPos, from which word wrap adds up the
    // widths of line prefixes. Each character measured alone by default; a subclass whose measuring knows
    // better (clusters, surrogate pairs) may say so here.
    virtual void MeasureCharAdvances(int charPos, int count, std::vector<float>& advances);

    // Subclasses fix these in their constructors.
    void SetMultiLine(bool value) { FMultiLine = value; }
    void SetScaleFontOnResize(bool value) { FScaleFontOnResize = value; }
    // Written by MeasureSpanChars.
    std::vector<TFloatPoint>& CharPositionsForUpdate() { return FCharPositions; }
    // Set while LayoutText resizes the box; a subclass that resizes the box itself sets it too.
    bool Relayout() const { return FRelayout; }
    void SetRelayout(bool value) { FRelayout = value; }

private:
    class TRelayoutScope;

    void ClearSpans();
    void AddLineSpans(int start, int length, const std::vector<float>& advances);
    int WrapCount(int lineStart, int offset, int length, const std::vector<float>& advances) const;
    void ShowPlaceHolder();

    std::vector<std::unique_ptr<TdtpTextSpan>> FSpans;
    bool FAutoSize = true;
    bool FRelayout = false;
    std::string FFontName = "Arial";
    float FFontHeight = 12.0f;
    TFontStyles FFontStyle = 0;
    TColor FFontColor = MakeTColor(0);
    std::u16string FText;
    uint8_t FAlignment = 0;
    uint8_t FVertAlign = 0;
    bool FUseKerning = false;
    float FWordSpacing = 0;
    float FCharacterSpacing = 0;
    bool FScaleFontOnResize = true;
    std::vector<TFloatPoint> FCharPositions;
    std::vector<int> FCharSpans;
    bool FMultiLine = false;
    bool FWordWrap = false;
};
