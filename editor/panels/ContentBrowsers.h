#pragma once
// The Objects dock (the object categories over one category's thumbnails, a progress bar and the Check For
// Updates button), the Taglines dock, the ribbon's Object and Taglines buttons and the Objects menu's
// category items.

#include <span>
#include <string_view>

struct TPanelSite;

void BuildContentBrowsers(TPanelSite& site);
std::span<const std::string_view> ContentBrowsersNames();
