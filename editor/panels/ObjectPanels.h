#pragma once
// The object, shape, line, star and polygon colour controls in all their copies: the ribbon's Object Tools
// and Shape Tools bars, the polygon colour bar, the Advanced Tools containers, the legacy panels and the
// position spin edits of the Alignment dock. Every copy of a property comes from one row of one table.

#include <span>
#include <string_view>

struct TPanelSite;

void BuildObjectPanels(TPanelSite& site);
std::span<const std::string_view> ObjectPanelsNames();
