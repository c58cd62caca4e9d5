/*
 * Connects the start page to the editor. TStartPageHost implements THomePageHost mostly by
 * forwarding each call, with the context it was built with, to the editor's free function of the
 * same name. Its own work is the blank-document setup, the template preview and the zoom after a
 * fit. The free functions below show the start page and then rebuild the Objects dock. They also
 * open templates as untitled documents behind a save question, and gather the recent-project
 * records for the start page.
 */
#include "editor/models/StartPageHost.h"

#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "editor/frame/EditorServices.h"
#include "editor/frame/EditorState.h"
#include "editor/commands/PageCommands.h"
#include "editor/commands/CommandStates.h"
#include "editor/commands/FileCommands.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/MainFrames.h"
#include "editor/models/ObjectLibrary.h"
#include "editor/models/OutputCommands.h"
#include "editor/commands/PanelFollow.h"
#include "editor/commands/PanelSync.h"
#include "editor/commands/RecentProjects.h"
#include "editor/commands/ViewCommands.h"
#include "editor/commands/unitLibEffectStack.h"
#include "editor/commands/unitLibInsert.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpBitmapShape.h"
#include "platform/SettingsStore.h"

namespace {

// A blank canvas of the start page: its resolution in dpi and the side of its square page in mm.
constexpr float kStartResolution = 300;
// 127 mm is 5 inches, so at 300 dpi a side is 1500 dots.
constexpr float kStartPageSide = 127;

}  // namespace

// Returns whatever AskToSaveStep decides for the editor's document.
bool TStartPageHost::AskToSaveChangesStep()
{
    return AskToSaveStep(FContext);
}

bool TStartPageHost::SaveDocument()
{
    return mnuSaveClick(FContext);
}

// The "::" in these forwarders reaches the global function; without it the call would resolve to
// this member and recurse.
void TStartPageHost::ResetToBlankDocument()
{
    ::ResetToBlankDocument(FContext);
}

void TStartPageHost::SetBlankDocumentSettings()
{
    TdtpDocument& document = FContext.FDocument;
    // The document's units and the editor's rulers are both set to inches, so the two agree.
    document.SetRenderDPI(kStartResolution);
    document.SetDefaultPageWidth(kStartPageSide);
    document.SetDefaultPageHeight(kStartPageSide);
    document.SetRulerUnits(ruInch);
    SetRulerUnits(FContext, ruInch);
    SetRulerHairLines(FContext, true);
    // The undo history is cleared after these settings, so the blank document starts with nothing
    // to undo.
    document.ClearUndo();
    // The page list shows the page at the size it has now.
    RebuildCurrentThumbnail(FContext);
}

bool TStartPageHost::OpenDocument(const std::string& fileName, bool asTemplate)
{
    return ::OpenDocument(FContext, fileName, asTemplate);
}

void TStartPageHost::initialiseAllignmentControls()
{
    ::initialiseAllignmentControls(FContext);
}

void TStartPageHost::BuildObjectLibrary()
{
    ::BuildObjectLibrary(FContext);
}

void TStartPageHost::EnableOutputCommands()
{
    ::EnableOutputCommands(FContext);
}

void TStartPageHost::ShowTemplatePreview(const std::string& templateFile, const std::string& previewFile)
{
    std::error_code ignored;
    // A preview that is not a regular file, including a path that cannot be examined, hides the
    // dock and opens the template at once.
    if (!std::filesystem::is_regular_file(previewFile, ignored)) {
        FContext.Frames.ShowFrame(frames::dockTemplatePreview, false);
        OpenTemplateFile(FContext, templateFile);
        return;
    }
    // The template is remembered for imgTPreviewClick, which opens it when the picture is clicked.
    FContext.State.TemplatePreviewFile = templateFile;
    FContext.Frames.ShowFrame(frames::dockTemplatePreview, true);
    // The picture label shows the preview file as rich text names it.
    const QString url = QUrl::fromLocalFile(QString::fromStdString(previewFile)).toString().toHtmlEscaped();
    FContext.Frames.SetValue(frames::imgTPreview, QString("<img src=\"%1\">").arg(url));
}

void TStartPageHost::InsertObject(const std::string& fileName)
{
    InsertLibraryObject(FContext, fileName);
}

void TStartPageHost::ZoomToPage()
{
    FContext.Frames.ZoomToPage();
    // After fitting the page, both zoom directions are enabled, and the zoom boxes show the
    // document's new percentage.
    for (std::string_view name : {cmd::mnuZoomIn, cmd::mnuZoomOut, cmd::tbtnZoomIn, cmd::tbtnZoomOut})
        FContext.Frames.EnableCommand(name, true);
    SetZoomBoxes(FContext, ZoomText(FContext.FDocument.ZoomPercent()));
}

void ShowStartPage(TEditorContext& ctx, THomePageHost& host)
{
    // The Objects dock is rebuilt only after RunStartPage returns.
    ctx.Services.RunStartPage(host);
    ::BuildObjectLibrary(ctx);
}

void OpenTemplateFile(TEditorContext& ctx, const std::string& templateFile)
{
    if (ctx.FDocument.Modified()) {
        // Cancel opens nothing, and a Yes whose save fails opens nothing. Any other answer goes on
        // without saving.
        switch (AskToSaveBeforeLoading(ctx)) {
            case mrCancel:
                return;
            case mrYes:
                if (!mnuSaveClick(ctx)) return;
                break;
            default:
                break;
        }
    }
    // replace_extension turns "t/a.png" into "t/a.mkt" and appends ".mkt" to a name that has none.
    const std::string file = std::filesystem::path(templateFile).replace_extension(".mkt").string();
    ::OpenDocument(ctx, file, true);
    // The file name is cleared after opening, so the document made from the template has no file
    // of its own.
    ctx.State.CurrentFileName.clear();
}

void imgTPreviewClick(TEditorContext& ctx)
{
    if (ctx.State.TemplatePreviewFile.empty()) return;
    OpenTemplateFile(ctx, ctx.State.TemplatePreviewFile);
    ctx.Frames.ShowFrame(frames::dockTemplatePreview, false);
}

std::vector<THomePageRecent> ReadRecentProjectEntries()
{
    std::vector<THomePageRecent> entries;
    for (TRecentProjectEntry& entry : ReadRecentProjectList(1000))
        entries.push_back({entry.Index, std::move(entry.Path), std::move(entry.Date)});
    return entries;
}

void btnDownloadContentClick(TEditorContext& ctx)
{
    // Does nothing while the editor is busy. Without a configured store it only reports not being
    // connected.
    if (ctx.State.Busy) return;
    if (!StoreConfigured()) {
        ShowNotConnected(ctx);
        return;
    }
    TStartPageHost host(ctx, TStartPageView::Objects);
    ctx.Services.UpdateStartPageObjects(host);
    BuildObjectLibrary(ctx);
}

void Downloadobjectsfromserver1Click(TEditorContext& ctx)
{
    if (ctx.State.Busy) return;
    TStartPageHost host(ctx, TStartPageView::Objects);
    ShowStartPage(ctx, host);
}
