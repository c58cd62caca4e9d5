#include "editor/unitMainActions.h"

#include <vector>

#include "editor/commands/ExportModel.h"
#include "editor/commands/MainController.h"
#include "editor/dialogs/unitExport.h"
#include "editor/unitMain.h"

namespace {

using P = TActionPlace;

// A command of a later step: named and shown, doing nothing yet.
void Later(TfrmMain&, TMainController&) {}

#define ROUTINE(member) [](TfrmMain&, TMainController& c) { c.member(); }
#define EXPORT_WIZARD(mode) [](TfrmMain& w, TMainController& c) { ShowExportWizard(&w, c.Context(), mode); }

const std::vector<TMainActionSpec>& Specs()
{
    static const std::vector<TMainActionSpec> specs = {
        // The file menu and its tool-bar twins.
        {"mnuOpenLogo", "Open Logo...", "Ctrl+O", P::FileMenu, true, "tbtnOpen", ROUTINE(mnuOpenLogoClick)},
        {"mnuOpenLogoTemplate", "Open Logo Template...", "Ctrl+Shift+O", P::FileMenu, true, "",
         ROUTINE(mnuOpenLogoTemplateClick)},
        {"mnuMyProjects", "My Projects", "", P::FileMenu, true, "", ROUTINE(mnuMyProjectsClick)},
        {"mnuClose", "Close", "", P::FileMenu, true, "tbtnClose", ROUTINE(mnuCloseClick)},
        {"mnuSave", "Save", "Ctrl+S", P::FileMenu, true, "tbtnSave", ROUTINE(mnuSaveClick)},
        {"mnuSaveAs", "Save As...", "F12", P::FileMenu, true, "tbtnSaveAs", ROUTINE(mnuSaveAsClick)},
        {"mnuSaveTemplate", "Save As Template...", "Ctrl+Shift+T", P::Shortcut, true, "",
         ROUTINE(mnuSaveTemplateClick)},
        {"mnuRevert", "Revert", "", P::FileMenu, true, "", ROUTINE(mnuRevertClick)},
        {"mnuPrint", "Print...", "Ctrl+P", P::FileMenu, true, "", ROUTINE(mnuPrintClick)},
        {"mnuExit", "Exit", "Alt+F4", P::FileMenu, true, "",
         [](TfrmMain& w, TMainController&) { w.close(); }},
        // Edit.
        {"mnuModify", "Modify", "", P::EditMenu, true, "", ROUTINE(mnuModifyClick)},
        // View.
        {"mnuZoomIn", "Zoom In", "", P::ViewMenu, true, "tbtnZoomIn", Later},
        {"mnuZoomOut", "Zoom Out", "", P::ViewMenu, true, "tbtnZoomOut", Later},
        {"mnuZoomWidth", "Fit to Screen", "", P::ViewMenu, true, "tbtnZoomWidth", Later},
        {"mnuZoomPage", "Fit Page Width", "", P::ViewMenu, true, "tbtnZoomPage", Later},
        // Insert.
        {"mnuRectangle", "Rectangle", "", P::InsertMenu, true, "", Later},
        {"mnuEllipse", "Ellipse", "", P::InsertMenu, true, "", Later},
        {"mnuTriangle", "Triangle", "", P::InsertMenu, false, "", Later},
        {"mnuPentagon", "Pentagon", "", P::InsertMenu, false, "", Later},
        {"mnuStar", "Star", "", P::InsertMenu, false, "", Later},
        // Window.
        {"mnuWindowLayer", "Layers", "", P::WindowMenu, true, "", ROUTINE(mnuWindowLayerClick)},
        {"mnuObjects", "Objects", "", P::WindowMenu, true, "", Later},
        // Help.
        {"mnuAboutUs", "About", "", P::HelpMenu, true, "", Later},
        // The canvas pop-up menu.
        {"mnuCancelPlacement", "Cancel Placement", "", P::CanvasPopup, true, "tbtnCancelPlacement", Later},
        // The application menu, items by position.
        {"AdvPreviewMainMenuItem0", "New", "", P::AppMenu, true, "", Later},
        {"AdvPreviewMainMenuItem1", "Open", "", P::AppMenu, true, "", ROUTINE(mnuOpenLogoClick)},
        {"AdvPreviewMainMenuItem2", "Save", "", P::AppMenu, true, "", ROUTINE(mnuSaveClick)},
        {"AdvPreviewMainMenuItem3", "Save As", "", P::AppMenu, true, "", ROUTINE(mnuSaveAsClick)},
        {"AdvPreviewMainMenuItem4", "Revert", "", P::AppMenu, true, "", ROUTINE(mnuRevertClick)},
        {"AdvPreviewMainMenuItem5", "Import Image...", "", P::AppMenu, true, "", Later},
        {"AdvPreviewMainMenuItem6", "Export...", "", P::AppMenu, true, "", Later},
        {"mnuExportFullColorLogo", "For Print Use...", "", P::AppExportMenu, true, "",
         EXPORT_WIZARD(kExportModeFullColor)},
        {"mnuExportForOnlineUse", "For Online Use...", "", P::AppExportMenu, true, "",
         EXPORT_WIZARD(kExportModeWeb)},
        {"mnuExportGreyScale", "Export a Greyscale Logo", "", P::AppExportMenu, true, "",
         EXPORT_WIZARD(kExportModeGreyscale)},
        {"AdvPreviewMainMenuItem7", "Print...", "", P::AppMenu, true, "", Later},
        {"AdvPreviewMainMenuItem8", "Send", "", P::AppMenu, true, "", Later},
        {"AdvPreviewMainMenuItem9", "Close", "", P::AppMenu, true, "", ROUTINE(mnuCloseClick)},
    };
    return specs;
}

#undef ROUTINE
#undef EXPORT_WIZARD

}  // namespace

std::span<const TMainActionSpec> MainActionSpecs()
{
    return Specs();
}
