#pragma once
// Stand-ins for what other steps build: the fixed effect stack of the selection step, the main window's two
// frame calls over a plain widget tree, and the panel controls of the panel steps.

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include "editor/commands/CommandStates.h"
#include "editor/commands/LayerNames.h"
#include "editor/frame/MainFrames.h"
#include "editor/panels/ColorButton.h"
#include "editor/panels/PanelBinder.h"
#include "engine/dtpDocument.h"
#include "engine/dtpEffectShape.h"
#include "engine/effects/dtpBlurEffects.h"
#include "engine/effects/dtpColorEffects.h"
#include "engine/effects/dtpEmbossEffects.h"
#include "engine/effects/dtpFrameEffects.h"
#include "engine/effects/dtpGradientEffects.h"
#include "engine/effects/dtpMaskEffects.h"
#include "engine/effects/dtpShadowEffects.h"
#include "engine/effects/dtpTextureEffects.h"
#include "engine/shapes/dtpPolygonShape.h"

// The twelve effects of the fixed stack, in slot order, all switched off; the stack routines of the
// selection step build the same.
inline void GiveEffectStack(TdtpShape& shape, bool enabled = false)
{
    auto& effects = dynamic_cast<TdtpEffectShape&>(shape);
    std::vector<std::unique_ptr<TdtpEffect>> stack;
    stack.push_back(std::make_unique<TdtpGradientEffect>());
    stack.push_back(std::make_unique<TdtpShadowEffect>());
    stack.push_back(std::make_unique<TdtpTextureEffect>());
    stack.push_back(std::make_unique<TdtpFrameEffect>());
    stack.push_back(std::make_unique<TdtpBlurEffect>());
    stack.push_back(std::make_unique<TdtpBrightContrEffect>());
    stack.push_back(std::make_unique<TdtpHSLAdjustEffect>());
    stack.push_back(std::make_unique<TdtpGradientEffect>());
    stack.push_back(std::make_unique<TdtpGradientEffect>());
    stack.push_back(std::make_unique<TdtpEmbossEffect>());
    stack.push_back(std::make_unique<TdtpMaskEffect>());
    stack.push_back(std::make_unique<TdtpSepiaEffect>());
    for (auto& effect : stack) {
        TdtpEffect* added = effect.get();
        effects.AddEffect(std::move(effect));
        added->SetEnabled(enabled);
    }
}

// A star on the page with its effect stack, selected and focused, the panels following it.
inline TdtpStarShape& PlaceSelectedStar(TdtpDocument& document)
{
    auto star = std::make_unique<TdtpStarShape>();
    TdtpStarShape* placed = star.get();
    GiveEffectStack(*placed);
    document.AddShape(std::move(star));
    placed->SetDocBounds(10, 10, 60, 30);
    placed->SetSelected(true);
    document.SetFocusedShape(placed);
    document.DoSelectionChanged();
    return *placed;
}

// The window's ApplyStates and ReadState over any widget tree, through the binder.
class TBinderFrames : public TMainFrames {
public:
    TBinderFrames(QWidget& root, TEditorState& state) : FObjects(root), FState(state) {}
    void ApplyStates(std::span<const TFrameState> states) override
    {
        ApplyFrameStates(FObjects, states, FState);
    }
    TFrameState ReadState(std::string_view name) const override { return ReadFrameState(FObjects, name); }
    void MoveWindowTo(int, int) override {}
    void ZoomToPage() override {}
    void AcceptFileDrops(bool) override {}

private:
    mutable TNamedObjects FObjects;
    TEditorState& FState;
};

// One widget per emitted name, of the kind its states ask for (a colour button, a two-colour swatch, a text
// box, a slider, a checkable button). Every user and change signal counts as a handler run, so a test sees
// when setting a control ran one.
inline QWidget* AddStandInWidget(const std::string& name, const std::vector<TFrameState>& states,
                                 QWidget& parent, int& runs)
{
    QWidget* widget = nullptr;
    for (const TFrameState& state : states) {
        if (widget != nullptr) break;
        if (state.Value.typeId() == QMetaType::UInt) {
            auto* button = new TColorButton(&parent);
            QObject::connect(button, &TColorButton::ColorChanged, [&runs] { ++runs; });
            QObject::connect(button, &QAbstractButton::clicked, [&runs] { ++runs; });
            widget = button;
        } else if (state.Value.typeId() == QMetaType::QVariantList) {
            widget = new QFrame(&parent);
            widget->setProperty("colors", QVariantList{});
        } else if (state.Value.typeId() == QMetaType::QString) {
            auto* edit = new QLineEdit(&parent);
            QObject::connect(edit, &QLineEdit::textChanged, [&runs] { ++runs; });
            widget = edit;
        } else if (state.Value.isValid() || state.Range) {
            auto* slider = new QSlider(&parent);
            slider->setRange(-2000, 2000);
            QObject::connect(slider, &QSlider::valueChanged, [&runs] { ++runs; });
            QObject::connect(slider, &QSlider::sliderMoved, [&runs] { ++runs; });
            widget = slider;
        } else if (state.Checked) {
            auto* button = new QToolButton(&parent);
            button->setCheckable(true);
            QObject::connect(button, &QAbstractButton::toggled, [&runs] { ++runs; });
            QObject::connect(button, &QAbstractButton::clicked, [&runs] { ++runs; });
            widget = button;
        }
    }
    if (widget == nullptr) widget = new QWidget(&parent);
    widget->setObjectName(QString::fromStdString(name));
    return widget;
}

// What every panel sync refreshes first: the layers grid, which takes its rows whole, and the check box of
// its head. Returns the grid.
inline QWidget* AddLayersStandIns(QWidget& parent)
{
    auto* grid = new QFrame(&parent);
    grid->setObjectName(QString::fromLatin1(ctl::grdlayerOptions.data()));
    grid->setProperty("rows", QVariantList{});
    auto* allLayers = new QCheckBox(&parent);
    allLayers->setObjectName(QString::fromLatin1(ctl::chkAllLayer.data()));
    return grid;
}
