#pragma once
// The New dialog without its window: the project, its folder and the logo's name; the canvas size with its
// unit, resolution, preset and orientation; the canvas output; the values it remembers between visits and the
// checks of OK. The window (editor/dialogs/unitNew) shows these values after each action and forwards what
// the user does; tests drive the model with scripted services.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/frame/EditorServices.h"
#include "editor/frame/LibMessages.h"
#include "platform/Colors.h"

// The messages of OK's checks.
inline constexpr const char* kNewNoProjectText = LibMessage(64565);
inline constexpr const char* kNewNoFolderText = LibMessage(64566);
inline constexpr const char* kNewInvalidNameText = LibMessage(64574);
inline constexpr const char* kNewLowResolutionText = LibMessage(64568);
inline constexpr const char* kNewTooLargeText = LibMessage(64569);
inline constexpr const char* kNewHighResolutionText = "Cannot enter resolution more than 999.";
inline constexpr const char* kNewEmptySizeText = "Please enter Canvas width and height greater than 0";
inline constexpr const char* kNewMissingFolderText = LibMessage(64570);
inline constexpr const char* kNewNoPictureText = LibMessage(64572);
inline constexpr const char* kNewMissingPictureText = LibMessage(64573);
inline constexpr const char* kNewBrowseFolderTitle = "Select Destination Folder";
inline constexpr const char* kNewBrowsePictureTitle = "Select background image";

// The texts the stored canvas output is one of.
inline constexpr const char* kOutputWhite = "White";
inline constexpr const char* kOutputTransparent = "Transparent";
inline constexpr const char* kOutputColour = "Background";
inline constexpr const char* kOutputPicture = "BackgroundImage";

// The unit box's items, in their order.
inline constexpr std::array<const char*, 4> kNewUnits = {"Pixels", "Inches", "Cm", "Mm"};
// The lowest resolution OK takes, in dots per inch.
inline constexpr int kMinNewResolution = 25;
// The highest: the resolution box holds three digits.
inline constexpr int kMaxNewResolution = 999;

// The text rules of the canvas size boxes, which the New dialog and the Canvas Setup page share.
namespace sizeboxes {
inline constexpr int kInchesIndex = 1;
inline constexpr int kMmIndex = 3;
// The preset boxes' entries before "Custom" are real paper sizes.
inline constexpr int kLastRealPaperSize = 6;
inline constexpr const char* kDefaultResolution = "300";

std::string Trimmed(std::string_view text);
// The number in a box, or nothing when the box holds none.
std::optional<double> NumberIn(std::string_view text);
// A side as the size boxes show it, "%3.1f", whatever the user's locale.
std::string OneDecimal(double value);
// What the number reader says of a text that is no number; empty when it is one.
std::string NumberReaderMessage(std::string_view text, bool whole);
// Landscape ticked or cleared: the sides change places; a width that is no number leaves both as they are.
void SwapSides(std::string& width, std::string& height);
}  // namespace sizeboxes

enum class TUnitRounding;

// The canvas size boxes' values, with the unit, preset and Landscape rules both forms apply to them.
struct TCanvasSizeBoxes {
    std::string Width;
    std::string Height;
    std::string Resolution;
    // The unit box's item ("Pixels", "Inches", "Cm", "Mm"), -1 for none.
    int UnitIndex = -1;
    std::vector<std::string> PageSizes;
    int PageSizeIndex = -1;
    bool Landscape = false;

    // ---- Remembered between conversions: the size as last stored, in StoredUnit
    std::string StoredUnit;
    double StoredWidth = 0;
    double StoredHeight = 0;
    double StoredResolution = 0;

    // The unit box's text, "" for none.
    std::string UnitText() const;
    // An item chosen in the unit box: always from the stored size, so that several changes in a row lose
    // nothing to rounding; a size that does not convert leaves the boxes as they are.
    void ChangeUnit(int index, TUnitRounding rounding);
    // An item chosen in the preset box; true when it is a real paper size, now in the boxes in millimetres,
    // turned for Landscape.
    bool ChoosePaper(int index);
    // Landscape clicked, now in the given state: width and height change places.
    void chkLandscapeClick(bool ticked);
};

// The canvas output options; None until one is chosen.
enum class TNewOutput { None, White, Colour, Transparent, Picture };
// What the dialog asks the window to focus.
enum class TNewField { None, Project, Location, Width, Height, Resolution, PictureFile };

class TNewDialogModel : public TCanvasSizeBoxes {
public:
    explicit TNewDialogModel(TEditorServices& services);

    // ---- The form's life
    // Reads the stored locations, the project folders and the stored canvas settings; the dialog is made for
    // one use.
    void FormCreate();

    // ---- The user's actions
    // The project typed or picked; the logo's name follows it.
    void cmbCompaniesChange(const std::string& text);
    void EditLocation(const std::string& text);
    // A box the user clicked, now in the given state.
    void ClickOriginalLocation(bool ticked);
    void ClickSavedLocation(bool ticked);
    void btnBrowseFolderClick();
    void EditFileName(const std::string& text);
    void EditWidth(const std::string& text);
    void EditHeight(const std::string& text);
    void EditResolution(const std::string& text);
    // The focus left the box.
    void txtWidthExit();
    void txtHeightExit();
    void txtResolutionExit();
    void cmbPageSizesExit();
    // An item chosen in the unit box: the remembered size in the unit now chosen.
    void cmbMesureChange(int index);
    // An item chosen in the preset box: a paper size in millimetres, turned for landscape.
    void cmbPageSizesChange(int index);
    void ChooseOutput(TNewOutput output);
    void PickColour(TColor colour);
    void btnBrowsePictureClick();
    void ClickTiled(bool ticked);
    // Runs the checks; on success makes the project folder, stores the canvas settings and the location, and
    // sets Result.
    void btnOkClick();
    // F1: the help page on making a first logo.
    void Help();

    // Set once OK passed its checks.
    const std::optional<TNewDialogResult>& Result() const { return FResult; }

    // ---- What the window shows
    std::vector<std::string> Companies;
    std::string ProjectName;
    std::string Location;
    std::string LocationHint;
    bool OriginalLocation = false;
    bool SavedLocation = false;
    std::string FileName;
    TNewOutput Output = TNewOutput::None;
    TColor Colour = clBlack;
    bool ColourEnabled = true;
    std::string PictureFile;
    std::string PictureHint;
    bool PictureEnabled = true;
    bool Tiled = false;
    // Set by an action that wants the focus somewhere; the window moves it there and clears it.
    TNewField FocusRequest = TNewField::None;

private:
    void readStoredCanvas();
    void proResetCanvasDefalut();
    void SetLocationText(const std::string& text);
    void txtFileLocationChange();
    void SetOriginalLocationBox(bool ticked);
    void SetSavedLocationBox(bool ticked);
    void chkOriginalLocationClick();
    void chkSavedLocationClick();
    // Shows the message of a failed check and asks for the focus; always false.
    bool Refuse(const std::string& text, TMsgDlgType type, TNewField focus);
    bool PassesChecks(double& width, double& height, int& resolution);
    void StoreCanvasSettings();

    TEditorServices& FServices;
    // The project folders listed at creation, for OK's test of an existing project.
    std::vector<std::string> FListedFolders;
    std::optional<TNewDialogResult> FResult;
};
