#pragma once
// The ribbon and the Advanced Tools dock brought in line with the selection: which colour, format and effect
// bars show, and which of the sixteen Advanced Tools containers, stacked top to bottom; and the small
// handlers of the ribbon's pager, option buttons and colour menu.

#include <array>
#include <initializer_list>
#include <span>
#include <string_view>

#include "editor/frame/EditorContext.h"

namespace ctl {
using N = std::string_view;
// Controls of the Advanced Tools containers: the circle angle slider's label, the word wrap box and the font
// size slider.
inline constexpr N Label36 = "Label36";
inline constexpr N CbWordWrap = "CbWordWrap";
inline constexpr N XiTrackBar1 = "XiTrackBar1";
}  // namespace ctl

// One flag per Advanced Tools container, in stacking order.
using TAdvancedToolsFlags = std::array<bool, 16>;
// The flags with the containers numbered from 1 set.
TAdvancedToolsFlags AdvancedToolsFlags(std::initializer_list<int> containers);
// The Advanced Tools containers in stacking order.
std::span<const std::string_view> AdvancedToolsContainers();
// The captions of the shapes gallery's items, by image; images past these get none.
std::span<const char* const> ShapesGalleryCaptions();

// Each container shown or hidden by its flag; the shown ones stack from the top in table order and hidden
// ones take no room.
void LayoutAdvancedTools(TEditorContext& ctx, const TAdvancedToolsFlags& flags);
// The containers of a polygon shape, by the class of the panel shape; a class of no row keeps the layout.
void LayoutShapeTools(TEditorContext& ctx);
// The containers and text controls of a text, by the first selected shape's own class.
void LayoutTextTools(TEditorContext& ctx);

// The bars and containers for the first selected shape; nothing selected leaves the mono colour bar alone.
// The ribbon goes to its first page only where the page shown has no tools for the selection.
void SyncRibbonToSelection(TEditorContext& ctx);
// Effect bars but the shadow hidden, the pop-up lists hidden, the shapes gallery filled again.
void ResetRibbonState(TEditorContext& ctx);
// The shapes gallery's items, which the window starts with, before any page change fills them again.
void FillShapesGallery(TEditorContext& ctx);
// The ribbon shows the page of this index, and the pager's handler runs when that is another page.
void ShowRibbonPage(TEditorContext& ctx, int page);

// ---- Handlers ----
// The pager showed another page.
void AdvToolBarPagerChange(TEditorContext& ctx);
// The mouse went down on the main window's own surface.
void FormMouseDown(TEditorContext& ctx);
// The Layers or the Advanced Tools dock came out or went back.
void RightDockAutoHideChanged(TEditorContext& ctx);
void AdvToolBarLayersOptionClick(TEditorContext& ctx);
// The text style list: filled and shown when hidden, hidden when shown.
void AdvToolBarTextOptionClick(TEditorContext& ctx);
void AdvFormatShapeOptionClick(TEditorContext& ctx);
// The "Tools" bar's option: the Advanced Tools dock comes back after it was closed.
void AdvToolBarToolsOptionClick(TEditorContext& ctx);
// The Concept && Info dock was closed.
void dockpanelLeft1Close(TEditorContext& ctx);
// The "Color" button's menu: each item shows its colour bar alone.
void ColorMenuSolidClick(TEditorContext& ctx);
void ColorMenuHSLClick(TEditorContext& ctx);
void ColorMenuPictureClick(TEditorContext& ctx);
void ColorMenuGradientClick(TEditorContext& ctx);
void ColorMenuBrightnessClick(TEditorContext& ctx);
void ColorPicker1Click(TEditorContext& ctx);
