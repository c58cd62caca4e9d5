#pragma once
// Outside tools for the picture format tests: Pillow (through tests/peers/picture_fixtures.py), ImageMagick
// and the command-line tools of the codec libraries, plus a throw-away folder.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Bitmap32.h"

namespace picture_tools {

inline bool HaveCommand(const std::string& name)
{
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The Python that has Pillow: Debian's, ahead of any other python3 on the path.
inline std::string PythonWithPillow()
{
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        const std::string probe = std::string(python) + " -c 'import PIL' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) return python;
    }
    return {};
}

inline int RunQuietly(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// What a command prints on its standard output.
inline std::string Capture(const std::string& command)
{
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    pclose(pipe);
    return text;
}

inline std::string Quote(const std::filesystem::path& path)
{
    return "'" + path.string() + "'";
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The .rgba layout of picture_fixtures.py: width, height, then R, G, B, A bytes.
inline TBitmap32 ReadRgba(const std::filesystem::path& path)
{
    const std::vector<uint8_t> bytes = ReadBytes(path);
    TBitmap32 bitmap;
    if (bytes.size() < 8) return bitmap;
    auto u32 = [&](size_t at) {
        return static_cast<int>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
    };
    const int w = u32(0), h = u32(4);
    if (bytes.size() != 8 + size_t(w) * h * 4) return bitmap;
    bitmap.SetSize(w, h);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        const uint8_t* p = &bytes[8 + 4 * i];
        bitmap.Pixels()[i] = TColor32{p[3]} << 24 | TColor32{p[0]} << 16 | TColor32{p[1]} << 8 | p[2];
    }
    return bitmap;
}

// The largest difference of one channel between two pictures of the same size (alpha too unless told).
inline int MaxDifference(const TBitmap32& a, const TBitmap32& b, bool withAlpha = true)
{
    if (a.Width() != b.Width() || a.Height() != b.Height()) return 256;
    int worst = 0;
    for (size_t i = 0; i < a.Pixels().size(); ++i)
        for (int shift = 0; shift < (withAlpha ? 32 : 24); shift += 8)
            worst = std::max(
                worst, std::abs(int(a.Pixels()[i] >> shift & 0xFF) - int(b.Pixels()[i] >> shift & 0xFF)));
    return worst;
}

// The mean difference per colour channel.
inline double MeanDifference(const TBitmap32& a, const TBitmap32& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.Pixels().size(); ++i)
        for (int shift = 0; shift < 24; shift += 8)
            sum += std::abs(int(a.Pixels()[i] >> shift & 0xFF) - int(b.Pixels()[i] >> shift & 0xFF));
    return sum / (3.0 * std::max<size_t>(a.Pixels().size(), 1));
}

// Gradients in every channel; with alpha, a pattern of alpha values over the whole range.
inline TBitmap32 TestPicture(int w, int h, bool alpha)
{
    TBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const TColor32 a = alpha ? TColor32((x * 7 + y * 11) % 256) : 255;
            b.Pixel(x, y) = a << 24 | TColor32(x * 255 / std::max(w - 1, 1)) << 16 |
                            TColor32(y * 255 / std::max(h - 1, 1)) << 8 | TColor32((x + y) * 97 % 256);
        }
    return b;
}

// Smooth gradients with a ramp of alpha: what lossy and palette coders are made for.
inline TBitmap32 SmoothPicture(int w, int h)
{
    TBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Pixel(x, y) = TColor32(x * 255 / std::max(w - 1, 1)) << 24 |
                            TColor32(x * 255 / std::max(w - 1, 1)) << 16 |
                            TColor32(y * 255 / std::max(h - 1, 1)) << 8 |
                            TColor32((x + y) * 255 / std::max(w + h - 2, 1));
    return b;
}

class TTempFolder {
public:
    TTempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "sc-pictures-XXXXXX").string();
        FPath = mkdtemp(pattern.data());
    }
    ~TTempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return FPath / name; }
    const std::filesystem::path& Path() const { return FPath; }

private:
    std::filesystem::path FPath;
};

}  // namespace picture_tools
