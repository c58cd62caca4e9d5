#pragma once
// The canvas bar's Transparent and Show Grid boxes.

#include <span>
#include <string_view>

struct TPanelSite;

void BuildCanvasPanel(TPanelSite& site);
std::span<const std::string_view> CanvasPanelNames();
