#pragma once
// Pixel comparison of our drawing with a cairo peer's raw premultiplied RGBA, within the bounds the polygon
// presets meet against cairo.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/shapes/dtpPolygonShape.h"
#include "platform/Bitmap32.h"
#include "tests/platform/PeerScript.h"

namespace linepeer {

inline void Premultiplied(TColor32 c, uint8_t out[4])
{
    const unsigned a = AlphaComponent(c);
    out[0] = static_cast<uint8_t>((RedComponent(c) * a + 127) / 255);
    out[1] = static_cast<uint8_t>((GreenComponent(c) * a + 127) / 255);
    out[2] = static_cast<uint8_t>((BlueComponent(c) * a + 127) / 255);
    out[3] = static_cast<uint8_t>(a);
}

// Runs the peer script on the job (whose "output" must be outputPath) and reads its pixels; nothing when
// the peer cannot run.
inline std::optional<std::vector<uint8_t>> RunPeer(const std::string& script, const std::string& job,
                                                   const std::filesystem::path& outputPath)
{
    if (!peers::Run(script, job)) return std::nullopt;
    std::ifstream file(outputPath, std::ios::binary);
    std::vector<uint8_t> pixels{std::istreambuf_iterator<char>(file), {}};
    std::filesystem::remove(outputPath);
    return pixels;
}

inline std::filesystem::path OutputPath(const std::string& name)
{
    return std::filesystem::temp_directory_path() /
           ("sc_" + name + "_" + std::to_string(::getpid()) + ".raw");
}

// Our rasteriser resolves a pixel in 8 x 8 samples, so a slanted edge pixel may be a sixteenth of full
// coverage (16 levels) from cairo's exact area; the polygon presets, big against their edges, bound the
// pixels off by more than 8 levels by their inked area, thin lines by their edge pixels (those cairo covers
// in part). Pixels within maskRadius of a masked point are left out.
inline void ExpectClose(const TBitmap32& ours, const std::vector<uint8_t>& theirs, const std::string& what,
                        const std::vector<TFloatPoint>& masked = {}, double maskRadius = 0)
{
    const int width = ours.Width(), height = ours.Height();
    ASSERT_EQ(theirs.size(), static_cast<size_t>(width) * height * 4) << what;
    if (const char* dump = std::getenv("SC_DUMP_LINES")) {
        std::ofstream mine(std::string(dump) + "/" + what + ".ours", std::ios::binary);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t p[4];
                Premultiplied(ours.Pixel(x, y), p);
                mine.write(reinterpret_cast<const char*>(p), 4);
            }
        std::ofstream(std::string(dump) + "/" + what + ".cairo", std::ios::binary)
            .write(reinterpret_cast<const char*>(theirs.data()), static_cast<std::streamsize>(theirs.size()));
    }
    const auto isMasked = [&](int x, int y) {
        for (const TFloatPoint m : masked)
            if (std::hypot(x + 0.5 - m.X, y + 0.5 - m.Y) <= maskRadius) return true;
        return false;
    };
    int worst = 0;
    int64_t off = 0, total = 0, inked = 0, edge = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (isMasked(x, y)) continue;
            uint8_t p[4];
            Premultiplied(ours.Pixel(x, y), p);
            const uint8_t* q = &theirs[(static_cast<size_t>(y) * width + x) * 4];
            for (int k = 0; k < 4; ++k) {
                const int d = std::abs(p[k] - q[k]);
                worst = std::max(worst, d);
                total += d;
                if (d > 8) ++off;
            }
            if (q[3] != 0) ++inked;
            if (q[3] != 0 && q[3] != 255) ++edge;
        }
    ASSERT_GT(inked, 200) << what << ": the reference drew almost nothing";
    EXPECT_LE(off, edge / 2) << what << ": channels more than 8 levels off";
    EXPECT_LE(worst, 24) << what;
    EXPECT_LT(static_cast<double>(total) / (4.0 * width * height), 0.5) << what;
}

// Contours through the matrix as JSON lists of pixel points.
inline std::string ContoursJson(const ArrayOfArrayOfFPoint& contours, const TAffineMatrix& m)
{
    std::ostringstream out;
    out.precision(17);
    out << "[";
    for (size_t i = 0; i < contours.size(); ++i) {
        out << (i ? ",[" : "[");
        for (size_t j = 0; j < contours[i].size(); ++j) {
            const TFloatPoint p = contours[i][j];
            out << (j ? "," : "") << "[" << m.A * p.X + m.C * p.Y + m.E << "," << m.B * p.X + m.D * p.Y + m.F
                << "]";
        }
        out << "]";
    }
    out << "]";
    return out.str();
}

}  // namespace linepeer
