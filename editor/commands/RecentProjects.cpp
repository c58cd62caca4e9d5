#include "editor/commands/RecentProjects.h"

#include <QLocale>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <utility>

#include "editor/frame/EditorState.h"
#include "platform/SettingsStore.h"
#include "platform/TextValues.h"

namespace {

// The list as one reading of the store gives it: a list edited by hand to hundreds of thousands of entries
// costs one reading of its file, not one per value. The stored count is taken within most entries; a store
// without a count gets "0" written when asked to.
std::vector<TRecentProjectEntry> ReadList(TSettingsStore& store, int most, bool writeMissing)
{
    std::vector<std::string> names = {MruCountValue};
    for (int i = 1; i <= most; ++i) {
        const std::string n = std::to_string(i);
        names.insert(names.end(), {n, "C" + n, "D" + n});
    }
    const std::vector<std::string> values = store.ReadStrings(RecentFilesKey, names);
    if (writeMissing && values[0].empty() && store.CanRead() && store.CanWrite() &&
        !store.ValueExists(RecentFilesKey, MruCountValue))
        store.WriteString(RecentFilesKey, MruCountValue, "0");
    const int count = std::clamp(TextToInt(TrimBlanks(values[0]), 0), 0, most);
    std::vector<TRecentProjectEntry> entries;
    for (size_t i = 0; i < static_cast<size_t>(count); ++i)
        entries.push_back({static_cast<int>(i) + 1, values[3 * i + 1], values[3 * i + 2], values[3 * i + 3]});
    return entries;
}

// The values that store the list, its count included.
std::vector<std::pair<std::string, std::string>> ValuesOf(const std::vector<TRecentProjectEntry>& entries)
{
    std::vector<std::pair<std::string, std::string>> values;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        values.emplace_back(n, entries[i].Path);
        values.emplace_back("C" + n, entries[i].ProjectName);
        values.emplace_back("D" + n, entries[i].Date);
    }
    values.emplace_back(MruCountValue, std::to_string(entries.size()));
    return values;
}

bool SamePath(std::string_view a, std::string_view b)
{
    const std::string_view x = TrimBlanks(a), y = TrimBlanks(b);
    return QString::fromUtf8(x.data(), static_cast<qsizetype>(x.size()))
               .compare(QString::fromUtf8(y.data(), static_cast<qsizetype>(y.size())), Qt::CaseInsensitive) ==
           0;
}

}  // namespace

void AddRecentFile(TEditorContext& ctx, const std::string& fileName)
{
    TSettingsStore store;
    if (!store.CanRead() || !store.CanWrite()) return;
    std::vector<TRecentProjectEntry> entries = ReadList(store, kMaxRecentProjects, false);

    // The older of two equal entries (a list edited by hand) is the one that moves up.
    for (size_t i = entries.size(); i-- > 0;)
        if (SamePath(entries[i].Path, fileName)) {
            entries.erase(entries.begin() + static_cast<ptrdiff_t>(i));
            break;
        }
    // The dates move as the text they were stored as: read back, a two-digit year might change century.
    const TItemObject& project = ctx.State.ProjectInfo;
    entries.insert(entries.begin(),
                   {0, fileName, project.ProjectName,
                    QLocale().toString(project.LastModified.date(), QLocale::ShortFormat).toStdString()});
    if (entries.size() > static_cast<size_t>(kMaxRecentProjects)) entries.resize(kMaxRecentProjects);

    // Only the list is written back: entries beyond it that a hand edit left are dropped with the write.
    store.ReplaceStrings(RecentFilesKey, ValuesOf(entries));
}

std::vector<TRecentProjectEntry> ReadRecentProjectList(int most)
{
    TSettingsStore store;
    return ReadList(store, most, true);
}

std::vector<std::string> readRecentProjects()
{
    TSettingsStore store;
    std::vector<TRecentProjectEntry> entries = ReadList(store, kMaxRecentProjects, true);
    // A list edited by hand to more values than it holds is written back as the list, once, at start-up:
    // every later reading of the store then reads a small file.
    if (store.ValueNames(RecentFilesKey).size() > 3 * entries.size() + 1 && store.CanWrite())
        store.ReplaceStrings(RecentFilesKey, ValuesOf(entries));
    std::vector<std::string> paths;
    for (TRecentProjectEntry& entry : entries)
        if (!entry.Path.empty()) paths.push_back(std::move(entry.Path));
    return paths;
}
