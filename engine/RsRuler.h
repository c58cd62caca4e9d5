#pragma once
// Units of the rulers and of the document's measurements shown to the user. The order is stored in settings
// and documents as a number: keep it.
//
// The scale of a ruler as numbers: where its labels and ticks go for a unit, an offset and a zoom. The
// ruler widgets draw from it; nothing here draws.

#include <cstdint>
#include <vector>

enum TRulerUnit { ruCenti, ruMilli, ruInch, ruPixel, ruNone };

// Units per millimetre; ruPixel counts the screen's pixels at pixelsPerInch.
double RulerUnitsPerMm(TRulerUnit unit, double pixelsPerInch);
// Screen pixels per unit at screenDpm pixels per mm.
double RulerPixelsPerUnit(TRulerUnit unit, double screenDpm, double pixelsPerInch);
// An offset kept in the old unit turned into the new one (the ruler's own rule when its unit changes).
double ConvertRulerOffset(double offset, TRulerUnit from, TRulerUnit to, double pixelsPerInch);

struct TRulerLabel {
    int Position = 0;   // pixel along the ruler
    int64_t Value = 0;  // the number shown, with its sign
};

struct TRulerTick {
    int Position = 0;
    bool Long = false;  // 8 pixels instead of 6
};

struct TRulerScale {
    double PixelsPerUnit = 0;
    int64_t LabelStep = 0;  // M: units between labels
    int LongPeriod = 0;     // D: every D-th tick is long
    std::vector<TRulerLabel> Labels;
    std::vector<TRulerTick> Ticks;
    bool Empty() const { return Labels.empty() && Ticks.empty(); }
};

// The scale of a ruler length pixels long whose first pixel shows offset (mm) at screenDpm pixels per mm.
// A scale or offset that is not finite, or a scale that is not positive, gives an empty scale.
TRulerScale ComputeRulerScale(TRulerUnit unit, double offset, double screenDpm, int length,
                              double pixelsPerInch);
