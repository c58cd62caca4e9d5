#pragma once
// The page list of the concept dock (a column of page thumbnails under their names), its pop-up menu and the
// page buttons of the canvas bars.

#include <QImage>
#include <span>
#include <string_view>

struct TPanelSite;

void BuildPageThumbnails(TPanelSite& site);
std::span<const std::string_view> PageThumbnailsNames();

// The picture of a page whose thumbnail is not drawn yet: white, with a black "?" in its middle.
QImage ThumbnailPlaceholder(int width, int height);
