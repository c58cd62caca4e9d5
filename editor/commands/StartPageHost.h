#pragma once
// What the start page may do to the editor behind it, over the editor's context: the question before the open
// document is replaced, saving, a blank or opened document, and what follows the start page's choices.

#include "content/HomePageHost.h"
#include "editor/commands/EditorContext.h"

class TStartPageHost : public THomePageHost {
public:
    explicit TStartPageHost(TEditorContext context) : FContext(context) {}

    bool AskToSaveChangesStep() override;
    bool SaveDocument() override;
    void ResetToBlankDocument() override;
    bool OpenDocument(const std::string& fileName, bool asTemplate) override;
    void initialiseAllignmentControls() override;
    // Filled in with the content browsers' step; until then it does nothing.
    void BuildObjectLibrary() override;
    void EnableOutputCommands() override;
    // Filled in with the content browsers' step; until then it does nothing.
    void ShowTemplatePreview(const std::string& templateFile, const std::string& previewFile) override;
    void InsertObject(const std::string& fileName) override;
    void ZoomToPage() override;

private:
    TEditorContext FContext;
};
