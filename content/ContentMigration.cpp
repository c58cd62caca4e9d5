/*
 * Copies content kept under a program folder's Templates and Objects category folders into the
 * per-user content layout, without overwriting a file already there. TMigration::Run lists the
 * categories, records unusable entries as skipped, and for each category calls CopyFiles twice:
 * once for items and once for thumbnails. CopyFiles reads the target folder's existing names once
 * and passes each remaining name to CopyWithoutReplacing. That function writes a temporary file
 * beside the target, syncs it, gives it the source's mode and times, and moves it in with a rename
 * that refuses an existing name. Each file listed for copying lands in exactly one of the result's
 * lists: copied, kept, skipped or failed.
 */
#include "content/ContentMigration.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <set>
#include <system_error>

#include "content/ContentDownloads.h"
#include "platform/TextValues.h"

namespace fs = std::filesystem;

namespace {

// Pause after the last category, before the final folder position is reported.
constexpr int64_t kClosingWaitMs = 500;
// Recognisable, hidden and never a name the layout uses, so that a copy cut short can be told apart.
constexpr char kTemporaryPattern[] = ".sigilcraft-migrate-XXXXXX";

// ekOther covers links, devices, FIFOs, sockets and entries whose status could not be read.
enum class TEntryKind { ekFolder, ekFile, ekOther };

struct TEntry {
    std::string Name;
    TEntryKind Kind;
};

// Every entry of folder as it is on disk, links not followed, in the order the file system lists them.
std::vector<TEntry> ReadFolder(const fs::path& folder)
{
    std::vector<TEntry> entries;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    // A read error ends the listing quietly with the entries read so far; a folder that cannot be
    // opened gives an empty list.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code statusError;
        // symlink_status reports a link as a link, so a link to a folder or file becomes ekOther.
        const fs::file_status status = it->symlink_status(statusError);
        const TEntryKind kind = statusError                   ? TEntryKind::ekOther
                                : fs::is_directory(status)    ? TEntryKind::ekFolder
                                : fs::is_regular_file(status) ? TEntryKind::ekFile
                                                              : TEntryKind::ekOther;
        entries.push_back({it->path().filename().string(), kind});
    }
    return entries;
}

bool MatchesMask(const std::string& name, std::string_view mask)
{
    // FNM_CASEFOLD makes "*.png" match "A.PNG" too. Without FNM_PERIOD, "*" also matches names
    // starting with a dot.
    return fnmatch(std::string(mask).c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

bool HasPrefix(const std::string& name, std::string_view excludePrefix)
{
    // The prefix is trimmed but compared with case: "TB_" excludes "TB_a.png" but not "tb_a.png".
    // A blank prefix excludes nothing.
    const std::string_view prefix = TrimBlanks(excludePrefix);
    return !prefix.empty() && std::string_view(name).starts_with(prefix);
}

// A name folded so that names differing only in letter case compare equal, in any script.
QString Folded(const std::string& name)
{
    return QString::fromStdString(name).toCaseFolded();
}

// root/levels..., each level made when missing. Empty when a level exists as anything but a real folder
// (a link to elsewhere included) or cannot be made.
fs::path MakeTargetFolder(const fs::path& root, std::initializer_list<std::string_view> levels)
{
    fs::path path = root;
    for (const std::string_view level : levels) {
        path /= level;
        struct stat info {};
        // lstat, not stat, so a link standing where a level should be is seen as a link and
        // refused, not followed.
        if (lstat(path.c_str(), &info) != 0) {
            // Only a missing level is made. EEXIST from mkdir means the level appeared in between,
            // and the second lstat then checks what it is.
            if (errno != ENOENT || (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)) return {};
            if (lstat(path.c_str(), &info) != 0) return {};
        }
        if (!S_ISDIR(info.st_mode)) return {};
    }
    return path;
}

// Owns one descriptor and closes it on destruction; a negative value owns nothing.
class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd) : FFd(fd) {}
    ~TFileDescriptor()
    {
        if (FFd >= 0) close(FFd);
    }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    int Get() const { return FFd; }
    // Gives up ownership before closing, so the destructor never closes the same number again. The
    // result is close's own, which can report a delayed write error.
    bool Close()
    {
        const int fd = FFd;
        FFd = -1;
        return close(fd) == 0;
    }

private:
    int FFd;
};

// Copies until read returns 0 and retries calls interrupted by a signal. A short write continues
// from where it stopped, and a write returning 0 counts as failure so the loop cannot spin.
bool CopyBytes(int from, int to)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(to, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return false;
            done += put;
        }
    }
}

// Moves temporary to target only when target does not exist. False with errno EEXIST when it does.
bool MoveInWithoutReplacing(const fs::path& temporary, const fs::path& target)
{
    // RENAME_NOREPLACE makes the existence check and the move one step, so a file appearing at
    // target in between is never overwritten.
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    // EINVAL or ENOSYS mean the flag or the call is unsupported. Any other error, EEXIST included,
    // is left in errno for the caller.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: a hard link refuses an existing name just the same.
    if (link(temporary.c_str(), target.c_str()) != 0) return false;
    // Once linked, the temporary name is a second name for the same file; removing it leaves
    // target in place.
    unlink(temporary.c_str());
    return true;
}

enum class TCopyOutcome { coCopied, coKept, coSkipped, coFailed };

class TMigration {
public:
    TMigration(const std::string& programFolder, const std::string& contentFolder,
               const TMigrationProgress& progress, TMessagePump& pump)
        : FProgram(programFolder), FContent(contentFolder), FProgress(progress), FPump(pump)
    {
    }

    TMigrationResult Run()
    {
        const std::vector<std::string> objects = ListSubFolders(FProgram / "Objects");
        FPump.ProcessMessages();
        const std::vector<std::string> templates = ListSubFolders(FProgram / "Templates");
        FPump.ProcessMessages();
        // Plain files beside the category folders are passed over silently. Links, other
        // non-folders and unsafely named folders are recorded as skipped.
        NoteSkippedCategories("Objects");
        NoteSkippedCategories("Templates");
        std::error_code ignored;
        // Errors are ignored here. If the root is missing, MakeTargetFolder fails, and every file
        // of that call is recorded as failed.
        fs::create_directories(FContent, ignored);

        // OnFolderMaximum is reset for each kind, templates first and then objects, with positions
        // counting from 1.
        Notify(FProgress.OnFolderMaximum, static_cast<int>(templates.size()), false);
        for (size_t i = 0; i < templates.size(); ++i) {
            const std::string& category = templates[i];
            Notify(FProgress.OnFolderPosition, static_cast<int>(i) + 1, true);
            const fs::path source = FProgram / "Templates" / category;
            CopyFiles(source, "*.mkt", "", {"Templates", category});
            // All template PNGs, whatever their prefix, go to the thumbnail folder.
            CopyFiles(source, "*.png", "", {"Thumbnails", "Templates", category});
        }
        Notify(FProgress.OnFolderMaximum, static_cast<int>(objects.size()), false);
        for (size_t i = 0; i < objects.size(); ++i) {
            const std::string& category = objects[i];
            Notify(FProgress.OnFolderPosition, static_cast<int>(i) + 1, true);
            const fs::path source = FProgram / "Objects" / category;
            // Object PNGs without the case-sensitive "TB_" prefix are items; names matching
            // "TB_*.png" are thumbnails.
            CopyFiles(source, "*.png", "TB_", {"Objects", category});
            CopyFiles(source, "TB_*.png", "", {"Thumbnails", "Objects", category});
        }
        WaitMilliseconds(kClosingWaitMs, FPump);
        Notify(FProgress.OnFolderPosition, static_cast<int>(templates.size()), false);
        return std::move(FResult);
    }

private:
    // An unset event is skipped, but the pump still runs when asked.
    void Notify(const std::function<void(int)>& event, int value, bool pump)
    {
        if (event) event(value);
        if (pump) FPump.ProcessMessages();
    }

    void NoteSkippedCategories(std::string_view kind)
    {
        for (const TEntry& entry : ReadFolder(FProgram / kind))
            if (entry.Kind != TEntryKind::ekFile &&
                (entry.Kind != TEntryKind::ekFolder || !IsSafeContentName(entry.Name)))
                Skip(fs::path(kind) / entry.Name);
    }

    // Paths are recorded relative to the program folder, such as "Objects/Animals/x.png".
    void Skip(const fs::path& relative)
    {
        std::cerr << "content migration: skipped " << relative.string() << '\n';
        FResult.Skipped.push_back(relative.string());
    }

    void CopyFiles(const fs::path& source, std::string_view mask, std::string_view excludePrefix,
                   std::initializer_list<std::string_view> target)
    {
        // Records, before copying, each matching entry that ListFilesByMask will drop: links,
        // devices and other non-files, plus files whose names are not one safe component. Folders
        // are passed over silently.
        for (const TEntry& entry : ReadFolder(source))
            if (entry.Kind != TEntryKind::ekFolder && MatchesMask(entry.Name, mask) &&
                !HasPrefix(entry.Name, excludePrefix) &&
                (entry.Kind != TEntryKind::ekFile || !IsSafeContentName(entry.Name)))
                Skip((source / entry.Name).lexically_relative(FProgram));
        const std::vector<std::string> names = ListFilesByMask(source.string(), mask, excludePrefix);

        fs::path relativeTarget;
        for (const std::string_view level : target) relativeTarget /= level;
        // Empty when some level is not a real folder or cannot be made; each file of this call
        // then fails.
        const fs::path folder = MakeTargetFolder(FContent, target);
        std::set<QString> taken;
        // Existing names are folded, so "Star.png" on disk keeps "STAR.PNG" from being copied, and
        // it is reported as kept.
        for (const TEntry& entry : ReadFolder(folder)) taken.insert(Folded(entry.Name));

        Notify(FProgress.OnFileMaximum, static_cast<int>(names.size()), false);
        for (size_t j = 0; j < names.size(); ++j) {
            const std::string relative = (relativeTarget / names[j]).string();
            if (folder.empty()) {
                Fail(relative, "the target folder is not a folder of its own");
            } else if (taken.contains(Folded(names[j]))) {
                FResult.Kept.push_back(relative);
            } else {
                switch (CopyWithoutReplacing(source / names[j], folder / names[j], relative)) {
                    case TCopyOutcome::coCopied:
                        // A copied name joins taken, so a later source name differing from it only
                        // in case is kept, not copied.
                        taken.insert(Folded(names[j]));
                        FResult.Copied.push_back(relative);
                        break;
                    case TCopyOutcome::coKept:
                        FResult.Kept.push_back(relative);
                        break;
                    case TCopyOutcome::coSkipped:
                        Skip((source / names[j]).lexically_relative(FProgram));
                        break;
                    case TCopyOutcome::coFailed:
                        // CopyWithoutReplacing has already recorded the failure through Fail.
                        break;
                }
            }
            // The file position advances for every name, whatever its outcome.
            Notify(FProgress.OnFilePosition, static_cast<int>(j) + 1, true);
        }
    }

    void Fail(const std::string& relative, const std::string& why)
    {
        std::cerr << "content migration: could not copy " << relative << ": " << why << '\n';
        FResult.Failed.push_back(relative);
    }

    TCopyOutcome CopyWithoutReplacing(const fs::path& source, const fs::path& target,
                                      const std::string& relative)
    {
        // Not following a link and not waiting on a FIFO: the listing saw a regular file, but it may have
        // been swapped since.
        TFileDescriptor from(open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info {};
        // A source that cannot be opened, or is no longer a regular file, is skipped rather than
        // failed.
        if (from.Get() < 0 || fstat(from.Get(), &info) != 0 || !S_ISREG(info.st_mode))
            return TCopyOutcome::coSkipped;

        // The temporary file lies in the target's own folder, so the final rename never crosses
        // file systems. mkostemp replaces the trailing X characters.
        std::string temporary = (target.parent_path() / kTemporaryPattern).string();
        TFileDescriptor to(mkostemp(temporary.data(), O_CLOEXEC));
        if (to.Get() < 0) {
            Fail(relative, std::strerror(errno));
            return TCopyOutcome::coFailed;
        }
        // Access and modification times, set last so the writes above do not change them.
        const timespec times[2] = {info.st_atim, info.st_mtim};
        // Keeps the source's permission bits but always adds owner read and write: mode 0444
        // becomes 0644.
        const bool written = CopyBytes(from.Get(), to.Get()) && fsync(to.Get()) == 0 &&
                             fchmod(to.Get(), (info.st_mode & 0777) | S_IRUSR | S_IWUSR) == 0 &&
                             futimens(to.Get(), times) == 0;
        // Saved at once, because Close below may change errno.
        const int writeError = errno;
        // The temporary file is closed in every case. A failed close counts as failure too and is
        // reported with close's errno when the copy itself succeeded.
        if (!to.Close() || !written) {
            unlink(temporary.c_str());
            Fail(relative, std::strerror(written ? errno : writeError));
            return TCopyOutcome::coFailed;
        }
        if (!MoveInWithoutReplacing(temporary, target)) {
            const int moveError = errno;
            unlink(temporary.c_str());
            // A file took the target name after taken was read; it is kept, and the temporary copy
            // is removed.
            if (moveError == EEXIST) return TCopyOutcome::coKept;
            Fail(relative, std::strerror(moveError));
            return TCopyOutcome::coFailed;
        }
        return TCopyOutcome::coCopied;
    }

    const fs::path FProgram;
    const fs::path FContent;
    // Held by reference, so the progress events and the pump must outlive Run.
    // MigratePreviousContent's temporary object meets this.
    const TMigrationProgress& FProgress;
    TMessagePump& FPump;
    TMigrationResult FResult;
};

}  // namespace

std::vector<std::string> ListSubFolders(const std::string& folder)
{
    std::vector<std::string> names;
    // Real folders with safe names only, in file system order. Links to folders are left out
    // because ReadFolder does not follow them.
    for (TEntry& entry : ReadFolder(folder))
        if (entry.Kind == TEntryKind::ekFolder && IsSafeContentName(entry.Name))
            names.push_back(std::move(entry.Name));
    return names;
}

std::vector<std::string> ListFilesByMask(const std::string& folder, std::string_view mask,
                                         std::string_view excludePrefix)
{
    std::vector<std::string> names;
    // Regular files only, with links left out: matched against the mask without case and against
    // the prefix with case.
    for (TEntry& entry : ReadFolder(folder))
        if (entry.Kind == TEntryKind::ekFile && IsSafeContentName(entry.Name) &&
            MatchesMask(entry.Name, mask) && !HasPrefix(entry.Name, excludePrefix))
            names.push_back(std::move(entry.Name));
    return names;
}

bool HasPreviousContent(const std::string& programFolder, const std::string& contentFolder)
{
    const fs::path program(programFolder);
    const fs::path content(contentFolder);
    const auto anyMissing = [&](std::string_view kind) {
        for (const std::string& category : ListSubFolders((program / kind).string())) {
            std::error_code error;
            // is_directory follows links here, and an error counts as missing. Any one missing
            // category makes the result true.
            if (!fs::is_directory(content / kind / category, error)) return true;
        }
        return false;
    };
    return anyMissing("Templates") || anyMissing("Objects");
}

TMigrationResult MigratePreviousContent(const std::string& programFolder, const std::string& contentFolder,
                                        const TMigrationProgress& progress, TMessagePump& pump)
{
    // A fresh TMigration for each call, so results never carry over between calls.
    return TMigration(programFolder, contentFolder, progress, pump).Run();
}
