/*
 * Tests a shape's chain of post-processing effects using a recording effect, TdtpMarkEffect. On
 * each Apply it appends to the shared runs list what pixel (0, 0) of its source held and the
 * render scale, then writes its own mark there. The suite registers that class once, and every
 * test starts from a cleared runs list and a 10 x 10 box shape. Render paints that shape into a 20
 * x 20 bitmap for a printer. Reading the marks in runs and in the render cache shows run order,
 * skipping, which bitmap each source index picks, how margins add up, list editing, and XML
 * loading, saving and copying.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "platform/XmlHelper.h"
#include "tests/engine/RenderTestSupport.h"

namespace {

// What each test effect saw when it ran: its name, pixel (0, 0) of its source (0 when it found none) and the
// render scale.
struct TRun {
    std::string Name;
    TColor32 Source;
    float Scale;
};
// Global so that Apply, called from inside the shape's paint, can record; SetUp clears it, so each
// fixture test sees only its own renders.
std::vector<TRun> runs;

// Writes its mark into pixel (0, 0) after noting what its source held there; asks for Margin mm all round.
class TdtpMarkEffect : public TdtpEffect {
public:
    static const char* StaticClassName() { return "TdtpMarkEffect"; }
    const char* ClassName() const override { return StaticClassName(); }

    // The source is read before the mark is written, so this run records what was there before,
    // while a later effect reading this result sees Mark.
    void Apply(TBitmap32& bitmap, const TdtpRenderInfo& info) override
    {
        const TBitmap32* source = GetSourceBitmap(bitmap);
        runs.push_back({Name, source ? source->Pixel(0, 0) : 0, info.Scale});
        bitmap.Pixel(0, 0) = Mark;
    }
    // Adds Margin on every side; the margin test shows the shape sums these over all its effects,
    // disabled ones included.
    void AdjustMargins(float& left, float& top, float& right, float& bottom) const override
    {
        left += Margin;
        top += Margin;
        right += Margin;
        bottom += Margin;
    }
    // Only Mark is written beyond the base fields; Name is not saved, so an effect loaded from XML
    // has an empty Name.
    void SaveToXml(pugi::xml_node node) const override
    {
        TdtpEffect::SaveToXml(node);
        xml::WriteInteger(node, "Mark", Mark, 0);
    }
    void LoadFromXml(pugi::xml_node node) override
    {
        TdtpEffect::LoadFromXml(node);
        // Mark goes through a 64-bit read and is narrowed to TColor32; a missing element reads 0.
        Mark = static_cast<TColor32>(xml::ReadInt64(node, "Mark", 0));
    }

    std::string Name;
    TColor32 Mark = 0;
    float Margin = 0;
};

// Appends a mark effect and returns it, still owned by the shape. The tests show the meaning of
// source: -2 (the default) reads the bitmap as the chain has left it so far, -1 reads the shape's
// own rendering, and 0 and up read the result of the effect at that index once it has run.
TdtpMarkEffect* AddMark(TdtpEffectShape& shape, const std::string& name, TColor32 mark, int source = -2)
{
    auto effect = std::make_unique<TdtpMarkEffect>();
    TdtpMarkEffect* added = effect.get();
    added->Name = name;
    added->Mark = mark;
    added->SetSource(source);
    shape.AddEffect(std::move(effect));
    return added;
}

class EffectChainTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        InitializeUnits();
        // Registers the mark class by name so that LoadFromXml can build it from ClassName.
        RegisterEffectClass<TdtpMarkEffect>(1);
    }
    void SetUp() override
    {
        runs.clear();
        // These bounds match the 10 x 10 rectangle that Render paints.
        shape.SetDocBounds(0, 0, 10, 10);
    }

    void Render(float scale = 2)
    {
        // The bitmap stays 20 x 20 at any scale; the tests read only pixel (0, 0), runs and the
        // cache.
        TBitmap32 bitmap(20, 20);
        TdtpRenderInfo info;
        info.Scale = scale;
        info.Device = dtPrinter;
        shape.Paint(bitmap, {0, 0, 10, 10}, true, info);
    }

    // The box paints itself in 0xFF102030, which the tests expect as the shape's own rendering.
    TTestBoxShape shape{0xFF102030};
};

TEST_F(EffectChainTest, EffectsRunInListOrderOnTheCacheAndDisabledOnesAreSkipped)
{
    AddMark(shape, "a", 0xFF000001);
    AddMark(shape, "b", 0xFF000002)->SetEnabled(false);
    AddMark(shape, "c", 0xFF000003);
    EXPECT_TRUE(shape.HasEffects());
    // Trace: a reads the box colour and writes 1; b is skipped; c reads 1 and writes 3, which is
    // what the cache holds afterwards.
    Render(4);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].Name, "a");
    EXPECT_EQ(runs[0].Source, 0xFF102030u) << "the shape's own rendering";
    EXPECT_EQ(runs[1].Name, "c");
    EXPECT_EQ(runs[1].Source, 0xFF000001u) << "a's output";
    EXPECT_FLOAT_EQ(runs[1].Scale, 4);
    EXPECT_EQ(shape.RenderCache()->Pixel(0, 0), 0xFF000003u);

    TTestBoxShape plain;
    auto disabled = std::make_unique<TdtpMarkEffect>();
    disabled->SetEnabled(false);
    plain.AddEffect(std::move(disabled));
    EXPECT_FALSE(plain.HasEffects()) << "only enabled effects make a shape post-processed";
}

TEST_F(EffectChainTest, SourcesNameTheOwnRenderingOrAnEarlierResult)
{
    AddMark(shape, "reads b", 0xFF0000AA, 2);  // b has not run yet: no copy
    AddMark(shape, "own", 0xFF0000BB, -1);
    AddMark(shape, "b", 0xFF0000CC, -2);
    AddMark(shape, "after own", 0xFF0000DD, 1);
    AddMark(shape, "after b", 0xFF0000EE, 2);
    AddMark(shape, "out of range", 0xFF0000FF, 9);
    Render();
    ASSERT_EQ(runs.size(), 6u);
    // Trace: 'reads b' finds no result at index 2 yet (0); 'own' reads the box colour; 'b' reads
    // the bitmap so far, holding BB from 'own'; 'after own' reads result 1 (BB); 'after b' reads
    // result 2 (CC); index 9 names nothing (0).
    const TColor32 expected[] = {0, 0xFF102030, 0xFF0000BB, 0xFF0000BB, 0xFF0000CC, 0};
    for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].Source, expected[i]) << runs[i].Name;
    for (int i = 0; i < shape.EffectCount(); ++i) {
        EXPECT_EQ(shape.GetEffect(i)->ResultCopy(), nullptr) << "copies live for one run only";
        EXPECT_FALSE(shape.GetEffect(i)->KeepResult());
    }
    EXPECT_EQ(shape.OwnRendering(), nullptr);
}

TEST_F(EffectChainTest, EveryEffectWidensTheMarginsEnabledOrNot)
{
    // Left: curb 0.5 + 1 from a + 2 from disabled b = 3.5. Bottom: 0 + 1 + 2 = 3.
    shape.SetCurbs(0.5f, 0, 0, 0);
    AddMark(shape, "a", 1)->Margin = 1;
    TdtpMarkEffect* b = AddMark(shape, "b", 2);
    b->Margin = 2;
    b->SetEnabled(false);
    // Margin is set on the effects after they were added, so the render is invalidated before the
    // margins are read.
    shape.InvalidateRender();
    EXPECT_FLOAT_EQ(shape.RenderMarginLeft(), 3.5f);
    EXPECT_FLOAT_EQ(shape.RenderMarginBottom(), 3);

    // With curbs (0, 0, 0, 0.25), flipping makes both top and bottom 0.25 + 3 = 3.25, while
    // mirroring leaves the left at 0 + 3.
    shape.SetMirrored(true);
    shape.SetCurbs(0, 0, 0, 0.25f);
    shape.SetFlipped(true);
    EXPECT_FLOAT_EQ(shape.RenderMarginTop(), 3.25f) << "flipped: top and bottom both take the larger";
    EXPECT_FLOAT_EQ(shape.RenderMarginLeft(), 3);

    // Deleting a (margin 1) leaves only b's 2 on the left.
    shape.DeleteEffect(0);
    EXPECT_FLOAT_EQ(shape.RenderMarginLeft(), 2);
}

TEST_F(EffectChainTest, ListEditsKeepTheListWhole)
{
    AddMark(shape, "a", 1);
    AddMark(shape, "b", 2);
    TdtpEffect* first = shape.GetEffect(0);

    // With two effects present, indices 3 and -1 are out of range and those effects are dropped;
    // index 2, equal to the count, appends.
    shape.InsertEffect(3, std::make_unique<TdtpMarkEffect>());
    shape.InsertEffect(-1, std::make_unique<TdtpMarkEffect>());
    EXPECT_EQ(shape.EffectCount(), 2) << "out of range: dropped";
    shape.InsertEffect(2, std::make_unique<TdtpMarkEffect>());
    EXPECT_EQ(shape.EffectCount(), 3);
    EXPECT_EQ(shape.GetEffect(2)->Shape(), &shape);

    // A null effect is refused with -1. Lookups past the end or for null give null and -1,
    // deleting index 7 does nothing, and removing a shifts b to index 0.
    EXPECT_EQ(shape.AddEffect(nullptr), -1);
    EXPECT_EQ(shape.GetEffect(3), nullptr);
    EXPECT_EQ(shape.IndexOfEffect(nullptr), -1);
    shape.DeleteEffect(7);
    shape.RemoveEffect(first);
    EXPECT_EQ(shape.EffectCount(), 2);
    EXPECT_EQ(static_cast<TdtpMarkEffect*>(shape.GetEffect(0))->Name, "b");

    // ForceBitmap makes the render fill the cache, so CacheScale turns nonzero.
    shape.SetForceBitmap(true);
    Render();
    EXPECT_NE(shape.CacheScale(), 0);
    shape.GetEffect(0)->SetEnabled(false);
    EXPECT_EQ(shape.CacheScale(), 0) << "switching an effect renders the shape anew";
}

TEST_F(EffectChainTest, XmlKeepsThePlacesOfUnknownEffects)
{
    // Effect 2 names an unregistered class, and effect 3 has no Enabled element.
    const char* text = R"(<Shape>
        <ClassName>TdtpEffectShape</ClassName>
        <Effect Index="1"><ClassName>TdtpMarkEffect</ClassName><Enabled>True</Enabled><Mark>7</Mark></Effect>
        <Effect Index="2"><ClassName>TdtpNoSuchEffect</ClassName><Enabled>True</Enabled></Effect>
        <Effect Index="3"><ClassName>TdtpMarkEffect</ClassName><Source>0</Source><Mark>9</Mark></Effect>
    </Shape>)";
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(text));
    TdtpEffectShape loaded;
    loaded.LoadFromXml(document.first_child());
    ASSERT_EQ(loaded.EffectCount(), 3);
    EXPECT_STREQ(loaded.GetEffect(0)->ClassName(), "TdtpMarkEffect");
    // The unknown class loads as a base TdtpEffect in its own place, so later indices and Source
    // values still point at the same effects.
    EXPECT_STREQ(loaded.GetEffect(1)->ClassName(), "TdtpEffect");
    EXPECT_TRUE(loaded.GetEffect(1)->Enabled());
    const auto* third = static_cast<const TdtpMarkEffect*>(loaded.GetEffect(2));
    EXPECT_FALSE(third->Enabled()) << "a missing Enabled reads as False";
    EXPECT_EQ(third->Source(), 0);
    EXPECT_EQ(third->Mark, 9u);
    EXPECT_TRUE(TdtpMarkEffect().Enabled()) << "an effect made in code starts enabled";

    // Written and read back: Source 0 and a disabled effect survive.
    pugi::xml_document saved;
    // Saving writes an Index for each effect, counting from 1, as the last check reads 3 for the
    // third.
    loaded.SaveToXml(saved.append_child("Shape"));
    TdtpEffectShape reread;
    reread.LoadFromXml(saved.first_child());
    ASSERT_EQ(reread.EffectCount(), 3);
    EXPECT_EQ(reread.GetEffect(2)->Source(), 0);
    EXPECT_FALSE(reread.GetEffect(2)->Enabled());
    EXPECT_TRUE(reread.GetEffect(0)->Enabled());
    EXPECT_EQ(xml::ReadIndex(xml::FindChildren(saved.first_child(), "Effect")[2], 0), 3);

    // Assign carries Mark along with the base Source and Enabled values.
    TdtpMarkEffect copy;
    copy.Assign(*third);
    EXPECT_EQ(copy.Mark, 9u);
    EXPECT_EQ(copy.Source(), 0);
    EXPECT_FALSE(copy.Enabled());
}

TEST(EffectRegistry, LooksUpExactNamesAndNamesEffectsForDisplay)
{
    InitializeUnits();
    // Lookup is exact and case-sensitive; a lowercase or empty name yields the base entry.
    EXPECT_EQ(FindEffectClass("TdtpEffect").Flag, 0);
    EXPECT_EQ(FindEffectClass("tdtpeffect").ClassName, "TdtpEffect") << "no match falls back to the base";
    EXPECT_EQ(FindEffectClass("").ClassName, "TdtpEffect");

    struct TdtpSepiaEffect : TdtpEffect {
        const char* ClassName() const override { return "TdtpSepiaEffect"; }
    };
    struct TdtpFxEffect : TdtpEffect {
        const char* ClassName() const override { return "TdtpFxEffect"; }
    };
    // The display name drops the leading Tdtp and the trailing Effect; in TdtpEffect nothing is
    // left between them.
    EXPECT_EQ(TdtpSepiaEffect().GetDisplayName(), "Sepia");
    EXPECT_EQ(TdtpFxEffect().GetDisplayName(), "Fx");
    EXPECT_EQ(TdtpEffect().GetDisplayName(), "") << "too short to cut";
}

}  // namespace
