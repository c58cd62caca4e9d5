#include "editor/panels/PanelUnits.h"

#include "editor/panels/CanvasPanel.h"

std::span<const TPanelUnit> PanelUnits()
{
    static constexpr TPanelUnit units[] = {
        {BuildCanvasPanel, CanvasPanelNames},
    };
    return units;
}
