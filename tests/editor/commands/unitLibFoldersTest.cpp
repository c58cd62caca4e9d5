/*
 * Checks folder setup and stored locations inside a throwaway home from TTestHome.
 * CreateDataFolders makes the data, content and projects folders, a second run touches nothing,
 * and a data home that cannot be made is skipped without throwing. The save, open and export
 * locations round-trip through the settings store and are trimmed when loaded. Snapshot compares
 * whole trees by kind and modification time, and ClearLocations empties the three globals so that
 * a load shows only what the store holds.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "editor/frame/unitLib.h"
#include "tests/TestHome.h"

namespace fs = std::filesystem;

namespace {

// Every entry below root with its kind and modification time, to show that nothing changed.
std::map<std::string, std::pair<bool, fs::file_time_type>> Snapshot(const fs::path& root)
{
    // A map keyed by path, so two snapshots compare equal whatever order the directory walk takes.
    std::map<std::string, std::pair<bool, fs::file_time_type>> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        entries[entry.path().string()] = {entry.is_directory(), entry.last_write_time()};
    return entries;
}

void ClearLocations()
{
    // These globals outlive each test, so they are emptied before a load that must start from
    // nothing.
    SaveLocation.clear();
    OpenLocation.clear();
    ExportLocation.clear();
}

}  // namespace

TEST(CreateDataFolders, MakesTheUserAndContentFoldersOnce)
{
    TTestHome home;
    fs::create_directory(home.Root() / "Documents");
    CreateDataFolders();

    const fs::path product = home.Root() / ".local/share/Brightvane/Sigilcraft";
    // The data and content folders are the same path, each ending in a slash.
    EXPECT_EQ(UserDataFolder, product.string() + "/");
    EXPECT_EQ(ContentFolder, product.string() + "/");
    EXPECT_TRUE(fs::is_directory(product / "Imported Images"));
    EXPECT_TRUE(fs::is_directory(product / "Textures"));
    EXPECT_TRUE(fs::is_directory(home.Root() / "Documents/My Sigilcraft Projects"));
    EXPECT_EQ(PersonalProjectsFolder(), (home.Root() / "Documents/My Sigilcraft Projects").string());
    EXPECT_TRUE(fs::exists(ProgramFolder + "test_editor"));

    std::ofstream(product / "Textures/wood.png") << "x";
    // A file is added before the second run. An equal snapshot then shows that no folder was made
    // again and no entry was rewritten.
    const auto before = Snapshot(home.Root());
    CreateDataFolders();
    EXPECT_EQ(Snapshot(home.Root()), before);
    EXPECT_EQ(UserDataFolder, product.string() + "/");
}

TEST(CreateDataFolders, PutsProjectsInTheHomeFolderWithoutADocumentsFolder)
{
    TTestHome home;
    CreateDataFolders();
    EXPECT_TRUE(fs::is_directory(home.Root() / "My Sigilcraft Projects"));
    EXPECT_FALSE(fs::exists(home.Root() / "Documents"));
    EXPECT_EQ(PersonalProjectsFolder(), (home.Root() / "My Sigilcraft Projects").string());
}

TEST(CreateDataFolders, MakesAMissingDataFolderAndSkipsOneThatCannotBeMade)
{
    TTestHome home;
    home.Set("XDG_DATA_HOME", (home.Root() / "deep/data/home").string());
    CreateDataFolders();
    EXPECT_TRUE(fs::is_directory(home.Root() / "deep/data/home/Brightvane/Sigilcraft/Textures"));

    // A plain file now stands where the data home should be. Setup must not throw, must still name
    // a folder below it, and must leave the file in place.
    std::ofstream(home.Root() / "blocked") << "a file where a folder should be";
    home.Set("XDG_DATA_HOME", (home.Root() / "blocked").string());
    EXPECT_NO_THROW(CreateDataFolders());
    EXPECT_EQ(UserDataFolder, (home.Root() / "blocked/Brightvane/Sigilcraft/").string());
    EXPECT_TRUE(fs::is_regular_file(home.Root() / "blocked"));
}

TEST(Locations, AreStoredUnderTheProjectKeyAndReadBackTrimmed)
{
    TTestHome home;
    ClearLocations();
    LoadLocations();
    EXPECT_EQ(SaveLocation, "");

    SaveSaveLocation("/home/ana/Saved");
    // Stored exactly as given, including the spaces and tab; only loading trims them, as the raw
    // reads below show.
    SaveOpenLocation("  /home/ana/Opened \t");
    SaveExportLocation("/home/ana/Éxported, 2024");
    LoadLocations();
    EXPECT_EQ(SaveLocation, "/home/ana/Saved");
    EXPECT_EQ(OpenLocation, "/home/ana/Opened");
    EXPECT_EQ(ExportLocation, "/home/ana/Éxported, 2024");

    const TSettingsStore store;
    EXPECT_EQ(store.ReadString(ProjectKey, "Save Location"), "/home/ana/Saved");
    EXPECT_EQ(store.ReadString(ProjectKey, "Open Location"), "  /home/ana/Opened \t");
    EXPECT_EQ(store.ReadString(ProjectKey, "Export Location"), "/home/ana/Éxported, 2024");
}

TEST(Locations, AReadOnlySettingsFileChangesNothingAndRaisesNothing)
{
    TTestHome home;
    SaveSaveLocation("/kept/save");
    SaveExportLocation("/kept/export");
    const std::string file = TSettingsStore().FileName();
    ASSERT_TRUE(fs::is_regular_file(file));
    // The file is made read-only and its folder unwritable. RunUnprivileged is needed because root
    // ignores file modes.
    chmod(file.c_str(), 0444);
    chmod(fs::path(file).parent_path().c_str(), 0555);
    chmod((home.Root() / ".config").c_str(), 0755);

    const int failures = RunUnprivileged([] {
        int failed = 0;
        try {
            SaveSaveLocation("/changed");
            SaveOpenLocation("/new");
            SaveExportLocation("/changed");
        } catch (...) {
            // Each failed check sets its own bit: 1 for a throw, 2 or 8 for a changed save or
            // export location, and 4 for a stored open location.
            failed |= 1;
        }
        ClearLocations();
        LoadLocations();
        failed |= SaveLocation != "/kept/save" ? 2 : 0;
        failed |= !OpenLocation.empty() ? 4 : 0;
        failed |= ExportLocation != "/kept/export" ? 8 : 0;

        return failed;
    });
    EXPECT_EQ(failures, 0);
}

TEST(Locations, AnUnreadableSettingsFileLeavesTheLocationsAsTheyWere)
{
    TTestHome home;
    SaveSaveLocation("/stored");
    const std::string file = TSettingsStore().FileName();
    // Mode 0 makes the file unreadable; the load must then leave the preset values untouched
    // rather than clear them.
    chmod(file.c_str(), 0);
    chmod(fs::path(file).parent_path().c_str(), 0755);
    chmod((home.Root() / ".config").c_str(), 0755);

    const int failures = RunUnprivileged([] {
        SaveLocation = "before";
        OpenLocation = "before";
        LoadLocations();
        return SaveLocation == "before" && OpenLocation == "before" ? 0 : 1;
    });
    EXPECT_EQ(failures, 0);
}
