#include "editor/panels/PanelUnits.h"

#include "editor/panels/CanvasPanel.h"
#include "editor/panels/PageThumbnails.h"

std::span<const TPanelUnit> PanelUnits()
{
    static constexpr TPanelUnit units[] = {
        {BuildPageThumbnails, PageThumbnailsNames},
        {BuildCanvasPanel, CanvasPanelNames},
    };
    return units;
}
