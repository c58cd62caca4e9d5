/*
 * Builds the fill tool panels in two copies each: ribbon tool bar frames and legacy panels. The
 * tools are a mono colour, polygon colours, a gradient and a picture fill. Every control is placed
 * by name through TFramePlacer and connected to a fill command. Most actions go through Run for
 * one undo group, while palette, apply and cancel buttons go through Guarded alone. Sliders go
 * through BindSliderMoves, which decides when a move opens its own group. ColorFillPanelsNames
 * hands out kNames, the names of all controls built here.
 */
#include "editor/panels/ColorFillPanels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <optional>

#include "editor/QtStrings.h"
#include "editor/commands/ColorFill.h"
#include "editor/models/ColorPalettes.h"
#include "editor/commands/CommandStates.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/Guarded.h"
#include "editor/frame/MainFrames.h"
#include "editor/commands/ObjectCommands.h"
#include "editor/commands/PanelSync.h"
#include "editor/commands/unitLibSelection.h"
#include "editor/panels/ColorButton.h"
#include "editor/panels/FramePlacer.h"
#include "editor/panels/GradientSwatch.h"
#include "editor/panels/PanelCombos.h"
#include "editor/panels/PanelSite.h"
#include "editor/panels/Ribbon.h"
#include "editor/panels/SliderEdit.h"
#include "editor/panels/SliderMoves.h"

namespace {

using N = std::string_view;
namespace f = frames;

// Lists every control built below, grouped by tool, with the ribbon copy before the legacy copy;
// the frames they sit in are not listed.
constexpr N kNames[] = {
    // Mono colour.
    ctl::CbMonoColor, ctl::AdvGlowMenuButtonColor, ctl::AdvGbSolidApply, ctl::AdvGbSilidCancel,
    ctl::cpbMonocolor, ctl::btnAdvancedColor, ctl::btnSolidColorApply, ctl::btnSolidColorCancel,
    // Polygon colours.
    ctl::AdvGBSolid2Apply, ctl::AdvGBSolid2Cancel, ctl::btnPolygonColorApply, ctl::btnPolygonColorCancel,
    // Gradient.
    ctl::CcbGradientColor1, ctl::CcbGradientColor2, ctl::XTBgradientAlpha1, ctl::XTBgradientAlpha2,
    ctl::CbgradientDirection, ctl::cbGradientFillmethod, ctl::GradientTextpatten, ctl::RepRed, ctl::RepGreen,
    ctl::RepBlue, ctl::RepAlpha, ctl::RepAny, ctl::AdvGbGradientApply, ctl::AdvGbGradientCancel,
    ctl::cpbGradientcolor1, ctl::cpbGradientcolor2, ctl::tbarGradientalpha1, ctl::tbarGradientalpha2,
    ctl::cmbGradientdirection, ctl::cmbGradientfillmethod, ctl::cmbGradientpreset, ctl::gradientText,
    ctl::panelGradientColor1, ctl::panelGradientColor2, ctl::panelgradienttnail1, ctl::panelGradientTnail2,
    ctl::PanelGradientC1, ctl::PanelGradientC2, ctl::PanelGradientC3, ctl::PanelGradientC4,
    ctl::btnRedReplace, ctl::btnGreenReplace, ctl::btnBlueReplace, ctl::btnGradientApply,
    ctl::btnGradientCancel,
    // Picture fill.
    ctl::btnBroewsImage, ctl::btnBroewsImage2, ctl::XTBImageOpacity, ctl::XTBImageHdisp, ctl::XTBImageVdisp,
    ctl::CbImageTiled, ctl::txtFileName, ctl::AdvGbPitureApply, ctl::AdvGbpitureCancel, ctl::btnPictBrowse,
    ctl::tbarTextopacityimage, ctl::txtOpacityImage, ctl::tbarTextXdip, ctl::tbarTextYdisp,
    ctl::chkTextimagetiled, ctl::btnTextureApply, ctl::btnTextureCancel};

// Alpha and opacity sliders run from 0 to 255; picture offset sliders run from 0 to 100.
constexpr int kOpaque = 255;
constexpr int kOffsetMax = 100;

// Drops the alpha channel. QColor's 0..255 channels fit the uint8_t casts without loss.
TColor ModelColor(const QColor& color)
{
    return RGB(static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
               static_cast<uint8_t>(color.blue()));
}

// One user action of a fill control: one undo group, failures logged and reported by Guarded.
void Run(TEditorContext* ctx, const char* where, const std::function<void()>& action)
{
    RunUserAction(*ctx, where, action);
}

QToolButton& AddButton(TFramePlacer& placer, QWidget& cell, N name, const char* caption,
                       const std::function<void()>& clicked)
{
    // The button is placed in the given cell under its name. The click lambda holds its own copy
    // of the handler, and the connection ends with the button.
    auto& button = placer.Add<QToolButton>(cell, name);
    button.setText(QString::fromLatin1(caption));
    QObject::connect(&button, &QToolButton::clicked, &button, [clicked] { clicked(); });
    return button;
}

TColorButton& AddColor(TFramePlacer& placer, const char* caption, N name,
                       const std::function<void(TColor)>& picked)
{
    // Only ColorPicked is connected, so a colour set from code through the button's property
    // applies nothing.
    auto& button = placer.AddCell<TColorButton>(caption, name);
    button.setFixedSize(36, 24);
    QObject::connect(&button, &TColorButton::ColorPicked, &button,
                     [picked](const QColor& color) { picked(ModelColor(color)); });
    return button;
}

// A slider whose user moves run apply with the new position, after the slider shows it.
TPanelSlider& AddSlider(TFramePlacer& placer, QWidget& cell, TEditorContext* ctx, N name, int min, int max,
                        const std::function<void(int)>& apply)
{
    auto& slider = placer.Add<TPanelSlider>(cell, name);
    slider.setOrientation(Qt::Horizontal);
    slider.setRange(min, max);
    slider.setMinimumWidth(70);
    // When BindSliderMoves passes ownGroup, this move opens its own TUserAction for the lambda's
    // duration; otherwise no group is opened here.
    BindSliderMoves(*ctx, slider, [ctx, name, apply](int position, bool ownGroup) {
        Guarded("fill slider", [&] {
            std::optional<TUserAction> group;
            if (ownGroup) group.emplace(*ctx);
            // The new position is recorded under the slider's name before apply runs with it.
            ctx->Frames.Apply({.Name = std::string(name), .Value = position});
            apply(position);
        });
    });
    return slider;
}

void AddApplyCancel(TFramePlacer& placer, TEditorContext* ctx, N apply, N cancel, TFillTool tool,
                    const TColorButton* monoButton = nullptr)
{
    QWidget& cell = placer.Cell();
    // Apply passes the mono button's colour when one is given and clBlack for every other tool.
    AddButton(placer, cell, apply, "Apply", [ctx, tool, monoButton] {
        Guarded("fill apply", [&] {
            ApplyFillTool(*ctx, tool, monoButton != nullptr ? ModelColor(monoButton->Color()) : clBlack);
        });
    });
    AddButton(placer, cell, cancel, "Cancel",
              [ctx, tool] { Guarded("fill cancel", [&] { CancelFillTool(*ctx, tool); }); });
}

// ---- The four tools ----

void BuildMono(TPanelSite& site, N frame, N colorName, N palettesName, const char* palettesCaption, N apply,
               N cancel)
{
    // Built once for the ribbon and once for the legacy panel. A picked colour applies at once in
    // its own undo group. The palettes button passes this copy's colour-button name to
    // OpenColorPalettes.
    TEditorContext* ctx = &site.Context;
    TFramePlacer placer(site, frame);
    TColorButton& color = AddColor(placer, "Color", colorName, [ctx](TColor picked) {
        Run(ctx, "mono colour", [&] { ApplyMonoColor(*ctx, picked); });
    });
    AddButton(placer, placer.Cell(), palettesName, palettesCaption, [ctx, colorName] {
        Guarded("colour palettes", [&] { OpenColorPalettes(*ctx, kTargetMono, colorName); });
    });
    AddApplyCancel(placer, ctx, apply, cancel, TFillTool::Mono, &color);
}

void BuildPolygonButtons(TPanelSite& site, N frame, N apply, N cancel)
{
    // Polygon copies have only Apply and Cancel; with no colour button, their Apply passes
    // clBlack.
    TFramePlacer placer(site, frame);
    AddApplyCancel(placer, &site.Context, apply, cancel, TFillTool::Polygon);
}

// One copy's control names. The two constants below are filled by position, so their order must
// follow these fields: Frame, Color1, Color2, Alpha1, Alpha2, Direction, FillMethod, Swatch,
// Apply, Cancel.
struct TGradientCopy {
    N Frame;
    N Color1, Color2, Alpha1, Alpha2, Direction, FillMethod, Swatch, Apply, Cancel;
};

constexpr TGradientCopy kRibbonGradient{
    f::AdvToolBarGradient,   ctl::CcbGradientColor1,   ctl::CcbGradientColor2,    ctl::XTBgradientAlpha1,
    ctl::XTBgradientAlpha2,  ctl::CbgradientDirection, ctl::cbGradientFillmethod, ctl::GradientTextpatten,
    ctl::AdvGbGradientApply, ctl::AdvGbGradientCancel};
constexpr TGradientCopy kLegacyGradient{
    ctl::panelColorGradient, ctl::cpbGradientcolor1,    ctl::cpbGradientcolor2,     ctl::tbarGradientalpha1,
    ctl::tbarGradientalpha2, ctl::cmbGradientdirection, ctl::cmbGradientfillmethod, ctl::gradientText,
    ctl::btnGradientApply,   ctl::btnGradientCancel};

// Handed back so BuildGradient can fill the combos after both copies are built.
struct TGradientBoxes {
    QComboBox* Direction;
    QComboBox* FillMethod;
    TGradientSwatch* Swatch;
};

// The controls both gradient copies have.
TGradientBoxes BuildGradientCopy(TPanelSite& site, TFramePlacer& placer, const TGradientCopy& copy)
{
    TEditorContext* ctx = &site.Context;
    // Pass 1 builds "Color 1" with Alpha1, and pass 2 builds "Color 2" with Alpha2. Each command
    // receives which (1 or 2) to know the end of the gradient.
    for (int which : {1, 2}) {
        AddColor(placer, which == 1 ? "Color 1" : "Color 2", which == 1 ? copy.Color1 : copy.Color2,
                 [ctx, which](TColor picked) {
                     Run(ctx, "gradient colour", [&] { ApplyGradientColor(*ctx, which, picked); });
                 });
        AddSlider(placer, placer.Cell(which == 1 ? "Alpha 1" : "Alpha 2"), ctx,
                  which == 1 ? copy.Alpha1 : copy.Alpha2, 0, kOpaque,
                  [ctx, which](int alpha) { ApplyGradientAlpha(*ctx, which, alpha); });
    }
    auto& direction = placer.AddCell<QComboBox>("Direction", copy.Direction);
    auto& fillMethod = placer.AddCell<QComboBox>("Fill", copy.FillMethod);
    auto& swatch = placer.AddCell<TGradientSwatch>("", copy.Swatch);
    // The swatch follows the direction combo for its look.
    swatch.FollowDirection(&direction);
    // activated fires only on a user's choice, not on setCurrentIndex from code, so showing a
    // selection applies nothing.
    QObject::connect(&direction, &QComboBox::activated, &direction, [ctx](int index) {
        Run(ctx, "gradient direction", [&] { ApplyGradientDirection(*ctx, index); });
    });
    QObject::connect(&fillMethod, &QComboBox::activated, &fillMethod, [ctx](int index) {
        Run(ctx, "gradient fill method", [&] { ApplyGradientFillMethod(*ctx, index); });
    });
    return {&direction, &fillMethod, &swatch};
}

void BuildGradient(TPanelSite& site)
{
    TEditorContext* ctx = &site.Context;
    TFramePlacer ribbon(site, f::AdvToolBarGradient);
    const TGradientBoxes ribbonBoxes = BuildGradientCopy(site, ribbon, kRibbonGradient);
    QWidget& channels = ribbon.Cell("Replace");
    struct TChannel {
        N Name;
        const char* Word;
    };
    // Each radio passes its caption word ("Red" through "Any") to SetSelectionGradientReplace. The
    // word is copied into a string the lambda owns.
    for (const TChannel channel :
         {TChannel{ctl::RepRed, "Red"}, TChannel{ctl::RepGreen, "Green"}, TChannel{ctl::RepBlue, "Blue"},
          TChannel{ctl::RepAlpha, "Alpha"}, TChannel{ctl::RepAny, "Any"}}) {
        auto& radio = ribbon.Add<QRadioButton>(channels, channel.Name, QString::fromLatin1(channel.Word));
        const std::string word = channel.Word;
        QObject::connect(&radio, &QRadioButton::clicked, &radio, [ctx, word] {
            Run(ctx, "gradient channel", [&] { SetSelectionGradientReplace(*ctx, word); });
        });
    }
    AddApplyCancel(ribbon, ctx, kRibbonGradient.Apply, kRibbonGradient.Cancel, TFillTool::Gradient);

    TFramePlacer legacy(site, ctl::panelColorGradient);
    const TGradientBoxes legacyBoxes = BuildGradientCopy(site, legacy, kLegacyGradient);
    auto& preset = legacy.AddCell<QComboBox>("Preset", ctl::cmbGradientpreset);
    // FillGradientCombos fills the preset combo and the ribbon's combos. The legacy combos then
    // copy the ribbon's items in the same order, so an index means the same entry in both copies.
    FillGradientCombos(preset, *ribbonBoxes.Direction, *ribbonBoxes.FillMethod);
    for (int i = 0; i < ribbonBoxes.Direction->count(); ++i)
        legacyBoxes.Direction->addItem(ribbonBoxes.Direction->itemText(i));
    for (int i = 0; i < ribbonBoxes.FillMethod->count(); ++i)
        legacyBoxes.FillMethod->addItem(ribbonBoxes.FillMethod->itemText(i));
    QObject::connect(&preset, &QComboBox::activated, &preset, [ctx](int index) {
        Run(ctx, "gradient preset", [&] { ApplyGradientPreset(*ctx, index); });
    });
    // The colour panels open the palettes; their thumbnails exchange the two colours.
    QWidget& panels = legacy.Cell("Colors");
    // A double-click on a legacy colour panel opens the palettes for its gradient end. It passes
    // the ribbon copy's colour-button name.
    for (const int target : {kTargetGradient1, kTargetGradient2}) {
        const bool first = target == kTargetGradient1;
        auto& panel =
            legacy.Add<TColorPanel>(panels, first ? ctl::panelGradientColor1 : ctl::panelGradientColor2);
        const N button = first ? ctl::CcbGradientColor1 : ctl::CcbGradientColor2;
        QObject::connect(&panel, &TColorPanel::DoubleClicked, &panel, [ctx, target, button] {
            Guarded("colour palettes", [&] { OpenColorPalettes(*ctx, target, button); });
        });
    }
    // Double-clicking either thumbnail swaps the two gradient colours in one undo group.
    for (N name : {ctl::panelgradienttnail1, ctl::panelGradientTnail2}) {
        auto& thumbnail = legacy.Add<TColorPanel>(panels, name);
        QObject::connect(&thumbnail, &TColorPanel::DoubleClicked, &thumbnail,
                         [ctx] { Run(ctx, "swap gradient colours", [&] { swapGradientColors(*ctx); }); });
    }
    QWidget& swatches = legacy.Cell();
    // The four swatch panels are placed by name only and have no handlers.
    for (N name : {ctl::PanelGradientC1, ctl::PanelGradientC2, ctl::PanelGradientC3, ctl::PanelGradientC4})
        legacy.Add<TColorPanel>(swatches, name);
    QWidget& hidden = legacy.Cell();
    struct TReplaceButton {
        N Name;
        const char* Caption;
        TColor Channel;
    };
    // The Red, Green and Blue replace buttons each pass their colour and "Gradient" to
    // SetSelectionReplaceChannel. The cell holding them is hidden once they are built.
    for (const TReplaceButton button : {TReplaceButton{ctl::btnRedReplace, "Red", clRed},
                                        TReplaceButton{ctl::btnGreenReplace, "Green", clGreen},
                                        TReplaceButton{ctl::btnBlueReplace, "Blue", clBlue}}) {
        const TColor channel = button.Channel;
        AddButton(legacy, hidden, button.Name, button.Caption, [ctx, channel] {
            Run(ctx, "replace channel", [&] { SetSelectionReplaceChannel(*ctx, channel, "Gradient"); });
        });
    }
    hidden.setVisible(false);
    AddApplyCancel(legacy, ctx, kLegacyGradient.Apply, kLegacyGradient.Cancel, TFillTool::Gradient);
}

// Legacy selects the single browse button and leaves out the file-name box. An empty OpacityEdit
// builds no edit beside the opacity slider.
struct TPictureCopy {
    N Frame;
    bool Legacy;
    N Opacity, OpacityEdit, OffsetX, OffsetY, Tiled, Apply, Cancel;
};

void BuildPictureCopy(TPanelSite& site, const TPictureCopy& copy)
{
    TEditorContext* ctx = &site.Context;
    TFramePlacer placer(site, copy.Frame);
    // Makes a click handler; importedImages is true only for the ribbon's "Browse Image" button.
    const auto choose = [ctx](bool importedImages) {
        return [ctx, importedImages] {
            Guarded("choose picture", [&] { ChooseFillPicture(*ctx, importedImages); });
        };
    };
    QWidget& browse = placer.Cell();
    if (copy.Legacy) {
        AddButton(placer, browse, ctl::btnPictBrowse, "Browse Image...", choose(false));
    } else {
        AddButton(placer, browse, ctl::btnBroewsImage, "Add Texture", choose(false));
        AddButton(placer, browse, ctl::btnBroewsImage2, "Browse Image", choose(true));
    }
    QWidget& opacityCell = placer.Cell("Opacity");
    TPanelSlider& opacity = AddSlider(placer, opacityCell, ctx, copy.Opacity, 0, kOpaque,
                                      [ctx](int alpha) { ApplyPictureOpacity(*ctx, alpha); });
    opacity.setValue(kOpaque);
    if (!copy.OpacityEdit.empty()) {
        auto& edit = placer.Add<TSliderEdit>(opacityCell, copy.OpacityEdit, opacity, 0, kOpaque, false);
        // From here on, each position the slider shows is copied into the edit.
        opacity.OnShow = [&edit](int value) { edit.ShowPosition(value); };
        edit.ShowPosition(opacity.value());
        // A typed value applies in its own undo group.
        QObject::connect(&edit, &TSliderEdit::Entered, &edit, [ctx](int position) {
            Run(ctx, "picture opacity", [&] { ApplyPictureOpacity(*ctx, position); });
        });
    }
    const bool legacy = copy.Legacy;
    for (const auto& [name, caption] :
         {std::pair{copy.OffsetX, "Horizontal"}, std::pair{copy.OffsetY, "Vertical"}}) {
        // Both offset sliders start disabled. Their apply ignores the position and calls
        // ApplyTextureOffset with the copy's legacy flag.
        TPanelSlider& slider = AddSlider(placer, placer.Cell(caption), ctx, name, 0, kOffsetMax,
                                         [ctx, legacy](int) { ApplyTextureOffset(*ctx, legacy); });
        slider.setEnabled(false);
    }
    auto& tiled = placer.AddCell<QCheckBox>("", copy.Tiled, QStringLiteral("Tiled"));
    QObject::connect(&tiled, &QCheckBox::clicked, &tiled, [ctx, legacy](bool checked) {
        Run(ctx, "picture tiled", [&] { ApplyTextureTiled(*ctx, checked, legacy); });
    });
    // Only the ribbon copy gets the read-only txtFileName box.
    if (!copy.Legacy) {
        auto& name = placer.AddCell<QLineEdit>("File", ctl::txtFileName);
        name.setReadOnly(true);
        name.setMinimumWidth(120);
    }
    AddApplyCancel(placer, ctx, copy.Apply, copy.Cancel, TFillTool::Picture);
}

}  // namespace

void BuildColorFillPanels(TPanelSite& site)
{
    // The ribbon and legacy mono copies differ only in frame, names and palette caption.
    BuildMono(site, f::AdvToolBarSolid, ctl::CbMonoColor, ctl::AdvGlowMenuButtonColor, " Advanced  Palettes",
              ctl::AdvGbSolidApply, ctl::AdvGbSilidCancel);
    BuildMono(site, ctl::panelColorSolid, ctl::cpbMonocolor, ctl::btnAdvancedColor, "Advanced Color Palettes",
              ctl::btnSolidColorApply, ctl::btnSolidColorCancel);
    BuildPolygonButtons(site, f::AdvToolBarSolid2, ctl::AdvGBSolid2Apply, ctl::AdvGBSolid2Cancel);
    BuildPolygonButtons(site, ctl::panelPolygonColor, ctl::btnPolygonColorApply, ctl::btnPolygonColorCancel);
    BuildGradient(site);
    // The ribbon picture copy. Its second field is Legacy = false, and its empty fourth field
    // means no opacity edit box.
    BuildPictureCopy(site, {f::AdvToolBarPiture,
                            false,
                            ctl::XTBImageOpacity,
                            {},
                            ctl::XTBImageHdisp,
                            ctl::XTBImageVdisp,
                            ctl::CbImageTiled,
                            ctl::AdvGbPitureApply,
                            ctl::AdvGbpitureCancel});
    BuildPictureCopy(
        site, {ctl::panelColorImage, true, ctl::tbarTextopacityimage, ctl::txtOpacityImage, ctl::tbarTextXdip,
               ctl::tbarTextYdisp, ctl::chkTextimagetiled, ctl::btnTextureApply, ctl::btnTextureCancel});
}

// The span views the static array, so it stays valid for the whole run.
std::span<const std::string_view> ColorFillPanelsNames()
{
    return kNames;
}
