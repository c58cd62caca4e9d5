/*
 * Backs the preferences panel: a Canvas Setup page that reads the current page into text boxes and
 * choices, a General page of three editor options kept in the settings store, and the panel's OK
 * that checks and applies both. TCanvasSetupModel holds the boxes as text, along with stored
 * copies of their last numbers that parse; the exit handlers refresh those copies and ask for
 * focus back through FocusRequest when a side is not a positive number. PreferencesOk checks every
 * canvas value first and changes the page only when all of them pass, then applies and saves the
 * General choices. The General choices are range-checked before they reach the document, so an
 * out-of-range value is ignored.
 */
#include "editor/models/PreferenceCommands.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <system_error>

#include "editor/commands/ColorPicker.h"
#include "editor/commands/CommandStates.h"
#include "editor/frame/EditorServices.h"
#include "editor/frame/EditorState.h"
#include "editor/commands/FileCommands.h"
#include "editor/commands/HelpCommands.h"
#include "editor/frame/MainFrames.h"
#include "editor/models/NewDialogModel.h"
#include "editor/commands/ObjectCommands.h"
#include "editor/commands/PanelSync.h"
#include "editor/commands/RecentProjects.h"
#include "editor/commands/ViewCommands.h"
#include "editor/frame/unitLib.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/dtpShape.h"
#include "engine/resources/dtpBitmapResource.h"
#include "imaging/dtpRasterFormats.h"
#include "platform/Exceptions.h"
#include "platform/Folders.h"
#include "platform/Rounding.h"
#include "platform/SettingsStore.h"
#include "platform/Streams.h"
#include "platform/TextValues.h"

namespace fs = std::filesystem;

using namespace sizeboxes;

namespace {

// The colour that separates the White output from the Colour output, and the page colour that the
// Transparent and Picture outputs set.
constexpr TColor kWhite = MakeTColor(0xFFFFFF);

}  // namespace

// ---- The Canvas Setup page --------------------------------------------------------------------------------

void TCanvasSetupModel::FormShow(TEditorContext& ctx)
{
    // Rebuilt on each show, so the list never holds doubles.
    PageSizes.clear();
    for (const TPaperSizeInfoRec& paper : PaperSizes) PageSizes.emplace_back(paper.Name);
    LoadFromPage(ctx);
}

void TCanvasSetupModel::LoadFromPage(TEditorContext& ctx)
{
    TdtpDocument& document = ctx.FDocument;
    TdtpPage* page = document.CurrentPage();
    // Without a current page the boxes keep whatever they held.
    if (!page) return;
    const double width = page->PageWidth();
    const double height = page->PageHeight();
    const double dpi = document.RenderDPI();
    // The paper is looked up by the page's own millimetre size, and landscape is read from its
    // sides, so a square page counts as portrait.
    PageSizeIndex = FindPaperSize(static_cast<float>(width), static_cast<float>(height));
    Landscape = width > height;
    // These millimetre values stay in the boxes when the document has no ruler unit; otherwise
    // both sides are converted below.
    Width = OneDecimal(width);
    Height = OneDecimal(height);
    Resolution = FloatToText(dpi);
    const TRulerUnit units = document.RulerUnits();
    if (units != ruNone) {
        // The unit list runs pixels, inches, centimetres and then millimetres at kMmIndex, and any
        // other unit shows as millimetres.
        UnitIndex = units == ruPixel ? 0 : units == ruInch ? 1 : units == ruCenti ? 2 : kMmIndex;
        // The resolution is read back from its own text, so the conversion uses the number as the
        // box shows it.
        const double readBack = TextToFloat(Resolution, dpi);
        Width = FloatToText(MillimetresToUnit(units, width, readBack));
        Height = FloatToText(MillimetresToUnit(units, height, readBack));
    }
    // The stored copies are taken from the freshly loaded boxes.
    StoreValues();

    // The order decides the output: a background picture comes before the transparent pattern,
    // which comes before the colour check, so a white page with a picture still shows as Picture.
    if (HoldsPicture(page->BackgroundPicture())) {
        ChooseOutput(ctx, TCanvasOutput::Picture);
        PictureFile = page->BackgroundPicture().FileName();
        Tiled = page->BackgroundTiled();
    } else if (document.HelperMethod() == hmPattern) {
        ChooseOutput(ctx, TCanvasOutput::Transparent);
    } else if (page->PageColor() == kWhite) {
        ChooseOutput(ctx, TCanvasOutput::White);
    } else {
        ChooseOutput(ctx, TCanvasOutput::Colour);
        Colour = page->PageColor();
    }

    const bool grid = document.HelperMethod() == hmGrid;
    // EnableGridControls also sets SnapToGrid, so the document's own snap setting is read after it
    // and overrides it.
    EnableGridControls(grid);
    ShowGrid = grid;
    // The dots are the page's too: an OK that does not touch the grid boxes keeps them.
    ShowDots = document.HelperMethod() == hmDots;
    SnapToGrid = document.SnapToGrid();
    GridSize = FloatToText(page->GridSize());
    GridColor = page->GridColor();
}

void TCanvasSetupModel::StoreValues()
{
    // Only a box that reads as a number replaces its stored copy; a box holding other text keeps
    // the last good value.
    StoredUnit = Trimmed(UnitText());
    if (const auto width = NumberIn(Width)) StoredWidth = *width;
    if (const auto height = NumberIn(Height)) StoredHeight = *height;
    if (const auto resolution = NumberIn(Resolution)) StoredResolution = *resolution;
}

void TCanvasSetupModel::cmbMesureChange(int index)
{
    ChangeUnit(index, TUnitRounding::EveryCell);
}

void TCanvasSetupModel::cmbPageSizesChange(int index)
{
    // The stored values are taken only when ChoosePaper accepted the index.
    if (ChoosePaper(index)) StoreValues();
}

void TCanvasSetupModel::LeaveSide(const std::string& text, TCanvasField field)
{
    const std::optional<double> value = NumberIn(Trimmed(text));
    // A side that is empty, not a number, zero or negative asks for focus back and leaves the
    // stored values as they were.
    if (!value || *value <= 0)
        FocusRequest = field;
    else
        StoreValues();
}

void TCanvasSetupModel::txtWidthExit()
{
    LeaveSide(Width, TCanvasField::Width);
}

void TCanvasSetupModel::txtHeightExit()
{
    LeaveSide(Height, TCanvasField::Height);
}

void TCanvasSetupModel::txtResolutionExit()
{
    const std::string resolution = Trimmed(Resolution);
    const std::optional<double> value = NumberIn(resolution);
    // An empty resolution, or one of zero or below, becomes kDefaultResolution; text that does not
    // parse stays in the box for the OK to refuse.
    if (resolution.empty() || (value && *value <= 0)) Resolution = kDefaultResolution;
    StoreValues();
}

void TCanvasSetupModel::cmbMesureExit()
{
    StoreValues();
}

void TCanvasSetupModel::cmbPageSizesExit()
{
    StoreValues();
}

TFrameStates CanvasPickerStates(const TEditorContext& ctx)
{
    TFrameStates states;
    // Reports the enabled state of the two colour controls as the frames hold it now.
    for (std::string_view name : {ctl::cpbPicker1, ctl::btncolPicker})
        states.push_back({.Name = std::string(name), .Enabled = ctx.Frames.CommandEnabled(name)});
    return states;
}

void TCanvasSetupModel::ChooseOutput(TEditorContext& ctx, TCanvasOutput output)
{
    Output = output;
    ColourEnabled = output == TCanvasOutput::Colour;
    PictureEnabled = output == TCanvasOutput::Picture;
    // Both colour controls follow the Colour output, while PictureEnabled is kept in the model
    // only.
    ctx.Frames.ApplyStates(TFrameStates{{.Name = std::string(ctl::cpbPicker1), .Enabled = ColourEnabled},
                                        {.Name = std::string(ctl::btncolPicker), .Enabled = ColourEnabled}});
}

void TCanvasSetupModel::btnBrowseFolderClick(TEditorContext& ctx)
{
    const std::optional<std::string> file =
        ctx.Services.OpenFileDialog(PictureFilter, kCanvasBrowseTitle, GetMyPicturesFolder());
    // A cancelled dialog leaves the picture path as it was.
    if (file) PictureFile = *file;
}

void TCanvasSetupModel::EnableGridControls(bool on)
{
    GridEnabled = on;
    // Snap follows the grid controls: enabling them turns snap on, and disabling them turns it
    // off.
    SnapToGrid = on;
}

void TCanvasSetupModel::chkShowGridClick(bool ticked)
{
    ShowGrid = ticked;
    if (ticked) {
        // Grid and dots exclude each other, so ticking the grid clears the dots.
        ShowDots = false;
        EnableGridControls(true);
        return;
    }
    SnapToGrid = false;
    EnableGridControls(false);
}

void TCanvasSetupModel::chkShowDotsClick(bool ticked)
{
    ShowDots = ticked;
    // Unticking the dots changes nothing else; ticking them clears the grid and leaves its
    // controls disabled.
    if (!ticked) return;
    chkShowGridClick(false);
    EnableGridControls(false);
}

// ---- The General page -------------------------------------------------------------------------------------

TGeneralChoices loadGeneralSettings(const TEditorContext& ctx)
{
    // The enums are handed out as their integer positions, the form used by the settings store and
    // by ApplyGeneralChoices.
    return {.InsertShapes = ctx.State.InsertShapeMode,
            .MultiSelectMethod = static_cast<int>(ctx.FDocument.MultiSelectMethod()),
            .HotzoneScrolling = static_cast<int>(ctx.FDocument.HotzoneScrolling())};
}

namespace {

// Each count is the number of modes: InsertShapes and MultiSelectMethod take 0 to 1, and
// HotzoneScrolling takes 0 to 2.
constexpr int kInsertModes = 2;
constexpr int kMultiSelectMethods = 2;
constexpr int kHotzoneModes = 3;

bool InRange(int value, int count)
{
    return value >= 0 && value < count;
}

void ApplyGeneralChoices(TEditorContext& ctx, const TGeneralChoices& choices)
{
    // Each choice is applied on its own, so a single value out of range, such as the -1 that
    // readGeneralSettings gives for a missing entry, skips only that setting.
    if (InRange(choices.InsertShapes, kInsertModes)) ctx.State.InsertShapeMode = choices.InsertShapes;
    if (InRange(choices.MultiSelectMethod, kMultiSelectMethods))
        ctx.FDocument.SetMultiSelectMethod(static_cast<TMultiSelectMethodType>(choices.MultiSelectMethod));
    // Through the setter, which starts or stops the hot-zone timer.
    if (InRange(choices.HotzoneScrolling, kHotzoneModes))
        ctx.FDocument.SetHotzoneScrolling(static_cast<TdtpHZScrollingType>(choices.HotzoneScrolling));
}

}  // namespace

void saveGeneralSettings(const TGeneralChoices& choices)
{
    TSettingsStore store;
    // Nothing is written when the store cannot be written to, and the choices already applied stay
    // in effect.
    if (!store.CanWrite()) return;
    const std::pair<std::string, std::string> values[] = {
        {InsertShapeModeValue, IntToText(choices.InsertShapes)},
        {MultipleShapesSelectionValue, IntToText(choices.MultiSelectMethod)},
        {HotzoneScrollingValue, IntToText(choices.HotzoneScrolling)}};
    store.WriteStrings(ProjectKey, values);
}

void readGeneralSettings(TEditorContext& ctx)
{
    const TSettingsStore store;
    if (!store.CanRead()) return;
    const auto stored = [&](const char* name) {
        const std::string text = store.ReadString(ProjectKey, name);
        // An empty entry becomes -1, as does an entry TextToInt gives up on through its fallback,
        // and InRange then keeps the current setting.
        return text.empty() ? -1 : TextToInt(TrimBlanks(text), -1);
    };
    ApplyGeneralChoices(ctx, {.InsertShapes = stored(InsertShapeModeValue),
                              .MultiSelectMethod = stored(MultipleShapesSelectionValue),
                              .HotzoneScrolling = stored(HotzoneScrollingValue)});
}

void btnClearMyProjectListClick(TEditorContext& ctx)
{
    // Any answer other than Yes leaves the list untouched.
    if (ctx.Services.MessageDlg(kClearProjectsQuestion, mtWarning, mbYes | mbNo) != mrYes) return;
    TSettingsStore store;
    if (!store.CanWrite()) return;
    // The recent files leave the store before the menus are emptied.
    store.DeleteKey(RecentFilesKey);
    // Both menus empty at once: an entry left in either would open nothing.
    ctx.Frames.FillMenuList(ctl::mnuRecentProjects, {}, OpenRecentProject);
    ctx.Frames.FillMenuList(ctl::AdvPreviewMainMenuRecent, {}, OpenRecentProject);
}

// ---- The panel's OK ---------------------------------------------------------------------------------------

void setGridFrequency(TEditorContext& ctx, bool snap, int step)
{
    // The step is at least 1 when snapping and exactly 1 otherwise: snapping with step 0 gives 1,
    // and snapping with step 10 gives 10.
    const int value = snap ? std::max(step, 1) : 1;
    TFrameStates states;
    // The position, size and scale controls all move in grid steps while snapping is on.
    for (std::string_view name : {ctl::spinAlLeft, ctl::spinAlTop, ctl::spinAlWidth, ctl::spinAlHeight,
                                  ctl::tbarScaleWidth, ctl::tbarScaleHeight})
        states.push_back({.Name = std::string(name), .Range = TFrameRange{.Step = value}});
    ctx.Frames.ApplyStates(states);
}

namespace {

// The canvas as read from the boxes, every number checked.
struct TCanvasValues {
    // Whole dots per inch, read as an integer.
    int Resolution = 0;
    std::string Unit;
    double Width = 0;
    double Height = 0;
    float GridSize = 0;
    std::string PictureFile;
};

bool Refuse(TEditorContext& ctx, TCanvasSetupModel& canvas, const std::string& text, TMsgDlgType type,
            TCanvasField focus)
{
    ctx.Services.MessageDlg(text, type, mbOK);
    // Shows the message and records which box should take focus; the false result lets each check
    // end with return Refuse(...).
    canvas.FocusRequest = focus;
    return false;
}

// The picture is decoded here, so that one no reader takes is refused before anything changed.
bool CheckPicture(TEditorContext& ctx, TCanvasSetupModel& canvas, TCanvasValues& values)
{
    values.PictureFile = Trimmed(canvas.PictureFile);
    if (values.PictureFile.empty())
        return Refuse(ctx, canvas, kNewNoPictureText, mtInformation, TCanvasField::PictureFile);
    std::error_code error;
    // An error_code is passed, so a path that cannot be examined counts as missing instead of
    // raising.
    if (!fs::is_regular_file(fs::path(values.PictureFile), error))
        return Refuse(ctx, canvas, kNewMissingPictureText, mtInformation, TCanvasField::PictureFile);
    // Decoded as the page will decode it, so that the reader's own message says what is wrong.
    try {
        TFileStream stream(values.PictureFile, fmOpenRead);
        TBitmap32 picture;
        LoadBitmapFromStream(stream, ExtractFileExt(values.PictureFile), picture, TPoint{0, 0}, 0);
        // A file that decodes to an empty picture is refused like a missing one.
        if (picture.Empty())
            return Refuse(ctx, canvas, kNewMissingPictureText, mtInformation, TCanvasField::PictureFile);
    } catch (const std::exception& failure) {
        return Refuse(ctx, canvas, failure.what(), mtError, TCanvasField::PictureFile);
    }
    return true;
}

// A length that must be a number above 0.
bool CheckLength(TEditorContext& ctx, TCanvasSetupModel& canvas, const std::string& box, const char* what,
                 TCanvasField field, double& value)
{
    const std::string text = Trimmed(box);
    // An empty message means that the text reads as a number.
    const std::string bad = NumberReaderMessage(text, false);
    if (!bad.empty()) return Refuse(ctx, canvas, bad, mtError, field);
    value = TextToFloat(text);
    // Written as !(value > 0) so that a NaN is refused along with zero and negative values.
    if (!(value > 0)) return Refuse(ctx, canvas, "'" + text + "' is not a valid " + what, mtError, field);
    return true;
}

bool CheckCanvas(TEditorContext& ctx, TCanvasSetupModel& canvas, TCanvasValues& values)
{
    // The checks stop at the first refusal, which has already set FocusRequest, and the picture is
    // checked only for the Picture output.
    if (canvas.Output == TCanvasOutput::Picture && !CheckPicture(ctx, canvas, values)) return false;

    const std::string resolution = Trimmed(canvas.Resolution);
    const std::string badResolution = NumberReaderMessage(resolution, true);
    if (!badResolution.empty()) return Refuse(ctx, canvas, badResolution, mtError, TCanvasField::Resolution);
    values.Resolution = TextToInteger(resolution);
    // A resolution below kMinNewResolution is refused as information rather than as an error.
    if (values.Resolution < kMinNewResolution)
        return Refuse(ctx, canvas, kNewLowResolutionText, mtInformation, TCanvasField::Resolution);

    values.Unit = Trimmed(canvas.UnitText());
    // Binds each box to its result field by reference, so one loop checks both sides and writes
    // into values.
    const struct {
        const std::string& Box;
        double& Value;
        TCanvasField Field;
    } sides[] = {{canvas.Width, values.Width, TCanvasField::Width},
                 {canvas.Height, values.Height, TCanvasField::Height}};
    for (const auto& side : sides) {
        if (!CheckLength(ctx, canvas, side.Box, "canvas size", side.Field, side.Value)) return false;
        // The size limit is checked in the box's own unit at the new resolution, once the side is
        // known to be positive.
        if (IsCanvasSizeTooLarge(values.Unit, static_cast<float>(side.Value), values.Resolution))
            return Refuse(ctx, canvas, kNewTooLargeText, mtWarning, side.Field);
    }

    // The grid size counts only where the grid is applied.
    if (canvas.Output != TCanvasOutput::Transparent && canvas.ShowGrid) {
        double grid = 0;
        if (!CheckLength(ctx, canvas, canvas.GridSize, "grid size", TCanvasField::GridSize, grid))
            return false;
        // A grid size above kMaxGridSize is capped rather than refused.
        values.GridSize = static_cast<float>(std::min(grid, kMaxGridSize));
    }
    return true;
}

void SetTransparentCanvas(TEditorContext& ctx, bool transparent)
{
    // Only a real change marks the document modified.
    if (ctx.State.TransparentCanvas == transparent) return;
    ctx.State.TransparentCanvas = transparent;
    // The project records it: a change of it is a change of the document.
    ctx.FDocument.SetModified(true);
}

void ApplyGrid(TEditorContext& ctx, const TCanvasSetupModel& canvas, TdtpPage& page,
               const TCanvasValues& values)
{
    TdtpDocument& document = ctx.FDocument;
    if (canvas.ShowGrid) {
        document.SetHelperMethod(hmGrid);
        page.SetGridSize(values.GridSize);
        page.SetGridColor(canvas.GridColor);
        document.SetSnapToGrid(canvas.SnapToGrid);
        // The frequency is the grid size rounded half to even: 12.5 gives 12, and 13.5 gives 14.
        if (canvas.SnapToGrid)
            setGridFrequency(ctx, true, static_cast<int>(RoundHalfEven(page.GridSize())));
        else
            setGridFrequency(ctx, false, 1);
    } else {
        document.SetHelperMethod(canvas.ShowDots ? hmDots : hmNone);
        document.SetSnapToGrid(false);
        setGridFrequency(ctx, false, 1);
    }
    // Every output that reaches ApplyGrid is opaque, so the transparent flag is cleared.
    SetTransparentCanvas(ctx, false);
}

void ApplyCanvas(TEditorContext& ctx, const TCanvasSetupModel& canvas, TdtpPage& page,
                 const TCanvasValues& values)
{
    TdtpDocument& document = ctx.FDocument;
    // The resolution is set first, and the sides are converted to millimetres at that same
    // resolution.
    document.SetRenderDPI(static_cast<float>(values.Resolution));
    page.SetDocWidth(static_cast<float>(UnitToMillimetres(values.Unit, values.Width, values.Resolution)));
    page.SetDocHeight(static_cast<float>(UnitToMillimetres(values.Unit, values.Height, values.Resolution)));
    ApplyMeasureUnit(ctx, values.Unit);
    ctx.State.FCanvasResolution = values.Resolution;
    // The page takes its own settings first: a page that still showed the document's defaults would take the
    // default background back the moment it took a colour of its own.
    page.SetIsDefaultPage(false);
    // The old background is cleared for every output, and only Picture loads a new one.
    page.BackgroundImage().Clear();

    switch (canvas.Output) {
        case TCanvasOutput::Colour:
            document.SetHelperMethod(hmNone);
            page.SetPageColor(canvas.Colour);
            break;
        case TCanvasOutput::White:
            document.SetHelperMethod(hmNone);
            page.SetPageColor(kWhite);
            break;
        case TCanvasOutput::Transparent:
            document.SetHelperMethod(hmPattern);
            page.SetPageColor(kWhite);
            SetTransparentCanvas(ctx, true);
            break;
        case TCanvasOutput::Picture:
            document.SetHelperMethod(hmNone);
            page.SetPageColor(kWhite);
            // CheckPicture has already decoded this file, so it is loaded only after all checks
            // have passed.
            page.BackgroundImage().LoadFromFile(values.PictureFile);
            page.SetBackgroundTiled(canvas.Tiled);
            break;
    }
    // Transparent keeps hmPattern, which ApplyGrid would replace with the grid, the dots or none.
    if (canvas.Output != TCanvasOutput::Transparent) ApplyGrid(ctx, canvas, page, values);

    // Once the page has changed, its thumbnail, the panels of the focused shape and the command
    // states are brought up to date.
    page.UpdateThumbnail();
    syncPanelsFromShape(ctx, document.GetFocusedShape());
    UpdateCommandStates(ctx);
}

}  // namespace

bool PreferencesOk(TEditorContext& ctx, TCanvasSetupModel& canvas, const TGeneralChoices& general)
{
    // Cleared first, so a focus request left by an earlier refusal does not survive a successful
    // OK.
    canvas.FocusRequest = TCanvasField::None;
    // With no current page the canvas is neither checked nor applied, and only the General choices
    // take effect.
    if (TdtpPage* page = ctx.FDocument.CurrentPage()) {
        TCanvasValues values;
        // A refused canvas returns false before anything is changed, the General choices included.
        if (!CheckCanvas(ctx, canvas, values)) return false;
        ApplyCanvas(ctx, canvas, *page, values);
    }
    ApplyGeneralChoices(ctx, general);
    // The choices are saved exactly as given, after being applied.
    saveGeneralSettings(general);
    return true;
}

void PreferencesHelp(TEditorContext& ctx)
{
    ShowHelpFile(ctx, HelpFileName);
}
