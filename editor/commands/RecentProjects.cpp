#include "editor/commands/RecentProjects.h"

#include <QLocale>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <utility>

#include "editor/commands/EditorState.h"
#include "editor/commands/FileCommands.h"
#include "editor/commands/MainFrames.h"
#include "platform/SettingsStore.h"
#include "platform/TextValues.h"

namespace {

struct TRecentEntry {
    std::string Path;
    std::string ProjectName;
    std::string Date;
};

// The stored count, within what the list may hold; a hand-edited count of millions reads no more than that.
// A store without a count gets "0" written when asked to.
int StoredCount(TSettingsStore& store, bool writeMissing)
{
    if (writeMissing && store.CanRead() && !store.ValueExists(RecentFilesKey, MruCountValue))
        store.WriteString(RecentFilesKey, MruCountValue, "0");
    const std::string text = store.ReadString(RecentFilesKey, MruCountValue);
    return std::clamp(TextToInt(TrimBlanks(text), 0), 0, kMaxRecentProjects);
}

std::vector<TRecentEntry> ReadEntries(TSettingsStore& store, int count)
{
    std::vector<TRecentEntry> entries;
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        entries.push_back({store.ReadString(RecentFilesKey, n), store.ReadString(RecentFilesKey, "C" + n),
                           store.ReadString(RecentFilesKey, "D" + n)});
    }
    return entries;
}

bool SamePath(std::string_view a, std::string_view b)
{
    const std::string_view x = TrimBlanks(a), y = TrimBlanks(b);
    return QString::fromUtf8(x.data(), static_cast<qsizetype>(x.size()))
               .compare(QString::fromUtf8(y.data(), static_cast<qsizetype>(y.size())), Qt::CaseInsensitive) ==
           0;
}

// A menu shows "&" as written only when it is doubled; a single one would mark the next letter as a key.
std::string MenuText(const std::string& text)
{
    std::string shown;
    for (char c : text) {
        shown += c;
        if (c == '&') shown += '&';
    }
    return shown;
}

}  // namespace

void AddRecentFile(TEditorContext& ctx, const std::string& fileName)
{
    TSettingsStore store;
    if (!store.CanRead() || !store.CanWrite()) return;
    const int count = StoredCount(store, false);
    std::vector<TRecentEntry> entries = ReadEntries(store, count);

    // The older of two equal entries (a list edited by hand) is the one that moves up.
    for (int i = count - 1; i >= 0; --i)
        if (SamePath(entries[i].Path, fileName)) {
            entries.erase(entries.begin() + i);
            break;
        }
    // The dates move as the text they were stored as: read back, a two-digit year might change century.
    const TItemObject& project = ctx.State.ProjectInfo;
    entries.insert(entries.begin(),
                   {fileName, project.ProjectName,
                    QLocale().toString(project.LastModified.date(), QLocale::ShortFormat).toStdString()});
    if (entries.size() > static_cast<size_t>(kMaxRecentProjects)) entries.resize(kMaxRecentProjects);

    std::vector<std::pair<std::string, std::string>> values;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        values.emplace_back(n, entries[i].Path);
        values.emplace_back("C" + n, entries[i].ProjectName);
        values.emplace_back("D" + n, entries[i].Date);
    }
    const int newCount = static_cast<int>(entries.size());
    if (newCount != count) values.emplace_back(MruCountValue, std::to_string(newCount));
    store.WriteStrings(RecentFilesKey, values);
}

std::vector<std::string> readRecentProjects()
{
    TSettingsStore store;
    const int count = StoredCount(store, true);
    std::vector<std::string> paths;
    for (int i = 1; i <= count; ++i) {
        std::string path = store.ReadString(RecentFilesKey, std::to_string(i));
        if (!path.empty()) paths.push_back(std::move(path));
    }
    return paths;
}

void loadRecentProjectsMenu(TEditorContext& ctx)
{
    TSettingsStore store;
    const int count = std::min(StoredCount(store, true), kRecentMenuEntries);
    std::vector<TMenuListEntry> items;
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        const std::string path = store.ReadString(RecentFilesKey, n);
        if (!path.empty()) items.push_back({"_menu" + n, n + "." + MenuText(path), path});
    }
    ctx.Frames.FillMenuList(ctl::mnuRecentProjects, items, OpenRecentProject);
}

void FillRecentProjectsMenu(TEditorContext& ctx)
{
    std::vector<std::string> paths = readRecentProjects();
    if (paths.empty()) return;
    if (paths.size() > static_cast<size_t>(kRecentMenuEntries)) paths.resize(kRecentMenuEntries);
    std::vector<TMenuListEntry> items;
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string fileName = std::filesystem::path(paths[i]).filename().string();
        items.push_back({"", std::to_string(i + 1) + "   " + MenuText(fileName), paths[i]});
    }
    ctx.Frames.FillMenuList(ctl::AdvPreviewMainMenuRecent, items, OpenRecentProject);
}

void OpenRecentProject(TEditorContext& ctx, const std::string& path)
{
    if (!AskToSaveStep(ctx)) return;
    OpenProjectAndShowPath(ctx, path);
}
