#pragma once
// What the start page may do to the editor behind it, over the editor's context: the question before the open
// document is replaced, saving, a blank or opened document, and what follows the start page's choices.

#include <string>
#include <vector>

#include "content/HomePageHost.h"
#include "editor/frame/EditorContext.h"

class TStartPageHost : public THomePageHost {
public:
    explicit TStartPageHost(TEditorContext context, TStartPageView view = TStartPageView::Default)
        : FContext(context), FView(view)
    {
    }

    bool AskToSaveChangesStep() override;
    bool SaveDocument() override;
    void ResetToBlankDocument() override;
    void SetBlankDocumentSettings() override;
    bool OpenDocument(const std::string& fileName, bool asTemplate) override;
    void initialiseAllignmentControls() override;
    void BuildObjectLibrary() override;
    void EnableOutputCommands() override;
    void ShowTemplatePreview(const std::string& templateFile, const std::string& previewFile) override;
    void InsertObject(const std::string& fileName) override;
    void ZoomToPage() override;
    TStartPageView StartView() const override { return FView; }

private:
    TEditorContext FContext;
    TStartPageView FView;
};

// Shows the start page over the editor. What it fetched while it was up (categories, thumbnails, objects)
// shows in the Objects dock afterwards, whichever way the user left it.
void ShowStartPage(TEditorContext& ctx, THomePageHost& host);
// Check for updates: the store's new objects fetched through the start page's Objects view, then the Objects
// dock filled again; a store not configured says so.
void btnDownloadContentClick(TEditorContext& ctx);
// The start page opened on its Objects view.
void Downloadobjectsfromserver1Click(TEditorContext& ctx);
// Opens a template as a new untitled document, after the question to save one that was changed (Cancel, or a
// Yes whose save fails, opens nothing).
void OpenTemplateFile(TEditorContext& ctx, const std::string& templateFile);
// A click on the template preview opens the template it shows and hides the preview.
void imgTPreviewClick(TEditorContext& ctx);
// Every recent project value "1".."mrucount" with its stored date, empty ones included; a store without a
// count gets "0" written.
std::vector<THomePageRecent> ReadRecentProjectEntries();
