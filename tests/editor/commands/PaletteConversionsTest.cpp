// The colour palettes window without a display: the HSL and HSV conversions against Python's colorsys on a
// grid, the integer HSV of the bars and the circle, MulDiv's rounding, the Spectroscope's entries and their
// messages, the custom palette's zoom and picking, the charts' tables (the named colours against the X11
// colour list) and layout, the hover labels, and the HSV page's coupled sliders and circle.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "../Screenshots.h"
#include "editor/models/ColorPalettes.h"

namespace {

// For each colour of a grid of 0, 51, ..., 255 per channel (216 colours) colorsys's HLS and HSV, and for
// each of a grid of HLS values colorsys's channels rounded as the program rounds them.
constexpr const char* kColorsys = R"(
import colorsys
steps = [0, 51, 102, 153, 204, 255]
for r in steps:
    for g in steps:
        for b in steps:
            h, l, s = colorsys.rgb_to_hls(r / 255, g / 255, b / 255)
            hv, sv, vv = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)
            print('rgb', r, g, b, repr(h), repr(l), repr(s), repr(hv), repr(sv), repr(vv))
for hi in range(0, 100, 7):
    for si in range(0, 101, 20):
        for li in range(0, 101, 10):
            r, g, b = colorsys.hls_to_rgb(hi / 100, li / 100, si / 100)
            print('hls', hi, si, li, round(255 * r), round(255 * g), round(255 * b))
)";

// The script is not named after a module it imports, which it would then import instead.
std::string RunPythonScript(const std::string& name, const char* script)
{
    // Each run gets a fresh folder of its own under a "palette-" name, writes the script there as
    // grid.py with no arguments and returns what the script printed, which the caller parses line
    // by line.
    return shots::PythonOutput(shots::FreshFolder("palette-" + name), "grid.py", script, {});
}

}  // namespace

TEST(PaletteConversions, HslAndHsvAgreeWithColorsysOnAGrid)
{
    // A non-empty answer from MissingTool means python3 is absent; the test skips rather than
    // fails, because colorsys is its only reference.
    if (!shots::MissingTool({"/usr/bin/python3"}, false).empty()) GTEST_SKIP() << "python3 is not installed";
    const std::string output = RunPythonScript("colorsys", kColorsys);
    std::istringstream lines(output);
    std::string kind;
    int rgbRows = 0, hlsRows = 0;
    // Each row starts with its kind word, "rgb" or "hls"; any word other than "rgb" is read as an
    // hls row, and the loop ends at the first word that cannot be read.
    while (lines >> kind) {
        if (kind == "rgb") {
            int r, g, b;
            double h, l, s, hv, sv, vv;
            // Python's repr prints a float with enough digits to give back the same double, which
            // is what lets the comparisons below use a 1e-12 tolerance.
            lines >> r >> g >> b >> h >> l >> s >> hv >> sv >> vv;
            SCOPED_TRACE(std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b));
            const THsl hsl = rgbToHsl(RGB(r, g, b));
            // colorsys gives hue on a 0..1 scale and THsl's H is compared with it directly, while
            // THsv's hue below is in degrees, hence hv * 360.
            EXPECT_NEAR(hsl.H, h, 1e-12);
            EXPECT_NEAR(hsl.S, s, 1e-12);
            EXPECT_NEAR(hsl.L, l, 1e-12);
            // Back again to the same colour.
            EXPECT_EQ(hslToRgb(hsl.H, hsl.S, hsl.L), RGB(r, g, b));
            const THsv hsv = rgbToHsv(r / 255.0, g / 255.0, b / 255.0);
            // colorsys reports hue 0 for a grey such as (51, 51, 51), where sv is 0; rgbToHsv
            // reports NaN there, so only the hue of coloured cells is compared.
            if (sv == 0)
                EXPECT_TRUE(std::isnan(hsv.H)) << "a grey has no hue";
            else
                EXPECT_NEAR(hsv.H, hv * 360, 1e-9);
            EXPECT_NEAR(hsv.S, sv, 1e-12);
            EXPECT_NEAR(hsv.V, vv, 1e-12);
            // The round trip through hsvToRgb must come back to the starting channels within 1e-9,
            // on the 0..1 scale.
            const TRgbD back = hsvToRgb(hsv.H, hsv.S, hsv.V);
            EXPECT_NEAR(back.R, r / 255.0, 1e-9);
            EXPECT_NEAR(back.G, g / 255.0, 1e-9);
            EXPECT_NEAR(back.B, b / 255.0, 1e-9);
            // The single-precision variant is checked on saturation only, with a float-sized
            // tolerance of 1e-6.
            const THsvSingle single = rgbToHsvSingle(r / 255.0f, g / 255.0f, b / 255.0f);
            EXPECT_NEAR(single.S, sv, 1e-6);
            ++rgbRows;
        } else {
            int hi, si, li, r, g, b;
            lines >> hi >> si >> li >> r >> g >> b;
            // The hls grid steps hue 0..98 by 7 (15 values), saturation 0..100 by 20 (6) and
            // lightness 0..100 by 10 (11). A tolerance of one step per channel covers values that
            // land on a half, where Python's round goes to even.
            const TColor c = hslToRgb(hi / 100.0, si / 100.0, li / 100.0);
            SCOPED_TRACE(std::to_string(hi) + " " + std::to_string(si) + " " + std::to_string(li));
            EXPECT_NEAR(GetRValue(c), r, 1);
            EXPECT_NEAR(GetGValue(c), g, 1);
            EXPECT_NEAR(GetBValue(c), b, 1);
            ++hlsRows;
        }
    }
    // The counts show that the script ran to its end: 6 * 6 * 6 = 216 rgb rows and 15 * 6 * 11 =
    // 990 hls rows.
    EXPECT_EQ(rgbRows, 216);
    EXPECT_EQ(hlsRows, 15 * 6 * 11);
}

TEST(PaletteConversions, HsvToRgbRefusesAHueWithoutSaturation)
{
    try {
        // A real hue with zero saturation is contradictory, so hsvToRgb throws EColorError instead
        // of returning a colour.
        hsvToRgb(120, 0, 0.5);
        FAIL() << "no error";
    } catch (const EColorError& error) {
        EXPECT_STREQ(error.what(), "HSVtoRGB:  S = 0 and H has a value");
    }
    // A NaN hue with S 0 is the accepted way to say grey, and every channel then equals V.
    const TRgbD grey = hsvToRgb(std::nan(""), 0, 0.5);
    EXPECT_EQ(grey.R, 0.5);
    EXPECT_EQ(grey.B, 0.5);
    // 360 is red, as 0 is.
    const TRgbD red = hsvToRgb(360, 1, 1);
    EXPECT_EQ(red.R, 1);
    EXPECT_EQ(red.G, 0);
}

TEST(PaletteConversions, HsvToRgbTripleSectorsAndEdges)
{
    struct TCase {
        int H, S, V;
        TRgbTriple Want;  // B, G, R
    };
    // Each case is H, S, V in degrees and 0..255, and the result is in B, G, R order. For example,
    // hue 30 gives green 30 / 60 * 255 = 127.5, which rounds to 128. With S 0, all channels are V
    // whatever the hue, and a hue outside 0..360 (361 or -1) gives black.
    const TCase cases[] = {
        {0, 255, 255, {0, 0, 255}},      {360, 255, 255, {0, 0, 255}},   {60, 255, 255, {0, 255, 255}},
        {120, 255, 255, {0, 255, 0}},    {180, 255, 255, {255, 255, 0}}, {240, 255, 255, {255, 0, 0}},
        {300, 255, 255, {255, 0, 255}},  {30, 255, 255, {0, 128, 255}},  {200, 0, 77, {77, 77, 77}},
        {90, 128, 200, {100, 200, 150}}, {361, 255, 255, {0, 0, 0}},     {-1, 255, 255, {0, 0, 0}},
    };
    for (const TCase& c : cases) {
        const TRgbTriple got = hsvToRgbTriple(c.H, c.S, c.V);
        // The channels are bytes, so they are cast to int for printing; otherwise they would print
        // as characters.
        EXPECT_EQ(got, c.Want) << c.H << " " << c.S << " " << c.V << " gave " << int(got.R) << " "
                               << int(got.G) << " " << int(got.B);
    }
}

TEST(PaletteConversions, MulDivRoundsHalfAwayFromZero)
{
    // The results round half away from zero: 1 * 1 / 2 = 0.5 gives 1, -0.5 gives -1, 1.5 gives 2,
    // 1/3 gives 0 and 2/3 gives 1.
    EXPECT_EQ(MulDiv(1, 1, 2), 1);
    EXPECT_EQ(MulDiv(-1, 1, 2), -1);
    EXPECT_EQ(MulDiv(3, 1, 2), 2);
    EXPECT_EQ(MulDiv(1, 1, 3), 0);
    EXPECT_EQ(MulDiv(2, 1, 3), 1);
    // A zero divisor gives -1 instead of raising an error.
    EXPECT_EQ(MulDiv(5, 7, 0), -1);
    // The intermediate product 10^10 does not fit in 32 bits, so MulDiv must hold it in a wider
    // type before dividing.
    EXPECT_EQ(MulDiv(100000, 100000, 100000), 100000) << "the product does not overflow";
    EXPECT_EQ(MulDiv(1, -3, -2), 2);
}

TEST(PaletteEntries, HexadecimalEntries)
{
    struct TCase {
        const char* Entry;
        const char* Text;
        bool Accepted;
        TColor Color;
    };
    // A "$" or "#" prefix, or none, is accepted, and the text is normalised to "#" with upper-case
    // digits. Eight digits, non-hex letters and spaces are refused, with the text kept as typed.
    // An empty entry and a lone "#" mean black, and "#FF" fills red first, leaving green and blue
    // at zero.
    const TCase cases[] = {
        {"$FF8000", "#FF8000", true, RGB(255, 128, 0)},
        {"ff8000", "#FF8000", true, RGB(255, 128, 0)},
        {"#ff8000", "#FF8000", true, RGB(255, 128, 0)},
        {"#12345678", "#12345678", false, clBlack},
        {"#", "#", true, clBlack},
        {"", "#", true, clBlack},
        {"#FF", "#FF", true, RGB(255, 0, 0)},
        {"#GG0000", "#GG0000", false, clBlack},
        {"# 12", "# 12", false, clBlack},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Entry);
        const THexEntry entry = CheckHexEntry(c.Entry);
        EXPECT_EQ(entry.Text, c.Text);
        EXPECT_EQ(entry.Accepted, c.Accepted);
        if (c.Accepted) {
            // The accepted channels are rebuilt into a Spectroscope colour, so the check covers
            // the whole path from entry text to colour.
            EXPECT_EQ((TSpectroscopeColor{entry.R, entry.G, entry.B}.Current()), c.Color);
        }
    }
    // "\r" separates the two sentences of the message.
    EXPECT_STREQ(kHexEntryError,
                 "Invalid hexadecimal entry.\r The correct format is #999999, $999999 or 999999.");
    EXPECT_EQ(TSpectroscopeColor::Of(RGB(255, 128, 0)).HexText(), "#FF8000");
}

TEST(PaletteEntries, NumberEntries)
{
    struct TCase {
        const char* Text;
        int Max;
        std::optional<int> Want;
    };
    // The accepted range is 0..Max, both ends included. A sign, a leading space, an exponent,
    // empty text and a number too large for an int are all refused rather than clamped.
    const TCase cases[] = {
        {"99", 99, 99},
        {"100", 99, std::nullopt},
        {"100", 100, 100},
        {"0", 100, 0},
        {"255", 255, 255},
        {"256", 255, std::nullopt},
        {"-1", 255, std::nullopt},
        {" 12", 255, std::nullopt},
        {"1e2", 255, std::nullopt},
        {"", 255, std::nullopt},
        {"99999999999999999999", 255, std::nullopt},
    };
    for (const TCase& c : cases) EXPECT_EQ(CheckNumberEntry(c.Text, c.Max), c.Want) << c.Text << " " << c.Max;
    // Leaving an edit that is blank or holds only spaces writes "0" back into it.
    EXPECT_EQ(LeaveNumberEntry("  "), "0");
    EXPECT_EQ(LeaveNumberEntry(""), "0");
    EXPECT_EQ(LeaveNumberEntry("7"), "7");
    EXPECT_EQ(NumberEntryError(255), "Invalid numeric entry.\r An integer between 0 and 255 is required.");
    EXPECT_EQ(NumberEntryError(99), "Invalid numeric entry.\r An integer between 0 and 99 is required.");
    // A hue just below 1 shows as 100, which the H edit then refuses.
    const THsl hsl = rgbToHsl(RGB(255, 0, 1));
    EXPECT_EQ(std::lround(100 * hsl.H), 100);
}

TEST(PaletteEntries, GradFill3ColorsRunsThroughTheMiddle)
{
    // The 328 rows run white to red in the upper half and red to black in the lower half. Rows 163
    // and 164 are both pure red, and row 165 has already fallen to 253.
    const std::vector<TColor> rows = GradFill3Colors(clWhite, RGB(255, 0, 0), clBlack, 328);
    ASSERT_EQ(rows.size(), 328u);
    EXPECT_EQ(rows.front(), clWhite);
    EXPECT_EQ(rows[162], RGB(255, 2, 2));
    EXPECT_EQ(rows[163], RGB(255, 0, 0)) << "the upper half ends in the middle colour";
    EXPECT_EQ(rows[164], RGB(255, 0, 0)) << "the lower half starts with it";
    EXPECT_EQ(rows[165], RGB(253, 0, 0)) << "band 1 has no row of its own";
    EXPECT_EQ(rows.back(), clBlack);
    // The Color tab's field: white at the top, full colours in the middle, black at the bottom.
    EXPECT_EQ(HueFieldPixel(0, 0), clWhite);
    // Column 0 of the field is the red hue, so the middle row shows full red between white at the
    // top and black at the bottom.
    EXPECT_EQ(HueFieldPixel(0, kHueFieldSize - 1), clBlack);
    EXPECT_EQ(HueFieldPixel(0, (kHueFieldSize - 1) / 2), RGB(255, 0, 0));
}

TEST(PaletteZoom, ZoomOutStopsAtAQuarterAndPicksStayInside)
{
    // The zoom steps are 0.25 each way, and zooming out stops at 0.25 rather than reaching zero.
    EXPECT_EQ(ZoomOut(1.0), 0.75);
    EXPECT_EQ(ZoomOut(0.5), 0.25);
    EXPECT_EQ(ZoomOut(0.25), 0.25);
    EXPECT_EQ(ZoomIn(1.0), 1.25);
    // A right-edge point at zoom 2.5 rounds one past the last pixel; it is kept inside.
    const QSize natural(10, 4);
    // At zoom 2.5 the right edge is round(25) - 1 = 24, and 24 / 2.5 = 9.6 rounds to 10, one past
    // pixel 9. Likewise 9 / 2.5 = 3.6 rounds to 4, one past row 3, so both are clamped.
    const int rightEdge = static_cast<int>(std::lround(natural.width() * 2.5)) - 1;
    const int bottomEdge = static_cast<int>(std::lround(natural.height() * 2.5)) - 1;
    EXPECT_EQ(CustomPalettePixel(rightEdge, bottomEdge, 2.5, natural), QPoint(9, 3));
    EXPECT_EQ(CustomPalettePixel(12, 5, 2.5, natural), QPoint(5, 2)) << "round(4.8), round(2.0)";
    // A negative screen coordinate is clamped to pixel 0.
    EXPECT_EQ(CustomPalettePixel(-3, 0, 0.25, natural), QPoint(0, 0));
}

TEST(PaletteCharts, TheNamedColoursAreTheX11ColoursInTheirOrder)
{
    // The system's X11 colour list is the reference; without the file the test skips.
    std::ifstream file("/etc/X11/rgb.txt");
    if (!file) GTEST_SKIP() << "x11-common's rgb.txt is not installed";
    std::map<std::string, TColor> x11;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        int r, g, b;
        // Lines that do not start with three numbers, such as comment lines, are skipped.
        if (!(fields >> r >> g >> b)) continue;
        std::string word, name;
        while (fields >> word) name += word;
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        x11.emplace(name, RGB(r, g, b));
    }
    // These three entries are checked against fixed values instead of the file.
    const std::map<std::string, TColor> exceptions = {{"LtGoldenrodYellow", RGB(250, 250, 210)},
                                                      {"MedSpringGreen", RGB(0, 250, 154)},
                                                      {"DarkGoldenrod4", RGB(139, 101, 139)}};
    const auto named = NamedColors();
    // The size and the first, second and last names pin down the chart's order as well as its
    // contents.
    ASSERT_EQ(named.size(), 455u);
    EXPECT_STREQ(named.front().Name, "Black");
    EXPECT_STREQ(named[1].Name, "Grey11");
    EXPECT_STREQ(named.back().Name, "LightPink1");
    std::map<uint32_t, int> uses;
    for (const TChartColor& entry : named) {
        // The count of names per colour value shows how many values the chart repeats.
        ++uses[ColorValue(entry.Color)];
        if (const auto exception = exceptions.find(entry.Name); exception != exceptions.end()) {
            EXPECT_EQ(entry.Color, exception->second) << entry.Name;
            continue;
        }
        std::string key = entry.Name;
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto found = x11.find(key);
        ASSERT_NE(found, x11.end()) << entry.Name;
        EXPECT_EQ(entry.Color, found->second) << entry.Name;
    }
    // Exactly 43 distinct colour values appear under more than one name.
    EXPECT_EQ(std::count_if(uses.begin(), uses.end(), [](const auto& use) { return use.second > 1; }), 43);
    // "DarkGoldenrod4" stands among the plums.
    EXPECT_STREQ(named[400].Name, "DarkGoldenrod4");
    EXPECT_STREQ(named[399].Name, "Plum2");
}

TEST(PaletteCharts, MacbethPatchesAndNamedCells)
{
    const QSize picture(kMacbethWidth, kMacbethHeight);
    // 40-unit patches with 5-unit gaps on a 275 x 185 grid.
    EXPECT_EQ(MacbethPatchRect(1, picture), QRect(8, 8, 67, 66));
    EXPECT_EQ(MacbethPatchRect(2, picture), QRect(84, 8, 67, 66));
    EXPECT_EQ(MacbethPatchRect(7, picture), QRect(8, 83, 67, 66));
    EXPECT_EQ(MacbethPatchRect(24, picture), QRect(390, 233, 67, 66));
    EXPECT_EQ(MacbethColors().size(), 24u);
    // Index 11 is the twelfth patch.
    EXPECT_STREQ(MacbethColors()[11].Name, "orange yellow");

    const QSize named(kNamedWidth, kNamedHeight);
    // Cells are 18 x 16 pixels with 25 to a row, so entry 26 starts the second row. Since 455 = 18
    // * 25 + 5, entry 455 is column 4 of row 18.
    EXPECT_EQ(NamedCellSize(named), QSize(18, 16));
    EXPECT_EQ(NamedCellRect(1, named), QRect(0, 0, 18, 16));
    EXPECT_EQ(NamedCellRect(26, named), QRect(0, 16, 18, 16));
    EXPECT_EQ(NamedCellRect(455, named), QRect(4 * 18, 18 * 16, 18, 16)) << "the last row holds 5";
    const QSize cell(18, 16);
    // Entries are numbered from 1, and 0 means no entry. The point (5 * 18, 18 * 16) would be
    // entry 456, and column 25 lies past the 25 columns, so both give 0.
    EXPECT_EQ(NamedEntryAt({0, 0}, cell), 1);
    EXPECT_EQ(NamedEntryAt({4 * 18 + 3, 18 * 16 + 1}, cell), 455);
    EXPECT_EQ(NamedEntryAt({5 * 18, 18 * 16}, cell), 0) << "after the last entry";
    EXPECT_EQ(NamedEntryAt({25 * 18 + 2, 0}, cell), 0) << "the strip at the right";
}

TEST(PaletteCharts, HoverLabels)
{
    const QSize cell(18, 16);
    // The label reads: the colour constant's name, or "$00" and the hex digits in blue, green, red
    // order; then RGB; then HSV with NAN hue for greys; then the entry's name. The point (40, 3)
    // lies in entry 3, not in the Black cell, so the label there is empty.
    EXPECT_EQ(NamedLabel(clBlack, {3, 3}, cell),
              "clBlack     RGB(0, 0, 0)     HSV(NAN, 0.000, 0.000)     Black");
    EXPECT_EQ(NamedLabel(clBlack, {40, 3}, cell), "") << "black in any other cell clears the label";
    EXPECT_EQ(NamedLabel(clBlack, {460, 300}, cell), "");
    EXPECT_EQ(NamedLabel(RGB(28, 28, 28), {20, 3}, cell),
              "$001C1C1C     RGB(28, 28, 28)     HSV(NAN, 0.000, 0.110)     Grey11");
    // For dark skin, 0x81 = 129 red, 0x60 = 96 green and 0x52 = 82 blue. V = 129 / 255 = 0.506 and
    // S = (129 - 82) / 129 = 0.364.
    EXPECT_EQ(MacbethLabel(RGB(129, 96, 82)),
              "$00526081     RGB(129, 96, 82)     HSV(17.9, 0.364, 0.506)     dark skin");
    EXPECT_EQ(MacbethLabel(clWhite),
              "clWhite     RGB(255, 255, 255)     HSV(NAN, 0.000, 1.000)     Unknown Gretag Macbeth Color");
    EXPECT_EQ(MacbethLabel(clBlack), "");
}

TEST(PaletteHsv, GreenMovedToOneSnapsBackToZero)
{
    THsvSliders sliders;
    std::vector<TColor> picked;
    // Every colour the sliders pick is recorded, so the test can see what OnPicked was given.
    sliders.OnPicked = [&](TColor c) { picked.push_back(c); };
    sliders.setHsvPageColor(RGB(255, 0, 0));
    EXPECT_EQ(sliders.Position(THsvSliders::Hue), 0);
    EXPECT_EQ(sliders.Position(THsvSliders::Saturation), 255);
    EXPECT_EQ(sliders.Position(THsvSliders::Value), 255);
    // Red has hue 0 and saturation and value 255. The RGB row is worked out again from those
    // positions, which give green 0, so the green slider snaps back and red is reported again
    // through OnPicked.
    sliders.SetPosition(THsvSliders::Green, 1);
    EXPECT_EQ(sliders.Position(THsvSliders::Green), 0);
    EXPECT_EQ(sliders.Color(), RGB(255, 0, 0));
    ASSERT_FALSE(picked.empty());
    EXPECT_EQ(picked.back(), RGB(255, 0, 0));
    // Both rows hold the round trip through whole degrees and 8-bit saturation and value.
    sliders.setHsvPageColor(RGB(10, 200, 77));
    const TRgbTriple back =
        hsvToRgbTriple(sliders.Position(THsvSliders::Hue), sliders.Position(THsvSliders::Saturation),
                       sliders.Position(THsvSliders::Value));
    EXPECT_NEAR(sliders.Position(THsvSliders::Green), back.G, 1);
    EXPECT_EQ(sliders.Position(THsvSliders::Hue), 141);
    // Positions are clamped to the slider's range.
    sliders.SetPosition(THsvSliders::Saturation, -5);
    EXPECT_EQ(sliders.Position(THsvSliders::Saturation), 0);
    sliders.SetPosition(THsvSliders::Blue, 300);
    EXPECT_EQ(sliders.Position(THsvSliders::Blue), 255);
}

TEST(PaletteHsv, SliderTextsInBothRanges)
{
    THsvSliders sliders;
    // For RGB(255, 128, 0), hue = 60 * 128 / 255 = 30.1, shown as "30", or "30.0" on the unit
    // scale, where hue stays in degrees. Green on the unit scale is 128 / 255 = 0.50196, shown as
    // "0.502".
    sliders.setHsvPageColor(RGB(255, 128, 0));
    const TSliderTexts hue = SliderTexts(sliders, THsvSliders::Hue, false);
    EXPECT_EQ(hue.Min, "0");
    EXPECT_EQ(hue.Max, "360");
    EXPECT_EQ(hue.Value, "30");
    const TSliderTexts unitHue = SliderTexts(sliders, THsvSliders::Hue, true);
    EXPECT_EQ(unitHue.Max, "360.0");
    EXPECT_EQ(unitHue.Value, "30.0");
    const TSliderTexts unitGreen = SliderTexts(sliders, THsvSliders::Green, true);
    EXPECT_EQ(unitGreen.Min, "0.000");
    EXPECT_EQ(unitGreen.Max, "1.000");
    EXPECT_EQ(unitGreen.Value, "0.502");
    THsvSliders grey;
    // A grey keeps its colour through the sliders and shows "Undefined" for hue on both scales.
    // Its value is 90 / 255 = 0.353.
    grey.setHsvPageColor(RGB(90, 90, 90));
    EXPECT_EQ(grey.Color(), RGB(90, 90, 90));
    EXPECT_EQ(SliderTexts(grey, THsvSliders::Hue, false).Value, "Undefined");
    EXPECT_EQ(SliderTexts(grey, THsvSliders::Hue, true).Value, "Undefined");
    EXPECT_EQ(SliderTexts(grey, THsvSliders::Value, true).Value, "0.353");
}

TEST(PaletteHsv, CirclePicksAndPixels)
{
    // The circle's centre is (r, r), and the angle runs counter-clockwise from the right with y
    // pointing down, so the top is 90 and the bottom is 270. At 11 pixels from the centre,
    // saturation = MulDiv(11, 255, 44) = 63.75, which rounds to 64. Points beyond the rim are
    // clamped to 255.
    const int r = 44;
    EXPECT_EQ(CirclePick(r, r, r).Saturation, 0) << "the centre";
    EXPECT_EQ(CirclePick(2 * r, r, r).Hue, 360) << "right is 360, not wrapped";
    EXPECT_EQ(CirclePick(2 * r, r, r).Saturation, 255);
    EXPECT_EQ(CirclePick(r, 0, r).Hue, 90) << "up";
    EXPECT_EQ(CirclePick(0, r, r).Hue, 180);
    EXPECT_EQ(CirclePick(r, 2 * r, r).Hue, 270);
    EXPECT_EQ(CirclePick(r + 11, r, r).Saturation, MulDiv(11, 255, r));
    EXPECT_EQ(CirclePick(200, r, r).Saturation, 255) << "outside the circle";

    // Pixels are in B, G, R order. At the top, hue 90 gives red 255 * (120 - 90) / 60 = 127.5,
    // which rounds to 128. A corner lies outside the circle and gives no pixel.
    EXPECT_EQ(CirclePixel(2 * r, r, r, 255), (TRgbTriple{0, 0, 255})) << "red at the right";
    EXPECT_EQ(CirclePixel(r, 0, r, 255), (TRgbTriple{0, 255, 128})) << "hue 90 at the top";
    EXPECT_EQ(CirclePixel(r, r, r, 200), (TRgbTriple{200, 200, 200})) << "grey at the centre";
    EXPECT_FALSE(CirclePixel(0, 0, r, 255)) << "a corner is outside";
    // The hue line runs from the centre to the rim at the given angle: 0 ends at the right and 90
    // at the top.
    EXPECT_EQ(HueLineEnd(r, 0), QPoint(2 * r, r));
    EXPECT_EQ(HueLineEnd(r, 90), QPoint(r, 0));

    THsvSliders sliders;
    sliders.setHsvPageColor(RGB(255, 0, 0));
    // A circle point sets hue and saturation while value keeps its 255. The centre's saturation of
    // 0 therefore gives white, and the top at full saturation gives (128, 255, 0).
    sliders.ApplyCirclePoint(r, r, r);
    EXPECT_EQ(sliders.Position(THsvSliders::Saturation), 0);
    EXPECT_EQ(sliders.Color(), RGB(255, 255, 255));
    sliders.ApplyCirclePoint(r, 0, r);
    EXPECT_EQ(sliders.Position(THsvSliders::Hue), 90);
    EXPECT_EQ(sliders.Color(), RGB(128, 255, 0));
}
