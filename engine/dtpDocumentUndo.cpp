// The document's undo and redo lists. Shapes record what they change (dtpShapeProps.cpp); the document keeps
// the records, groups those of one user action, and plays them back.

#include <algorithm>
#include <exception>

#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/dtpRemovedShape.h"
#include "platform/Exceptions.h"
#include "platform/TextValues.h"

namespace {

constexpr char kUnableToUndo[] = "Unable to execute Undo";

bool SameProperty(const TdtpCommand& a, const TdtpCommand& b)
{
    return a.Kind == ckProperty && b.Kind == ckProperty && a.Id == b.Id && a.Name == b.Name &&
           a.Value == b.Value;
}

}  // namespace

void TdtpDocument::BeginUndo()
{
    ++FUndoGroupDepth;
    BeginUpdate();
}

void TdtpDocument::EndUndo()
{
    if (FUndoGroupDepth <= 0) throw Exception("EndUndo called more often than BeginUndo");
    if (--FUndoGroupDepth == 0) {
        FUndoGroupHasFirst = false;
        FUndoGroupTrimmed = false;
    }
    EndUpdate();
}

void TdtpDocument::EnableUndo()
{
    if (FUndoSuspended > 0) --FUndoSuspended;
}

void TdtpDocument::DisableUndo()
{
    ++FUndoSuspended;
}

void TdtpDocument::SetUndoEnabled(bool value)
{
    FUndoEnabled = value;
    if (!value) ClearUndo();
}

TdtpCommand* TdtpDocument::GetUndoCommand(int index) const
{
    if (index < 0 || index >= UndoCount()) return nullptr;
    return FUndoList[static_cast<size_t>(index)].get();
}

TdtpCommand* TdtpDocument::GetRedoCommand(int index) const
{
    if (index < 0 || index >= RedoCount()) return nullptr;
    return FRedoList[static_cast<size_t>(index)].get();
}

void TdtpDocument::MarkGrouped(TdtpCommand& command)
{
    command.Grouped = FUndoGroupDepth > 0 && FUndoGroupHasFirst;
    if (FUndoGroupDepth > 0) FUndoGroupHasFirst = true;
}

void TdtpDocument::AddUndoCommand(std::unique_ptr<TdtpCommand> command)
{
    if (!command || !UndoEnabled()) return;
    // A dropped command still opens its group, so the commands after it join the group it repeats.
    MarkGrouped(*command);
    if (FUndoGroupTrimmed && FUndoGroupDepth > 0) return;
    // The older record already restores this state. After an undo the two may stand for different steps.
    if (FRedoList.empty() && !FUndoList.empty() && SameProperty(*FUndoList.back(), *command)) return;
    if (!FRedoing) FRedoList.clear();
    FUndoSize += command->GetSize();
    FUndoList.push_back(std::move(command));
    TrimUndoList();
}

// Drops the oldest user actions whole: half an action undone would leave shapes in a state nobody made.
void TdtpDocument::TrimUndoList()
{
    bool trimmed = false;
    while (FUndoSize >= kUndoLimit && !FUndoList.empty()) {
        do {
            FUndoSize -= FUndoList.front()->GetSize();
            FUndoList.pop_front();
        } while (!FUndoList.empty() && FUndoList.front()->Grouped);
        trimmed = true;
        FUndoTrimmed = true;
    }
    // The open group is the newest; it went only when everything went. Its later commands follow it.
    if (trimmed && FUndoList.empty() && FUndoGroupDepth > 0) FUndoGroupTrimmed = true;
}

void TdtpDocument::AddRedoCommand(std::unique_ptr<TdtpCommand> command)
{
    if (!command || !FUndoing) return;
    MarkGrouped(*command);
    FRedoList.push_back(std::move(command));
}

void TdtpDocument::ClearUndo()
{
    FUndoList.clear();
    FRedoList.clear();
    FUndoSize = 0;
    FUndoTrimmed = false;
}

void TdtpDocument::DropUndoAbove(int count)
{
    while (UndoCount() > std::max(count, 0)) {
        FUndoSize -= FUndoList.back()->GetSize();
        FUndoList.pop_back();
    }
}

// Applies the newest command of the list and the ones before it up to the first of its group. The records
// the shapes make meanwhile form one group of their own.
void TdtpDocument::RunUndoList(std::deque<std::unique_ptr<TdtpCommand>>& list, bool& runFlag)
{
    const bool hadFirst = FUndoGroupHasFirst;
    const bool hadTrimmed = FUndoGroupTrimmed;
    FUndoGroupHasFirst = false;
    FUndoGroupTrimmed = false;
    runFlag = true;
    bool structureChanged = false;
    bool failed = false;
    BeginUndo();
    const auto finish = [&] {
        runFlag = false;
        EndUndo();
        FUndoGroupHasFirst = hadFirst;
        FUndoGroupTrimmed = hadTrimmed;
    };
    try {
        while (!list.empty()) {
            std::unique_ptr<TdtpCommand> command = std::move(list.back());
            list.pop_back();
            if (&list == &FUndoList) FUndoSize -= command->GetSize();
            structureChanged = structureChanged || command->Kind != ckProperty;
            try {
                failed = !ApplyUndoCommand(*command) || failed;
            } catch (const std::exception&) {
                // A record that no longer fits its shape is skipped like one whose shape is gone.
                ShowMessage(kUnableToUndo);
                failed = true;
            }
            if (!command->Grouped) break;
        }
        // The steps behind one that could not be undone rest on it: they go, and the command with them.
        if (failed) {
            list.clear();
            if (&list == &FUndoList) FUndoSize = 0;
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (structureChanged) DoShapeListChanged();
}

void TdtpDocument::Undo()
{
    CheckNotWorking();
    if (!UndoEnabled()) return;
    DisableUndo();
    const int outerRun = FUndoRunSuspension;
    FUndoRunSuspension = FUndoSuspended;
    try {
        RunUndoList(FUndoList, FUndoing);
    } catch (...) {
        FUndoRunSuspension = outerRun;
        EnableUndo();
        throw;
    }
    FUndoRunSuspension = outerRun;
    EnableUndo();
}

void TdtpDocument::Redo()
{
    CheckNotWorking();
    if (!UndoEnabled()) return;
    RunUndoList(FRedoList, FRedoing);
}

bool TdtpDocument::ApplyUndoCommand(const TdtpCommand& command)
{
    if (command.Id == 0) return false;
    if (command.Kind == ckPageRemoved || command.Kind == ckPageAdded) {
        if (ApplyPageCommand(*this, command)) return true;
        ShowMessage(kUnableToUndo);
        return false;
    }
    if (TdtpPage* page = CurrentPage())
        for (int i = 0; i < page->ShapeCount(); ++i)
            if (page->GetShape(i)->ApplyUndoCommand(&command)) return true;
    for (const auto& page : FPages)
        if (page->ApplyUndoCommand(&command)) return true;
    ShowMessage(kUnableToUndo);
    return false;
}

void TdtpDocument::ShowMessage(const std::string& text)
{
    if (OnShowMessage)
        OnShowMessage(this, text);
    else if (Host())
        Host()->ShowMessage(text);
}

void TdtpDocument::NoteBrokenFile(const std::string& fileName, const std::string& reason)
{
    std::lock_guard lock(FBrokenFilesLock);
    if (std::find(FBrokenFilesTold.begin(), FBrokenFilesTold.end(), fileName) != FBrokenFilesTold.end())
        return;
    FBrokenFilesTold.push_back(fileName);
    FBrokenFilesToTell.push_back("The picture \"" + fileName + "\" cannot be shown: " + reason);
}

void TdtpDocument::NoteLeftOut(const std::string& kind, const std::string& message)
{
    std::lock_guard lock(FBrokenFilesLock);
    if (std::find(FLeftOutTold.begin(), FLeftOutTold.end(), kind) != FLeftOutTold.end()) return;
    FLeftOutTold.push_back(kind);
    FBrokenFilesToTell.push_back(message);
}

void TdtpDocument::TellBrokenFiles()
{
    std::vector<std::string> messages;
    {
        std::lock_guard lock(FBrokenFilesLock);
        messages.swap(FBrokenFilesToTell);
    }
    if (messages.empty()) return;
    // One box for all that one open or one paint left out: a file that lost pages and page sizes is one
    // event to the person, and a row of boxes at start-up reads as a row of failures.
    std::string text = messages.front();
    for (size_t i = 1; i < messages.size(); ++i) text += "\n\n" + messages[i];
    ShowMessage(text);
}

// ---- Pages ----

namespace {

void RecordPageCommand(TdtpDocument& document, std::unique_ptr<TdtpCommand> command)
{
    if (document.UndoEnabled())
        document.AddUndoCommand(std::move(command));
    else if (document.RecordsRedo())
        document.AddRedoCommand(std::move(command));
}

// The page comes back at its index with its shapes and their Ids, and is shown. Nothing is recorded while it
// is rebuilt; one page-added record follows.
void RestorePage(TdtpDocument& document, const TdtpCommand& command)
{
    const TRemovedShape removed = ReadRemovedShape(command);
    if (removed.Index > document.PageCount()) throw Exception("Cannot insert a page at that position");
    auto owned = std::make_unique<TdtpPage>();
    TdtpPage* page = owned.get();
    document.DisableUndo();
    try {
        // Loaded before it is inserted, so that the page shows and is announced as it was.
        owned->SetDocument(&document);
        owned->LoadFromBinary(removed.Packed, /*keepArchiveNames=*/true);
        document.InsertPage(removed.Index, std::move(owned));
    } catch (...) {
        document.EnableUndo();
        throw;
    }
    document.EnableUndo();
    RestoreRemovedIds(*page, removed);
    RecordPageAdded(document, *page);
}

}  // namespace

void RecordPageAdded(TdtpDocument& document, TdtpPage& page)
{
    RecordPageCommand(document, TdtpCommand::Create(ckPageAdded, page.Id(), "Page",
                                                    IntToText(document.IndexOfPage(&page))));
}

void RecordPageRemoved(TdtpDocument& document, TdtpPage& page, int index)
{
    if (!document.UndoEnabled() && !document.RecordsRedo()) return;
    std::vector<uint8_t> data;
    try {
        page.EnsureLoaded();
        data = PackRemovedShape(index, page);
    } catch (const std::exception&) {
        if (document.UndoEnabled()) document.ClearUndo();
        return;
    }
    RecordPageCommand(document, TdtpCommand::CreateWithData(ckPageRemoved, page.Id(), "Page", IntToText(index),
                                                            std::move(data)));
}

bool ApplyPageCommand(TdtpDocument& document, const TdtpCommand& command)
{
    if (command.Kind == ckPageRemoved) {
        RestorePage(document, command);
        return true;
    }
    if (command.Kind != ckPageAdded) return false;
    for (int i = 0; i < document.PageCount(); ++i)
        if (document.GetPage(i)->Id() == command.Id) {
            document.DeletePage(i);
            return true;
        }
    return false;
}
