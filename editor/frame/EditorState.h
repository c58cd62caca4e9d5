#pragma once
// Every editor value that changes while the program runs, in one object that the main window owns; each test
// makes a fresh one. Values fixed for the life of the process (the folders, the picture filter) stay the
// globals of unitLib.

#include <QDateTime>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/frame/PanelRoutines.h"
#include "platform/Colors.h"

class TBitmap32;
class TdtpShape;
struct TEditorContext;

// A position in a shape's fixed effect stack; kNoEffectSlot stands for none.
using TEffectStackSlot = int;
inline constexpr TEffectStackSlot kNoEffectSlot = 999;
// The fixed stack every shape of the editor carries, in chain order; the panels reach an effect by its slot.
inline constexpr TEffectStackSlot esGradient = 0;  // mono colour, two-colour gradient, preset, channel
inline constexpr TEffectStackSlot esShadow = 1;
inline constexpr TEffectStackSlot esTexture = 2;  // picture fill
inline constexpr TEffectStackSlot esFrame = 3;
inline constexpr TEffectStackSlot esBlur = 4;
inline constexpr TEffectStackSlot esBrightContr = 5;
inline constexpr TEffectStackSlot esHSLAdjust = 6;
inline constexpr TEffectStackSlot esGradient2 = 7;     // only ever switched off
inline constexpr TEffectStackSlot esFillGradient = 8;  // fill colour of polygon shapes
inline constexpr TEffectStackSlot esEmboss = 9;
inline constexpr TEffectStackSlot esMask = 10;  // present, disabled, reached by no panel
inline constexpr TEffectStackSlot esSepia = 11;
inline constexpr TEffectStackSlot esShapeMask = 12;  // optional: the shaped mask
inline constexpr int kFixedEffectCount = 12;

// The open project: the path of the last file written by a save, the project folder's name and the date of
// the last save.
struct TItemObject {
    std::string FileName;
    std::string ProjectName;
    QDateTime LastModified;
};

// The pictures of the page list: picture i is the thumbnail of page i as the last page-changed event of
// that page found it; an empty picture stands for the "?" placeholder.
struct TThumbImageList {
    int Width = 80;
    int Height = 60;
    std::vector<std::shared_ptr<const TBitmap32>> Pictures;
};

// Where a drag onto the page list started.
enum class TDragSource { None, Thumbs, Document };
// What such a drag carries.
enum class TDragKind { None, Page, Shapes };

// What Cancel of a fill tool restores on one shape; which fields count follows the shape's kind.
struct TSavedFillStyle {
    // A picture: the mono colour last applied, valid only while SavedMonochrome holds.
    bool SavedMonochrome = false;
    TColor SavedMonoColor = MakeTColor(0);
    // A text.
    TColor SavedFontColor = MakeTColor(0);
    // A polygon shape.
    TColor SavedOutlineColor = MakeTColor(0);
    TColor SavedFillColor = MakeTColor(0);
    float SavedOutlineWidth = 0;
    float SavedFillAlpha = 255;
};

// What a shape had in every effect slot when the preview began: each effect's parameters as its undo record
// holds them (the records one after another, each ended by a NUL), and the shape's opacity. Cancel gives all
// of it back: a preview may switch other slots too.
struct TEffectPreviewKept {
    std::string EffectXml;
    int MasterAlpha = 255;
};

// The newest record of the undo list, told apart by what it holds: a preview's Cancel takes the preview's
// records off the list only while the preview's last change left them the newest.
struct TUndoTop {
    int Count = 0;
    int Id = 0;
    std::string Name;
    std::string Value;
    bool operator==(const TUndoTop&) const = default;
};

// The screen colour picker: which bar started the pick under way, how it samples, and the last sample.
struct TScreenPickerState {
    bool Picking = false;
    // Set once a pick has opened the screen: from then on the magnifiers sample while they are seen.
    bool ScreenOpen = false;
    int PickTarget = 0;      // 1 the Color Picker bar, 2 the Canvas Tool bar
    uint8_t PickMethod = 0;  // 0 one pixel, 1 the mean of 3 x 3, 2 of 5 x 5; others sample nothing
    // The last sampled pixels (0xRRGGBB), SampleSize x SampleSize, row by row.
    int SampleSize = 0;
    std::vector<uint32_t> SampleBitmap;
};

// A file on disk as this window last read or wrote it: which file it is (a save that replaced it made a new
// one), its size and the time of its last change.
struct TFileStamp {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Size = 0;
    int64_t ChangedNs = 0;
    bool operator==(const TFileStamp&) const = default;
};

struct TEditorState {
    // Guard flags: SelectionSyncOn is cleared while a command changes shapes (commands -> panels), and
    // UpdatingControls is held while the panels are filled from a shape (panels -> commands).
    bool UpdatingControls = false;
    bool SelectionSyncOn = false;
    TdtpShape* CurrentShape = nullptr;  // not owned
    bool PreviewPending = false;
    TEffectStackSlot PreviewEffectSlot = kNoEffectSlot;
    TEffectStackSlot AppliedEffectSlot = kNoEffectSlot;

    // The shape whose properties the panels show; not owned, cleared when the shape goes.
    TdtpShape* FPanelShape = nullptr;
    // Canvas resolution in dpi; the rulers take their pixel scale from it.
    int FCanvasResolution = 300;

    // The open project.
    std::string CurrentFileName;  // '' while untitled
    // CurrentFileName as this window opened or last saved it; none while untitled.
    std::optional<TFileStamp> CurrentFileStamp;
    TItemObject ProjectInfo;
    std::string DocumentTitle;
    int PreviewPageIndex = 0;
    bool TransparentCanvas = false;
    // The template whose large preview the template preview dock shows.
    std::string TemplatePreviewFile;
    std::string ProjectLocation;
    // What the last opened file said of itself.
    int DocumentFileVersion = 2;
    std::string FileTransparentText;
    // Running numbers of the default layer names, by shape kind.
    std::map<std::string, int> LayerNameCounters;
    // The layers grid's row last double-clicked (0 the topmost shape) and the name the rename dialog shows.
    int LayerRow = -1;
    std::string LayerNameToEdit;
    // The layers grid's pictures, made at start-up: visible, locked, hidden, unlocked.
    std::array<std::shared_ptr<const TBitmap32>, 4> LayerIcons;

    // The colours each selected shape had when it was focused, inserted or its fill applied: the fill tools'
    // Cancel gives every shape back its own. An entry goes with its shape.
    std::map<const TdtpShape*, TSavedFillStyle> SavedFillStyles;

    // What each selected shape had when the preview of KeptEffectSlot began; an entry goes with its shape.
    TEffectStackSlot KeptEffectSlot = kNoEffectSlot;
    std::map<const TdtpShape*, TEffectPreviewKept> KeptEffects;
    // The undo list's length when that preview began (-1 once something else was recorded among the
    // preview's records), and its newest record after the preview's last change.
    int KeptUndoCount = -1;
    TUndoTop KeptUndoTop;

    // Extensions of the content library's files.
    std::string ObjectThumbnailExt;
    std::string ObjectFileExt;
    std::string TemplateThumbnailExt;
    // Panel values remembered by the effect panels.
    std::vector<std::string> PanelSnapshotList;

    // The page list's pictures (ilThumbs).
    TThumbImageList ilThumbs;
    // The drag under way from the page list or the canvas to the page list; the page dragged is FDragIndex,
    // the focused shape of a shape drag FDragItem, and the page a shape drag started on FDragStartPage.
    TDragSource FDragSource = TDragSource::None;
    TDragKind FDragKind = TDragKind::None;
    TdtpShape* FDragItem = nullptr;  // not owned
    int FDragIndex = -1;
    int FDragStartPage = -1;

    // Held while a wait lets messages run: a second command and closing the window are refused meanwhile.
    bool Busy = false;

    // The part of a wheel notch turned on the canvas and not yet made a zoom step (touchpads send small
    // parts of a notch).
    int WheelRemainder = 0;

    // The system clipboard holds shapes this program copied. Kept by the clipboard's change notice, so that
    // updating the commands never reads the clipboard: a slow owner would block every update.
    bool ClipboardHoldsShapes = false;

    TScreenPickerState ScreenPicker;

    // The colour last picked in the colour palettes window, and which colour button its Apply sets
    // (0 mono, 1 and 2 the gradient's colours).
    TColor PickedColor = clBlack;
    int ColorTarget = 0;
    // What ExportAndSend does with the JPEG: kSendModeMail or kSendModeDocument.
    int SendMode = 0;
    // 1 places an inserted shape with a click at its own size, 0 with a frame the user drags.
    int InsertShapeMode = 1;
    // The character spacing of each selected projective text (by selection position) when the classic Cut or
    // Copy ran or a key was last pressed on the canvas; other kinds hold no value. Paste gives it back.
    std::vector<std::optional<float>> RememberedSpacing;
    // The undo count right after the last classic paste: the release of Ctrl+V finishes that paste's shapes
    // inside its undo step while nothing has been recorded since.
    int UndoCountAfterPaste = -1;

    // The start page and the Objects dock are models above the commands: the commands that show the start
    // page ("New Logo") or fill the dock again (after the content migration) reach them through these, which
    // the main controller sets.
    std::function<void(TEditorContext&)> ShowStartPageRoutine;
    std::function<void(TEditorContext&)> BuildObjectLibraryRoutine;
    // The panel synchronisation and the command states, which the commands reach through the frame.
    TPanelRoutines PanelRoutines;
};
