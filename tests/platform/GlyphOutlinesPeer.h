/*
 * Runs the font_glyphs.py peer through Run and parses its line-based output into font metrics and
 * per-character glyph outlines. It also gives the path of the fontconfig file that the font tests
 * pin their lookups to.
 */
#pragma once
// What fontTools reads from a font file (tests/peers/font_glyphs.py), and the fontconfig file that pins the
// fonts the font tests see.

#include <array>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/PeerScript.h"

namespace peers {

inline std::string TestFontConfig()
{
    // SC_FIXTURES must expand to a string literal, because it is joined to the rest at compile
    // time.
    return SC_FIXTURES "/fonts/fonts.conf";
}

struct TFontToolsGlyph {
    int Advance = 0;
    double Area = 0;                                        // font units squared, y up
    std::vector<std::vector<std::array<int, 3>>> Contours;  // x, y, on the curve
};

struct TFontToolsFont {
    int UnitsPerEm = 0;
    int WinAscent = 0;
    int WinDescent = 0;
    std::map<int, TFontToolsGlyph> Glyphs;
};

// Returns nullopt when Run yields nothing. Each output line starts with a kind word: "font" sets
// the metrics, "glyph" starts a record keyed by character code, and "contour" appends count points
// to the latest glyph. Unknown kinds, and contours before any glyph, are ignored.
inline std::optional<TFontToolsFont> ReadWithFontTools(const std::string& file, const std::vector<int>& chars)
{
    std::string job = "{\"file\": \"" + file + "\", \"chars\": [";
    // Joins codes with commas: {65, 66} gives "[65, 66", and the closing bracket is added in the
    // Run call.
    for (size_t i = 0; i < chars.size(); ++i) job += (i ? ", " : "") + std::to_string(chars[i]);
    const auto output = Run("font_glyphs.py", job + "]}");
    if (!output) return std::nullopt;
    TFontToolsFont font;
    std::istringstream lines(*output);
    std::string line;
    TFontToolsGlyph* glyph = nullptr;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "font") {
            in >> font.UnitsPerEm >> font.WinAscent >> font.WinDescent;
        } else if (kind == "glyph") {
            int code = 0, contours = 0;
            in >> code;
            // operator[] creates the entry. The pointer stays valid for later lines because
            // inserting into a std::map does not move existing elements.
            glyph = &font.Glyphs[code];
            in >> glyph->Advance >> glyph->Area >> contours;
        } else if (kind == "contour" && glyph) {
            int count = 0;
            in >> count;
            // emplace_back(count) makes count zeroed points, which are then filled from the rest
            // of the line.
            auto& contour = glyph->Contours.emplace_back(count);
            for (auto& p : contour) in >> p[0] >> p[1] >> p[2];
        }
    }
    return font;
}

}  // namespace peers
