#pragma once
// The Object Tools bar's "Histogram" button, the ribbon's face of the Histogram command.

#include <span>
#include <string_view>

struct TPanelSite;

void BuildHistogramButton(TPanelSite& site);
std::span<const std::string_view> HistogramButtonNames();
