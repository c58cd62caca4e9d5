#pragma once
// Routines and globals that the editor's windows share: the program's folders and stored locations, unit
// conversions and the canvas size limit, key filters for edit boxes, the file-name test, small choosers, path
// routines and folder listings, waits that keep messages flowing, the open-picture filter, the gradient names
// and the messages several dialogs show. Text is UTF-8 throughout; paths use PathDelim.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/frame/LibMessages.h"
#include "engine/RsRuler.h"
#include "platform/Folders.h"
#include "platform/MessagePump.h"
#include "platform/NetworkState.h"
#include "platform/SettingsStore.h"

class QString;

// The product's and the maker's names, wherever a caption, a folder or a key is built from them.
inline constexpr const char* kProductName = "Sigilcraft";
inline constexpr const char* kMakerName = "Brightvane";

// ---- Folders and locations --------------------------------------------------------------------------------

// Set by CreateDataFolders, each with a trailing PathDelim.
extern std::string ProgramFolder;   // help, tips, slogans, pictures and content shipped with the program
extern std::string UserDataFolder;  // "Imported Images", "Textures"
extern std::string ContentFolder;   // the content library: "Templates", "Objects", "Thumbnails"
// Default folder of the project dialogs, set by the main window from PersonalProjectsFolder().
extern std::string ProjectsFolder;

// The last folders used by the Save dialog, the New dialog and the export wizard; '' until read.
extern std::string SaveLocation;
extern std::string OpenLocation;
extern std::string ExportLocation;

// Value names under ProjectKey, spelt as they have always been stored.
inline constexpr const char* SaveLocationValue = "Save Location";
inline constexpr const char* OpenLocationValue = "Open Location";
inline constexpr const char* ExportLocationValue = "Export Location";
inline constexpr const char* CanvasWidthValue = "Canvas Width";
inline constexpr const char* CanvasHeightValue = "Canvas Height";
inline constexpr const char* CanvasResolutionValue = "Canvas Resolution";
inline constexpr const char* CanvasMeasureTypeValue = "Canvas Meaure Type";
inline constexpr const char* CanvasOutputValue = "Canvas Ouput";
inline constexpr const char* CanvasColorValue = "Canvas Color";
inline constexpr const char* CanvasBackgroundImageValue = "Canvas Background Image";
inline constexpr const char* CanvasImageStyleValue = "Canvas Image Style";
inline constexpr const char* InsertShapeModeValue = "Insert Shape Mode";
inline constexpr const char* MultipleShapesSelectionValue = "Multiple Shapes Selection";
inline constexpr const char* HotzoneScrollingValue = "Hotzone Scrolling";
// The screen colour picker keeps its sampling method (an integer as text) under a key of its own.
inline constexpr const char* ColorPickerKey = "Software\\RIZ Ozuvaz Uvavev";
inline constexpr const char* ColorPickerMethodValue = "Method";

// Sets ProgramFolder, UserDataFolder and ContentFolder and makes their folders ("Imported Images" and
// "Textures" in the user data folder) and the projects folder in the user's documents. Folders that exist are
// left alone; a folder that cannot be made is skipped. Raises "Could not determine path" when the user's data
// folder cannot be told.
void CreateDataFolders();
// The user's documents folder + "/My Sigilcraft Projects"; '' when the user has no documents or home folder.
std::string PersonalProjectsFolder();

// The sub-folders of ProjectsFolder, sorted without regard to case (the file system lists them in no
// particular order); none when ProjectsFolder is not set.
std::vector<std::string> ListProjectFolders();

// Reads "Save Location", "Open Location" and "Export Location" of ProjectKey, trimmed, into the three
// location globals. An unreadable store leaves them as they were.
void LoadLocations();
// Each writes one value of ProjectKey; a store that cannot be written is left alone, silently.
void SaveSaveLocation(std::string_view folder);
void SaveOpenLocation(std::string_view folder);
void SaveExportLocation(std::string_view folder);

// ---- Units and limits -------------------------------------------------------------------------------------

// "Inches", "Pixels", "Cm" or "Mm" (exactly so) to millimetres, rounded to 2 decimals; 0 for any other unit
// text, and for pixels at a resolution that is not positive.
double UnitToMillimetres(std::string_view unit, double value, double dpi);
// Millimetres to the unit, rounded to 2 decimals (pixels to a whole number); ruNone leaves millimetres.
double MillimetresToUnit(TRulerUnit unit, double value, double dpi);
// Which results of ConvertUnit are rounded. MarkedCells: from pixels, and from centimetres or millimetres to
// a larger unit, to 2 decimals; from centimetres or millimetres to pixels, to a whole number; the rest not at
// all (5 inches are 12.7 cm). EveryCell: pixels to a whole number, every other result to 2 decimals. Two
// decimals is the value / 0.01 rounded half to even, x 0.01.
enum class TUnitRounding { MarkedCells, EveryCell };
// A length in one of "Pixels", "Inches", "Cm", "Mm" (exactly so) in another, pixels at dpi dots per inch;
// nothing when a unit is none of the four or the result is no finite number (pixels at no resolution).
std::optional<double> ConvertUnit(std::string_view from, std::string_view to, double value, double dpi,
                                  TUnitRounding rounding);
// True beyond 25 inches (635 mm); the unit text is compared without regard to case. Pixels at a resolution
// that is not positive are too large; any other unit text is not.
bool IsCanvasSizeTooLarge(std::string_view unit, float value, double dpi);

// ---- Key filters: each returns the key or 0, which cancels it ---------------------------------------------

inline constexpr char32_t kKeyBackspace = 8;
inline constexpr char32_t kKeyTab = 9;
inline constexpr char32_t kKeyEnter = 13;

char32_t NumericKeyFilter(char32_t key);   // digits, ".", Enter, Backspace, Tab
char32_t SignedKeyFilter(char32_t key);    // digits, "-", Enter, Backspace, Tab
char32_t FileNameKeyFilter(char32_t key);  // everything but * | \ / < > " ? :
// 0 when text already holds a "."; callers apply it to a "." that NumericKeyFilter let through.
char32_t SingleDecimalPointFilter(std::string_view text, char32_t key);

// ---- Tests and choosers -----------------------------------------------------------------------------------

// False for an empty name and for one holding any of " * / : < > ? \ |.
bool IsValidFileName(std::string_view name);
// The longest name one folder entry may have, in bytes.
inline constexpr std::size_t kMaxFileNameBytes = 255;
// One folder entry that stays inside the folder it is made in: a valid file name, not "." or "..", and short
// enough for the file system.
bool IsSafeProjectName(std::string_view name);
// One path component made of a project name read from a file: no separators or control characters, never "."
// or "..", "Untitled" when nothing is left.
std::string SafePathComponent(std::string_view name);
inline std::string IfThenStr(bool condition, std::string whenTrue, std::string whenFalse)
{
    return condition ? std::move(whenTrue) : std::move(whenFalse);
}
inline int IfThenInt(bool condition, int whenTrue, int whenFalse)
{
    return condition ? whenTrue : whenFalse;
}

// ---- Paths and lists --------------------------------------------------------------------------------------

// The path itself when it has at most maxLength characters; otherwise the folders up to the first PathDelim
// past maxLength minus the file name's length, then ".../" and the file name; '' when no folder qualifies.
// The result may be longer than maxLength.
std::string ShortenPath(std::string_view path, int maxLength);
// Replaces list by the pieces of text between delimiters, empty ones included: "" gives one empty piece and
// "a,,b," gives "a", "", "b", "". An empty delimiter gives text as the only piece.
void SplitIntoList(std::vector<std::string>& list, std::string_view text, std::string_view delimiter);

// WaitMilliseconds and DelayWithMessages come with platform/MessagePump.h.

// ---- Start-up fillers -------------------------------------------------------------------------------------

// The filter of every open-picture dialog ("description|patterns|..."), set by the main window at start.
extern std::string PictureFilter;
// Set by BuildPictureFilter; the export wizard offers TIFF only while TiffFilesAvailable holds.
extern bool TiffFilesAvailable;
extern bool Jpeg2000FilesAvailable;
// Builds the open-picture filter from what the program can read: TIFF needs the TIFF library and JPEG 2000
// its codec library, each found at run time.
std::string BuildPictureFilter(bool tiffLibraryLoaded, bool jpeg2000LibraryLoaded);
// A filter of the form "description|patterns|..." as Qt's file dialogs take it: "description (*.a *.b);;...".
QString DialogNameFilters(std::string_view filter);

// The list position of a name is the value of the gradient's Preset, Direction and FillMethod.
extern const std::array<const char*, 24> GradientPresetNames;
extern const std::array<const char*, 9> GradientDirectionNames;
extern const std::array<const char*, 4> GradientFillMethodNames;

// The index of the first of a combo box's items equal to text, both trimmed and compared in upper case; -1
// when none.
int FindComboItem(std::span<const char* const> items, std::string_view text);

// ---- Messages of the shared dialogs: LibMessage, editor/frame/LibMessages.h --------------------------
