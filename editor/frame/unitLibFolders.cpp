// The program's folders and the locations remembered in the settings.

#include <QString>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "editor/frame/unitLib.h"
#include "platform/TextValues.h"

// Each global starts empty; only CreateDataFolders and the callers named in unitLib.h fill them,
// so code that runs before those sees empty paths.
std::string ProgramFolder;
std::string UserDataFolder;
std::string ContentFolder;
std::string ProjectsFolder;
std::string SaveLocation;
std::string OpenLocation;
std::string ExportLocation;

namespace {

// <folder>/Brightvane/Sigilcraft/, made level by level.
std::string MakeProductFolder(const std::string& folder)
{
    // Both paths are built before either folder is made; ForceFolders runs on the maker folder
    // first so that the product folder's parent exists, and the path returned ends in PathDelim so
    // callers can append a name directly, as "Imported Images" is appended below.
    const std::string maker = folder + PathDelim + kMakerName;
    const std::string product = maker + PathDelim + kProductName;
    ForceFolders(maker);
    ForceFolders(product);
    return product + PathDelim;
}

// Makes one level with std::filesystem::create_directory. The error code takes both an existing
// folder and a failure and is then dropped, so neither case stops the caller.
void MakeFolder(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::create_directory(path, ignored);
}

// Opens a new TSettingsStore for each write, so the three Save... functions share no store between
// calls.
void WriteProjectValue(const char* name, std::string_view folder)
{
    TSettingsStore().WriteString(ProjectKey, name, folder);
}

}  // namespace

// UserDataFolder must be set before its two sub-folders are made from it. ContentFolder is built
// under the folder GetSpecialFolder gives for kFolderCommonAppData, not under the user's
// application data folder.
void CreateDataFolders()
{
    ProgramFolder = GetProgramDataFolder();
    const std::string appData = GetSpecialFolder(kFolderAppData);
    const std::string commonAppData = GetSpecialFolder(kFolderCommonAppData);

    UserDataFolder = MakeProductFolder(appData);
    MakeFolder(UserDataFolder + "Imported Images");
    MakeFolder(UserDataFolder + "Textures");

    // One level only: the documents folder itself is the user's to make.
    if (const std::string projects = PersonalProjectsFolder(); !projects.empty()) MakeFolder(projects);

    ContentFolder = MakeProductFolder(commonAppData);
}

std::string PersonalProjectsFolder()
{
    const std::string personal = GetPersonalFolder();
    if (personal.empty()) return {};
    return personal + PathDelim + "My " + kProductName + " Projects";
}

std::vector<std::string> ListProjectFolders()
{
    if (ProjectsFolder.empty()) return {};
    std::string folder = ProjectsFolder;
    // ProjectsFolder may be stored without a trailing PathDelim, so one is added before the
    // wildcard pattern is appended.
    if (folder.back() != PathDelim) folder += PathDelim;
    std::vector<std::string> names = ListFolderEntries(folder + "*.*", true, "");
    // Names that are equal apart from case fall back to byte order, so the order is total and the
    // same on every call: "ABC" sorts before "abc".
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int order = QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

bool IsSafeProjectName(std::string_view name)
{
    return IsValidFileName(name) && name != "." && name != ".." && name.size() <= kMaxFileNameBytes;
}

std::string SafePathComponent(std::string_view name)
{
    std::string result;
    // Bytes from 128 up are kept, so UTF-8 letters survive; both kinds of slash, control bytes
    // below 32 and DEL are dropped.
    for (const char c : TrimBlanks(name))
        if (c != '/' && c != '\\' && static_cast<unsigned char>(c) >= 32 && c != 127) result += c;
    // A second trim is needed because a dropped character can leave a blank at an end: "/ a" loses
    // its slash and becomes " a", which trims to "a". "/.." drops to "..", which gives "Untitled".
    result = std::string(TrimBlanks(result));
    if (result.empty() || result == "." || result == "..") return "Untitled";
    return result;
}

void LoadLocations()
{
    const TSettingsStore store;
    // The return comes before any read, so a store that cannot be read keeps whatever the globals
    // held rather than blanking them.
    if (!store.CanRead()) return;
    SaveLocation = TrimBlanks(store.ReadString(ProjectKey, SaveLocationValue));
    OpenLocation = TrimBlanks(store.ReadString(ProjectKey, OpenLocationValue));
    ExportLocation = TrimBlanks(store.ReadString(ProjectKey, ExportLocationValue));
}

void SaveSaveLocation(std::string_view folder)
{
    WriteProjectValue(SaveLocationValue, folder);
}

void SaveOpenLocation(std::string_view folder)
{
    WriteProjectValue(OpenLocationValue, folder);
}

void SaveExportLocation(std::string_view folder)
{
    WriteProjectValue(ExportLocationValue, folder);
}
