/*
 * Checks the persistent settings store inside a throwaway home folder from TTestHome. It covers
 * where the file lives, that the file appears only on the first write, that values of any text
 * come back exactly, that keys and values can be deleted and bad names are refused, and that a
 * read-only file is left byte for byte unchanged. Several tests read back through a store object
 * other than the one that wrote.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/SettingsStore.h"
#include "tests/TestHome.h"

namespace {

// Reads the whole file as raw bytes so that the read-only test can compare it exactly; a missing
// file gives empty text.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(SettingsStore, LivesInTheConfigFolderOfTheUser)
{
    TTestHome home;
    // Without XDG_CONFIG_HOME the file sits under .config in the home folder, and once the
    // variable is set a new store follows it.
    EXPECT_EQ(TSettingsStore().FileName(), (home.Root() / ".config/Brightvane/Sigilcraft.conf").string());
    home.Set("XDG_CONFIG_HOME", (home.Root() / "elsewhere").string());
    EXPECT_EQ(TSettingsStore().FileName(), (home.Root() / "elsewhere/Brightvane/Sigilcraft.conf").string());
}

TEST(SettingsStore, AMissingStoreReadsEmptyAndTheFirstWriteCreatesIt)
{
    TTestHome home;
    TSettingsStore store;
    // A store whose file does not exist yet can still read, and it finds every key and value
    // absent or empty.
    EXPECT_TRUE(store.CanRead());
    EXPECT_FALSE(store.KeyExists(RecentFilesKey));
    EXPECT_FALSE(store.ValueExists(RecentFilesKey, MruCountValue));
    EXPECT_EQ(store.ReadString(RecentFilesKey, MruCountValue), "");

    // The first write creates the file, and afterwards ProductKey reports existing as well as the
    // key that was written to.
    ASSERT_TRUE(store.WriteString(RecentFilesKey, MruCountValue, "0"));
    EXPECT_TRUE(std::filesystem::is_regular_file(store.FileName()));
    EXPECT_TRUE(store.KeyExists(ProductKey));
    EXPECT_TRUE(store.KeyExists(RecentFilesKey));
    EXPECT_TRUE(store.ValueExists(RecentFilesKey, MruCountValue));
}

TEST(SettingsStore, RecentFilesAndProjectValuesSurviveARoundTrip)
{
    TTestHome home;
    struct Value {
        const char* key;
        const char* name;
        std::string text;
    };
    // The texts carry commas, quotes, semicolons, non-ASCII letters, outer blanks, brackets, empty
    // text and an @Variant( prefix, and each must come back verbatim under the names as spelt
    // here.
    const Value values[] = {
        {RecentFilesKey, MruCountValue, "2"},
        {RecentFilesKey, "1", "/home/ana/My Sigilcraft Projects/Café, Bar/Logo 1.mkw"},
        {RecentFilesKey, "C1", "Café, Bar"},
        {RecentFilesKey, "D1", "03/02/2024"},
        {RecentFilesKey, "2", "/tmp/ünïcødé ✓/x=1;y=\"2\".mkw"},
        {RecentFilesKey, "C2", ""},
        {RecentFilesKey, "D2", "@Variant(not really)"},
        {ProjectKey, "Save Location", "/home/ana/Projects"},
        {ProjectKey, "Open Location", "  /home/ana/with blanks  "},
        {ProjectKey, "Export Location", "/home/ana/Export [1]"},
        {ProjectKey, "Canvas Width", "8.27"},
        {ProjectKey, "Canvas Meaure Type", "Inches"},
        {ProjectKey, "Canvas Ouput", "BackgroundImage"},
        {ProjectKey, "Canvas Image Style", "-1"},
        {"Software\\RIZ Ozuvaz Uvavev", "Method", "3"},
    };
    {
        // The writer's scope ends before the reader is built, so the values come back through a
        // different object.
        TSettingsStore writer;
        for (const Value& v : values) ASSERT_TRUE(writer.WriteString(v.key, v.name, v.text)) << v.name;
    }
    const TSettingsStore reader;
    for (const Value& v : values) {
        EXPECT_TRUE(reader.ValueExists(v.key, v.name)) << v.name;
        EXPECT_EQ(reader.ReadString(v.key, v.name), v.text) << v.name;
    }
    // Names are kept exactly: another spelling is another value.
    EXPECT_FALSE(reader.ValueExists(ProjectKey, "Canvas Measure Type"));
    // The count, two paths, two C entries and two D entries make seven names.
    EXPECT_EQ(reader.ValueNames(RecentFilesKey).size(), 7u);
}

TEST(SettingsStore, DeletingAKeyTakesItsValuesAndLeavesItsSiblings)
{
    TTestHome home;
    TSettingsStore store;
    ASSERT_TRUE(store.WriteString(RecentFilesKey, MruCountValue, "1"));
    ASSERT_TRUE(store.WriteString(RecentFilesKey, "1", "/a.mkw"));
    ASSERT_TRUE(store.WriteString(ProjectKey, "Save Location", "/b"));

    ASSERT_TRUE(store.DeleteKey(RecentFilesKey));
    EXPECT_FALSE(store.KeyExists(RecentFilesKey));
    EXPECT_EQ(store.ReadString(RecentFilesKey, "1"), "");
    EXPECT_EQ(store.ReadString(ProjectKey, "Save Location"), "/b");

    ASSERT_TRUE(store.DeleteValue(ProjectKey, "Save Location"));
    EXPECT_FALSE(store.ValueExists(ProjectKey, "Save Location"));
}

TEST(SettingsStore, ANameWithASeparatorAddressesNothing)
{
    TTestHome home;
    TSettingsStore store;
    // A slash in the name and an empty name are both refused, and the refused writes leave not
    // even the key behind.
    EXPECT_FALSE(store.WriteString(ProjectKey, "Save/Location", "x"));
    EXPECT_FALSE(store.WriteString(ProjectKey, "", "x"));
    EXPECT_FALSE(store.KeyExists(ProjectKey));
}

TEST(SettingsStore, AReadOnlyFileIsReadAndNeverChanged)
{
    TTestHome home;
    TSettingsStore store;
    ASSERT_TRUE(store.WriteString(ProjectKey, "Save Location", "/kept"));
    ASSERT_TRUE(store.WriteString(RecentFilesKey, MruCountValue, "1"));
    const std::string before = FileText(store.FileName());
    // The file becomes read-only and its folder unwritable, while .config stays open so that the
    // store can still reach the file.
    chmod(store.FileName().c_str(), 0444);
    chmod(std::filesystem::path(store.FileName()).parent_path().c_str(), 0555);
    chmod((home.Root() / ".config").c_str(), 0755);

    const int failures = RunUnprivileged([&] {
        TSettingsStore readOnly;
        int failed = 0;
        // Each check sets its own bit, so a result such as 18 shows both that a write passed and
        // that the reread was wrong.
        failed |= readOnly.CanWrite() ? 1 : 0;
        failed |= readOnly.WriteString(ProjectKey, "Save Location", "/changed") ? 2 : 0;
        failed |= readOnly.WriteString(ProjectKey, "Open Location", "/new") ? 4 : 0;
        failed |= readOnly.DeleteKey(RecentFilesKey) ? 8 : 0;
        // A later reader in the same process still sees what the file holds.
        const TSettingsStore again;
        failed |= again.ReadString(ProjectKey, "Save Location") != "/kept" ? 16 : 0;
        failed |= again.ValueExists(ProjectKey, "Open Location") ? 32 : 0;
        failed |= again.ReadString(RecentFilesKey, MruCountValue) != "1" ? 64 : 0;
        return failed;
    });
    EXPECT_EQ(failures, 0);
    // The bytes must match those taken before the permissions changed.
    EXPECT_EQ(FileText(store.FileName()), before);
}
