/*
 * The New dialog's model: it holds the texts and choices of the dialog's boxes (project, location,
 * file name, size, unit, resolution and background output), answers their edits and clicks, and on
 * OK checks them, stores them and builds a TNewDialogResult. FormCreate fills the boxes from
 * stored canvas settings or from defaults. proResetCanvasDefalut keeps StoredWidth, StoredHeight,
 * StoredResolution and StoredUnit, which are the base that a unit change converts from. The
 * location text and its two ticks call one another, and equality guards end that loop. btnOkClick
 * sets FResult only when PassesChecks lets every box through; otherwise it leaves FocusRequest on
 * the box at fault.
 */
#include "editor/models/NewDialogModel.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "editor/commands/HelpCommands.h"
#include "editor/frame/unitLib.h"
#include "engine/dtpPage.h"
#include "engine/dtpShape.h"
#include "platform/ColorNames.h"
#include "platform/Exceptions.h"
#include "platform/Folders.h"
#include "platform/SettingsStore.h"
#include "platform/TextValues.h"

namespace fs = std::filesystem;

namespace sizeboxes {

std::string Trimmed(std::string_view text)
{
    return std::string(TrimBlanks(text));
}

// The optional tells a text that is no number apart from a text that reads as 0.
std::optional<double> NumberIn(std::string_view text)
{
    double value = 0;
    if (!TryTextToFloat(text, value)) return std::nullopt;
    return value;
}

std::string OneDecimal(double value)
{
    char text[64];
    // Fixed notation with one decimal, so a paper side of 297 becomes "297.0".
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1).ptr;
    std::string shown(text, end);
    if (shown.size() < 3) shown.insert(0, 3 - shown.size(), ' ');
    return shown;
}

// Runs the same reader that PassesChecks uses later and throws the value away, so the caller gets
// the reader's own message, or an empty string when the text reads.
std::string NumberReaderMessage(std::string_view text, bool whole)
{
    try {
        if (whole)
            TextToInteger(text);
        else
            TextToFloat(text);
    } catch (const EConvertError& error) {
        return error.what();
    }
    return {};
}

// Swaps the two sides for the landscape tick. Height gets width's number written again by
// FloatToText, and an empty width counts as 0. For example, width " 210" and height "297" become
// width "297" and height FloatToText(210).
void SwapSides(std::string& width, std::string& height)
{
    const std::string trimmed = Trimmed(width);
    const std::optional<double> w = trimmed.empty() ? std::optional<double>(0) : NumberIn(trimmed);
    // A width that is no number stays where it is rather than turn into a wrong one.
    if (!w) return;
    width = height;
    height = FloatToText(*w);
}

}  // namespace sizeboxes

using namespace sizeboxes;

TNewDialogModel::TNewDialogModel(TEditorServices& services) : FServices(services) {}

std::string TCanvasSizeBoxes::UnitText() const
{
    // An index with no unit behind it, such as -1 for no choice, gives an empty text.
    return UnitIndex >= 0 && UnitIndex < static_cast<int>(kNewUnits.size()) ? kNewUnits[UnitIndex] : "";
}

// Converts from the stored base values, not from the current texts. Switching mm to inches and
// back therefore starts from the same numbers each time and does not pile up rounding. The stored
// unit is left as it is, because the stored values are still in it. If a conversion fails, the new
// index is kept but both boxes stay unchanged.
void TCanvasSizeBoxes::ChangeUnit(int index, TUnitRounding rounding)
{
    if (index < 0 || index >= static_cast<int>(kNewUnits.size())) return;
    UnitIndex = index;
    const std::string to = UnitText();
    const auto width = ConvertUnit(StoredUnit, to, StoredWidth, StoredResolution, rounding);
    const auto height = ConvertUnit(StoredUnit, to, StoredHeight, StoredResolution, rounding);
    if (!width || !height) return;
    Width = FloatToText(*width);
    Height = FloatToText(*height);
}

// Returns true only when real paper sizes were written. Entries past kLastRealPaperSize still
// become the chosen preset but leave the sizes alone. Paper sizes are written in millimetres and
// swapped when Landscape is ticked: with Landscape ticked and a 210 by 297 paper, Width is "297.0"
// and Height is "210.0".
bool TCanvasSizeBoxes::ChoosePaper(int index)
{
    if (index < 0 || index >= static_cast<int>(PageSizes.size())) return false;
    PageSizeIndex = index;
    if (index > kLastRealPaperSize) return false;
    UnitIndex = kMmIndex;
    const TPaperSizeInfoRec& paper = PaperSizes[static_cast<std::size_t>(index)];
    Width = OneDecimal(Landscape ? paper.Height : paper.Width);
    Height = OneDecimal(Landscape ? paper.Width : paper.Height);
    return true;
}

void TCanvasSizeBoxes::chkLandscapeClick(bool ticked)
{
    // Swaps the box texts rather than reloading a preset, so typed sizes turn too.
    Landscape = ticked;
    SwapSides(Width, Height);
}

// The order matters. Locations and project folders are loaded before the location text is set.
// Output is set to None before the stored settings are read, so a missing stored output leaves
// None. The defaults apply only when width or resolution is still empty: a white 5 by 5 inch
// canvas. The closing proResetCanvasDefalut makes the stored base match the boxes.
void TNewDialogModel::FormCreate()
{
    LoadLocations();
    Companies = ListProjectFolders();
    // The folders listed now decide later, in btnOkClick, whether the project's folder has to be
    // made.
    FListedFolders = Companies;
    SetLocationText(ProjectsFolder);
    SetOriginalLocationBox(true);
    PageSizes.clear();
    for (const TPaperSizeInfoRec& paper : PaperSizes) PageSizes.emplace_back(paper.Name);
    ChooseOutput(TNewOutput::None);
    readStoredCanvas();
    if (Trimmed(Width).empty() || Trimmed(Resolution).empty()) {
        UnitIndex = kInchesIndex;
        Width = "5";
        Height = "5";
        Resolution = kDefaultResolution;
        ChooseOutput(TNewOutput::White);
        StoredUnit = kNewUnits[kInchesIndex];
    }
    // The preset and the orientation only show what the sizes are: the boxes keep their texts.
    const double width = NumberIn(Width).value_or(0);
    const double height = NumberIn(Height).value_or(0);
    // A text that is no number counts as 0 here. Landscape is true only when width is strictly
    // greater, so a square counts as upright.
    PageSizeIndex = FindPaperSize(static_cast<float>(width), static_cast<float>(height));
    Landscape = width > height;
    proResetCanvasDefalut();
}

void TNewDialogModel::readStoredCanvas()
{
    const TSettingsStore store;
    // Without a readable store or the project key, nothing is read and FormCreate's empty-box
    // check decides.
    if (!store.CanRead() || !store.KeyExists(ProjectKey)) return;
    Width = store.ReadString(ProjectKey, CanvasWidthValue);
    Height = store.ReadString(ProjectKey, CanvasHeightValue);
    Resolution = store.ReadString(ProjectKey, CanvasResolutionValue);
    const std::string unit = store.ReadString(ProjectKey, CanvasMeasureTypeValue);
    // A text that is none of the units leaves the choice as it was.
    if (const int index = FindComboItem(kNewUnits, unit); index >= 0) UnitIndex = index;
    // Kept even when the text names no unit. proResetCanvasDefalut later replaces it with the
    // chosen unit's text.
    StoredUnit = unit;
    const std::string output = store.ReadString(ProjectKey, CanvasOutputValue);
    if (output == kOutputWhite) {
        ChooseOutput(TNewOutput::White);
    } else if (output == kOutputTransparent) {
        ChooseOutput(TNewOutput::Transparent);
    } else if (output == kOutputColour) {
        ChooseOutput(TNewOutput::Colour);
        Colour = StringToColor(store.ReadString(ProjectKey, CanvasColorValue), Colour);
    } else if (output == kOutputPicture) {
        ChooseOutput(TNewOutput::Picture);
        PictureFile = store.ReadString(ProjectKey, CanvasBackgroundImageValue);
        PictureHint = PictureFile;
        // "-1" means tiled, which is the same text StoreCanvasSettings writes.
        Tiled = store.ReadString(ProjectKey, CanvasImageStyleValue) == "-1";
    }
}

// Snapshots the boxes as the base for later unit changes. It runs after a box is left or a preset
// is chosen, so a unit change starts from what is now shown.
void TNewDialogModel::proResetCanvasDefalut()
{
    StoredUnit = Trimmed(UnitText());
    // A box that holds no number keeps what was remembered for it; OK tells the user.
    if (const auto width = NumberIn(Width)) StoredWidth = *width;
    if (const auto height = NumberIn(Height)) StoredHeight = *height;
    if (const auto resolution = NumberIn(Resolution)) StoredResolution = *resolution;
}

// ---- Names and location -----------------------------------------------------------------------------------

void TNewDialogModel::cmbCompaniesChange(const std::string& text)
{
    ProjectName = text;
    // A chosen or typed project name also fills the file name, trimmed.
    FileName = Trimmed(text);
}

void TNewDialogModel::EditLocation(const std::string& text)
{
    SetLocationText(text);
}

void TNewDialogModel::SetLocationText(const std::string& text)
{
    // This guard ends the loop. SetLocationText leads to txtFileLocationChange, then
    // SetOriginalLocationBox, then chkOriginalLocationClick, then SetLocationText(ProjectsFolder).
    // That last call returns here because Location already holds that text.
    if (text == Location) return;
    Location = text;
    txtFileLocationChange();
}

void TNewDialogModel::txtFileLocationChange()
{
    // Both ticks follow the text. If ProjectsFolder and OpenLocation are the same folder, both end
    // up ticked.
    SetOriginalLocationBox(Location == ProjectsFolder);
    SetSavedLocationBox(Location == OpenLocation);
    LocationHint = Location;
}

void TNewDialogModel::SetOriginalLocationBox(bool ticked)
{
    // Only a real change runs the click handler, which is what lets the location loop settle.
    if (ticked == OriginalLocation) return;
    OriginalLocation = ticked;
    chkOriginalLocationClick();
}

void TNewDialogModel::SetSavedLocationBox(bool ticked)
{
    if (ticked == SavedLocation) return;
    SavedLocation = ticked;
    chkSavedLocationClick();
}

void TNewDialogModel::chkOriginalLocationClick()
{
    if (OriginalLocation) SetLocationText(ProjectsFolder);
}

void TNewDialogModel::chkSavedLocationClick()
{
    if (SavedLocation) SetLocationText(OpenLocation);
}

// Unlike SetOriginalLocationBox, this runs the handler even when nothing changed. Unticking leaves
// the location where it is.
void TNewDialogModel::ClickOriginalLocation(bool ticked)
{
    OriginalLocation = ticked;
    chkOriginalLocationClick();
}

void TNewDialogModel::ClickSavedLocation(bool ticked)
{
    SavedLocation = ticked;
    chkSavedLocationClick();
}

void TNewDialogModel::btnBrowseFolderClick()
{
    const std::string folder = FServices.BrowseForFolder(kNewBrowseFolderTitle, Trimmed(Location));
    // An empty answer means no folder was picked, so the location stays.
    if (!folder.empty()) SetLocationText(folder);
}

void TNewDialogModel::EditFileName(const std::string& text)
{
    FileName = text;
}

// ---- Size, unit, preset, orientation ----------------------------------------------------------------------

void TNewDialogModel::EditWidth(const std::string& text)
{
    Width = text;
}

void TNewDialogModel::EditHeight(const std::string& text)
{
    Height = text;
}

void TNewDialogModel::EditResolution(const std::string& text)
{
    Resolution = text;
}

void TNewDialogModel::txtWidthExit()
{
    const std::string width = Trimmed(Width);
    // An empty or "0" width asks for focus back and is not remembered. Any other text, even one
    // that is no number, goes on to proResetCanvasDefalut, which keeps the old base for it.
    if (width.empty() || width == "0")
        FocusRequest = TNewField::Width;
    else
        proResetCanvasDefalut();
}

void TNewDialogModel::txtHeightExit()
{
    const std::string height = Trimmed(Height);
    if (height.empty() || height == "0")
        FocusRequest = TNewField::Height;
    else
        proResetCanvasDefalut();
}

void TNewDialogModel::txtResolutionExit()
{
    const std::string resolution = Trimmed(Resolution);
    // Unlike the sides, an empty or "0" resolution is replaced by the default instead of taking
    // focus back.
    if (resolution.empty() || resolution == "0") Resolution = kDefaultResolution;
    proResetCanvasDefalut();
}

void TNewDialogModel::cmbPageSizesExit()
{
    proResetCanvasDefalut();
}

void TNewDialogModel::cmbMesureChange(int index)
{
    ChangeUnit(index, TUnitRounding::MarkedCells);
}

void TNewDialogModel::cmbPageSizesChange(int index)
{
    // Only a real paper size updates the stored base; other presets change nothing else.
    if (ChoosePaper(index)) proResetCanvasDefalut();
}

// ---- Output -----------------------------------------------------------------------------------------------

void TNewDialogModel::ChooseOutput(TNewOutput output)
{
    // The colour and picture boxes are enabled only for their own output.
    Output = output;
    ColourEnabled = output == TNewOutput::Colour;
    PictureEnabled = output == TNewOutput::Picture;
}

void TNewDialogModel::PickColour(TColor colour)
{
    Colour = colour;
}

void TNewDialogModel::btnBrowsePictureClick()
{
    const std::optional<std::string> file =
        FServices.OpenFileDialog(PictureFilter, kNewBrowsePictureTitle, GetMyPicturesFolder());
    if (!file) return;
    PictureFile = *file;
    PictureHint = PictureFile;
}

void TNewDialogModel::ClickTiled(bool ticked)
{
    Tiled = ticked;
}

// ---- OK ---------------------------------------------------------------------------------------------------

bool TNewDialogModel::Refuse(const std::string& text, TMsgDlgType type, TNewField focus)
{
    // Always returns false, so PassesChecks can return its result directly. FocusRequest tells the
    // view which box to focus.
    FServices.MessageDlg(text, type, mbOK);
    FocusRequest = focus;
    return false;
}

// Checks run in a fixed order, and the first failure shows its message and stops. Resolution comes
// before the sides because IsCanvasSizeTooLarge needs it. Each reader check runs before the
// matching TextToInteger or TextToFloat, so those calls meet only texts that read.
bool TNewDialogModel::PassesChecks(double& width, double& height, int& resolution)
{
    const std::string project = Trimmed(ProjectName);
    const std::string location = Trimmed(Location);
    const std::string unit = Trimmed(UnitText());
    if (project.empty()) return Refuse(kNewNoProjectText, mtWarning, TNewField::Project);
    // The project's name becomes a folder inside the location, so it must be exactly one folder name.
    if (!IsSafeProjectName(project)) return Refuse(kNewInvalidNameText, mtInformation, TNewField::Project);
    if (location.empty()) return Refuse(kNewNoFolderText, mtWarning, TNewField::Location);

    const std::string resolutionText = Trimmed(Resolution);
    const std::string badResolution = NumberReaderMessage(resolutionText, true);
    if (!badResolution.empty()) return Refuse(badResolution, mtError, TNewField::Resolution);
    resolution = TextToInteger(resolutionText);
    if (resolution < kMinNewResolution)
        return Refuse(kNewLowResolutionText, mtInformation, TNewField::Resolution);
    if (resolution > kMaxNewResolution)
        return Refuse(kNewHighResolutionText, mtInformation, TNewField::Resolution);

    // References let one loop run the same checks on Width and then Height, writing into the
    // caller's outputs.
    const struct {
        const std::string& Text;
        double& Value;
        TNewField Field;
    } sides[] = {{Width, width, TNewField::Width}, {Height, height, TNewField::Height}};
    for (const auto& side : sides) {
        const std::string text = Trimmed(side.Text);
        const std::string bad = NumberReaderMessage(text, false);
        if (!bad.empty()) return Refuse(bad, mtError, side.Field);
        side.Value = TextToFloat(text);
        // A pasted or stored side of 0 or less (the keys give neither) makes no canvas.
        if (!(side.Value > 0)) return Refuse(kNewEmptySizeText, mtWarning, side.Field);
        if (IsCanvasSizeTooLarge(unit, static_cast<float>(side.Value), resolution))
            return Refuse(kNewTooLargeText, mtWarning, side.Field);
    }

    std::error_code error;
    // With the error_code overload, a path that cannot be examined counts as no folder instead of
    // throwing.
    if (!fs::is_directory(fs::path(location), error))
        return Refuse(kNewMissingFolderText, mtWarning, TNewField::Location);
    if (Output == TNewOutput::Picture) {
        const std::string picture = Trimmed(PictureFile);
        if (picture.empty()) return Refuse(kNewNoPictureText, mtInformation, TNewField::PictureFile);
        if (!fs::is_regular_file(fs::path(picture), error))
            return Refuse(kNewMissingPictureText, mtInformation, TNewField::PictureFile);
    }
    return true;
}

void TNewDialogModel::StoreCanvasSettings()
{
    // Nothing is stored when the store cannot be written. Only the keys of the chosen output are
    // written, so the keys of other outputs keep their older values. None writes no output key at
    // all.
    TSettingsStore store;
    if (!store.CanWrite()) return;
    store.WriteString(ProjectKey, CanvasWidthValue, Trimmed(Width));
    store.WriteString(ProjectKey, CanvasHeightValue, Trimmed(Height));
    store.WriteString(ProjectKey, CanvasMeasureTypeValue, Trimmed(UnitText()));
    store.WriteString(ProjectKey, CanvasResolutionValue, Trimmed(Resolution));
    switch (Output) {
        case TNewOutput::White:
            store.WriteString(ProjectKey, CanvasOutputValue, kOutputWhite);
            break;
        case TNewOutput::Transparent:
            store.WriteString(ProjectKey, CanvasOutputValue, kOutputTransparent);
            break;
        case TNewOutput::Colour:
            store.WriteString(ProjectKey, CanvasOutputValue, kOutputColour);
            store.WriteString(ProjectKey, CanvasColorValue, ColorToString(Colour));
            break;
        case TNewOutput::Picture:
            store.WriteString(ProjectKey, CanvasOutputValue, kOutputPicture);
            store.WriteString(ProjectKey, CanvasBackgroundImageValue, Trimmed(PictureFile));
            store.WriteString(ProjectKey, CanvasImageStyleValue, Tiled ? "-1" : "0");
            break;
        case TNewOutput::None:
            break;
    }
}

void TNewDialogModel::btnOkClick()
{
    double width = 0;
    double height = 0;
    int resolution = 0;
    if (!PassesChecks(width, height, resolution)) return;
    const std::string project = Trimmed(ProjectName);
    const std::string location = Trimmed(Location);
    TNewDialogResult result;
    // With the original location ticked, the project becomes a folder under ProjectsFolder, made
    // only if it was not listed when the dialog opened, and result.Location is left unset.
    // Otherwise the typed location goes into the result.
    if (OriginalLocation) {
        if (std::find(FListedFolders.begin(), FListedFolders.end(), project) == FListedFolders.end()) {
            // A folder that cannot be made is not told here: the first save into it fails and says why.
            std::error_code ignored;
            fs::create_directory(fs::path(ProjectsFolder) / fs::path(project), ignored);
        }
    } else {
        result.Location = location;
    }
    result.Title = Trimmed(FileName);
    StoreCanvasSettings();
    // The location is saved as the open location whichever tick was used.
    SaveOpenLocation(location);

    result.Width = width;
    result.Height = height;
    result.Unit = Trimmed(UnitText());
    result.Resolution = resolution;
    switch (Output) {
        case TNewOutput::Colour:
            result.Background = TNewBackground::Colour;
            break;
        case TNewOutput::Transparent:
            result.Background = TNewBackground::Transparent;
            break;
        case TNewOutput::Picture:
            result.Background = TNewBackground::Picture;
            break;
        case TNewOutput::White:
        // No chosen output gives a white background, the same as White.
        case TNewOutput::None:
            result.Background = TNewBackground::White;
            break;
    }
    const TColor rgb = ColorToRGB(Colour);
    // Packs the colour as 0xRRGGBB: red 0x12, green 0x34 and blue 0x56 give 0x123456.
    result.ColourRgb = (uint32_t{GetRValue(rgb)} << 16) | (uint32_t{GetGValue(rgb)} << 8) | GetBValue(rgb);
    result.PictureFile = Trimmed(PictureFile);
    result.Tiled = Tiled;
    result.ProjectName = project;
    // FResult is set only here, after every check has passed. A refused OK leaves it as it was.
    FResult = result;
}

void TNewDialogModel::Help()
{
    // The help topic is appended to the help file's name.
    ShowHelpFile(FServices.Shell(), HelpFileName + std::string(kTopicFirstLogo));
}
