/*
 * Builds the effect controls from the EffectCommands tables. Every effect row gets a ribbon set,
 * and also a legacy set when it names a legacy panel. Each set is made of the row's sliders with
 * their number edits, its colour buttons and an Apply/Cancel pair, all placed by one TFramePlacer.
 * Then come the mask bar and the Effects chooser. Every handler runs its command through Run,
 * which passes a label and the undo-group flag to RunUserAction. EffectPanelsNames lists the
 * object names of all these controls, worked out once from the same tables.
 */
#include "editor/panels/EffectPanels.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <optional>
#include <vector>

#include "editor/QtStrings.h"
#include "editor/commands/CommandStates.h"
#include "editor/commands/EffectCommands.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/Guarded.h"
#include "editor/commands/ObjectCommands.h"
#include "editor/commands/unitLibEffectStack.h"
#include "editor/panels/ColorButton.h"
#include "editor/panels/FramePlacer.h"
#include "editor/panels/PanelSite.h"
#include "editor/panels/Ribbon.h"
#include "editor/panels/SliderEdit.h"
#include "editor/panels/SliderMoves.h"

namespace {

using N = std::string_view;

// One user action: one undo group (unless a slider drag holds one open), failures logged by Guarded.
void Run(TEditorContext* ctx, const char* where, bool ownGroup, const std::function<void()>& action)
{
    RunUserAction(*ctx, where, action, ownGroup);
}

// The handler is copied into the slot's lambda, so a temporary passed by the caller stays valid.
QToolButton& AddButton(TFramePlacer& placer, QWidget& cell, N name, const char* caption,
                       const std::function<void()>& clicked)
{
    auto& button = placer.Add<QToolButton>(cell, name);
    button.setText(QString::fromLatin1(caption));
    QObject::connect(&button, &QToolButton::clicked, &button, [clicked] { clicked(); });
    return button;
}

// The lambdas keep the row pointer, so the row table must live as long as the controls do.
TSliderEdit& AddSlider(TFramePlacer& placer, TEditorContext* ctx, const TEffectSliderRow* row)
{
    QWidget& cell = placer.Cell(row->Caption);
    auto& slider = placer.Add<TPanelSlider>(cell, row->Slider);
    slider.setOrientation(Qt::Horizontal);
    slider.setRange(row->Min, row->Max);
    slider.setValue(row->Initial);
    slider.setMinimumWidth(70);
    auto& edit = placer.Add<TSliderEdit>(cell, row->Edit, slider, row->EditMin, row->EditMax, false);
    // The first rule turns a typed number into a slider position, and the second turns a position
    // into the number the edit shows.
    edit.SetNumberRule([row](int number) { return EffectSliderPosition(*row, number); },
                       [row](int position) { return EffectEditShows(*row, position); });
    // The key filter judges each keystroke against the current text; the parser reads the finished
    // text as a number.
    edit.SetEditRules(
        [row](const std::string& text, char32_t key) { return EffectEditKeyPasses(*row, text, key); },
        [row](const std::string& text) { return EffectEditNumber(*row, text); });
    TSliderEdit* shown = &edit;
    // The slider reports each position it shows, so the edit follows drags and set values alike.
    slider.OnShow = [shown](int position) { shown->ShowPosition(position); };
    // BindSliderMoves supplies ownGroup, so a drag can put all its changes into one undo group.
    BindSliderMoves(*ctx, slider, [ctx, row](int position, bool ownGroup) {
        Run(ctx, row->Caption, ownGroup, [&] { EffectSliderChanged(*ctx, *row, position); });
    });
    // Enter moved the slider silently; its change runs here, whether the position changed or not.
    QObject::connect(&edit, &TSliderEdit::Entered, &edit, [ctx, row](int position) {
        Run(ctx, row->Caption, true, [&] { EffectSliderChanged(*ctx, *row, position); });
    });
    return edit;
}

void AddColor(TFramePlacer& placer, TEditorContext* ctx, const TEffectColorRow* row)
{
    auto& button = placer.Add<TColorButton>(placer.Cell(row->Caption), row->Button);
    button.setFixedSize(36, 24);
    // The picked colour is not passed on: EffectColorChanged gets only the context and the row.
    QObject::connect(&button, &TColorButton::ColorPicked, &button, [ctx, row](const QColor&) {
        Run(ctx, row->Caption, true, [&] { EffectColorChanged(*ctx, *row); });
    });
}

void AddApplyCancel(TFramePlacer& placer, TEditorContext* ctx, TEffectKind kind, N apply, N cancel,
                    bool legacy, const std::vector<TSliderEdit*>& edits)
{
    QWidget& cell = placer.Cell();
    // The edits vector is copied into the lambda, so Apply still reaches every edit after BuildSet
    // returns.
    AddButton(placer, cell, apply, "Apply", [ctx, kind, edits] {
        // A number typed without Enter is what the person sees, so it is what Apply keeps.
        for (TSliderEdit* edit : edits) edit->CommitTyped();
        Run(ctx, "effect apply", true, [&] { ApplyEffect(*ctx, kind); });
    });
    QToolButton& cancelButton = AddButton(placer, cell, cancel, "Cancel", [ctx, kind] {
        Run(ctx, "effect cancel", true, [&] { CancelEffect(*ctx, kind); });
    });
    // A legacy Cancel waits for a change of its effect.
    if (legacy) cancelButton.setEnabled(false);
}

// Rows are kept in table order, matched on both Kind and Set; only the sliders' edits are gathered
// for Apply to commit.
void BuildSet(TPanelSite& site, const TEffectRow& effect, TEffectSet set)
{
    TEditorContext* ctx = &site.Context;
    const bool legacy = set == TEffectSet::Legacy;
    TFramePlacer placer(site, legacy ? effect.LegacyPanel : effect.RibbonBar);
    std::vector<TSliderEdit*> edits;
    for (const TEffectSliderRow& row : EffectSliderRows())
        if (row.Kind == effect.Kind && row.Set == set) edits.push_back(&AddSlider(placer, ctx, &row));
    for (const TEffectColorRow& row : EffectColorRows())
        if (row.Kind == effect.Kind && row.Set == set) AddColor(placer, ctx, &row);
    AddApplyCancel(placer, ctx, effect.Kind, legacy ? effect.LegacyApply : effect.RibbonApply,
                   legacy ? effect.LegacyCancel : effect.RibbonCancel, legacy, edits);
}

void BuildMaskBar(TPanelSite& site)
{
    TEditorContext* ctx = &site.Context;
    TFramePlacer placer(site, frames::AdvToolBarMaskTools);
    struct TMaskButton {
        N Name;
        const char* Caption;
        const char* Mask;
    };
    constexpr TMaskButton kMasks[] = {{ctl::btnStarMask, "Star", "star"},
                                      {ctl::btnEllipseMask, "Ellipse", "Ellipse"},
                                      {ctl::btnRndMask, "Round Rectangle", "Rect"}};
    for (const TMaskButton& mask : kMasks) {
        // The mask name is copied into a std::string so that the lambda owns its own copy.
        const std::string name = mask.Mask;
        AddButton(placer, placer.Cell(), mask.Name, mask.Caption,
                  [ctx, name] { Run(ctx, "mask", true, [&] { ApplyEffectMask(*ctx, name); }); });
    }
    QWidget& cell = placer.Cell();
    AddButton(placer, cell, ctl::AdvGlowButton9, "Apply", [] {});
    AddButton(placer, cell, ctl::AdvGlowButton16, "Cancel",
              [ctx] { Run(ctx, "mask cancel", true, [&] { CancelEffectMask(*ctx); }); });
}

// The "Effects" menu button sits beside the colour chooser of the colour page, where the effect bars are.
void BuildChooser(TPanelSite& site)
{
    TEditorContext* ctx = &site.Context;
    TRibbonToolBar& bar = FrameOf<TRibbonToolBar>(site, frames::AdvToolBarColor);
    auto* button = new QToolButton(&bar);
    button->setObjectName(ToQString(ctl::AdvGMbChooseEffect));
    button->setText(QStringLiteral("Effects"));
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    menu->setObjectName(ToQString(ctl::AdvPMEffectSelect));
    for (const TEffectMenuItem& item : EffectMenuItems()) {
        QAction* action = menu->addAction(QString::fromLatin1(item.Caption));
        action->setObjectName(ToQString(item.Name));
        // The view points into the menu table's entry, which must outlive the action.
        const N name = item.Name;
        // Going to another effect leaves the one being edited: a preview neither applied nor cancelled is
        // taken back, as moving to another row of the effect list took it back.
        QObject::connect(action, &QAction::triggered, action, [ctx, name] {
            Guarded("effect menu", [&] {
                leaveEffectEditing(*ctx);
                ChooseEffectBar(*ctx, name);
            });
        });
    }
    button->setMenu(menu);
    bar.Content()->addWidget(button);
}

// The names come in the order in which the tables list them.
std::vector<std::string_view> AllNames()
{
    std::vector<std::string_view> names;
    for (const TEffectRow& effect : EffectRows())
        for (N name : {effect.LegacyApply, effect.LegacyCancel, effect.RibbonApply, effect.RibbonCancel})
            if (!name.empty()) names.push_back(name);
    for (const TEffectSliderRow& row : EffectSliderRows()) {
        names.push_back(row.Slider);
        names.push_back(row.Edit);
    }
    for (const TEffectColorRow& row : EffectColorRows()) names.push_back(row.Button);
    for (N name : {ctl::btnStarMask, ctl::btnEllipseMask, ctl::btnRndMask, ctl::AdvGlowButton9,
                   ctl::AdvGlowButton16, ctl::AdvGMbChooseEffect, ctl::AdvPMEffectSelect})
        names.push_back(name);
    for (const TEffectMenuItem& item : EffectMenuItems()) names.push_back(item.Name);
    return names;
}

}  // namespace

void BuildEffectPanels(TPanelSite& site)
{
    for (const TEffectRow& effect : EffectRows()) {
        // The ribbon set is always built; the legacy set only when the row names a legacy panel.
        if (!effect.LegacyPanel.empty()) BuildSet(site, effect, TEffectSet::Legacy);
        BuildSet(site, effect, TEffectSet::Ribbon);
        // The caption is set after the set is built, from the row's Latin-1 text.
        FrameOf<TRibbonToolBar>(site, effect.RibbonBar).SetCaption(QString::fromLatin1(effect.RibbonCaption));
    }
    BuildMaskBar(site);
    FrameOf<TRibbonToolBar>(site, frames::AdvToolBarMaskTools).SetCaption(QStringLiteral("Mask Tools"));
    auto& outline = FrameOf<QWidget>(site, ctl::panelObjectOutline);
    auto* column = new QVBoxLayout(&outline);
    column->addWidget(new QLabel(QStringLiteral("Object outline still to be done..."), &outline));
    BuildChooser(site);
}

std::span<const std::string_view> EffectPanelsNames()
{
    // Worked out on the first call and kept for later calls, so the returned span stays valid.
    static const std::vector<std::string_view> names = AllNames();
    return names;
}
