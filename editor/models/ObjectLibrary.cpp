/*
 * Keeps one dock record per editor state and uses it for every routine below. BuildObjectLibrary
 * reads the categories from the content folder and fills the grid, the Objects menu and the
 * current category's thumbnails. A thumbnail click inserts the object file as a new shape,
 * downloading it first when it is not on disk. replacePictureWithLibraryObject loads the object
 * into each selected picture as one undo group. DownloadLibraryObject marks the window busy and
 * shows a wait window while it pumps messages. The tagline routines read a slogans file and turn a
 * line into text.
 */
#include "editor/models/ObjectLibrary.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "content/ContentDownloads.h"
#include "content/ContentMigration.h"
#include "content/ContentStore.h"
#include "editor/frame/EditorContext.h"
#include "editor/frame/EditorServices.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/PanelFollow.h"
#include "editor/frame/unitLib.h"
#include "editor/commands/unitLibEffectStack.h"
#include "editor/commands/unitLibInsert.h"
#include "editor/commands/unitLibSelection.h"
#include "engine/dtpCommand.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpBitmapShape.h"
#include "engine/shapes/dtpExposedMetafile.h"
#include "imaging/dtpPngThumbnail.h"
#include "platform/Bitmap32.h"
#include "platform/Folders.h"
#include "platform/MessagePump.h"
#include "platform/TextValues.h"
#include "platform/Utf8.h"

namespace fs = std::filesystem;

namespace {

// The size a library object takes when it is placed by a click, in mm.
constexpr float kObjectClickSize = 40;
// How long the wait window's last message stays to be read.
constexpr int kFinalMessageMs = 3000;
// The widths the wait window is given: while the download runs, for the connection failure, and
// for a failed download.
constexpr int kWaitWidth = 440;
constexpr int kNotConnectedWidth = 600;
constexpr int kFailedWidth = 750;

// A function-local static, created on first use. It is keyed by the state's address and owns none
// of the libraries it points to, so a library must be detached before it is destroyed.
std::map<const TEditorState*, TObjectLibrary*>& Libraries()
{
    static std::map<const TEditorState*, TObjectLibrary*> libraries;
    return libraries;
}

// The extension keeps its dot and is lowercased, so "A.WMF" gives ".wmf"; a name without an
// extension gives "".
std::string LowerExtension(const std::string& fileName)
{
    return QString::fromStdString(fs::path(fileName).extension().string()).toLower().toStdString();
}

// The error_code overload does not throw: a missing path, a folder and a failed query all give
// false.
bool Exists(const std::string& file)
{
    std::error_code ignored;
    return fs::is_regular_file(file, ignored);
}

std::string Trimmed(std::string_view text)
{
    return std::string(TrimBlanks(text));
}

// Holds the window's busy flag while a wait lets messages run: clicks on the docks do nothing and the
// window will not close meanwhile.
class TBusyHold {
public:
    // The previous flag is saved, so a hold inside another one restores true on exit instead of
    // clearing the outer one's flag.
    explicit TBusyHold(TEditorState& state) : FState(state), FWasBusy(state.Busy) { state.Busy = true; }
    ~TBusyHold() { FState.Busy = FWasBusy; }
    TBusyHold(const TBusyHold&) = delete;
    TBusyHold& operator=(const TBusyHold&) = delete;

private:
    TEditorState& FState;
    bool FWasBusy;
};

// The wait window for the life of the object, closed however the download ends.
class TWaitHold {
public:
    // The window is closed in the destructor, so every early return and exception in
    // DownloadLibraryObject closes it too.
    TWaitHold(TObjectLibraryView& view, const std::string& message) : FView(view)
    {
        FView.ShowWait(message, kWaitWidth);
    }
    ~TWaitHold() { FView.CloseWait(); }
    TWaitHold(const TWaitHold&) = delete;
    TWaitHold& operator=(const TWaitHold&) = delete;

private:
    TObjectLibraryView& FView;
};

// The object file the selected thumbnail stands for, "" when nothing is selected.
std::string SelectedObjectFile(TEditorContext& ctx, const TObjectLibrary& library, std::string_view ext)
{
    // The view's selection is checked against the file list, so an index with no file behind it,
    // such as 5 with three files, gives "".
    const int index = library.View->SelectedObject();
    if (index < 0 || index >= static_cast<int>(library.ObjectThumbnailFiles.size())) return {};
    const std::string category = Trimmed(library.View->CurrentCategoryText());
    // For example, "TB_Star.png" with ext "wmf" gives ContentFolder/Objects/<category>/Star.wmf.
    return Trimmed(ObjectFileOf(ContentFolder, category, library.ObjectThumbnailFiles[size_t(index)], ext));
}

}  // namespace

// Any std::exception from loading the configuration counts as not configured; other exception
// types pass through.
bool StoreConfigured()
{
    try {
        LoadContentStoreConfig();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void ShowNotConnected(TEditorContext& ctx)
{
    // Both texts go into one information box, separated by a line break.
    ctx.Services.MessageDlg(std::string(kNotConnectedText1) + "\n" + kNotConnectedText2, mtInformation, mbOK);
}

// A null library detaches the state; attaching again for the same state replaces the earlier
// record.
void AttachObjectLibrary(TEditorState& state, TObjectLibrary* library)
{
    if (library)
        Libraries()[&state] = library;
    else
        Libraries().erase(&state);
}

// Removes every entry holding this library, whichever state it was attached to.
void DetachObjectLibrary(const TObjectLibrary* library)
{
    std::erase_if(Libraries(), [library](const auto& entry) { return entry.second == library; });
}

TObjectLibrary* ObjectLibraryOf(const TEditorState& state)
{
    const auto found = Libraries().find(&state);
    return found == Libraries().end() ? nullptr : found->second;
}

std::vector<std::string> ObjectCategoriesIn(const std::string& contentRoot)
{
    std::vector<std::string> names =
        ListSubFolders((fs::path(contentRoot) / "Thumbnails" / "Objects").string());
    SortThumbnailFiles(names);
    return names;
}

// Doubling keeps "&" as a literal character rather than a menu accelerator marker: "R&D" gives
// "R&&D".
std::string ObjectMenuCaption(std::string_view category)
{
    std::string caption;
    for (char c : TrimBlanks(category)) {
        caption += c;
        if (c == '&') caption += '&';
    }
    return caption;
}

// Only a leading "TB_" is removed; a rest shorter than four characters gives "", so "TB_ab" gives
// "".
std::string ObjectCaptionOf(std::string_view thumbnailFile)
{
    std::string_view caption = thumbnailFile;
    if (caption.starts_with("TB_")) caption.remove_prefix(3);
    return caption.size() >= 4 ? std::string(caption.substr(0, caption.size() - 4)) : std::string();
}

// The item is always the ".png", whatever ObjectFileExt says; the dock uses this file to decide
// whether an object is shown as missing.
std::string ObjectItemFile(const std::string& contentRoot, std::string_view category,
                           std::string_view caption)
{
    return (fs::path(contentRoot) / "Objects" / std::string(category) / (std::string(caption) + ".png"))
        .string();
}

std::string ObjectFileOf(const std::string& contentRoot, std::string_view category,
                         std::string_view thumbnail, std::string_view ext)
{
    // The first three characters are dropped without checking that they are "TB_"; ext comes
    // without its dot, which is added here.
    fs::path name(std::string(thumbnail.size() >= 3 ? thumbnail.substr(3) : std::string_view()));
    name.replace_extension("." + std::string(ext));
    return (fs::path(contentRoot) / "Objects" / std::string(category) / name).string();
}

std::vector<std::string> ReadSlogans(const std::string& fileName)
{
    std::vector<std::string> lines;
    // Binary mode leaves a Windows line end's "\r" on each line, which is stripped below. Blank
    // lines are kept as empty entries. A file that does not open gives no lines, because the first
    // getline fails.
    std::ifstream in(fileName, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string TaglineNotice()
{
    std::string text = kTaglineNoticeText;
    // Only the first "%s" is replaced, the single one in the notice.
    text.replace(text.find("%s"), 2, kTaglineNoticeWord);
    return text;
}

void LoadSlogans(TEditorContext& ctx)
{
    TObjectLibrary* library = ObjectLibraryOf(ctx.State);
    if (!library || !library->View) return;
    library->View->SetTaglines(ReadSlogans((fs::path(ProgramFolder) / "Slogans" / "General.slo").string()));
}

void BuildObjectLibrary(TEditorContext& ctx)
{
    TObjectLibrary* library = ObjectLibraryOf(ctx.State);
    if (!library || !library->View) return;
    // The categories are read again on each build and kept in the record, so later routines see
    // the same list as the grid.
    library->ObjectCategories = ObjectCategoriesIn(ContentFolder);
    const std::vector<std::string>& categories = library->ObjectCategories;
    std::vector<std::string> rows{kObjectCategoryHeader};
    rows.insert(rows.end(), categories.begin(), categories.end());
    // With no categories, a blank row follows the header, so the grid still has a row 1 for
    // SetCategoryRows to make current.
    if (rows.size() < 2) rows.emplace_back();
    library->View->SetCategoryRows(rows);
    std::vector<TMenuListEntry> items;
    for (size_t i = 0; i < categories.size(); ++i)
        items.push_back({"_mnuObjects" + std::to_string(i), ObjectMenuCaption(categories[i]), categories[i]});
    library->View->SetObjectsMenu(items);
    // This loads the category in the grid's current cell, which SetCategoryRows has just made row
    // 1: the first category, or the blank row.
    loadObjectThumbnails(ctx, *library);
    // The download button is shown only when no category exists.
    library->View->SetDownloadButtonVisible(categories.empty());
}

void loadObjectThumbnails(TEditorContext& ctx, TObjectLibrary& library)
{
    TWaitCursor cursor(ctx.Services);
    TObjectLibraryView& view = *library.View;
    const std::string category = Trimmed(view.CurrentCategoryText());
    // A downloader without a store, used here only to list local thumbnails and find their folder.
    const TContentDownloader content(nullptr, ContentFolder);
    // The downloader lists "TB_*.png" sorted as every thumbnail list is, and refuses a category that is no
    // single safe name.
    library.ObjectThumbnailFiles = content.ListThumbnailFiles(TContentKind::ckObjects, category);
    const std::vector<std::string>& files = library.ObjectThumbnailFiles;
    const int count = static_cast<int>(files.size());
    view.BeginObjects(count);
    for (int i = 0; i < count; ++i) {
        // The percentage is set before each item: with four files it runs 0, 25, 50, 75. With no
        // files the loop does not run, so count is never a divisor.
        view.SetProgress(static_cast<int>(std::lround(100.0 * i / count)));
        const std::string caption = ObjectCaptionOf(files[size_t(i)]);
        // An item is marked missing when its ".png" is absent from the Objects folder.
        view.AddObject(caption, !Exists(ObjectItemFile(ContentFolder, category, caption)));
    }
    view.EndObjects();
    const std::string folder =
        files.empty() ? std::string() : content.ThumbnailFolder(TContentKind::ckObjects, category);
    // The folder and the file list are captured by value, because the view may decode icons
    // between later events, after this call has returned and the record's list has changed.
    view.FillObjectIcons(files.size(), [folder, files](size_t i, TBitmap32& icon) {
        // A thumbnail that does not decode keeps its place with a blank icon, so the list stays aligned with
        // the file list.
        try {
            LoadThumbnailIcon(folder + "/" + files[i], kObjectIconSide, icon);
        } catch (const std::exception& error) {
            qWarning("objects dock: thumbnail %s: %s", files[i].c_str(), error.what());
            icon.SetSize(kObjectIconSide, kObjectIconSide);
            icon.Clear(0xFFFFFFFF);
        }
    });
}

void InsertLibraryObject(TEditorContext& ctx, const std::string& fileName)
{
    TdtpDocument& document = ctx.FDocument;
    // Without a current page, nothing is inserted.
    if (!document.CurrentPage()) return;
    std::unique_ptr<TdtpShape> shape;
    // ".wmf" and ".emf" become a metafile shape; every other extension becomes a bitmap shape
    // sized to its image.
    if (LowerExtension(fileName) == ".wmf" || LowerExtension(fileName) == ".emf") {
        auto metafile = std::make_unique<TdtpExposedMetafile>();
        metafile->Image().LoadFromFile(fileName);
        shape = std::move(metafile);
    } else {
        auto picture = std::make_unique<TdtpBitmapShape>();
        picture->Image().LoadFromFile(fileName);
        picture->SizeToImage();
        shape = std::move(picture);
    }
    // The raw pointer is taken before the move, since shape is empty once the document has taken
    // it.
    TdtpShape* placed = shape.get();
    BuildEffectStack(ctx, placed);
    // In click mode the shape is placed 40 by 40 mm and selected; otherwise the user places it by
    // drawing a frame.
    if (ctx.State.InsertShapeMode != 0) {
        shape->ResizeTo(kObjectClickSize, kObjectClickSize);
        document.InsertShapeByClick(std::move(shape));
        placed->SetSelected(true);
    } else {
        document.InsertShapeByFrame(std::move(shape));
    }
    ctx.Frames.EnableCommand(cmd::mnuCancelPlacement, true);
    ctx.Frames.EnableCommand(cmd::tbtnCancelPlacement, true);
}

void ListViewObjectViewClick(TEditorContext& ctx)
{
    TObjectLibrary* library = ObjectLibraryOf(ctx.State);
    // Clicks are ignored while Busy is set, as a download's message pump can deliver them.
    if (ctx.State.Busy || !library || !library->View || !ctx.FDocument.CurrentPage()) return;
    TObjectLibraryView& view = *library->View;
    const int index = view.SelectedObject();
    if (index < 0) return;
    const std::string category = Trimmed(view.CurrentCategoryText());
    const std::string caption = view.ObjectCaption(index);
    // A missing object that could not be fetched has been told of already, by the wait window or the
    // not-connected box: one failure, one message.
    bool told = false;
    if (!Exists(ObjectItemFile(ContentFolder, category, caption))) {
        if (StoreConfigured())
            DownloadLibraryObject(ctx, "Object");
        else
            ShowNotConnected(ctx);
        // The file is checked again after the download attempt, and the thumbnail's red or black
        // look follows the result.
        const bool missing = !Exists(ObjectItemFile(ContentFolder, category, caption));
        view.SetObjectMissing(index, missing);
        told = missing;
    }
    if (library->ObjectThumbnailFiles.empty()) return;
    // The configured extension is tried first ("png" when none is set), then "wmf".
    std::string file =
        SelectedObjectFile(ctx, *library, ctx.State.ObjectFileExt.empty() ? "png" : ctx.State.ObjectFileExt);
    if (!Exists(file)) {
        file = SelectedObjectFile(ctx, *library, "wmf");
        if (!Exists(file)) {
            // The not-found box appears only when no earlier message covered the failure.
            if (!told) ctx.Services.MessageDlg(kPictureNotFoundText, mtInformation, mbOK);
            return;
        }
    }
    InsertLibraryObject(ctx, file);
}

void replacePictureWithLibraryObject(TEditorContext& ctx)
{
    TObjectLibrary* library = ObjectLibraryOf(ctx.State);
    TdtpDocument& document = ctx.FDocument;
    if (ctx.State.Busy || !library || !library->View || !document.CurrentPage()) return;
    if (library->ObjectThumbnailFiles.empty()) return;
    const std::string file =
        SelectedObjectFile(ctx, *library, ctx.State.ObjectFileExt.empty() ? "png" : ctx.State.ObjectFileExt);
    if (file.empty() || !Exists(file)) return;
    // Only the bitmap shapes among the selection are collected, before any of them is changed;
    // other shapes are left as they are.
    std::vector<TdtpBitmapShape*> pictures;
    for (int i = 0; i < document.SelectedCount(); ++i)
        if (auto* picture = dynamic_cast<TdtpBitmapShape*>(document.SelectedShape(i)))
            pictures.push_back(picture);
    if (pictures.empty()) return;
    TWaitCursor cursor(ctx.Services);
    // Each picture is recorded as taken out and put back: one Undo brings every old picture back at its
    // place, with its size and its effects.
    document.BeginUndo();
    try {
        for (TdtpBitmapShape* picture : pictures) {
            TdtpShape* parent = picture->Parent();
            // A picture without a parent is skipped and records nothing.
            if (!parent) continue;
            const int index = parent->IndexOfShape(picture);
            parent->RecordChildUndo(ckChildRemoved, picture);
            // The old size is rounded and saved before the load; turning aspect preservation off
            // lets the new image take exactly that size.
            const float width = std::round(picture->DocWidth());
            const float height = std::round(picture->DocHeight());
            // Undo is off during the load and resize, so that only the removed/added pair around
            // them is recorded. It is turned back on before an exception is rethrown.
            document.DisableUndo();
            try {
                picture->Image().LoadFromFile(file);
                picture->SetPreserveAspect(false);
                picture->ResizeTo(width, height);
            } catch (...) {
                document.EnableUndo();
                throw;
            }
            document.EnableUndo();
            parent->RecordUndoInteger(ckChildAdded, "", index);
            picture->Invalidate();
        }
    } catch (...) {
        // The group is closed before rethrowing, so a failed load leaves no undo group open.
        document.EndUndo();
        throw;
    }
    document.EndUndo();
    // The document is marked modified once after the group, even when every picture was skipped
    // for lacking a parent.
    document.SetModified(true);
}

bool DownloadLibraryObject(TEditorContext& ctx, std::string_view kind)
{
    TObjectLibrary* library = ObjectLibraryOf(ctx.State);
    // Only the "Object" kind is handled; the call returns false for any other kind and while a
    // download is already running.
    if (kind != "Object" || !library || !library->View || ctx.State.Busy) return false;
    TContentOperation operation;
    if (!operation.Started()) return false;
    TObjectLibraryView& view = *library->View;
    const int index = view.SelectedObject();
    if (index < 0) return false;
    const std::string caption = view.ObjectCaption(index);
    const std::string category = Trimmed(view.CurrentCategoryText());
    // The holds are destroyed in reverse order on every return: the wait window closes first, then
    // the cursor is restored, then the busy flag.
    TBusyHold busy(ctx.State);
    TWaitCursor cursor(ctx.Services);
    TMessagePump& pump = ctx.Services.Pump();
    TWaitHold wait(view, kFileDownloadingMessage);
    // The wait window gets the chance to paint before the connection blocks.
    pump.ProcessMessages();
    bool present = false;
    // Cancel on the wait window cancels the client of this download; it ends without a failure message.
    const auto cancelled = [] { return ContentStore && ContentStore->Cancelled(); };
    if (!ConnectContentStore() || !ContentStore) {
        qWarning("objects dock: no store: %s", ContentStoreProblem().c_str());
        if (cancelled()) return false;
        view.ShowWaitError(ConnectFailureMessage(), kNotConnectedWidth);
    } else {
        // Status events pump messages, so the window repaints and Cancel can be clicked while the
        // store works. The callback is cleared again before the function returns.
        ContentStore->OnStatus = [&pump](TS3Storage&, TS3StatusReason, const std::string&) {
            pump.ProcessMessages();
        };
        TContentDownloader downloader(ContentStore, ContentFolder);
        std::string reason;
        std::string message = kDownloadFailedMessage;
        // A failure text from the downloader replaces both the logged reason and the message
        // shown; otherwise kDownloadFailedMessage is shown.
        downloader.OnFailure = [&reason, &message](const std::string& text) { reason = message = text; };
        downloader.OnPump = [&pump] { pump.ProcessMessages(); };
        try {
            // The item folder is created only for names IsSafeContentName accepts; the download
            // itself is attempted either way.
            if (IsSafeContentName(category) && IsSafeContentName(caption + ".png"))
                ForceFolders(downloader.ItemFolder(TContentKind::ckObjects, category));
            present = downloader.DownloadContentItem(TContentKind::ckObjects, category, caption);
        } catch (const std::exception& error) {
            // An exception becomes a failure with its text as the reason; present stays false.
            reason = error.what();
        }
        ContentStore->OnStatus = nullptr;
        if (!present) {
            qWarning("objects dock: download of %s/%s failed: %s", category.c_str(), caption.c_str(),
                     reason.c_str());
            // A cancelled download ends quietly: no error is shown, and the wait window closes
            // with its hold.
            if (cancelled()) return false;
            view.ShowWaitError(message, kFailedWidth);
        }
    }
    // A success is seen a moment; a failure is painted now and stays to be read until the person closes it.
    if (present)
        DelayWithMessages(kFinalMessageMs, pump);
    else
        pump.ProcessMessages();
    return present;
}

void AdvGlowButtonObjectClick(TEditorContext& ctx)
{
    // Shows the objects dock.
    ctx.Frames.ShowFrame(frames::DockpanelLeft2, true);
}

void GMBtnTaglineClick(TEditorContext& ctx)
{
    ctx.Frames.ShowFrame(frames::DockPanelLeft3, true);
    // The notice appears on each click, after the taglines dock is shown.
    ctx.Services.MessageDlg(TaglineNotice(), mtInformation, mbOK);
}

void AdvListViewTaglineClick(TEditorContext& ctx, const std::string& line)
{
    if (ctx.State.Busy || !ctx.FDocument.CurrentPage()) return;
    // The line goes in as clicked, untrimmed.
    InsertTextShape(ctx, "Simpletext", line);
}

void AdvListViewTaglineRightClick(TEditorContext& ctx, const std::string& line)
{
    if (ctx.State.Busy || !ctx.FDocument.CurrentPage()) return;
    // The line is trimmed; a blank line changes nothing, and the text is converted to wide
    // characters for the selection.
    const std::string text = Trimmed(line);
    if (text.empty()) return;
    SetSelectionText(ctx, Utf8ToWide(text));
    // No panel control made this change, so none holds the new text yet: the text box shows it now.
    SyncPanelsToFocus(ctx);
}
