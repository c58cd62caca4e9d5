#pragma once
// Copies the templates and objects an earlier version kept beside its program into the content folder's
// layout (content/ContentDownloads.h):
//   <program>/Templates/C/*.mkt            -> Templates/C/
//   <program>/Templates/C/*.png            -> Thumbnails/Templates/C/   (previews included)
//   <program>/Objects/C/*.png but "TB_*"   -> Objects/C/
//   <program>/Objects/C/TB_*.png           -> Thumbnails/Objects/C/
// A copy never replaces anything: a target name that exists in any letter case, whatever it is, stays as it
// was. Only regular files and real folders are read, and only names that are one safe path component, so
// links and special files in the earlier tree lead nowhere; nothing is written through a link. Each file is
// written under a temporary name in its target folder and moved in without replacing, so a failed copy
// leaves nothing behind and a file that appears meanwhile survives. A second run copies nothing and touches
// no file or time stamp.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MessagePump.h"

// The sub-folders of folder (real folders, not links) whose names are one safe component, in the order the
// file system lists them. A folder that cannot be read gives an empty list.
std::vector<std::string> ListSubFolders(const std::string& folder);
// The regular files (not links) of folder whose names match mask without regard to letter case ("*.png",
// "TB_*.png") and are one safe component, in the order the file system lists them. With a prefix that is not
// blank after trimming, names whose first characters equal it are left out.
std::vector<std::string> ListFilesByMask(const std::string& folder, std::string_view mask,
                                         std::string_view excludePrefix);

// True when a template category of the program folder has no folder under the content folder's "Templates",
// or, failing that, an object category none under "Objects". Files missing inside a category do not count.
bool HasPreviousContent(const std::string& programFolder, const std::string& contentFolder);

// What the copy reports while it runs; each event is followed by a turn of the message pump.
struct TMigrationProgress {
    std::function<void(int maximum)> OnFolderMaximum;
    std::function<void(int position)> OnFolderPosition;
    std::function<void(int maximum)> OnFileMaximum;
    std::function<void(int position)> OnFilePosition;
};

// Paths relative to the content folder for targets, to the program folder for skipped sources.
struct TMigrationResult {
    std::vector<std::string> Copied;
    std::vector<std::string> Kept;     // the target name was taken
    std::vector<std::string> Skipped;  // links, special files and unsafe names in the earlier tree
    std::vector<std::string> Failed;   // could not be read or written; logged
};

// Copies every category as above, then waits 500 ms with messages running and sets the folder bar to the
// number of template categories. Failures are logged and the copy goes on with the next file.
TMigrationResult MigratePreviousContent(const std::string& programFolder, const std::string& contentFolder,
                                        const TMigrationProgress& progress,
                                        TMessagePump& pump = ApplicationMessagePump());
