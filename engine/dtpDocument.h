#pragma once
// The document and its editor view in one object: it owns the pages of one drawing and the archive it is
// filed in, knows the current page, the selection and the focused shape, and reports every change through
// its events. Painting, zoom and scrolling, mouse and keys, undo lists, filing and printing build on the
// model kept here.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/RenderCacheBudget.h"
#include "engine/RsRuler.h"
#include "engine/VirtualScrollbox.h"
#include "engine/dtpCommand.h"
#include "engine/dtpShape.h"
#include "engine/resources/dtpResource.h"
#include "platform/Bitmap32.h"
#include "platform/Colors.h"

class TCanvas;
class TdtpFontManager;
class TdtpHandlePainter;
class TdtpBitmapResource;
class TdtpPage;
class TkxStorage;
class TStream;

enum TPrintQualityType : uint8_t { pqLow, pqMedium, pqHigh, pqDevice };
enum TdtpHandlePainterType : uint8_t { hpStippleHandle, hpW2K3Handle, hpCustomHandle };
enum TdtpHelperMethodType : uint8_t { hmNone, hmDots, hmGrid, hmPattern };
enum TdtpHZScrollingType : uint8_t { hzsNoScroll, hzsAlways, hzsWhenMouseDown };
enum TdtpViewerModeType : uint8_t { vmBrowse, vmEdit, vmTextSelect, vmZoom, vmSlideshow };
enum TMultiSelectMethodType : uint8_t { msmCtrl, msmSimple };
enum TdtpDocPerformanceType : uint8_t { dpMemoryOverSpeed, dpSpeedOverMemory };
enum TdtpViewStyleType : uint8_t { vsPrintLayout, vsNormal };
enum TdtpProgressType : uint8_t { ptLoad, ptSave, ptPrint, ptWizard };

// Page streams are named with four digits ("Page%.4d.xml"), so a document holds at most this many pages.
constexpr int kMaxPageCount = 9999;
// The undo list gives up its oldest user actions once it holds this many bytes (10 MB + 1).
constexpr size_t kUndoLimit = 10485761;
// Archive stream names of a page and its thumbnail; numbers are page index + 1.
std::string PageStreamName(int number);
std::string ThumbStreamName(int number);

constexpr double kDefaultDpm = 150.0 / 25.4;

class TdtpDocument : public TVirtScrollBox {
public:
    using TNotifyEvent = std::function<void(TdtpDocument* sender)>;
    using TShapeEvent = std::function<void(TdtpDocument* sender, TdtpShape* shape)>;
    using TPageEvent = std::function<void(TdtpDocument* sender, TdtpPage* page)>;
    using TShapeXmlEvent = std::function<void(TdtpDocument* sender, TdtpShape* shape, pugi::xml_node node)>;
    using TXmlEvent = std::function<void(TdtpDocument* sender, pugi::xml_node node)>;
    using TLoadErrorEvent =
        std::function<void(TdtpDocument* sender, TdtpShape* shape, const std::string& error)>;
    using TProgressEvent =
        std::function<void(TdtpDocument* sender, TdtpProgressType type, int count, int total, float percent)>;
    using TStringEvent = std::function<void(TdtpDocument* sender, std::string& name)>;
    using TMessageEvent = std::function<void(TdtpDocument* sender, const std::string& message)>;
    // Drawing on a page's bitmap through a canvas; rect is the page's pixel rectangle.
    using TPaintEvent = std::function<void(TdtpDocument* sender, TCanvas& canvas, const TRect& rect)>;

    TdtpDocument();
    virtual ~TdtpDocument();
    TdtpDocument(const TdtpDocument&) = delete;
    TdtpDocument& operator=(const TdtpDocument&) = delete;

    // ---- Life cycle ---------------------------------------------------------------------------------------
    void SetDefaults();
    void Clear();
    void NewDocument();

    // ---- Pages (0-based; archive stream numbers are index + 1) ------------------------------------------
    int PageCount() const { return static_cast<int>(FPages.size()); }
    void SetPageCount(int value);
    TdtpPage* GetPage(int index) const;
    int IndexOfPage(const TdtpPage* page) const;
    TdtpPage* CurrentPage() const { return GetPage(FCurrentPageIndex); }
    void SetCurrentPage(TdtpPage* page) { SetCurrentPageIndex(IndexOfPage(page)); }
    int CurrentPageIndex() const { return FCurrentPageIndex; }
    void SetCurrentPageIndex(int index);
    int AddPage(std::unique_ptr<TdtpPage> page = nullptr);
    void InsertPage(int index, std::unique_ptr<TdtpPage> page = nullptr);
    void DeletePage(int index);
    std::unique_ptr<TdtpPage> ExtractPage(int index);
    void CopyPage(int fromIndex, int toIndex);
    void MovePage(int fromIndex, int toIndex);
    float PageWidth() const;
    float PageHeight() const;
    void SetPageWidth(float value);
    void SetPageHeight(float value);
    // Reads a page that exists only as a stub from the archive.
    virtual void LoadPage(int index);

    // ---- Project files ---------------------------------------------------------------------------------
    // A project or template is an archive: "Index.xml" with the settings, one XML stream per page, a
    // thumbnail per page and the embedded fonts. Pages stay stubs until they are shown; saving rewrites
    // only the pages that changed. Modified and the undo lists are cleared only once the file is written.
    void LoadFromFile(const std::string& fileName);
    void LoadFromStream(TStream& stream);
    void SaveToFile(const std::string& fileName);
    void SaveToStream(TStream& stream);
    void LoadFromArchive();
    void SaveToArchive();
    void ReadSettings(pugi::xml_node node);
    void WriteSettings(pugi::xml_node node) const;

    // ---- Shapes of the current page -----------------------------------------------------------------------
    int ShapeCount() const;
    TdtpShape* GetShape(int index) const;
    int AddShape(std::unique_ptr<TdtpShape> shape);
    void InsertShape(int index, std::unique_ptr<TdtpShape> shape);
    void RemoveShape(TdtpShape* shape);
    void ExchangeShapes(int index1, int index2);
    std::unique_ptr<TdtpShape> ExtractShape(TdtpShape* shape);
    void DeleteShape(int index);
    void DeleteSelection();

    // ---- Selection and focus ------------------------------------------------------------------------------
    int SelectedCount() const;
    TdtpShape* SelectedShape(int index) const;
    bool HasSelection() const { return SelectedCount() > 0; }
    void ClearSelection();
    void ToggleShapeSelection(TdtpShape* shape);
    TdtpShape* GetFocusedShape() const;
    void SetFocusedShape(TdtpShape* shape);

    // ---- Arranging ---------------------------------------------------------------------------------------
    void AlignLeft();
    void AlignRight();
    void AlignTop();
    void AlignBottom();
    void AlignVerticalCenters();
    void AlignHorizontalCenters();
    void SpaceHorizontally();
    void SpaceVertically();
    void BringToFront();
    void SendToBack();
    void BringForward();
    void SendBackward();
    void GroupSelection();
    void UngroupSelection();

    // ---- Clipboard ----------------------------------------------------------------------------------------
    // What one paste takes: clipboard text of at most kMaxPasteBytes holding at most kMaxPastedShapes shapes.
    // More is refused whole with kPasteTooLargeText, before anything is parsed or added.
    static constexpr size_t kMaxPasteBytes = size_t{16} << 20;
    static constexpr int kMaxPastedShapes = 2000;
    static constexpr const char* kPasteTooLargeText =
        "The clipboard holds more than one paste can take (16 MB of shapes, 2000 shapes); nothing was pasted.";
    void Copy();
    void Cut();
    bool CanPaste() const;
    void Paste();
    // The selection as clipboard XML, and the insertion of such XML selecting exactly the new shapes;
    // both belong to filing. Returns the number of shapes inserted; raises kPasteTooLargeText for more than
    // a paste takes.
    virtual std::string GetSelectionXml() const;
    virtual int InsertSelectionXml(const std::string& xml);
    // A picture file dropped at a client point: into the picture shape found there (its image replaced as one
    // undo group), else as a new picture frame whose top-left is the point, added to the current page.
    // Returns the shape it added; none when the picture went into a shape already there or there is no page.
    // A picture in passOver does not take the file, so that the files of one drop land beside each other.
    // Raises "No picture could be read from <file>" for a file that holds none, leaving the page as it was.
    TdtpShape* DropImageFile(const std::string& fileName, TPoint clientPoint,
                             const std::vector<const TdtpShape*>& passOver = {});
    // The system clipboard as text; the view host provides it.
    virtual std::string ClipboardText() const;
    virtual void SetClipboardText(const std::string& text);

    // ---- Update lock and events ---------------------------------------------------------------------------
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    void DoShapeChanged(TdtpShape* shape);
    void DoSelectionChanged();
    void DoFocusShape();
    void DoPageChanged(TdtpPage* page);
    void DoShapeDestroy(TdtpShape* shape);
    void DoShapeListChanged();
    void DoDocumentChanged();
    void DoLoadError(TdtpShape* shape, const std::string& error);
    void DoShapeLoadAdditionalInfo(TdtpShape* shape, pugi::xml_node node);
    void DoShapeSaveAdditionalInfo(TdtpShape* shape, pugi::xml_node node);

    // ---- Undo and redo ---------------------------------------------------------------------------------
    // Commands added between BeginUndo and the matching EndUndo form one group that one Undo takes back.
    void BeginUndo();
    void EndUndo();
    void EnableUndo();
    void DisableUndo();
    // On, and not suspended.
    bool UndoEnabled() const { return FUndoEnabled && FUndoSuspended == 0; }
    bool UndoRecording() const { return UndoEnabled(); }
    void SetUndoEnabled(bool value);
    bool IsUndoing() const { return FUndoing; }
    bool IsRedoing() const { return FRedoing; }
    // While an undo run applies its commands, the shapes' own records of what they change go to the redo
    // list; a suspension inside the run (rebuilding a removed shape) silences that too.
    bool RecordsRedo() const { return FUndoing && FUndoSuspended == FUndoRunSuspension; }
    int UndoCount() const { return static_cast<int>(FUndoList.size()); }
    int RedoCount() const { return static_cast<int>(FRedoList.size()); }
    // Bytes held by the undo list, as counted against kUndoLimit.
    size_t UndoSize() const { return FUndoSize; }
    // The size cap dropped the oldest groups since the list was last cleared: undoing all of it no longer
    // reaches the state of that clear (a save, an open).
    bool UndoTrimmed() const { return FUndoTrimmed; }
    TdtpCommand* GetUndoCommand(int index) const;
    TdtpCommand* GetRedoCommand(int index) const;
    void AddUndoCommand(std::unique_ptr<TdtpCommand> command);
    void AddRedoCommand(std::unique_ptr<TdtpCommand> command);
    void Undo();
    void Redo();
    void ClearUndo();
    // Forgets the newest undo records down to the first count, without playing them back: what they changed
    // was put back another way (a preview taken back as a whole). The redo list stays as it is.
    void DropUndoAbove(int count);
    // Offers the command to the shapes of the current page, then to every page; false when none takes it.
    bool ApplyUndoCommand(const TdtpCommand& command);
    // Tells the user something went wrong; the view host shows it.
    virtual void ShowMessage(const std::string& text);
    // A picture file of the document that could not be read (any thread): the shape draws nothing, and
    // TellBrokenFiles tells the user once per file, on the thread that shows messages.
    void NoteBrokenFile(const std::string& fileName, const std::string& reason);
    // Something of the open file that cannot be shown (a missing or unreadable page, a text too large to
    // draw): told once for each kind of loss while the file stays open, with TellBrokenFiles.
    void NoteLeftOut(const std::string& kind, const std::string& message);
    // Shows what was noted since the last call in one message, a paragraph for each.
    void TellBrokenFiles();

    // ---- Long operations ---------------------------------------------------------------------------------
    void BeginWorking();
    void EndWorking();
    bool IsWorking() const { return FWorkingCount > 0; }
    void BeginPrinting() { ++FPrintingCount; }
    void EndPrinting();
    bool IsPrinting() const { return FPrintingCount > 0; }
    bool IsLoading() const { return FIsLoading; }

    // ---- Identity, archive and view requests --------------------------------------------------------------
    int NewShapeId() { return ++FShapeIdCounter; }
    TkxStorage* Archive() const { return FArchive; }
    // Archive access the shapes need; without an archive nothing is stored and nothing is found.
    bool ReadArchiveStream(const std::string& name, std::vector<uint8_t>& bytes) const;
    void WriteArchiveStream(const std::string& name, const std::vector<uint8_t>& bytes);
    void DeleteArchiveStream(const std::string& name);
    // The thumbnail stored for page `number` (from 1), or none when it is missing or does not decode.
    std::unique_ptr<TBitmap32> ReadStoredThumbnail(int number) const;
    virtual void Repaint();
    virtual void InvalidateShape(TdtpShape* shape);
    virtual void UpdateViewArea();
    virtual void ZoomToWidth();
    // A shape is edited in place while the mouse state is the editing state and it is the edited shape.
    bool IsEditing(const TdtpShape* shape) const
    {
        return shape != nullptr && FMouseState == kMouseEditing && shape == FEditedShape;
    }
    TdtpShape* EditedShape() const { return FEditedShape; }
    void BeginShapeEdit(TdtpShape* shape);
    void EndShapeEdit(bool accept = true);

    // ---- View coordinates and hit testing ---------------------------------------------------------------
    // Root millimetres to client pixels of the view and back, through the window origin and ScreenDpm.
    TFloatPoint DocToClient(TFloatPoint p) const;
    TFloatPoint ClientToDoc(TFloatPoint p) const;
    // The pixel offsets around the mouse that shape hit tests try, nearest first; (0, 0) out of range.
    static constexpr int kHitOffsetCount = 21;
    TPoint GetHitOffset(int index) const;
    // The handle painter a shape gets by HandlePainter; none (a custom choice without OnCreateHandlePainter)
    // leaves the shape the plain painter.
    virtual std::unique_ptr<TdtpHandlePainter> CreateHandlePainter(TdtpShape* shape);

    // ---- Zoom, scrolling and painting of the view ------------------------------------------------------
    // The page width fills the client; the whole page fits the client; one step of 1.1 in or out; a factor
    // about the client centre (about the top-left while the view is at the top-left). The zoom stays within
    // kMinZoomPercent..kMaxZoomPercent.
    void FitToWidth();
    void ZoomToPage();
    void ZoomIn();
    void ZoomOut();
    void ScaleView(double factor);
    static constexpr float kMinZoomPercent = 1;
    static constexpr float kMaxZoomPercent = 6400;
    // Renders the current page under deviceRect (device pixels of the client) into dest, which has
    // deviceRect's size; with no current page the rectangle is the control colour.
    void PaintPage(TBitmap32& dest, const TRect& deviceRect, double pixelRatio);
    void Paint(TBitmap32& dest, const TRect& deviceRect, double pixelRatio) override;
    // Overlays drawn over the page pixels (selection handles, drag outlines), in device pixels of dest whose
    // top-left is the client's device pixel origin.
    virtual void PaintOverlays(TBitmap32& dest, const TPoint& origin, double pixelRatio);
    // The client rectangle the overlays of the current mouse operation cover (outlines, rubber band, frame).
    TRect OperationOverlayRect();
    void Resize() override;
    void UpdateRulers();
    // The 50 ms tick of the view: thumbnails, OnAnimate, shape animation. The host's timer runs it.
    void AnimationTick();
    static constexpr int kAnimationInterval = 50;
    void ScheduleShapeHint(TPoint clientPoint, TdtpShape* shape, int delay);
    void CancelHint();
    void ShowShapeHint();
    // The shape whose hint is pending or shown.
    TdtpShape* HintShape() const { return FHintShape; }

    // ---- Input from the view's window (the interaction rules handle them) ------------------------------
    // Points are client pixels; shift holds the buttons down and the modifier keys (Alt included).
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void DblClick(TShiftState shift, int x, int y);
    // deltaY in eighths of a degree as wheels report it (120 a notch).
    virtual void MouseWheel(TShiftState shift, int deltaX, int deltaY, int x, int y);
    virtual void MouseLeave();
    virtual void KeyDown(int key, TShiftState shift);
    virtual void KeyUp(int key, TShiftState shift);
    // A typed character (UTF-32). Ctrl+C, Ctrl+V and Ctrl+X arrive as KeyDown of 'C', 'V', 'X' with ssCtrl.
    virtual void KeyPress(char32_t key);
    virtual void FocusChanged(bool focused) {}
    // False while a mouse operation (a drag, a rubber band, an insert frame) is under way.
    virtual bool MouseIdle() const { return FMouseState == kMouseIdle || FMouseState == kMouseEditing; }

    // ---- Interaction state
    // --------------------------------------------------------------------------------- Mouse states; hit
    // kinds are those of the shapes' hit tests (kHitNone, kHitBody...).
    static constexpr uint8_t kMouseIdle = 0;
    static constexpr uint8_t kMouseDragging = 1;
    static constexpr uint8_t kMouseRubberBand = 2;
    static constexpr uint8_t kMouseInsertWait = 3;
    static constexpr uint8_t kMouseInsertFrame = 4;
    static constexpr uint8_t kMouseEditing = 5;
    uint8_t MouseState() const { return FMouseState; }
    // Ends the current operation without applying it, then enters state. A pending insert is cancelled.
    void SetEditState(uint8_t state);
    uint8_t HitKind() const { return FHitKind; }
    TdtpShape* HotShape() const { return FHotShape; }
    TFloatPoint DragStart() const { return FDragStart; }
    TFloatPoint DragDelta() const { return FDragDelta; }
    bool OutlinesShown() const { return FOutlinesShown; }
    // Handles of the selected shapes from the top down, then the bodies of selectable shapes.
    void HitTest(TPoint clientPoint, uint8_t& kind, TdtpShape*& shape);
    bool FindShapeAt(TPoint clientPoint, TdtpShape*& shape);
    TFloatPoint SnapDocPoint(TFloatPoint point, bool snap) const;
    // The cursor for a handle of a shape, turned with the shape's angle.
    int GetHandleCursor(const TdtpShape* shape, int kind) const;
    // The document takes the shape; the next click places it (by click) or starts its frame (by frame).
    void InsertShapeByClick(std::unique_ptr<TdtpShape> shape);
    void InsertShapeByFrame(std::unique_ptr<TdtpShape> shape);
    TdtpShape* InsertShape() const { return FInsertShape.get(); }
    void EndInsert(bool apply);
    void PlaceInsertShape();
    void BeginDrag(TFloatPoint point);
    void EndDrag(bool apply);
    // The insert frame in client pixels, kept to the shape's proportions when its aspect is locked.
    TRect InsertFrameRect() const;
    TRect RubberBandRect() const;
    // One hot-zone step at the mouse point; returns the pixels scrolled.
    TPoint HotzoneStep(TPoint clientPoint);
    // The scroll amount of a hot-zone step: f per axis from the zones, the ramp time and dt in ms.
    static TPoint HotzoneAmount(TPoint p, int width, int height, double rampMs, int dtMs);
    static constexpr int kHotzoneInterval = 50;
    void SetHotzoneScrolling(TdtpHZScrollingType value);
    // The private MIME type of shapes dragged out of the view.
    static constexpr const char* kShapesMimeType = "application/x-sigilcraft-shapes";
    // Shapes dragged over the view: whether it takes them, and their drop; the view calls these.
    bool DragOver(TShiftState shift);
    void DragDrop(TShiftState shift, const std::string& data);
    // The cursor a drag over the view shows: kDragCursorCopy or kDragCursorMove.
    static constexpr int kDragCursorCopy = 101;
    static constexpr int kDragCursorMove = 102;
    int DragCursor() const { return FDragCursor; }
    void SetDragCursor(int cursor) { FDragCursor = cursor; }

    // ---- Properties ---------------------------------------------------------------------------------------
    bool Modified() const { return FModified; }
    void SetModified(bool value);
    int64_t ModifiedTick() const { return FModifiedTick; }

    float DefaultPageWidth() const { return FDefaultPageWidth; }
    float DefaultPageHeight() const { return FDefaultPageHeight; }
    void SetDefaultPageWidth(float value);
    void SetDefaultPageHeight(float value);
    float DefaultMarginLeft() const { return FDefaultMarginLeft; }
    float DefaultMarginTop() const { return FDefaultMarginTop; }
    float DefaultMarginRight() const { return FDefaultMarginRight; }
    float DefaultMarginBottom() const { return FDefaultMarginBottom; }
    void SetDefaultMarginLeft(float value);
    void SetDefaultMarginTop(float value);
    void SetDefaultMarginRight(float value);
    void SetDefaultMarginBottom(float value);
    float DefaultGridSize() const { return FDefaultGridSize; }
    void SetDefaultGridSize(float value);
    TColor DefaultGridColor() const { return FDefaultGridColor; }
    void SetDefaultGridColor(TColor value) { FDefaultGridColor = value; }
    TColor DefaultPageColor() const { return FDefaultPageColor; }
    void SetDefaultPageColor(TColor value);
    bool DefaultBackgroundTiled() const { return FDefaultBackgroundTiled; }
    void SetDefaultBackgroundTiled(bool value);
    // The background picture of every default page.
    TdtpBitmapResource& DefaultBackground() const { return *FDefaultBackground; }
    bool ShowMargins() const { return FShowMargins; }
    void SetShowMargins(bool value);

    bool AllowKeyInput() const { return FAllowKeyInput; }
    void SetAllowKeyInput(bool value) { FAllowKeyInput = value; }
    bool ArchiveDirect() const { return FArchiveDirect; }
    void SetArchiveDirect(bool value) { FArchiveDirect = value; }
    bool AutoPageUpdate() const { return FAutoPageUpdate; }
    void SetAutoPageUpdate(bool value) { FAutoPageUpdate = value; }
    bool AutoWidth() const { return FAutoWidth; }
    void SetAutoWidth(bool value) { FAutoWidth = value; }
    TDeviceType Device() const { return FDevice; }
    void SetDevice(TDeviceType value) { FDevice = value; }
    bool FontEmbedding() const { return FFontEmbedding; }
    void SetFontEmbedding(bool value) { FFontEmbedding = value; }
    // The fonts and glyph outlines the document's polygon texts share; stored as "Fonts.dat".
    TdtpFontManager& FontManager() { return *FFontManager; }
    // The one budget that all render caches of the document's shapes share.
    const std::shared_ptr<TdtpCacheBudget>& CacheBudget() const { return FCacheBudget; }
    int PageUpdateInterval() const { return FPageUpdateInterval; }
    void SetPageUpdateInterval(int value) { FPageUpdateInterval = value; }
    TPrintQualityType PrintQuality() const { return FPrintQuality; }
    void SetPrintQuality(TPrintQualityType value) { FPrintQuality = value; }
    TColor HandleEdgeColor() const { return FHandleEdgeColor; }
    void SetHandleEdgeColor(TColor value) { FHandleEdgeColor = value; }
    TColor HandleColor() const { return FHandleColor; }
    void SetHandleColor(TColor value) { FHandleColor = value; }
    TdtpHandlePainterType HandlePainter() const { return FHandlePainter; }
    void SetHandlePainter(TdtpHandlePainterType value) { FHandlePainter = value; }
    TdtpHelperMethodType HelperMethod() const { return FHelperMethod; }
    void SetHelperMethod(TdtpHelperMethodType value);
    int HintHidePause() const { return FHintHidePause; }
    int HintPause() const { return FHintPause; }
    int HintShortPause() const { return FHintShortPause; }
    void SetHintHidePause(int value) { FHintHidePause = value; }
    void SetHintPause(int value) { FHintPause = value; }
    void SetHintShortPause(int value) { FHintShortPause = value; }
    float HitSensivity() const { return FHitSensivity; }
    void SetHitSensivity(float value) { FHitSensivity = value; }
    TdtpHZScrollingType HotzoneScrolling() const { return FHotzoneScrolling; }
    TdtpViewerModeType Mode() const { return FMode; }
    void SetMode(TdtpViewerModeType value);
    TMultiSelectMethodType MultiSelectMethod() const { return FMultiSelectMethod; }
    void SetMultiSelectMethod(TMultiSelectMethodType value) { FMultiSelectMethod = value; }
    bool OptimizedPrinting() const { return FOptimizedPrinting; }
    void SetOptimizedPrinting(bool value) { FOptimizedPrinting = value; }
    TdtpDocPerformanceType Performance() const { return FPerformance; }
    void SetPerformance(TdtpDocPerformanceType value) { FPerformance = value; }
    TStretchFilter Quality() const { return FQuality; }
    void SetQuality(TStretchFilter value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    bool RenderAtScreenRes() const { return FRenderAtScreenRes; }
    void SetRenderAtScreenRes(bool value);
    float RenderDPI() const { return static_cast<float>(FRenderDpm * 25.4); }
    void SetRenderDPI(float value) { SetRenderDpm(value / 25.4); }
    double RenderDpm() const { return FRenderDpm; }
    void SetRenderDpm(double value);
    double ScreenDpm() const { return FScreenDpm; }
    void SetScreenDpm(double value);
    TRulerUnit RulerUnits() const { return FRulerUnits; }
    void SetRulerUnits(TRulerUnit value);
    bool SnapToGrid() const { return FSnapToGrid; }
    void SetSnapToGrid(bool value) { FSnapToGrid = value; }
    float StepAngle() const { return FStepAngle; }
    void SetStepAngle(float value) { FStepAngle = value; }
    bool StoreThumbnails() const { return FStoreThumbnails; }
    void SetStoreThumbnails(bool value) { FStoreThumbnails = value; }
    int ThumbnailWidth() const { return FThumbnailWidth; }
    int ThumbnailHeight() const { return FThumbnailHeight; }
    void SetThumbnailWidth(int value);
    void SetThumbnailHeight(int value);
    bool UndoPastSave() const { return FUndoPastSave; }
    void SetUndoPastSave(bool value) { FUndoPastSave = value; }
    bool UseClipboard() const { return FUseClipboard; }
    void SetUseClipboard(bool value);
    TdtpViewStyleType ViewStyle() const { return FViewStyle; }
    void SetViewStyle(TdtpViewStyleType value);
    float ZoomPercent() const { return FZoomPercent; }
    void SetZoomPercent(float value);
    float WindowLeft() const { return FWindowLeft; }
    float WindowTop() const { return FWindowTop; }
    void SetWindowLeft(float value) { FWindowLeft = value; }
    void SetWindowTop(float value) { FWindowTop = value; }

    // ---- Events -------------------------------------------------------------------------------------------
    TNotifyEvent OnAnimate;
    TMessageEvent OnDebugMessage;
    TMessageEvent OnShowMessage;
    TNotifyEvent OnDocumentChanged;
    TShapeEvent OnFocusShape;
    TLoadErrorEvent OnLoadError;
    TStringEvent OnLocateFilename;
    TPageEvent OnPageChanged;
    // A page has been read from the archive; it fires while the document is still loading, so what the
    // handler completes on the page's shapes does not count as a change.
    TPageEvent OnPageLoaded;
    TPaintEvent OnPaintBackground;
    TPaintEvent OnPaintForeground;
    TProgressEvent OnProgress;
    TNotifyEvent OnSelectionChanged;
    TShapeEvent OnShapeChanged;
    TShapeEvent OnShapeDestroy;
    TShapeEvent OnShapeEditClosed;
    TShapeEvent OnShapeInsertClosed;
    TShapeXmlEvent OnShapeLoadAdditionalInfo;
    TShapeXmlEvent OnShapeSaveAdditionalInfo;
    TNotifyEvent OnShapeListChanged;
    TXmlEvent OnLoadAdditionalInfo;
    TXmlEvent OnSaveAdditionalInfo;
    TNotifyEvent OnUpdateScrollPosition;
    // Control events the main window binds: buttons, moves, a click (press and release without a drag), a
    // double click and the wheel. shift holds the button's flag plus Shift and Ctrl.
    using TMouseEvent =
        std::function<void(TdtpDocument* sender, TMouseButton button, TShiftState shift, int x, int y)>;
    using TMouseMoveEvent = std::function<void(TdtpDocument* sender, TShiftState shift, int x, int y)>;
    using TMouseWheelEvent = std::function<void(TdtpDocument* sender, TShiftState shift, int deltaX,
                                                int deltaY, int x, int y, bool& handled)>;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseWheelEvent OnMouseWheel;
    // A key pressed or let go on the view while no shape is edited in place; a handler that sets key to 0
    // keeps the document's own handling of that key from running.
    using TKeyEvent = std::function<void(TdtpDocument* sender, int& key, TShiftState shift)>;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    // The selection is about to leave the view as a drag of kShapesMimeType.
    TNotifyEvent OnStartDrag;
    // Shapes dragged over the view and dropped on it; data is the drag's XML. A handler that accepts the
    // drag may set the drag cursor.
    using TDragOverEvent = std::function<void(TdtpDocument* sender, TShiftState shift, bool& accept)>;
    using TDragDropEvent =
        std::function<void(TdtpDocument* sender, TShiftState shift, const std::string& data)>;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    // The handle painter of hpCustomHandle.
    std::function<void(TdtpDocument* sender, TdtpShape* shape, std::unique_ptr<TdtpHandlePainter>& painter)>
        OnCreateHandlePainter;

protected:
    void ScrollPositionChanged() override;
    // The view's timer and hint timer run on the host; they start when a host is set.
    void HostLeaving() override;
    void HostChanged() override;
    // The "Fonts.dat" stream: the font manager's fonts and glyph outlines. A stream that does not read
    // leaves the manager as it was and raises.
    virtual void ReadEmbeddedFonts(TStream& stream);
    virtual void WriteEmbeddedFonts(TStream& stream);
    void DoProgress(TdtpProgressType type, int count, int total, float percent);

    bool FIsLoading = false;

private:
    std::mutex FBrokenFilesLock;
    std::vector<std::string> FBrokenFilesTold;    // each named once per session
    std::vector<std::string> FBrokenFilesToTell;  // messages not yet shown
    std::vector<std::string> FLeftOutTold;        // kinds of loss told for the open file

    // Raises when one more page would pass kMaxPageCount.
    void CheckRoomForPage() const;
    void FinishSave();
    void UpdateThumbnails();
    void StopViewTimers();
    void ZoomToPageOnce();
    // Writes the page's thumbnail stream (or drops it when the page has none) and returns the bytes written.
    std::vector<uint8_t> SaveStoredThumbnail(TdtpPage& page, int number);
    void WriteStoredThumbnail(int number, const std::vector<uint8_t>& bytes);
    void CheckNotWorking() const;
    void MarkGrouped(TdtpCommand& command);
    void TrimUndoList();
    void RunUndoList(std::deque<std::unique_ptr<TdtpCommand>>& list, bool& runFlag);
    void CreateArchive();
    void FreeArchive();
    void ClearArchive();
    // Renames the page streams in the archive when pages are inserted or removed, so that stream numbers
    // stay index + 1. Runs under the resource lock.
    void ShiftPageStreamsUp(int firstIndex);
    void RemovePageStreams(int index);
    void ReselectCurrentPage(int removedIndex);
    void ForgetPage(TdtpPage* page);
    std::vector<TdtpShape*> SelectedShapes() const;
    void ReorderShapes(const std::vector<TdtpShape*>& order);

    std::vector<std::unique_ptr<TdtpPage>> FPages;
    int FCurrentPageIndex = -1;
    TdtpPage* FShownPage = nullptr;  // the page the view shows; compared, never dereferenced after removal
    TkxStorage* FArchive = nullptr;

    TdtpShape* FFocusedShape = nullptr;
    TdtpShape* FEditedShape = nullptr;
    TdtpShape* FHotShape = nullptr;

    // Mouse operation state.
    void DrawOverlayChange();
    void EndRubberBand(bool select);
    void PlaceShape(TdtpShape& shape, const TRect& frame);
    void CopyDrag();
    void UpdateHotzoneTimer();
    TFloatPoint ClientDocPoint(int x, int y) const;
    uint8_t FMouseState = kMouseIdle;
    uint8_t FHitKind = 0;
    std::unique_ptr<TdtpShape> FInsertShape;
    bool FInsertByFrame = false;
    TFloatPoint FDragStart;
    TFloatPoint FDragDelta;
    bool FDragAlt = false;
    bool FOutlinesShown = false;
    bool FDoubleClick = false;
    bool FPressMoved = false;
    TShiftState FLastShift = 0;
    TRect FShownOverlay;  // client area of the outlines, band or frame on screen
    bool FHotzoneActive = false;
    int64_t FHotzoneTick = 0;
    double FHotzoneRamp = 0;
    TPoint FHotzoneLast;
    int FHotzoneTimer = 0;

    int FUpdateCount = 0;
    int FUndoGroupDepth = 0;
    int FUndoSuspended = 0;
    int FPrintingCount = 0;
    int FWorkingCount = 0;
    bool FUndoing = false;
    bool FRedoing = false;
    bool FUndoGroupHasFirst = false;
    // The open group lost its first commands to the size limit; the rest of it is dropped as well.
    bool FUndoGroupTrimmed = false;
    int FUndoRunSuspension = 0;
    std::deque<std::unique_ptr<TdtpCommand>> FUndoList;
    std::deque<std::unique_ptr<TdtpCommand>> FRedoList;
    size_t FUndoSize = 0;
    bool FUndoTrimmed = false;
    bool FShapeChangedDue = false;
    // What the view has to repaint once the update lock opens: the whole view, or the union of shape boxes.
    bool FRepaintAllDue = false;
    TRect FRepaintDue;
    bool FSelectionChangedDue = false;
    bool FFocusChangedDue = false;
    int FShapeIdCounter = 0;
    std::string FClipboardBuffer;
    TdtpPage* FLastCopyPage = nullptr;
    int64_t FModifiedTick = 0;
    std::unique_ptr<TdtpFontManager> FFontManager;
    std::shared_ptr<TdtpCacheBudget> FCacheBudget = std::make_shared<TdtpCacheBudget>();
    TResourcePtr<TdtpBitmapResource> FDefaultBackground;
    void DefaultBackgroundChanged();

    bool FModified = false;
    bool FAllowKeyInput = true;
    int FDragCursor = kDragCursorMove;
    bool FArchiveDirect = false;
    bool FAutoPageUpdate = false;
    bool FAutoWidth = true;
    bool FDefaultBackgroundTiled = false;
    TColor FDefaultGridColor = MakeTColor(0xFFFFC0);
    float FDefaultGridSize = 5.0f;
    float FDefaultMarginLeft = 10.0f;
    float FDefaultMarginTop = 10.0f;
    float FDefaultMarginRight = 10.0f;
    float FDefaultMarginBottom = 10.0f;
    TColor FDefaultPageColor = MakeTColor(0xFFFFFF);
    float FDefaultPageHeight = 297.0f;
    float FDefaultPageWidth = 210.0f;
    TDeviceType FDevice = dtScreen;
    bool FFontEmbedding = true;
    int FPageUpdateInterval = 2000;
    TPrintQualityType FPrintQuality = pqLow;
    TColor FHandleEdgeColor = MakeTColor(0);
    TColor FHandleColor = MakeTColor(0xFFFFFF);
    TdtpHandlePainterType FHandlePainter = hpW2K3Handle;
    TdtpHelperMethodType FHelperMethod = hmNone;
    int FHintHidePause = 2500;
    int FHintPause = 500;
    int FHintShortPause = 50;
    float FHitSensivity = 1.0f;
    TdtpHZScrollingType FHotzoneScrolling = hzsNoScroll;
    TdtpViewerModeType FMode = vmEdit;
    TMultiSelectMethodType FMultiSelectMethod = msmSimple;
    bool FOptimizedPrinting = false;
    TdtpDocPerformanceType FPerformance = dpMemoryOverSpeed;
    TStretchFilter FQuality = TStretchFilter::sfLinear;
    bool FReadOnly = false;
    bool FRenderAtScreenRes = false;
    double FRenderDpm = kDefaultDpm;
    double FScreenDpm = kDefaultDpm;
    TRulerUnit FRulerUnits = ruMilli;
    bool FShowMargins = true;
    bool FSnapToGrid = false;
    float FStepAngle = 0;
    bool FStoreThumbnails = true;
    int FThumbnailHeight = 60;
    int FThumbnailWidth = 80;
    bool FUndoEnabled = true;
    bool FUndoPastSave = false;
    bool FUseClipboard = true;
    TdtpViewStyleType FViewStyle = vsPrintLayout;
    float FZoomPercent = 100.0f;
    float FWindowLeft = 0;
    float FWindowTop = 0;

    // View state: the last client width a resize saw, the guards of the view area and the tick, the hint.
    int FLastClientWidth = -1;
    bool FUpdatingViewArea = false;
    bool FInTick = false;
    int FAnimationTimer = 0;
    int64_t FRestClock = 0;
    int64_t FSeenModifiedTick = 0;
    TdtpShape* FHintShape = nullptr;
    TPoint FHintPoint;
    int FHintTimer = 0;
    bool FHintShown = false;
};

// One undo group from construction to destruction, closed on every way out.
class TdtpUndoGroup {
public:
    explicit TdtpUndoGroup(TdtpDocument& document) : FDocument(document) { FDocument.BeginUndo(); }
    ~TdtpUndoGroup() { FDocument.EndUndo(); }
    TdtpUndoGroup(const TdtpUndoGroup&) = delete;
    TdtpUndoGroup& operator=(const TdtpUndoGroup&) = delete;

private:
    TdtpDocument& FDocument;
};

// Nothing is recorded for undo from construction to destruction.
class TdtpUndoSuspension {
public:
    explicit TdtpUndoSuspension(TdtpDocument& document) : FDocument(document) { FDocument.DisableUndo(); }
    ~TdtpUndoSuspension() { FDocument.EnableUndo(); }
    TdtpUndoSuspension(const TdtpUndoSuspension&) = delete;
    TdtpUndoSuspension& operator=(const TdtpUndoSuspension&) = delete;

private:
    TdtpDocument& FDocument;
};
