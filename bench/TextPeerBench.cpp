// Outline text against the renderers that draw glyphs best, in one process on the same glyphs of the same
// face (Liberation Sans, unhinted), at the view's 96 dpi, each drawn into a cleared bitmap per iteration:
//  - BM_OutlineText_Ours / _Cairo: a 48-character outline text at 12 pt, filled and stroked (0.2 mm), against
//    cairo filling and stroking the same glyph outlines (cairo_glyph_path at the same pen positions); goal:
//    ours <= 1.5x cairo.
//  - BM_FilledText_Ours / _FreeType: the same text filled, at 12 and 72 pt, against FreeType rendering the
//    same glyph outlines with FT_Outline_Render into a grey bitmap; goal: ours <= 1.0x FreeType.
//  - BM_PlainText_Ours: the same text drawn by the plain text shapes' layer at the same em, against
//    BM_FilledText_FreeType; goal: the same as the polygon texts'.
// The layouts and the peers' outlines are made once, outside the loops: only the drawing is timed. The
// counter "mean_diff" is the mean difference of our coverage from the peer's (0..255), proof that both drew
// the same glyphs in the same places; "points_per_glyph" is the points the layout stores per glyph.
// Run: taskset -c 2 build/release/bench/bench_text_peers --benchmark_enable_random_interleaving=true

#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpPolygonText.h"
#include "platform/Bitmap32.h"
#include "platform/GlyphOutlines.h"
#include "platform/TextFace.h"

namespace {

// The fastest repetition beside the median: on a shared machine the minimum shows the code's own speed best.
double Fastest(const std::vector<double>& times)
{
    return *std::min_element(times.begin(), times.end());
}

constexpr double kDotsPerMm = 96 / 25.4;
constexpr double kMarginMm = 2;
constexpr float kOutlineWidth = 2;  // user units: a 0.2 mm stroke
const char16_t kText[] = u"Sigilcraft lays out outline text, glyph by glyph.";

double EmMillimetres(int points)
{
    return points * 25.4 / 72;
}

// Our text, its bitmap and where its glyphs stand, for one point size and one kind of drawing.
struct TTextScene {
    TdtpDocument Document;
    TdtpOutLineText* Text = nullptr;
    int Width = 0;
    int Height = 0;
    double EmPixels = 0;
    double BaselinePixels = 0;
    std::vector<double> PenPixels;  // per character, on the baseline

    TTextScene(int points, bool outline)
    {
        static const bool units = (InitializeUnits(), true);
        (void)units;
        auto owned = std::make_unique<TdtpOutLineText>();
        Text = owned.get();
        Text->SetFontName("Liberation Sans");
        const double em = EmMillimetres(points);
        Text->SetFontHeight(static_cast<float>(em));
        Text->SetText(kText);
        Document.AddShape(std::move(owned));
        Text->SetUseOutline(outline);
        if (outline) Text->SetOutlineWidth(kOutlineWidth);
        const double margin = kMarginMm * kDotsPerMm;
        Width = static_cast<int>((Text->DocWidth() + 2 * kMarginMm) * kDotsPerMm) + 1;
        Height = static_cast<int>((Text->DocHeight() + 2 * kMarginMm) * kDotsPerMm) + 1;
        Text->SetTransform({kDotsPerMm, 0, 0, kDotsPerMm, margin, margin});
        EmPixels = em * kDotsPerMm;
        BaselinePixels = Text->Font()->Ascent() * em / 1000 * kDotsPerMm + margin;
        for (const TdtpGlyphPlacement& p : Text->Placements())
            PenPixels.push_back(p.Left / 65536.0 * kDotsPerMm + margin);
    }

    void Paint(TBitmap32& bitmap) const
    {
        bitmap.Clear(0);
        Text->PaintContent(bitmap, TdtpRenderInfo{});
    }

    double PointsPerGlyph() const
    {
        double points = 0;
        for (const auto& line : Text->GlyphPolygon().Lines) points += static_cast<double>(line.size());
        return points / static_cast<double>(PenPixels.size());
    }
};

TTextScene& Scene(int points, bool outline)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<TTextScene>> scenes;
    auto& scene = scenes[{points, outline}];
    if (!scene) scene = std::make_unique<TTextScene>(points, outline);
    return *scene;
}

TBitmap32 OurBitmap(const TTextScene& scene)
{
    TBitmap32 bitmap(scene.Width, scene.Height);
    bitmap.SetCombineMode(TCombineMode::cmMerge);
    return bitmap;
}

// The face our text was laid out from, opened by FreeType for the peers: one for cairo, which sets its
// own sizes on it, one for FreeType's own renders.
struct TPeerFace {
    FT_Library Library = nullptr;
    FT_Face Face = nullptr;
    FT_Face CairoFace = nullptr;
    TPeerFace()
    {
        const auto match = MatchGlyphFace("Liberation Sans", false, false);
        if (!match || FT_Init_FreeType(&Library) != 0 ||
            FT_New_Face(Library, match->FileName.c_str(), match->FaceIndex, &Face) != 0 ||
            FT_New_Face(Library, match->FileName.c_str(), match->FaceIndex, &CairoFace) != 0) {
            std::fprintf(stderr, "Liberation Sans does not open\n");
            std::exit(1);
        }
    }
};

TPeerFace& PeerFace()
{
    static TPeerFace face;
    return face;
}

// The coverage of two drawings of the same size: ours from alpha, theirs a grey level per pixel.
template <class TTheirs>
double MeanDifference(const TBitmap32& ours, TTheirs theirs)
{
    double total = 0;
    for (int y = 0; y < ours.Height(); ++y)
        for (int x = 0; x < ours.Width(); ++x)
            total += std::abs(static_cast<int>(AlphaComponent(ours.Pixel(x, y))) - theirs(x, y));
    return total / (static_cast<double>(ours.Width()) * ours.Height());
}

// ---- cairo: the glyph outlines filled and stroked

struct TCairoText {
    cairo_surface_t* Surface = nullptr;
    cairo_t* Context = nullptr;
    cairo_font_face_t* FontFace = nullptr;
    std::vector<cairo_glyph_t> Glyphs;
    double Stroke = 0;

    explicit TCairoText(const TTextScene& scene, bool outline)
    {
        FT_Face face = PeerFace().CairoFace;
        Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, scene.Width, scene.Height);
        Context = cairo_create(Surface);
        FontFace = cairo_ft_font_face_create_for_ft_face(face, 0);
        cairo_set_font_face(Context, FontFace);
        cairo_set_font_size(Context, scene.EmPixels);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_set_font_options(Context, options);
        cairo_font_options_destroy(options);
        cairo_set_antialias(Context, CAIRO_ANTIALIAS_GRAY);
        for (size_t i = 0; i < scene.PenPixels.size(); ++i)
            Glyphs.push_back({FT_Get_Char_Index(face, kText[i]), scene.PenPixels[i], scene.BaselinePixels});
        Stroke = outline ? kOutlineWidth / 10 * kDotsPerMm : 0;
    }
    ~TCairoText()
    {
        cairo_destroy(Context);
        cairo_font_face_destroy(FontFace);
        cairo_surface_destroy(Surface);
    }

    void Paint()
    {
        cairo_save(Context);
        cairo_set_operator(Context, CAIRO_OPERATOR_CLEAR);
        cairo_paint(Context);
        cairo_restore(Context);
        cairo_new_path(Context);
        cairo_glyph_path(Context, Glyphs.data(), static_cast<int>(Glyphs.size()));
        cairo_set_fill_rule(Context, CAIRO_FILL_RULE_WINDING);
        cairo_set_source_rgba(Context, 0.1, 0.2, 0.8, 1);
        if (Stroke > 0) {
            cairo_fill_preserve(Context);
            cairo_set_source_rgba(Context, 0.8, 0.1, 0.05, 1);
            cairo_set_line_width(Context, Stroke);
            cairo_set_line_join(Context, CAIRO_LINE_JOIN_MITER);
            cairo_set_miter_limit(Context, 2.0);
            cairo_stroke(Context);
        } else {
            cairo_fill(Context);
        }
        cairo_surface_flush(Surface);
    }

    int Alpha(int x, int y) const
    {
        const unsigned char* data = cairo_image_surface_get_data(Surface);
        const auto* row = reinterpret_cast<const uint32_t*>(
            data + static_cast<size_t>(y) * cairo_image_surface_get_stride(Surface));
        return static_cast<int>(row[x] >> 24);
    }
};

// ---- FreeType: each glyph's outline rendered into a grey bitmap

struct TFreeTypeText {
    std::vector<FT_Glyph> Glyphs;
    std::vector<FT_Vector> Pens;  // 26.6, y up from the bitmap's bottom row
    std::vector<unsigned char> Pixels;
    FT_Bitmap Bitmap{};
    FT_Raster_Params Params{};

    explicit TFreeTypeText(const TTextScene& scene)
    {
        FT_Face face = PeerFace().Face;
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::lround(scene.EmPixels)));
        for (size_t i = 0; i < scene.PenPixels.size(); ++i) {
            FT_Glyph glyph = nullptr;
            if (FT_Load_Glyph(face, FT_Get_Char_Index(face, kText[i]),
                              FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) ||
                FT_Get_Glyph(face->glyph, &glyph))
                continue;
            Glyphs.push_back(glyph);
            Pens.push_back({std::lround(scene.PenPixels[i] * 64),
                            std::lround((scene.Height - scene.BaselinePixels) * 64)});
        }
        Pixels.resize(static_cast<size_t>(scene.Width) * scene.Height);
        Bitmap.rows = static_cast<unsigned>(scene.Height);
        Bitmap.width = static_cast<unsigned>(scene.Width);
        Bitmap.pitch = scene.Width;  // a positive pitch: the top row first in memory, FreeType's y up
        Bitmap.buffer = Pixels.data();
        Bitmap.num_grays = 256;
        Bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        Params.target = &Bitmap;
        Params.flags = FT_RASTER_FLAG_AA;
    }
    ~TFreeTypeText()
    {
        for (FT_Glyph glyph : Glyphs) FT_Done_Glyph(glyph);
    }

    void Paint()
    {
        std::memset(Pixels.data(), 0, Pixels.size());
        for (size_t i = 0; i < Glyphs.size(); ++i) {
            FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(Glyphs[i])->outline;
            FT_Outline_Translate(outline, Pens[i].x, Pens[i].y);
            FT_Outline_Render(PeerFace().Library, outline, &Params);
            FT_Outline_Translate(outline, -Pens[i].x, -Pens[i].y);
        }
    }

    int Alpha(int x, int y) const { return Pixels[static_cast<size_t>(y) * Bitmap.width + x]; }
};

void BM_OutlineText_Ours(benchmark::State& state)
{
    const TTextScene& scene = Scene(12, true);
    TBitmap32 bitmap = OurBitmap(scene);
    for (auto _ : state) {
        scene.Paint(bitmap);
        benchmark::DoNotOptimize(bitmap.Bits());
    }
    TCairoText cairo(scene, true);
    cairo.Paint();
    state.counters["mean_diff"] = MeanDifference(bitmap, [&](int x, int y) { return cairo.Alpha(x, y); });
    state.counters["points_per_glyph"] = scene.PointsPerGlyph();
}
void BM_OutlineText_Cairo(benchmark::State& state)
{
    TCairoText cairo(Scene(12, true), true);
    for (auto _ : state) cairo.Paint();
}
void BM_FilledText_Ours(benchmark::State& state)
{
    const TTextScene& scene = Scene(static_cast<int>(state.range(0)), false);
    TBitmap32 bitmap = OurBitmap(scene);
    for (auto _ : state) {
        scene.Paint(bitmap);
        benchmark::DoNotOptimize(bitmap.Bits());
    }
    TFreeTypeText freetype(scene);
    freetype.Paint();
    state.counters["mean_diff"] = MeanDifference(bitmap, [&](int x, int y) { return freetype.Alpha(x, y); });
    state.counters["points_per_glyph"] = scene.PointsPerGlyph();
}
void BM_PlainText_Ours(benchmark::State& state)
{
    const TTextScene& scene = Scene(static_cast<int>(state.range(0)), false);
    TTextFace* face = TTextFace::Find("Liberation Sans", false, false);
    if (!face) {
        state.SkipWithError("Liberation Sans does not open");
        return;
    }
    // The cell height whose em is the scene's.
    const int height = static_cast<int>(std::lround(scene.EmPixels * 1000 / face->EmPixels(1000)));
    const int top = static_cast<int>(std::lround(scene.BaselinePixels)) - face->Ascent(height);
    TBitmap32 bitmap = OurBitmap(scene);
    for (auto _ : state) {
        bitmap.Clear(0);
        face->DrawText(bitmap, bitmap.BoundsRect(), static_cast<int>(std::lround(scene.PenPixels[0])), top,
                       kText, height, {}, 0xFF000000);
        benchmark::DoNotOptimize(bitmap.Bits());
    }
}
void BM_FilledText_FreeType(benchmark::State& state)
{
    TFreeTypeText freetype(Scene(static_cast<int>(state.range(0)), false));
    for (auto _ : state) {
        freetype.Paint();
        benchmark::DoNotOptimize(freetype.Pixels.data());
    }
}

// Every run is measured the same way: the fastest of seven, in microseconds; the texts whose size is an
// argument run at 12 and at 72 pixels.
const bool kRegistered = [] {
    const struct {
        const char* name;
        void (*run)(benchmark::State&);
        bool sized;
    } runs[] = {
        {"BM_OutlineText_Ours", BM_OutlineText_Ours, false},
        {"BM_OutlineText_Cairo", BM_OutlineText_Cairo, false},
        {"BM_FilledText_Ours", BM_FilledText_Ours, true},
        {"BM_PlainText_Ours", BM_PlainText_Ours, true},
        {"BM_FilledText_FreeType", BM_FilledText_FreeType, true},
    };
    for (const auto& run : runs) {
        benchmark::internal::Benchmark* bench = benchmark::RegisterBenchmark(run.name, run.run);
        if (run.sized) bench->Arg(12)->Arg(72);
        bench->Unit(benchmark::kMicrosecond)
            ->Repetitions(7)
            ->ComputeStatistics("min", Fastest)
            ->ReportAggregatesOnly();
    }
    return true;
}();

}  // namespace
