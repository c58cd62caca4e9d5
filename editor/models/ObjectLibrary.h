#pragma once
// The Objects and Taglines docks of the main window: the object categories and one category's thumbnails,
// a click that inserts an object or puts it into the selected pictures, the one-by-one download of an object
// not yet on the machine, and the taglines, a click on one inserting it as text. The dock keeps its own
// thumbnail list: the start page's list says nothing of what the dock shows.
//
// The routines work on a TObjectLibraryView, which the dock's widgets implement and tests fake; the window
// attaches its view to its editor state.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/frame/MainFrames.h"

class TBitmap32;
struct TEditorContext;
struct TEditorState;

namespace ctl {
using N = std::string_view;
inline constexpr N AdvSGObjectList = "AdvSGObjectList";
inline constexpr N ListViewObjectView = "ListViewObjectView";
inline constexpr N btnDownloadContent = "btnDownloadContent";
inline constexpr N pbFill = "pbFill";
inline constexpr N AdvListViewTagline = "AdvListViewTagline";
inline constexpr N AdvGlowButtonObject = "AdvGlowButtonObject";
inline constexpr N PopupMenuObjects = "PopupMenuObjects";
inline constexpr N Downloadobjectsfromserver1 = "Downloadobjectsfromserver1";
inline constexpr N GMBtnTagline = "GMBtnTagline";
}  // namespace ctl

// The header row of the category grid, trailing blank included.
inline constexpr char kObjectCategoryHeader[] = "Choose Object Category ";
// The side of an object's icon in pixels.
inline constexpr int kObjectIconSide = 32;
inline constexpr char kPictureNotFoundText[] = "Cannot find this Picture!";
// The tagline notice; its "%s" names what the user researches.
inline constexpr char kTaglineNoticeText[] =
    "These Slogans & Taglines are general examples that you can modify to suit your needs.To avoid possible "
    "copyright and trademark infringement, it is recommended that you research  your completed %s with the "
    "proper legal or government source.";
inline constexpr char kTaglineNoticeWord[] = "logo";

// What the dock's widgets do for the routines below.
class TObjectLibraryView {
public:
    virtual ~TObjectLibraryView() = default;
    // The grid's rows, header first; the current row becomes 1.
    virtual void SetCategoryRows(const std::vector<std::string>& rows) = 0;
    // The text of the grid's current cell.
    virtual std::string CurrentCategoryText() const = 0;
    // The items of the Objects menu, replacing those there.
    virtual void SetObjectsMenu(const std::vector<TMenuListEntry>& items) = 0;
    virtual void SetDownloadButtonVisible(bool visible) = 0;
    // The thumbnails: cleared with the progress bar shown, one item each with a blank icon, then the bar
    // hidden.
    virtual void BeginObjects(int count) = 0;
    virtual void AddObject(const std::string& caption, bool missing) = 0;
    virtual void SetProgress(int percent) = 0;
    virtual void EndObjects() = 0;
    // The icons of the first count items, decode filling item i's: a category may hold thousands, so a
    // window decodes the first at once and the rest between events.
    using TDecodeIcon = std::function<void(size_t index, TBitmap32& icon)>;
    virtual void FillObjectIcons(size_t count, TDecodeIcon decode) = 0;
    // The selected thumbnail's index, -1 for none; its caption; its red (missing) or black look.
    virtual int SelectedObject() const = 0;
    virtual std::string ObjectCaption(int index) const = 0;
    virtual void SetObjectMissing(int index, bool missing) = 0;
    // The download wait window: shown with a message; a failure shown whole with the error picture, which
    // stays until the person closes it; closed when the download is over and nothing failed.
    virtual void ShowWait(const std::string& message, int width) = 0;
    virtual void ShowWaitError(const std::string& message, int width) = 0;
    virtual void CloseWait() = 0;
    // The taglines list's lines, replacing those there.
    virtual void SetTaglines(const std::vector<std::string>& lines) = 0;
};

// The dock's own record: the categories and the thumbnail files of the category shown.
struct TObjectLibrary {
    TObjectLibraryView* View = nullptr;
    std::vector<std::string> ObjectCategories;
    std::vector<std::string> ObjectThumbnailFiles;
};

// The library of the window that owns state; nothing is attached for a window without docks.
void AttachObjectLibrary(TEditorState& state, TObjectLibrary* library);
TObjectLibrary* ObjectLibraryOf(const TEditorState& state);
// Forgets the library wherever it is attached; for a dock that outlives its window's state.
void DetachObjectLibrary(const TObjectLibrary* library);

// ---- Pure parts
// The sub-folders of contentRoot "/Thumbnails/Objects", sorted without regard to case.
std::vector<std::string> ObjectCategoriesIn(const std::string& contentRoot);
// An Objects menu caption: the category trimmed, every "&" doubled.
std::string ObjectMenuCaption(std::string_view category);
// "TB_Star.png" gives "Star": no leading "TB_", no last four characters.
std::string ObjectCaptionOf(std::string_view thumbnailFile);
// contentRoot "/Objects/" category "/" caption ".png".
std::string ObjectItemFile(const std::string& contentRoot, std::string_view category,
                           std::string_view caption);
// The object file of a thumbnail: its name without "TB_" and with the extension ext ("png", "wmf").
std::string ObjectFileOf(const std::string& contentRoot, std::string_view category,
                         std::string_view thumbnail, std::string_view ext);
// The taglines file's lines, in order; none for a missing file.
std::vector<std::string> ReadSlogans(const std::string& fileName);
// The notice with its "%s" filled.
std::string TaglineNotice();

// ---- Routines
// The taglines of ProgramFolder "Slogans/General.slo" into the taglines list.
void LoadSlogans(TEditorContext& ctx);
// Categories, grid, Objects menu, the first category's thumbnails, the Check For Updates button.
void BuildObjectLibrary(TEditorContext& ctx);
// The thumbnails of the grid's current category.
void loadObjectThumbnails(TEditorContext& ctx, TObjectLibrary& library);
// A picture or metafile file as a new shape, placed as the insert mode says; Cancel Placement on.
void InsertLibraryObject(TEditorContext& ctx, const std::string& fileName);
// The store can be reached only when it is configured; the connection itself is tried by the download.
bool StoreConfigured();
// The message that the store cannot be reached.
void ShowNotConnected(TEditorContext& ctx);
// A click on thumbnail index: downloads a missing object first, then inserts it.
void ListViewObjectViewClick(TEditorContext& ctx);
// Puts the selected object into every selected picture, as one undo group.
void replacePictureWithLibraryObject(TEditorContext& ctx);
// The selected object from the store; true when its file exists afterwards.
bool DownloadLibraryObject(TEditorContext& ctx, std::string_view kind);
void AdvGlowButtonObjectClick(TEditorContext& ctx);
void GMBtnTaglineClick(TEditorContext& ctx);
// A tagline clicked: a "Simpletext" of it on the current page.
void AdvListViewTaglineClick(TEditorContext& ctx, const std::string& line);
// A tagline right-clicked: its trimmed text, when there is any, into every selected text.
void AdvListViewTaglineRightClick(TEditorContext& ctx, const std::string& line);
