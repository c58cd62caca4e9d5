#include "editor/panels/PanelUnits.h"

#include "editor/panels/CanvasPanel.h"
#include "editor/panels/PageThumbnails.h"
#include "editor/panels/ViewPanel.h"

std::span<const TPanelUnit> PanelUnits()
{
    static constexpr TPanelUnit units[] = {
        {BuildPageThumbnails, PageThumbnailsNames},
        {BuildCanvasPanel, CanvasPanelNames},
        {BuildViewPanel, ViewPanelNames},
    };
    return units;
}
