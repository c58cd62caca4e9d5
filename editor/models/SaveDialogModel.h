#pragma once
// The Save dialog without its window: what it shows, how the location and its two boxes follow each other,
// and the checks of OK. The window (editor/dialogs/unitSave) shows these values after each action and
// forwards what the user does; tests drive the model with scripted services.

#include <optional>
#include <string>
#include <vector>

#include "editor/frame/EditorContext.h"
#include "editor/frame/EditorServices.h"
#include "editor/frame/LibMessages.h"

// The messages of OK's checks.
inline constexpr const char* kSaveNoProjectText = LibMessage(64565);
inline constexpr const char* kSaveNoFileNameText = LibMessage(64567);
inline constexpr const char* kSaveNoFolderText = LibMessage(64566);
inline constexpr const char* kSaveInvalidNameText = LibMessage(64574);
inline constexpr const char* kSaveOverwriteText = LibMessage(64571);
inline constexpr const char* kSaveMissingFolderText = LibMessage(64570);
inline constexpr const char* kSaveBrowseTitle = "Select Destination Folder";
// The form's own title, shown until the dialog's caption replaces it.
inline constexpr const char* kSaveFormTitle = "Save Project";

// What the dialog asks the window to focus after a refused OK.
enum class TSaveField { None, Project, FileName, Location };

class TSaveDialogModel {
public:
    TSaveDialogModel(TEditorServices& services, TSaveDialogRequest request);

    // ---- The form's life
    // Reads the stored locations and fills every field; the dialog is made for one use.
    void FormCreate();
    // The caption goes into the title banner.
    void FormShow();

    // ---- The user's actions
    // The project typed or picked; the file name follows it.
    void cmbCompaniesChange(const std::string& text);
    void EditFileName(const std::string& text);
    void SelectPreviewPage(int index);
    // A box the user clicked, now in the given state.
    void ClickOriginalLocation(bool ticked);
    void ClickSavedLocation(bool ticked);
    void btnBrowseFolderClick();
    // Runs the checks; on success makes the project folder, stores the location and sets Result.
    void btnOkClick();
    // F1: the help page on saving.
    void Help();

    int Mode() const { return FRequest.Mode; }
    const std::string& Caption() const { return FRequest.Caption; }
    // Set once OK passed its checks.
    const std::optional<TSaveDialogResult>& Result() const { return FResult; }

    // ---- What the window shows
    std::string Title = kSaveFormTitle;
    std::vector<std::string> Companies;
    int CompanyIndex = -1;
    std::string ProjectName;
    std::string FileName;
    std::string Location;
    std::string LocationHint;
    bool OriginalLocation = false;
    bool SavedLocation = false;
    std::vector<std::string> PreviewPages;
    int PreviewIndex = -1;
    // Set by a refused OK; the window moves the focus there and clears it.
    TSaveField FocusRequest = TSaveField::None;

private:
    void loadPreviewPages();
    // The location set from code: a changed text runs txtFileLocationChange.
    void SetLocationText(const std::string& text);
    void txtFileLocationChange();
    // A box set from code: a changed state runs its click handling.
    void SetOriginalLocationBox(bool ticked);
    void SetSavedLocationBox(bool ticked);
    void chkOriginalLocationClick();
    void chkSavedLocationClick();
    // Shows the message of a failed check and asks for the focus; always false.
    bool Refuse(const char* text, TMsgDlgType type, TSaveField focus);
    bool PassesChecks();

    TEditorServices& FServices;
    TSaveDialogRequest FRequest;
    std::optional<TSaveDialogResult> FResult;
};
