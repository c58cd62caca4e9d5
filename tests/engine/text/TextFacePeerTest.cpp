// The plain text layer against FreeType's own measuring and rendering of the same font (python3-freetype).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/GlyphOutlines.h"
#include "platform/TextFace.h"
#include "tests/platform/PeerScript.h"

namespace {

// Points glyph lookup at the fixtures' fonts.conf for the whole suite and clears that setting
// after the suite, so Find resolves face names against the fixture fonts.
class TextFacePeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SetGlyphFontConfigFile(SC_FIXTURES "/fonts/fonts.conf"); }
    static void TearDownTestSuite() { SetGlyphFontConfigFile(""); }
};

// The peer script's reply: one advance per character in order, and a Width by Height coverage grid
// stored row by row, one byte per pixel.
struct TPeerText {
    std::vector<double> Advances;
    int Width = 0, Height = 0;
    std::vector<uint8_t> Coverage;
};

// Builds the JSON job for the peer: the face's file, its em size in pixels at this height, each
// UTF-16 unit as an integer, each glyph's pen x, the baseline and the bitmap size. The advance
// test sends no pens and a zero-sized bitmap.
std::string Job(const TTextFace& face, int height, const std::u16string& text, const std::vector<int>& pens,
                int baseline, int width, int bitmapHeight)
{
    std::ostringstream job;
    // 17 significant digits, so a double such as the em size is written without losing digits.
    job.precision(17);
    job << "{\"file\": \"" << face.FileName() << "\", \"em\": " << face.EmPixels(height) << ", \"chars\": [";
    // Units are sent one by one, so a surrogate pair would arrive as two codes; both texts here
    // stay in the BMP, which keeps one advance per unit.
    for (size_t i = 0; i < text.size(); ++i) job << (i ? ", " : "") << static_cast<int>(text[i]);
    job << "], \"pens\": [";
    for (size_t i = 0; i < pens.size(); ++i) job << (i ? ", " : "") << pens[i];
    job << "], \"baseline\": " << baseline << ", \"width\": " << width << ", \"height\": " << bitmapHeight
        << "}";
    return job.str();
}

// Returns nullopt when the script could not be run. Otherwise it reads "advance <code> <value>"
// lines and a "bitmap <w> <h>" header that sizes the coverage, then rows of two hex digits per
// pixel. Lines of any other length and rows past the height are ignored, so a short reply leaves
// zeros.
std::optional<TPeerText> RunPeer(const std::string& job)
{
    const auto output = peers::Run("text_freetype.py", job);
    if (!output) return std::nullopt;
    TPeerText peer;
    std::istringstream lines(*output);
    std::string line;
    int row = 0;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "advance") {
            int code = 0;
            double advance = 0;
            in >> code >> advance;
            peer.Advances.push_back(advance);
        } else if (kind == "bitmap") {
            in >> peer.Width >> peer.Height;
            peer.Coverage.assign(static_cast<size_t>(peer.Width) * peer.Height, 0);
        } else if (row < peer.Height && static_cast<int>(line.size()) == 2 * peer.Width) {
            for (int x = 0; x < peer.Width; ++x)
                peer.Coverage[static_cast<size_t>(row) * peer.Width + x] =
                    static_cast<uint8_t>(std::strtol(line.substr(2 * x, 2).c_str(), nullptr, 16));
            ++row;
        }
    }
    return peer;
}

TEST_F(TextFacePeerTest, ExtentsAddUpFreeTypesAdvancesRoundedToPixels)
{
    TTextFace* face = TTextFace::Find("Arial", false, false);
    ASSERT_NE(face, nullptr);
    const std::u16string text = u"Sigilcraft: AVWAY 0123 éßΩ &.,;";
    for (const int height : {13, 47, 118, 301}) {
        const auto peer = RunPeer(Job(*face, height, text, {}, 0, 0, 0));
        if (!peer) GTEST_SKIP() << "python3-freetype is not installed";
        ASSERT_EQ(peer->Advances.size(), text.size());
        std::vector<int> advances;
        face->Advances(text, height, advances);
        int sum = 0, exact = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            // Advances are kept at a thousandth of the em; only a value within a hair of a half pixel may
            // round the other way.
            const double expected = peer->Advances[i];
            // The bound grows with the height; at 301 it is 0.5 + 0.18 = 0.68 pixels.
            EXPECT_LE(std::fabs(advances[i] - expected), 0.5 + height * 0.0006) << height << " " << i;
            if (advances[i] == static_cast<int>(std::lround(expected))) ++exact;
            sum += advances[i];
        }
        // All but one advance must equal FreeType's value rounded to the nearest pixel.
        EXPECT_GE(exact, static_cast<int>(text.size()) - 1) << height;
        // The width is the sum of the rounded per-glyph advances rather than a rounded total, and
        // the height is the requested height.
        EXPECT_EQ(face->TextExtent(text, height).cx, sum);
        EXPECT_EQ(face->TextExtent(text, height).cy, height);
    }
    // An empty text is expected to measure exactly as a single W does.
    EXPECT_EQ(face->TextExtent(u"", 50), face->TextExtent(u"W", 50));
}

TEST_F(TextFacePeerTest, APaintedSpanMatchesFreeTypeRenderingTheSameGlyphsUnhinted)
{
    TTextFace* face = TTextFace::Find("Arial", false, false);
    ASSERT_NE(face, nullptr);
    const std::u16string text = u"Rag&Wq@ß";
    const int height = 64;
    std::vector<int> advances;
    face->Advances(text, height, advances);
    const int x0 = 4, y0 = 3;
    std::vector<int> pens;
    int pen = x0;
    // Pens are the running sum of our own rounded advances, so both sides place each glyph at the
    // same whole pixel.
    for (const int a : advances) {
        pens.push_back(pen);
        pen += a;
    }
    const int width = pen + 8, bitmapHeight = height + 8;
    // The peer takes a baseline, while DrawText takes the cell's top; the top y0 plus Ascent at
    // this height gives the same baseline.
    const auto peer = RunPeer(Job(*face, height, text, pens, y0 + face->Ascent(height), width, bitmapHeight));
    if (!peer) GTEST_SKIP() << "python3-freetype is not installed";
    ASSERT_EQ(peer->Width, width);

    TBitmap32 ours(width, bitmapHeight);
    face->DrawText(ours, ours.BoundsRect(), x0, y0, text, height, {}, 0xFFFFFFFF);
    // Both fill the exact area under unhinted outlines; they differ only in how finely curves are cut and
    // how coverage is quantised. Tolerance: no pixel off by more than 48 levels (of 255), and on average
    // less than two levels over the inked area.
    int64_t total = 0;
    int worst = 0, inked = 0;
    for (int y = 0; y < bitmapHeight; ++y)
        for (int x = 0; x < width; ++x) {
            // Drawn in 0xFFFFFFFF, so our alpha carries the coverage to compare with the peer's
            // byte.
            const int a = AlphaComponent(ours.Pixel(x, y));
            const int b = peer->Coverage[static_cast<size_t>(y) * width + x];
            // Pixels empty on both sides are skipped, so the average is taken over the inked area
            // and not thinned out by background.
            if (a == 0 && b == 0) continue;
            ++inked;
            total += std::abs(a - b);
            worst = std::max(worst, std::abs(a - b));
        }
    ASSERT_GT(inked, 1000);
    EXPECT_LE(worst, 48);
    EXPECT_LT(static_cast<double>(total) / inked, 2.0);
}

}  // namespace
