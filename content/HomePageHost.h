#pragma once
// What the start page may do to the editor behind it. The start page knows the editor only through this, so
// it can be shown over any editor, or over a fake in tests.

#include <string>

// The view the start page opens on: its own choice (the templates), or the objects for a command that
// downloads objects.
enum class TStartPageView { Default, Objects };

// One value of the recent projects as the settings keep it: its number, its path and the date of its save as
// stored text.
struct THomePageRecent {
    int Index = 0;
    std::string Path;
    std::string Date;
};

class THomePageHost {
public:
    virtual ~THomePageHost() = default;

    // The question before the open document is replaced; True when the start page may go on.
    virtual bool AskToSaveChangesStep() = 0;
    // The editor's Save command; True when the document was saved.
    virtual bool SaveDocument() = 0;
    virtual void ResetToBlankDocument() = 0;
    // What a blank canvas from the start page is: 300 dpi, a 127 x 127 mm page, inches on the document and
    // its rulers, hair lines on, and nothing to undo.
    virtual void SetBlankDocumentSettings() = 0;
    // True when the file was loaded.
    virtual bool OpenDocument(const std::string& fileName, bool asTemplate) = 0;
    virtual void initialiseAllignmentControls() = 0;
    virtual void BuildObjectLibrary() = 0;
    virtual void EnableOutputCommands() = 0;
    // The template the user picked on the start page: opened at once when it has no large preview, else its
    // preview is shown and a click on it opens the template.
    virtual void ShowTemplatePreview(const std::string& templateFile, const std::string& previewFile) = 0;
    // A picture as a new shape on the current page, placed as the editor's insert mode says.
    virtual void InsertObject(const std::string& fileName) = 0;
    // Zooms to the page, enables the zoom commands and shows the zoom in the zoom boxes.
    virtual void ZoomToPage() = 0;
    // The view the start page opens on.
    virtual TStartPageView StartView() const { return TStartPageView::Default; }
};
