/*
 * Lets layout tests predict every character position from the Widths map. MeasureText sums widths
 * over a 1-based character range, and MeasureSpanChars writes running x offsets into the base
 * class's character positions. RecordUndo collects entries in Records or hands them to the base
 * class, chosen by KeepRecords at each call. MeasureCalls lets tests see how often layout
 * measures.
 */
#pragma once
// A text shape for tests that measures every character by a width from a table (1 mm unless the table says
// otherwise) and a line by the font height, and can keep the undo records it makes.

#include <map>
#include <string>
#include <vector>

#include "engine/shapes/dtpTextShape.h"

class TTableText : public TdtpTextBaseShape {
public:
    explicit TTableText(bool multiLine = false, bool scaleFontOnResize = true)
    {
        SetMultiLine(multiLine);
        SetScaleFontOnResize(scaleFontOnResize);
    }

    static const char* StaticClassName() { return "TTableTextForTest"; }
    const char* ClassName() const override { return StaticClassName(); }

    float CharWidth(char16_t c) const
    {
        const auto it = Widths.find(c);
        return it == Widths.end() ? 1.0f : it->second;
    }

    void MeasureText(int charPos, int count, float& width, float& height) override
    {
        ++MeasureCalls;
        double sum = 0;
        // charPos is 1-based, so charPos 2 with count 3 sums Text()[1], [2] and [3]; with an empty
        // Widths map that gives 3.
        for (int i = charPos; i < charPos + count; ++i) sum += CharWidth(Text()[static_cast<size_t>(i - 1)]);
        width = static_cast<float>(sum);
        height = GetFontHeight();
    }

    void MeasureSpanChars(TdtpTextSpan& span, double dpm) override
    {
        std::vector<TFloatPoint>& positions = CharPositionsForUpdate();
        double x = 0;
        // Runs CharCount + 1 times so the slot after the span's last character is written too: a
        // span at CharPos 1 of three unlisted characters gets X of 0, 1, 2 and 3.
        for (int i = 0; i <= span.CharCount; ++i) {
            positions[static_cast<size_t>(span.CharPos - 1 + i)].X = static_cast<float>(x);
            if (i < span.CharCount) x += CharWidth(Text()[static_cast<size_t>(span.CharPos - 1 + i)]);
        }
    }

    struct TRecord {
        std::string Name;
        std::string Value;
        friend bool operator==(const TRecord&, const TRecord&) = default;
    };

    void RecordUndo(int kind, const std::string& name, const std::string& value) override
    {
        if (KeepRecords)
            Records.push_back({name, value});
        else
            TdtpTextBaseShape::RecordUndo(kind, name, value);
    }

    std::map<char16_t, float> Widths;
    int MeasureCalls = 0;
    bool KeepRecords = false;
    std::vector<TRecord> Records;
};
