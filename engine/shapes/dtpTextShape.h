#pragma once
// What every text object shares: a Unicode text, its font, alignment, wrapping and spacing, and the laid-out
// lines (spans) of the text. The base breaks the text into spans, sizes its box to the text while AutoSize is
// on and aligns the spans; how text is measured and drawn is up to the subclasses.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dtpEffectShape.h"
#include "engine/text/dtpLineEdit.h"
#include "engine/text/kxWidestrings.h"
#include "platform/Colors.h"

class TdtpTextBaseShape;
struct TdtpOverlayCanvas;

// Told once when a text's outlines pass the layout's point cap and it draws nothing.
inline constexpr char kTextTooLargeMessage[] = "A text is too large to draw and is not shown.";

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

    // ---- In-place editing ---------------------------------------------------------------------------------
    // A modal pop-up with the text first, then a caret and a selection on the canvas driven by the keys. The
    // edit records one undo entry when it ends accepted with a changed text; cancelled, it leaves the text
    // as it was and nothing to undo.
    void BeginEdit() override;
    void EndEdit(bool accept) override;
    // Esc and Cancel end the edit dropping it; Tab, Enter, Execute and F2 end it keeping it; other keys go
    // to the text.
    void EditKeyDown(int key, TShiftState shift) override;
    void EditKeyPress(char32_t key) override;
    void EditKeyUp(int key, TShiftState shift) override;
    void EditDblClick(TShiftState shift, TPoint p) override;
    // A click outside the shape ends the edit, keeping it.
    void EditMouseDown(TMouseButton button, TShiftState shift, TPoint p) override;
    // Text an input method composed, inserted as one edit.
    void EditInputText(const std::u16string& text) override;
    // The caret in client pixels (empty while there is none), where an input method shows its composition.
    TRect EditCaretRect() const override;
    // While edited: the selection hatched and the caret, instead of the selection handles.
    void PaintHandles(TdtpOverlayCanvas& canvas) override;

    int CaretPos() const { return FCaretPos; }
    void SetCaretPos(int value);
    int SelStart() const { return FSelStart; }
    void SetSelStart(int value);
    int SelLength() const { return FSelLength; }
    void SetSelLength(int value);
    // The blink phase: the caret shows while it is False.
    bool CaretPhase() const { return FCaretPhase; }
    // The editor of the text while the shape is edited; none otherwise.
    TdtpLineEdit* LineEditor() const { return FLineEdit.get(); }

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

    // The edit keys of every text: Esc and Cancel cancel, Tab, Execute, F2 (and Enter when enterEndsEdit)
    // accept; every other key goes to the editor.
    void HandleEditKey(int key, TShiftState shift, bool enterEndsEdit);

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
    class TUndoPause;

    void EditorChanged(TdtpLineEdit& editor);
    int MoveCaret(int pos, int key) const;
    void ShowEditState();
    void StopCaretTimer();
    void AcceptPopupText();
    // A box point (mm) of the caret table on the screen, mirrored with the shape.
    TFloatPoint CaretToScreen(float x, float y) const;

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
    // In-place editing.
    bool FCaretPhase = false;
    int FCaretPos = 0;
    int FCaretTimer = 0;
    std::unique_ptr<TdtpLineEdit> FLineEdit;
    std::u16string FTextBeforeEdit;
    bool FEditOpen = false;
    int FSelStart = 0;
    int FSelLength = 0;
};

class TTextFace;

// The plain text object. It measures its spans at 300 dots per inch with a system font and draws each span
// with the font height refitted to the size measured there, so the text fills the same boxes at any output
// resolution. It always renders through its cache bitmap.
class TdtpTextShape : public TdtpTextBaseShape {
public:
    // The layout resolution: 300 dots per inch, in dots per millimetre.
    static constexpr double kMeasureDpm = 11.811023622047244;

    TdtpTextShape();

    static const char* StaticClassName() { return "TdtpTextShape"; }
    const char* ClassName() const override { return StaticClassName(); }

    void PrepareMeasure() override;
    void MeasureText(int charPos, int count, float& width, float& height) override;
    void PrepareMeasureScaled(double dpm) override;
    void MeasureSpanChars(TdtpTextSpan& span, double dpm) override;
    void PaintContent(TBitmap32& bitmap, const TdtpRenderInfo& info) override;

protected:
    void MeasureCharAdvances(int charPos, int count, std::vector<float>& advances) override;

private:
    // The measuring font: the face of FontName and FontStyle at a cell height, and the dots per mm it was
    // prepared for.
    void PrepareFont(double dpm);
    std::u16string_view SpanText(const TdtpTextSpan& span) const;

    TTextFace* FMeasureFace = nullptr;
    int FMeasureHeight = 0;
    double FMeasureDpm = kMeasureDpm;
};

// The cell height (pixels) at which text fills a target of targetWidth x targetHeight pixels, from the height
// start: the height grows while the text stays smaller than the target both ways, or shrinks until it fits
// (a height of 1 when nothing fits). Every height lies within 1 .. TTextFace::kMaxHeight. 0 when the target
// is not positive both ways: such a span is not drawn.
int FitTextHeight(TTextFace& face, std::u16string_view text, int start, double targetWidth,
                  double targetHeight);
