/*
 * Drives an export wizard that takes the current page through six stages: group, file type, format
 * options, resize, destination, and converting. Next and Back choose which stage comes next from
 * the mode in Tag, the chosen group and the chosen type. FormCreate runs before FormShow, and
 * FormShow jumps to the mode's start stage. At stage 5, ExportFromDestination checks the folder
 * and name. It then turns the stage controls into writer values (procSetFileFomatValues) and a
 * pixel size (proSetBitmapWidthHeight), and procExport renders the page, mostly in bands, into a
 * temporary file that replaces the target. The free functions supply the group and type lists and
 * the page rendering that procExport uses.
 */
#include "editor/models/ExportModel.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

#include "editor/frame/EditorServices.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/FlagHold.h"
#include "editor/frame/unitLib.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "imaging/BmpGrD12.h"
#include "imaging/PictureBands.h"
#include "imaging/dtpRasterFormats.h"
#include "imaging/dtpWriterOptions.h"
#include "platform/Folders.h"
#include "platform/MessagePump.h"
#include "platform/Rounding.h"
#include "platform/Streams.h"
#include "platform/TextValues.h"

namespace fs = std::filesystem;

namespace {

// The position in this table is the group number used by GroupIndex and ExportFileTypes: 0 is Web,
// 1 is Print, 2 is Document. GroupDpi gives 300 only for index 1. A quick export upper-cases the
// entry's Type into its default folder.
constexpr TExportGroup kGroups[] = {{9, "Web", "Web", "Recommended 72 dpi"},
                                    {10, "Print", "Print", "Recommended 300 dpi"},
                                    {11, "Document", "Document", ""}};

// Boxes that procResizeBitmap fits the page into while keeping its aspect. PredefinedIndex picks
// one and is clamped into range before use.
constexpr TPredefinedExportSize kPredefinedSizes[] = {
    {"Document - Large (1024 X 768 px)", 1024, 768}, {"Document - Small (800 X 600 px)", 800, 600},
    {"Web - Large (640 X 480 px)", 640, 480},        {"Web - Small (448 X 336 px)", 448, 336},
    {"E - mail - Large (314 X 235 px)", 314, 235},   {"E - mail - Small (160 X 160 px)", 160, 160}};

// Icon sides chosen by IconSizeIndex. An index outside this table falls back to 32 in
// procSetFileFomatValues.
constexpr int kIconSizes[] = {16, 24, 32, 48, 128};
// Largest custom side in pixels. SetCustomWidth and SetCustomHeight clamp both sides into 0..8000.
constexpr int kCustomMax = 8000;

// Changes ASCII letters only; every other byte passes through unchanged. Type tests such as "ICO"
// or "PDF" compare against its result.
std::string Upper(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

// Lower-case counterpart, used for the extension given to the writer lookup and for the temporary
// file's suffix.
std::string Lower(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return result;
}

std::string Trimmed(std::string_view text)
{
    return std::string(TrimBlanks(text));
}

// Folder + PathDelim + name, without doubling a delimiter the folder already ends with.
std::string Join(std::string folder, std::string_view name)
{
    // For example, "out" and "a.png" give "out" + PathDelim + "a.png", while "out/" (ending in
    // PathDelim) is kept as is. An empty folder gives a path that starts with the delimiter.
    if (folder.empty() || folder.back() != PathDelim) folder += PathDelim;
    return folder + std::string(name);
}

// Only the first "%s" is replaced. A pattern without one comes back unchanged.
std::string FormatPath(const char* pattern, const std::string& path)
{
    std::string text = pattern;
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, path);
    return text;
}

// The grey picture of the greyscale export: the 8-bit grey bitmap read back into 32 bits. False when the
// conversion fails; the picture stays as it was then.
bool TurnToGrey(TBitmap32& picture)
{
    std::vector<uint8_t> grey;
    if (!BitmapToGrayscale(picture, grey)) return false;
    TMemoryStream stream(std::move(grey));
    TBitmap32 result;
    // Asks for the picture's own size. The check below rejects a load that came back at any other
    // size, so picture is only replaced by a result of matching size.
    LoadBitmapFromStream(stream, ".bmp", result, {picture.Width(), picture.Height()}, 0);
    if (result.Width() != picture.Width() || result.Height() != picture.Height()) return false;
    picture = std::move(result);
    return true;
}

// The writer of the format the extension names, with this export's writer options.
std::unique_ptr<TdtpRaster> ExportWriter(const std::string& extension)
{
    // The format is looked up by "." plus the lower-cased extension, so "JPEG" becomes ".jpeg". An
    // extension with no save format throws before any rendering starts.
    const TdtpRasterClass format = TdtpImageFiler::FindSaveFormat("." + Lower(extension));
    if (!format) throw ERasterError("Cannot save format \"." + Lower(extension) + "\"");
    std::unique_ptr<TdtpRaster> raster = format->Create();
    ConfigureWriter(*raster, TImageWriterOptions::Current());
    return raster;
}

// Writes the export through save into a temporary file beside the target that replaces it only when it holds
// something. Returns the bytes written; 0 leaves the target as it was.
int64_t WriteExport(const std::string& fileName, const std::string& extension,
                    const std::function<void(const std::string& temp)>& save)
{
    // Named as a save's temporary file is, so that one left by an export that died is swept the same way;
    // so is the writer's own temporary file beside it ("." + that name + "." ... ".tmp"). The name ends in
    // the extension, which some writers read.
    const fs::path target(fileName);
    // For a target "/out/logo.png" written by process 1234 with extension "png", the temporary
    // file is "/out/.logo.png.1234.export.png".
    const std::string suffix = ".export." + Lower(extension);
    SweepStaleSiblings(fileName, suffix);
    SweepStaleSiblings((target.parent_path() / ("." + target.filename().string())).string());
    const fs::path temp =
        target.parent_path() / ("." + target.filename().string() + "." + std::to_string(getpid()) + suffix);
    // Removes the temporary file on every exit, including when save throws. After a successful
    // rename the path no longer exists and removal does nothing. The error code keeps the
    // destructor from throwing.
    struct TRemoveTemp {
        const fs::path& Path;
        ~TRemoveTemp()
        {
            std::error_code ignored;
            fs::remove(Path, ignored);
        }
    } removeTemp{temp};
    save(temp.string());
    std::error_code error;
    // A missing or empty temporary file returns 0 without touching the target. procExport turns
    // that 0 into ExportFailed.
    const uintmax_t size = fs::file_size(temp, error);
    if (error || size == 0) return 0;
    // Replaces any existing target only after the whole file was written. A failed rename throws,
    // and the guard still removes the temporary file.
    fs::rename(temp, target, error);
    if (error) throw std::runtime_error("Cannot write \"" + fileName + "\": " + error.message());
    return static_cast<int64_t>(size);
}

// Rows of a band of an export: about 16 MB of pixels, so a band costs little beside the page's caches.
int ExportBandRows(int width)
{
    // 2^22 is 4,194,304 pixels, about 16 MB at four bytes a pixel. A width of 8000 gives 524 rows.
    // A width of 0 is treated as 1, and the result is never below one row, even for widths above
    // 2^22.
    constexpr int64_t kBandPixels = int64_t{1} << 22;
    return static_cast<int>(std::max<int64_t>(1, kBandPixels / std::max(1, width)));
}

}  // namespace

std::span<const TExportGroup> ExportGroups()
{
    // A view over the static table, so the span stays valid for the program's life.
    return kGroups;
}

// The group number follows kGroups: 0 Web, 1 Print, 2 Document. The first field of each entry is
// the type's numeric id. For Print, TIF is listed only when tiffAvailable, and it comes before
// PDF. An unknown group gives an empty list, so stage 2 has nothing to select.
std::vector<TExportFileType> ExportFileTypes(int group, bool tiffAvailable)
{
    switch (group) {
        case 0:
            return {{1, "jpeg", "JPEG Image File"},
                    {3, "png", "PNG Image"},
                    {2, "gif", "CompuServe GIF Image"},
                    {8, "ico", "Icon Image"}};
        case 1: {
            std::vector<TExportFileType> types = {{1, "jpeg", "JPEG Image File"},
                                                  {0, "bmp", "Windows Bitmap"},
                                                  {3, "png", "PNG Image"},
                                                  {6, "emf", "Enhanced Metafiles"},
                                                  {7, "wmf", "Metafiles"}};
            if (tiffAvailable) types.push_back({4, "tif", "TIF Image"});
            types.push_back({5, "pdf", "PDF Image"});
            return types;
        }
        case 2:
            return {{1, "jpeg", "JPEG Image File"}, {6, "emf", "Enhanced Metafiles"},
                    {7, "wmf", "Metafiles"},        {0, "bmp", "WindowsBitmap"},
                    {5, "pdf", "PDF Image"},        {8, "ico", "Icon Image"}};
        default:
            return {};
    }
}

std::span<const TPredefinedExportSize> PredefinedExportSizes()
{
    return kPredefinedSizes;
}

std::unique_ptr<TBitmap32> RenderPageForExport(TdtpPage& page, int width, int height, TDeviceType device,
                                               const std::function<void()>& betweenShapes)
{
    // Renders the whole page as one band starting at row 0. It returns null for a side below 1 or
    // when the band render refuses.
    if (width < 1 || height < 1) return nullptr;
    auto bitmap = std::make_unique<TBitmap32>(width, height);
    if (!RenderPageBand(page, width, height, 0, *bitmap, device, betweenShapes)) return nullptr;
    return bitmap;
}

bool RenderPageBand(TdtpPage& page, int width, int height, int top, TBitmap32& band, TDeviceType device,
                    const std::function<void()>& betweenShapes)
{
    // The band must have the export's full width. Its own height may be less than height, which is
    // how the bands after the first are drawn.
    if (width < 1 || height < 1 || band.Width() != width || band.Empty()) return false;
    TdtpRenderInfo info;
    info.Device = device;
    info.Background = 0;
    info.Quality = TStretchFilter::sfLinear;
    // Each shape draws through a cache of only what this band shows, freed once drawn: a cache kept for
    // the whole shape at the export's scale would take as much memory as the picture itself (a gigabyte and
    // more for the largest), and the budget would drop and rebuild such caches band after band.
    info.FreeCaches = true;
    // The view and scales exactly as the page's whole render computes them; a band is the view moved down.
    const double viewWidth = static_cast<float>(page.DocWidth());
    const double viewHeight = static_cast<float>(page.DocHeight());
    const double scale = std::min(static_cast<double>(height) / page.DocHeight(),
                                  static_cast<double>(width) / page.DocWidth());
    // The negated test also rejects NaN sizes or scales, which a plain comparison would let
    // through.
    if (!(viewWidth > 0 && viewHeight > 0 && scale > 0 && std::isfinite(scale))) return false;
    info.Scale = static_cast<float>(scale);
    const double scaleY = height / viewHeight;
    const TdtpViewTransform view{0, top / scaleY, width / viewWidth, scaleY};
    // A page that needs its own cache or canvas is drawn in one piece.
    if (!betweenShapes || page.NeedsBitmap() || page.NeedsCanvas()) {
        page.PaintView(band, view, true, info);
        return true;
    }
    // On the shape-by-shape path, the page's render cache is dropped first, then the band's blend
    // modes are set, then a transform is set that scales by the view and shifts content up by top
    // pixels. This way band row 0 is export row top.
    page.FreeRenderCache();
    band.SetCombineMode(TCombineMode::cmMerge);
    band.SetDrawMode(TDrawMode::dmBlend);
    band.SetStretchFilter(info.Quality);
    page.SetTransform({view.ScaleX, 0, 0, view.ScaleY, 0, -static_cast<double>(top)});
    page.PaintContent(band, info);
    // Invisible shapes are skipped. betweenShapes runs after each drawn shape, which is where an
    // export pumps messages.
    for (int i = 0; i < page.ShapeCount(); ++i) {
        TdtpShape* shape = page.GetShape(i);
        if (!shape->Visible()) continue;
        shape->PaintView(band, view, false, info);
        betweenShapes();
    }
    // The page foreground is drawn last, over every shape.
    page.PaintForeground(band);
    return true;
}

// ---- TExportModel -----------------------------------------------------------------------------------------

TExportModel::TExportModel(TEditorContext context, TExportServices& services, int mode)
    : Tag(mode), FContext(context), FServices(services)
{
}

void TExportModel::FormCreate()
{
    // Resets the wizard's defaults. Only Quick mode opens at stage 1 here; the other modes get
    // their stage from FormShow.
    ExportFailed = false;
    LoadLocations();
    // procLoadFormDefaults
    Resize = erDpi;
    PredefinedIndex = 0;
    Quality = 100;
    FileLocation = ProjectsFolder;
    FileLocationHint = FileLocation;
    OriginalLocation = true;
    FileName = FContext.State.DocumentTitle;
    OriginalFileName = true;
    // The Transparent boxes follow the canvas here only: a later resize choice keeps what the user ticked.
    const bool pattern = FContext.FDocument.HelperMethod() == hmPattern;
    PngTransparent = GifTransparent = IconTransparent = pattern;
    TransparentBoxesEnabled = !pattern;
    proOptionEnable();
    Caption = "Export";
    if (Tag == kExportModeQuick) proSetStage(1);
}

void TExportModel::FormShow()
{
    // Each mode picks its group and type list and jumps to its stage. Full colour also starts Dpi
    // at 300. Quick mode and unknown tags keep the stage FormCreate set.
    switch (Tag) {
        case kExportModeFullColor:
            Caption = "Export Full Color Logo\u2026";
            SelectGroup(1);
            FileTypes = ExportFileTypes(1, TiffFilesAvailable);
            Dpi = 300;
            proSetStage(2);
            break;
        case kExportModeGreyscale:
            Caption = "Export Greyscale Logo...";
            SelectGroup(1);
            FileTypes = ExportFileTypes(1, TiffFilesAvailable);
            proSetStage(2);
            break;
        case kExportModeWeb:
            Caption = "Export Full Color Logo\u2026";
            SelectGroup(0);
            FileTypes = ExportFileTypes(0, TiffFilesAvailable);
            proSetStage(2);
            break;
        case kExportModePdf:
            Caption = "PDF";
            SelectGroup(0);
            FileTypes = ExportFileTypes(0, TiffFilesAvailable);
            proSetStage(4);
            break;
        case kExportModeDocument:
            Caption = "Document";
            SelectGroup(0);
            FileTypes = ExportFileTypes(0, TiffFilesAvailable);
            proSetStage(3);
            break;
        default:
            break;
    }
    // The first stage shown has no way back. Back re-applies this rule through StartStage.
    BackEnabled = false;
}

bool TExportModel::CanClose() const
{
    // The dialog cannot close while procExport runs or while stage 6 (converting) is showing.
    return !FExporting && ExportStage != 6;
}

int TExportModel::StartStage() const
{
    // Must match the stages FormShow jumps to, because Back uses this value to disable itself at
    // the mode's first stage.
    switch (Tag) {
        case kExportModeFullColor:
        case kExportModeGreyscale:
        case kExportModeWeb:
            return 2;
        case kExportModePdf:
            return 4;
        case kExportModeDocument:
            return 3;
        default:
            return 1;
    }
}

int TExportModel::GroupDpi() const
{
    // Only the Print group defaults to 300 dpi; every other group, and no group at all, gets 72.
    return GroupIndex == 1 ? 300 : 72;
}

bool TExportModel::TypeHasOptions(const std::string& type) const
{
    // Types that have a stage-3 options page. Any other type goes from stage 2 straight to stage
    // 4.
    const std::string upper = Upper(type);
    return upper == "JPEG" || upper == "BMP" || upper == "PNG" || upper == "GIF" || upper == "ICO";
}

std::string TExportModel::SelectedType() const
{
    // Empty when no type is selected, for example after a group change has reset FileTypeIndex to
    // -1.
    if (FileTypeIndex < 0 || FileTypeIndex >= static_cast<int>(FileTypes.size())) return "";
    return FileTypes[FileTypeIndex].Type;
}

std::string TExportModel::ExtensionOfMode() const
{
    // PDF and Document modes have a fixed extension whatever the type list holds.
    if (Tag == kExportModePdf) return "pdf";
    if (Tag == kExportModeDocument) return "jpeg";
    return SelectedType();
}

std::string TExportModel::TargetFileName() const
{
    // Folder "/x", name "logo" and extension "png" give "/x/logo.png".
    return Join(ExportFolder, ExportFileName + "." + ExportExtension);
}

double TExportModel::PageWidthMm() const
{
    // Zero without a current page. Callers test for a positive size before taking an aspect ratio.
    const TdtpPage* page = FContext.FDocument.CurrentPage();
    return page ? page->PageWidth() : 0;
}

double TExportModel::PageHeightMm() const
{
    const TdtpPage* page = FContext.FDocument.CurrentPage();
    return page ? page->PageHeight() : 0;
}

// ---- Stages -----------------------------------------------------------------------------------------------

void TExportModel::proSetStage(int stage)
{
    struct TStageTexts {
        bool Back;
        const char* Next;
        const char* Title;
        const char* Subtitle;
    };
    // Texts for stages 1 to 6, indexed by stage - 1.
    static constexpr TStageTexts kStages[] = {
        {false, "&Next", "Select Group format", "Choose a Group format for your output file"},
        {true, "&Next", "Select file format", "Choose a file format for your output file"},
        {true, "&Next", "Select format options", "Select format options to change file attributes."},
        {true, "&Next", "Select resize options", "Select resize options to change file size attributes."},
        {true, "&Export", "Select Destination options",
         "Select a destination folder for the converted file."},
        {false, "&Finish", "Converting...", "Converting..."}};
    // Stages outside 1..6 are ignored and leave every field unchanged.
    if (stage < 1 || stage > 6) return;
    ExportStage = stage;
    // Stage 6 keeps the help context of the stage before it.
    if (stage <= 5) HelpContext = stage;
    const TStageTexts& texts = kStages[stage - 1];
    BackEnabled = texts.Back;
    CancelEnabled = stage != 6;
    NextEnabled = true;
    NextCaption = texts.Next;
    Title = texts.Title;
    Subtitle = texts.Subtitle;
    // The options box is named by the chosen type, except in Document mode, which always shows
    // JPEG options.
    if (stage == 3) OptionBox = Tag == kExportModeDocument ? "JPEG" : Upper(SelectedType());
    // Each entry into stage 4 resets Dpi to the group's default.
    if (stage == 4) Dpi = GroupDpi();
    // Lets the view refresh every control this method just set.
    if (OnStageShown) OnStageShown();
}

void TExportModel::SelectGroup(int index)
{
    // An out-of-range index becomes -1, which Next refuses at stage 1.
    GroupIndex = index >= 0 && index < static_cast<int>(std::size(kGroups)) ? index : -1;
}

void TExportModel::SelectFileType(int index)
{
    FileTypeIndex = index >= 0 && index < static_cast<int>(FileTypes.size()) ? index : -1;
}

void TExportModel::Next()
{
    FocusRequest.clear();
    switch (ExportStage) {
        case 1:
            if (GroupIndex < 0) {
                FContext.Services.MessageDlg(kExportNoGroupText, mtInformation, mbOK);
                return;
            }
            // A new group rebuilds the type list and clears the type selection, so a stale index
            // cannot point into the new list.
            FileTypes = ExportFileTypes(GroupIndex, TiffFilesAvailable);
            FileTypeIndex = -1;
            proSetStage(2);
            return;
        case 2: {
            if (FileTypeIndex < 0) {
                FContext.Services.MessageDlg(kExportNoTypeText, mtInformation, mbOK);
                return;
            }
            const std::string type = SelectedType();
            // PDF defaults to sizing by dpi. Other types default to the page's size at the
            // document's render dpi.
            if (Upper(type) == "PDF") {
                SetResize(erDpi);
                OriginalSizeCaption = "Original Size";
            } else {
                SetResize(erOriginal);
                OriginalSizeCaption = "Original Size (Default)";
            }
            proSetStage(TypeHasOptions(type) ? 3 : 4);
            return;
        }
        case 3:
            if (Upper(SelectedType()) == "ICO" && Tag != kExportModeDocument) {
                // Icons have sizes of their own and skip the resize stage.
                procSetFileDetination();
                proSetStage(5);
            } else {
                proSetStage(4);
            }
            return;
        // The default destination is worked out from the mode and type just before stage 5 shows
        // it.
        case 4:
            procSetFileDetination();
            proSetStage(5);
            return;
        case 5:
            ExportFromDestination();
            return;
        case 6:
            // Only the caption set for stage 6 asks the dialog to close.
            if (NextCaption == "&Finish") CloseRequested = true;
            return;
        default:
            return;
    }
}

void TExportModel::Back()
{
    FocusRequest.clear();
    if (!BackEnabled) return;
    // Back mirrors the skips that Next made. From stage 4 it goes to 3 only if stage 3 was shown.
    // From stage 5 it goes to 3 only for ICO outside PDF and Document modes, for example a quick
    // ICO export.
    int target = ExportStage - 1;
    if (ExportStage == 4) {
        target = Tag == kExportModeDocument || TypeHasOptions(SelectedType()) ? 3 : 2;
    } else if (ExportStage == 5) {
        if (Tag == kExportModePdf || Tag == kExportModeDocument)
            target = 4;
        else
            target = Upper(SelectedType()) == "ICO" ? 3 : 4;
    }
    proSetStage(target);
    if (ExportStage == StartStage()) BackEnabled = false;
}

// ---- Stage 3 and 4 controls -------------------------------------------------------------------------------

void TExportModel::SetResize(TExportResize choice)
{
    Resize = choice;
    proOptionEnable();
}

void TExportModel::proOptionEnable()
{
    // Only the chosen resize keeps values; every other resize field is set to 0, or -1 for the
    // predefined index.
    PredefinedEnabled = Resize == erPredefined;
    PredefinedIndex = PredefinedEnabled ? 0 : -1;
    CustomEnabled = Resize == erCustom;
    const double dpi = FContext.FDocument.RenderDPI();
    // The custom size starts at the page's size in pixels. For a 210 mm wide page at a render dpi
    // of 96, that is 210 / 25.4 * 96 = 793.7, rounded to 794.
    CustomWidth = CustomEnabled ? RoundToInt(PageWidthMm() / 25.4 * dpi) : 0;
    CustomHeight = CustomEnabled ? RoundToInt(PageHeightMm() / 25.4 * dpi) : 0;
    PercentageEnabled = Resize == erPercentage;
    Percentage = PercentageEnabled ? 100 : 0;
    DpiEnabled = Resize == erDpi;
    Dpi = DpiEnabled ? GroupDpi() : 0;
}

void TExportModel::SetCustomWidth(int width)
{
    CustomWidth = std::clamp(width, 0, kCustomMax);
    const double w = PageWidthMm(), h = PageHeightMm();
    // Keeps the page's aspect ratio. On a 210 x 297 mm page, a width of 800 gives 800 / 0.7071 =
    // 1131.4, so the height becomes 1131.
    if (w > 0 && h > 0) CustomHeight = std::clamp(RoundToInt(CustomWidth / (w / h)), 0, kCustomMax);
}

void TExportModel::SetCustomHeight(int height)
{
    CustomHeight = std::clamp(height, 0, kCustomMax);
    const double w = PageWidthMm(), h = PageHeightMm();
    // The reverse of SetCustomWidth: on a 210 x 297 mm page, a height of 1131 gives a width of
    // 800.
    if (w > 0 && h > 0) CustomWidth = std::clamp(RoundToInt(CustomHeight * (w / h)), 0, kCustomMax);
}

void TExportModel::SetQuality(int quality)
{
    // Clamped into 0..100. The value becomes JpegQuality when the export starts.
    Quality = std::clamp(quality, 0, 100);
}

void TExportModel::PressTransparentBox(TExportTransparentBox box, bool ticked)
{
    // When the page has a background picture, any press asks whether to remove it. Yes switches
    // the canvas to a pattern, makes the page white, clears the picture, marks the document
    // modified and ticks the box. No unticks the box whatever was pressed.
    if (!TransparentBoxesEnabled) return;
    bool& state = box == etbPng ? PngTransparent : box == etbGif ? GifTransparent : IconTransparent;
    if (!FServices.PageHasBackgroundPicture()) {
        state = ticked;
        return;
    }
    if (FContext.Services.MessageDlg(kExportRemoveBackgroundText, mtConfirmation, mbYes | mbNo) == mrYes) {
        TdtpDocument& document = FContext.FDocument;
        document.SetHelperMethod(hmPattern);
        if (TdtpPage* page = document.CurrentPage()) page->SetPageColor(MakeTColor(0xFFFFFF));
        FServices.ClearPageBackgroundPicture();
        document.SetModified(true);
        state = true;
    } else {
        state = false;
    }
}

// ---- Stage 5 controls -------------------------------------------------------------------------------------

void TExportModel::EditFileLocation(const std::string& text)
{
    // Both location ticks follow whether the text equals their folder exactly, so typing such a
    // path in full ticks them again.
    FileLocation = text;
    FileLocationHint = text;
    OriginalLocation = text == ExportDefaultFolder;
    SavedLocation = text == ExportLocation;
}

void TExportModel::EditFileName(const std::string& text)
{
    FileName = text;
    // The tick follows whether the name equals the document title exactly.
    OriginalFileName = text == FContext.State.DocumentTitle;
}

void TExportModel::TickOriginalLocation(bool ticked)
{
    // Ticking fills in the default folder. Unticking keeps the text but clears the tick.
    if (ticked) EditFileLocation(ExportDefaultFolder);
    OriginalLocation = ticked;
}

void TExportModel::TickOriginalFileName(bool ticked)
{
    if (ticked) EditFileName(FContext.State.DocumentTitle);
    OriginalFileName = ticked;
}

void TExportModel::TickSavedLocation(bool ticked)
{
    if (ticked) EditFileLocation(ExportLocation);
    SavedLocation = ticked;
}

void TExportModel::BrowseFolder()
{
    // The browse starts from the trimmed location. A cancelled browse leaves every field as it
    // was.
    const std::optional<std::string> folder =
        FServices.BrowseForFolder("Select Destination Folder", Trimmed(FileLocation));
    if (!folder) return;
    EditFileLocation(*folder);
    // A browsed folder never counts as the default, even when it is the same path.
    OriginalLocation = false;
}

void TExportModel::Help()
{
    FServices.ShowHelp(HelpContext);
}

void TExportModel::procSetFileDetination()
{
    // With a project location set, the folder is that location plus the upper-cased type, so "/p"
    // and "png" give "/p/PNG". Otherwise the folder is built under ProjectsFolder according to the
    // mode.
    const std::string type = Upper(ExtensionOfMode());
    const TEditorState& state = FContext.State;
    if (!Trimmed(state.ProjectLocation).empty()) {
        ExportDefaultFolder = Join(state.ProjectLocation, type);
        OriginalLocation = false;
    } else {
        // The project name comes from the opened file: it may name one folder and nothing more.
        const std::string name = SafePathComponent(state.ProjectInfo.ProjectName);
        switch (Tag) {
            case kExportModeQuick:
                // A quick export nests the project name, the group's upper-cased Type and the file
                // type. Without a group, the middle part is empty, and Join does not double the
                // delimiter.
                ExportDefaultFolder = Join(
                    Join(Join(ProjectsFolder, name), GroupIndex >= 0 ? Upper(kGroups[GroupIndex].Type) : ""),
                    type);
                break;
            case kExportModePdf:
                ExportDefaultFolder = Join(Join(ProjectsFolder, "print"), "PDF");
                break;
            case kExportModeDocument:
                ExportDefaultFolder = Join(Join(ProjectsFolder, "print"), "Document");
                break;
            default:
                ExportDefaultFolder = Join(Join(ProjectsFolder, name), type);
                break;
        }
        OriginalLocation = true;
    }
    FileLocation = ExportDefaultFolder;
    FileLocationHint = FileLocation;
    // The saved-location tick is worked out again for the folder just set.
    SavedLocation = FileLocation == ExportLocation;
}

// ---- The export ----

void TExportModel::ExportFromDestination()
{
    TEditorServices& services = FContext.Services;
    // The entered values are fixed here, and TargetFileName builds the target path from them. The
    // checks run in order: folder, empty name, overwrite, valid name. Each refusal stays on stage
    // 5 and names the control to focus.
    ExportFolder = FileLocation;
    ExportFileName = Trimmed(FileName);
    ExportExtension = ExtensionOfMode();

    if (!ForceFolders(ExportFolder)) {
        services.MessageDlg(kExportInvalidLocationText, mtInformation, mbOK);
        FocusRequest = "txtFileLocation";
        return;
    }
    if (ExportFileName.empty()) {
        services.MessageDlg(kExportEmptyNameText, mtInformation, mbOK);
        FocusRequest = "txtFileName";
        return;
    }
    std::error_code ignored;
    // An error while checking existence counts as no file, so no overwrite is asked.
    if (fs::exists(TargetFileName(), ignored) &&
        services.MessageDlg(kExportOverwriteText, mtConfirmation, mbYes | mbNo) != mrYes) {
        FocusRequest = "txtFileName";
        return;
    }
    if (!IsValidFileName(ExportFileName)) {
        services.MessageDlg(kExportInvalidNameText, mtInformation, mbOK);
        FocusRequest = "txtFileName";
        return;
    }

    // Stage 6 is shown with Next disabled before the long render. OnStageShown is called again so
    // the view sees Next disabled.
    proSetStage(6);
    NextEnabled = false;
    if (OnStageShown) OnStageShown();
    // Both values must be set before procExport reads them.
    procSetFileFomatValues();
    proSetBitmapWidthHeight();
    try {
        procExport();
    } catch (const std::bad_alloc&) {
        // Nothing is lost: the target is written through a temporary file, and the document is untouched.
        proSetStage(5);
        services.MessageDlg("The logo could not be exported to " + TargetFileName() +
                                ".\nThere is not enough memory for an export of this size.",
                            mtError, mbOK);
        return;
    } catch (const std::exception& error) {
        // The writer's reason is shown, and the user can change the choices and try again.
        proSetStage(5);
        services.MessageDlg("The logo could not be exported to " + TargetFileName() + ".\n" + error.what(),
                            mtError, mbOK);
        return;
    }

    NextEnabled = true;
    if (!ExportFailed) {
        SaveExportLocation(Trimmed(ExportFolder));
        Title = "Convertion Completed.";
        Subtitle = FormatPath(kExportDoneText, ShortenPath(ExportFolder, 55));
        services.MessageDlg(FormatPath(kExportDoneText, ExportFolder), mtInformation, mbOK);
        // Resets the writer values to their defaults for the next export.
        JpegQuality = 80;
        BmpPixelFormat = 7;
        PngInterlace = 'N';
        if (Tag == kExportModePdf) FServices.OpenWithShell(TargetFileName());
        // Document mode hands the picture to PlaceInWordDocument with fixed placement values.
        if (Tag == kExportModeDocument) FServices.PlaceInWordDocument(TargetFileName(), 20, 20, 300, 200);
    } else {
        // The writer produced nothing, so nothing replaced an earlier file of that name.
        if (Lower(ExportExtension) == "gif")
            services.MessageDlg(kExportGifFailedText, mtInformation, mbOK);
        else
            services.MessageDlg("The picture could not be written to " + TargetFileName() + ".",
                                mtInformation, mbOK);
        // A failed write closes the dialog rather than returning to stage 5.
        CloseRequested = true;
    }
}

void TExportModel::procSetFileFomatValues()
{
    JpegQuality = Quality;
    // BmpDepthIndex 0 gives 5, 1 gives 6, and any other value gives 7.
    BmpPixelFormat = BmpDepthIndex == 0 ? 5 : BmpDepthIndex == 1 ? 6 : 7;
    PngInterlace = PngInterlaceIndex == 1 ? 'Y' : 'N';
    // Icons are square, so one side sets both dimensions.
    const int iconSize = IconSizeIndex >= 0 && IconSizeIndex < static_cast<int>(std::size(kIconSizes))
                             ? kIconSizes[IconSizeIndex]
                             : 32;
    IconWidth = iconSize;
    IconHeight = iconSize;
}

void TExportModel::proSetBitmapWidthHeight()
{
    // Stores the pixel size as floats, which procExport rounds. SizeDpi stays 0 except for the dpi
    // choice.
    const double w = PageWidthMm(), h = PageHeightMm();
    const double r = FContext.FDocument.RenderDPI();
    SizeDpi = 0;
    switch (Resize) {
        case erOriginal:
            // A 210 mm side at render dpi 96 gives 96 * 210 / 25.4 = 793.7, which rounds to 794.
            ExportWidth = static_cast<float>(RoundHalfEven(r * w / 25.4));
            ExportHeight = static_cast<float>(RoundHalfEven(r * h / 25.4));
            break;
        case erPredefined: {
            const int index =
                std::clamp(PredefinedIndex, 0, static_cast<int>(std::size(kPredefinedSizes)) - 1);
            procResizeBitmap(kPredefinedSizes[index].Width, kPredefinedSizes[index].Height);
            break;
        }
        case erCustom:
            ExportWidth = static_cast<float>(CustomWidth);
            ExportHeight = static_cast<float>(CustomHeight);
            break;
        case erPercentage:
            // 50 percent of a 210 mm side at dpi 96 gives 0.5 * 210 / 25.4 * 96 = 396.9, which
            // rounds to 397.
            ExportWidth = static_cast<float>(RoundHalfEven(Percentage / 100.0 * w / 25.4 * r));
            ExportHeight = static_cast<float>(RoundHalfEven(Percentage / 100.0 * h / 25.4 * r));
            break;
        case erDpi:
            // Left unrounded: 210 mm at 300 dpi is 2480.3, and procExport rounds it half-even to
            // 2480.
            ExportWidth = static_cast<float>(w * Dpi / 25.4);
            ExportHeight = static_cast<float>(h * Dpi / 25.4);
            SizeDpi = static_cast<float>(Dpi);
            break;
    }
}

void TExportModel::procResizeBitmap(int boxWidth, int boxHeight)
{
    // Fits the page inside the box and keeps its aspect. A portrait 210 x 297 page (q 0.707) in a
    // 1024 x 768 box keeps height 768 and gets width 768 * 0.707 = 543. A landscape 297 x 210 page
    // (q 1.414) in an 800 x 600 box keeps width 800 and gets height 565.7.
    ExportWidth = static_cast<float>(boxWidth);
    ExportHeight = static_cast<float>(boxHeight);
    const double w = PageWidthMm(), h = PageHeightMm();
    // Without a page size or with a zero box height, the box size is used unchanged.
    if (!(w > 0 && h > 0) || boxHeight <= 0) return;
    const double q = w / h;
    if (static_cast<double>(boxWidth) / boxHeight <= q)
        ExportHeight = static_cast<float>(boxWidth / q);
    else
        ExportWidth = static_cast<float>(boxHeight * q);
}

void TExportModel::PumpDuringRender()
{
    // Runs between shapes so the dialog keeps repainting its progress during a long render.
    FContext.Services.Pump().ProcessMessages();
}

void TExportModel::procExport()
{
    // FExporting, which CanClose reads, and the editor's Busy flag are held set through TFlagHold
    // while the export runs.
    const TFlagHold exporting(FExporting, true);
    const TFlagHold busy(FContext.State.Busy, true);
    ExportFailed = false;
    TMessagePump& pump = FContext.Services.Pump();
    Progress = 0;
    FServices.SetProgress(0);
    FServices.SetWaitProgress(25);
    TWaitCursor cursor(FContext.Services);
    FServices.SetProgress(Progress = 10);
    FServices.SetWaitProgress(35);

    const std::string fileName = TargetFileName();
    const std::string extension = Upper(ExportExtension);
    // Transparency applies only to ICO, GIF and PNG, each with its own box.
    const bool transparent = (extension == "ICO" && IconTransparent) ||
                             (extension == "GIF" && GifTransparent) || (extension == "PNG" && PngTransparent);

    // Sizes are refused before anything is rendered or written.
    const int64_t width = RoundHalfEven(ExportWidth), height = RoundHalfEven(ExportHeight);
    if (width < 1 || height < 1 || width > TBitmap32::kMaxPixels || height > TBitmap32::kMaxPixels ||
        width * height > TBitmap32::kMaxPixels)
        throw std::runtime_error(
            "A picture of " + std::to_string(width) + " x " + std::to_string(height) +
            " pixels cannot be made: each side needs at least 1 pixel and the picture at "
            "most " +
            std::to_string(TBitmap32::kMaxPixels) + " pixels.");
    TdtpPage* page = FContext.FDocument.CurrentPage();
    if (!page) throw std::runtime_error("There is no page to export.");

    // Greyscale exports are never transparent. Everything else not transparent renders as for a
    // printer.
    const TDeviceType device = transparent && Tag != kExportModeGreyscale ? dtTransparent : dtPrinter;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    // PDF has no raster writer; SavePDF writes it from the bands.
    std::unique_ptr<TdtpRaster> writer = extension == "PDF" ? nullptr : ExportWriter(ExportExtension);
    // The picture declares the resolution at which it prints at the page's own size: the dpi chosen, else
    // its pixels over the page's width.
    const double pageInches = PageWidthMm() / 25.4;
    // For example, 2480 pixels over a 210 mm page (8.27 in) declare about 300 dpi. A page width of
    // 0 leaves the writer's dpi at 0.
    if (writer) writer->Dpi = SizeDpi > 0 ? SizeDpi : pageInches > 0 ? w / pageInches : 0;
    // The page is rendered a band at a time as the writer asks for it: the largest export then needs memory
    // for one band and the page's caches, not for the whole picture and its encoded copies. Writers that need
    // rows out of order or several times keep the bands aside in a temporary file; PDF places each band as an
    // image of its own. Only a format without a band writer gets the whole picture.
    const bool banded = !writer || writer->CanSaveBands();
    std::unique_ptr<TBitmap32> picture;
    if (!banded) {
        picture = RenderPageForExport(*page, w, h, device, [this] { PumpDuringRender(); });
        if (!picture) throw std::runtime_error("The page could not be rendered.");
        // The conversion's result is not checked; if it fails, the picture stays in colour.
        if (Tag == kExportModeGreyscale) TurnToGrey(*picture);
    }

    FServices.SetProgress(Progress = 20);
    FServices.SetWaitProgress(45);
    FServices.SetProgress(Progress = 30);
    // Pauses while still pumping messages, so the dialog stays responsive.
    WaitMilliseconds(500, pump);
    FServices.SetProgress(Progress = 45);
    FServices.SetWaitProgress(55);

    // A band that cannot be rendered ends the writing, and with it the temporary file.
    TPictureBands bands(w, h, ExportBandRows(w), [&](int top, TBitmap32& band) {
        // Each band is rendered at its own top row, and in greyscale mode it is converted to grey
        // band by band.
        if (!RenderPageBand(*page, w, h, top, band, device, [this] { PumpDuringRender(); }))
            throw std::runtime_error("The page could not be rendered.");
        if (Tag == kExportModeGreyscale) TurnToGrey(band);
    });
    if (extension == "PDF") {
        // The PDF's page size in inches is pixels over dpi, for example 2480 / 300 = 8.27. Without
        // a dpi choice, the document's render dpi is used.
        const double dpi = SizeDpi > 0 ? SizeDpi : FContext.FDocument.RenderDPI();
        FServices.SavePDF(fileName, bands, ExportWidth / dpi, ExportHeight / dpi);
    } else if (banded) {
        // Zero bytes written means the target was left untouched. ExportFromDestination reports
        // that through ExportFailed.
        if (WriteExport(fileName, ExportExtension,
                        [&](const std::string& temp) { writer->SaveBandsToFile(temp, bands); }) == 0)
            ExportFailed = true;
    } else if (WriteExport(fileName, ExportExtension,
                           [&](const std::string& temp) { writer->SaveToFile(temp, *picture); }) == 0) {
        ExportFailed = true;
    }

    // The final progress steps, with a short pause that pumps messages before 100.
    FServices.SetWaitProgress(65);
    FServices.SetProgress(Progress = 90);
    WaitMilliseconds(200, pump);
    FServices.SetProgress(Progress = 100);
    FServices.SetWaitProgress(70);
}
