#pragma once
// A start page host that says yes to everything and does nothing, for tests and benches of the start page
// alone.

#include <string>

#include "content/HomePageHost.h"

class TQuietHomePageHost : public THomePageHost {
public:
    bool AskToSaveChangesStep() override { return true; }
    bool SaveDocument() override { return true; }
    void ResetToBlankDocument() override {}
    void SetBlankDocumentSettings() override {}
    bool OpenDocument(const std::string&, bool) override { return true; }
    void initialiseAllignmentControls() override {}
    void BuildObjectLibrary() override {}
    void EnableOutputCommands() override {}
    void ShowTemplatePreview(const std::string&, const std::string&) override {}
    void InsertObject(const std::string&) override {}
    void ZoomToPage() override {}
};
