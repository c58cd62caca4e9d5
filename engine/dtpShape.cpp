/*
 * Builds and edits the shape tree: a registry maps class names to factories, and each shape owns
 * its children and shares its document pointer with them. Each edit follows one pattern: record
 * the undo step, repaint the old area, change the state, repaint, then call Changed. Changed marks
 * the shape and its ancestors modified and notifies the document. Between BeginUpdate and
 * EndUpdate the notification waits and fires once. Geometry is a rotation by the cached cosine and
 * sine of the angle, about the shape's document left/top. Grouped shapes carry their children
 * along by their anchors on resize.
 */
#include "engine/dtpShape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/RenderCacheBudget.h"
#include "engine/dtpDocument.h"
#include "engine/dtpHandles.h"
#include "engine/resources/kxStorage.h"
#include "platform/Exceptions.h"
#include "platform/TextValues.h"

const char* const AnchorNames[9] = {"default",  "PosXProp", "PosYProp",  "SizeXProp", "SizeYProp",
                                    "LeftLock", "TopLock",  "RightLock", "BottomLock"};

namespace {

// A function-local static is built on first use, so registrations made from other files' static
// initialisers find the list ready whatever order those initialisers run in.
std::vector<TShapeClassHolder>& ShapeClassList()
{
    static std::vector<TShapeClassHolder> list;
    return list;
}

std::unique_ptr<TdtpShape> CreatePlainShape()
{
    return std::make_unique<TdtpShape>();
}

constexpr double kDegToRad = std::numbers::pi / 180.0;

}  // namespace

// The first registration of a name wins; a later one with the same name is ignored, so its factory
// is never used.
void RegisterShapeClass(std::string_view className, TdtpShapeFactory create)
{
    auto& list = ShapeClassList();
    for (const auto& holder : list)
        if (holder.ClassName == className) return;
    list.push_back({std::string(className), create});
}

// This never fails: an unknown name, or one asked for before its class registered, gets the plain
// TdtpShape holder.
const TShapeClassHolder& FindShapeClass(std::string_view className)
{
    static const TShapeClassHolder plain{TdtpShape::StaticClassName(), CreatePlainShape};
    for (const auto& holder : ShapeClassList())
        if (holder.ClassName == className) return holder;
    return plain;
}

const std::vector<TShapeClassHolder>& RegisteredShapeClasses()
{
    return ShapeClassList();
}

// The difference of the two comparisons gives -1, 0 or 1: for -5 it is 0 - 1 = -1. A float NaN
// fails both tests and gives 0.
int Sign(int value)
{
    return (value > 0) - (value < 0);
}
int Sign(float value)
{
    return (value > 0) - (value < 0);
}

TdtpShape::TdtpShape() = default;

TdtpShape::~TdtpShape()
{
    if (FCacheBudget) FCacheBudget->Release(this);
}

// ---- Child list -------------------------------------------------------------------------------------------

TdtpShape* TdtpShape::GetShape(int index) const
{
    if (index < 0 || index >= ShapeCount()) return nullptr;
    return FChildren[static_cast<size_t>(index)].get();
}

// The insertion index is recorded before the push, while it still equals the count. A null shape
// gives -1 and records nothing. SetDocument hands the child a new Id from the document.
int TdtpShape::AddShape(std::unique_ptr<TdtpShape> shape)
{
    if (!shape) return -1;
    const int index = ShapeCount();
    RecordUndoInteger(1, "", index);
    TdtpShape* child = shape.get();
    FChildren.push_back(std::move(shape));
    child->SetDocument(FDocument);
    child->SetParent(this);
    child->Repaint();
    Changed();
    return index;
}

void TdtpShape::InsertShape(int index, std::unique_ptr<TdtpShape> shape)
{
    if (!shape) return;
    // An out-of-range index is clamped rather than refused: with 3 children, 10 appends at 3 and
    // -2 inserts at 0.
    index = std::clamp(index, 0, ShapeCount());
    RecordUndoInteger(1, "", index);
    TdtpShape* child = shape.get();
    FChildren.insert(FChildren.begin() + index, std::move(shape));
    child->SetParent(this);
    child->SetDocument(FDocument);
    child->Repaint();
    Changed();
}

std::unique_ptr<TdtpShape> TdtpShape::TakeChild(int index)
{
    // No bounds check here; each caller first finds the index by GetShape or IndexOfShape.
    std::unique_ptr<TdtpShape> child = std::move(FChildren[static_cast<size_t>(index)]);
    FChildren.erase(FChildren.begin() + index);
    return child;
}

// An unknown index is a no-op. The child is recorded whole before any teardown, so undo can
// rebuild it as it was. It is repainted while still attached, so its old area is known.
// SetDocument(nullptr) frees its render cache against the document's budget before TakeChild's
// result is dropped and destroys it.
void TdtpShape::DeleteShape(int index)
{
    TdtpShape* child = GetShape(index);
    if (!child) return;
    RecordChildUndo(2, child);
    child->Repaint();
    if (FDocument) {
        std::vector<std::string> names;
        child->CollectArchiveNames(names);
        for (const auto& name : names)
            if (TkxStorage::IsTempName(name)) FDocument->DeleteArchiveStream(name);
    }
    child->SetSelected(false);
    if (FDocument) FDocument->DoShapeDestroy(child);
    child->SetParent(nullptr);
    child->SetDocument(nullptr);
    TakeChild(IndexOfShape(child));
    Changed();
}

// DeleteShape's steps, except the child's temporary archive streams and DoShapeDestroy are left
// alone: the caller gets the detached child, and a shape that is not a child gives null.
std::unique_ptr<TdtpShape> TdtpShape::ExtractShape(TdtpShape* shape)
{
    const int index = IndexOfShape(shape);
    if (index < 0) return nullptr;
    RecordChildUndo(2, shape);
    shape->Repaint();
    shape->SetSelected(false);
    shape->SetParent(nullptr);
    shape->SetDocument(nullptr);
    std::unique_ptr<TdtpShape> child = TakeChild(index);
    Changed();
    return child;
}

// A shape that is not a child gives index -1, which DeleteShape ignores.
void TdtpShape::RemoveShape(TdtpShape* shape)
{
    DeleteShape(IndexOfShape(shape));
}

// Each deletion records its own undo step.
void TdtpShape::ClearShapes()
{
    while (ShapeCount() > 0) DeleteShape(0);
}

void TdtpShape::ExchangeShapes(int index1, int index2)
{
    // Equal or out-of-range indices leave the list and the history untouched.
    if (index1 == index2 || !GetShape(index1) || !GetShape(index2)) return;
    // The same exchange takes itself back.
    RecordUndo(ckChildrenExchanged, "", IntToText(index1) + ',' + IntToText(index2));
    std::swap(FChildren[static_cast<size_t>(index1)], FChildren[static_cast<size_t>(index2)]);
    GetShape(index1)->Repaint();
    GetShape(index2)->Repaint();
    Changed();
}

int TdtpShape::IndexOfShape(const TdtpShape* shape) const
{
    for (size_t i = 0; i < FChildren.size(); ++i)
        if (FChildren[i].get() == shape) return static_cast<int>(i);
    return -1;
}

int TdtpShape::IndexInParent() const
{
    return FParent ? FParent->IndexOfShape(this) : -1;
}

// Deletion runs from the end and stops at the first child that keeps on clear, so everything
// before it stays: of [A, B(keeps), C, D] only D and C go. The update bracket turns the deletions
// into one change notification.
void TdtpShape::Clear()
{
    BeginUpdate();
    for (int i = ShapeCount() - 1; i >= 0; --i) {
        if (GetShape(i)->KeepOnClear()) break;
        DeleteShape(i);
    }
    EndUpdate();
}

void TdtpShape::CollectArchiveNames(std::vector<std::string>& list) const
{
    for (const auto& child : FChildren) child->CollectArchiveNames(list);
}

// ---- Notification and undo ----

void TdtpShape::Changed()
{
    // While the document loads, nothing is marked modified or notified. Inside an update bracket
    // only the pending flag is set, and EndUpdate calls back here once the count reaches zero.
    if (FDocument && FDocument->IsLoading()) return;
    SetModified(true);
    if (FUpdateCount > 0) {
        FChangePending = true;
        return;
    }
    if (OnChange) OnChange(this);
    if (FDocument) FDocument->DoShapeChanged(this);
    FChangePending = false;
}

void TdtpShape::EndUpdate()
{
    // The count stays where it was, so one stray call does not leave the shape locked for good.
    if (FUpdateCount <= 0) throw Exception("EndUpdate called more often than BeginUpdate");
    if (--FUpdateCount == 0 && FChangePending) Changed();
}

void TdtpShape::BeginUndo()
{
    if (FDocument) FDocument->BeginUndo();
}

void TdtpShape::EndUndo()
{
    if (FDocument) FDocument->EndUndo();
}

void TdtpShape::EnableUndo()
{
    if (FDocument) FDocument->EnableUndo();
}

void TdtpShape::DisableUndo()
{
    if (FDocument) FDocument->DisableUndo();
}

void TdtpShape::Invalidate()
{
    if (FDocument) FDocument->InvalidateShape(this);
}

void TdtpShape::DblClick()
{
    if (OnDblClick) OnDblClick(this);
}

void TdtpShape::BeginEdit()
{
    DblClick();
    if (FDocument) FDocument->EndShapeEdit();
}

void TdtpShape::EditInputText(const std::u16string& text)
{
    // UTF-16 surrogate pairs are joined into one code point: 0xD83D 0xDE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600. A surrogate without its partner is passed on as it is.
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        EditKeyPress(c);
    }
}

void TdtpShape::DoLoadError(const std::string& error)
{
    if (FDocument) FDocument->DoLoadError(this, error);
}

// ---- Geometry ----

TFloatPoint TdtpShape::ShapeToDoc(TFloatPoint p) const
{
    // Rotates the shape-local point by the cached angle and offsets it by the document left/top.
    // At 90 degrees (c = 0, s = 1), (x, y) maps to (left + y, top - x).
    const double c = FAngleCos, s = FAngleSin;
    return {static_cast<float>(FDocLeft + c * p.X + s * p.Y),
            static_cast<float>(FDocTop - s * p.X + c * p.Y)};
}

TFloatPoint TdtpShape::DocToShape(TFloatPoint p) const
{
    // Inverse of ShapeToDoc: removes the offset, then applies the transposed rotation.
    const double c = FAngleCos, s = FAngleSin;
    const double x = p.X - FDocLeft, y = p.Y - FDocTop;
    return {static_cast<float>(c * x - s * y), static_cast<float>(s * x + c * y)};
}

// The box around the four transformed corners. Margins push the corners outward, so the left and
// top ones are negated. A 10 x 4 shape at (0, 0) turned 90 degrees has corners (0,0), (4,0),
// (4,-10), (0,-10), giving left 0, top -10, right 4, bottom 0.
TFloatRect TdtpShape::GetDocBoundingRect(bool withMargins) const
{
    const float l = withMargins ? -FMarginLeft : 0, t = withMargins ? -FMarginTop : 0;
    const float r = FDocWidth + (withMargins ? FMarginRight : 0);
    const float b = FDocHeight + (withMargins ? FMarginBottom : 0);
    const TFloatPoint corners[4] = {ShapeToDoc({l, t}), ShapeToDoc({l, b}), ShapeToDoc({r, b}),
                                    ShapeToDoc({r, t})};
    TFloatRect rect{corners[0].X, corners[0].Y, corners[0].X, corners[0].Y};
    for (const auto& p : corners) {
        rect.Left = std::min(rect.Left, p.X);
        rect.Top = std::min(rect.Top, p.Y);
        rect.Right = std::max(rect.Right, p.X);
        rect.Bottom = std::max(rect.Bottom, p.Y);
    }
    return rect;
}

TFloatRect TdtpShape::GetChildrenBounds() const
{
    // No children give an empty default rect; otherwise the union of their boxes, without margins.
    if (FChildren.empty()) return {};
    TFloatRect rect = FChildren.front()->GetDocBoundingRect(false);
    for (const auto& child : FChildren) {
        const TFloatRect r = child->GetDocBoundingRect(false);
        rect.Left = std::min(rect.Left, r.Left);
        rect.Top = std::min(rect.Top, r.Top);
        rect.Right = std::max(rect.Right, r.Right);
        rect.Bottom = std::max(rect.Bottom, r.Bottom);
    }
    return rect;
}

namespace {

struct TAxisAnchor {
    bool PosProp;
    bool SizeProp;
    bool LowLock;
    bool HighLock;
};

// Moves one axis of a child from the parent's old extent p0 to the new one p1. With proportional
// position and size, x = 10, w = 20 and a parent going from 100 to 200: r = 2, w = 40, x = (10 +
// 10) * 2 - 20 = 20, so the centre scales from 20 to 40. A low lock keeps x. Proportional size
// alone keeps x + w fixed: w = 40, x = 10 + 20 - 40 = -10.
void AnchorAxis(const TAxisAnchor& a, double p0, double p1, double& x, double& w)
{
    // An old extent of zero cannot give a ratio: position snaps to 0 and size to the whole new
    // extent. This is the only case in which the high lock acts.
    if (p0 == 0) {
        if (a.PosProp || a.LowLock) x = 0;
        if (a.SizeProp || a.HighLock) w = p1;
        return;
    }
    const double r = p1 / p0;
    const double w0 = w;
    if (a.PosProp) {
        if (a.SizeProp) w = w0 * r;
        x = (x + w0 / 2) * r - w / 2;
    } else if (a.LowLock) {
        if (a.SizeProp) w = w0 * r;
    } else if (a.SizeProp) {
        w = w0 * r;
        x = x + w0 - w;
    }
}

}  // namespace

void TdtpShape::SetDocBoundsAngle(float left, float top, float width, float height, float angle)
{
    // Exact equality on all five values means nothing is recorded, repainted or notified.
    if (left == FDocLeft && top == FDocTop && width == FDocWidth && height == FDocHeight &&
        angle == FDocAngle)
        return;
    Repaint();
    const bool sizeChanged = width != FDocWidth || height != FDocHeight;
    // Children are placed before the parent's own size is stored, because AnchorAxis needs the old
    // FDocWidth and FDocHeight as p0.
    if (FGrouped && sizeChanged) {
        for (const auto& child : FChildren) {
            try {
                TAxisAnchor h{}, v{};
                if (child->HasAnchor(akDefault)) {
                    // The default anchor scales position on both axes, and scales size only while
                    // the parent allows resizing.
                    h = v = {true, FAllowResize, false, false};
                } else {
                    h = {child->HasAnchor(akPosXProp), child->HasAnchor(akSizeXProp),
                         child->HasAnchor(akLeftLock), child->HasAnchor(akRightLock)};
                    v = {child->HasAnchor(akPosYProp), child->HasAnchor(akSizeYProp),
                         child->HasAnchor(akTopLock), child->HasAnchor(akBottomLock)};
                }
                double x = child->DocLeft(), w = child->DocWidth(), y = child->DocTop(),
                       hgt = child->DocHeight();
                AnchorAxis(h, FDocWidth, width, x, w);
                AnchorAxis(v, FDocHeight, height, y, hgt);
                child->SetDocBounds(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                                    static_cast<float>(hgt));
            } catch (const std::exception&) {
                // One child that cannot follow must not keep the others or the parent from their new place.
            }
        }
    }
    // The parent's own changes form one undo step; EndUndo also runs when a setter throws, so the
    // bracket is never left open.
    BeginUndo();
    try {
        if (left != FDocLeft || top != FDocTop) SetDocPosition(left, top);
        if (sizeChanged) SetDocSize(width, height);
        if (angle != FDocAngle) SetDocAngle(angle);
    } catch (...) {
        EndUndo();
        throw;
    }
    EndUndo();
    if (sizeChanged && FHandlePainter) FHandlePainter->LayoutHandles();
    Repaint();
    Changed();
    if (OnBoundsChanged) OnBoundsChanged(this);
}

void TdtpShape::SetDocBounds(float left, float top, float width, float height)
{
    SetDocBoundsAngle(left, top, width, height, FDocAngle);
}

void TdtpShape::SetBoundsConstrained(float left, float top, float width, float height)
{
    // Size goes first because ConstrainPosition compares the final size with the current one.
    ConstrainSize(width, height);
    ConstrainPosition(left, top, width, height);
    SetDocBounds(left, top, width, height);
}

bool TdtpShape::ConstrainSize(float& width, float& height) const
{
    // A shape that may not resize keeps its current size and reports false.
    if (!FAllowResize) {
        width = FDocWidth;
        height = FDocHeight;
        return false;
    }
    const TFloatSizeConstraint& c = FConstraints;
    // A min or max of zero or less counts as unset. The 0.1 floor then keeps both sides positive
    // for the ratio division below.
    if (c.MinWidth > 0) width = std::max(c.MinWidth, width);
    if (c.MaxWidth > 0) width = std::min(c.MaxWidth, width);
    if (c.MinHeight > 0) height = std::max(c.MinHeight, height);
    if (c.MaxHeight > 0) height = std::min(c.MaxHeight, height);
    width = std::max(0.1f, width);
    height = std::max(0.1f, height);
    // A ratio that is not a positive number keeps no aspect: it would make the box vanish or turn inside out.
    if (FPreserveAspect && FAspectRatio > 0 && std::isfinite(FAspectRatio)) {
        // The side that is too long for the ratio is shortened. At ratio 2, 100 x 80 gives 100 /
        // 80 = 1.25, which is at most 2, so height becomes 50. The minimums can then grow both
        // sides back in proportion.
        if (width / height <= FAspectRatio)
            height = width / FAspectRatio;
        else
            width = height * FAspectRatio;
        if (width < c.MinWidth) {
            width = c.MinWidth;
            height = width / FAspectRatio;
        }
        if (height < c.MinHeight) {
            height = c.MinHeight;
            width = height * FAspectRatio;
        }
    }
    return true;
}

bool TdtpShape::ConstrainPosition(float& left, float& top, float width, float height) const
{
    // A fixed shape keeps its place only when its size is also unchanged, so a resize can still
    // move its left/top.
    if (!FAllowMove && width == FDocWidth && height == FDocHeight) {
        left = FDocLeft;
        top = FDocTop;
    }
    return FAllowMove;
}

// Keeps the centre where it was. The centre is left + (hw cos + hh sin), top + (-hw sin + hh cos),
// so the new origin subtracts the same terms at the new angle. For 10 x 4 at (0, 0) turning from 0
// to 90: centre (5, 2), left = 5 - 2 = 3, top = 2 + 5 = 7, and ShapeToDoc then maps (5, 2) back to
// (5, 2).
void TdtpShape::RotateAroundCenter(float angle)
{
    if (angle == FDocAngle) return;
    const double hw = FDocWidth / 2.0, hh = FDocHeight / 2.0;
    const double a0 = FDocAngle * kDegToRad, a1 = angle * kDegToRad;
    const double left =
        FDocLeft + (hw * std::cos(a0) + hh * std::sin(a0)) - (hw * std::cos(a1) + hh * std::sin(a1));
    const double top =
        FDocTop + (-hw * std::sin(a0) + hh * std::cos(a0)) - (-hw * std::sin(a1) + hh * std::cos(a1));
    SetDocBoundsAngle(static_cast<float>(left), static_cast<float>(top), FDocWidth, FDocHeight, angle);
}

void TdtpShape::FitToChildren()
{
    if (FChildren.empty()) return;
    const float l0 = FDocLeft, t0 = FDocTop;
    const TFloatRect r = GetChildrenBounds();
    // Each child is shifted by the parent's old top-left minus the children's union top-left.
    // Grouping is off for the resize, so the anchors do not move the children again. With the
    // parent at (0, 0) and the union at (20, 30)-(70, 90), children move by (-20, -30) and the
    // parent becomes (20, 30, 50, 60), before constraints.
    for (const auto& child : FChildren)
        child->MoveTo(child->DocLeft() + l0 - r.Left, child->DocTop() + t0 - r.Top);
    SetGrouped(false);
    SetBoundsConstrained(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    if (std::any_of(FChildren.begin(), FChildren.end(), [](const auto& c) { return c->PreserveAspect(); }))
        LockAspect();
    for (const auto& child : FChildren) {
        child->SetSelected(false);
        child->SetAllowSelect(false);
    }
    SetGrouped(true);
}

void TdtpShape::LockAspect()
{
    FPreserveAspect = true;
    // A zero height would divide by zero, so the earlier ratio stays.
    if (FDocHeight != 0) FAspectRatio = FDocWidth / FDocHeight;
}

// A root shape returns the point unchanged. Otherwise the point goes through this shape's
// transform, up to the root's snapping, and back.
TFloatPoint TdtpShape::SnapPoint(TFloatPoint p) const
{
    if (!FParent) return p;
    return DocToShape(FParent->SnapPoint(ShapeToDoc(p)));
}

// ---- Property setters ----

void TdtpShape::SetDocLeft(float value)
{
    if (value != FDocLeft) SetDocBounds(value, FDocTop, FDocWidth, FDocHeight);
}

void TdtpShape::SetDocTop(float value)
{
    if (value != FDocTop) SetDocBounds(FDocLeft, value, FDocWidth, FDocHeight);
}

void TdtpShape::SetDocWidth(float value)
{
    if (value != FDocWidth) SetDocBounds(FDocLeft, FDocTop, value, FDocHeight);
}

void TdtpShape::SetDocHeight(float value)
{
    if (value != FDocHeight) SetDocBounds(FDocLeft, FDocTop, FDocWidth, value);
}

void TdtpShape::StoreDocAngle(float angle)
{
    // Normalises into [0, 360): -90 gives -90 - floor(-0.25) * 360 = 270, and 725 gives 5. NaN and
    // infinity become 0. The cached cosine and sine must change with the angle, because ShapeToDoc
    // and DocToShape read only them.
    if (!std::isfinite(angle)) angle = 0;
    float a = static_cast<float>(angle - std::floor(angle / 360.0) * 360.0);
    // Tiny negative angles come out as exactly 360 in single precision.
    if (a >= 360.0f || a < 0) a = 0;
    FDocAngle = a;
    FAngleCos = static_cast<float>(std::cos(a * kDegToRad));
    FAngleSin = static_cast<float>(std::sin(a * kDegToRad));
}

void TdtpShape::SetDocAngle(float angle)
{
    if (angle == FDocAngle) return;
    RecordUndoFloat(0, "DocAngle", FDocAngle);
    Repaint();
    StoreDocAngle(angle);
    // The shape's old and new areas are all that changes on screen; the parent's caches only go stale
    // (and a group's margins follow its children).
    if (FParent) {
        FParent->ExpireRenderCaches();
        FParent->UpdateMargins();
    }
    Repaint();
    Changed();
}

// Only coordinates that change are recorded, both inside one undo bracket. No repaint or Changed
// happens here; SetDocBoundsAngle does both around it.
void TdtpShape::SetDocPosition(float left, float top)
{
    if (left == FDocLeft && top == FDocTop) return;
    BeginUndo();
    if (left != FDocLeft) RecordUndoFloat(0, "DocLeft", FDocLeft);
    if (top != FDocTop) RecordUndoFloat(0, "DocTop", FDocTop);
    EndUndo();
    FDocLeft = left;
    FDocTop = top;
}

// Records like SetDocPosition; only the rendering is invalidated, and repainting and notification
// are left to the caller.
void TdtpShape::SetDocSize(float width, float height)
{
    if (width == FDocWidth && height == FDocHeight) return;
    BeginUndo();
    if (width != FDocWidth) RecordUndoFloat(0, "DocWidth", FDocWidth);
    if (height != FDocHeight) RecordUndoFloat(0, "DocHeight", FDocHeight);
    EndUndo();
    FDocWidth = width;
    FDocHeight = height;
    InvalidateRender();
}

void TdtpShape::SetMasterAlpha(int value)
{
    // Out-of-range values are clamped first, so 300 stores 255 and is a no-op when alpha is
    // already 255.
    value = std::clamp(value, 0, 255);
    if (value == FMasterAlpha) return;
    RecordUndoFloat(0, "MasterAlpha", FMasterAlpha);
    FMasterAlpha = value;
    Repaint();
    Changed();
}

// Every document entry draws a fresh Id for the shape and its whole subtree; when undo rebuilds a
// removed subtree, RestoreRemovedIds puts the recorded Ids back. Detaching to null keeps the old
// Id.
void TdtpShape::SetDocument(TdtpDocument* document)
{
    if (document == FDocument) return;
    // The cache counted against the old document's budget.
    FreeRenderCache();
    FDocument = document;
    if (FDocument) FId = FDocument->NewShapeId();
    Repaint();
    for (const auto& child : FChildren) child->SetDocument(document);
}

void TdtpShape::SetParent(TdtpShape* parent)
{
    if (parent == FParent) return;
    FParent = parent;
    Repaint();
}

// Clearing flows down to all children. Setting flows up to the parent and the document on every
// call, even when this shape was already modified.
void TdtpShape::SetModified(bool value)
{
    if (value != FModified) {
        FModified = value;
        if (!value)
            for (const auto& child : FChildren) child->SetModified(false);
    }
    if (value) {
        if (FParent) FParent->SetModified(true);
        if (FDocument) FDocument->SetModified(true);
    }
}

void TdtpShape::SetSelected(bool value)
{
    if (value == FSelected) return;
    // A shape that does not allow selection cannot be selected, but it can always be deselected.
    if (value && !FAllowSelect) return;
    FSelected = value;
    if (FDocument) FDocument->DoSelectionChanged();
    Invalidate();
}

void TdtpShape::SetVisible(bool value)
{
    if (value == FVisible) return;
    if (!value) SetSelected(false);
    RecordUndoBoolean(ckProperty, "Visible", FVisible);
    FVisible = value;
    Repaint();
    Changed();
}

void TdtpShape::SetName(const std::string& name)
{
    if (name == FName) return;
    RecordUndo(ckProperty, "Name", FName);
    FName = name;
    Changed();
}

void TdtpShape::SetTag(int value)
{
    if (value == FTag) return;
    FTag = value;
    Changed();
}

void TdtpShape::SetAnchors(TdtpAnchors value)
{
    if (value == FAnchors) return;
    FAnchors = value;
    Changed();
}

void TdtpShape::SetAllowSelect(bool value)
{
    if (value == FAllowSelect) return;
    RecordUndoBoolean(ckProperty, "AllowSelect", FAllowSelect);
    // Invalidated both before and after, since the shape's look may differ with the flag.
    Invalidate();
    FAllowSelect = value;
    Invalidate();
    // A lock is saved with the shape: the document has changed.
    Changed();
}

void TdtpShape::SetPreserveAspect(bool value)
{
    if (value == FPreserveAspect) return;
    // The ratio locked here is saved with the shape: undo puts back the one it replaced.
    if (value) RecordUndoFloat(ckProperty, "AspectRatio", FAspectRatio);
    RecordUndoBoolean(ckProperty, "PreserveAspect", FPreserveAspect);
    if (value) LockAspect();
    FPreserveAspect = value;
}

void TdtpShape::SetFlipped(bool value)
{
    if (value == FFlipped) return;
    FFlipped = value;
    // Negating the angle about the centre turns a shape at 30 degrees to 330; at angle 0
    // RotateAroundCenter does nothing.
    RotateAroundCenter(-FDocAngle);
    // Recorded after the turn it causes: undone first, it turns the shape back itself, and the recorded
    // bounds then find the shape where they put it.
    RecordUndoBoolean(ckProperty, "Flipped", !value);
    InvalidateRender();
    Changed();
}

void TdtpShape::SetMirrored(bool value)
{
    if (value == FMirrored) return;
    FMirrored = value;
    RotateAroundCenter(-FDocAngle);
    // Recorded after the turn it causes: undone first, it turns the shape back itself, and the recorded
    // bounds then find the shape where they put it.
    RecordUndoBoolean(ckProperty, "Mirrored", !value);
    InvalidateRender();
    Changed();
}

void TdtpShape::SetGrouped(bool value)
{
    if (value == FGrouped) return;
    // Whether a resize carries the children along is part of what a step made: the bounds a grouping
    // recorded were set while the children stayed put, and undo and redo set them back the same way.
    RecordUndoBoolean(ckProperty, "Grouped", FGrouped);
    FGrouped = value;
    InvalidateRender();
}

void TdtpShape::SetShowHint(bool value)
{
    FShowHint = value;
    FParentShowHint = false;
}

// The curbs take no undo record and raise no change notification; only the margins are recomputed
// and FCacheScale is reset to 0.
void TdtpShape::SetCurbs(float left, float top, float right, float bottom)
{
    if (left == FCurbLeft && top == FCurbTop && right == FCurbRight && bottom == FCurbBottom) return;
    FCurbLeft = left;
    FCurbTop = top;
    FCurbRight = right;
    FCurbBottom = bottom;
    UpdateMargins();
    FCacheScale = 0;
}
