#include "editor/commands/ShapeNames.h"

#include <array>
#include <string_view>
#include <unordered_set>

#include "editor/frame/EditorState.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/dtpShape.h"

namespace {

struct TNamePrefix {
    std::string_view ClassName;
    const char* Prefix;
};

// Names are stored in files, so the prefixes stay as users' older files have them ("RountedRectangle").
// Pictures and snapshots count on one counter.
constexpr std::array<TNamePrefix, 20> kNamePrefixes = {{
    {"TdtpTextShape", "SimpleText"},     {"TdtpCurvedText", "CurvedText"},
    {"TdtpWavyText", "WavyText"},        {"TdtpProjectiveText", "ProjectiveText"},
    {"TdtpMemoShape", "MemoText"},       {"TdtpOutLineText", "OutlineText"},
    {"TdtpRectangleShape", "Rectangle"}, {"TdtpRoundRectShape", "RountedRectangle"},
    {"TdtpEllipseShape", "Ellipse"},     {"TdtpLineShape", "Line"},
    {"TdtpTriangleShape", "Triangle"},   {"TdtpPentagonShape", "Pentagon"},
    {"TdtpStarShape", "Star"},           {"TdtpTrapezoidShape", "Trapezoid"},
    {"TdtpRhombusShape", "Rhombus"},     {"TdtpFreehandShape", "Custom"},
    {"TdtpExposedMetafile", "Metafile"}, {"TdtpBitmapShape", "Object"},
    {"TdtpSnapBitmap", "Object"},        {"TdtpGroupShape", "Group"},
}};

const char* PrefixFor(const TdtpShape& shape)
{
    const std::string_view className = shape.ClassName();
    for (const TNamePrefix& entry : kNamePrefixes)
        if (entry.ClassName == className) return entry.Prefix;
    return nullptr;
}

// Every name on the page, its groups' children included, but the one shape's.
void CollectNames(const TdtpShape& parent, const TdtpShape* except, std::unordered_set<std::string>& names)
{
    for (int i = 0; i < parent.ShapeCount(); ++i) {
        const TdtpShape* shape = parent.GetShape(i);
        if (shape == except) continue;
        names.insert(shape->GetName());
        CollectNames(*shape, except, names);
    }
}

// The page the shape lies on; none while it lies on none.
const TdtpPage* PageOf(const TdtpShape& shape)
{
    const TdtpShape* top = &shape;
    while (top->Parent() != nullptr) top = top->Parent();
    return dynamic_cast<const TdtpPage*>(top);
}

// A page opened from a template or a file already holds names the counters of this run never gave: the count
// goes past them, so that no two layers of a page share a name.
std::string NextName(TEditorContext& ctx, const char* prefix, const std::unordered_set<std::string>& taken)
{
    int& counter = ctx.State.LayerNameCounters[prefix];
    std::string name;
    do name = prefix + std::to_string(++counter);
    while (taken.contains(name));
    return name;
}

}  // namespace

bool defaultShapeName(TEditorContext& ctx, const TdtpShape& shape, std::string& name)
{
    const char* prefix = PrefixFor(shape);
    if (prefix == nullptr) return false;
    std::unordered_set<std::string> taken;
    if (const TdtpPage* page = PageOf(shape)) CollectNames(*page, &shape, taken);
    name = NextName(ctx, prefix, taken);
    return true;
}

void SetDefaultLayerName(TEditorContext& ctx, TdtpShape* shape)
{
    if (shape == nullptr) return;
    std::string name;
    if (!defaultShapeName(ctx, *shape, name)) return;
    // A default name belongs to making the shape or reading it: it is no change a user could undo on its own.
    const TdtpUndoSuspension unrecorded(ctx.FDocument);
    shape->SetName(name);
}

void NamePageShapes(TEditorContext& ctx, TdtpPage* page)
{
    if (page == nullptr) return;
    const TdtpUndoSuspension unrecorded(ctx.FDocument);
    // The page's names are gathered once, however many shapes it holds.
    std::unordered_set<std::string> taken;
    CollectNames(*page, nullptr, taken);
    for (int i = 0; i < page->ShapeCount(); ++i) {
        TdtpShape* shape = page->GetShape(i);
        const char* prefix = PrefixFor(*shape);
        if (!shape->GetName().empty() || prefix == nullptr) continue;
        const std::string name = NextName(ctx, prefix, taken);
        taken.insert(name);
        shape->SetName(name);
    }
}

void NameUnnamedShapes(TEditorContext& ctx)
{
    TdtpDocument& document = ctx.FDocument;
    for (int i = 0; i < document.PageCount(); ++i)
        if (TdtpPage* page = document.GetPage(i); page->IsLoaded()) NamePageShapes(ctx, page);
}
