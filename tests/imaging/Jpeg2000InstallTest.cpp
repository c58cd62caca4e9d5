// An installed Sigilcraft reads JPEG 2000 pictures: `cmake --install` puts the codec library into the
// installed tree, and a program in that tree's program folder finds it from its own place, wherever the tree
// lies.

#include <gtest/gtest.h>

#include <fstream>

#include "PictureTools.h"

using namespace picture_tools;

#if defined(SC_JPEG2000_PROBE)

namespace {

// A grey picture whose green values add up to a known sum; opj_compress writes it losslessly, at one
// resolution, as a picture this small needs.
constexpr int kWidth = 7, kHeight = 5;

uint64_t WriteGreyPicture(const std::filesystem::path& file)
{
    std::ofstream out(file, std::ios::binary);
    out << "P5\n" << kWidth << " " << kHeight << "\n255\n";
    uint64_t sum = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        const auto grey = static_cast<uint8_t>(i * 7);
        out.put(static_cast<char>(grey));
        sum += grey;
    }
    return sum;
}

// What the probe prints when it runs from folder, leaks left unreported (it ends at once).
std::string RunProbeFrom(const std::filesystem::path& folder, const std::filesystem::path& picture)
{
    std::filesystem::create_directories(folder);
    const std::filesystem::path probe = folder / "jpeg2000_probe";
    std::filesystem::copy_file(SC_JPEG2000_PROBE, probe, std::filesystem::copy_options::overwrite_existing);
    return Capture("ASAN_OPTIONS=detect_leaks=0 " + Quote(probe) + " " + Quote(picture) + " 2>&1");
}

}  // namespace

TEST(Jpeg2000Install, AProgramInTheInstalledTreeReadsAJp2Picture)
{
    if (!HaveCommand("opj_compress"))
        GTEST_SKIP() << "opj_compress is missing (scripts/deps.sh installs libopenjp2-tools)";
    TTempFolder folder;
    const uint64_t sum = WriteGreyPicture(folder / "grey.pgm");
    const std::filesystem::path picture = folder / "grey.jp2";
    ASSERT_EQ(RunQuietly("opj_compress -n 1 -i " + Quote(folder / "grey.pgm") + " -o " + Quote(picture)), 0);

    const std::filesystem::path prefix = folder / "prefix";
    ASSERT_EQ(RunQuietly(std::string(SC_CMAKE_COMMAND) + " --install " + Quote(SC_BINARY_DIR) + " --prefix " +
                         Quote(prefix) + " --component jpeg2000"),
              0);
    // The tree moved as a whole still works: nothing in it names the prefix it was installed to.
    const std::filesystem::path moved = folder / "moved";
    std::filesystem::rename(prefix, moved);
    const std::string expected =
        std::to_string(kWidth) + " " + std::to_string(kHeight) + " " + std::to_string(sum) + "\n";
    EXPECT_EQ(RunProbeFrom(moved / "bin", picture), expected);
    // Without the installed library beside or below it, the same program reads no JPEG 2000.
    EXPECT_EQ(RunProbeFrom(folder / "elsewhere" / "bin", picture), "no JPEG 2000 library\n");
}

#endif
