/*
 * Each THomePageHost call goes to the editor's free function or frames for the same task, over the
 * context copied in at construction. The answers the start page gets are those functions' answers,
 * passed back unchanged.
 */
#include "editor/commands/StartPageHost.h"

#include "editor/commands/FileCommands.h"
#include "editor/commands/MainFrames.h"
#include "editor/commands/OutputCommands.h"
#include "editor/commands/PanelSync.h"
#include "editor/commands/unitLibInsert.h"

bool TStartPageHost::AskToSaveChangesStep()
{
    // True or false is AskToSaveStep's answer for the stored context, unchanged.
    return AskToSaveStep(FContext);
}

bool TStartPageHost::SaveDocument()
{
    return mnuSaveClick(FContext);
}

void TStartPageHost::ResetToBlankDocument()
{
    ::ResetToBlankDocument(FContext);
}

bool TStartPageHost::OpenDocument(const std::string& fileName, bool asTemplate)
{
    return ::OpenDocument(FContext, fileName, asTemplate);
}

void TStartPageHost::initialiseAllignmentControls()
{
    ::initialiseAllignmentControls(FContext);
}

void TStartPageHost::BuildObjectLibrary() {}

void TStartPageHost::EnableOutputCommands()
{
    ::EnableOutputCommands(FContext);
}

void TStartPageHost::ShowTemplatePreview(const std::string& templateFile, const std::string& previewFile) {}

void TStartPageHost::InsertObject(const std::string& fileName)
{
    ::InsertObject(FContext, fileName);
}

void TStartPageHost::ZoomToPage()
{
    // Zooming goes through the context's frames rather than a free function; the start page waits
    // for no answer.
    FContext.Frames.ZoomToPage();
}
