/*
 * Runs the Save dialog's state without a window. FormCreate fills the project list, preview pages,
 * names and location from the request and the stored locations. The location text and its two
 * boxes keep each other in step: each setter acts only on a real change, so the calls between them
 * stop after one round. OK runs PassesChecks, which stops at the first refusal with a message and
 * a focus request. Only a passing OK makes the project folder, stores the location and sets
 * Result.
 */
#include "editor/models/SaveDialogModel.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "editor/frame/EditorState.h"
#include "editor/commands/FileCommands.h"
#include "editor/commands/HelpCommands.h"
#include "editor/frame/unitLib.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "platform/Folders.h"
#include "platform/Streams.h"
#include "platform/TextValues.h"

namespace fs = std::filesystem;

namespace {

// Turns TrimBlanks' view into an owning string, so the result outlives the text it was cut from.
std::string Trimmed(std::string_view text)
{
    return std::string(TrimBlanks(text));
}

}  // namespace

TSaveDialogModel::TSaveDialogModel(TEditorServices& services, TSaveDialogRequest request)
    : FServices(services), FRequest(std::move(request))
{
}

void TSaveDialogModel::FormCreate()
{
    LoadLocations();
    // The hint starts from whatever Location holds after LoadLocations; SetLocationText below
    // replaces it only when the text changes.
    LocationHint = Trimmed(Location);
    Companies = ListProjectFolders();
    // With no project folders the combo has no selection (-1); otherwise the first folder is
    // selected.
    CompanyIndex = Companies.empty() ? -1 : 0;
    ProjectName = FRequest.ProjectName;
    loadPreviewPages();
    if (!Trimmed(FRequest.ProjectLocation).empty()) {
        SetLocationText(FRequest.ProjectLocation);
        SetOriginalLocationBox(false);
    } else {
        SetLocationText(ProjectsFolder);
        SetOriginalLocationBox(true);
    }
    FileName = FRequest.DocumentTitle;
}

void TSaveDialogModel::FormShow()
{
    Title = FRequest.Caption;
}

void TSaveDialogModel::loadPreviewPages()
{
    PreviewPages = FRequest.PageNames;
    PreviewIndex = PreviewPages.empty() ? -1 : 0;
}

void TSaveDialogModel::cmbCompaniesChange(const std::string& text)
{
    // ProjectName keeps the text as typed, while FileName gets a trimmed copy that EditFileName
    // may later change on its own.
    ProjectName = text;
    FileName = Trimmed(text);
}

void TSaveDialogModel::EditFileName(const std::string& text)
{
    FileName = text;
}

void TSaveDialogModel::SelectPreviewPage(int index)
{
    // Indexes outside the list, including -1, are ignored, so PreviewIndex stays -1 or a valid
    // index.
    if (index >= 0 && index < static_cast<int>(PreviewPages.size())) PreviewIndex = index;
}

void TSaveDialogModel::SetLocationText(const std::string& text)
{
    // This early return ends the cycle. A box ticked by txtFileLocationChange calls
    // SetLocationText again with the same folder, and the call stops here.
    if (text == Location) return;
    Location = text;
    txtFileLocationChange();
}

void TSaveDialogModel::txtFileLocationChange()
{
    // Each box is ticked exactly when the location equals its folder. If ProjectsFolder and
    // SaveLocation hold the same text, both boxes tick.
    SetOriginalLocationBox(Location == ProjectsFolder);
    SetSavedLocationBox(Location == SaveLocation);
    LocationHint = Location;
}

void TSaveDialogModel::SetOriginalLocationBox(bool ticked)
{
    // Only a change runs the handler. Clearing a box never moves the location, because the
    // handlers act only when ticked.
    if (ticked == OriginalLocation) return;
    OriginalLocation = ticked;
    chkOriginalLocationClick();
}

void TSaveDialogModel::SetSavedLocationBox(bool ticked)
{
    if (ticked == SavedLocation) return;
    SavedLocation = ticked;
    chkSavedLocationClick();
}

void TSaveDialogModel::chkOriginalLocationClick()
{
    if (OriginalLocation) SetLocationText(ProjectsFolder);
}

void TSaveDialogModel::chkSavedLocationClick()
{
    if (SavedLocation) SetLocationText(SaveLocation);
}

void TSaveDialogModel::ClickOriginalLocation(bool ticked)
{
    // A user's click always runs the handler, even without a change. Ticking moves the location to
    // the box's folder; clearing leaves it where it is.
    OriginalLocation = ticked;
    chkOriginalLocationClick();
}

void TSaveDialogModel::ClickSavedLocation(bool ticked)
{
    SavedLocation = ticked;
    chkSavedLocationClick();
}

void TSaveDialogModel::btnBrowseFolderClick()
{
    // Browsing starts at the trimmed location. An empty answer, such as a cancelled browse, keeps
    // the current location.
    const std::string folder = FServices.BrowseForFolder(kSaveBrowseTitle, Trimmed(Location));
    if (!folder.empty()) SetLocationText(folder);
}

bool TSaveDialogModel::Refuse(const char* text, TMsgDlgType type, TSaveField focus)
{
    FServices.MessageDlg(text, type, mbOK);
    FocusRequest = focus;
    return false;
}

// The checks run in this order: blank project, file name and folder; project name; file name and
// its length; the overwrite question; and last, whether the folder exists.
bool TSaveDialogModel::PassesChecks()
{
    const std::string project = Trimmed(ProjectName);
    const std::string name = Trimmed(FileName);
    const std::string location = Trimmed(Location);
    if (project.empty()) return Refuse(kSaveNoProjectText, mtWarning, TSaveField::Project);
    if (name.empty()) return Refuse(kSaveNoFileNameText, mtWarning, TSaveField::FileName);
    if (location.empty()) return Refuse(kSaveNoFolderText, mtWarning, TSaveField::Location);
    // The project may come from a file that was opened: it becomes a folder name, so it must be one.
    if (!IsSafeProjectName(project)) return Refuse(kSaveInvalidNameText, mtInformation, TSaveField::Project);
    // Template mode saves as ".mkt"; any other mode saves as ".mkw". For ".mkw", a name of n bytes
    // passes when n + 4 + kSideFileExtraBytes is at most kMaxFileNameBytes.
    const char* extension = FRequest.Mode == kSaveModeTemplate ? ".mkt" : ".mkw";
    // The save writes a temporary file beside the project first, whose name is longer by some bytes.
    if (!IsValidFileName(name) ||
        name.size() + std::string_view(extension).size() + kSideFileExtraBytes > kMaxFileNameBytes)
        return Refuse(kSaveInvalidNameText, mtInformation, TSaveField::FileName);
    // The error_code overloads report failure instead of throwing. A path that cannot be examined
    // counts as absent for exists and as no folder for is_directory.
    std::error_code error;
    // The question is asked only when the target file exists. Any answer but Yes keeps the dialog
    // open with the focus on the file name, and no further message is shown.
    if (fs::exists(JoinSavePath({location, project, name, 0}, extension), error) &&
        FServices.MessageDlg(kSaveOverwriteText, mtWarning, mbYes | mbNo) != mrYes) {
        FocusRequest = TSaveField::FileName;
        return false;
    }
    if (!fs::is_directory(location, error))
        return Refuse(kSaveMissingFolderText, mtWarning, TSaveField::Location);
    return true;
}

void TSaveDialogModel::btnOkClick()
{
    if (!PassesChecks()) return;
    const std::string project = Trimmed(ProjectName);
    const std::string location = Trimmed(Location);
    // A folder that cannot be made is not told here: the save into it fails and says why.
    std::error_code ignored;
    // An existing project folder is no failure here; the error code is dropped.
    fs::create_directory(fs::path(location) / project, ignored);
    SaveSaveLocation(location);
    // The result index is -1 when there are no preview pages; otherwise it is the chosen page.
    FResult =
        TSaveDialogResult{location, project, Trimmed(FileName), PreviewPages.empty() ? -1 : PreviewIndex};
}

void TSaveDialogModel::Help()
{
    ShowHelpFile(FServices.Shell(), HelpFileName + std::string(kTopicSavingLogo));
}
