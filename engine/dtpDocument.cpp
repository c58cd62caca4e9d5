/*
 * Keeps the page list, the current page, the selection and focus, the clipboard, deferred events
 * and the document-wide settings of one drawing. Page inserts, removals and moves keep the
 * archive's page streams numbered index + 1. Each one moves FCurrentPageIndex and FShownPage
 * together through SetCurrentPageIndex and drops stale page pointers with ForgetPage. Shape calls
 * pass through to the current page and do nothing when there is none. Bulk work runs with undo
 * suspended or inside one undo group, and each Begin is matched on the exception path too. Events
 * raised while the update lock is held are collected as flags and fired once by the outermost
 * EndUpdate.
 */
#include "engine/dtpDocument.h"

#include <chrono>

#include "engine/dtpPage.h"
#include "engine/dtpRemovedShape.h"
#include "engine/resources/dtpBitmapResource.h"
#include "engine/text/dtpTruetypeFonts.h"
#include "platform/Exceptions.h"

namespace {

// Milliseconds of the monotonic clock. Its epoch is unspecified, so the value only orders and
// spaces stamps taken in this process, such as FModifiedTick.
int64_t TickCount()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// The archive and settings come first, then the first page is added with undo off. Modified is
// reset last because AddPage's DoShapeChanged has just set it.
TdtpDocument::TdtpDocument()
    : FFontManager(std::make_unique<TdtpFontManager>()), FDefaultBackground(new TdtpBitmapResource(this))
{
    // Like a page's own background, the default one is not listed for purging.
    FDefaultBackground->OnChange = [this](TdtpResource*) { DefaultBackgroundChanged(); };
    CreateArchive();
    SetDefaults();
    // The first page is not recorded, so no Undo can leave a fresh document without pages.
    DisableUndo();
    AddPage();
    EnableUndo();
    SetModified(false);
}

// Timers stop first so that no tick runs against a document being torn down. The pending insert
// shape goes before the pages.
TdtpDocument::~TdtpDocument()
{
    StopViewTimers();
    FInsertShape.reset();
    // Pages and the default background go before the archive their resources refer to.
    FPages.clear();
    FDefaultBackground.reset();
    FreeArchive();
}

// ---- Life cycle ----

void TdtpDocument::SetDefaults()
{
    // The same values as the in-class initializers. Clear resets only part of them again.
    FAllowKeyInput = true;
    FArchiveDirect = false;
    FAutoPageUpdate = false;
    FAutoWidth = true;
    FDefaultBackgroundTiled = false;
    FDefaultGridColor = MakeTColor(0xFFFFC0);
    FDefaultGridSize = 5.0f;
    FDefaultMarginLeft = FDefaultMarginTop = FDefaultMarginRight = FDefaultMarginBottom = 10.0f;
    FDefaultPageColor = MakeTColor(0xFFFFFF);
    FDefaultPageHeight = 297.0f;
    FDefaultPageWidth = 210.0f;
    FDevice = dtScreen;
    FPageUpdateInterval = 2000;
    FPrintQuality = pqLow;
    FHandleEdgeColor = MakeTColor(0);
    FHandleColor = MakeTColor(0xFFFFFF);
    FHandlePainter = hpW2K3Handle;
    FHelperMethod = hmNone;
    FHintHidePause = 2500;
    FHintPause = 500;
    FHintShortPause = 50;
    FHitSensivity = 1.0f;
    FHotzoneScrolling = hzsNoScroll;
    FMode = vmEdit;
    FMultiSelectMethod = msmSimple;
    FOptimizedPrinting = false;
    FPerformance = dpMemoryOverSpeed;
    FQuality = TStretchFilter::sfLinear;
    FReadOnly = false;
    FRenderAtScreenRes = false;
    FRenderDpm = kDefaultDpm;
    FScreenDpm = kDefaultDpm;
    FRulerUnits = ruMilli;
    FShowMargins = true;
    FSnapToGrid = false;
    FStepAngle = 0;
    FStoreThumbnails = true;
    FThumbnailHeight = 60;
    FThumbnailWidth = 80;
    FUndoEnabled = true;
    FUndoPastSave = false;
    FUseClipboard = true;
    FViewStyle = vsPrintLayout;
    FZoomPercent = 100.0f;
}

// Clear leaves no pages and FCurrentPageIndex at -1, so CurrentPage() is null until a page is
// added. Mode, read-only, zoom and several other settings keep their current values.
void TdtpDocument::Clear()
{
    // Shapes cleared here can never be restored, so they leave no undo records behind.
    DisableUndo();
    // If a page fails to clear, undo is enabled again before rethrowing, so the suspension count
    // stays balanced.
    try {
        for (const auto& page : FPages) {
            page->ClearShapes();
            DoShapeDestroy(page.get());
        }
    } catch (...) {
        EnableUndo();
        throw;
    }
    EnableUndo();
    // FShownPage and FLastCopyPage must not keep pointing at pages about to be destroyed.
    for (const auto& page : FPages) ForgetPage(page.get());
    FPages.clear();
    FCurrentPageIndex = -1;
    ClearUndo();
    ClearArchive();
    // A closed file's embedded fonts must not travel into the next file saved.
    FFontManager->Clear();
    FDefaultBackground->Clear();
    FHandleColor = MakeTColor(0xFFFFFF);
    FHandleEdgeColor = MakeTColor(0);
    FHotzoneScrolling = hzsNoScroll;
    // An emptied document differs from any file it came from. NewDocument resets this flag
    // afterwards.
    SetModified(true);
    FQuality = TStretchFilter::sfLinear;
    FRenderDpm = kDefaultDpm;
    FScreenDpm = kDefaultDpm;
    FThumbnailHeight = 60;
    FThumbnailWidth = 80;
    FViewStyle = vsPrintLayout;
    FStepAngle = 0;
    FStoreThumbnails = true;
    FShowMargins = true;
    FDefaultMarginLeft = FDefaultMarginTop = FDefaultMarginRight = FDefaultMarginBottom = 10.0f;
    FDefaultPageColor = MakeTColor(0xFFFFFF);
    FDefaultPageHeight = 297.0f;
    FDefaultPageWidth = 210.0f;
    FDefaultGridColor = MakeTColor(0xFFFFC0);
    FDefaultGridSize = 5.0f;
    Repaint();
}

// Clear leaves zero pages. The new page then becomes current inside AddPage, and it is added with
// undo off so it cannot be undone away.
void TdtpDocument::NewDocument()
{
    Clear();
    DisableUndo();
    AddPage();
    ZoomToWidth();
    EnableUndo();
    SetModified(false);
    // Listeners hear of the new document with no particular page.
    DoPageChanged(nullptr);
}

// ---- Pages ----

TdtpPage* TdtpDocument::GetPage(int index) const
{
    // Any index outside 0..count-1, including -1, gives null. This is how CurrentPage() reports
    // that no page is current.
    if (index < 0 || index >= PageCount()) return nullptr;
    return FPages[static_cast<size_t>(index)].get();
}

// A linear search. A page not in this document gives -1, so SetCurrentPage with it makes no page
// current.
int TdtpDocument::IndexOfPage(const TdtpPage* page) const
{
    for (size_t i = 0; i < FPages.size(); ++i)
        if (FPages[i].get() == page) return static_cast<int>(i);
    return -1;
}

void TdtpDocument::SetPageCount(int value)
{
    // Pages are added at the end or removed from the end. For example, going from 5 to 3 deletes
    // index 4, then index 3.
    if (value < 0 || value > kMaxPageCount) throw Exception("Invalid page count");
    while (PageCount() < value) AddPage();
    while (PageCount() > value) DeletePage(PageCount() - 1);
}

// A page that is still a stub is read from the archive before it is shown. OnPageChanged fires
// even when nothing switches. Index -1 is accepted and leaves the view showing no page.
void TdtpDocument::SetCurrentPageIndex(int index)
{
    TdtpPage* target = GetPage(index);
    if (target && !target->IsLoaded()) LoadPage(index);
    DoPageChanged(CurrentPage());
    // A different page object at the same index (the current page was removed) is a switch as well.
    if (index == FCurrentPageIndex && target == FShownPage) return;
    // With memory preferred over speed, the page being left gives up its render caches.
    if (FShownPage && FPerformance == dpMemoryOverSpeed) FShownPage->FreeRenderCaches();
    FCurrentPageIndex = index;
    FShownPage = target;
    UpdateViewArea();
    Repaint();
    SetFocusedShape(nullptr);
    DoPageChanged(CurrentPage());
}

void TdtpDocument::CheckRoomForPage() const
{
    // Called before any page object is built or cloned, so a full document fails without side
    // effects.
    if (PageCount() >= kMaxPageCount)
        throw Exception("A document holds at most " + std::to_string(kMaxPageCount) + " pages");
}

// A null page is replaced by a new page of the default size. Returns the new page's index.
int TdtpDocument::AddPage(std::unique_ptr<TdtpPage> page)
{
    CheckRoomForPage();
    if (!page) {
        page = std::make_unique<TdtpPage>();
        page->SetDocWidth(FDefaultPageWidth);
        page->SetDocHeight(FDefaultPageHeight);
    }
    TdtpPage* added = page.get();
    FPages.push_back(std::move(page));
    added->SetDocument(this);
    const int index = PageCount() - 1;
    // The first page added to a document with no current page becomes current before its undo
    // record is written.
    if (!CurrentPage()) SetCurrentPageIndex(index);
    RecordPageAdded(*this, *added);
    DoShapeChanged(added);
    DoPageChanged(added);
    return index;
}

// Index may equal PageCount(), which appends. The inserted page always becomes current.
void TdtpDocument::InsertPage(int index, std::unique_ptr<TdtpPage> page)
{
    if (index < 0 || index > PageCount()) throw Exception("Cannot insert a page at that position");
    CheckRoomForPage();
    if (!page) {
        // A new page gets the document's default size, as pages added at the end do.
        page = std::make_unique<TdtpPage>();
        page->SetDocWidth(FDefaultPageWidth);
        page->SetDocHeight(FDefaultPageHeight);
    }
    // Stream renumbering must happen while FPages still has the old order. Streams from index
    // onward move up one number.
    ShiftPageStreamsUp(index);
    // This forces SetCurrentPageIndex to treat the call as a switch, even when the new page lands
    // on the current index.
    FCurrentPageIndex = -1;
    TdtpPage* inserted = page.get();
    FPages.insert(FPages.begin() + index, std::move(page));
    inserted->SetDocument(this);
    RecordPageAdded(*this, *inserted);
    SetCurrentPageIndex(index);
    SetModified(true);
    // Every page from index onward now has a new number.
    for (int i = index; i < PageCount(); ++i) DoPageChanged(GetPage(i));
}

// Clears only the document's non-owning page pointers. The page itself is untouched.
void TdtpDocument::ForgetPage(TdtpPage* page)
{
    if (FShownPage == page) FShownPage = nullptr;
    if (FLastCopyPage == page) FLastCopyPage = nullptr;
}

// Picks the page to show after the page at removedIndex is gone. For example, with current 3 and
// removed 1, the same page is now at 2. With current 2, removed 2 and two pages left, index 1 is
// shown. With current 2, removed 2 and four pages left, index 2 stays and the next page is shown
// there.
void TdtpDocument::ReselectCurrentPage(int removedIndex)
{
    if (FCurrentPageIndex > removedIndex || FCurrentPageIndex >= PageCount())
        SetCurrentPageIndex(std::max(0, FCurrentPageIndex - 1));
    else if (GetPage(FCurrentPageIndex) != FShownPage)
        SetCurrentPageIndex(FCurrentPageIndex);
    Repaint();
}

// An invalid index is ignored. The removal record is written first, while the page still has its
// shapes and its streams.
void TdtpDocument::DeletePage(int index)
{
    TdtpPage* page = GetPage(index);
    if (!page) return;
    RecordPageRemoved(*this, *page, index);
    RemovePageStreams(index);
    // The page's record brings its shapes back with it; records of each shape would only fail later.
    DisableUndo();
    try {
        page->ClearShapes();
    } catch (...) {
        EnableUndo();
        throw;
    }
    EnableUndo();
    // A page goes through the same destroy notification as a shape, clearing focus, hot or hint
    // pointers that equal it.
    DoShapeDestroy(page);
    ForgetPage(page);
    // Erasing the owning pointer destroys the page.
    FPages.erase(FPages.begin() + index);
    SetModified(true);
    for (int i = index; i < PageCount(); ++i) DoPageChanged(GetPage(i));
    ReselectCurrentPage(index);
}

// Hands the page to the caller without writing a removal record. It is loaded first, because after
// RemovePageStreams there is nothing left in the archive to load it from.
std::unique_ptr<TdtpPage> TdtpDocument::ExtractPage(int index)
{
    TdtpPage* page = GetPage(index);
    if (!page) return nullptr;
    page->EnsureLoaded();
    // The page leaves with its thumbnail: its stream goes with the others.
    page->ReadStoredThumbnail();
    RemovePageStreams(index);
    ForgetPage(page);
    std::unique_ptr<TdtpPage> extracted = std::move(FPages[static_cast<size_t>(index)]);
    FPages.erase(FPages.begin() + index);
    SetModified(true);
    for (int i = index; i < PageCount(); ++i) DoPageChanged(GetPage(i));
    ReselectCurrentPage(index);
    return extracted;
}

// A copy taken forward lands after the page at toIndex, and one taken backward lands before it.
// With 5 pages, 1→3 inserts at 4 and 3→1 inserts at 1. A negative toIndex becomes 0, and anything
// past the end appends.
void TdtpDocument::CopyPage(int fromIndex, int toIndex)
{
    TdtpPage* source = GetPage(fromIndex);
    if (!source) return;
    CheckRoomForPage();
    source->EnsureLoaded();
    std::unique_ptr<TdtpShape> clone = source->Clone();
    // Clone returns a shape, and a clone of a page is taken to be a page.
    std::unique_ptr<TdtpPage> page(static_cast<TdtpPage*>(clone.release()));
    toIndex = std::max(toIndex, 0);
    if (fromIndex <= toIndex) ++toIndex;
    toIndex = std::min(toIndex, PageCount());
    InsertPage(toIndex, std::move(page));
}

// toIndex is clamped against the count after extraction. With 5 pages, 0→4 clamps 4 to 4 of 4 and
// appends the page last.
void TdtpDocument::MovePage(int fromIndex, int toIndex)
{
    if (fromIndex == toIndex) return;
    // A move is no page added: its Undo must not take the page away.
    DisableUndo();
    try {
        std::unique_ptr<TdtpPage> page = ExtractPage(fromIndex);
        // If insertion throws, the page extracted here is destroyed with the unique_ptr.
        if (page) InsertPage(std::clamp(toIndex, 0, PageCount()), std::move(page));
    } catch (...) {
        EnableUndo();
        throw;
    }
    EnableUndo();
}

float TdtpDocument::PageWidth() const
{
    // Without a current page, width and height read 0 and the setters do nothing.
    return CurrentPage() ? CurrentPage()->PageWidth() : 0;
}
float TdtpDocument::PageHeight() const
{
    return CurrentPage() ? CurrentPage()->PageHeight() : 0;
}

void TdtpDocument::SetPageWidth(float value)
{
    if (CurrentPage()) CurrentPage()->SetPageWidth(value);
}

void TdtpDocument::SetPageHeight(float value)
{
    if (CurrentPage()) CurrentPage()->SetPageHeight(value);
}

// ---- Shapes of the current page ----

int TdtpDocument::ShapeCount() const
{
    return CurrentPage() ? CurrentPage()->ShapeCount() : 0;
}

TdtpShape* TdtpDocument::GetShape(int index) const
{
    return CurrentPage() ? CurrentPage()->GetShape(index) : nullptr;
}

// Without a current page, the result is -1 and the shape passed in is destroyed when the parameter
// goes out of scope.
int TdtpDocument::AddShape(std::unique_ptr<TdtpShape> shape)
{
    if (!CurrentPage()) return -1;
    const int index = CurrentPage()->AddShape(std::move(shape));
    DoShapeListChanged();
    return index;
}

void TdtpDocument::InsertShape(int index, std::unique_ptr<TdtpShape> shape)
{
    if (!CurrentPage()) return;
    CurrentPage()->InsertShape(index, std::move(shape));
    DoShapeListChanged();
}

// Goes through DeleteShape so that focus and the hot shape are cleared as well.
void TdtpDocument::RemoveShape(TdtpShape* shape)
{
    if (!CurrentPage()) return;
    DeleteShape(CurrentPage()->IndexOfShape(shape));
}

void TdtpDocument::ExchangeShapes(int index1, int index2)
{
    if (!CurrentPage()) return;
    CurrentPage()->ExchangeShapes(index1, index2);
    DoShapeListChanged();
}

std::unique_ptr<TdtpShape> TdtpDocument::ExtractShape(TdtpShape* shape)
{
    if (!CurrentPage()) return nullptr;
    std::unique_ptr<TdtpShape> extracted = CurrentPage()->ExtractShape(shape);
    DoShapeListChanged();
    return extracted;
}

// Focus is cleared through SetFocusedShape so that OnFocusShape fires. The hot pointer is dropped
// quietly.
void TdtpDocument::DeleteShape(int index)
{
    TdtpShape* shape = GetShape(index);
    if (!shape) return;
    if (shape == FFocusedShape) SetFocusedShape(nullptr);
    if (shape == FHotShape) FHotShape = nullptr;
    CurrentPage()->DeleteShape(index);
    DoShapeListChanged();
}

// Raises while a long operation is running.
void TdtpDocument::DeleteSelection()
{
    CheckNotWorking();
    // One group, so that one undo brings back everything one delete removed.
    BeginUndo();
    try {
        // Walking down keeps the indexes not yet visited valid as shapes are removed. Shapes that
        // refuse deletion stay on the page and stay selected.
        for (int i = ShapeCount() - 1; i >= 0; --i) {
            TdtpShape* shape = GetShape(i);
            if (shape && shape->Selected() && shape->AllowDelete()) DeleteShape(i);
        }
    } catch (...) {
        EndUndo();
        throw;
    }
    EndUndo();
}

// ---- Selection and focus ----

int TdtpDocument::SelectedCount() const
{
    int count = 0;
    for (int i = 0; i < ShapeCount(); ++i)
        if (GetShape(i)->Selected()) ++count;
    return count;
}

// The index-th selected shape in page order. For example, with shapes 0, 2 and 5 selected, index 1
// gives shape 2. A negative or too large index gives null.
TdtpShape* TdtpDocument::SelectedShape(int index) const
{
    for (int i = 0; i < ShapeCount(); ++i) {
        TdtpShape* shape = GetShape(i);
        if (shape->Selected() && index-- == 0) return shape;
    }
    return nullptr;
}

std::vector<TdtpShape*> TdtpDocument::SelectedShapes() const
{
    std::vector<TdtpShape*> shapes;
    for (int i = 0; i < ShapeCount(); ++i)
        if (GetShape(i)->Selected()) shapes.push_back(GetShape(i));
    return shapes;
}

void TdtpDocument::ClearSelection()
{
    // Whatever the shapes report while the lock is held waits for EndUpdate, so it fires once.
    BeginUpdate();
    for (int i = 0; i < ShapeCount(); ++i) GetShape(i)->SetSelected(false);
    EndUpdate();
}

void TdtpDocument::ToggleShapeSelection(TdtpShape* shape)
{
    if (!shape) return;
    shape->SetSelected(!shape->Selected());
    // Deselecting leaves the focus where it was.
    if (shape->Selected()) SetFocusedShape(shape);
}

// The stored pointer counts only while that shape is on the current page. A shape focused on
// another page, or extracted, reads as none.
TdtpShape* TdtpDocument::GetFocusedShape() const
{
    if (!FFocusedShape || !CurrentPage()) return nullptr;
    return CurrentPage()->IndexOfShape(FFocusedShape) >= 0 ? FFocusedShape : nullptr;
}

void TdtpDocument::SetFocusedShape(TdtpShape* shape)
{
    // Null is allowed. The event fires only on a change.
    if (shape == FFocusedShape) return;
    FFocusedShape = shape;
    DoFocusShape();
}

// ---- Clipboard ----

void TdtpDocument::Copy()
{
    CheckNotWorking();
    // With nothing selected, the clipboard and the internal buffer keep what they held.
    if (!HasSelection()) return;
    BeginUndo();
    try {
        const std::string text = GetSelectionXml();
        if (FUseClipboard)
            SetClipboardText(text);
        else
            FClipboardBuffer = text;
        // Recorded so that Paste can tell a paste onto the same page and offset it.
        FLastCopyPage = CurrentPage();
    } catch (...) {
        EndUndo();
        throw;
    }
    EndUndo();
}

// With no selection, Copy does nothing and DeleteSelection removes nothing, so nothing is lost.
void TdtpDocument::Cut()
{
    CheckNotWorking();
    BeginUndo();
    try {
        Copy();
        DeleteSelection();
    } catch (...) {
        EndUndo();
        throw;
    }
    EndUndo();
}

bool TdtpDocument::CanPaste() const
{
    // Only system clipboard text that starts as XML counts. Any non-empty internal buffer counts.
    if (FUseClipboard) return ClipboardText().starts_with("<?xml");
    return !FClipboardBuffer.empty();
}

void TdtpDocument::Paste()
{
    CheckNotWorking();
    BeginUndo();
    try {
        const int inserted = InsertSelectionXml(FUseClipboard ? ClipboardText() : FClipboardBuffer);
        // Repeated pastes on the page copied from cascade instead of piling up on one spot.
        if (inserted > 0 && CurrentPage() != nullptr && CurrentPage() == FLastCopyPage) {
            // InsertSelectionXml leaves exactly the new shapes selected. Each one moves by its
            // default size, so a shape of default size 20×10 at (30, 40) ends at (50, 50).
            for (TdtpShape* shape : SelectedShapes()) {
                const TFloatSize size = shape->GetDefaultSize();
                shape->MoveTo(shape->DocLeft() + size.cx, shape->DocTop() + size.cy);
            }
        }
        FLastCopyPage = CurrentPage();
        // Copying the shifted shapes makes them the next paste's source, so a third paste lands
        // one step further on.
        Copy();
    } catch (...) {
        EndUndo();
        throw;
    }
    EndUndo();
}

// The system clipboard belongs to the view host; without one nothing can be pasted from it.
std::string TdtpDocument::ClipboardText() const
{
    return Host() ? Host()->ClipboardText() : std::string();
}
void TdtpDocument::SetClipboardText(const std::string& text)
{
    if (Host()) Host()->SetClipboardText(text);
}

// ---- Update lock and events ----

void TdtpDocument::EndUpdate()
{
    // Each EndUpdate must match a BeginUpdate. Only the outermost one delivers what was held back.
    if (FUpdateCount <= 0) throw Exception("EndUpdate called more often than BeginUpdate");
    if (--FUpdateCount > 0) return;
    if (FRepaintAllDue || !FRepaintDue.IsEmpty()) {
        const bool all = FRepaintAllDue;
        const TRect rect = FRepaintDue;
        // Flags are cleared before handlers run, so a handler that takes and releases the lock
        // itself does not fire them again.
        FRepaintAllDue = false;
        FRepaintDue = {};
        if (HasWindow()) {
            if (all)
                Host()->InvalidateAll();
            else
                Host()->InvalidateRect(rect);
        }
    }
    if (FShapeChangedDue) {
        FShapeChangedDue = false;
        // Several shapes may have changed while the lock was held, so no single shape is named.
        if (OnShapeChanged) OnShapeChanged(this, nullptr);
    }
    if (FSelectionChangedDue) {
        FSelectionChangedDue = false;
        if (OnSelectionChanged) OnSelectionChanged(this);
    }
    if (FFocusChangedDue) {
        FFocusChangedDue = false;
        if (OnFocusShape) OnFocusShape(this, GetFocusedShape());
    }
}

void TdtpDocument::DoShapeChanged(TdtpShape* shape)
{
    // The document is marked modified at once, even when the event itself is deferred.
    SetModified(true);
    if (FUpdateCount > 0) {
        FShapeChangedDue = true;
        return;
    }
    if (OnShapeChanged) OnShapeChanged(this, shape);
}

void TdtpDocument::DoSelectionChanged()
{
    if (FUpdateCount > 0) {
        FSelectionChangedDue = true;
        return;
    }
    if (OnSelectionChanged) OnSelectionChanged(this);
}

void TdtpDocument::DoFocusShape()
{
    if (FUpdateCount > 0) {
        FFocusChangedDue = true;
        return;
    }
    if (OnFocusShape) OnFocusShape(this, FFocusedShape);
}

// Page, shape-list and document events are never deferred by the update lock.
void TdtpDocument::DoPageChanged(TdtpPage* page)
{
    if (OnPageChanged) OnPageChanged(this, page);
}

// Every non-owning shape pointer equal to the shape is cleared before the handler runs.
void TdtpDocument::DoShapeDestroy(TdtpShape* shape)
{
    if (shape == FFocusedShape) FFocusedShape = nullptr;
    if (shape == FEditedShape) FEditedShape = nullptr;
    if (shape == FHotShape) FHotShape = nullptr;
    if (shape == FHintShape) CancelHint();
    if (OnShapeDestroy) OnShapeDestroy(this, shape);
}

void TdtpDocument::DoShapeListChanged()
{
    if (OnShapeListChanged) OnShapeListChanged(this);
}

void TdtpDocument::DoDocumentChanged()
{
    if (OnDocumentChanged) OnDocumentChanged(this);
}

void TdtpDocument::DoLoadError(TdtpShape* shape, const std::string& error)
{
    if (OnLoadError) OnLoadError(this, shape, error);
}

void TdtpDocument::DoShapeLoadAdditionalInfo(TdtpShape* shape, pugi::xml_node node)
{
    if (OnShapeLoadAdditionalInfo) OnShapeLoadAdditionalInfo(this, shape, node);
}

void TdtpDocument::DoShapeSaveAdditionalInfo(TdtpShape* shape, pugi::xml_node node)
{
    if (OnShapeSaveAdditionalInfo) OnShapeSaveAdditionalInfo(this, shape, node);
}

// ---- Long operations ----

void TdtpDocument::CheckNotWorking() const
{
    if (IsWorking()) throw Exception("Threading error (working already)");
}

void TdtpDocument::BeginWorking()
{
    ++FWorkingCount;
}

void TdtpDocument::EndWorking()
{
    // Extra calls stop at zero. EndPrinting raises instead.
    if (FWorkingCount > 0) --FWorkingCount;
}

void TdtpDocument::EndPrinting()
{
    if (FPrintingCount <= 0) throw Exception("EndPrinting called more often than BeginPrinting");
    --FPrintingCount;
}

// ---- Properties ----

void TdtpDocument::SetModified(bool value)
{
    // The tick is stamped for false as well, so a save also moves ModifiedTick. Only clearing the
    // flag reaches down to the pages.
    FModifiedTick = TickCount();
    FModified = value;
    if (!value)
        for (const auto& page : FPages) page->SetModified(false);
}

// Only pages flagged as default pages follow the new size. Pages with their own size keep it.
void TdtpDocument::SetDefaultPageWidth(float value)
{
    if (value == FDefaultPageWidth) return;
    FDefaultPageWidth = value;
    for (const auto& page : FPages)
        if (page->GetIsDefaultPage()) page->SetPageWidth(value);
    DoDocumentChanged();
    Repaint();
}

void TdtpDocument::SetDefaultPageHeight(float value)
{
    if (value == FDefaultPageHeight) return;
    FDefaultPageHeight = value;
    for (const auto& page : FPages)
        if (page->GetIsDefaultPage()) page->SetPageHeight(value);
    DoDocumentChanged();
    Repaint();
}

namespace {

// Returns whether the field changed. With floating values a NaN never compares equal, so it always
// counts as a change.
template <class T>
bool Store(T& field, T value)
{
    if (field == value) return false;
    field = value;
    return true;
}

}  // namespace

void TdtpDocument::SetDefaultMarginLeft(float value)
{
    if (!Store(FDefaultMarginLeft, value)) return;
    DoDocumentChanged();
    Repaint();
}

void TdtpDocument::SetDefaultMarginTop(float value)
{
    if (!Store(FDefaultMarginTop, value)) return;
    DoDocumentChanged();
    Repaint();
}

void TdtpDocument::SetDefaultMarginRight(float value)
{
    if (!Store(FDefaultMarginRight, value)) return;
    DoDocumentChanged();
    Repaint();
}

void TdtpDocument::SetDefaultMarginBottom(float value)
{
    if (!Store(FDefaultMarginBottom, value)) return;
    DoDocumentChanged();
    Repaint();
}

void TdtpDocument::SetDefaultGridSize(float value)
{
    if (!Store(FDefaultGridSize, value)) return;
    DoDocumentChanged();
    Repaint();
}

void TdtpDocument::SetDefaultPageColor(TColor value)
{
    if (!Store(FDefaultPageColor, value)) return;
    DoDocumentChanged();
    Repaint();
}

void TdtpDocument::SetDefaultBackgroundTiled(bool value)
{
    if (!Store(FDefaultBackgroundTiled, value)) return;
    DoDocumentChanged();
    Repaint();
}

// Runs through the OnChange handler set in the constructor, whenever the default background
// resource changes.
void TdtpDocument::DefaultBackgroundChanged()
{
    DoDocumentChanged();
    for (const auto& page : FPages) page->DefaultBackgroundChanged();
    Repaint();
}

void TdtpDocument::SetShowMargins(bool value)
{
    if (!Store(FShowMargins, value)) return;
    DoDocumentChanged();
    Repaint();
}

void TdtpDocument::SetHelperMethod(TdtpHelperMethodType value)
{
    // The helper method and quality only repaint. Neither raises a document-changed event.
    if (Store(FHelperMethod, value)) Repaint();
}

void TdtpDocument::SetQuality(TStretchFilter value)
{
    if (Store(FQuality, value)) Repaint();
}

void TdtpDocument::SetMode(TdtpViewerModeType value)
{
    // Edit mode is refused while read-only. Any other call ends the mouse operation and clears the
    // selection, even when the mode stays the same.
    if (value == vmEdit && FReadOnly) return;
    SetEditState(kMouseIdle);
    ClearSelection();
    FMode = value;
}

void TdtpDocument::SetReadOnly(bool value)
{
    if (value == FReadOnly) return;
    FReadOnly = value;
    if (!value) return;
    SetEditState(kMouseIdle);
    ClearSelection();
    // Turning read-only off leaves the mode as it is.
    if (FMode == vmEdit) FMode = vmBrowse;
}

void TdtpDocument::SetRenderDpm(double value)
{
    if (!Store(FRenderDpm, value)) return;
    // Only the current page's caches are freed. Other pages keep caches rendered at the old
    // resolution.
    if (CurrentPage()) CurrentPage()->FreeRenderCaches();
}

void TdtpDocument::SetRenderAtScreenRes(bool value)
{
    FRenderAtScreenRes = value;
    // Turning this off keeps the render resolution it set.
    if (value) SetRenderDpm(FScreenDpm);
}

void TdtpDocument::SetThumbnailWidth(int value)
{
    if (!Store(FThumbnailWidth, value)) return;
    // Every page is marked changed so that the next save writes its thumbnail again at the new
    // size.
    for (const auto& page : FPages) page->SetModified(true);
}

void TdtpDocument::SetThumbnailHeight(int value)
{
    if (!Store(FThumbnailHeight, value)) return;
    for (const auto& page : FPages) page->SetModified(true);
}

void TdtpDocument::SetUseClipboard(bool value)
{
    FUseClipboard = value;
    // The internal buffer is dropped on switching to the system clipboard, so switching back later
    // starts with an empty buffer.
    if (value) FClipboardBuffer.clear();
}
