#include "editor/commands/ShapeNames.h"

#include <array>
#include <string_view>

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

}  // namespace

bool defaultShapeName(TEditorContext& ctx, const TdtpShape& shape, std::string& name)
{
    const char* prefix = PrefixFor(shape);
    if (prefix == nullptr) return false;
    const int number = ++ctx.State.LayerNameCounters[prefix];
    name = prefix + std::to_string(number);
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
    for (int i = 0; i < page->ShapeCount(); ++i) {
        TdtpShape* shape = page->GetShape(i);
        std::string name;
        if (shape->GetName().empty() && defaultShapeName(ctx, *shape, name)) shape->SetName(name);
    }
}

void NameUnnamedShapes(TEditorContext& ctx)
{
    TdtpDocument& document = ctx.FDocument;
    for (int i = 0; i < document.PageCount(); ++i)
        if (TdtpPage* page = document.GetPage(i); page->IsLoaded()) NamePageShapes(ctx, page);
}
