#pragma once
// The objectNames of the main window's frames: the window and its document view, the ribbon's pages, bars and
// containers, the docks and the Advanced Tools containers, the status bar and the zoom boxes. The frame
// layout builds them under these names; commands show, hide, size and fill them by these names.

#include <span>
#include <string_view>

namespace frames {

using N = std::string_view;

inline constexpr N frmMain = "frmMain";
inline constexpr N FDocument = "FDocument";
inline constexpr N rsrTop = "rsrTop";
inline constexpr N rsrLeft = "rsrLeft";
inline constexpr N rsrCorner = "rsrCorner";

// Classic menus and tool bars, hidden behind the ribbon.
inline constexpr N MainMenu = "MainMenu";
inline constexpr N ToolBarStandard = "ToolBarStandard";
inline constexpr N ToolBarFormatting = "ToolBarFormatting";
inline constexpr N popupObject = "popupObject";
// The document's own menu while a text is edited in place: Cut, Copy and Paste of the edited text.
inline constexpr N popupTextEdit = "popupTextEdit";
inline constexpr N popupTextEditCut = "popupTextEditCut";
inline constexpr N popupTextEditCopy = "popupTextEditCopy";
inline constexpr N popupTextEditPaste = "popupTextEditPaste";
inline constexpr N cmbZoom = "cmbZoom";

// The ribbon: the application menu, the pager and its three pages.
inline constexpr N RibbonArea = "RibbonArea";
inline constexpr N AdvPreviewMainMenu = "AdvPreviewMainMenu";
inline constexpr N AdvPreviewMainMenuPopup = "AdvPreviewMainMenuPopup";
inline constexpr N AdvPreviewMainMenuItem1Popup = "AdvPreviewMainMenuItem1Popup";
inline constexpr N AdvPreviewMainMenuItem6Popup = "AdvPreviewMainMenuItem6Popup";
inline constexpr N AdvPreviewMainMenuItem7Popup = "AdvPreviewMainMenuItem7Popup";
inline constexpr N AdvPreviewMainMenuItem8Popup = "AdvPreviewMainMenuItem8Popup";
// The help menu at the right of the quick bar.
inline constexpr N AdvPreviewHelpMenu = "AdvPreviewHelpMenu";
inline constexpr N AdvToolBarPager = "AdvToolBarPager";
inline constexpr N AdvToolBarPage1 = "AdvToolBarPage1";
inline constexpr N AdvToolBarPage2 = "AdvToolBarPage2";
inline constexpr N AdvToolBarPage3 = "AdvToolBarPage3";
inline constexpr N AdvcbZoom = "AdvcbZoom";
// The quick buttons above the tabs; the commands they run bind to them by these names.
inline constexpr N AdvShapeButton4 = "AdvShapeButton4";
inline constexpr N AdvShapeButton5 = "AdvShapeButton5";
inline constexpr N AdvShapeButton6 = "AdvShapeButton6";
inline constexpr N AdvShapeButton7 = "AdvShapeButton7";

// Bars of the Home page.
inline constexpr N AdvToolBarLogo = "AdvToolBarLogo";
// The "New Logo" button of the Home page's first bar.
inline constexpr N AdvGlowButton20 = "AdvGlowButton20";
inline constexpr N AdvToolBarContainer1 = "AdvToolBarContainer1";
inline constexpr N AdvToolBarContainer2 = "AdvToolBarContainer2";
inline constexpr N AdvToolBarContainer4 = "AdvToolBarContainer4";
inline constexpr N AdvToolBarContainer6 = "AdvToolBarContainer6";
inline constexpr N ContainerWH = "ContainerWH";
inline constexpr N AdvFormatShape = "AdvFormatShape";
inline constexpr N AdvFormatObject = "AdvFormatObject";
inline constexpr N AdvFormatText = "AdvFormatText";
// The Home page's shapes gallery, text styles and layers bars.
inline constexpr N AdvToolBarShapes = "AdvToolBarShapes";
inline constexpr N LvShapesList = "LvShapesList";
inline constexpr N AdvToolBarText = "AdvToolBarText";
inline constexpr N ListViewText = "ListViewText";
inline constexpr N AdvToolBarLayers = "AdvToolBarLayers";
// Bars of the Color page.
// The "Color" button and its menu, one item per colour bar.
inline constexpr N AdvToolBarColor = "AdvToolBarColor";
inline constexpr N AdvColorMenuButton = "AdvColorMenuButton";
inline constexpr N AdvColorMenuSolid = "AdvColorMenuSolid";
inline constexpr N AdvColorMenuHSL = "AdvColorMenuHSL";
inline constexpr N AdvColorMenuPicture = "AdvColorMenuPicture";
inline constexpr N AdvColorMenuGradient = "AdvColorMenuGradient";
inline constexpr N AdvColorMenuBrightness = "AdvColorMenuBrightness";
inline constexpr N ColorPicker1 = "ColorPicker1";
inline constexpr N AdvToolBarSolid = "AdvToolBarSolid";
inline constexpr N AdvToolBarSolid2 = "AdvToolBarSolid2";
inline constexpr N AdvToolBarHSlight = "AdvToolBarHSlight";
inline constexpr N AdvToolBarPiture = "AdvToolBarPiture";
inline constexpr N AdvToolBarGradient = "AdvToolBarGradient";
inline constexpr N AdvToolBarBrightness = "AdvToolBarBrightness";
inline constexpr N AdvToolBarCPicker = "AdvToolBarCPicker";
inline constexpr N AdvToolBarShadowTool = "AdvToolBarShadowTool";
inline constexpr N AdvToolBarEmbossTool = "AdvToolBarEmbossTool";
inline constexpr N AdvToolBarBlurTools = "AdvToolBarBlurTools";
inline constexpr N AdvToolBarFrameTool = "AdvToolBarFrameTool";
inline constexpr N AdvToolBarMaskTools = "AdvToolBarMaskTools";
inline constexpr N AdvToolBarSepiaTool = "AdvToolBarSepiaTool";
// The effect panel fills Panel2 on the shadow bar.
inline constexpr N Panel2 = "Panel2";
inline constexpr N EffectPanel = "EffectPanel";
// Pop-up panels under the pager, hidden until asked for.
inline constexpr N AdvPageControl1 = "AdvPageControl1";
inline constexpr N ConceptInfoPanel = "ConceptInfoPanel";
// Bars of the Canvas page.
inline constexpr N AdvToolBarNCCanvas = "AdvToolBarNCCanvas";
inline constexpr N AdvFormatCanvasTool = "AdvFormatCanvasTool";
inline constexpr N AdvToolBar4 = "AdvToolBar4";
// The "Tools" bar, whose option brings the Advanced Tools dock back.
inline constexpr N AdvToolBarTools = "AdvToolBarTools";

// Docks.
inline constexpr N dockpanelLeft1 = "dockpanelLeft1";
inline constexpr N DockpanelLeft2 = "DockpanelLeft2";
inline constexpr N DockPanelLeft3 = "DockPanelLeft3";
inline constexpr N DockPanelRight1 = "DockPanelRight1";
inline constexpr N DockPanelRight2 = "DockPanelRight2";
inline constexpr N dockPanelRight3 = "dockPanelRight3";
inline constexpr N dockTemplatePreview = "dockTemplatePreview";
inline constexpr N imgTPreview = "imgTPreview";

// The Advanced Tools dock and its containers, top to bottom.
inline constexpr N ScrollBoxRight = "ScrollBoxRight";
inline constexpr N ContainerpreAsRatio = "ContainerpreAsRatio";
inline constexpr N ContainerDuplicate = "ContainerDuplicate";
inline constexpr N ContainerRotate = "ContainerRotate";
inline constexpr N Containerfilp = "Containerfilp";
inline constexpr N ContainerOpacity = "ContainerOpacity";
inline constexpr N containerPolFill = "containerPolFill";
inline constexpr N ContainerPolOutLine = "ContainerPolOutLine";
inline constexpr N ContainerStar = "ContainerStar";
inline constexpr N ContainerRect = "ContainerRect";
inline constexpr N ContainerLine = "ContainerLine";
inline constexpr N ContainerAdvpale = "ContainerAdvpale";
inline constexpr N containerCommTextPro = "containerCommTextPro";
inline constexpr N ContainerTextPro = "ContainerTextPro";
inline constexpr N ContainertextOutlilne = "ContainertextOutlilne";
inline constexpr N ContainerWavyText = "ContainerWavyText";
inline constexpr N ContainerRorate = "ContainerRorate";

// The status bar: the path, the save date and the save time, and the progress bar.
inline constexpr N statusMain = "statusMain";
inline constexpr N statusMainPanel0 = "statusMainPanel0";
inline constexpr N statusMainPanel1 = "statusMainPanel1";
inline constexpr N statusMainPanel2 = "statusMainPanel2";
inline constexpr N pbarLoad = "pbarLoad";

// The tips window: a list of messages that floats over the main window.
inline constexpr N alertTips = "alertTips";

// Every name above, once.
std::span<const N> Names();

}  // namespace frames
