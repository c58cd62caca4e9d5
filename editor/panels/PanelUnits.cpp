/*
 * Holds every panel unit in one constant table, pairing each unit's build routine with the routine
 * that declares the objectNames it owns.
 */
#include "editor/panels/PanelUnits.h"

#include "editor/panels/CanvasPanel.h"
#include "editor/panels/ColorFillPanels.h"
#include "editor/panels/ColorPickerPanel.h"
#include "editor/panels/ContentBrowsers.h"
#include "editor/panels/EditPanel.h"
#include "editor/panels/EffectPanels.h"
#include "editor/panels/HistogramButton.h"
#include "editor/panels/InfoPanel.h"
#include "editor/panels/InsertPanel.h"
#include "editor/panels/LayersPanel.h"
#include "editor/panels/LegacyToolWindow.h"
#include "editor/panels/ObjectPanels.h"
#include "editor/panels/PageThumbnails.h"
#include "editor/panels/RecentMenus.h"
#include "editor/panels/TextPanels.h"
#include "editor/panels/ViewPanel.h"
#include "editor/panels/WindowHandlers.h"

std::span<const TPanelUnit> PanelUnits()
{
    // Being static constexpr, the table is fixed before the program runs and outlives every
    // caller, so the returned span never dangles. Moving a line moves that unit's place in the
    // build order.
    static constexpr TPanelUnit units[] = {
        // One unit per line: each step adds its own, so the list merges line by line.
        {BuildPageThumbnails, PageThumbnailsNames},
        {BuildCanvasPanel, CanvasPanelNames},
        {BuildInfoPanel, InfoPanelNames},
        {BuildLegacyToolWindow, LegacyToolWindowNames},
        {BuildWindowHandlers, WindowHandlersNames},
        {BuildViewPanel, ViewPanelNames},
        {BuildObjectPanels, ObjectPanelsNames},
        {BuildHistogramButton, HistogramButtonNames},
        {BuildTextPanels, TextPanelsNames},
        {BuildRecentMenus, RecentMenusNames},
        {BuildColorFillPanels, ColorFillPanelsNames},
        {BuildColorPickerPanel, ColorPickerPanelNames},
        {BuildEffectPanels, EffectPanelsNames},
        {BuildInsertPanel, InsertPanelNames},
        {BuildContentBrowsers, ContentBrowsersNames},
        {BuildLayersPanel, LayersPanelNames},
        {BuildEditPanel, EditPanelNames},
    };
    // The array turns into a span covering all of it, here 17 units.
    return units;
}
