#pragma once
// A document with shapes that carry the editor's fixed effect stack, and the context the selection commands
// work on; the services and frames are the scripted fakes.

#include <gtest/gtest.h>

#include <memory>
#include <pugixml.hpp>
#include <string>

#include "../EditorFakes.h"
#include "editor/frame/EditorContext.h"
#include "editor/frame/EditorState.h"
#include "editor/commands/unitLibEffectStack.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpEffectShape.h"
#include "engine/dtpPage.h"
#include "platform/GlyphOutlines.h"
#include "platform/XmlHelper.h"

class SelectionCommandsFixture : public ::testing::Test {
protected:
    // Text shapes find their faces among the test fonts, through a configuration the suite owns.
    static void SetUpTestSuite() { SetGlyphFontConfigFile(SC_FIXTURES "/fonts/fonts.conf"); }
    static void TearDownTestSuite() { SetGlyphFontConfigFile(""); }
    void SetUp() override
    {
        InitializeUnits();
        Document.NewDocument();
        State.SelectionSyncOn = true;
    }
    void TearDown() override
    {
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
    }

    // A shape of class T on the current page with its fixed stack, selected or not; the undo list starts
    // empty after it.
    template <class T>
    T* Add(bool selected = true)
    {
        auto owned = std::make_unique<T>();
        T* shape = owned.get();
        Document.AddShape(std::move(owned));
        shape->SetDocBounds(10, 10, 40, 20);
        BuildEffectStack(Ctx, shape);
        shape->SetSelected(selected);
        Document.ClearUndo();
        return shape;
    }
    std::string PageXml() const
    {
        pugi::xml_document scratch;
        Document.CurrentPage()->SaveToXml(scratch.append_child("Page"));
        return xml::SaveDocument(scratch);
    }
    template <class E = TdtpEffect>
    static E* Slot(const TdtpShape* shape, int slot)
    {
        const auto* owner = dynamic_cast<const TdtpEffectShape*>(shape);
        return owner ? dynamic_cast<E*>(owner->GetEffect(slot)) : nullptr;
    }

    TdtpDocument Document;
    TEditorState State;
    TFakeServices Services;
    TFakeFrames Frames;
    TEditorContext Ctx{Document, State, Services, Frames};
};
