/*
 * Checks the folder helpers in a scratch home made by TTestHome. The tests cover ForceFolders
 * building nested folders, trailing-delimiter stripping, special folders taken from environment
 * variables, the program and program-data folders, and folder listings filtered by mask and
 * prefix. Each test that touches the disk works under the root of its own TTestHome. The
 * program-data test runs a copy of this executable as a child process, so that
 * GetProgramDataFolder sees an installed layout from its own location.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/Exceptions.h"
#include "platform/Folders.h"
#include "tests/TestHome.h"

namespace fs = std::filesystem;

namespace {

// Takes the vector by value and sorts that copy, so a listing whose order is not fixed can be
// compared with a sorted expectation.
std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// Creates or truncates the file and writes one byte so that it exists as a regular file. The
// temporary stream closes at the end of the statement.
void Touch(const fs::path& path)
{
    std::ofstream(path) << "x";
}

}  // namespace

TEST(ForceFolders, CreatesEveryMissingLevel)
{
    TTestHome home;
    const std::string root = home.Root().string();
    // A regular file at the root, so that later cases can ask for a folder where a file already
    // stands.
    Touch(home.Root() / "file");
    struct Case {
        std::string path;
        bool result;
        const char* made;  // a folder that exists afterwards, or nullptr
    };
    // An empty path fails. Existing paths such as "/" and the root succeed without making
    // anything. A trailing delimiter is optional. Any path that runs into the regular file fails.
    const Case cases[] = {
        {"", false, nullptr},
        {"/", true, nullptr},
        {"//", true, nullptr},
        {root, true, nullptr},
        {root + "/", true, nullptr},
        {root + "/a/b/c/", true, "a/b/c"},
        {root + "/a/b/c", true, "a/b/c"},
        {root + "/x y/ünï/", true, "x y/ünï"},
        // Bytes that are not UTF-8 make the folder of those bytes.
        {root + "/bad\xFF\xFE/", true, "bad\xFF\xFE"},
        {root + "/file", false, nullptr},
        {root + "/file/below/", false, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ForceFolders(c.path), c.result) << '"' << c.path << '"';
        if (c.made) {
            EXPECT_TRUE(fs::is_directory(home.Root() / c.made)) << c.made;
        }
    }
    // The failed request for file/below left nothing beneath the file.
    EXPECT_FALSE(fs::exists(home.Root() / "file/below"));
    // directory_iterator does not recurse, so b and c under a are not counted, and any extra
    // folder at the root would raise the count.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(home.Root())) ++entries;
    EXPECT_EQ(entries, 4);  // file, a, x y, and the bytes' folder
}

TEST(StripTrailingBackslash, RemovesOneDelimiter)
{
    // One delimiter is removed per call: "/a/b//" keeps one. Input with no trailing delimiter, or
    // empty input, comes back unchanged.
    EXPECT_EQ(StripTrailingBackslash("/a/b/"), "/a/b");
    EXPECT_EQ(StripTrailingBackslash("/a/b//"), "/a/b/");
    EXPECT_EQ(StripTrailingBackslash("/a/b"), "/a/b");
    EXPECT_EQ(StripTrailingBackslash(""), "");
}

TEST(SpecialFolders, FollowTheEnvironment)
{
    TTestHome home;
    // With no XDG_DATA_HOME in effect, the app-data folder is .local/share under the test home
    // root.
    EXPECT_EQ(GetSpecialFolder(kFolderAppData), (home.Root() / ".local/share").string());
    // Content shared by all users lives with the user: no folder is writable by every user.
    EXPECT_EQ(GetSpecialFolder(kFolderCommonAppData), GetSpecialFolder(kFolderAppData));
    // The trailing slash given here does not appear in the expected result.
    home.Set("XDG_DATA_HOME", (home.Root() / "data/").string());
    EXPECT_EQ(GetSpecialFolder(kFolderAppData), (home.Root() / "data").string());
    EXPECT_FALSE(GetSpecialFolder(kFolderDesktop).empty());
    // Folder id 5 must throw an Exception carrying this message. Reaching ADD_FAILURE means
    // nothing was thrown.
    try {
        GetSpecialFolder(5);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Could not determine path");
    }
}

TEST(SpecialFolders, PersonalFolderFallsBackToHome)
{
    TTestHome home;
    // Without a Documents folder the personal folder is the home root itself. Once Documents
    // exists it is chosen. With HOME pointing at a folder that does not exist, the result is
    // empty.
    EXPECT_EQ(GetPersonalFolder(), home.Root().string());
    fs::create_directory(home.Root() / "Documents");
    EXPECT_EQ(GetPersonalFolder(), (home.Root() / "Documents").string());
    home.Set("HOME", (home.Root() / "gone").string());
    EXPECT_EQ(GetPersonalFolder(), "");
}

TEST(SpecialFolders, ProgramFolderHoldsTheRunningProgram)
{
    // The result ends with PathDelim, so the executable's name, test_platform, can be appended
    // directly.
    const std::string folder = GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), PathDelim);
    EXPECT_TRUE(fs::exists(folder + "test_platform"));
}

// Run by the test below from a copy of this executable placed in a prefix's bin folder.
TEST(SpecialFolders, ProgramDataFolderOfAnInstalledCopy)
{
    // The parent test sets this variable on the child's command line. A standalone run skips
    // instead of comparing against nothing.
    const char* expected = std::getenv("SC_EXPECTED_DATA_FOLDER");
    if (!expected) GTEST_SKIP() << "runs only inside ProgramDataFolderFollowsTheInstallLayout";
    EXPECT_EQ(GetProgramDataFolder(), expected);
}

TEST(SpecialFolders, ProgramDataFolderFollowsTheInstallLayout)
{
    // A build tree keeps the program's files beside the executable.
    EXPECT_EQ(GetProgramDataFolder(), GetProgramFolder());

    TTestHome home;
    const fs::path prefix = home.Root() / "prefix";
    fs::create_directories(prefix / "bin");
    // /proc/self/exe names the running binary. Copying it into prefix/bin gives the install-like
    // layout the child inspects.
    fs::copy_file(fs::read_symlink("/proc/self/exe"), prefix / "bin" / "test_platform");
    // Runs the copy filtered to the one child test and passes the expected folder through the
    // environment, with all output discarded. A nonzero status means the child's comparison did
    // not hold.
    const auto runCopy = [&](const std::string& expected) {
        const std::string command = "SC_EXPECTED_DATA_FOLDER='" + expected + "' '" +
                                    (prefix / "bin" / "test_platform").string() +
                                    "' --gtest_filter=SpecialFolders.ProgramDataFolderOfAnInstalledCopy"
                                    " >/dev/null 2>&1";
        return std::system(command.c_str());
    };
    // Without a share folder the program's own folder stands in; with one, the installed data is found.
    EXPECT_EQ(runCopy((prefix / "bin").string() + "/"), 0);
    fs::create_directories(prefix / "share" / "sigilcraft");
    EXPECT_EQ(runCopy((prefix / "share" / "sigilcraft").string() + "/"), 0);
    // Once a share folder exists, the bin folder must be rejected, so the child really compares
    // rather than passing for any value.
    EXPECT_NE(runCopy((prefix / "bin").string() + "/"), 0);
}

TEST(ListFolderEntries, ListsFoldersFilesOrThumbnails)
{
    TTestHome home;
    // Two folders, one with a dot in its name, and files that differ in prefix case and extension
    // case.
    const fs::path dir = home.Root() / "Objects";
    fs::create_directories(dir / "Animals");
    fs::create_directories(dir / "Shapes.old");
    for (const char* name : {"TB_cat.png", "cat.png", "README", "tb_dog.PNG", "TB_Folder.png.txt"})
        Touch(dir / name);
    // "*.*" also matches names without a dot, as README in the file listing shows.
    const std::string mask = dir.string() + "/*.*";

    using Names = std::vector<std::string>;
    // true lists folders only; false lists files only.
    EXPECT_EQ(Sorted(ListFolderEntries(mask, true, "")), (Names{"Animals", "Shapes.old"}));
    EXPECT_EQ(Sorted(ListFolderEntries(mask, false, "")),
              (Names{"README", "TB_Folder.png.txt", "TB_cat.png", "cat.png", "tb_dog.PNG"}));
    // The prefix keeps TB_cat.png and TB_Folder.png.txt but not tb_dog.PNG, so prefix matching
    // heeds letter case even though the mask does not.
    EXPECT_EQ(Sorted(ListFolderEntries(mask, false, "TB_")), (Names{"TB_Folder.png.txt", "TB_cat.png"}));
    // A prefix that no file has gives the same list as no prefix at all.
    EXPECT_EQ(Sorted(ListFolderEntries(mask, false, "XY")), Sorted(ListFolderEntries(mask, false, "")));
    // Patterns ignore letter case, as the content folders were named by hand.
    EXPECT_EQ(Sorted(ListFolderEntries(dir.string() + "/*.png", false, "")),
              (Names{"TB_cat.png", "cat.png", "tb_dog.PNG"}));
    // Drops only names with the exact "TB_" prefix; tb_dog.PNG stays.
    EXPECT_EQ(Sorted(ListFilesExceptThumbnails(mask)), (Names{"README", "cat.png", "tb_dog.PNG"}));
    // A folder that does not exist gives an empty list rather than an exception.
    EXPECT_TRUE(ListFolderEntries((home.Root() / "missing/*.*").string(), true, "").empty());
}
