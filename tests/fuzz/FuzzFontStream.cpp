// Outside bytes loaded as "Fonts.dat". Whatever loads must lay out every glyph it holds, in every font, with
// and without cut edges, and save to a stream that reloads to the same bytes. Only glyphs the stream holds
// are laid out, so no installed face is asked. A failure after a successful load traps.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/text/dtpTruetypeFonts.h"
#include "platform/Exceptions.h"

namespace {

std::vector<uint8_t> Save(const TdtpFontManager& manager)
{
    TMemoryStream stream;
    manager.SaveToStream(stream);
    return {stream.Bytes().begin(), stream.Bytes().end()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TdtpFontManager manager;
    TMemoryStream input(std::vector<uint8_t>(data, data + size));
    try {
        manager.LoadFromStream(input);
    } catch (const Exception&) {
        if (manager.Count() != 0) __builtin_trap();  // all or nothing
        return 0;
    }
    try {
        for (int i = 0; i < manager.Count(); ++i) {
            TdtpFont* font = manager.Fonts(i);
            std::u16string text;
            for (int g = 0; g < font->Glyphs().Count(); ++g) text += font->Glyphs().Items(g)->Char;
            TdtpGlyphPlacementList placements;
            for (const double maxSegment : {0.0, 0.5}) {
                TdtpFontRenderer renderer(font);
                renderer.Size = 10;
                renderer.LetterSpacing = 0.05;
                renderer.MaxSegment = maxSegment;
                renderer.Placements = &placements;
                TFixedPolygon polygon;
                renderer.TextToPolygons(text, polygon, 1, renderer.GetAscent(), 1);
                double width = 0, height = 0;
                renderer.MeasureText(text, width, height);
                if (placements.size() != text.size()) __builtin_trap();
            }
            for (int g = 0; g < font->Glyphs().Count(); ++g) font->Glyphs().Items(g)->GetOrientation();
        }
        const std::vector<uint8_t> saved = Save(manager);
        TdtpFontManager reloaded;
        TMemoryStream again{std::vector<uint8_t>(saved)};
        reloaded.LoadFromStream(again);
        if (Save(reloaded) != saved) __builtin_trap();
    } catch (const Exception&) {
        __builtin_trap();
    }
    return 0;
}
