// The page itself, against the best vector renderers, in one process on the same pixels:
//  - a page of 20 shapes without shadows or glows (ellipses, stars filled by gradients, frames, text)
//  rendered
//    to a bitmap at 1000 x 1000 and 1500 x 1500, every render cache rebuilt as an export does, against
//    librsvg rendering page20.svg (the same page, kept beside this file) into a cairo surface; goal <= 1.0x
//    on one core. Each render is written to the temporary folder (sc-page-<side>-ours.png, -rsvg.png) to
//    compare by eye, and the mean difference of the two per channel is the counter "mean_diff".
//  - the PNG writer on the page's 1500 x 1500 pixels, at the level the export uses, against cairo's
//    cairo_surface_write_to_png (libpng defaults) on the same pixels; goal <= 1.0x on two cores and no
//    larger file. Argument 0 is that page, argument 1 a page of soft shadows, glows and gradients, whose
//    rows are shading rather than flat artwork (file no more than 5 % larger than cairo's there).
//    cairo writes at zlib's default level 6, where the export writes at 9; BM_PngLibpng9 is libpng itself
//    at level 9 with its own filter choice, the same work as the export's, on the same pixels.
// Run: taskset -c 2 build/release/bench/bench_page --benchmark_filter=Page
//      taskset -c 2,3 build/release/bench/bench_page --benchmark_filter=Png
// with --benchmark_enable_random_interleaving=true; every benchmark repeats and reports its median.
// `bench_page --write-svg` rewrites page20.svg from the scene below.

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <librsvg/rsvg.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/effects/dtpFrameEffects.h"
#include "engine/effects/dtpGradientEffects.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/shapes/dtpTextShape.h"
#include "imaging/dtpRasterFormats.h"
#include "platform/Streams.h"
#include "tests/ShadowPageScene.h"
#include "tests/ShapeGridScene.h"

namespace {

constexpr float kPage = 127;  // mm, square
const char* const kSvgFile = SC_SOURCE_DIR "/bench/page20.svg";

struct TPageScene {
    TdtpDocument Document;
    TPageScene()
    {
        static const bool units = (InitializeUnits(), true);
        (void)units;
        Document.NewDocument();
        Document.SetDefaultPageWidth(kPage);
        Document.SetDefaultPageHeight(kPage);
        TdtpPage& page = *Document.CurrentPage();
        page.SetPageColor(MakeTColor(0xFFFFFF));
        TShapeGrid grid = PageCells(kPage, kPage);
        grid.Angle = [](int i) { return i % 7 == 3 ? 20.0f : 0; };
        grid.OtherCell = [](TdtpPage& page, int i, float left, float top) {
            if (i % 5 != 4) return false;  // one text per row
            auto text = std::make_unique<TdtpTextShape>();
            text->SetFontName("Liberation Sans");
            text->SetFontHeight(7);
            text->SetFontColor(RGB(30, 30, 140));
            text->SetText(u"Sigil");
            TdtpTextShape* raw = text.get();
            page.AddShape(std::move(text));
            raw->SetDocBoundsAngle(left, top + 8, raw->DocWidth(), raw->DocHeight(), 0);
            return true;
        };
        grid.Dress = [](TdtpPolygonShape& shape, int i) {
            // The stars are filled by gradients.
            if (i % 2 == 1) {
                shape.SetFillColor(RGB(0, 0, 255));  // the gradient replaces full blue entirely
                auto gradient = std::make_unique<TdtpGradientEffect>();
                gradient->SetColor1(0xFF000000u | (200u << 16) | (40u + 9u * i) << 8 | 30u);
                gradient->SetColor2(0xFFFFD040u);
                shape.AddEffect(std::move(gradient));
            }
            if (i % 4 == 0) AddSceneFrame(shape);
        };
        AddShapeGrid(page, grid);
        Document.SetModified(false);
    }

    TdtpPage& Page() { return *Document.CurrentPage(); }

    std::unique_ptr<TBitmap32> Render(int side)
    {
        Page().FreeRenderCaches();
        return Page().RenderToBitmap(side, side, dtPrinter, 0);
    }

    // The same page as SVG in millimetres: the shapes' own polygons, the gradients and frames as SVG draws
    // them, the text in the same face.
    std::string Svg()
    {
        std::ostringstream svg;
        svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kPage << "mm\" height=\"" << kPage
            << "mm\" viewBox=\"0 0 " << kPage << ' ' << kPage << "\">\n";
        svg << "<rect width=\"" << kPage << "\" height=\"" << kPage << "\" fill=\"#ffffff\"/>\n";
        const auto hex = [](uint32_t rgb) {
            char text[8];
            std::snprintf(text, sizeof text, "#%06x", rgb & 0xFFFFFF);
            return std::string(text);
        };
        for (int i = 0; i < Page().ShapeCount(); ++i) {
            TdtpShape* shape = Page().GetShape(i);
            svg << "<g transform=\"translate(" << shape->DocLeft() << ' ' << shape->DocTop() << ") rotate("
                << -shape->DocAngle() << ")\">\n";
            if (auto* text = dynamic_cast<TdtpTextShape*>(shape)) {
                svg << "<text x=\"0\" y=\"" << text->DocHeight() * 0.8
                    << "\" font-family=\"Liberation Sans\" "
                    << "font-size=\"" << text->DocHeight() * 0.87
                    << "\" fill=\"#1e1e8c\">Sigil</text>\n</g>\n";
                continue;
            }
            auto* polygon = dynamic_cast<TdtpPolygonShape*>(shape);
            polygon->BuildPoints();
            std::string fill;
            if (auto* gradient = dynamic_cast<TdtpGradientEffect*>(
                    polygon->EffectCount() > 0 ? polygon->GetEffect(0) : nullptr)) {
                svg << "<linearGradient id=\"g" << i << "\"><stop offset=\"0\" stop-color=\""
                    << hex(gradient->Color1()) << "\"/><stop offset=\"1\" stop-color=\""
                    << hex(gradient->Color2()) << "\"/></linearGradient>\n";
                fill = "url(#g" + std::to_string(i) + ")";
            } else {
                fill = hex(Color32(polygon->FillColor()));
            }
            svg << "<path fill=\"" << fill << "\" stroke=\"#000000\" stroke-width=\""
                << polygon->OutlineWidth() << "\" d=\"";
            for (const auto& contour : polygon->Contours()) {
                for (size_t k = 0; k < contour.size(); ++k)
                    svg << (k == 0 ? 'M' : 'L') << contour[k].X << ' ' << contour[k].Y << ' ';
                if (!contour.empty()) svg << "Z ";
            }
            svg << "\"/>\n";
            for (int e = 0; e < polygon->EffectCount(); ++e)
                if (auto* frame = dynamic_cast<TdtpFrameEffect*>(polygon->GetEffect(e))) {
                    const float out = frame->FrameSpacing() + frame->FrameWidth() / 2;
                    svg << "<rect x=\"" << -out << "\" y=\"" << -out << "\" width=\""
                        << polygon->DocWidth() + 2 * out << "\" height=\"" << polygon->DocHeight() + 2 * out
                        << "\" fill=\"none\" stroke=\"#141478\" stroke-width=\"" << frame->FrameWidth()
                        << "\"/>\n";
                }
            svg << "</g>\n";
        }
        svg << "</svg>\n";
        return svg.str();
    }
};

TPageScene& Scene()
{
    static TPageScene scene;
    return scene;
}

struct TRsvg {
    RsvgHandle* Handle = nullptr;
    TRsvg()
    {
        GError* error = nullptr;
        Handle = rsvg_handle_new_from_file(kSvgFile, &error);
        if (!Handle) {
            std::fprintf(stderr, "librsvg cannot read %s: %s\n", kSvgFile, error ? error->message : "?");
            std::exit(1);
        }
    }
    ~TRsvg() { g_object_unref(Handle); }

    cairo_surface_t* Render(int side) const
    {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
        cairo_t* cr = cairo_create(surface);
        const RsvgRectangle viewport{0, 0, static_cast<double>(side), static_cast<double>(side)};
        rsvg_handle_render_document(Handle, cr, &viewport, nullptr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        return surface;
    }
};

const TRsvg& Rsvg()
{
    static TRsvg rsvg;
    return rsvg;
}

// As the export writes a PNG (the format's own level).
void SavePng(const std::string& file, TBitmap32& bitmap)
{
    TdtpImageFiler::FindSaveFormat(".png")->Create()->SaveToFile(file, bitmap);
}

std::string TempFile(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

// The mean absolute difference per channel of two opaque renders; both are written out for the eye.
double MeanDifference(const TBitmap32& ours, cairo_surface_t* theirs, int side)
{
    const unsigned char* data = cairo_image_surface_get_data(theirs);
    const int stride = cairo_image_surface_get_stride(theirs);
    double total = 0;
    for (int y = 0; y < side; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < side; ++x)
            for (int shift = 0; shift < 24; shift += 8)
                total += std::abs(static_cast<int>((ours.Pixel(x, y) >> shift) & 0xFF) -
                                  static_cast<int>((row[x] >> shift) & 0xFF));
    }
    return total / (3.0 * side * side);
}

void BM_PageOurs(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto bitmap = Scene().Render(side);
        benchmark::DoNotOptimize(bitmap->Bits());
    }
    auto bitmap = Scene().Render(side);
    cairo_surface_t* theirs = Rsvg().Render(side);
    state.counters["mean_diff"] = MeanDifference(*bitmap, theirs, side);
    SavePng(TempFile("sc-page-" + std::to_string(side) + "-ours.png"), *bitmap);
    cairo_surface_write_to_png(theirs, TempFile("sc-page-" + std::to_string(side) + "-rsvg.png").c_str());
    cairo_surface_destroy(theirs);
}
BENCHMARK(BM_PageOurs)
    ->Arg(1000)
    ->Arg(1500)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly();

void BM_PageRsvg(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    for (auto _ : state) {
        cairo_surface_t* surface = Rsvg().Render(side);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        cairo_surface_destroy(surface);
    }
}
BENCHMARK(BM_PageRsvg)
    ->Arg(1000)
    ->Arg(1500)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly();

// A page of soft shadows, glows and gradients (tests/ShadowPageScene.h) over the same 127 mm, at 1500 x 1500:
// its rows are shading, where the page of 20 shapes is mostly flat artwork.
std::unique_ptr<TBitmap32> RenderShadowPage()
{
    return shadowpage::RenderPage(127, 127, 64, 8, 127.0f / 8, 1500.0f / 127);
}

// The pixels the PNG writers get: the page's (argument 0) or the soft-shadow page's (argument 1).
const TBitmap32& PngPixels(int64_t which)
{
    static const std::unique_ptr<TBitmap32> page = Scene().Render(1500);
    static const std::unique_ptr<TBitmap32> shadows = RenderShadowPage();
    return which == 0 ? *page : *shadows;
}

void BM_PngOurs(benchmark::State& state)
{
    const std::string file = TempFile("sc-bench-page-" + std::to_string(state.range(0)) + ".png");
    for (auto _ : state) {
        SavePng(file, const_cast<TBitmap32&>(PngPixels(state.range(0))));
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
}
// The fastest repetition besides the median: on a shared machine it is the one least disturbed.
double Fastest(const std::vector<double>& times)
{
    return *std::min_element(times.begin(), times.end());
}

BENCHMARK(BM_PngOurs)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly();

void BM_PngCairo(benchmark::State& state)
{
    const TBitmap32& pixels = PngPixels(state.range(0));
    // cairo keeps premultiplied pixels; the page is opaque, so they are the same numbers.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<TColor32*>(pixels.Bits())), CAIRO_FORMAT_ARGB32,
        pixels.Width(), pixels.Height(), pixels.Width() * 4);
    const std::string file = TempFile("sc-bench-page-" + std::to_string(state.range(0)) + "-cairo.png");
    for (auto _ : state) cairo_surface_write_to_png(surface, file.c_str());
    cairo_surface_destroy(surface);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
}
BENCHMARK(BM_PngCairo)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly();

// libpng at zlib's level 9 with its default adaptive filters, rows handed over as they lie in the bitmap
// (B G R A in memory): libpng swaps them to R G B and drops the fourth byte of every opaque pixel itself.
void WriteLibpng9(const TBitmap32& pixels, const std::string& file)
{
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, out);
        png_set_compression_level(png, 9);
        png_set_IHDR(png, info, pixels.Width(), pixels.Height(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
        for (int y = 0; y < pixels.Height(); ++y)
            png_write_row(png, reinterpret_cast<png_const_bytep>(pixels.Bits() +
                                                                 static_cast<size_t>(y) * pixels.Width()));
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
}

void BM_PngLibpng9(benchmark::State& state)
{
    const TBitmap32& pixels = PngPixels(state.range(0));
    const std::string file = TempFile("sc-bench-page-" + std::to_string(state.range(0)) + "-libpng9.png");
    for (auto _ : state) WriteLibpng9(pixels, file);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
}
BENCHMARK(BM_PngLibpng9)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--write-svg") == 0) {
        std::ofstream(kSvgFile) << Scene().Svg();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
