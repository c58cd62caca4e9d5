#include "editor/panels/PanelUnits.h"

#include "editor/panels/CanvasPanel.h"
#include "editor/panels/ViewPanel.h"

std::span<const TPanelUnit> PanelUnits()
{
    static constexpr TPanelUnit units[] = {
        {BuildCanvasPanel, CanvasPanelNames},
        {BuildViewPanel, ViewPanelNames},
    };
    return units;
}
