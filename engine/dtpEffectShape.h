#pragma once
// Effects: bitmap filters that run, in list order, over the render cache of the shape that owns them. Here
// are their base class, the registry through which they are created by class name, the shape that owns and
// runs an effect chain, and the group: a shape whose children move, scale, rotate and render as one object.

#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/dtpShape.h"

class TdtpEffectShape;

// Source values of an effect: the bitmap being processed, or the shape's rendering before any effect.
constexpr int kEffectSourceBitmap = -2;
constexpr int kEffectSourceOwnRendering = -1;

// Whether a parameter's change moves an effect's margins: the owner then repaints the old area first.
enum class TMarginChange { Stays, Moves };

// The steps of every setter of an effect's or a mask's parameters: nothing for an equal value; otherwise the
// undo record, the old area's repaint when the margins move, the new value and the new rendering.
template <class TOwner, class T>
void ChangeParameter(TOwner& owner, T& field, const std::type_identity_t<T>& value, TMarginChange margins)
{
    if (field == value) return;
    owner.RecordUndo();
    if (margins == TMarginChange::Moves) owner.BeforeChange();
    field = value;
    owner.Changed();
}

class TdtpEffect {
public:
    TdtpEffect() = default;
    virtual ~TdtpEffect();
    TdtpEffect(const TdtpEffect&) = delete;
    TdtpEffect& operator=(const TdtpEffect&) = delete;

    static const char* StaticClassName() { return "TdtpEffect"; }
    virtual const char* ClassName() const { return StaticClassName(); }

    // Takes over another effect's parameters through its XML.
    virtual void Assign(const TdtpEffect& source);
    // Before a change that alters the margins: the owner repaints its old area.
    virtual void BeforeChange();
    // Filters the bitmap in place; info.Scale is the bitmap's pixels per mm.
    virtual void Apply(TBitmap32& bitmap, const TdtpRenderInfo& info) {}
    // True when each result pixel comes from the pixels around it, no farther than the margins reach: the
    // effect may then run on a cache clipped to what can be seen. Effects laid out over the whole bitmap
    // (gradients, textures, masks) keep their caches whole.
    virtual bool RunsOnAWindow() const { return false; }
    // Rebuilds what is derived from the parameters (tables, palettes).
    virtual void UpdateCache() {}
    virtual void SetShape(TdtpEffectShape* shape) { FShape = shape; }
    // Enlarges the margins (mm) the effect needs around the box.
    virtual void AdjustMargins(float& left, float& top, float& right, float& bottom) const {}
    // The class name without its "Tdtp" prefix and "Effect" suffix.
    virtual std::string GetDisplayName() const;
    virtual void CollectArchiveNames(std::vector<std::string>& list) const {}
    virtual void LoadFromXml(pugi::xml_node node);
    virtual void SaveToXml(pugi::xml_node node) const;
    // After a change: the owner renders anew.
    virtual void AfterChange();

    void Changed();
    // Setters call this before they change a parameter: the owner shape records the effect's parameters as
    // they are, and one Undo brings them back whole.
    void RecordUndo() const;
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    int Source() const { return FSource; }
    void SetSource(int value);
    TdtpEffectShape* Shape() const { return FShape; }

    // The input named by Source while the chain runs: bitmap itself, the owner's rendering before any
    // effect, or the bitmap as it was right after effect n. None when that copy does not exist (yet).
    const TBitmap32* GetSourceBitmap(const TBitmap32& bitmap) const;

    // Chain transients: set while another effect names this one as its Source.
    bool KeepResult() const { return FKeepResult; }
    const TBitmap32* ResultCopy() const { return FResultCopy.get(); }

protected:
    template <class T>
    void SetParameter(T& field, const std::type_identity_t<T>& value,
                      TMarginChange margins = TMarginChange::Stays)
    {
        ChangeParameter(*this, field, value, margins);
    }

private:
    friend class TdtpEffectShape;

    bool FEnabled = true;
    TdtpEffectShape* FShape = nullptr;
    int FSource = kEffectSourceBitmap;
    bool FKeepResult = false;
    std::unique_ptr<TBitmap32> FResultCopy;
};

// A length (mm) read from an effect's XML: a text that is no finite number reads as 0, and anything beyond
// +-bound is held there, so that no margin computed from a file asks for a giant render cache.
float ReadEffectLength(pugi::xml_node node, std::string_view name, float bound);

using TdtpEffectFactory = std::unique_ptr<TdtpEffect> (*)();

struct TEffectClassHolder {
    std::string ClassName;
    TdtpEffectFactory Create = nullptr;
    int Flag = 0;  // 0 for the base class, 1 for every concrete effect
};

// Adds a class once; a class name already registered is ignored.
void RegisterEffectClass(std::string_view className, TdtpEffectFactory create, int flag);
template <class T>
void RegisterEffectClass(int flag)
{
    RegisterEffectClass(
        T::StaticClassName(), []() -> std::unique_ptr<TdtpEffect> { return std::make_unique<T>(); }, flag);
}
// The first registered class whose name equals className exactly (case-sensitive); TdtpEffect otherwise.
const TEffectClassHolder& FindEffectClass(std::string_view className);
const std::vector<TEffectClassHolder>& EffectClassList();

class TdtpEffectShape : public TdtpShape {
public:
    TdtpEffectShape() = default;
    ~TdtpEffectShape() override;

    static const char* StaticClassName() { return "TdtpEffectShape"; }
    const char* ClassName() const override { return StaticClassName(); }

    int EffectCount() const { return static_cast<int>(FEffects.size()); }
    TdtpEffect* GetEffect(int index) const;
    int IndexOfEffect(const TdtpEffect* effect) const;
    // Returns the new index, -1 for no effect.
    int AddEffect(std::unique_ptr<TdtpEffect> effect);
    TdtpEffect* AddNewEffect(const TEffectClassHolder& effectClass, bool enabled);
    // Out of range, the effect is dropped and the list stays as it was. Inserting and deleting are recorded
    // for undo (adding is not: it builds a shape's list before the user sees it).
    void InsertEffect(int index, std::unique_ptr<TdtpEffect> effect);
    void DeleteEffect(int index);
    void RemoveEffect(TdtpEffect* effect) { DeleteEffect(IndexOfEffect(effect)); }

    // The shape's rendering before any effect, kept while the chain runs for effects whose Source is -1.
    const TBitmap32* OwnRendering() const { return FOwnRendering.get(); }

    // Besides the shape's properties, "Effect:<index>" gives the effect at that index the parameters its
    // recorded XML holds; this is how an undo record of an effect's parameters is played back.
    void SetPropertyByName(const std::string& name, const std::string& value) override;
    void Clear() override;
    bool HasEffects() const override;
    bool CacheMayBeClipped() const override;
    void ApplyEffects(TBitmap32& bitmap, const TdtpRenderInfo& info) override;
    void AdjustMargins(float& left, float& top, float& right, float& bottom) const override;
    void CollectArchiveNames(std::vector<std::string>& list) const override;
    void SaveToXml(pugi::xml_node node) const override;
    void LoadFromXml(pugi::xml_node node) override;

private:
    void ClearEffects();
    bool RecordsEffectUndo() const;
    // Brings back an effect from the "Effect" element its deletion recorded.
    void InsertEffectFromXml(int index, const std::string& value);

    std::vector<std::unique_ptr<TdtpEffect>> FEffects;
    std::unique_ptr<TBitmap32> FOwnRendering;
};

class TdtpGroupShape : public TdtpEffectShape {
public:
    static const char* StaticClassName() { return "TdtpGroupShape"; }
    const char* ClassName() const override { return StaticClassName(); }

    // Takes the selected shapes of the document's current page, keeping their paint order, and fits itself
    // around them.
    void AddSelectedShapes();
    // Gives the children back to the page, directly above the group, at the same place on the page and
    // looking as they did in it (a mirrored or flipped group passes its mirror on to them). The group itself
    // stays, empty.
    void Ungroup();

private:
    void ReflectChild(TdtpShape& child) const;
};
