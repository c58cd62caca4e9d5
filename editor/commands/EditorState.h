#pragma once
// Every editor value that changes while the program runs, in one object that the main window owns; each test
// makes a fresh one. Values fixed for the life of the process (the folders, the picture filter) stay the
// globals of unitLib.

#include <QDateTime>
#include <map>
#include <string>
#include <vector>

#include "platform/Colors.h"

class TdtpShape;

// A position in a shape's fixed effect stack; kNoEffectSlot stands for none.
using TEffectStackSlot = int;
inline constexpr TEffectStackSlot kNoEffectSlot = 999;

// The open project: the path of the last file written by a save, the project folder's name and the date of
// the last save.
struct TItemObject {
    std::string FileName;
    std::string ProjectName;
    QDateTime LastModified;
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
    TItemObject ProjectInfo;
    std::string DocumentTitle;
    int PreviewPageIndex = 0;
    bool TransparentCanvas = false;
    std::string ProjectLocation;
    // What the last opened file said of itself.
    int DocumentFileVersion = 2;
    std::string FileTransparentText;
    // Running numbers of the default layer names, by shape kind.
    std::map<std::string, int> LayerNameCounters;

    // The style of the last focused shape, offered to the next one the user draws.
    bool SavedMonochrome = false;
    TColor SavedOutlineColor = MakeTColor(0);
    TColor SavedFillColor = MakeTColor(0);
    float SavedOutlineWidth = 0;
    float SavedFillAlpha = 255;
    TColor SavedFontColor = MakeTColor(0);

    // Extensions of the content library's files.
    std::string ObjectThumbnailExt;
    std::string ObjectFileExt;
    std::string TemplateThumbnailExt;
    // Panel values remembered by the effect panels.
    std::vector<std::string> PanelSnapshotList;

    // Held while a wait lets messages run: a second command and closing the window are refused meanwhile.
    bool Busy = false;

    // The part of a wheel notch turned on the canvas and not yet made a zoom step (touchpads send small
    // parts of a notch).
    int WheelRemainder = 0;
};
