#pragma once
// A document whose font manager holds "Square", a font of glyphs of known shape read from a hand-written
// "Fonts.dat", and a probe that keeps the glyph polygon from before and after a text's transform.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpPolygonText.h"
#include "tests/engine/text/FontTestSupport.h"
#include "tests/platform/GlyphOutlinesPeer.h"

namespace polytext {

// Ascent 905 and descent 212 per 1000: a text of font height 10 mm is 11.17 mm high, its baseline at 9.05.
inline fonttest::FontSpec SquareFont()
{
    using fonttest::Units;
    fonttest::FontSpec font;
    font.Name = "Square";
    font.Glyphs = {
        // A carriage return that a face would show as its missing-glyph box.
        fonttest::SquareGlyph(u'\r', 500, 400),
        fonttest::SquareGlyph(u'A', 1000, 600),
        fonttest::SquareGlyph(u'B', 800, 500),
        // The whole em box: the glyph's corners are the corners of a one-letter text.
        {u'F', 1000, 1000, true, {{Units(0, 212), Units(1000, 212), Units(1000, -905), Units(0, -905)}}},
    };
    return font;
}

// Keeps the polygon before and after the subclass's bending.
template <class Base>
class TTransformProbe : public Base {
public:
    void TransformPolygons(int64_t w, int64_t h) override
    {
        ++Calls;
        Before = this->GlyphPolygon();
        W = w;
        H = h;
        Base::TransformPolygons(w, h);
        After = this->GlyphPolygon();
    }

    TFixedPolygon Before, After;
    int64_t W = 0, H = 0;
    int Calls = 0;
};

inline int PointCount(const TFixedPolygon& polygon)
{
    int n = 0;
    for (const auto& line : polygon.Lines) n += static_cast<int>(line.size());
    return n;
}

class PolygonTextFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        InitializeUnits();
        SetGlyphFontConfigFile(peers::TestFontConfig());
    }
    static void TearDownTestSuite() { SetGlyphFontConfigFile(""); }

    void SetUp() override { fonttest::Load(document.FontManager(), fonttest::FontsDat({SquareFont()})); }

    // A text of the given class in the "Square" font (the class's own height for 0), on the document's page,
    // with no undo entries.
    template <class T>
    T* Add(const std::u16string& text, float fontHeight, const std::string& fontName = "Square")
    {
        auto owned = std::make_unique<T>();
        T* shape = owned.get();
        shape->SetFontName(fontName);
        if (fontHeight > 0) shape->SetFontHeight(fontHeight);
        shape->SetText(text);
        document.AddShape(std::move(owned));
        document.ClearUndo();
        return shape;
    }

    TdtpDocument document;
};

}  // namespace polytext
