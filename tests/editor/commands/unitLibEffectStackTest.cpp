// The fixed effect stack: what a new shape carries (checked in its saved XML by Python's ElementTree and in
// its pixels), what opening a project completes page by page, and leaving an effect preview.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "../../TestHome.h"
#include "SelectionCommandsFixture.h"
#include "editor/commands/FileCommands.h"
#include "editor/models/MainController.h"
#include "engine/effects/dtpGradientEffects.h"
#include "engine/effects/dtpMaskEffects.h"
#include "engine/shapes/dtpPolygonShape.h"

namespace {

using EffectStackTest = SelectionCommandsFixture;

// The twelve listed class names of the fixed slots, in slot order; the gradient class fills three
// of them. The list serves both to check a new stack and to build the thirteen-effect shape saved
// in the second test.
constexpr std::array<const char*, kFixedEffectCount> kSlotClasses = {
    "TdtpGradientEffect", "TdtpShadowEffect",      "TdtpTextureEffect",   "TdtpFrameEffect",
    "TdtpBlurEffect",     "TdtpBrightContrEffect", "TdtpHSLAdjustEffect", "TdtpGradientEffect",
    "TdtpGradientEffect", "TdtpEmbossEffect",      "TdtpMaskEffect",      "TdtpSepiaEffect"};

// Runs the command through the shell and collects its standard output in chunks of up to 255
// characters; standard error is not captured. If the pipe cannot be opened, the result is an empty
// string, so a later comparison fails instead of crashing.
std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    pclose(pipe);
    return output;
}

// Every render uses the same 160 by 80 size and mode, so two bitmaps can be compared pixel by
// pixel.
std::unique_ptr<TBitmap32> Render(TdtpShape& shape)
{
    return shape.RenderToBitmap(160, 80, dtScreen, 4);
}

}  // namespace

TEST_F(EffectStackTest, ANewShapeCarriesTwelveDisabledEffectsInSlotOrder)
{
    auto* shape = Add<TdtpRectangleShape>();
    // Add already built the stack. The count check below shows that a second build adds no
    // duplicates and records no undo step.
    BuildEffectStack(Ctx, shape);  // a second time changes nothing

    ASSERT_EQ(shape->EffectCount(), kFixedEffectCount);
    for (int slot = 0; slot < kFixedEffectCount; ++slot) {
        EXPECT_STREQ(shape->GetEffect(slot)->ClassName(), kSlotClasses[slot]) << slot;
        EXPECT_FALSE(shape->GetEffect(slot)->Enabled()) << slot;
    }
    EXPECT_EQ(State.CurrentShape, shape);
    EXPECT_EQ(Document.UndoCount(), 0);

    // The saved shape, read by a reader no one here wrote.
    TTestHome home;
    const std::string path = (home.Root() / "shape.xml").string();
    {
        pugi::xml_document scratch;
        shape->SaveToXml(scratch.append_child("Shape"));
        std::ofstream(path) << xml::SaveDocument(scratch);
    }
    // The script prints each Effect child of the root's ClassName, from a child element or else an
    // attribute, one per line. Comparing against the names, each followed by a newline, checks
    // both order and count.
    const std::string listed = RunCommand(
        "python3 -c \"import sys, xml.etree.ElementTree as ET\n"
        "for e in ET.parse(sys.argv[1]).getroot().findall('Effect'):\n"
        "    c = e.find('ClassName')\n"
        "    print(c.text if c is not None else e.get('ClassName'))\" " +
        path);
    std::string expected;
    for (const char* name : kSlotClasses) expected += std::string(name) + "\n";
    EXPECT_EQ(listed, expected);

    // Switched off, the stack changes no pixel.
    TdtpRectangleShape plain;
    // The pixel comparison holds only if these bounds match those the fixture's Add gave shape.
    plain.SetDocBounds(10, 10, 40, 20);
    const auto withStack = Render(*shape);
    const auto without = Render(plain);
    ASSERT_TRUE(withStack && without);
    ASSERT_EQ(withStack->Width(), without->Width());
    ASSERT_EQ(withStack->Height(), without->Height());
    // std::equal reads without's pixels only up to withStack's length, which the asserted equal
    // size makes sufficient.
    EXPECT_TRUE(
        std::equal(withStack->Pixels().begin(), withStack->Pixels().end(), without->Pixels().begin()));
}

TEST_F(EffectStackTest, OpeningKeepsSavedEffectsAndFillsEachPageAsItIsRead)
{
    TTestHome home;
    const std::string path = (home.Root() / "stacks.dtp").string();
    {
        TdtpDocument source;
        // Written as the editor writes a project, with its "Version": an older file would have every page
        // read at once for its repair.
        source.OnSaveAdditionalInfo = [this](TdtpDocument*, pugi::xml_node node) {
            WriteProjectDetails(Ctx, node);
        };
        source.NewDocument();
        auto three = std::make_unique<TdtpRectangleShape>();
        // Page one saves only three effects, two of them enabled. Opening must keep them and
        // complete the stack to the fixed count.
        three->AddNewEffect(FindEffectClass("TdtpGradientEffect"), true);
        three->AddNewEffect(FindEffectClass("TdtpShadowEffect"), true);
        three->AddNewEffect(FindEffectClass("TdtpTextureEffect"), false);
        source.AddShape(std::move(three));
        source.AddPage();
        source.SetCurrentPageIndex(1);
        auto thirteen = std::make_unique<TdtpEllipseShape>();
        // Page two saves all twelve disabled plus a thirteenth, a mask effect holding one polygon
        // mask.
        for (const char* name : kSlotClasses) thirteen->AddNewEffect(FindEffectClass(name), false);
        auto shaped = std::make_unique<TdtpMaskEffect>();
        shaped->AddMask(std::make_unique<TdtpPolygonMask>());
        thirteen->AddEffect(std::move(shaped));
        source.AddShape(std::move(thirteen));
        source.SetCurrentPageIndex(0);
        source.SaveToFile(path);
    }
    TMainController controller(Ctx);
    // Bound before OpenDocument, so that whatever the controller hooks on the document is in place
    // when the first page is read.
    controller.BindDocumentEvents();
    ASSERT_TRUE(OpenDocument(Ctx, path, false));

    auto* first = dynamic_cast<TdtpEffectShape*>(Document.GetPage(0)->GetShape(0));
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->EffectCount(), kFixedEffectCount);
    EXPECT_TRUE(first->GetEffect(esGradient)->Enabled());
    EXPECT_TRUE(first->GetEffect(esShadow)->Enabled());
    // Slots from esFrame onward must hold their default, disabled classes; the saved texture slot
    // is not checked here.
    for (int slot = esFrame; slot < kFixedEffectCount; ++slot) {
        EXPECT_STREQ(first->GetEffect(slot)->ClassName(), kSlotClasses[slot]) << slot;
        EXPECT_FALSE(first->GetEffect(slot)->Enabled()) << slot;
    }
    EXPECT_FLOAT_EQ(first->Constraints().MaxWidth, kEditorShapeMaxSize);
    EXPECT_FLOAT_EQ(first->Constraints().MaxHeight, kEditorShapeMaxSize);

    // The second page is read only when it is shown, and completed then without counting as a change.
    ASSERT_FALSE(Document.GetPage(1)->IsLoaded());
    // Showing the page is what reads it; its completion must leave Modified false and the undo
    // count at zero.
    Document.SetCurrentPageIndex(1);
    auto* second = dynamic_cast<TdtpEffectShape*>(Document.GetPage(1)->GetShape(0));
    ASSERT_NE(second, nullptr);
    // The thirteenth saved effect is kept beyond the fixed count, and the mask stays in the
    // esShapeMask slot.
    ASSERT_EQ(second->EffectCount(), kFixedEffectCount + 1);
    EXPECT_NE(dynamic_cast<TdtpMaskEffect*>(second->GetEffect(esShapeMask)), nullptr);
    EXPECT_FLOAT_EQ(second->Constraints().MaxWidth, kEditorShapeMaxSize);
    EXPECT_FALSE(Document.Modified());
    EXPECT_EQ(Document.UndoCount(), 0);
}

TEST_F(EffectStackTest, LeavingAPreviewSwitchesBackToTheAppliedSlot)
{
    auto* a = Add<TdtpRectangleShape>();
    auto* b = Add<TdtpEllipseShape>();
    auto* untouched = Add<TdtpStarShape>(false);
    for (TdtpShape* shape :
         {static_cast<TdtpShape*>(a), static_cast<TdtpShape*>(b), static_cast<TdtpShape*>(untouched)})
        Slot(shape, esShadow)->SetEnabled(true);
    // Cleared so that the single Undo below takes back only what leaving the preview did.
    Document.ClearUndo();

    // Nothing pending: nothing happens.
    State.PreviewEffectSlot = esShadow;
    State.AppliedEffectSlot = esGradient;
    leaveEffectEditing(Ctx);
    EXPECT_TRUE(Slot(a, esShadow)->Enabled());

    State.PreviewPending = true;
    // With a preview pending, the shapes added without false (a and b) switch from the preview
    // slot to the applied slot, while the one added with false keeps its shadow. Pending is
    // cleared, and the preview slot becomes kNoEffectSlot.
    leaveEffectEditing(Ctx);
    for (TdtpShape* shape : {static_cast<TdtpShape*>(a), static_cast<TdtpShape*>(b)}) {
        EXPECT_FALSE(Slot(shape, esShadow)->Enabled());
        EXPECT_TRUE(Slot(shape, esGradient)->Enabled());
    }
    EXPECT_TRUE(Slot(untouched, esShadow)->Enabled());
    EXPECT_FALSE(Slot(untouched, esGradient)->Enabled());
    EXPECT_FALSE(State.PreviewPending);
    EXPECT_EQ(State.PreviewEffectSlot, kNoEffectSlot);
    // One step takes it back.
    Document.Undo();
    EXPECT_TRUE(Slot(a, esShadow)->Enabled());
    EXPECT_TRUE(Slot(b, esShadow)->Enabled());
    EXPECT_FALSE(Slot(b, esGradient)->Enabled());
}
