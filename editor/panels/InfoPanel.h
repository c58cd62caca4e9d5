#pragma once
// The document information of the Concept && Info dock: number of objects and texts, canvas size,
// resolution and whether the working file is saved.

#include <span>
#include <string_view>

struct TPanelSite;

void BuildInfoPanel(TPanelSite& site);
std::span<const std::string_view> InfoPanelNames();
