#pragma once
// What the start page may do to the editor behind it. The start page knows the editor only through this, so
// it can be shown over any editor, or over a fake in tests.

#include <string>

class THomePageHost {
public:
    virtual ~THomePageHost() = default;

    // The question before the open document is replaced; True when the start page may go on.
    virtual bool AskToSaveChangesStep() = 0;
    // The editor's Save command; True when the document was saved.
    virtual bool SaveDocument() = 0;
    virtual void ResetToBlankDocument() = 0;
    // True when the file was loaded.
    virtual bool OpenDocument(const std::string& fileName, bool asTemplate) = 0;
    virtual void initialiseAllignmentControls() = 0;
    virtual void BuildObjectLibrary() = 0;
    virtual void EnableOutputCommands() = 0;
    virtual void ShowTemplatePreview(const std::string& templateFile, const std::string& previewFile) = 0;
    virtual void InsertObject(const std::string& fileName) = 0;
    virtual void ZoomToPage() = 0;
};
