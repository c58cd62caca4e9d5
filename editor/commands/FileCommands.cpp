#include "editor/commands/FileCommands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDate>
#include <QLocale>
#include <QMimeDatabase>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <typeinfo>

#include "editor/commands/PageCommands.h"
#include "editor/commands/PanelNames.h"
#include "editor/commands/RecentProjects.h"
#include "editor/commands/ShapeNames.h"
#include "editor/commands/ViewCommands.h"
#include "editor/commands/unitLibEffectStack.h"
#include "editor/commands/unitLibInsert.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/MainFrames.h"
#include "editor/frame/PanelRoutines.h"
#include "editor/frame/unitLib.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpTextShape.h"
#include "imaging/dtpRasterFormats.h"
#include "platform/Folders.h"
#include "platform/Streams.h"
#include "platform/TextValues.h"
#include "platform/XmlHelper.h"

namespace fs = std::filesystem;

namespace {

constexpr int kProjectFileVersion = 2;
// Installed with the program (data/sigilcraft-mime.xml).
constexpr const char* kTemplateMimeType = "application/x-sigilcraft-template";
// The blank page of a start, of a failed open and of every reset: 127 x 127 mm at 300 dpi.
constexpr float kBlankPageSide = 127;
constexpr float kBlankResolution = 300;
constexpr double kDaysToUnixEpoch = 25569;  // 1899-12-30 to 1970-01-01
constexpr double kMillisecondsPerDay = 86400000.0;
// The page picture beside a saved file is drawn at no more than 150 dpi.
constexpr double kThumbnailMaxDpm = 5.9055;

std::string FileNameOf(const std::string& path)
{
    return fs::path(path).filename().string();
}

std::string BaseNameOf(const std::string& path)
{
    return fs::path(path).stem().string();
}

// The message of whatever was thrown, for the report to the user.
std::string FailureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "Unknown error";
    }
}

bool IsExistingFile(const std::string& path)
{
    std::error_code ignored;
    return !path.empty() && fs::is_regular_file(path, ignored);
}

std::optional<TFileStamp> StampOf(const std::string& path)
{
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return std::nullopt;
    return TFileStamp{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                      static_cast<int64_t>(info.st_size),
                      static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// The file this window saves to is no longer what it opened or last wrote there.
bool ChangedOnDisk(const TEditorState& state)
{
    return state.CurrentFileStamp && StampOf(state.CurrentFileName) != state.CurrentFileStamp;
}

// The engine's reasons for refusing a file, as the person who chose it reads them.
std::string PlainOpenReason(const std::string& reason)
{
    if (reason == "File is wrong (future) version") return "It was saved by a newer version of Sigilcraft.";
    if (reason == "No index found in archive" || reason == "File is not a storage file")
        return "The file is damaged, or it is not a Sigilcraft file.";
    return reason;
}

// Gathers what the document tells while a file opens, and tells it in one message at the end: a file with a
// page that cannot be read and a page without a size is one event to the person, found in one open.
class TGatheredMessages {
public:
    explicit TGatheredMessages(TdtpDocument& document)
        : FDocument(document), FPrevious(document.OnShowMessage)
    {
        document.OnShowMessage = [this](TdtpDocument*, const std::string& text) { FTold.push_back(text); };
    }
    ~TGatheredMessages() { FDocument.OnShowMessage = FPrevious; }
    TGatheredMessages(const TGatheredMessages&) = delete;
    TGatheredMessages& operator=(const TGatheredMessages&) = delete;

    // What the pass over the pages noted comes too.
    void Tell()
    {
        FDocument.TellBrokenFiles();
        FDocument.OnShowMessage = FPrevious;
        if (FTold.empty()) return;
        std::string text = FTold.front();
        for (size_t i = 1; i < FTold.size(); ++i) text += "\n\n" + FTold[i];
        FTold.clear();
        FDocument.ShowMessage(text);
    }

private:
    TdtpDocument& FDocument;
    TdtpDocument::TMessageEvent FPrevious;
    std::vector<std::string> FTold;
};

// Reads the file into a document of its own first: a file that cannot be read leaves the open document as it
// was. The reason, or '' when the file reads.
std::string ProbeFile(const std::string& fileName)
{
    try {
        TdtpDocument probe;
        probe.LoadFromFile(fileName);
        return {};
    } catch (...) {
        return FailureText(std::current_exception());
    }
}

// Runs a save step; a failure is told to the user and gives False.
bool ReportingFailure(TEditorContext& ctx, const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (...) {
        ctx.Services.MessageDlg(FailureText(std::current_exception()), mtError, mbOK);
        return false;
    }
}

// A result with no project puts the file into a project folder of its own: the open project's, else one
// named after the file, as the Save dialog offers.
TSaveDialogResult WithProject(TEditorContext& ctx, TSaveDialogResult result)
{
    if (!TrimBlanks(result.Project).empty()) return result;
    const std::string current(TrimBlanks(ctx.State.ProjectInfo.ProjectName));
    result.Project = current.empty() ? std::string(TrimBlanks(result.Name)) : SafePathComponent(current);
    return result;
}

// The system's own words for a folder that cannot be made ("No such file or directory") say nothing of the
// folder: the person is told which one, and that their logo is still as it was.
void MakeFolderOf(const std::string& path)
{
    const std::string folder = fs::path(path).parent_path().string();
    const char* problem = !ForceFolders(folder)                 ? "could not be made"
                          : ::access(folder.c_str(), W_OK) != 0 ? "cannot be written"
                                                                : nullptr;
    if (problem)
        throw Exception("The logo was not saved: the folder " + folder + " " + problem +
                        " (the place may be read-only). The logo stays open as it was; please save it in "
                        "another folder.");
}

// The project folder, the last-modified date and the status bar after a project has been written through the
// Save dialog.
bool SaveThroughDialog(TEditorContext& ctx, const std::string& caption, int mode)
{
    std::optional<TSaveDialogResult> result =
        ctx.Services.RunSaveDialog(SaveDialogRequest(ctx, caption, mode));
    if (!result) return false;
    result = WithProject(ctx, *result);
    ctx.State.PreviewPageIndex = result->PreviewPageIndex;
    const std::string path = JoinSavePath(*result, ".mkw");
    const bool saved = ReportingFailure(ctx, [&] {
        MakeFolderOf(path);
        const TItemObject previous = ctx.State.ProjectInfo;
        ctx.State.ProjectInfo.ProjectName = std::string(TrimBlanks(result->Project));
        ctx.State.ProjectInfo.LastModified = ctx.Services.Now();
        try {
            SaveDocumentFile(ctx, path);
        } catch (...) {
            ctx.State.ProjectInfo = previous;
            throw;
        }
        ctx.State.ProjectInfo.FileName = path;
        ctx.State.DocumentTitle = std::string(TrimBlanks(result->Name));
    });
    if (saved) ShowSavedStatus(ctx, path);
    return saved;
}

void DisableSaveCommands(TEditorContext& ctx)
{
    ctx.Frames.EnableCommand(cmd::mnuSave, false);
    ctx.Frames.EnableCommand(cmd::tbtnSave, false);
}

void SaveRoutine(TEditorContext& ctx)
{
    mnuSaveClick(ctx);
}

void SaveAsRoutine(TEditorContext& ctx)
{
    mnuSaveAsClick(ctx);
}

void SaveTemplateRoutine(TEditorContext& ctx)
{
    mnuSaveTemplateClick(ctx);
}

// A closed logo has no page: saving it would overwrite the project with an empty file.
bool HasPageToSave(TEditorContext& ctx)
{
    if (ctx.FDocument.PageCount() > 0) return true;
    ctx.Services.MessageDlg(kSaveNoPageText, mtInformation, mbOK);
    return false;
}

void RefreshPanels(TEditorContext& ctx)
{
    PanelsFollowShape(ctx, ctx.FDocument.GetFocusedShape());
}

TRulerUnit RulerUnitOf(std::string_view unit)
{
    if (unit == "Cm") return ruCenti;
    if (unit == "Mm") return ruMilli;
    if (unit == "Pixels") return ruPixel;
    return ruInch;
}

// The page, its colour and its background as the New dialog chose them, on the blank document of a reset.
void ApplyNewAnswers(TEditorContext& ctx, const TNewDialogResult& answer)
{
    TdtpDocument& document = ctx.FDocument;
    document.SetRenderDPI(static_cast<float>(answer.Resolution));
    const double width = UnitToMillimetres(answer.Unit, answer.Width, answer.Resolution);
    const double height = UnitToMillimetres(answer.Unit, answer.Height, answer.Resolution);
    if (width > 0 && height > 0) {
        document.SetDefaultPageWidth(static_cast<float>(width));
        document.SetDefaultPageHeight(static_cast<float>(height));
    }
    const TRulerUnit unit = RulerUnitOf(answer.Unit);
    document.SetRulerUnits(unit);
    SetRulerUnits(ctx, unit);
    const TColor white = MakeTColor(0xFFFFFF);
    switch (answer.Background) {
        case TNewBackground::White:
            document.SetDefaultPageColor(white);
            break;
        case TNewBackground::Colour:
            document.SetDefaultPageColor(RGB(static_cast<uint8_t>(answer.ColourRgb >> 16),
                                             static_cast<uint8_t>(answer.ColourRgb >> 8),
                                             static_cast<uint8_t>(answer.ColourRgb)));
            break;
        case TNewBackground::Transparent:
            document.SetDefaultPageColor(white);
            // The box set from code runs no handler: the canvas is made transparent here, so a save says so.
            ctx.Frames.SetChecked(ctl::ChkTransparent, true);
            ChkTransparentClick(ctx, true);
            break;
        case TNewBackground::Picture:
            document.SetHelperMethod(hmNone);
            if (TdtpPage* page = document.CurrentPage()) {
                page->SetPageColor(white);
                ReportingFailure(ctx, [&] { page->BackgroundImage().LoadFromFile(answer.PictureFile); });
                page->SetBackgroundTiled(answer.Tiled);
            }
            break;
    }
}

void NewRoutine(TEditorContext& ctx)
{
    mnuNewClick(ctx);
}

void PreferencesRoutine(TEditorContext& ctx)
{
    ctx.Services.RunPreferences(ctx, TPreferencesPage::CanvasSetup);
}

using P = TActionPlace;
constexpr TMainActionSpec kFileActions[] = {
    {cmd::mnuOpenLogo, "Open Logo...", "Ctrl+O", P::FileMenu, true, cmd::tbtnOpen, mnuOpenLogoClick},
    {cmd::mnuOpenLogoTemplate, "Open Logo Template...", "Ctrl+Shift+O", P::FileMenu, true, "",
     NothingRoutine},
    {cmd::mnuMyProjects, "My Projects", "", P::FileMenu, true, "", NothingRoutine},
    {cmd::mnuClose, "Close", "", P::FileMenu, true, cmd::tbtnClose, mnuCloseClick},
    {cmd::mnuSave, "Save", "Ctrl+S", P::FileMenu, true, cmd::tbtnSave, SaveRoutine},
    {cmd::mnuSaveAs, "Save As...", "F12", P::FileMenu, true, cmd::tbtnSaveAs, SaveAsRoutine},
    // On no menu: the key alone reaches it.
    {cmd::mnuSaveTemplate, "Save As Template...", "Ctrl+Shift+T", P::Shortcut, true, "", SaveTemplateRoutine},
    {cmd::mnuRevert, "Revert", "", P::FileMenu, true, "", mnuRevertClick},
    {cmd::AdvPreviewMainMenuItem0, "New", "", P::AppMenu, true, "", NewRoutine},
    {cmd::AdvPreviewMainMenuItem1, "Open", "", P::AppMenu, true, "", mnuOpenLogoClick},
    {cmd::AdvPreviewMainMenuOpenWith, "Open with...", "", P::AppOpenMenu, true, "", mnuOpenLogoClick},
    {cmd::AdvPreviewMainMenuItem2, "Save", "", P::AppMenu, true, "", SaveRoutine},
    {cmd::AdvPreviewMainMenuItem3, "Save As", "", P::AppMenu, true, "", SaveAsRoutine},
    {cmd::AdvPreviewMainMenuItem4, "Revert", "", P::AppMenu, true, "", mnuRevertClick},
    {cmd::AdvPreviewMainMenuItem9, "Close", "", P::AppMenu, true, "", mnuCloseClick},
    {cmd::AdvPreviewMainMenuButtonPreferences, "Preferences", "", P::AppMenuButton, true, "",
     PreferencesRoutine},
    {frames::AdvShapeButton4, "Save Logo", "", P::QuickBar, true, "", SaveRoutine},
    {frames::AdvGlowButton20, "New Logo", "", P::QuickBar, true, "", AdvGlowButton20Click},
};

// A menu shows "&" as written only when it is doubled; a single one would mark the next letter as a key.
std::string MenuText(const std::string& text)
{
    std::string shown;
    for (char c : text) {
        shown += c;
        if (c == '&') shown += '&';
    }
    return shown;
}

}  // namespace

TActionSpecs FileActionSpecs()
{
    return kFileActions;
}

// ---- The document -----------------------------------------------------------------------------------------

void ResetToBlankDocument(TEditorContext& ctx)
{
    TdtpDocument& document = ctx.FDocument;
    // A blank logo starts without the name, counters and folder of the one it replaces.
    resetProjectGlobals(ctx);
    // Clearing also drops the default background picture, and puts the engine's own defaults back (an A4
    // page at 150 dpi): the blank page the editor starts with is set here, wherever a blank one is made.
    document.Clear();
    document.NewDocument();
    document.SetRenderDPI(kBlankResolution);
    document.SetDefaultPageWidth(kBlankPageSide);
    document.SetDefaultPageHeight(kBlankPageSide);
    document.SetRulerUnits(ruInch);
    // The page taking the new size is no change of the user's.
    document.SetModified(false);
    document.SetHelperMethod(hmNone);
    SetCanvasBoxes(ctx, false, false);
    document.SetDefaultPageColor(MakeTColor(0xFFFFFF));
    document.SetShowMargins(false);
    ctx.State.CurrentFileName.clear();
    ctx.State.CurrentFileStamp.reset();
    ctx.State.ProjectInfo.FileName.clear();
    ctx.State.ProjectInfo.ProjectName.clear();
    ctx.State.ProjectInfo.LastModified = ctx.Services.Now();
    SetRulerUnits(ctx, ruInch);
    SetRulerHairLines(ctx, true);
    PanelsResetAlignmentSteps(ctx);
    ctx.Frames.EnableCommand(cmd::mnuCancelPlacement, false);
    ctx.Frames.EnableCommand(cmd::tbtnCancelPlacement, false);
    // The tools laid out for a shape of the document now gone show nothing of it.
    PanelsFollowFocus(ctx);
}

void resetProjectGlobals(TEditorContext& ctx)
{
    ctx.State.LayerNameCounters.clear();
    ctx.State.DocumentTitle = kUntitledTitle;
    ctx.State.PreviewPageIndex = 0;
    ctx.State.ProjectLocation.clear();
}

bool OpenDocument(TEditorContext& ctx, const std::string& fileName, bool asTemplate)
{
    if (!IsExistingFile(fileName)) {
        ctx.Services.MessageDlg(kOpenMissingFileText, mtWarning, mbOK);
        return false;
    }
    // Whichever way a template comes, it opens as a new logo: saving it must never write over the template.
    asTemplate = asTemplate || IsTemplateFile(fileName);
    TWaitCursor wait(ctx.Services);
    if (const std::string reason = ProbeFile(fileName); !reason.empty()) {
        ctx.Services.MessageDlg(UnopenedFileMessage(fileName, reason), mtError, mbOK);
        return false;
    }
    TdtpDocument& document = ctx.FDocument;
    document.ClearUndo();
    ResetToBlankDocument(ctx);
    // What the file says of itself; a file without these is an old one.
    ctx.State.DocumentFileVersion = 1;
    ctx.State.FileTransparentText.clear();
    TGatheredMessages told(document);
    try {
        document.LoadFromFile(fileName);
    } catch (...) {
        // The file changed between the two reads. A half-read document is worse than none: the user is told
        // and gets a clean blank page.
        const std::string reason = FailureText(std::current_exception());
        ResetToBlankDocument(ctx);
        document.SetModified(false);
        ctx.Services.MessageDlg(UnopenedFileMessage(fileName, reason), mtError, mbOK);
        return false;
    }
    // What saves and exports into the project's folder left there when their process was killed goes now,
    // not when each of those files happens to be saved again.
    if (!asTemplate) SweepStaleSideFiles(fs::path(fileName).parent_path().string());
    if (ctx.State.DocumentFileVersion < kProjectFileVersion) RepairOldDocument(ctx);
    FillMissingEffectStacks(ctx);
    ctx.State.CurrentFileName = asTemplate ? std::string() : fileName;
    ctx.State.CurrentFileStamp = asTemplate ? std::nullopt : StampOf(fileName);
    NameUnnamedShapes(ctx);
    told.Tell();
    document.ClearUndo();
    document.SetModified(false);
    PanelsFollowShape(ctx, document.GetFocusedShape());
    ctx.State.DocumentTitle = BaseNameOf(fileName);
    if (ctx.State.FileTransparentText == "True") {
        if (TdtpPage* page = document.CurrentPage()) page->SetPageColor(MakeTColor(0xFFFFFF));
        ctx.Frames.SetChecked(ctl::ChkTransparent, true);
        ChkTransparentClick(ctx, true);
        document.SetModified(false);
    }
    return true;
}

namespace {

void RepairTexts(TdtpShape& parent)
{
    for (int i = 0; i < parent.ShapeCount(); ++i) {
        TdtpShape* shape = parent.GetShape(i);
        if (!shape) continue;
        if (auto* text = dynamic_cast<TdtpTextBaseShape*>(shape)) {
            // Plain texts of older files kept a box of their own; now they size to their text.
            if (typeid(*text) == typeid(TdtpTextShape)) text->SetAutoSize(true);
            text->SetDocHeight(text->DocHeight());
            text->UpdateLayout();
        }
        RepairTexts(*shape);
    }
}

}  // namespace

void RepairOldDocument(TEditorContext& ctx)
{
    TdtpDocument& document = ctx.FDocument;
    for (int i = 0; i < document.PageCount(); ++i) {
        TdtpPage* page = document.GetPage(i);
        if (!page) continue;
        page->EnsureLoaded();
        RepairTexts(*page);
    }
}

void mnuNewClick(TEditorContext& ctx)
{
    if (!AskToSaveStep(ctx)) return;
    const std::optional<TNewDialogResult> answer = ctx.Services.RunNewDialog();
    if (!answer) return;
    TdtpDocument& document = ctx.FDocument;
    ResetToBlankDocument(ctx);
    ApplyNewAnswers(ctx, *answer);
    // The reset cleared the project; the dialog's answers name it again.
    ctx.State.ProjectInfo.ProjectName = std::string(TrimBlanks(answer->ProjectName));
    ctx.State.ProjectInfo.LastModified = ctx.Services.Now();
    if (!TrimBlanks(answer->Title).empty()) ctx.State.DocumentTitle = std::string(TrimBlanks(answer->Title));
    ctx.State.ProjectLocation = std::string(TrimBlanks(answer->Location));
    document.ClearUndo();
    document.SetModified(false);
    ShowUnsavedStatus(ctx);
    // The page list shows the page at the size the answers gave it.
    RebuildCurrentThumbnail(ctx);
    RefreshPanels(ctx);
}

void mnuRevertClick(TEditorContext& ctx)
{
    TdtpDocument& document = ctx.FDocument;
    if (!document.Modified()) return;
    // The saved file is the version the question promises, whole: page names, the current page and what
    // undo never recorded. Past the undo list's size cap it is the only one left.
    const std::string path = ctx.State.CurrentFileName;
    const bool savedHere = IsExistingFile(path) && !ChangedOnDisk(ctx.State);
    const bool reload = savedHere || document.UndoTrimmed();
    if (reload && !IsExistingFile(path)) {
        ctx.Services.MessageDlg(kRevertUnsavedText, mtInformation, mbOK);
        return;
    }
    if (ConfirmRevert(ctx) != mrYes) return;
    if (reload) {
        OpenProjectAndShowPath(ctx, path);
        return;
    }
    for (int undone = document.UndoCount(); undone > 0 && document.UndoCount() > 0; --undone) document.Undo();
    document.ClearUndo();
    document.SetModified(false);
    RefreshPanels(ctx);
}

void mnuCloseClick(TEditorContext& ctx)
{
    if (!AskToSaveStep(ctx)) return;
    TdtpDocument& document = ctx.FDocument;
    document.ClearUndo();
    document.SetPageCount(0);
    document.ClearUndo();
    document.SetModified(false);
    ShowUnsavedStatus(ctx);
    PanelsShowNoDocument(ctx);
    PanelsShowWorkingFileSaved(ctx);
}

void AdvGlowButton20Click(TEditorContext& ctx)
{
    if (ctx.State.ShowStartPageRoutine) ctx.State.ShowStartPageRoutine(ctx);
}

void mnuOpenLogoClick(TEditorContext& ctx)
{
    if (!AskToSaveStep(ctx)) return;
    const std::optional<std::string> path =
        ctx.Services.OpenFileDialog(kOpenLogoFilter, kProductName, ProjectsFolder);
    if (path) OpenProjectAndShowPath(ctx, *path);
}

bool OpenProjectAndShowPath(TEditorContext& ctx, const std::string& fileName)
{
    if (!OpenDocument(ctx, fileName, false)) return false;
    // A template opened as a new logo has no file yet.
    if (ctx.State.CurrentFileName.empty())
        ShowUnsavedStatus(ctx);
    else
        updateStatusBar(ctx, fileName, kLastSaveDateText, kTimeText);
    return true;
}

std::string UnopenedFileMessage(const std::string& fileName, const std::string& reason)
{
    return std::string(IsTemplateFile(fileName) ? "The template" : "The project") +
           " could not be read and was not opened:\n" + fileName + "\n" + PlainOpenReason(reason);
}

bool IsTemplateFile(const std::string& fileName)
{
    const QString name = QString::fromStdString(fileName);
    if (name.endsWith(QStringLiteral(".mkt"), Qt::CaseInsensitive)) return true;
    return QMimeDatabase()
        .mimeTypeForFile(name, QMimeDatabase::MatchExtension)
        .inherits(QString::fromLatin1(kTemplateMimeType));
}

// ---- Asking and saving ------------------------------------------------------------------------------------

TModalResult AskToSaveChanges(TEditorContext& ctx)
{
    std::string text = kAskSaveUntitledText;
    if (!ctx.State.CurrentFileName.empty()) {
        text = kAskSaveNamedText;
        text.replace(text.find("%s"), 2, FileNameOf(ctx.State.CurrentFileName));
    }
    return ctx.Services.MessageDlg(text, mtConfirmation, mbYes | mbNo | mbCancel);
}

TModalResult AskToSaveBeforeLoading(TEditorContext& ctx)
{
    return ctx.Services.MessageDlg(kAskSaveBeforeLoadingText, mtConfirmation, mbYes | mbNo | mbCancel);
}

TModalResult ConfirmRevert(TEditorContext& ctx)
{
    return ctx.Services.MessageDlg(kConfirmRevertText, mtConfirmation, mbYes | mbNo);
}

bool AskToSaveStep(TEditorContext& ctx)
{
    if (!ctx.FDocument.Modified()) return true;
    switch (AskToSaveChanges(ctx)) {
        case mrYes:
            return mnuSaveClick(ctx);
        case mrNo:
            return true;
        default:
            return false;
    }
}

TSaveDialogRequest SaveDialogRequest(TEditorContext& ctx, const std::string& caption, int mode)
{
    TSaveDialogRequest request;
    request.Caption = caption;
    request.Mode = mode;
    for (int i = 0; i < ctx.FDocument.PageCount(); ++i)
        if (const TdtpPage* page = ctx.FDocument.GetPage(i)) request.PageNames.push_back(page->GetName());
    request.ProjectName = ctx.State.ProjectInfo.ProjectName;
    request.ProjectLocation = ctx.State.ProjectLocation;
    request.DocumentTitle = ctx.State.DocumentTitle;
    return request;
}

bool mnuSaveClick(TEditorContext& ctx)
{
    if (!HasPageToSave(ctx)) return false;
    const std::string path = ctx.State.CurrentFileName;
    if (!IsExistingFile(path)) return SaveThroughDialog(ctx, "Save", kSaveModeProject);
    // Another window or program saved there since: its work is not overwritten without a word.
    if (ChangedOnDisk(ctx.State)) {
        std::string text = kFileChangedText;
        text.replace(text.find("%s"), 2, "\"" + FileNameOf(path) + "\"");
        switch (ctx.Services.MessageDlg(text, mtWarning, mbYes | mbNo | mbCancel)) {
            case mrYes:
                break;
            case mrNo:
                return SaveThroughDialog(ctx, "Save As", kSaveModeSaveAs);
            default:
                return false;
        }
    }
    const QDateTime previous = ctx.State.ProjectInfo.LastModified;
    ctx.State.ProjectInfo.LastModified = ctx.Services.Now();
    const bool saved = ReportingFailure(ctx, [&] { SaveDocumentFile(ctx, path); });
    if (!saved) {
        ctx.State.ProjectInfo.LastModified = previous;
        return false;
    }
    ShowSavedStatus(ctx, path);
    return true;
}

bool mnuSaveAsClick(TEditorContext& ctx)
{
    if (!HasPageToSave(ctx)) return false;
    return SaveThroughDialog(ctx, "Save As", kSaveModeSaveAs);
}

bool mnuSaveTemplateClick(TEditorContext& ctx)
{
    if (!HasPageToSave(ctx)) return false;
    std::optional<TSaveDialogResult> result =
        ctx.Services.RunSaveDialog(SaveDialogRequest(ctx, kSaveTemplateCaption, kSaveModeTemplate));
    if (!result) return false;
    result = WithProject(ctx, *result);
    ctx.State.PreviewPageIndex = result->PreviewPageIndex;
    const std::string path = JoinSavePath(*result, ".mkt");
    // Saving clears Modified, but the open document has not been saved as itself.
    const bool wasModified = ctx.FDocument.Modified();
    const bool saved = ReportingFailure(ctx, [&] {
        TWaitCursor wait(ctx.Services);
        MakeFolderOf(path);
        ctx.FDocument.SaveToFile(path);
        ctx.State.ProjectInfo.FileName = path;
        ctx.State.ProjectInfo.ProjectName = std::string(TrimBlanks(result->Project));
        ctx.State.ProjectInfo.LastModified = ctx.Services.Now();
        ctx.State.DocumentTitle = std::string(TrimBlanks(result->Name));
        SavePageThumbnail(ctx, fs::path(path).replace_extension(".png").string());
    });
    ctx.FDocument.SetModified(wasModified);
    return saved;
}

// A location that is the root, or ends with a separator, takes no second one.
std::string JoinSavePath(const TSaveDialogResult& result, const char* extension)
{
    std::string folder(TrimBlanks(result.Location));
    if (folder.empty() || folder.back() != PathDelim) folder += PathDelim;
    folder += std::string(TrimBlanks(result.Project));
    return folder + PathDelim + std::string(TrimBlanks(result.Name)) + extension;
}

void SaveDocumentFile(TEditorContext& ctx, const std::string& fileName)
{
    TWaitCursor wait(ctx.Services);
    ctx.FDocument.SaveToFile(fileName);
    ctx.State.CurrentFileName = fileName;
    ctx.State.CurrentFileStamp = StampOf(fileName);
    AddRecentFile(ctx, fileName);
    SavePageThumbnail(ctx, fs::path(fileName).replace_extension(".png").string());
    loadRecentProjectsMenu(ctx);
    // The application menu offers the projects saved in this run as well.
    FillRecentProjectsMenu(ctx);
    DisableSaveCommands(ctx);
}

void SavePageThumbnail(TEditorContext& ctx, const std::string& fileName)
{
    TdtpDocument& document = ctx.FDocument;
    if (!document.CurrentPage()) return;
    TdtpPage* page = document.GetPage(ctx.State.PreviewPageIndex);
    if (!page) page = document.CurrentPage();
    const TdtpRasterClass format = TdtpImageFiler::FindSaveFormat(ExtractFileExt(fileName));
    if (!format) throw ERasterError("Cannot save format \"" + ExtractFileExt(fileName) + "\"");

    TBitmap32 picture(kPageThumbnailWidth, kPageThumbnailHeight);
    const TColor32 white = Color32(0xFF, 0xFF, 0xFF);
    picture.Clear(white);
    page->DrawToBitmap(picture, picture.BoundsRect(), kThumbnailMaxDpm, true);
    // The file is an opaque picture: what the page left see-through shows the white behind it.
    for (TColor32& pixel : picture.Pixels()) {
        const unsigned alpha = AlphaComponent(pixel);
        const auto over = [alpha](uint8_t channel) {
            return static_cast<uint8_t>((channel * alpha + 255 * (255 - alpha) + 127) / 255);
        };
        pixel = Color32(over(RedComponent(pixel)), over(GreenComponent(pixel)), over(BlueComponent(pixel)));
    }

    // The frame lies on the page's outermost pixels, where the page fits the picture.
    const double width = page->PageWidth(), height = page->PageHeight();
    if (width > 0 && height > 0) {
        const double scale = std::min(kPageThumbnailWidth / width, kPageThumbnailHeight / height);
        const int w = std::clamp(static_cast<int>(std::lround(width * scale)), 1, kPageThumbnailWidth);
        const int h = std::clamp(static_cast<int>(std::lround(height * scale)), 1, kPageThumbnailHeight);
        const int left = (kPageThumbnailWidth - w) / 2, top = (kPageThumbnailHeight - h) / 2;
        const TColor32 black = Color32(0, 0, 0);
        for (int x = left; x < left + w; ++x) {
            picture.Pixel(x, top) = black;
            picture.Pixel(x, top + h - 1) = black;
        }
        for (int y = top; y < top + h; ++y) {
            picture.Pixel(left, y) = black;
            picture.Pixel(left + w - 1, y) = black;
        }
    }
    // The format writes through a temporary file renamed over the old picture.
    format->Create()->SaveToFile(fileName, picture);
}

// ---- Project details inside the file ----

double DateTimeToDays(const QDateTime& value)
{
    const QDateTime local = value.toLocalTime();
    return static_cast<double>(QDate(1899, 12, 30).daysTo(local.date())) +
           local.time().msecsSinceStartOfDay() / kMillisecondsPerDay;
}

QDateTime DaysToDateTime(double days)
{
    const double whole = std::floor(days);
    const auto msecs = static_cast<int>(std::lround((days - whole) * kMillisecondsPerDay));
    return QDateTime(QDate(1899, 12, 30).addDays(static_cast<qint64>(whole)), QTime(0, 0)).addMSecs(msecs);
}

void WriteProjectDetails(TEditorContext& ctx, pugi::xml_node node)
{
    const TItemObject& info = ctx.State.ProjectInfo;
    xml::WriteString(node, "CompanyName", info.ProjectName, "");
    if (info.LastModified.isValid())
        xml::AddFloat(node, "LastModifiedDate", DateTimeToDays(info.LastModified));
    xml::AddInteger(node, "Version", kProjectFileVersion);
    xml::AddString(node, "Transparent", ctx.State.TransparentCanvas ? "True" : "false");
    // The rulers' unit is the person's way of measuring this logo: it opens with the project again.
    xml::WriteString(node, "MeasureUnit", MeasureUnitName(ctx.FDocument.RulerUnits()), "");
}

// Older files carry the date as text; either form is read.
void ReadProjectDetails(TEditorContext& ctx, pugi::xml_node node)
{
    TItemObject& info = ctx.State.ProjectInfo;
    info.ProjectName = xml::ReadString(node, "CompanyName", "");
    const std::string dateText = xml::ReadString(node, "LastModifiedDate", "");
    double days = 0;
    QDateTime date;
    if (TryTextToFloat(dateText, days) && std::isfinite(days) && std::abs(days) < 3e6)
        date = DaysToDateTime(days);
    else if (!dateText.empty())
        date = QDateTime::fromString(QString::fromStdString(dateText), Qt::ISODate);
    info.LastModified = date.isValid() ? date : ctx.Services.Now();
    ctx.State.DocumentFileVersion = xml::ReadInteger(node, "Version", 1);
    ctx.State.FileTransparentText = xml::ReadString(node, "Transparent", "");
    // A file without a unit keeps the inches of the blank document it is read into.
    ApplyMeasureUnit(ctx, xml::ReadString(node, "MeasureUnit", ""));
}

// ---- Status bar ----

void updateStatusBar(TEditorContext& ctx, const std::string& path, const std::string& dateText,
                     const std::string& timeText)
{
    ctx.Frames.ApplyStates(
        TFrameStates{{.Name = std::string(frames::statusMainPanel0), .Caption = ShortenPath(path, 50)},
                     {.Name = std::string(frames::statusMainPanel1), .Caption = dateText},
                     {.Name = std::string(frames::statusMainPanel2), .Caption = timeText}});
}

void ShowUnsavedStatus(TEditorContext& ctx)
{
    updateStatusBar(ctx, kFileNotSavedText, kLastSaveDateText, kTimeText);
}

void ShowSavedStatus(TEditorContext& ctx, const std::string& path)
{
    ShowProjectStatus(ctx, path, ctx.Services.Now());
    PanelsShowWorkingFileSaved(ctx);
}

void ShowProjectStatus(TEditorContext& ctx, const std::string& path, const QDateTime& saved)
{
    const QLocale locale;
    updateStatusBar(ctx, path,
                    kLastSaveDateText + locale.toString(saved.date(), QLocale::ShortFormat).toStdString(),
                    kTimeText + locale.toString(saved.time(), QLocale::LongFormat).toStdString());
}

namespace {

// How deep below a place the sweep looks: a project's folder, and in it an export's kind and format
// ("Acme/PRINT/PNG").
constexpr int kSweepDepth = 3;
// The most folders one start looks through, so that a projects folder of thousands of folders costs no more.
constexpr int kSweepFolderLimit = 2000;

struct TSideFileSweep {
    int Budget = kSweepFolderLimit;
    int Removed = 0;
    std::set<std::string> Seen;

    // The folder and its folders depth levels down; links below the place are not followed.
    void Sweep(const fs::path& folder, int depth)
    {
        std::error_code error;
        if (Budget <= 0 || folder.empty() || !fs::is_directory(folder, error)) return;
        const fs::path real = fs::canonical(folder, error);
        if (error || !Seen.insert(real.string()).second) return;
        --Budget;
        Removed += SweepStaleSideFiles(real.string());
        if (depth <= 0) return;
        for (fs::directory_iterator it(real, error), end; !error && it != end; it.increment(error)) {
            std::error_code ignored;
            if (it->is_directory(ignored) && !it->is_symlink(ignored)) Sweep(it->path(), depth - 1);
        }
    }
};

}  // namespace

int SweepStaleSaveAndExportFiles()
{
    LoadLocations();
    TSideFileSweep sweep;
    for (const std::string& place : {ProjectsFolder, SaveLocation, OpenLocation, ExportLocation})
        sweep.Sweep(std::string(TrimBlanks(place)), kSweepDepth);
    for (const std::string& project : readRecentProjects()) sweep.Sweep(fs::path(project).parent_path(), 1);
    try {
        // Where the quick exports of the application menu write.
        sweep.Sweep(GetSpecialFolder(kFolderDesktop), 0);
    } catch (const std::exception&) {
        // No desktop: nothing was exported there.
    }
    return sweep.Removed;
}

void loadRecentProjectsMenu(TEditorContext& ctx)
{
    std::vector<TMenuListEntry> items;
    for (const TRecentProjectEntry& entry : ReadRecentProjectList(kRecentMenuEntries)) {
        const std::string n = std::to_string(entry.Index);
        if (!entry.Path.empty()) items.push_back({"_menu" + n, n + "." + MenuText(entry.Path), entry.Path});
    }
    ctx.Frames.FillMenuList(ctl::mnuRecentProjects, items, OpenRecentProject);
}

void FillRecentProjectsMenu(TEditorContext& ctx)
{
    std::vector<std::string> paths = readRecentProjects();
    if (paths.empty()) return;
    if (paths.size() > static_cast<size_t>(kRecentMenuEntries)) paths.resize(kRecentMenuEntries);
    std::vector<TMenuListEntry> items;
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string fileName = std::filesystem::path(paths[i]).filename().string();
        items.push_back({"", std::to_string(i + 1) + "   " + MenuText(fileName), paths[i]});
    }
    ctx.Frames.FillMenuList(ctl::AdvPreviewMainMenuRecent, items, OpenRecentProject);
}

void OpenRecentProject(TEditorContext& ctx, const std::string& path)
{
    if (!AskToSaveStep(ctx)) return;
    OpenProjectAndShowPath(ctx, path);
}
