/*
 * Sets up the editor's main window and routes the document's events to the editor's panels and
 * ribbon. The constructor stores the start-page and object-library routines in the shared state.
 * FormCreate fills in the document's defaults and runs start-up in steps between splash advances;
 * a failing guarded part is logged and skipped, and the start page still comes. FormShow then
 * shows the notice that FormCreate kept, along with the ribbon, the start page and the zoom.
 * BindDocumentEvents sends each document callback to an FDocument handler, most of which run
 * inside Guarded, and every handler reads and writes the one TEditorState through FContext.
 */
#include "editor/models/MainController.h"

#include <QtGlobal>
#include <exception>
#include <functional>
#include <pugixml.hpp>
#include <utility>

#include "editor/commands/ColorFill.h"
#include "editor/commands/ColorPicker.h"
#include "editor/commands/CommandStates.h"
#include "editor/commands/EditCommands.h"
#include "editor/frame/EditorServices.h"
#include "editor/frame/EditorState.h"
#include "editor/commands/EffectCommands.h"
#include "editor/commands/FileCommands.h"
#include "editor/frame/FlagHold.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/Guarded.h"
#include "editor/commands/HelpCommands.h"
#include "editor/commands/LayerNames.h"
#include "editor/frame/MainFrames.h"
#include "editor/models/ObjectLibrary.h"
#include "editor/models/OutputCommands.h"
#include "editor/commands/PageCommands.h"
#include "editor/commands/PanelFollow.h"
#include "editor/commands/PanelSync.h"
#include "editor/models/PreferenceCommands.h"
#include "editor/commands/RecentProjects.h"
#include "editor/commands/RibbonLayout.h"
#include "editor/commands/ViewCommands.h"
#include "editor/frame/unitLib.h"
#include "editor/commands/unitLibEffectStack.h"
#include "editor/commands/unitLibInsert.h"
#include "engine/dtpHandles.h"
#include "engine/dtpW2K3Handles.h"
#include "platform/Rounding.h"
#include "platform/SettingsStore.h"
#include "platform/TextValues.h"

namespace {

// The view around the page: a light blue.
constexpr uint32_t kViewColor = 16704203;
// How long start-up pauses with the splash showing. Busy is held for that time, so FormCloseQuery
// refuses to close the window.
constexpr int kStartWaitMs = 1000;
// The width of the Solid bar, both at start-up and when a mouse-up leaves nothing selected.
constexpr int kSolidBarWidth = 430;

using N = std::string_view;
// Containers of the ribbon that only some selections show.
constexpr N kStartHiddenContainers[] = {frames::AdvToolBarContainer1, frames::AdvToolBarContainer2,
                                        frames::AdvToolBarContainer4, frames::AdvToolBarContainer6,
                                        frames::ContainerWH};
// Hidden near the end of the guarded steps, just before SyncRibbonToSelection shows what an empty
// selection needs.
constexpr N kStartHiddenBars[] = {
    frames::AdvFormatText,      frames::AdvFormatObject,      frames::AdvFormatShape,
    frames::AdvToolBarCPicker,  frames::AdvToolBarSolid2,     frames::AdvToolBarPiture,
    frames::AdvToolBarGradient, frames::AdvToolBarBrightness, frames::AdvToolBarHSlight};
// Hidden on a mouse-up that leaves no selection. Unlike the start-up list, it also hides
// ScrollBoxRight.
constexpr N kNoSelectionHiddenBars[] = {frames::AdvFormatShape,    frames::AdvFormatObject,
                                        frames::AdvFormatText,     frames::AdvToolBarGradient,
                                        frames::AdvToolBarHSlight, frames::AdvToolBarSolid2,
                                        frames::AdvToolBarPiture,  frames::AdvToolBarBrightness,
                                        frames::AdvToolBarCPicker, frames::ScrollBoxRight};
// FormShow enables these four whatever their earlier state.
constexpr N kZoomCommands[] = {cmd::mnuZoomIn, cmd::mnuZoomOut, cmd::tbtnZoomIn, cmd::tbtnZoomOut};

}  // namespace

// Empty when the settings file was readable. Otherwise the text depends on AsideName: an empty
// name means the file could not be moved, so it is named in full along with what follows from
// that.
std::string SettingsSetAsideText(const TSettingsStore::TSetAside& found)
{
    if (!found.Unreadable) return {};
    // A store is made here only to get the settings file's name.
    const std::string file = TSettingsStore().FileName();
    if (found.AsideName.empty())
        return "Sigilcraft could not read its settings file " + file +
               ", and could not move it aside. It starts with its default settings and an empty list of "
               "recent projects; settings changed now are not kept until that file is removed.";
    return "Sigilcraft could not read its settings file, so it starts with its default settings and an empty "
           "list of recent projects. The damaged file is kept as " +
           found.AsideName + ".";
}

namespace {

// Collects every name into one state list, so the frames take them in a single ApplyStates call.
void ShowFrames(TMainFrames& frames, std::span<const N> names, bool visible)
{
    TFrameStates states;
    for (N name : names) states.push_back({.Name = std::string(name), .Visible = visible});
    frames.ApplyStates(states);
}

// The ribbon's page is chosen by setting the pager's value; FormShow asks for page 0.
void SelectRibbonPage(TEditorContext& ctx, int index)
{
    ctx.Frames.SetValue(frames::AdvToolBarPager, index);
}

}  // namespace

// The stored routines capture nothing. Each call builds its own TStartPageHost from the context it
// is given, while FStartPageHost is the one FormShow and start-up use.
TMainController::TMainController(TEditorContext context) : FContext(context), FStartPageHost(context)
{
    FContext.State.ShowStartPageRoutine = [](TEditorContext& ctx) {
        TStartPageHost host(ctx);
        ShowStartPage(ctx, host);
    };
    FContext.State.BuildObjectLibraryRoutine = [](TEditorContext& ctx) { ::BuildObjectLibrary(ctx); };
    SetPanelRoutines(FContext.State);
}

// Fixed defaults for the document before anything is loaded. The render resolution of 300 matches
// the FCanvasResolution that FormCreate sets. The zoom of 10 percent lasts only until FormShow
// calls ZoomToPage.
void TMainController::ConfigureDocument()
{
    TdtpDocument& document = FContext.FDocument;
    document.SetColor(MakeTColor(kViewColor));
    document.SetDefaultGridSize(5);
    document.SetDefaultMarginLeft(10);
    document.SetDefaultMarginTop(10);
    document.SetDefaultMarginRight(10);
    document.SetDefaultMarginBottom(10);
    document.SetDefaultPageWidth(210);
    document.SetDefaultPageHeight(297);
    document.SetDevice(dtScreen);
    document.SetPageUpdateInterval(3000);
    document.SetPrintQuality(pqMedium);
    document.SetHitSensivity(1);
    document.SetHotzoneScrolling(hzsWhenMouseDown);
    document.SetMode(vmEdit);
    document.SetQuality(TStretchFilter::sfDraft);
    document.SetRenderDPI(300);
    document.SetShowMargins(false);
    document.SetZoomPercent(10);
}

// Each callback drops its document argument. Most handlers catch their own failures through
// Guarded, but shape destruction, page loading and saving the project details run unguarded, so
// their exceptions reach the document.
void TMainController::BindDocumentEvents()
{
    TdtpDocument& document = FContext.FDocument;
    document.OnDocumentChanged = [this](TdtpDocument*) { FDocumentDocumentChanged(); };
    document.OnFocusShape = [this](TdtpDocument*, TdtpShape* shape) { FDocumentFocusShape(shape); };
    document.OnSelectionChanged = [this](TdtpDocument*) { FDocumentSelectionChanged(); };
    document.OnShapeChanged = [this](TdtpDocument*, TdtpShape* shape) { FDocumentShapeChanged(shape); };
    document.OnShapeInsertClosed = [this](TdtpDocument*, TdtpShape* shape) {
        FDocumentShapeInsertClosed(shape);
    };
    document.OnShapeDestroy = [this](TdtpDocument*, TdtpShape* shape) { FDocumentShapeDestroy(shape); };
    document.OnDblClick = [this](TdtpDocument*) { FDocumentDblClick(); };
    document.OnClick = [this](TdtpDocument*) { FDocumentClick(); };
    document.OnMouseUp = [this](TdtpDocument*, TMouseButton, TShiftState, int, int) { FDocumentMouseUp(); };
    document.OnCreateHandlePainter = [this](TdtpDocument*, TdtpShape*,
                                            std::unique_ptr<TdtpHandlePainter>& painter) {
        painter = FDocumentCreateHandlePainter();
    };
    document.OnPageChanged = [this](TdtpDocument*, TdtpPage* page) { FDocumentPageChanged(page); };
    // Any change to the page's shape list refreshes the layer grid, guarded.
    document.OnShapeListChanged = [this](TdtpDocument*) {
        Guarded("shape list changed", [this] { refreshLayerGrid(FContext); });
    };
    // A loaded page first gets its shapes' effect stacks, then their names.
    document.OnPageLoaded = [this](TdtpDocument*, TdtpPage* page) {
        FillPageEffectStacks(FContext, page);
        NamePageShapes(FContext, page);
    };
    document.OnPaintForeground = [this](TdtpDocument*, TCanvas&, const TRect&) {
        FDocumentPaintForeground();
    };
    document.OnProgress = [this](TdtpDocument*, TdtpProgressType type, int count, int total, float percent) {
        FDocumentProgress(type, count, total, percent);
    };
    document.OnLoadAdditionalInfo = [this](TdtpDocument*, pugi::xml_node node) {
        FDocumentLoadAdditionalInfo(node);
    };
    document.OnSaveAdditionalInfo = [this](TdtpDocument*, pugi::xml_node node) {
        FDocumentSaveAdditionalInfo(node);
    };
    document.OnMouseMove = [this](TdtpDocument*, TShiftState, int x, int y) { FDocumentMouseMove(x, y); };
    document.OnMouseDown = [this](TdtpDocument*, TMouseButton button, TShiftState, int, int) {
        FDocumentMouseDown(button);
    };
    document.OnKeyDown = [this](TdtpDocument*, int& key, TShiftState shift) { FDocumentKeyDown(key, shift); };
    document.OnKeyUp = [this](TdtpDocument*, int& key, TShiftState shift) { FDocumentKeyUp(key, shift); };
    document.OnStartDrag = [this](TdtpDocument*) { FDocumentStartDrag(); };
    document.OnDragOver = [this](TdtpDocument*, TShiftState shift, bool& accept) {
        accept = FDocumentDragOver(shift);
    };
    document.OnDragDrop = [this](TdtpDocument*, TShiftState shift, const std::string& xml) {
        FDocumentDragDrop(shift, xml);
    };
    // The handled flag is set only for a vertical turn, and the zooming is guarded.
    document.OnMouseWheel = [this](TdtpDocument*, TShiftState, int, int deltaY, int, int, bool& handled) {
        // A turn with no vertical part (a touchpad's sideways swipe) is left to scroll the view.
        if (deltaY == 0) return;
        handled = true;
        Guarded("wheel", [this, deltaY] {
            // The sign of the steps picks the direction. For example, steps of 2 zoom in twice,
            // steps of -1 zoom out once, and steps of 0 do nothing even though the turn counts as
            // handled.
            const int steps = WheelZoomSteps(FContext.State, deltaY);
            for (int i = 0; i < steps; ++i) FDocumentMouseWheelUp();
            for (int i = 0; i > steps; --i) FDocumentMouseWheelDown();
        });
    };
}

// ---- The window's life ------------------------------------------------------------------------------------

void TMainController::FormCreate(const std::vector<std::string>& arguments)
{
    TEditorContext& ctx = FContext;
    // Before anything reads or writes a setting: a damaged file is kept aside, not read as values.
    FStartNotice = SettingsSetAsideText(TSettingsStore().SetAsideIfUnreadable());
    // The document's defaults come before the capture bitmap and the splash.
    ConfigureDocument();
    CreateCaptureBitmap();
    ShowStartSplash();
    {
        // TFlagHold puts Busy back when this block ends, so the refusal to close lasts only for
        // the wait.
        const TFlagHold busy(ctx.State.Busy, true);
        WaitMilliseconds(kStartWaitMs, ctx.Services.Pump());
    }
    // The splash moves in steps of 4 plus 8 each: 36 here and 64 across the eight guarded steps,
    // which makes 100 when start-up succeeds. If a guarded step fails, its later advances are
    // skipped.
    AdvanceStartSplash(4);

    CreateDataFolders();
    AdvanceStartSplash(8);
    // Matches the document's render resolution of 300.
    ctx.State.FCanvasResolution = 300;
    SetScreenPickerModeOff();
    AdvanceStartSplash(8);
    FillRecentProjectsMenu(ctx);
    AdvanceStartSplash(8);
    // The containers that only some selections show start hidden.
    ShowFrames(ctx.Frames, kStartHiddenContainers, false);
    SetGradientSwatchStyle();
    AdvanceStartSplash(8);

    // Any exception from the guarded steps is logged and swallowed. The wait cursor goes when wait
    // leaves scope, whether the steps finished or threw.
    try {
        TWaitCursor wait(ctx.Services);
        FormCreateGuardedSteps(arguments);
    } catch (const std::exception& error) {
        qWarning("start-up: %s", error.what());
    } catch (...) {
        qWarning("start-up: unknown failure");
    }

    // These run on both paths, so the splash is always freed and the start page always created.
    CreateStartPage();
    FreeStartSplash();
}

// A failure here leaves a usable window: the rest of start-up is skipped and the start page still comes.
void TMainController::FormCreateGuardedSteps(const std::vector<std::string>& arguments)
{
    TEditorContext& ctx = FContext;
    TEditorState& state = ctx.State;
    state.PanelSnapshotList.clear();
    // The object files, object thumbnails and template thumbnails all use png.
    state.ObjectThumbnailExt = state.ObjectFileExt = state.TemplateThumbnailExt = "png";

    InstallHelpHandler(ctx);
    // Shows the triangle, pentagon and star shape items.
    for (N item : {cmd::mnuTriangle, cmd::mnuPentagon, cmd::mnuStar}) ctx.Frames.ShowFrame(item, true);
    // The picture filter offers TIFF and JPEG 2000 only when the services report that they are
    // available.
    PictureFilter = BuildPictureFilter(ctx.Services.TiffAvailable(), ctx.Services.Jpeg2000Available());
    ctx.Frames.SetCaption(frames::frmMain, kProductName);
    ProjectsFolder = PersonalProjectsFolder();
    // What saves and exports killed in an earlier run left beside their files.
    SweepStaleSaveAndExportFiles();
    ctx.Frames.SetCaption(cmd::mnuAboutUs, std::string("About ") + kProductName);
    ctx.Frames.SetCaption(cmd::mnuOpenLogoTemplate, "Open Logo ");
    // The Objects item's caption is cleared.
    ctx.Frames.SetCaption(cmd::mnuObjects, "");
    AdvanceStartSplash(8);

    LoadSlogans();
    loadRecentProjectsMenu(ctx);
    fillZoomList(ctx);
    state.SelectionSyncOn = true;
    // No effect is marked as applied until the user applies one.
    state.AppliedEffectSlot = kNoEffectSlot;
    state.ProjectInfo = TItemObject{};
    AdvanceStartSplash(8);

    FillFontAndGradientCombos();
    SetPropertySliderRanges(ctx);
    SetLayerGridColumns(ctx);
    SetUpThumbnailList(ctx);
    CreateSharedBitmaps();
    AdvanceStartSplash(8);

    LayOutPropertyPanels(ctx);
    FillShapesGallery(ctx);
    initialiseAllignmentControls(ctx);
    SetNoDocumentState(ctx);
    ShowUnsavedStatus(ctx);
    EnableOutputCommands(ctx);
    AdvanceStartSplash(8);

    TdtpDocument& document = ctx.FDocument;
    ::ResetToBlankDocument(ctx);
    // The General preferences of an earlier run, over the defaults the blank document just set.
    readGeneralSettings(ctx);
    AdvanceStartSplash(8);

    // Cleared after the reset and the loaded preferences, so undo cannot step back into the
    // setting up of the blank document.
    document.ClearUndo();
    // Shapes copied in an earlier run are not offered; text the user copied elsewhere is left alone.
    if (IsOwnSelectionData(ctx.Services.ClipboardText())) ctx.Services.ClearClipboard();
    // Only the first argument is used, with its blanks trimmed. Any further arguments are ignored,
    // and an empty or blank first argument opens nothing.
    const std::string path = arguments.empty() ? std::string() : std::string(TrimBlanks(arguments.front()));
    if (!path.empty()) OpenProjectAndShowPath(ctx, path);
    AdvanceStartSplash(8);

    // Whatever start-up or an opened project changed, the window starts showing the document as
    // unmodified.
    document.SetModified(false);
    UpdateCommandStates(ctx);
    RebuildCurrentThumbnail(ctx);
    ctx.Frames.AcceptFileDrops(true);
    AdvanceStartSplash(8);

    FStartPageHost.BuildObjectLibrary();
    ShowFrames(ctx.Frames, kStartHiddenBars, false);
    // The Solid bar is made visible-sized here; SyncRibbonToSelection then decides the rest.
    ctx.Frames.SetFrameWidth(frames::AdvToolBarSolid, kSolidBarWidth);
    // The tool columns start as an empty selection shows them, not with every container of every shape kind.
    SyncRibbonToSelection(ctx);
    AdvanceStartSplash(8);
}

void TMainController::FormShow()
{
    TEditorContext& ctx = FContext;
    // std::exchange empties the notice, so a second FormShow does not show it again.
    if (!FStartNotice.empty()) ctx.Services.MessageDlg(std::exchange(FStartNotice, {}), mtWarning, mbOK);
    SelectRibbonPage(ctx, 0);
    ShowStartPage(ctx, FStartPageHost);
    ctx.Frames.MoveWindowTo(0, 0);
    initialiseAllignmentControls(ctx);
    EnableOutputCommands(ctx);
    UpdateCommandStates(ctx);
    // ZoomToPage replaces the 10 percent that ConfigureDocument set, and the zoom boxes then show
    // whatever percent results.
    ctx.Frames.ZoomToPage();
    for (N name : kZoomCommands) ctx.Frames.EnableCommand(name, true);
    SetZoomBoxes(ctx, ZoomText(ctx.FDocument.ZoomPercent()));
}

// A busy window refuses to close, and so does a false answer from AskToSaveStep. The start page is
// freed only when closing goes ahead.
bool TMainController::FormCloseQuery()
{
    if (FContext.State.Busy) return false;
    if (!AskToSaveStep(FContext)) return false;
    FreeStartPage();
    return true;
}

// Closing needs nothing beyond what FormCloseQuery and FormDestroy do.
void TMainController::FormClose() {}

void TMainController::FormDestroy()
{
    // Undoes the InstallHelpHandler call made in the guarded start-up steps.
    RestoreHelpHandler(FContext);
}

void TMainController::FormKeyDown(QKeyCombination key)
{
    // Only unmodified keys count, so Shift+F1 or Ctrl+Escape are left alone.
    if (key.keyboardModifiers() != Qt::NoModifier) return;
    if (key.key() == Qt::Key_Escape) {
        // Escape acts only on a visible template preview; otherwise it does nothing here.
        if (FContext.Frames.FrameVisible(frames::dockTemplatePreview))
            FContext.Frames.ShowFrame(frames::dockTemplatePreview, false);
    } else if (key.key() == Qt::Key_F1) {
        ShowHelpFile(FContext, HelpFileName);
    }
}

// ---- Events of the document -------------------------------------------------------------------------------

// A document set to custom handles still gives every shape the editor's round handles.
std::unique_ptr<TdtpHandlePainter> TMainController::FDocumentCreateHandlePainter()
{
    return std::make_unique<TdtpW2K3HandlePainter>();
}

// The focused shape may be null, and both panel calls receive it as it is.
void TMainController::FDocumentDocumentChanged()
{
    Guarded("document changed", [this] {
        TdtpShape* focused = FContext.FDocument.GetFocusedShape();
        syncPanelsFromShape(FContext, focused);
        choosePanelsForShape(FContext, focused);
    });
}

void TMainController::FDocumentFocusShape(TdtpShape* shape)
{
    Guarded("focus shape", [this, shape] {
        // The ribbon and the remembered styles are updated before FPanelShape moves to the new
        // shape.
        SyncRibbonToSelection(FContext);
        RememberShapeStyles();
        FContext.State.FPanelShape = shape;
        if (shape != nullptr) syncPanelsFromShape(FContext, shape);
        choosePanelsForShape(FContext, shape);
        // A new focus changes no page pixel, only what is drawn over them: the view shows again what it
        // keeps instead of rendering every shape of the page anew on each click.
        TdtpDocument& document = FContext.FDocument;
        // Without a window there is nothing to repaint. With one, the overlays of the whole client
        // area are redrawn.
        if (TdtpDocumentHost* host = document.HasWindow() ? document.Host() : nullptr)
            host->UpdateOverlays({0, 0, host->ClientWidth(), host->ClientHeight()});
    });
}

void TMainController::FDocumentSelectionChanged()
{
    Guarded("selection changed", [this] {
        TEditorState& state = FContext.State;
        TdtpDocument& document = FContext.FDocument;
        // With sync on, the panels return to the no-document state first, then are enabled again
        // below when a shape is selected.
        if (state.SelectionSyncOn) SetNoDocumentState(FContext);
        // With several shapes selected, the panels follow the first one.
        TdtpShape* first = document.SelectedCount() > 0 ? document.SelectedShape(0) : nullptr;
        state.FPanelShape = first;
        if (first != nullptr && state.SelectionSyncOn) {
            // UpdatingControls is true only while EnableAllPanels runs, and is restored
            // afterwards.
            const TFlagHold updating(state.UpdatingControls, true);
            EnableAllPanels(FContext);
        }
        if (first != nullptr)
            syncPanelsFromShape(FContext, first);
        else
            refreshLayerGrid(FContext);
        choosePanelsForShape(FContext, first);
        // Any effect preview of the previous selection is dropped, and no effect counts as applied
        // to the new one.
        state.PreviewPending = false;
        state.PreviewEffectSlot = kNoEffectSlot;
        state.AppliedEffectSlot = kNoEffectSlot;
    });
}

void TMainController::FDocumentShapeChanged(TdtpShape*)
{
    // A change held back by an update lock or an undo group arrives without its shape, once the group is
    // done: the panels follow the selection all the same, or they would go on showing it as it was.
    Guarded("shape changed", [this] {
        syncPanelsFromShape(FContext, FContext.FDocument.GetFocusedShape());
        UpdateCommandStates(FContext);
    });
}

void TMainController::FDocumentShapeInsertClosed(TdtpShape* shape)
{
    // A closed insertion that made no shape changes nothing.
    if (shape == nullptr) return;
    Guarded("shape inserted", [this, shape] {
        TEditorContext& ctx = FContext;
        ctx.FDocument.SetFocusedShape(shape);
        // Caps the new shape's size in both directions at kEditorShapeMaxSize.
        shape->Constraints().MaxWidth = kEditorShapeMaxSize;
        shape->Constraints().MaxHeight = kEditorShapeMaxSize;
        SetDefaultLayerName(ctx, shape);
        ctx.Frames.EnableCommand(cmd::mnuCancelPlacement, false);
        ctx.Frames.EnableCommand(cmd::tbtnCancelPlacement, false);
        {
            // If building the stack raises a selection change, that handler skips its reset to the
            // no-document state and its enabling of panels while sync is off.
            const TFlagHold syncOff(ctx.State.SelectionSyncOn, false);
            BuildEffectStack(ctx, shape);
        }
        syncPanelsFromShape(ctx, shape);
        choosePanelsForShape(ctx, shape);
        // The placing click (or the menu, or a drop) raises no click of the document, and the document
        // selects the new shape only after this handler: the ribbon and the Advanced Tools are laid out for
        // it here, as a click on the shape would lay them out.
        ctx.FDocument.ClearSelection();
        shape->SetSelected(true);
        SyncRibbonToSelection(ctx);
        RememberShapeStyles();
        ShowAdvancedToolsDock();
    });
}

// No pointer of the editor may outlive the shape it points to.
void TMainController::FDocumentShapeDestroy(TdtpShape* shape)
{
    // Unguarded, so it runs however the state looks. It clears every pointer of the state that
    // names this shape.
    TEditorState& state = FContext.State;
    if (state.FPanelShape == shape) state.FPanelShape = nullptr;
    if (state.CurrentShape == shape) state.CurrentShape = nullptr;
    if (state.FDragItem == shape) state.FDragItem = nullptr;
    ForgetFillStyle(state, shape);
    ForgetEffectPreview(state, shape);
}

void TMainController::FDocumentClick()
{
    Guarded("click", [this] { SyncRibbonToSelection(FContext); });
}

void TMainController::FDocumentMouseUp()
{
    Guarded("mouse up", [this] {
        TEditorContext& ctx = FContext;
        // A mouse-up that leaves a selection changes nothing here.
        if (ctx.FDocument.SelectedCount() > 0) return;
        ShowFrames(ctx.Frames, kNoSelectionHiddenBars, false);
        ctx.Frames.Apply(
            {.Name = std::string(frames::AdvToolBarSolid), .Visible = true, .Width = kSolidBarWidth});
        ctx.Frames.ShowFrame(frames::AdvToolBarShadowTool, true);
        // Reached this way or by its tab, the Color page shows the same bars.
        ShowRibbonPage(ctx, 1);
        // The property controls are cleared only when the page has no shapes at all, not merely
        // when none is selected.
        if (ctx.FDocument.ShapeCount() == 0) ClearPropertyControls(ctx);
    });
}

// Ends any insertion in progress, so that a tool that restarts itself stops.
void TMainController::FDocumentDblClick()
{
    Guarded("double click", [this] {
        SetDefaultPolygonStyle(nullptr);
        // A click insertion of no shape ends an in-place edit, accepting it, and leaves the insert state.
        FContext.FDocument.InsertShapeByClick(nullptr);
    });
}

void TMainController::FDocumentPaintForeground() {}

void TMainController::FDocumentProgress(TdtpProgressType type, int count, int total, float percent)
{
    Guarded("progress", [=, this] {
        // The percent arrives as a fraction and is scaled and then rounded half to even. For
        // example, 0.375 becomes 37.5 and rounds to 38, while 0.125 becomes 12.5 and rounds to 12.
        FContext.Frames.SetValue(frames::pbarLoad,
                                 static_cast<int>(RoundHalfEven(static_cast<double>(percent) * 100)));
        // When count reaches total, the bar is shown and then hidden at once, so it ends hidden.
        if (count == total) {
            FContext.Frames.ShowFrame(frames::pbarLoad, true);
            FContext.Frames.ShowFrame(frames::pbarLoad, false);
        }
    });
}

void TMainController::FDocumentLoadAdditionalInfo(pugi::xml_node node)
{
    Guarded("reading project details", [this, node] { ReadProjectDetails(FContext, node); });
}

void TMainController::FDocumentSaveAdditionalInfo(pugi::xml_node node)
{
    // Unguarded, so a failure while writing the details reaches the document's save.
    WriteProjectDetails(FContext, node);
}

void TMainController::FDocumentPageChanged(TdtpPage* page)
{
    Guarded("page changed", [this, page] { ::FDocumentPageChanged(FContext, page); });
}
void TMainController::FDocumentKeyDown(int& key, TShiftState shift)
{
    // The lambda captures key by reference, so it stays tied to the document's argument.
    Guarded("canvas key", [&] { CanvasKeyDown(FContext, key, shift); });
}

// Here the key is taken by value, so nothing done to it reaches the document.
void TMainController::FDocumentKeyUp(int key, TShiftState shift)
{
    Guarded("canvas key", [&] { CanvasKeyUp(FContext, key, shift); });
}

void TMainController::FDocumentMouseDown(TMouseButton button)
{
    // Only the right button opens a menu; other buttons are ignored.
    if (button != mbRight) return;
    Guarded("canvas pop-up", [this] {
        // While a text is edited in place, the menu is the document's own, acting on the edited text; the
        // object menu would end the edit and cut or copy the whole shape.
        const TdtpDocument& document = FContext.FDocument;
        if (document.IsEditing(document.EditedShape())) {
            FContext.Frames.PopupMenu(frames::popupTextEdit);
            return;
        }
        // The object menu opens only when CanvasRightButtonDown returns true.
        if (CanvasRightButtonDown(FContext)) FContext.Frames.PopupMenu(frames::popupObject);
    });
}

void TMainController::FDocumentMouseMove(int x, int y)
{
    Guarded("mouse position", [this, x, y] { ShowMousePosition(FContext, x, y); });
}

void TMainController::FDocumentMouseWheelUp()
{
    // Each upward wheel step acts exactly like the Zoom In command.
    mnuZoomInClick(FContext);
}

void TMainController::FDocumentMouseWheelDown()
{
    // Each downward wheel step acts exactly like the Zoom Out command.
    mnuZoomOutClick(FContext);
}
void TMainController::FDocumentStartDrag()
{
    Guarded("canvas drag", [this] { CanvasStartDrag(FContext); });
}

bool TMainController::FDocumentDragOver(TShiftState shift)
{
    // If CanvasDragOver throws, Guarded catches the exception and the drag is refused, because
    // accept stays false.
    bool accept = false;
    Guarded("canvas drag", [&] { accept = CanvasDragOver(FContext, shift); });
    return accept;
}

void TMainController::FDocumentDragDrop(TShiftState shift, const std::string& xml)
{
    Guarded("canvas drop", [&] { CanvasDragDrop(FContext, shift, xml); });
}

// The colours each selected shape has now, for the fill tools' Cancel.
void TMainController::RememberShapeStyles()
{
    // Records the fill styles of the current selection, used by FDocumentFocusShape and insertion.
    RememberFillStyles(FContext);
}

// ---- The start splash -------------------------------------------------------------------------------------

void TMainController::ShowStartSplash()
{
    // The splash itself belongs to the services; these three only forward to them.
    FContext.Services.ShowSplash();
}

void TMainController::AdvanceStartSplash(int step)
{
    // Each call adds step to the splash's progress; see FormCreate for the totals.
    FContext.Services.AdvanceSplash(step);
}

void TMainController::FreeStartSplash()
{
    FContext.Services.FreeSplash();
}

// ---- The other windows of start-up ------------------------------------------------------------------------

void TMainController::CreateCaptureBitmap()
{
    ::CreateCaptureBitmap(FContext);
}
// The leading :: picks the free function. Without it, the member would call itself forever.
void TMainController::SetScreenPickerModeOff()
{
    ::SetScreenPickerModeOff(FContext);
}
// Empty, so the start-up call does nothing.
void TMainController::SetGradientSwatchStyle() {}
// The :: again selects the free function over this member.
void TMainController::LoadSlogans()
{
    ::LoadSlogans(FContext);
}
void TMainController::FillFontAndGradientCombos() {}
// The layer grid's icons are kept in the shared state for the panels to use.
void TMainController::CreateSharedBitmaps()
{
    FContext.State.LayerIcons = MakeLayerIcons();
}
// Both are empty, so creating and freeing the start page at these points does nothing here.
void TMainController::CreateStartPage() {}
void TMainController::FreeStartPage() {}
// The Advanced Tools dock slides out when it is set to hide itself.
void TMainController::ShowAdvancedToolsDock() {}
