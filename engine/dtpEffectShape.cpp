/*
 * Keeps a process-wide registry of effect classes, builds effects from it by class name, and lets
 * a shape own and run an ordered chain of them over its bitmap. An effect's setters store its
 * whole XML as an undo record through its owning shape. The shape plays these records back through
 * SetPropertyByName, along with the records its own insertions and deletions leave. ApplyEffects
 * first marks which bitmaps later effects read as their source, copies them while the chain runs
 * and drops every copy afterwards. Group shapes pull selected page shapes into themselves and, on
 * ungroup, hand them back carrying the group's mirror, position and angle.
 */
#include "engine/dtpEffectShape.h"

#include <algorithm>

#include "engine/dtpCommand.h"
#include "engine/dtpDocument.h"
#include "platform/TextValues.h"
#include "platform/XmlHelper.h"

// ---- Registry ----

namespace {

// A function-local static, so a registration made while another file's statics are being
// initialised still finds the list already constructed.
std::vector<TEffectClassHolder>& MutableEffectClassList()
{
    static std::vector<TEffectClassHolder> list;
    return list;
}

std::unique_ptr<TdtpEffect> CreatePlainEffect()
{
    return std::make_unique<TdtpEffect>();
}

const TEffectClassHolder& PlainEffectClass()
{
    // Flag 0 with the plain factory; FindEffectClass returns it for any unknown name, so an
    // unregistered class still loads as an effect that does nothing.
    static const TEffectClassHolder holder{TdtpEffect::StaticClassName(), CreatePlainEffect, 0};
    return holder;
}

// An effect's undo record is named "Effect:" and its place in the list, and holds its whole "Effect" element,
// so one record brings back whatever one setter changed.
constexpr std::string_view kEffectProperty = "Effect:";
// Inserting or deleting an effect is recorded by what takes it back: "DeleteEffect:<index>" undoes an
// insertion, and "InsertEffect:<index>" with the effect's "Effect" element brings a deleted one back.
constexpr std::string_view kDeleteEffectProperty = "DeleteEffect:";
constexpr std::string_view kInsertEffectProperty = "InsertEffect:";

// The name must be strictly longer than the prefix, so a bare "DeleteEffect:" with no index does
// not match.
bool StartsWithText(const std::string& name, std::string_view prefix)
{
    return name.size() > prefix.size() && SameText(name.substr(0, prefix.size()), prefix);
}

// Writes the effect as a standalone document with root "Effect", the form that SetPropertyByName
// and InsertEffectFromXml load back.
std::string EffectXml(const TdtpEffect& effect)
{
    pugi::xml_document scratch;
    effect.SaveToXml(scratch.append_child("Effect"));
    return xml::SaveDocument(scratch);
}

}  // namespace

float ReadEffectLength(pugi::xml_node node, std::string_view name, float bound)
{
    // The reader gives 0 for a text that is no finite number; the bound is applied before narrowing, so a
    // huge double never becomes an infinite float.
    return static_cast<float>(std::clamp(xml::ReadFloat(node, name, 0), -double{bound}, double{bound}));
}

// Linear search on the exact name: the first registration wins, and a later one under the same
// name is dropped even if its factory differs.
void RegisterEffectClass(std::string_view className, TdtpEffectFactory create, int flag)
{
    auto& list = MutableEffectClassList();
    const bool known = std::any_of(list.begin(), list.end(),
                                   [&](const TEffectClassHolder& h) { return h.ClassName == className; });
    if (!known) list.push_back({std::string(className), create, flag});
}

const TEffectClassHolder& FindEffectClass(std::string_view className)
{
    for (const TEffectClassHolder& holder : MutableEffectClassList())
        if (holder.ClassName == className) return holder;
    return PlainEffectClass();
}

const std::vector<TEffectClassHolder>& EffectClassList()
{
    return MutableEffectClassList();
}

// ---- TdtpEffect ----

TdtpEffect::~TdtpEffect() = default;

// Copies through the virtual SaveToXml/LoadFromXml, so a subclass's own parameters come along. It
// records no undo, calls neither Changed nor UpdateCache, and leaves FShape and the chain
// transients untouched.
void TdtpEffect::Assign(const TdtpEffect& source)
{
    if (&source == this) return;
    pugi::xml_document scratch;
    pugi::xml_node root = scratch.append_child("Effect");
    source.SaveToXml(root);
    LoadFromXml(root);
}

void TdtpEffect::BeforeChange()
{
    if (FShape) FShape->Repaint();
}

void TdtpEffect::AfterChange()
{
    if (FShape) FShape->InvalidateRender();
}

// UpdateCache runs first so that the render invalidated next sees the rebuilt tables.
void TdtpEffect::Changed()
{
    UpdateCache();
    AfterChange();
    if (FShape) FShape->Changed();
}

// Nothing is recorded for an effect with no shape, a shape with no document, or an effect missing
// from its shape's list (index -1).
void TdtpEffect::RecordUndo() const
{
    if (!FShape) return;
    const TdtpDocument* document = FShape->Document();
    // The XML is built only when someone keeps it.
    if (!document || !(document->UndoEnabled() || document->RecordsRedo())) return;
    const int index = FShape->IndexOfEffect(this);
    if (index < 0) return;
    FShape->RecordUndo(ckProperty, std::string(kEffectProperty) + IntToText(index), EffectXml(*this));
}

// Only the rendering is invalidated: TdtpEffectShape::AdjustMargins asks every effect, enabled or
// not, so toggling moves no margins, and no derived cache depends on this flag.
void TdtpEffect::SetEnabled(bool value)
{
    if (value == FEnabled) return;
    RecordUndo();
    FEnabled = value;
    AfterChange();
}

void TdtpEffect::SetSource(int value)
{
    if (value == FSource) return;
    RecordUndo();
    FSource = value;
    Changed();
}

// Only the lengths are checked, not the prefix and suffix text: a 10-character name such as
// "TdtpEffect" gives an empty string, and a 14-character name keeps its characters 4 to 7.
std::string TdtpEffect::GetDisplayName() const
{
    const std::string_view name = ClassName();
    constexpr size_t kPrefix = 4, kSuffix = 6;  // "Tdtp" ... "Effect"
    if (name.size() <= kPrefix + kSuffix) return {};
    return std::string(name.substr(kPrefix, name.size() - kPrefix - kSuffix));
}

// ClassName comes first; loaders read it to choose the factory, while the base LoadFromXml ignores
// it.
void TdtpEffect::SaveToXml(pugi::xml_node node) const
{
    xml::AddString(node, "ClassName", ClassName());
    // Each value is left out only when it equals what the reader takes for a missing element.
    xml::WriteBool(node, "Enabled", FEnabled, false);
    xml::WriteInteger(node, "Source", FSource, kEffectSourceBitmap);
}

void TdtpEffect::LoadFromXml(pugi::xml_node node)
{
    FEnabled = xml::ReadBool(node, "Enabled", false);
    FSource = xml::ReadInteger(node, "Source", kEffectSourceBitmap);
}

// An index source yields that effect's ResultCopy, which exists only once that effect has run in
// the current ApplyEffects. A source at or after this effect's own position, or an out-of-range
// index, therefore gives nullptr.
const TBitmap32* TdtpEffect::GetSourceBitmap(const TBitmap32& bitmap) const
{
    if (FSource == kEffectSourceBitmap) return &bitmap;
    if (!FShape) return nullptr;
    if (FSource == kEffectSourceOwnRendering) return FShape->OwnRendering();
    const TdtpEffect* named = FShape->GetEffect(FSource);
    return named ? named->ResultCopy() : nullptr;
}

// ---- TdtpEffectShape ----

TdtpEffectShape::~TdtpEffectShape() = default;

TdtpEffect* TdtpEffectShape::GetEffect(int index) const
{
    if (index < 0 || index >= EffectCount()) return nullptr;
    return FEffects[static_cast<size_t>(index)].get();
}

int TdtpEffectShape::IndexOfEffect(const TdtpEffect* effect) const
{
    if (!effect) return -1;
    for (int i = 0; i < EffectCount(); ++i)
        if (FEffects[static_cast<size_t>(i)].get() == effect) return i;
    return -1;
}

// Repaint comes before the list grows so the old area is cleared. No undo is recorded, and the
// returned index is always the last one.
int TdtpEffectShape::AddEffect(std::unique_ptr<TdtpEffect> effect)
{
    if (!effect) return -1;
    Repaint();
    TdtpEffect* added = effect.get();
    FEffects.push_back(std::move(effect));
    added->SetShape(this);
    InvalidateRender();
    Changed();
    return EffectCount() - 1;
}

// SetEnabled runs while the effect has no shape, so it records no undo and invalidates nothing;
// AddEffect does the invalidation afterwards.
TdtpEffect* TdtpEffectShape::AddNewEffect(const TEffectClassHolder& effectClass, bool enabled)
{
    std::unique_ptr<TdtpEffect> effect = effectClass.Create ? effectClass.Create() : CreatePlainEffect();
    TdtpEffect* added = effect.get();
    added->SetEnabled(enabled);
    AddEffect(std::move(effect));
    return added;
}

// The record's value is empty because replaying "DeleteEffect:<index>" only needs the index. An
// out-of-range index destroys the passed effect.
void TdtpEffectShape::InsertEffect(int index, std::unique_ptr<TdtpEffect> effect)
{
    if (!effect || index < 0 || index > EffectCount()) return;
    Repaint();
    TdtpEffect* inserted = effect.get();
    FEffects.insert(FEffects.begin() + index, std::move(effect));
    inserted->SetShape(this);
    RecordUndo(ckProperty, std::string(kDeleteEffectProperty) + IntToText(index), "");
    InvalidateRender();
    Changed();
}

// The record is taken before erase, because erase destroys the effect whose XML it needs; the XML
// is built only when undo or redo is kept.
void TdtpEffectShape::DeleteEffect(int index)
{
    if (index < 0 || index >= EffectCount()) return;
    if (RecordsEffectUndo())
        RecordUndo(ckProperty, std::string(kInsertEffectProperty) + IntToText(index),
                   EffectXml(*FEffects[static_cast<size_t>(index)]));
    Repaint();
    FEffects.erase(FEffects.begin() + index);
    InvalidateRender();
    Changed();
}

bool TdtpEffectShape::RecordsEffectUndo() const
{
    const TdtpDocument* document = Document();
    return document && (document->UndoEnabled() || document->RecordsRedo());
}

// The index is checked before parsing, so a bad index does nothing. InsertEffect runs before
// LoadFromXml so the effect already has its shape. UpdateCache is called explicitly because
// loading bypasses the setters.
void TdtpEffectShape::InsertEffectFromXml(int index, const std::string& value)
{
    if (index < 0 || index > EffectCount()) return;
    pugi::xml_document scratch;
    xml::LoadDocument(scratch, {reinterpret_cast<const uint8_t*>(value.data()), value.size()},
                      "Effect parameters are corrupted");
    const pugi::xml_node element = scratch.document_element();
    const TEffectClassHolder& effectClass = FindEffectClass(xml::ReadString(element, "ClassName", ""));
    std::unique_ptr<TdtpEffect> effect = effectClass.Create ? effectClass.Create() : CreatePlainEffect();
    TdtpEffect* inserted = effect.get();
    InsertEffect(index, std::move(effect));
    inserted->LoadFromXml(element);
    inserted->UpdateCache();
    InvalidateRender();
}

// An index that TextToInt cannot read becomes -1 and is rejected by the range checks downstream.
// For example, "Effect:2" targets GetEffect(2), while a bare "Effect:" goes to the base shape's
// properties.
void TdtpEffectShape::SetPropertyByName(const std::string& name, const std::string& value)
{
    if (StartsWithText(name, kDeleteEffectProperty)) {
        DeleteEffect(TextToInt(name.substr(kDeleteEffectProperty.size()), -1));
        return;
    }
    if (StartsWithText(name, kInsertEffectProperty)) {
        InsertEffectFromXml(TextToInt(name.substr(kInsertEffectProperty.size()), -1), value);
        return;
    }
    if (name.size() <= kEffectProperty.size() ||
        !SameText(name.substr(0, kEffectProperty.size()), kEffectProperty)) {
        TdtpShape::SetPropertyByName(name, value);
        return;
    }
    TdtpEffect* effect = GetEffect(TextToInt(name.substr(kEffectProperty.size()), -1));
    if (!effect) return;
    pugi::xml_document scratch;
    xml::LoadDocument(scratch, {reinterpret_cast<const uint8_t*>(value.data()), value.size()},
                      "Effect parameters are corrupted");
    const pugi::xml_node element = scratch.document_element();
    // A record made for another kind of effect (the list changed since) is not forced onto this one.
    if (xml::ReadString(element, "ClassName", "") != effect->ClassName()) return;
    // The parameters as they are now go to the other list, so that Redo (or Undo after Redo) finds them.
    effect->RecordUndo();
    // BeforeChange runs before loading because the loaded parameters may move the margins, and the
    // old area must be repainted first.
    effect->BeforeChange();
    effect->LoadFromXml(element);
    effect->Changed();
}

// Records no undo; Clear empties the chain before the base shape clears itself.
void TdtpEffectShape::ClearEffects()
{
    if (FEffects.empty()) return;
    Repaint();
    FEffects.clear();
    InvalidateRender();
}

void TdtpEffectShape::Clear()
{
    ClearEffects();
    TdtpShape::Clear();
}

bool TdtpEffectShape::HasEffects() const
{
    return TdtpShape::HasEffects() ||
           std::any_of(FEffects.begin(), FEffects.end(), [](const auto& e) { return e->Enabled(); });
}

// True for an empty chain; one enabled effect that does not run on a window keeps the whole cache.
bool TdtpEffectShape::CacheMayBeClipped() const
{
    return std::all_of(FEffects.begin(), FEffects.end(),
                       [](const auto& e) { return !e->Enabled() || e->RunsOnAWindow(); });
}

// Example chain [A, B with source 0, C with source -1]: C causes FOwnRendering to be copied before
// any effect runs, and B sets A's FKeepResult. After A runs, its output is copied for B to read
// through GetSourceBitmap.
void TdtpEffectShape::ApplyEffects(TBitmap32& bitmap, const TdtpRenderInfo& info)
{
    const int count = EffectCount();
    for (const auto& effect : FEffects) {
        const int source = effect->Source();
        if (source == kEffectSourceOwnRendering && !FOwnRendering) {
            FOwnRendering = std::make_unique<TBitmap32>();
            FOwnRendering->Assign(bitmap);
        } else if (source >= 0 && source < count) {
            // An index source out of range is simply not marked; GetSourceBitmap then finds no
            // copy.
            FEffects[static_cast<size_t>(source)]->FKeepResult = true;
        }
    }
    // The copies live for this one run only, also when an effect fails.
    struct TChainCleanup {
        TdtpEffectShape& Shape;
        ~TChainCleanup()
        {
            for (const auto& effect : Shape.FEffects) {
                effect->FKeepResult = false;
                effect->FResultCopy.reset();
            }
            Shape.FOwnRendering.reset();
        }
    } cleanup{*this};
    for (const auto& effect : FEffects) {
        if (effect->Enabled()) effect->Apply(bitmap, info);
        // A kept effect is copied even when it is disabled: its copy is then the bitmap as it
        // stood at that place in the chain.
        if (effect->FKeepResult) {
            effect->FResultCopy = std::make_unique<TBitmap32>();
            effect->FResultCopy->Assign(bitmap);
        }
    }
    // The base shape's own effects run after the whole chain.
    TdtpShape::ApplyEffects(bitmap, info);
}

void TdtpEffectShape::AdjustMargins(float& left, float& top, float& right, float& bottom) const
{
    // Every effect, enabled or not, may enlarge the margins, and then the base shape adds its own.
    for (const auto& effect : FEffects) effect->AdjustMargins(left, top, right, bottom);
    TdtpShape::AdjustMargins(left, top, right, bottom);
}

void TdtpEffectShape::CollectArchiveNames(std::vector<std::string>& list) const
{
    TdtpShape::CollectArchiveNames(list);
    for (const auto& effect : FEffects) effect->CollectArchiveNames(list);
}

void TdtpEffectShape::SaveToXml(pugi::xml_node node) const
{
    TdtpShape::SaveToXml(node);
    for (size_t i = 0; i < FEffects.size(); ++i) {
        pugi::xml_node element = node.append_child("Effect");
        // The index is written 1-based and is not read back by LoadFromXml.
        xml::WriteIndex(element, static_cast<int>(i) + 1);
        FEffects[i]->SaveToXml(element);
    }
}

void TdtpEffectShape::LoadFromXml(pugi::xml_node node)
{
    TdtpShape::LoadFromXml(node);
    // The "Index" attribute is not read: the document order is the chain order, and an unknown class keeps
    // its place as an effect that does nothing.
    for (const pugi::xml_node element : xml::FindChildren(node, "Effect")) {
        const TEffectClassHolder& effectClass = FindEffectClass(xml::ReadString(element, "ClassName", ""));
        std::unique_ptr<TdtpEffect> effect = effectClass.Create ? effectClass.Create() : CreatePlainEffect();
        TdtpEffect* added = effect.get();
        // AddEffect comes before loading so the effect has its shape. Loading bypasses the
        // setters, so no undo is recorded, and UpdateCache then rebuilds the derived values.
        AddEffect(std::move(effect));
        added->LoadFromXml(element);
        added->UpdateCache();
    }
    InvalidateRender();
}

// ---- TdtpGroupShape ----

void TdtpGroupShape::AddSelectedShapes()
{
    TdtpDocument* document = Document();
    if (!document) return;
    // Walking from the top and inserting each shape at 0 keeps the page's paint order among the
    // children. Extracting higher indices first leaves the lower ones valid.
    for (int i = document->ShapeCount() - 1; i >= 0; --i) {
        TdtpShape* shape = document->GetShape(i);
        if (shape == this || !shape->Selected()) continue;
        InsertShape(0, document->ExtractShape(shape));
    }
    // Fitting happens after every child is in, so the group's box covers them all.
    FitToChildren();
    SetSelected(true);
}

void TdtpGroupShape::ReflectChild(TdtpShape& child) const
{
    if (!Mirrored() && !Flipped()) return;
    // The group's mirror shows each child reflected in the group's box: the child takes the mirror over
    // itself (which reflects it about its own centre and negates its angle) and its centre moves to its
    // reflection.
    const TFloatPoint centre = child.ShapeToDoc({child.DocWidth() / 2, child.DocHeight() / 2});
    if (Mirrored()) child.SetMirrored(!child.Mirrored());
    if (Flipped()) child.SetFlipped(!child.Flipped());
    const float dx = Mirrored() ? DocWidth() - 2 * centre.X : 0;
    const float dy = Flipped() ? DocHeight() - 2 * centre.Y : 0;
    child.MoveTo(child.DocLeft() + dx, child.DocTop() + dy);
}

void TdtpGroupShape::Ungroup()
{
    TdtpDocument* document = Document();
    if (!document) return;
    int index = IndexInParent() + 1;
    // Always takes child 0, and ExtractShape removes it, so the loop ends with the group empty.
    // Increasing the index keeps the children's order above the group.
    while (ShapeCount() > 0) {
        TdtpShape* child = GetShape(0);
        child->SetAllowSelect(true);
        // The reflection is done in the group's coordinates before the corner is mapped to the
        // page.
        ReflectChild(*child);
        const TFloatPoint corner = ShapeToDoc({child->DocLeft(), child->DocTop()});
        child->MoveTo(corner.X, corner.Y);
        child->SetDocAngle(child->DocAngle() + DocAngle());
        document->InsertShape(index, ExtractShape(child));
        child->SetSelected(true);
        ++index;
    }
}
