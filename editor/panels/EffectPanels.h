#pragma once
// The effect and adjustment panels: the legacy shadow, frame, blur, emboss, hue/saturation/lightness and
// brightness/contrast panels, their ribbon bars with the sepia and polygon mask bars, and the ribbon's effect
// chooser. Both sets are built from the one table of EffectCommands.

#include <span>
#include <string_view>

struct TPanelSite;

void BuildEffectPanels(TPanelSite& site);
std::span<const std::string_view> EffectPanelsNames();
