#pragma once
// The legacy tool window: a hidden dock whose property panels stack in a column, each group's panels in the
// order the group shows them. The panels are empty frames that the property steps fill.

#include <span>
#include <string_view>

struct TPanelSite;

void BuildLegacyToolWindow(TPanelSite& site);
std::span<const std::string_view> LegacyToolWindowNames();
