#pragma once
// The screen colour picker's controls on the Color Picker and Canvas Tool bars, its two timers, the
// pointer grab while a pick runs and the magnifiers, which show the last sample stretched, pixel for pixel.

#include <span>
#include <string_view>

struct TPanelSite;

void BuildColorPickerPanel(TPanelSite& site);
std::span<const std::string_view> ColorPickerPanelNames();
