// The program's own command line: --version answers without starting the window.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

TEST(ProgramArguments, VersionPrintsTheVersionAndExits)
{
    const std::filesystem::path program = std::filesystem::path(SC_BINARY_DIR) / "app" / "sigilcraft";
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    // No display at all: the answer must come before any window would need one.
    FILE* pipe = popen(
        ("env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb '" + program.string() + "' --version 2>&1")
            .c_str(),
        "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    EXPECT_EQ(pclose(pipe), 0) << output;
    EXPECT_EQ(output, "Sigilcraft 0.1\n");
}
