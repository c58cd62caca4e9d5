#pragma once
// The check every panel step runs over its panels: selecting a shape fills the panels and must never change
// the document. One shape of each kind, every effect slot switched on, is selected in turn; the undo and redo
// counts, the Modified flag and the page's XML stay as they were.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "PanelStandIns.h"
#include "engine/dtpDocument.h"
#include "engine/dtpEffectShape.h"
#include "engine/dtpPage.h"
#include "engine/effects/dtpGradientEffects.h"
#include "engine/effects/dtpShadowEffects.h"
#include "engine/shapes/dtpBitmapShape.h"
#include "engine/shapes/dtpExposedMetafile.h"
#include "engine/shapes/dtpLineShape.h"
#include "engine/shapes/dtpMemoShape.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/shapes/dtpPolygonText.h"
#include "engine/shapes/dtpProjectiveText.h"
#include "engine/shapes/dtpTextShape.h"

// One shape of every kind the panels tell apart.
inline std::vector<std::unique_ptr<TdtpShape>> OneShapeOfEachKind()
{
    std::vector<std::unique_ptr<TdtpShape>> shapes;
    shapes.push_back(std::make_unique<TdtpRectangleShape>());
    shapes.push_back(std::make_unique<TdtpRoundRectShape>());
    shapes.push_back(std::make_unique<TdtpStarShape>());
    shapes.push_back(std::make_unique<TdtpLineShape>());
    shapes.push_back(std::make_unique<TdtpBitmapShape>());
    shapes.push_back(std::make_unique<TdtpExposedMetafile>());
    shapes.push_back(std::make_unique<TdtpGroupShape>());
    shapes.push_back(std::make_unique<TdtpTextShape>());
    shapes.push_back(std::make_unique<TdtpMemoShape>());
    shapes.push_back(std::make_unique<TdtpCurvedText>());
    shapes.push_back(std::make_unique<TdtpWavyText>());
    shapes.push_back(std::make_unique<TdtpProjectiveText>());
    shapes.push_back(std::make_unique<TdtpOutLineText>());
    shapes.push_back(std::make_unique<TdtpSonyShape>());
    shapes.push_back(std::make_unique<TdtpPolyMemo>());
    return shapes;
}

inline std::string PageXml(const TdtpDocument& document)
{
    pugi::xml_document xml;
    document.CurrentPage()->SaveToXml(xml.append_child("Page"));
    std::ostringstream text;
    xml.save(text);
    return text.str();
}

// Puts one shape of each kind on the document's page, every slot on, then selects each in turn through the
// document's own events (the editor's handlers run as they do for a click).
inline void ExpectSelectingEachKindKeepsDocument(TdtpDocument& document)
{
    std::vector<TdtpShape*> placed;
    for (auto& shape : OneShapeOfEachKind()) {
        TdtpShape* raw = shape.get();
        raw->SetDocBounds(10, 10, 30, 20);
        if (dynamic_cast<TdtpEffectShape*>(raw) != nullptr) GiveEffectStack(*raw, true);
        document.AddShape(std::move(shape));
        placed.push_back(raw);
    }
    document.ClearUndo();
    document.SetModified(false);
    const std::string before = PageXml(document);
    for (TdtpShape* shape : placed) {
        document.ClearSelection();
        shape->SetSelected(true);
        document.SetFocusedShape(shape);
        document.DoSelectionChanged();
        EXPECT_EQ(document.UndoCount(), 0) << shape->ClassName();
        EXPECT_EQ(document.RedoCount(), 0) << shape->ClassName();
        EXPECT_FALSE(document.Modified()) << shape->ClassName();
    }
    document.ClearSelection();
    document.DoSelectionChanged();
    EXPECT_EQ(PageXml(document), before);
}
