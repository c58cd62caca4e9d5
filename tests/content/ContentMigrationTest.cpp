// Copying content left by an earlier version: the layout it maps to, never replacing anything, nothing read
// or written outside the two trees, and a second run that changes nothing.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QProgressBar>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/ContentMigration.h"
#include "content/ui/unitMigrate.h"
#include "tests/TestHome.h"

namespace fs = std::filesystem;

namespace {

// A clock that moves only while the code waits; every pump can look at the world.
class TTestPump : public TMessagePump {
public:
    // Milliseconds, moved on only by WaitForMessage. A wait of any length returns at once, and the
    // total waited can be read afterwards.
    int64_t Now = 0;
    int Rounds = 0;
    std::function<void()> OnPump;

    int64_t TickCount() override { return Now; }
    // Counts rounds and calls OnPump, where a test can look at open windows while the migration
    // runs.
    void ProcessMessages() override
    {
        ++Rounds;
        if (OnPump) OnPump();
    }
    // Lets the whole wait pass on the clock and reports that no message came.
    bool WaitForMessage(int64_t ms) override
    {
        Now += ms;
        return false;
    }
    // The migration never sees a shutdown.
    bool Terminating() override { return false; }
};

void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A file that cannot be opened reads as empty.
std::string Read(const fs::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// Runs a Python script from the SC_PEERS folder on the tree and returns its output. The test fails
// if the script exits with non-zero status or prints nothing. Two equal digests show that nothing
// in the tree changed.
std::string TreeDigest(const fs::path& root)
{
    const std::string command = "/usr/bin/python3 '" SC_PEERS "/tree_digest.py' '" + root.string() + "'";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        // Reads until fread returns 0, at the end of the output or on an error.
        while (const size_t got = fread(buffer.data(), 1, buffer.size(), pipe))
            output.append(buffer.data(), got);
        EXPECT_EQ(pclose(pipe), 0);
    }
    EXPECT_FALSE(output.empty());
    return output;
}

// Each test gets a fresh home with the earlier program folder and the content folder side by side
// in it; neither exists until a test writes into it.
class ContentMigration : public ::testing::Test {
protected:
    TMigrationResult Migrate(const TMigrationProgress& progress = {})
    {
        return MigratePreviousContent(FProgram.string(), FContent.string(), progress, FPump);
    }

    TTestHome FHome;
    fs::path FProgram = FHome.Root() / "program";
    fs::path FContent = FHome.Root() / "content";
    TTestPump FPump;
};

TEST_F(ContentMigration, HasPreviousContentOnlyWhenACategoryFolderIsMissing)
{
    struct TCase {
        std::vector<std::string> Old, Present;
        bool Expected;
    };
    const TCase cases[] = {
        {{}, {}, false},
        {{"Templates/Logos"}, {}, true},
        {{"Objects/Stars"}, {}, true},
        {{"Templates/Logos", "Objects/Stars"}, {"Templates/Logos", "Objects/Stars"}, false},
        {{"Templates/Logos", "Objects/Stars"}, {"Templates/Logos"}, true},
        {{"Templates/Logos", "Objects/Stars"}, {"Objects/Stars"}, true},
        // The categories of the content folder are looked for under their own kind only.
        {{"Objects/Stars"}, {"Templates/Stars"}, true},
    };
    // Both trees are removed first, so the cases do not build on one another.
    for (const TCase& c : cases) {
        fs::remove_all(FProgram);
        fs::remove_all(FContent);
        for (const std::string& folder : c.Old) Write(FProgram / folder / "Star.png", "old");
        for (const std::string& folder : c.Present) fs::create_directories(FContent / folder);
        EXPECT_EQ(HasPreviousContent(FProgram.string(), FContent.string()), c.Expected)
            << ::testing::PrintToString(c.Old) << " / " << ::testing::PrintToString(c.Present);
    }
    // Every category present: files missing inside them do not count.
    fs::create_directories(FContent / "Objects/Stars");
    // The last case left an old Objects/Stars and a present Templates/Stars. With Objects/Stars
    // now made, the new old category Templates/Stars is already present too, so the extra file
    // changes nothing.
    Write(FProgram / "Templates/Stars/Extra.mkt", "more");
    EXPECT_FALSE(HasPreviousContent(FProgram.string(), FContent.string()));
}

TEST_F(ContentMigration, MapsEachFileIntoTheContentLayout)
{
    for (const char* name : {"Star.mkt", "Star.png", "TB_Star.png", "notes.txt"})
        Write(FProgram / "Templates/Logos" / name, name);
    for (const char* name : {"Star.png", "TB_Star.png", "MOON.PNG", "TB_Moon.Png", "readme.txt"})
        Write(FProgram / "Objects/Shapes" / name, name);

    const TMigrationResult result = Migrate();
    EXPECT_TRUE(result.Failed.empty());
    EXPECT_TRUE(result.Skipped.empty());
    // Templates keep .mkt files as items and send every .png, TB_ or not, to thumbnails. Objects
    // keep .png files as items unless named TB_, which go to thumbnails. Extensions match in any
    // case. The .txt files are neither copied nor listed as skipped.
    EXPECT_EQ(Sorted(result.Copied),
              Sorted({"Templates/Logos/Star.mkt", "Thumbnails/Templates/Logos/Star.png",
                      "Thumbnails/Templates/Logos/TB_Star.png", "Objects/Shapes/Star.png",
                      "Objects/Shapes/MOON.PNG", "Thumbnails/Objects/Shapes/TB_Star.png",
                      "Thumbnails/Objects/Shapes/TB_Moon.Png"}));
    EXPECT_EQ(Read(FContent / "Thumbnails/Objects/Shapes/TB_Star.png"), "TB_Star.png");
    EXPECT_EQ(Read(FContent / "Objects/Shapes/MOON.PNG"), "MOON.PNG");
    // The earlier copies stay where they were.
    EXPECT_TRUE(fs::exists(FProgram / "Objects/Shapes/Star.png"));
    // Once every category exists in the content folder, nothing is left to migrate.
    EXPECT_FALSE(HasPreviousContent(FProgram.string(), FContent.string()));
}

TEST_F(ContentMigration, ASecondRunChangesNothingAndKeepsWhatTheUserChanged)
{
    Write(FProgram / "Templates/Logos/Star.mkt", "template");
    Write(FProgram / "Objects/Shapes/Star.png", "object");
    // Its name only starts like Star.png's in another case, so it does not count as taken.
    Write(FContent / "Objects/Shapes/star.PNG.keep", "unrelated");
    // Taken in another letter case: kept, whatever its age.
    Write(FContent / "Templates/Logos/STAR.MKT", "mine");
    const TMigrationResult first = Migrate();
    EXPECT_EQ(first.Kept, std::vector<std::string>{"Templates/Logos/Star.mkt"});
    EXPECT_EQ(Read(FContent / "Templates/Logos/STAR.MKT"), "mine");
    EXPECT_FALSE(fs::exists(FContent / "Templates/Logos/Star.mkt"));

    Write(FContent / "Objects/Shapes/Star.png", "changed by the user");
    const std::string before = TreeDigest(FContent);
    const TMigrationResult second = Migrate();
    EXPECT_TRUE(second.Copied.empty());
    // Star.mkt is kept again because of STAR.MKT. Star.png, copied on the first run, is now kept
    // as the user's version.
    EXPECT_EQ(second.Kept.size(), 2u);
    EXPECT_EQ(TreeDigest(FContent), before);
}

TEST_F(ContentMigration, LinksAndSpecialFilesLeadNowhere)
{
    const fs::path outside = FHome.Root() / "outside";
    Write(outside / "secret.png", "secret");
    Write(outside / "victim.png", "victim");
    Write(outside / "Category/inner.png", "inner");
    Write(FProgram / "Objects/Shapes/Star.png", "star");
    Write(FProgram / "Objects/Shapes/Moon.png", "moon");
    fs::create_symlink(outside / "secret.png", FProgram / "Objects/Shapes/Secret.png");
    fs::create_directory_symlink(outside / "Category", FProgram / "Objects/Linked");
    ASSERT_EQ(mkfifo((FProgram / "Objects/Shapes/Pipe.png").c_str(), 0644), 0);
    // A target name that is a link to a file outside: never written through.
    fs::create_directories(FContent / "Objects/Shapes");
    fs::create_symlink(outside / "victim.png", FContent / "Objects/Shapes/Star.png");
    // A target category that is a link: nothing is written into it.
    Write(FProgram / "Templates/Logos/Logo.mkt", "logo");
    fs::create_directories(FContent / "Templates");
    fs::create_directory_symlink(outside, FContent / "Templates/Logos");

    // The digest of the tree outside is taken before the run and compared after it, to show
    // nothing outside was read into or written.
    const std::string outsideBefore = TreeDigest(outside);
    const TMigrationResult result = Migrate();
    EXPECT_EQ(TreeDigest(outside), outsideBefore);
    // Moon.png is the only plain file that got copied. Star.png is kept because its target name is
    // a link. The two links and the pipe in the program folder are skipped. Logo.mkt fails because
    // its target category is a link.
    EXPECT_EQ(result.Copied, std::vector<std::string>{"Objects/Shapes/Moon.png"});
    EXPECT_EQ(result.Kept, std::vector<std::string>{"Objects/Shapes/Star.png"});
    EXPECT_EQ(Sorted(result.Skipped),
              Sorted({"Objects/Linked", "Objects/Shapes/Secret.png", "Objects/Shapes/Pipe.png"}));
    EXPECT_EQ(result.Failed, std::vector<std::string>{"Templates/Logos/Logo.mkt"});
    EXPECT_FALSE(fs::exists(FContent / "Objects/Linked"));
    EXPECT_FALSE(fs::exists(FContent / "Objects/Shapes/Secret.png"));
}

TEST_F(ContentMigration, AReadOnlyTargetFailsQuietlyAndLeavesNoTemporaryFile)
{
    Write(FProgram / "Objects/Shapes/Star.png", "star");
    fs::create_directories(FContent / "Objects/Shapes");
    chmod((FContent / "Objects/Shapes").c_str(), 0555);
    // The result is checked inside check. As root, check runs in a child process, and only its
    // exit status comes back.
    const int status = RunUnprivileged([&] {
        const TMigrationResult result = Migrate();
        return result.Copied.empty() && result.Failed == std::vector<std::string>{"Objects/Shapes/Star.png"}
                   ? 0
                   : 1;
    });
    EXPECT_EQ(status, 0);
    // No temporary file of the migration is left anywhere in the content tree.
    for (const auto& entry : fs::recursive_directory_iterator(FContent))
        EXPECT_EQ(entry.path().filename().string().find(".sigilcraft-migrate"), std::string::npos)
            << entry.path();
}

TEST_F(ContentMigration, ReportsProgressInOrder)
{
    Write(FProgram / "Templates/A/One.mkt", "1");
    Write(FProgram / "Templates/A/Two.mkt", "2");
    Write(FProgram / "Objects/B/Star.png", "s");
    std::vector<std::string> events;
    TMigrationProgress progress;
    progress.OnFolderMaximum = [&](int v) { events.push_back("folders of " + std::to_string(v)); };
    progress.OnFolderPosition = [&](int v) { events.push_back("folder " + std::to_string(v)); };
    progress.OnFileMaximum = [&](int v) { events.push_back("files of " + std::to_string(v)); };
    progress.OnFilePosition = [&](int v) { events.push_back("file " + std::to_string(v)); };
    Migrate(progress);
    const std::vector<std::string> expected = {
        "folders of 1", "folder 1", "files of 2", "file 1", "file 2",
        "files of 0",                                                      // *.mkt, then no *.png
        "folders of 1", "folder 1", "files of 1", "file 1", "files of 0",  // Star.png, no TB_*.png
        "folder 1"};  // the folder bar ends at the number of template categories
    EXPECT_EQ(events, expected);
    // The migration waits at least 500 ms in total on the pump's clock, which costs no real time
    // here.
    EXPECT_GE(FPump.Now, 500);
}

TEST_F(ContentMigration, WindowFollowsTheCopyAndClosesAfterAFailure)
{
    // Finds a visible TfrmMigrate among the top-level widgets, or null when none is shown.
    const auto migrationWindow = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = dynamic_cast<TfrmMigrate*>(widget); window && window->isVisible())
                return window;
        return static_cast<TfrmMigrate*>(nullptr);
    };
    Write(FProgram / "Templates/A/One.mkt", "1");
    Write(FProgram / "Templates/B/Two.mkt", "2");
    for (const char* category : {"X", "Y", "Z"}) Write(FProgram / "Objects" / category / "TB_Star.png", "t");
    // Category B cannot be written: its folder name is taken by a file.
    Write(FContent / "Templates/B", "a file");
    struct TSeen {
        int Folder, Folders, File, Files;
    };
    std::vector<TSeen> seen;
    // On each pump, records both bars of the window while it is shown.
    FPump.OnPump = [&] {
        if (TfrmMigrate* window = migrationWindow())
            seen.push_back({window->pbFolders->value(), window->pbFolders->maximum(),
                            window->pbFiles->value(), window->pbFiles->maximum()});
    };
    const TMigrationResult result =
        MigratePreviousContentWithWindow(FProgram.string(), FContent.string(), FPump);
    // Only B's file fails, and the run still goes on to the three object categories.
    EXPECT_EQ(result.Failed, std::vector<std::string>{"Templates/B/Two.mkt"});
    ASSERT_FALSE(seen.empty());
    // What the window shows while it waits at the end: every folder and every file of the last one done.
    EXPECT_EQ(seen.back().Folder, 3);
    EXPECT_EQ(seen.back().Folders, 3);
    EXPECT_EQ(seen.back().File, 1);
    EXPECT_EQ(seen.back().Files, 1);
    // After the call returns, no migration window is visible, even after the failure.
    EXPECT_EQ(migrationWindow(), nullptr);
}

}  // namespace
