#include "editor/commands/unitLibInsert.h"

namespace {

using P = TActionPlace;
constexpr TMainActionSpec kInsertActions[] = {
    {cmd::mnuRectangle, "Rectangle", "", P::InsertMenu, true, "", LaterRoutine},
    {cmd::mnuEllipse, "Ellipse", "", P::InsertMenu, true, "", LaterRoutine},
    // Hidden until start-up shows them.
    {cmd::mnuTriangle, "Triangle", "", P::InsertMenu, false, "", LaterRoutine},
    {cmd::mnuPentagon, "Pentagon", "", P::InsertMenu, false, "", LaterRoutine},
    {cmd::mnuStar, "Star", "", P::InsertMenu, false, "", LaterRoutine},
    {cmd::mnuCancelPlacement, "Cancel Placement", "", P::CanvasPopup, true, cmd::tbtnCancelPlacement,
     LaterRoutine},
    {cmd::mnuImportImage, "Import Image...", "", P::InsertMenu, true, "", LaterRoutine},
    {cmd::mnuImportCustomGraphic, "Import Custom Graphic", "", P::InsertMenu, true, "", LaterRoutine},
    {cmd::mnuImportMetafiles, "Import Metafiles(*.wmf,*.emf)", "", P::InsertMenu, true, "", LaterRoutine},
    {cmd::AdvPreviewMainMenuItem5, "Import Image...", "", P::AppMenu, true, "", LaterRoutine},
};

}  // namespace

TActionSpecs InsertActionSpecs()
{
    return kInsertActions;
}

void InsertObject(TEditorContext& ctx, const std::string& fileName) {}
