#pragma once
// The base of every object on a page and of the page itself: geometry in millimetres, permissions, anchors,
// size limits, opacity, the owned child list, identity inside the document, the XML element, the packed
// binary form and the registry through which shapes are created by class name.

#include <cstdint>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"

class TdtpCommand;
class TdtpDocument;
class TdtpShape;

// Target of rendering: screen-only drawing happens on dtScreen; dtTransparent skips the page colour.
enum TDeviceType : uint8_t { dtScreen, dtPrinter, dtTransparent };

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

// A set of font styles; bit n is the style with ordinal n.
enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = uint8_t;
constexpr TFontStyles FontStyleBit(TFontStyle style)
{
    return static_cast<TFontStyles>(1u << style);
}

// Text forms of values in undo records. A style set is written as the letters "B", "I", "U", "S" of its
// members in that order and read back from those letters wherever they stand.
std::string FontStyleToText(TFontStyles styles);
TFontStyles TextToFontStyle(std::string_view text);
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
    void Repaint() { Invalidate(); }
    void InvalidateRender() { FCacheScale = 0; }

    // ---- Hooks --------------------------------------------------------------------------------------------
    virtual void Pasted() {}
    virtual void Loaded() {}
    virtual void Animate() {}
    virtual void DblClick();
    virtual void BeginEdit();
    virtual void EndEdit(bool accept) {}
    virtual void DoLoadError(const std::string& error);
    virtual std::string GetName() const { return FName; }
    virtual TFloatSize GetDefaultSize() const { return {10, 10}; }
    virtual int GetResourceStorage() const { return kResourceStorageEmbedded; }
    virtual void SetResourceStorage(int storage) {}
    virtual void FreeRenderCache() { InvalidateRender(); }
    virtual void FreeRenderCaches();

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

    int16_t FCursor = crCross;

private:
    std::unique_ptr<TdtpShape> TakeChild(int index);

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
    bool FFlipped = false;
    bool FGrouped = false;
    std::string FHint;
    int FMasterAlpha = 255;
    bool FMirrored = false;
    bool FModified = false;
    bool FForceBitmap = false;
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
