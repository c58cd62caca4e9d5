// The list of recent projects in the settings store, as saves update it, and the two menus filled from it,
// driven with scripted services and recorded frames on a fresh store each time.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocale>
#include <filesystem>
#include <fstream>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "editor/frame/EditorState.h"
#include "editor/commands/FileCommands.h"
#include "editor/commands/RecentProjects.h"
#include "editor/models/StartPageHost.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "platform/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

// One stored entry: its path under the number n, its project under "C" and n, its date under "D"
// and n, compared as a whole.
struct TEntry {
    std::string Path;
    std::string Project;
    std::string Date;
    bool operator==(const TEntry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TEntry& entry)
{
    return out << "{" << entry.Path << " | " << entry.Project << " | " << entry.Date << "}";
}

// The whole file as it lies on disk, for checking that it stays unchanged byte for byte.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Twenty-five projects, each triple telling its place: "/p/3.mkw", "Project 3", "1/3/25".
std::vector<TEntry> FullList()
{
    std::vector<TEntry> entries;
    for (int i = 1; i <= kMaxRecentProjects; ++i)
        entries.push_back({"/p/" + std::to_string(i) + ".mkw", "Project " + std::to_string(i),
                           "1/" + std::to_string(i) + "/25"});
    return entries;
}

class RecentProjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeUnits();
        // The dates of the saves are written as this locale's short date shows them.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The project name Acme and the fake clock are what a save records, which gives the
        // "3/14/26" date the cases expect.
        State.ProjectInfo = {"", "Acme", Services.Clock};
    }
    // FLocale is built with the fixture, before SetUp changes the default, so this restores the
    // locale the test found.
    void TearDown() override { QLocale::setDefault(FLocale); }

    static void Store(const std::vector<TEntry>& entries)
    {
        TSettingsStore store;
        // The count goes first, then each triple numbered from 1, the same layout Stored reads
        // back.
        ASSERT_TRUE(store.WriteString(RecentFilesKey, MruCountValue, std::to_string(entries.size())));
        for (size_t i = 0; i < entries.size(); ++i) {
            const std::string n = std::to_string(i + 1);
            ASSERT_TRUE(store.WriteString(RecentFilesKey, n, entries[i].Path));
            ASSERT_TRUE(store.WriteString(RecentFilesKey, "C" + n, entries[i].Project));
            ASSERT_TRUE(store.WriteString(RecentFilesKey, "D" + n, entries[i].Date));
        }
    }
    // The list as the store holds it, by its count.
    static std::vector<TEntry> Stored()
    {
        const TSettingsStore store;
        // stoi throws when the count is missing or not a number, which fails the test.
        const int count = std::stoi(store.ReadString(RecentFilesKey, MruCountValue));
        std::vector<TEntry> entries;
        for (int i = 1; i <= count; ++i) {
            const std::string n = std::to_string(i);
            entries.push_back({store.ReadString(RecentFilesKey, n), store.ReadString(RecentFilesKey, "C" + n),
                               store.ReadString(RecentFilesKey, "D" + n)});
        }
        return entries;
    }

    TTestHome Home;
    TdtpDocument Document;
    TEditorState State;
    TFakeServices Services;
    TFakeFrames Frames;
    TEditorContext Context{Document, State, Services, Frames};
    QLocale FLocale;
};

}  // namespace

TEST_F(RecentProjectsTest, SavesPutTheProjectFirstAndMoveWholeEntries)
{
    const TEntry saved{"", "Acme", "3/14/26"};
    const auto with = [&saved](const std::string& path) { return TEntry{path, saved.Project, saved.Date}; };
    std::vector<TEntry> shifted = FullList();
    shifted.pop_back();
    shifted.insert(shifted.begin(), with("/p/new.mkw"));
    struct TCase {
        const char* Name;
        std::vector<TEntry> Before;
        std::vector<std::string> Saves;
        std::vector<TEntry> After;
    };
    // A saved path takes the current project and date and goes first; matching ignores letter case
    // and outer blanks, but the entry keeps the path as saved, "/P/a.mkw "; at 25 entries the last
    // one drops off; stored dates are copied even when they are no dates.
    const TCase cases[] = {
        {"into an empty store", {}, {"/p/a.mkw"}, {with("/p/a.mkw")}},
        {"the same path twice is one entry, first",
         {},
         {"/p/a.mkw", "/p/b.mkw", "/p/a.mkw"},
         {with("/p/a.mkw"), with("/p/b.mkw")}},
        {"a listed path moves up; those below it stay",
         {{"/p/x.mkw", "X", "1/1/25"}, {"/p/y.mkw", "Y", "1/2/25"}, {"/p/z.mkw", "Z", "1/3/25"}},
         {"/p/y.mkw"},
         {with("/p/y.mkw"), {"/p/x.mkw", "X", "1/1/25"}, {"/p/z.mkw", "Z", "1/3/25"}}},
        {"letter case and outer blanks make no other project",
         {{"/p/x.mkw", "X", "1/1/25"}, {"/p/A.MKW", "A", "1/2/25"}},
         {"/P/a.mkw "},
         {with("/P/a.mkw "), {"/p/x.mkw", "X", "1/1/25"}}},
        {"a 26th project pushes out the oldest", FullList(), {"/p/new.mkw"}, shifted},
        {"a date that is no date moves as it is",
         {{"/p/x.mkw", "X", "not a date"}, {"/p/y.mkw", "Y", "31/31/31"}},
         {"/p/z.mkw"},
         {with("/p/z.mkw"), {"/p/x.mkw", "X", "not a date"}, {"/p/y.mkw", "Y", "31/31/31"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from an empty recent-files group, so lists never carry over.
        TSettingsStore().DeleteKey(RecentFilesKey);
        if (!c.Before.empty()) Store(c.Before);
        for (const std::string& path : c.Saves) AddRecentFile(Context, path);
        EXPECT_EQ(Stored(), c.After);
    }
}

TEST_F(RecentProjectsTest, AStoreThatCannotBeWrittenKeepsItsList)
{
    Store({{"/p/x.mkw", "X", "1/1/25"}, {"/p/y.mkw", "Y", "1/2/25"}});
    const std::string file = TSettingsStore().FileName();
    const std::string before = FileText(file);
    // The file becomes read-only and its folder loses write permission; the block below runs only
    // with TFileModesObeyed active and the store reporting that it cannot write.
    chmod(file.c_str(), 0444);
    chmod(fs::path(file).parent_path().c_str(), 0555);
    {
        TFileModesObeyed modes;
        ASSERT_TRUE(modes.Active());
        ASSERT_FALSE(TSettingsStore().CanWrite());
        // Neither save reaches the store: the list still reads x then y, and the file keeps its
        // bytes.
        AddRecentFile(Context, "/p/y.mkw");
        AddRecentFile(Context, "/p/new.mkw");
        EXPECT_EQ(readRecentProjects(), (std::vector<std::string>{"/p/x.mkw", "/p/y.mkw"}));
    }
    // Write permission on the folder is given back after the block.
    chmod(fs::path(file).parent_path().c_str(), 0755);
    EXPECT_EQ(FileText(file), before);
}

TEST_F(RecentProjectsTest, TheFirstReaderOfAStoreWithoutACountWritesNought)
{
    // With no count at all, the first reader returns an empty list and writes the count "0".
    EXPECT_TRUE(readRecentProjects().empty());
    EXPECT_EQ(TSettingsStore().ReadString(RecentFilesKey, MruCountValue), "0");

    ASSERT_TRUE(TSettingsStore().DeleteKey(RecentFilesKey));
    // The classic menu loader does the same on a deleted group and sets its menu to an empty list.
    loadRecentProjectsMenu(Context);
    EXPECT_EQ(TSettingsStore().ReadString(RecentFilesKey, MruCountValue), "0");
    EXPECT_TRUE(Frames.MenuLists.at(std::string(ctl::mnuRecentProjects)).empty());
    // The application menu keeps what it has when there is nothing to show.
    FillRecentProjectsMenu(Context);
    EXPECT_FALSE(Frames.MenuLists.contains(std::string(ctl::AdvPreviewMainMenuRecent)));
}

TEST_F(RecentProjectsTest, BothMenusShowTheFirstTenAndSkipEmptyPaths)
{
    // Twelve entries, the second with no path and the fourth with an ampersand.
    std::vector<TEntry> entries = FullList();
    entries.resize(12);
    entries[1].Path = "";
    entries[3].Path = "/p/a&b.mkw";
    Store(entries);

    loadRecentProjectsMenu(Context);
    const std::vector<TMenuListEntry>& classic = Frames.MenuLists.at(std::string(ctl::mnuRecentProjects));
    // The classic menu takes the first ten entries and drops the one without a path, nine in all;
    // an ampersand is doubled in the caption so it shows as text rather than marking a shortcut,
    // while Path keeps it single.
    ASSERT_EQ(classic.size(), 9u);
    EXPECT_EQ(classic[0].Name, "_menu1");
    EXPECT_EQ(classic[0].Caption, "1./p/1.mkw");
    // An entry keeps its number when one above it has no path.
    EXPECT_EQ(classic[1].Name, "_menu3");
    EXPECT_EQ(classic[1].Caption, "3./p/3.mkw");
    EXPECT_EQ(classic[2].Caption, "4./p/a&&b.mkw");
    EXPECT_EQ(classic[2].Path, "/p/a&b.mkw");
    EXPECT_EQ(classic.back().Caption, "10./p/10.mkw");

    FillRecentProjectsMenu(Context);
    const std::vector<TMenuListEntry>& app = Frames.MenuLists.at(std::string(ctl::AdvPreviewMainMenuRecent));
    // The application menu instead takes ten entries that have paths, so it reaches the eleventh;
    // each caption carries the place, three spaces and the file name.
    ASSERT_EQ(app.size(), 10u);
    // Numbered by place among the paths, with the file name beside.
    EXPECT_EQ(app[0].Caption, "1   1.mkw");
    EXPECT_EQ(app[2].Caption, "3   a&&b.mkw");
    EXPECT_EQ(app[2].Path, "/p/a&b.mkw");
    EXPECT_EQ(app[9].Path, "/p/11.mkw");
}

// Counts the times a file is opened while it lives.
class TOpenCounter {
public:
    // Watches the file with inotify for open events from construction on; if the watch cannot be
    // set up, nothing is counted.
    explicit TOpenCounter(const std::string& file)
        : FHandle(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (FHandle >= 0) inotify_add_watch(FHandle, file.c_str(), IN_OPEN);
    }
    ~TOpenCounter() { close(FHandle); }
    // Drains the non-blocking queue until read returns nothing more, steps over each event by its
    // header size plus name length, and counts those marked as opens; a second call counts only
    // later opens.
    int Opens() const
    {
        int opens = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = read(FHandle, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + n; at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
                opens += (reinterpret_cast<inotify_event*>(at)->mask & IN_OPEN) != 0;
        return opens;
    }

private:
    int FHandle;
};

TEST_F(RecentProjectsTest, AListEditedToHundredsOfThousandsOfValuesIsReadOnceAndWrittenBackWhole)
{
    // The 25 entries, then entries 26 .. 40,000 in the same group of the file, as a hand edit leaves them.
    Store(FullList());
    ASSERT_TRUE(TSettingsStore().WriteString(RecentFilesKey, MruCountValue, "40000"));
    const std::string file = TSettingsStore().FileName();
    std::string text = FileText(file);
    // prefix is whatever the file puts on the line before the D25 name, so the added names land in
    // the same group in the same form; the 39,975 extra triples go right after that line.
    const size_t last = text.find("D25=");
    ASSERT_NE(last, std::string::npos);
    const size_t lineStart = text.rfind('\n', last) + 1;
    const std::string prefix = text.substr(lineStart, last - lineStart);
    std::string more;
    for (int i = 26; i <= 40000; ++i) {
        const std::string n = std::to_string(i);
        more += prefix + n + "=/p/" + n + ".mkw\n" + prefix + "C" + n + "=P\n" + prefix + "D" + n + "=1/1/25\n";
    }
    text.insert(text.find('\n', last) + 1, more);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    // 40,000 triples plus the count make 120,001 names.
    ASSERT_EQ(TSettingsStore().ValueNames(RecentFilesKey).size(), 40000u * 3 + 1);

    // What the start-up reads: the start page's list and both menus.
    const TOpenCounter counter(file);
    const std::vector<THomePageRecent> start = ReadRecentProjectEntries();
    FillRecentProjectsMenu(Context);
    loadRecentProjectsMenu(Context);
    // The three readers together open the file at most twelve times, however many values it holds.
    EXPECT_LE(counter.Opens(), 12) << "each reading of the store opens its file";
    // The start page takes the first thousand entries, while the classic menu takes ten.
    ASSERT_EQ(start.size(), 1000u);
    EXPECT_EQ(start[999].Path, "/p/1000.mkw");
    EXPECT_EQ(Frames.MenuLists.at(std::string(ctl::mnuRecentProjects)).size(), 10u);
    // The list was written back as the 25 entries it holds: later readings read a small file.
    EXPECT_EQ(TSettingsStore().ValueNames(RecentFilesKey).size(), 76u);
    EXPECT_EQ(Stored(), FullList());
    AddRecentFile(Context, "/p/new.mkw");
    EXPECT_EQ(TSettingsStore().ValueNames(RecentFilesKey).size(), 76u);
    EXPECT_EQ(Stored().front().Path, "/p/new.mkw");
}
