#pragma once
// The Preference Panel without its windows: the Canvas Setup page's values and rules (filled from the current
// page, unit, preset and orientation changes, leave rules, output and grid options), the General page's three
// choices, and the panel's OK, which checks every box before it changes anything. The windows
// (editor/dialogs/unitPreferencePanel, unitCanvasSetup, unitGeneralSetup) show these values after each action
// and forward what the user does; tests drive them with scripted services and recorded frames.

#include <string>
#include <string_view>
#include <vector>

#include "editor/frame/EditorContext.h"
#include "editor/frame/MainFrames.h"
#include "editor/models/NewDialogModel.h"
#include "platform/Colors.h"

// The Canvas Setup page's output options; the first one selected decides.
enum class TCanvasOutput { White, Colour, Transparent, Picture };
// What an action asks the window to focus.
enum class TCanvasField { None, Width, Height, Resolution, PictureFile, GridSize };

inline constexpr const char* kCanvasBrowseTitle = "Select Background image";
inline constexpr const char* kClearProjectsQuestion = "Do you want to clear MyProject List";
// The grid size box: millimetres up to 50 in steps of 0.1.
inline constexpr double kMaxGridSize = 50;

// The enabled states of the Canvas Tool bar's colour picker, which the output options change while the page
// is shown: the panel keeps them as they were when it opened and gives them back when it is cancelled.
TFrameStates CanvasPickerStates(const TEditorContext& ctx);

class TCanvasSetupModel : public TCanvasSizeBoxes {
public:
    TCanvasSetupModel() { UnitIndex = sizeboxes::kMmIndex; }

    // ---- The page's life
    // The preset names, then every value from the document and its current page; nothing without a page.
    void FormShow(TEditorContext& ctx);
    void LoadFromPage(TEditorContext& ctx);
    // Remembers the unit and the numbers in the three boxes; a box that holds no number keeps its last one.
    void StoreValues();

    // ---- The user's actions
    // An item chosen in the unit box: the stored size in the unit now chosen.
    void cmbMesureChange(int index);
    // An item chosen in the preset box: a real paper size in millimetres, turned for landscape.
    void cmbPageSizesChange(int index);
    // The focus left a box.
    void txtWidthExit();
    void txtHeightExit();
    void txtResolutionExit();
    void cmbMesureExit();
    void cmbPageSizesExit();
    // An output option checked, by the user or by code: its enabling rules, here and on the Canvas Tool bar's
    // colour picker.
    void ChooseOutput(TEditorContext& ctx, TCanvasOutput output);
    void btnBrowseFolderClick(TEditorContext& ctx);
    // A grid box, now ticked or not.
    void chkShowGridClick(bool ticked);
    void chkShowDotsClick(bool ticked);
    void EnableGridControls(bool on);

    // ---- What the page shows
    TCanvasOutput Output = TCanvasOutput::White;
    TColor Colour = MakeTColor(0xFFFFFF);
    bool ColourEnabled = false;
    std::string PictureFile;
    bool PictureEnabled = false;
    bool Tiled = false;
    bool ShowGrid = false;
    bool ShowDots = false;
    // The grid size box's text, read with "." whatever the locale.
    std::string GridSize = "5";
    TColor GridColor = MakeTColor(0xFFFFC0);
    bool SnapToGrid = false;
    bool GridEnabled = false;
    // Set by an action that wants the focus somewhere; the window moves it there and clears it.
    TCanvasField FocusRequest = TCanvasField::None;

private:
    void LeaveSide(const std::string& text, TCanvasField field);
};

// The General page's three choices, each the index of its radio group.
struct TGeneralChoices {
    int InsertShapes = 1;       // InsertShapeMode: 0 by drag, 1 by click
    int MultiSelectMethod = 1;  // msmCtrl, msmSimple
    int HotzoneScrolling = 1;   // hzsNoScroll, hzsAlways, hzsWhenMouseDown
    bool operator==(const TGeneralChoices&) const = default;
};

// The choices as the editor and the document have them now.
TGeneralChoices loadGeneralSettings(const TEditorContext& ctx);
// The three values under the "Project" key as decimal texts; a store that cannot be written is left alone.
void saveGeneralSettings(const TGeneralChoices& choices);
// Start-up: the values stored by an earlier OK, each taken only when it is one of its group's indexes.
void readGeneralSettings(TEditorContext& ctx);
// The Clear My Projects List button: on Yes the stored list goes, and both recent-project menus empty.
void btnClearMyProjectListClick(TEditorContext& ctx);

// The steps of the position and size spin edits and the ticks of the scale sliders: step when snapping, else
// 1; never below 1.
void setGridFrequency(TEditorContext& ctx, bool snap, int step);

// The panel's OK: checks every box of the Canvas Setup page, then applies the page to the current page and
// the document (nothing without a current page) and the General choices to the editor, and stores them. A
// failed check shows its message, asks for the focus in canvas.FocusRequest, changes nothing and gives false.
bool PreferencesOk(TEditorContext& ctx, TCanvasSetupModel& canvas, const TGeneralChoices& general);
// F1: the program's help, no topic named.
void PreferencesHelp(TEditorContext& ctx);
