#include "platform/Folders.h"

#include <fnmatch.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

#include "platform/Exceptions.h"

namespace {

bool IsFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// QStandardPaths hands out a location whether or not it exists; a trailing separator is dropped so that
// callers can append "/name".
std::string Location(QStandardPaths::StandardLocation location)
{
    QString path = QStandardPaths::writableLocation(location);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path.toStdString();
}

}  // namespace

std::string GetSpecialFolder(int folder)
{
    std::string path;
    switch (folder) {
        case kFolderAppData:
        case kFolderCommonAppData:
            path = Location(QStandardPaths::GenericDataLocation);
            break;
        case kFolderDesktop:
            path = Location(QStandardPaths::DesktopLocation);
            break;
        default:
            break;
    }
    if (path.empty()) throw Exception("Could not determine path");
    return path;
}

std::string GetPersonalFolder()
{
    const std::string documents = Location(QStandardPaths::DocumentsLocation);
    if (IsFolder(QString::fromStdString(documents))) return documents;
    QString home = QDir::homePath();
    while (home.size() > 1 && home.endsWith(QLatin1Char('/'))) home.chop(1);
    return IsFolder(home) ? home.toStdString() : std::string();
}

std::string GetMyPicturesFolder()
{
    return Location(QStandardPaths::PicturesLocation);
}

std::string GetProgramFolder()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::string(1, PathDelim);
    std::string folder = program.parent_path().string();
    if (folder.empty() || folder.back() != PathDelim) folder += PathDelim;
    return folder;
}

std::string GetProgramDataFolder()
{
    const std::string program = GetProgramFolder();
    const std::filesystem::path installed =
        std::filesystem::path(program).parent_path().parent_path() / "share" / "sigilcraft";
    std::error_code error;
    if (std::filesystem::path(program).parent_path().filename() == "bin" &&
        std::filesystem::is_directory(installed, error))
        return installed.string() + PathDelim;
    return program;
}

std::string StripTrailingBackslash(std::string_view path)
{
    if (!path.empty() && path.back() == PathDelim) path.remove_suffix(1);
    return std::string(path);
}

// The root folder stands where a drive letter alone ("C:") stood: it always exists and is never made. The
// path's bytes are used as they are: a name that is not UTF-8 (a project name read from a file) must make
// the very folder the save then writes into, not a copy with its bytes replaced.
bool ForceFolders(std::string_view path)
{
    const std::string folder = StripTrailingBackslash(path);
    std::error_code error;
    if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
        const size_t delim = folder.rfind(PathDelim);
        const std::string parent = delim == std::string::npos ? std::string() : folder.substr(0, delim + 1);
        if (parent != folder)
            return ForceFolders(parent) && std::filesystem::create_directory(folder, error) && !error;
    }
    return !path.empty();
}

std::vector<std::string> ListFolderEntries(std::string_view mask, bool foldersOnly, std::string_view prefix)
{
    const size_t delim = mask.rfind(PathDelim);
    const std::string folder = delim == std::string_view::npos ? "." : std::string(mask.substr(0, delim + 1));
    std::string pattern(delim == std::string_view::npos ? mask : mask.substr(delim + 1));
    // "*.*" matches names without a dot as well, as users of the masks expect.
    if (pattern.empty() || pattern == "*.*") pattern = "*";

    const bool thumbnailsOnly = !foldersOnly && prefix == "TB_";
    std::vector<std::string> names;
    // The names stay the file system's bytes: one that is not UTF-8 (a folder another program made) is still
    // listed, and still names its own entry when the caller joins it to a path.
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        // Files are regular files only: a pipe or a device among them would hang or feed whoever opens it.
        std::error_code kindError;
        if (foldersOnly ? !entry->is_directory(kindError) : !entry->is_regular_file(kindError)) continue;
        std::string name = entry->path().filename().string();
        if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
        if (thumbnailsOnly && !name.starts_with("TB_")) continue;
        names.push_back(std::move(name));
    }
    return names;
}

std::vector<std::string> ListFilesExceptThumbnails(std::string_view mask)
{
    std::vector<std::string> names = ListFolderEntries(mask, false, "");
    std::erase_if(names, [](const std::string& name) { return name.starts_with("TB_"); });
    return names;
}
