#pragma once
// The base of every object on a page and of the page itself: geometry in millimetres, permissions, anchors,
// size limits, opacity, the owned child list, identity inside the document, the XML element, the packed
// binary form and the registry through which shapes are created by class name.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/FontStyles.h"
#include "engine/PaintWork.h"
#include "engine/dtpDocumentHost.h"
#include "imaging/dtpTransform.h"
#include "platform/Bitmap32.h"
#include "platform/Geometry.h"
#include "platform/PolyRegion.h"

class TBitmap32;
class TCanvas;
class TdtpCacheBudget;
class TdtpCommand;
class TdtpDocument;
class TdtpHandlePainter;
struct TdtpOverlayCanvas;
class TdtpShape;

// Target of rendering: screen-only drawing happens on dtScreen; dtTransparent skips the page colour.
enum TDeviceType : uint8_t { dtScreen, dtPrinter, dtTransparent };

// What every paint operation and every effect is told about the bitmap being painted.
struct TdtpRenderInfo {
    TDeviceType Device = dtScreen;
    TColor32 Background = 0;  // the colour render caches are cleared to; 0 = fully transparent
    float Scale = 1;          // dots per mm of render caches and effects
    TStretchFilter Quality = TStretchFilter::sfLinear;
    bool FreeCaches = false;  // free each render cache right after drawing it
    bool ExactScale = false;  // rebuild a cache whose resolution is higher than Scale
    // The work this paint may still do; copies of the info share it.
    std::shared_ptr<TdtpPaintWork> Work = std::make_shared<TdtpPaintWork>();
};

// Where a bitmap shows a drawing, in double precision: pixel (u, v) shows the millimetre point
// (Left + u / ScaleX, Top + v / ScaleY).
struct TdtpViewTransform {
    double Left = 0;
    double Top = 0;
    double ScaleX = 1;
    double ScaleY = 1;
};

// A rectangle in double precision: a cache window in pixels of a grid that may reach far beyond int.
struct TDoubleBox {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    double Width() const { return Right - Left; }
    double Height() const { return Bottom - Top; }
};

// How a shape follows a resize of its parent; bit n of the Anchors word is the kind with ordinal n.
enum TdtpAnchorKind : uint8_t {
    akDefault,
    akPosXProp,
    akPosYProp,
    akSizeXProp,
    akSizeYProp,
    akLeftLock,
    akTopLock,
    akRightLock,
    akBottomLock,
};
using TdtpAnchors = uint16_t;
constexpr TdtpAnchors AnchorBit(TdtpAnchorKind kind)
{
    return static_cast<TdtpAnchors>(1u << kind);
}
constexpr TdtpAnchors kDefaultAnchors = 0x0061;  // {default, LeftLock, TopLock}
// The XML names of the anchor bits, in bit order.
extern const char* const AnchorNames[9];

// Minimum and maximum size of a shape; a value of 0 or less means no limit.
class TFloatSizeConstraint {
public:
    float MinHeight = 0;
    float MinWidth = 0;
    float MaxHeight = 0;
    float MaxWidth = 0;
};

// Cursor ids a shape class names for its insertion; the document registers the custom ones.
enum TdtpCursor : int16_t {
    crCross = -3,
    crRotation = -30,
    crSizeCopy = -31,
    crDtpCross = -32,
    crDtpCrossLine = -33,
    crDtpCrossArrow = -34,
    crDtpCrossRectangle = -35,
    crDtpCrossEllipse = -36,
    crDtpCrossText = -37,
    crDtpCrossImage = -38,
};

// Storage kinds of a shape's resource; 3 keeps the data inside the XML.
constexpr int kResourceStorageEmbedded = 3;

using TdtpShapeFactory = std::unique_ptr<TdtpShape> (*)();

struct TShapeClassHolder {
    std::string ClassName;
    TdtpShapeFactory Create = nullptr;
};

// Adds a class once; a class name already registered is ignored.
void RegisterShapeClass(std::string_view className, TdtpShapeFactory create);
template <class T>
void RegisterShapeClass()
{
    RegisterShapeClass(T::StaticClassName(),
                       []() -> std::unique_ptr<TdtpShape> { return std::make_unique<T>(); });
}
// The first registered class whose name equals className exactly (case-sensitive); TdtpShape otherwise.
const TShapeClassHolder& FindShapeClass(std::string_view className);
// The registered classes in registration order.
const std::vector<TShapeClassHolder>& RegisteredShapeClasses();

int Sign(int value);
int Sign(float value);

// Hit kinds of the selection handles and of hit testing: 0 nothing, 1 the body, 2 to 9 the corners and edges
// counter-clockwise from (0, 0) (2 corner (0, 0), 3 left, 4 corner (0, H), 5 bottom, 6 corner (W, H), 7
// right, 8 corner (W, 0), 9 top), 10 rotation, 11 a single point that moves alone.
constexpr int kHitNone = 0;
constexpr int kHitBody = 1;
constexpr int kHitRotate = 10;
constexpr int kHitSinglePoint = 11;

// True when the text starts with "T" or "Y" in either case; anything else, empty text included, is False.
bool TextToBool(std::string_view text);
// The value of a real or an integer written as text; text that is no such number raises EConvertError.
double TextToFloat(std::string_view text);
int TextToInteger(std::string_view text);
// A list of points as text ("x,y;x,y"), exact for every single-precision value, for shapes whose undo
// records keep their whole outline.
std::string FloatPointsToText(std::span<const TFloatPoint> points);
std::vector<TFloatPoint> TextToFloatPoints(std::string_view text);

class TdtpShape {
public:
    using TNotifyEvent = std::function<void(TdtpShape* sender)>;

    TdtpShape();
    virtual ~TdtpShape();
    TdtpShape(const TdtpShape&) = delete;
    TdtpShape& operator=(const TdtpShape&) = delete;

    static const char* StaticClassName() { return "TdtpShape"; }
    virtual const char* ClassName() const { return StaticClassName(); }

    // ---- Copying --------------------------------------------------------------------------------------
    // Takes over Source's properties and children through the packed form, then its event handlers.
    virtual void Assign(const TdtpShape& source);
    virtual void AssignChildren(const TdtpShape& source);
    // A new shape of the same class read from this shape's XML, resources embedded.
    std::unique_ptr<TdtpShape> Clone() const;
    // The packed form used by clipboard data, copy-drag and undo records of removed shapes. Its resource
    // streams go into the document's archive; a name the archive already holds gets a fresh one unless
    // keepArchiveNames is set (undo records, which bring back the shape's own streams).
    std::vector<uint8_t> SaveToBinary() const;
    void LoadFromBinary(std::span<const uint8_t> data, bool keepArchiveNames = false);

    // ---- Child list -------------------------------------------------------------------------------------
    virtual int ShapeCount() const { return static_cast<int>(FChildren.size()); }
    virtual TdtpShape* GetShape(int index) const;
    virtual int AddShape(std::unique_ptr<TdtpShape> shape);
    virtual void InsertShape(int index, std::unique_ptr<TdtpShape> shape);
    virtual void DeleteShape(int index);
    virtual std::unique_ptr<TdtpShape> ExtractShape(TdtpShape* shape);
    virtual void RemoveShape(TdtpShape* shape);
    virtual void ClearShapes();
    virtual void ExchangeShapes(int index1, int index2);
    virtual int IndexOfShape(const TdtpShape* shape) const;
    int IndexInParent() const;
    // Deletes the children from the last towards the first, stopping at the first KeepOnClear child.
    virtual void Clear();
    virtual void CollectArchiveNames(std::vector<std::string>& list) const;

    // ---- Notification and undo ------------------------------------------------------------------------
    virtual void Changed();
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    void BeginUndo();
    void EndUndo();
    void EnableUndo();
    void DisableUndo();
    virtual void RecordUndoFontStyle(int kind, const std::string& name, TFontStyles style);
    virtual void RecordUndoFloat(int kind, const std::string& name, double value);
    virtual void RecordUndoInteger(int kind, const std::string& name, int value);
    virtual void RecordUndo(int kind, const std::string& name, const std::string& value);
    virtual void RecordUndoBoolean(int kind, const std::string& name, bool value);
    virtual void RecordChildUndo(int kind, TdtpShape* child);
    virtual void SetPropertyByName(const std::string& name, const std::string& value);
    // Applies the command when it targets this shape, else offers it to the children; true when taken.
    virtual bool ApplyUndoCommand(const TdtpCommand* command);
    virtual void Invalidate();

    // ---- Hooks --------------------------------------------------------------------------------------------
    virtual void Pasted() {}
    virtual void Loaded() {}
    virtual void Animate() {}
    virtual void DblClick();
    virtual void BeginEdit();
    virtual void EndEdit(bool accept) {}
    // Input while the shape is edited in place (client pixels).
    virtual void EditMouseDown(TMouseButton button, TShiftState shift, TPoint p) {}
    virtual void EditMouseMove(TShiftState shift, TPoint p) {}
    virtual void EditMouseUp(TMouseButton button, TShiftState shift, TPoint p) {}
    virtual void EditDblClick(TShiftState shift, TPoint p) {}
    virtual void EditKeyDown(int key, TShiftState shift) {}
    virtual void EditKeyUp(int key, TShiftState shift) {}
    virtual void EditKeyPress(char32_t key) {}
    // Text an input method committed while the shape is edited: by default each character as typed.
    virtual void EditInputText(const std::u16string& text);
    // Where the edit's caret stands, client pixels; an empty rectangle when the shape shows none.
    virtual TRect EditCaretRect() const { return {}; }
    virtual void DoLoadError(const std::string& error);
    virtual std::string GetName() const { return FName; }
    virtual TFloatSize GetDefaultSize() const { return {10, 10}; }
    // Puts an empty picture frame (a placeholder) under the shape's children, 40 x 30 mm, and fits the shape
    // around its children.
    virtual void AddPlaceHolder();
    // Shows or hides the placeholder, when the shape's first child is one.
    virtual void SetPlaceHolderVisible(bool value);
    virtual int GetResourceStorage() const { return kResourceStorageEmbedded; }
    virtual void SetResourceStorage(int storage) {}

    // ---- Rendering
    // ------------------------------------------------------------------------------------------ Paints the
    // shape and its subtree into dest, which shows viewRect (mm): in the parent's coordinates, or in the
    // shape's own when relative (a root painted at its origin, or a shape rendered alone).
    void Paint(TBitmap32& dest, const TFloatRect& viewRect, bool relative, const TdtpRenderInfo& info);
    // The same with the view given by its pixel origin and scale: a view of a few pixels at a high zoom
    // keeps its place to a fraction of a pixel.
    void PaintView(TBitmap32& dest, const TdtpViewTransform& view, bool relative, const TdtpRenderInfo& info);
    // A new bitmap of (width + 2 border) x (height + 2 border) pixels with the shape fitted into it; none
    // when the size is empty, the border negative or the shape has no area.
    std::unique_ptr<TBitmap32> RenderToBitmap(int width, int height, TDeviceType device, int border);
    // The shape's own drawing through the render transform.
    virtual void PaintContent(TBitmap32& bitmap, const TdtpRenderInfo& info) {}
    // The least work PaintContent will ask of a paint's work at scale pixels a millimetre (0: unknown). A
    // shape drawn through a cache whose drawing cannot fit what is left is left out before its cache and
    // effects are made.
    virtual int64_t LeastPaintWork(double scale) const { return 0; }
    // Brings up to date, on the interface thread, what the shape and its children would otherwise rebuild
    // while painting and share with the rest of the document (fonts, layouts): their caches are then built
    // on other threads.
    virtual void PrepareToPaint();
    // Drawing that needs the GDI-like canvas; drawn pixels come out opaque, others keep their alpha.
    virtual bool NeedsCanvas() const { return false; }
    virtual void PaintOnCanvas(TCanvas& canvas, const TdtpRenderInfo& info) {}
    // After the children.
    virtual void PaintForeground(TBitmap32& bitmap) {}
    // Clears the pixels of an unfilled bitmap that the shape, painted as its root through the render
    // transform, does not cover with opaque colour of its own; by default all of them.
    virtual void ClearUncovered(TBitmap32& bitmap, const TdtpRenderInfo& info) { bitmap.Clear(0); }
    // Post-processing of the cache bitmap: mirror, then flip.
    virtual void ApplyEffects(TBitmap32& bitmap, const TdtpRenderInfo& info);
    // Extra drawing on the screen only, after the effects; rect is the mm area the bitmap shows.
    virtual void PaintScreenOnly(TBitmap32& bitmap, const TFloatRect& rect) {}
    virtual bool HasEffects() const { return FMirrored || FFlipped; }
    // Whether the render cache may hold only what can be seen: not when an effect lays itself out over the
    // whole cache. A group's children render into it through their own caches, clipped or not.
    virtual bool CacheMayBeClipped() const { return true; }
    virtual bool NeedsBitmap() const;
    // Enlarges the render margins (mm) by what this shape needs around its box.
    virtual void AdjustMargins(float& left, float& top, float& right, float& bottom) const;
    void UpdateMargins();
    float RenderMarginLeft() const { return FMarginLeft; }
    float RenderMarginTop() const { return FMarginTop; }
    float RenderMarginRight() const { return FMarginRight; }
    float RenderMarginBottom() const { return FMarginBottom; }

    virtual void FreeRenderCache();
    virtual void FreeRenderCaches();
    // Marks the cache of this shape and of every ancestor stale; the bitmaps stay allocated.
    void ExpireRenderCaches();
    void InvalidateRender();
    void RecalculateTree();
    // Lets the document repaint the shape's area and marks the ancestors' caches stale.
    void Repaint();
    // 0 while the cache is stale.
    float CacheScale() const { return FCacheScale; }
    const TBitmap32* RenderCache() const { return FRenderCache.get(); }
    // True while the shape draws from its cache or fills it: the document's cache budget leaves it alone.
    bool RenderCacheInUse() const { return FCacheInUse; }

    // The render transform: shape mm to pixels of the bitmap being painted.
    virtual void SetTransform(const TAffineMatrix& matrix) { FTransform = matrix; }
    const TAffineMatrix& Transform() const { return FTransform; }
    TFloatPoint TransformPoint(TFloatPoint p) const;
    TPoint TransformPointToPixel(TFloatPoint p) const;
    int RenderLeft() const;
    int RenderTop() const;
    int RenderRight() const;
    int RenderBottom() const;
    // A point of the shape in pixels of its render cache; (-1, -1) while the cache is stale.
    TFloatPoint LocalToCachePixel(TFloatPoint p) const;
    // Pixels with any alpha become color; fully transparent pixels become opaque and keep their RGB.
    static void ReplaceOpaquePixels(TBitmap32& bitmap, TColor32 color);

    // ---- XML ----------------------------------------------------------------------------------------------
    virtual void SaveToXml(pugi::xml_node node) const;
    virtual void LoadFromXml(pugi::xml_node node);
    static std::unique_ptr<TdtpShape> CreateFromXml(pugi::xml_node node);

    // ---- Geometry ---------------------------------------------------------------------------------------
    TFloatPoint ShapeToDoc(TFloatPoint p) const;
    TFloatPoint DocToShape(TFloatPoint p) const;
    TFloatRect GetDocBoundingRect(bool withMargins) const;
    float GetBoundsLeft() const { return GetDocBoundingRect(false).Left; }
    float GetBoundsTop() const { return GetDocBoundingRect(false).Top; }
    float GetBoundsRight() const { return GetDocBoundingRect(false).Right; }
    float GetBoundsBottom() const { return GetDocBoundingRect(false).Bottom; }
    void SetBoundsLeft(float x) { MoveTo(FDocLeft + x - GetBoundsLeft(), FDocTop); }
    void SetBoundsTop(float y) { MoveTo(FDocLeft, FDocTop + y - GetBoundsTop()); }
    void SetBoundsRight(float x) { MoveTo(FDocLeft + x - GetBoundsRight(), FDocTop); }
    void SetBoundsBottom(float y) { MoveTo(FDocLeft, FDocTop + y - GetBoundsBottom()); }
    virtual TFloatRect GetChildrenBounds() const;
    virtual void SetDocBoundsAngle(float left, float top, float width, float height, float angle);
    virtual void SetDocBounds(float left, float top, float width, float height);
    virtual void SetBoundsConstrained(float left, float top, float width, float height);
    virtual bool ConstrainSize(float& width, float& height) const;
    virtual bool ConstrainPosition(float& left, float& top, float width, float height) const;
    void MoveTo(float left, float top) { SetDocBounds(left, top, FDocWidth, FDocHeight); }
    void ResizeTo(float width, float height) { SetDocBounds(FDocLeft, FDocTop, width, height); }
    void RotateAroundCenter(float angle);
    virtual void FitToChildren();
    virtual void LockAspect();
    virtual TFloatPoint SnapPoint(TFloatPoint p) const;

    // Frames: shape (the unrotated box, (0, 0) top-left), parent, root (the frame the page sits in) and
    // client pixels of the document's view. Without a document, client pixels are root millimetres.
    TFloatPoint ShapeToRoot(TFloatPoint p) const;
    TFloatPoint RootToShape(TFloatPoint p) const;
    // A displacement in root millimetres turned into this shape's axes.
    TFloatPoint RotateToShape(TFloatPoint v) const;
    TFloatPoint ShapeToScreen(TFloatPoint p) const;
    TFloatPoint ScreenToShape(TFloatPoint p) const;
    // Corners in the order (0, 0), (0, H), (W, H), (W, 0); the outer box includes the render margins.
    std::array<TFloatPoint, 4> GetCorners() const;
    std::array<TFloatPoint, 4> GetOuterCorners() const;
    std::array<TFloatPoint, 4> GetScreenCorners() const;
    TFloatRect GetOuterRect() const;
    float GetOuterWidth() const { return FMarginLeft + FDocWidth + FMarginRight; }
    virtual TRect GetScreenRect() const;
    virtual TRect GetScreenRectWithHandles();
    virtual TPolyRegion CreateBoxRegion() const;
    // The shape's true outline on screen; the box here, nothing when a shape has no outline.
    virtual std::optional<TPolyRegion> CreateOutlineRegion() const;
    bool IntersectsClientRect(const TRect& rect) const;

    virtual void SetDocRect(const TFloatRect& rect);
    virtual void ApplyConstraints();
    virtual void CenterAt(float x, float y);
    virtual void Inflate(float dx, float dy);

    // Hit testing in client pixels.
    virtual bool PtInShape(TPoint p);
    virtual bool FindShapeAt(TPoint p, TdtpShape*& shape);
    virtual bool HitTestPixels(TPoint p) const;
    // The kind of the handle under p (0 for none); the handle found becomes the dragged handle.
    virtual int HitTestHandles(TPoint p);

    // Handle dragging: the tracked bounds for a mouse displacement delta (root mm, from the drag start).
    virtual void UpdateHandles();
    // The selection handles over the view, the outline of the tracked drag, and the insert frame (a
    // client rectangle) this shape draws while it is being inserted.
    virtual void PaintHandles(TdtpOverlayCanvas& canvas);
    virtual void PaintDragOutline(TdtpOverlayCanvas& canvas);
    virtual void DrawDragFrame(TdtpOverlayCanvas& canvas, const TRect& clientRect);
    TdtpHandlePainter* HandlePainter() const { return FHandlePainter.get(); }
    void TrackHandleDrag(TFloatPoint delta, bool toggleSnap, TdtpAffineTransform& transform, int kind);
    void SetDragTransform(const TdtpAffineTransform& transform) { FDragTransform = transform.Matrix(); }
    virtual void ApplyDrag();
    virtual void AdjustHandleDrag(float& tx, float& ty, float& sx, float& sy, float& angleDelta,
                                  TFloatPoint& localDelta, int kind)
    {
    }
    float DragLeft() const { return FDragLeft; }
    float DragTop() const { return FDragTop; }
    float DragWidth() const { return FDragWidth; }
    float DragHeight() const { return FDragHeight; }
    float DragAngle() const { return FDragAngle; }
    int DragHandle() const { return FDragHandle; }
    // The hit kind of the last tracked drag.
    int DragKind() const { return FDragKind; }
    void SetDragHandle(int index) { FDragHandle = index; }
    const TAffineMatrix& DragTransform() const { return FDragTransform; }

    // ---- Properties ---------------------------------------------------------------------------------------
    float DocLeft() const { return FDocLeft; }
    float DocTop() const { return FDocTop; }
    float DocWidth() const { return FDocWidth; }
    float DocHeight() const { return FDocHeight; }
    float DocAngle() const { return FDocAngle; }
    float LoadHeight() const { return FLoadHeight; }
    virtual void SetDocLeft(float value);
    virtual void SetDocTop(float value);
    virtual void SetDocWidth(float value);
    virtual void SetDocHeight(float value);
    virtual void SetDocAngle(float angle);
    virtual void SetDocPosition(float left, float top);
    virtual void SetDocSize(float width, float height);

    int MasterAlpha() const { return FMasterAlpha; }
    virtual void SetMasterAlpha(int value);

    TdtpDocument* Document() const { return FDocument; }
    virtual void SetDocument(TdtpDocument* document);
    TdtpShape* Parent() const { return FParent; }
    virtual void SetParent(TdtpShape* parent);
    int Id() const { return FId; }
    void SetId(int id) { FId = id; }

    bool Modified() const { return FModified; }
    virtual void SetModified(bool value);
    bool Selected() const { return FSelected; }
    void SetSelected(bool value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    const std::string& Name() const { return FName; }
    virtual void SetName(const std::string& name);
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& hint) { FHint = hint; }
    std::string GetHint() const { return FHint.empty() ? GetName() : FHint; }
    int Tag() const { return FTag; }
    void SetTag(int value);
    TdtpAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TdtpAnchors value);
    bool HasAnchor(TdtpAnchorKind kind) const { return (FAnchors & AnchorBit(kind)) != 0; }

    bool AllowEdit() const { return FAllowEdit; }
    bool AllowDelete() const { return FAllowDelete; }
    bool AllowResize() const { return FAllowResize; }
    bool AllowMove() const { return FAllowMove; }
    bool AllowRotate() const { return FAllowRotate; }
    bool AllowSelect() const { return FAllowSelect; }
    void SetAllowEdit(bool value) { FAllowEdit = value; }
    void SetAllowDelete(bool value) { FAllowDelete = value; }
    void SetAllowResize(bool value) { FAllowResize = value; }
    void SetAllowMove(bool value) { FAllowMove = value; }
    void SetAllowRotate(bool value) { FAllowRotate = value; }
    void SetAllowSelect(bool value);

    float AspectRatio() const { return FAspectRatio; }
    void SetAspectRatio(float value) { FAspectRatio = value; }
    bool PreserveAspect() const { return FPreserveAspect; }
    void SetPreserveAspect(bool value);
    bool KeepOnClear() const { return FKeepOnClear; }
    void SetKeepOnClear(bool value) { FKeepOnClear = value; }
    bool Flipped() const { return FFlipped; }
    bool Mirrored() const { return FMirrored; }
    void SetFlipped(bool value);
    void SetMirrored(bool value);
    bool Grouped() const { return FGrouped; }
    void SetGrouped(bool value);
    bool ForceBitmap() const { return FForceBitmap; }
    void SetForceBitmap(bool value) { FForceBitmap = value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool value) { FParentShowHint = value; }
    int16_t Cursor() const { return FCursor; }

    TFloatSizeConstraint& Constraints() { return FConstraints; }
    const TFloatSizeConstraint& Constraints() const { return FConstraints; }
    float CurbLeft() const { return FCurbLeft; }
    float CurbTop() const { return FCurbTop; }
    float CurbRight() const { return FCurbRight; }
    float CurbBottom() const { return FCurbBottom; }
    virtual void SetCurbs(float left, float top, float right, float bottom);
    void SetUniformCurbs(float value) { SetCurbs(value, value, value, value); }

    TNotifyEvent OnChange;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnBoundsChanged;

protected:
    // Reads this class's own elements after the children; subclasses extend SaveToXml/LoadFromXml instead
    // where the order of their elements demands it.
    void ReadShapeElements(pugi::xml_node node);
    void ReadChildElements(pugi::xml_node node);
    void StoreDocAngle(float angle);
    void StoreDocPosition(float left, float top)
    {
        FDocLeft = left;
        FDocTop = top;
    }
    // The size of a shape nothing draws or watches yet, without the undo, repaint and change events.
    void StoreDocSize(float width, float height)
    {
        FDocWidth = width;
        FDocHeight = height;
    }

    int16_t FCursor = crCross;

private:
    std::unique_ptr<TdtpShape> TakeChild(int index);
    void PaintTree(TBitmap32& dest, const TdtpViewTransform& view, const TdtpRenderInfo& info);
    void PaintViaCache(TBitmap32& dest, const TdtpViewTransform& view, bool relative,
                       const TdtpRenderInfo& info);
    void RebuildRenderCache(const TdtpRenderInfo& info, const TDoubleBox& shown, double viewScale);
    // What a paint into dest through view shows, in the shape's own millimetres.
    TDoubleBox ShownLocalRect(const TBitmap32& dest, const TdtpViewTransform& view, bool relative) const;
    // Whether the cache as it stands serves a paint showing `shown` at viewScale.
    bool CacheServes(const TdtpRenderInfo& info, const TDoubleBox& shown, double viewScale) const;
    // Draws the children in z-order; the caches they draw from are built several at once on the shared pool.
    void PaintChildren(TBitmap32& dest, const TdtpViewTransform& view, const TdtpRenderInfo& info);
    // A child whose cache a paint builds, and what that paint shows of it (its own millimetres).
    struct TBuild {
        size_t Index;
        TDoubleBox Shown;
    };
    // Whether the caches of these children fit the document's budget beside those it holds, so that
    // building them at once drops no cache.
    bool FitsCacheBudget(std::span<const TBuild> part, const TdtpRenderInfo& info) const;
    // What can be seen of the drawing (its root's outer box) in this shape's own millimetres.
    TDoubleBox SeenLocalRect() const;

    float FLoadHeight = 0;
    bool FAllowEdit = true;
    bool FAllowDelete = true;
    bool FAllowResize = true;
    bool FAllowMove = true;
    bool FAllowRotate = true;
    bool FAllowSelect = true;
    TdtpAnchors FAnchors = kDefaultAnchors;
    float FAspectRatio = 0;
    bool FKeepOnClear = false;
    float FCacheScale = 0;
    // The resolution the cache was actually drawn at: the requested one unless that would exceed the
    // bitmap size cap.
    float FCachePixelScale = 0;
    std::unique_ptr<TBitmap32> FRenderCache;
    // The cache holds a window of the pixel grid a whole cache would have: the shape's box corner lies at
    // (FCacheShiftX, FCacheShiftY) of the window. Its pixels equal the whole cache's inside FCacheTrusted
    // (pixels of the whole grid); nearer the window's edges, clipped effects may have lost a little.
    double FCacheShiftX = 0;
    double FCacheShiftY = 0;
    TDoubleBox FCacheTrusted;
    bool FCacheTransient = false;
    // Read by the cache budget from whichever thread is making room.
    std::atomic<bool> FCacheInUse{false};
    std::shared_ptr<TdtpCacheBudget> FCacheBudget;
    TAffineMatrix FTransform;
    float FMarginLeft = 0;
    float FMarginTop = 0;
    float FMarginRight = 0;
    float FMarginBottom = 0;
    TFloatSizeConstraint FConstraints;
    float FDocAngle = 0;
    float FAngleCos = 1;
    float FAngleSin = 0;
    float FDocHeight = 0;
    TdtpDocument* FDocument = nullptr;
    float FDocWidth = 0;
    float FDragAngle = 0;
    int FDragHandle = -1;
    int FDragKind = 0;
    float FDragHeight = 0;
    float FDragLeft = 0;
    float FDragTop = 0;
    TAffineMatrix FDragTransform;
    float FDragWidth = 0;
    bool FFlipped = false;
    bool FGrouped = false;
    std::unique_ptr<TdtpHandlePainter> FHandlePainter;
    std::string FHint;
    int FMasterAlpha = 255;
    bool FMirrored = false;
    bool FModified = false;
    bool FForceBitmap = false;
    // Set while RenderToBitmap paints into a bitmap whose pixels are undefined: the paint clears first.
    bool FTargetUncleared = false;
    bool FChangePending = false;
    TdtpShape* FParent = nullptr;
    bool FParentShowHint = false;
    bool FPreserveAspect = false;
    bool FSelected = false;
    int FId = 0;
    std::vector<std::unique_ptr<TdtpShape>> FChildren;
    bool FShowHint = false;
    float FCurbLeft = 0;
    float FCurbTop = 0;
    float FCurbRight = 0;
    float FCurbBottom = 0;
    int FTag = 0;
    int FUpdateCount = 0;
    bool FVisible = true;
    float FDocLeft = 0;
    float FDocTop = 0;
    std::string FName;
};
