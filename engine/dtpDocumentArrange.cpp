// Aligning, spacing, z-order and grouping of the selected top-level shapes of the current page.

#include <algorithm>
#include <limits>

#include "engine/dtpDocument.h"
#include "engine/dtpEffectShape.h"
#include "engine/dtpPage.h"
#include "platform/Exceptions.h"

namespace {

// Runs body as one undo group; the group is closed on every path.
template <class F>
void InUndoGroup(TdtpDocument& document, F&& body)
{
    // BeginUndo sits outside the try, so EndUndo is only ever called for a group that was opened.
    document.BeginUndo();
    try {
        body();
    } catch (...) {
        // The group is closed before the exception goes on, so a failing body never leaves the
        // document inside an open undo group.
        document.EndUndo();
        throw;
    }
    document.EndUndo();
}

// The min helpers start from this value and the max helpers from its negative, so the first
// shape's edge always replaces the start; on an empty list they return these extremes, which is
// why every caller returns early on no selection.
constexpr float kFloatMax = std::numeric_limits<float>::max();
// The gap left between a shape and the one before it by SpaceHorizontally and SpaceVertically.
constexpr float kSpacing = 1.0f;

float MinLeft(const std::vector<TdtpShape*>& shapes)
{
    float v = kFloatMax;
    for (const TdtpShape* s : shapes) v = std::min(v, s->GetBoundsLeft());
    return v;
}
float MinTop(const std::vector<TdtpShape*>& shapes)
{
    float v = kFloatMax;
    for (const TdtpShape* s : shapes) v = std::min(v, s->GetBoundsTop());
    return v;
}
float MaxRight(const std::vector<TdtpShape*>& shapes)
{
    // The negative of the largest float is used, not numeric_limits::min, which is the smallest
    // positive float and would lose edges below zero.
    float v = -kFloatMax;
    for (const TdtpShape* s : shapes) v = std::max(v, s->GetBoundsRight());
    return v;
}
float MaxBottom(const std::vector<TdtpShape*>& shapes)
{
    float v = -kFloatMax;
    for (const TdtpShape* s : shapes) v = std::max(v, s->GetBoundsBottom());
    return v;
}

}  // namespace

// The alignments search the selected shapes alone: the page's edges take no part, so shapes lying partly
// or wholly off the page align to each other.

void TdtpDocument::AlignLeft()
{
    CheckNotWorking();
    const auto shapes = SelectedShapes();
    if (shapes.empty()) return;
    // Computed once before any shape moves: lefts 10 and 30 both become 10.
    const float left = MinLeft(shapes);
    InUndoGroup(*this, [&] {
        for (TdtpShape* s : shapes) s->SetBoundsLeft(left);
    });
}

void TdtpDocument::AlignRight()
{
    CheckNotWorking();
    const auto shapes = SelectedShapes();
    if (shapes.empty()) return;
    // Rights 40 and 70 both become 70.
    const float right = MaxRight(shapes);
    InUndoGroup(*this, [&] {
        for (TdtpShape* s : shapes) s->SetBoundsRight(right);
    });
}

void TdtpDocument::AlignTop()
{
    CheckNotWorking();
    const auto shapes = SelectedShapes();
    if (shapes.empty()) return;
    const float top = MinTop(shapes);
    InUndoGroup(*this, [&] {
        for (TdtpShape* s : shapes) s->SetBoundsTop(top);
    });
}

void TdtpDocument::AlignBottom()
{
    CheckNotWorking();
    const auto shapes = SelectedShapes();
    if (shapes.empty()) return;
    const float bottom = MaxBottom(shapes);
    InUndoGroup(*this, [&] {
        for (TdtpShape* s : shapes) s->SetBoundsBottom(bottom);
    });
}

void TdtpDocument::AlignVerticalCenters()
{
    CheckNotWorking();
    const auto shapes = SelectedShapes();
    if (shapes.empty()) return;
    // This is the centre of the selection's combined extent, not the mean of the shapes' centres:
    // lefts 0 and 100 with rights 20 and 200 give 100, and a shape 20 wide gets left 90.
    const float middle = (MinLeft(shapes) + MaxRight(shapes)) / 2;
    InUndoGroup(*this, [&] {
        for (TdtpShape* s : shapes) s->SetBoundsLeft(middle - (s->GetBoundsRight() - s->GetBoundsLeft()) / 2);
    });
}

void TdtpDocument::AlignHorizontalCenters()
{
    CheckNotWorking();
    const auto shapes = SelectedShapes();
    if (shapes.empty()) return;
    // Like AlignVerticalCenters on the other axis: tops 0 and 50 with bottoms 10 and 150 give 75.
    const float middle = (MinTop(shapes) + MaxBottom(shapes)) / 2;
    InUndoGroup(*this, [&] {
        for (TdtpShape* s : shapes) s->SetBoundsTop(middle - (s->GetBoundsBottom() - s->GetBoundsTop()) / 2);
    });
}

void TdtpDocument::SpaceHorizontally()
{
    CheckNotWorking();
    const auto shapes = SelectedShapes();
    if (shapes.empty()) return;
    InUndoGroup(*this, [&] {
        // The shapes are laid out in the order SelectedShapes returns them, and the first keeps
        // its left edge.
        TdtpShape* first = shapes.front();
        const float top = first->GetBoundsTop();
        for (size_t i = 1; i < shapes.size(); ++i) shapes[i]->SetBoundsTop(top);
        // The first shape's vertical centre; every shape is centred on it, which leaves the first
        // where it is.
        const float middle = (first->GetBoundsTop() + first->GetBoundsBottom()) / 2;
        for (TdtpShape* s : shapes) s->SetBoundsTop(middle - (s->GetBoundsBottom() - s->GetBoundsTop()) / 2);
        // Each shape reads the right edge its predecessor has after being moved, so the row builds
        // up: a first right of 50 puts a second shape 30 wide at 51 and a third at 82.
        for (size_t i = 1; i < shapes.size(); ++i)
            shapes[i]->SetBoundsLeft(shapes[i - 1]->GetBoundsRight() + kSpacing);
    });
}

void TdtpDocument::SpaceVertically()
{
    CheckNotWorking();
    const auto shapes = SelectedShapes();
    if (shapes.empty()) return;
    InUndoGroup(*this, [&] {
        TdtpShape* first = shapes.front();
        const float left = first->GetBoundsLeft();
        for (size_t i = 1; i < shapes.size(); ++i) shapes[i]->SetBoundsLeft(left);
        const float middle = (first->GetBoundsLeft() + first->GetBoundsRight()) / 2;
        for (TdtpShape* s : shapes) s->SetBoundsLeft(middle - (s->GetBoundsRight() - s->GetBoundsLeft()) / 2);
        for (size_t i = 1; i < shapes.size(); ++i)
            shapes[i]->SetBoundsTop(shapes[i - 1]->GetBoundsBottom() + kSpacing);
    });
}

// Each exchange is recorded; the whole reordering is one undo group.
void TdtpDocument::ReorderShapes(const std::vector<TdtpShape*>& order)
{
    TdtpPage* page = CurrentPage();
    InUndoGroup(*this, [&] {
        // Positions below i already hold order[0..i-1], so order[i] is found at i or later. For
        // page A B C and order C A B: C swaps from 2 to 0, giving C B A; then A swaps from 2 to 1,
        // giving C A B.
        for (int i = 0; i < static_cast<int>(order.size()); ++i) {
            const int j = page->IndexOfShape(order[static_cast<size_t>(i)]);
            if (j != i) ExchangeShapes(i, j);
        }
    });
}

void TdtpDocument::BringToFront()
{
    CheckNotWorking();
    if (!HasSelection()) return;
    std::vector<TdtpShape*> order;
    // Unselected shapes keep their page order and take the lowest indices; the selected follow
    // them at the highest.
    for (int i = 0; i < ShapeCount(); ++i)
        if (!GetShape(i)->Selected()) order.push_back(GetShape(i));
    for (TdtpShape* s : SelectedShapes()) order.push_back(s);
    ReorderShapes(order);
}

void TdtpDocument::SendToBack()
{
    CheckNotWorking();
    if (!HasSelection()) return;
    // The selected shapes take the lowest indices, followed by the rest in page order.
    std::vector<TdtpShape*> order = SelectedShapes();
    for (int i = 0; i < ShapeCount(); ++i)
        if (!GetShape(i)->Selected()) order.push_back(GetShape(i));
    ReorderShapes(order);
}

void TdtpDocument::BringForward()
{
    CheckNotWorking();
    InUndoGroup(*this, [&] {
        // Walking downward moves a run of selected shapes up one place as a block: S S U becomes S
        // U S at i=1, then U S S at i=0. Walking upward would carry a single selected shape all
        // the way to the top.
        for (int i = ShapeCount() - 2; i >= 0; --i)
            if (GetShape(i)->Selected() && !GetShape(i + 1)->Selected()) ExchangeShapes(i, i + 1);
    });
}

void TdtpDocument::SendBackward()
{
    CheckNotWorking();
    InUndoGroup(*this, [&] {
        // Walking upward gives the mirror of BringForward: each selected run moves down one place.
        for (int i = 1; i < ShapeCount(); ++i)
            if (GetShape(i)->Selected() && !GetShape(i - 1)->Selected()) ExchangeShapes(i, i - 1);
    });
}

void TdtpDocument::GroupSelection()
{
    CheckNotWorking();
    TdtpShape* first = SelectedShape(0);
    if (!first) return;
    InUndoGroup(*this, [&] {
        auto group = std::make_unique<TdtpGroupShape>();
        TdtpGroupShape* added = group.get();
        // The group is inserted at the page index of the first selected shape, before the selected
        // shapes are moved into it.
        InsertShape(CurrentPage()->IndexOfShape(first), std::move(group));
        added->AddSelectedShapes();
        SetFocusedShape(added);
    });
}

void TdtpDocument::UngroupSelection()
{
    CheckNotWorking();
    InUndoGroup(*this, [&] {
        // Walking from the last index down means each deletion only shifts shapes that have
        // already been visited.
        for (int i = ShapeCount() - 1; i >= 0; --i) {
            auto* group = dynamic_cast<TdtpGroupShape*>(GetShape(i));
            if (!group || !group->Selected()) continue;
            group->Ungroup();
            DeleteShape(CurrentPage()->IndexOfShape(group));
        }
    });
}
