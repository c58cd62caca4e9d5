#pragma once
// The colour palettes window without a display: the colour conversions its three pages share, the checks of
// the Spectroscope's entries, the layout and the colour tables of the charts page, the coupled sliders of
// the HSV page, and the commands that open the window and hand its colour to a colour button.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/frame/ActionRows.h"
#include "editor/frame/EditorContext.h"
#include "platform/Colors.h"
#include "platform/Exceptions.h"

namespace cmd {
inline constexpr std::string_view mnuSpectroScope = "mnuSpectroScope";
inline constexpr std::string_view mnuColorCharts = "mnuColorCharts";
inline constexpr std::string_view mnuHSV = "mnuHSV";
}  // namespace cmd

TActionSpecs ColorPalettesActionSpecs();

// ---- Commands ---------------------------------------------------------------------------------------------

// The pages of the window.
inline constexpr int kPageSpectroscope = 1;
inline constexpr int kPageColorCharts = 2;
inline constexpr int kPageHsv = 3;
// The colour buttons Apply may set, by ColorTarget.
inline constexpr int kTargetMono = 0;
inline constexpr int kTargetGradient1 = 1;
inline constexpr int kTargetGradient2 = 2;

// Opens the window on a page with PickedColor. Apply keeps the colour picked in PickedColor and, when
// shapes are selected, the colour button of ColorTarget takes it as a user's change would; Cancel and
// closing leave PickedColor as it was. True when the target's button took the colour. Where the colour
// would change nothing the user sees, Apply is disabled and says why.
bool showColorPalettes(TEditorContext& ctx, int page);
// Why Apply, with the selection of now and ColorTarget, would change nothing the user sees; empty when a
// selected shape shows the colour.
std::string PaletteApplyRefusal(TEditorContext& ctx);
inline constexpr const char* kSelectToApplyColour = "Select a text or a picture to apply a colour";
// A colour button's "palettes" button: ColorTarget := target, PickedColor := the colour of colorButton,
// then the Spectroscope page. A gradient target's copies all show an applied colour, also without a
// selection.
void OpenColorPalettes(TEditorContext& ctx, int target, std::string_view colorButton);
// The option button of the ribbon's mono colour bar.
void AdvToolBarSolidOptionClick(TEditorContext& ctx);

// ---- Arithmetic of the pages ----

// a x b / c with a 64-bit product, rounded half away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);

// ---- HSL (Spectroscope) ----

struct THsl {
    double H = 0;  // 0..1
    double S = 0;
    double L = 0;
};
THsl rgbToHsl(TColor color);
TColor hslToRgb(double h, double s, double l);
// One channel, 0..255, of the hue h between m1 and m2.
int hueToChannel(double m1, double m2, double h);

// ---- HSV (HSV page, chart labels) ----

class EColorError : public Exception {
    using Exception::Exception;
};

struct THsv {
    double H = 0;  // degrees, NaN for a grey
    double S = 0;
    double V = 0;
};
struct TRgbD {
    double R = 0;
    double G = 0;
    double B = 0;
};
THsv rgbToHsv(double r, double g, double b);
// Raises EColorError when S is 0 and H is a number.
TRgbD hsvToRgb(double h, double s, double v);

struct THsvSingle {
    float H = 0;
    float S = 0;
    float V = 0;
};
THsvSingle rgbToHsvSingle(float r, float g, float b);

// A 24-bit pixel in memory order.
struct TRgbTriple {
    uint8_t B = 0;
    uint8_t G = 0;
    uint8_t R = 0;
    bool operator==(const TRgbTriple&) const = default;
};
// H 0..360, S and V 0..255, all integer arithmetic.
TRgbTriple hsvToRgbTriple(int h, int s, int v);

// ---- Spectroscope entries ----

// '0'..'9', 'A'..'F'; anything else is 0.
int HexDigitValue(char digit);
// The sum of digit x 16^position from the right; a text too long for 32 bits wraps.
int HexValue(std::string_view text);
bool IsDecimalText(std::string_view text);
// Two upper-case hexadecimal digits.
std::string HexByte(int value);
// Trimmed of characters below and at the blank, both ends.
std::string TrimText(std::string_view text);

// The error of a number edit whose entry lies outside 0..max or is not a number.
std::string NumberEntryError(int max);
inline constexpr const char* kHexEntryError =
    "Invalid hexadecimal entry.\r The correct format is #999999, $999999 or 999999.";
// The number of an edit R, G, B (max 255), H (99), S or L (100); nothing for anything else.
std::optional<int> CheckNumberEntry(std::string_view text, int max);
// What leaving a number edit leaves in it: a blank entry becomes "0".
std::string LeaveNumberEntry(std::string_view text);

// The hexadecimal edit after an entry: its text as written back and, when it is valid, the three channels
// as two-digit texts.
struct THexEntry {
    std::string Text;
    bool Accepted = false;
    std::string R = "00";
    std::string G = "00";
    std::string B = "00";
};
THexEntry CheckHexEntry(std::string_view text);

// The Spectroscope's channels: three two-digit hexadecimal texts.
struct TSpectroscopeColor {
    std::string R = "00";
    std::string G = "00";
    std::string B = "00";
    static TSpectroscopeColor Of(TColor color);
    TColor Current() const;
    std::string HexText() const { return "#" + R + G + B; }
};

// The rows of a picture filled in three colours: top to middle over the upper half in 256 bands, middle to
// bottom over the lower half; a row left over by an odd height keeps the bottom colour.
std::vector<TColor> GradFill3Colors(TColor top, TColor middle, TColor bottom, int height);
// The Color tab's picture: hue from left to right, white at the top through the full colours to black.
inline constexpr int kHueFieldSize = 327;
TColor HueFieldPixel(int x, int y);

// ---- Custom palette zoom ----

inline constexpr double kZoomStep = 0.25;
double ZoomOut(double zoom);
double ZoomIn(double zoom);
// The picture's pixel under the point (x, y) of the image shown at zoom, kept inside the picture.
QPoint CustomPalettePixel(int x, int y, double zoom, QSize natural);

// ---- Colour charts ----

struct TChartColor {
    const char* Name;
    TColor Color;
};
std::span<const TChartColor> MacbethColors();
std::span<const TChartColor> NamedColors();

inline constexpr int kMacbethWidth = 467;
inline constexpr int kMacbethHeight = 309;
inline constexpr int kMacbethColumns = 6;
inline constexpr int kNamedWidth = 466;
inline constexpr int kNamedHeight = 311;
inline constexpr int kNamedColumns = 25;
inline constexpr int kNamedRows = 19;

// Patch k (1..24) of the Macbeth chart on a picture of the size.
QRect MacbethPatchRect(int k, QSize picture);
QSize NamedCellSize(QSize picture);
// The rectangle of entry k (1..455) on a picture of the size.
QRect NamedCellRect(int k, QSize picture);
// The entry (1..455) under the point, or 0.
int NamedEntryAt(QPoint point, QSize cell);

// "HSV(h, s, v)" of the colour, the hue of a grey "NAN".
std::string HsvText(TColor color);
// The colour's text, its RGB and HSV and the name, as the hover labels show them.
std::string ChartLabel(TColor color, std::string_view name);
// The label over the Macbeth chart for the colour under the pointer; black clears it.
std::string MacbethLabel(TColor color);
// The label over the named colours for the pixel colour at point; black clears it except in the first cell.
std::string NamedLabel(TColor color, QPoint point, QSize cell);

// ---- HSV page ----

// The hue and saturation of a point of the circle of radius r.
struct TCirclePick {
    int Hue = 0;
    int Saturation = 0;
};
TCirclePick CirclePick(int x, int y, int r);
// The colour of the circle's pixel (x, y) at value; nothing outside the circle.
std::optional<TRgbTriple> CirclePixel(int x, int y, int r, int value);
// The end of the hue line, from the centre (r, r).
QPoint HueLineEnd(int r, int hue);

// The six sliders of the HSV page and what moving one of them does to the others. Setting a position
// always runs that slider's change handling, as the page's sliders do; the two flags end the loop.
class THsvSliders {
public:
    enum TSlider { Hue, Saturation, Value, Red, Green, Blue };
    static constexpr int Max(TSlider slider) { return slider == Hue ? 360 : 255; }

    int Position(TSlider slider) const { return FPositions[slider]; }
    // Clamped to the slider's range.
    void SetPosition(TSlider slider, int position);
    // Green, blue and red, in that order.
    void setHsvPageColor(TColor color);
    // A point of the circle of radius r: its hue and saturation, then the HSV change.
    void ApplyCirclePoint(int x, int y, int r);
    void HsvChange();
    void RgbChange();
    TColor Color() const;

    // Set by every change of the picture; the circle's timer clears it.
    bool RedrawPending = true;
    // Every RGB change hands the colour on.
    std::function<void(TColor)> OnPicked;

private:
    std::array<int, 6> FPositions{};
    bool FRgbUpdating = false;
    bool FHsvUpdating = false;
};

// The texts beside each slider: minimum, maximum and value, in the range "0 to 255" or "0.000 to 1.000".
struct TSliderTexts {
    std::string Min;
    std::string Max;
    std::string Value;
};
TSliderTexts SliderTexts(const THsvSliders& sliders, THsvSliders::TSlider slider, bool unitRange);
