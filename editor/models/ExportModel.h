#pragma once
// The export wizard without its window: six stages (group, file type, format options, size, destination,
// converting), the modes the callers open it in, the checks of the destination in their order, the picture
// size, and procExport, which renders the current page and writes it as a picture or a one-page PDF. The
// dialog (editor/dialogs/unitExport) shows these values and forwards the user's actions; the quick exports
// use a model that is never shown and call procExport alone.
//
// Everything the window system provides (the wait window's bar, the folder picker, the PDF writer, opening a
// file, help, the page's background picture, the word processor) comes through TExportServices; prompts, the
// wait cursor and message pumping through the editor's services.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "editor/frame/EditorContext.h"
#include "editor/frame/LibMessages.h"
#include "platform/Bitmap32.h"

class TdtpPage;
class TPictureBands;
enum TDeviceType : uint8_t;

// The modes (the dialog's Tag): who opened it and what it offers.
inline constexpr int kExportModeQuick = 0;      // the quick export button: all six stages
inline constexpr int kExportModeFullColor = 1;  // the Print group at 300 dpi
inline constexpr int kExportModeGreyscale = 2;  // the Print group, the picture turned to grey
inline constexpr int kExportModeWeb = 3;        // the Web group
inline constexpr int kExportModePdf = 4;        // a PDF, from the size stage on
inline constexpr int kExportModeDocument = 5;   // a JPEG placed into a word-processor document

struct TExportGroup {
    int Icon;
    const char* Type;
    const char* Description;
    const char* Description1;
};
struct TExportFileType {
    int Icon;
    const char* Type;  // the written extension
    const char* Description;
};
struct TPredefinedExportSize {
    const char* Caption;
    int Width;
    int Height;
};

// Web, Print and Document, in list order.
std::span<const TExportGroup> ExportGroups();
// The file types a group offers, in list order; the Print group offers TIFF only when it can be written.
std::vector<TExportFileType> ExportFileTypes(int group, bool tiffAvailable);
std::span<const TPredefinedExportSize> PredefinedExportSizes();

// The resize choices of the size stage.
enum TExportResize { erOriginal, erPredefined, erCustom, erPercentage, erDpi };

// The Transparent boxes of the option stage.
enum TExportTransparentBox { etbPng, etbGif, etbIcon };

// The message texts the wizard shows.
inline constexpr const char* kExportRemoveBackgroundText =
    "To make Transparent, you have to remove canvas background image. Remove it now?";  // 64742
inline constexpr const char* kExportInvalidLocationText =
    "The Location you entered is invalid ! Please enter valid Location.";  // 64743
inline constexpr const char* kExportEmptyNameText =
    "The file name cannot empty! Please enter file name.";  // 64744
inline constexpr const char* kExportOverwriteText =
    "The file already Exists! Do you want to overwrite?";                             // 64745
inline constexpr const char* kExportDoneText = "Your Logo has been exported to %s ";  // 64746
inline constexpr const char* kExportGifFailedText =
    "Some colors used in your design does not support exporting to transparent GIF format";  // 64747
inline constexpr const char* kExportNoGroupText = "Please select one Group format.";         // 64748
inline constexpr const char* kExportNoTypeText = "Please select one File format.";           // 64749
inline constexpr const char* kExportInvalidNameText = LibMessage(64574);

// What the export needs of the window system besides the editor's services.
class TExportServices {
public:
    virtual ~TExportServices() = default;
    // The wizard's own progress bar and the wait window's bar.
    virtual void SetProgress(int position) = 0;
    virtual void SetWaitProgress(int position) = 0;
    // The folder picker; nothing when the user cancels.
    virtual std::optional<std::string> BrowseForFolder(const std::string& title,
                                                       const std::string& initial) = 0;
    // Writes a one-page PDF whose page is exactly the picture, widthInches x heightInches, and only then
    // replaces fileName; raises with the reason on failure. The picture's bands are taken in order, each
    // placed as an image of its own, so the largest page needs memory for one band.
    virtual void SavePDF(const std::string& fileName, TPictureBands& picture, double widthInches,
                         double heightInches) = 0;
    // Opens a file with the program the desktop associates with it; false when no program took it.
    virtual bool OpenWithShell(const std::string& fileName) = 0;
    virtual void ShowHelp(int context) = 0;
    // The current page's background picture.
    virtual bool PageHasBackgroundPicture() = 0;
    virtual void ClearPageBackgroundPicture() = 0;
    // Starts the word processor with a new document holding the picture (points).
    virtual void PlaceInWordDocument(const std::string& fileName, int left, int top, int height,
                                     int width) = 0;
    // The wait window of the quick exports, shown while they work.
    virtual void ShowWaitWindow() {}
    virtual void CloseWaitWindow() {}
};

// Renders a page as its RenderToBitmap does, reporting between its shapes so that the window can repaint
// during a long render; nullptr when the size is empty.
std::unique_ptr<TBitmap32> RenderPageForExport(TdtpPage& page, int width, int height, TDeviceType device,
                                               const std::function<void()>& betweenShapes);
// Rows top .. top + band.Height() - 1 of that render, into band (width x some rows, cleared); false when
// the page cannot be rendered at that size.
bool RenderPageBand(TdtpPage& page, int width, int height, int top, TBitmap32& band, TDeviceType device,
                    const std::function<void()>& betweenShapes);

class TExportModel {
public:
    TExportModel(TEditorContext context, TExportServices& services, int mode);

    // ---- The form's life ------------------------------------------------------------------------------
    // Defaults of every control; a quick export uses the model in this state.
    void FormCreate();
    // The caption and first stage of the mode.
    void FormShow();
    // False while an export runs, and on the converting stage before it finished: Escape, Cancel and the
    // window's close button are refused then.
    bool CanClose() const;

    // ---- The user's actions -----------------------------------------------------------------------------
    void Next();
    void Back();
    void SelectGroup(int index);
    void SelectFileType(int index);
    void SetResize(TExportResize choice);  // proOptionEnable
    void SetCustomWidth(int width);
    void SetCustomHeight(int height);
    void SetQuality(int quality);
    void EditFileLocation(const std::string& text);
    void EditFileName(const std::string& text);
    void TickOriginalLocation(bool ticked);
    void TickOriginalFileName(bool ticked);
    void TickSavedLocation(bool ticked);
    void BrowseFolder();
    // A Transparent box pressed by the user, wanting the given state.
    void PressTransparentBox(TExportTransparentBox box, bool ticked);
    void Help();

    // ---- Routines -----------------------------------------------------------------------------------------
    void proSetStage(int stage);
    void proOptionEnable();
    void procSetFileDetination();
    void procSetFileFomatValues();
    void proSetBitmapWidthHeight();
    void procResizeBitmap(int boxWidth, int boxHeight);
    // Renders and writes the file named by the export values. Raises with the reason when the size cannot
    // be rendered or the writer fails; the earlier file of that name stays as it was then.
    void procExport();

    // The selected file type ("" when none); the written extension of the mode.
    std::string SelectedType() const;
    std::string ExtensionOfMode() const;
    std::string TargetFileName() const;

    // ---- What the form shows ----------------------------------------------------------------------------
    int Tag;
    std::string Caption;
    int ExportStage = 0;
    bool BackEnabled = false;
    bool NextEnabled = true;
    bool CancelEnabled = true;
    std::string NextCaption = "&Next";
    std::string Title;
    std::string Subtitle;
    int HelpContext = 0;
    std::string OptionBox;  // the option box of stage 3: "JPEG", "BMP", "PNG", "GIF", "ICO" or ""
    // Set by an action: the control to focus next ("" for none), and whether the dialog closes.
    std::string FocusRequest;
    bool CloseRequested = false;
    int Progress = 0;
    // Called whenever a stage is shown, so that the window shows it before a long export starts.
    std::function<void()> OnStageShown;

    // Stages 1 and 2.
    int GroupIndex = -1;
    std::vector<TExportFileType> FileTypes;
    int FileTypeIndex = -1;
    // Stage 3.
    int Quality = 100;
    int BmpDepthIndex = 1;      // 16, 24, 32 bit
    int PngInterlaceIndex = 0;  // None, Interlaced
    int IconSizeIndex = 2;      // 16, 24, 32, 48, 128
    bool PngTransparent = false;
    bool GifTransparent = false;
    bool IconTransparent = false;
    bool TransparentBoxesEnabled = true;
    // Stage 4.
    TExportResize Resize = erDpi;
    std::string OriginalSizeCaption = "Original Size (Default)";
    int PredefinedIndex = 0;
    bool PredefinedEnabled = false;
    int CustomWidth = 0;
    int CustomHeight = 0;
    bool CustomEnabled = false;
    int Percentage = 0;
    bool PercentageEnabled = false;
    int Dpi = 72;
    bool DpiEnabled = false;
    // Stage 5.
    std::string FileLocation;
    std::string FileLocationHint;
    std::string FileName;
    bool OriginalLocation = true;
    bool OriginalFileName = true;
    bool SavedLocation = false;

    // ---- The export values ------------------------------------------------------------------------------
    std::string ExportFolder;
    std::string ExportFileName;
    std::string ExportExtension;  // without the dot
    float ExportWidth = 0;
    float ExportHeight = 0;
    std::string ExportDefaultFolder;
    bool ExportFailed = false;
    // The dpi the picture size was chosen at (the Dpi choice), 0 when the size came otherwise: a PDF's size
    // in inches divides by it, else by the document's render resolution.
    float SizeDpi = 0;

private:
    void ExportFromDestination();
    int GroupDpi() const;
    bool TypeHasOptions(const std::string& type) const;
    int StartStage() const;
    double PageWidthMm() const;
    double PageHeightMm() const;
    void PumpDuringRender();

    TEditorContext FContext;
    TExportServices& FServices;
    bool FExporting = false;
    int64_t FLastPump = 0;
};
