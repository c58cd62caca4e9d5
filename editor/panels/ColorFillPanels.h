#pragma once
// The colour page's fill tools in both copies: the mono colour, polygon colour, gradient and picture bars of
// the ribbon and their legacy panels, each with its Apply and Cancel.

#include <span>
#include <string_view>

struct TPanelSite;

void BuildColorFillPanels(TPanelSite& site);
std::span<const std::string_view> ColorFillPanelsNames();
