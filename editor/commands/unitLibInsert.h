#pragma once
// Inserting shapes, texts, pictures and metafiles: each tool makes its shape and hands it to the document,
// which holds it until the user places it with a click or a frame; the main window's insertion-closed
// handler then names it and gives it its effect stack. Dropped picture files skip the wait and land at once.

#include <string>
#include <string_view>
#include <vector>

#include "editor/frame/ActionRows.h"
#include "editor/frame/EditorContext.h"
#include "platform/Geometry.h"

class TdtpPolygonShape;
class TdtpShape;

namespace cmd {
using N = std::string_view;
inline constexpr N mnuRectangle = "mnuRectangle";
inline constexpr N mnuRoundedRantangle = "mnuRoundedRantangle";
inline constexpr N mnuEllipse = "mnuEllipse";
inline constexpr N mnuLine = "mnuLine";
inline constexpr N mnuCustom = "mnuCustom";
inline constexpr N mnuTriangle = "mnuTriangle";
inline constexpr N mnuPentagon = "mnuPentagon";
inline constexpr N mnuStar = "mnuStar";
inline constexpr N mnuTrapezoid = "mnuTrapezoid";
inline constexpr N mnuRhombus = "mnuRhombus";
inline constexpr N mnuCancelPlacement = "mnuCancelPlacement";
inline constexpr N tbtnCancelPlacement = "tbtnCancelPlacement";
inline constexpr N mnuImportImage = "mnuImportImage";
inline constexpr N mnuImportCustomGraphic = "mnuImportCustomGraphic";
inline constexpr N mnuImportMetafiles = "mnuImportMetafiles";
inline constexpr N dxBarLargeButton6 = "dxBarLargeButton6";
// The application menu's "Import Image...".
inline constexpr N AdvPreviewMainMenuItem5 = "AdvPreviewMainMenuItem5";
}  // namespace cmd

TActionSpecs InsertActionSpecs();

// The text a new text object shows when it is given only blanks.
inline constexpr const char* kPlaceholderText = "Type your text";
inline constexpr const char* kTextShapeHint = "Doubleclick to edit";
// The folder of the user's data that keeps a copy of every picture inserted from elsewhere.
inline constexpr const char* kImportedImagesFolder = "Imported Images";
inline constexpr const char* kOpenBitmapTitle = "Open a bitmap file from disk";
inline constexpr const char* kOpenMetafileTitle = "Open a metafile from disk";
inline constexpr const char* kMetafileFilter = "Metafiles (*.wmf, *.emf)|*.wmf;*.emf|";
// Size of a picture and of a metafile placed by a click, in millimetres.
inline constexpr float kClickPictureSize = 40;
inline constexpr float kClickMetafileSize = 50;
// Each further dropped file lands this many pixels further right and down than the one before moved on.
inline constexpr int kDropStep = 10;

// The ten basic shapes by kind name ("Rectangle", "RoundRectangle", "Line", "Ellipse", "Triangle",
// "Pentagon", "Star", "Trapezoid", "Rhombus", "Freehand", compared exactly). Nothing without a current page
// or for another name.
void InsertBasicShape(TEditorContext& ctx, std::string_view kind);
// Blue fill, thin black outline; nothing for no shape. On a shape not yet in a document nothing is recorded.
void SetDefaultPolygonStyle(TdtpPolygonShape* shape);
// The six text objects by kind name ("Simpletext", "Circulartext", "Projectivetext", "Wavytext",
// "Memotext", "OutlineText"). A text of nothing but blanks and control characters gives the placeholder;
// any other is used as it stands, blanks and all.
void InsertTextShape(TEditorContext& ctx, std::string_view kind, const std::string& text);
// The text InsertTextShape uses for text.
std::string TextToInsert(const std::string& text);
// Text without its leading and trailing characters below 33, as the ribbon passes its edit's text.
std::string TrimControls(std::string_view text);
// A picture or metafile the user picks ("Picture"; a copy of the file goes into "Imported Images").
void InsertPicture(TEditorContext& ctx, std::string_view kind);
// A metafile the user picks ("Meta").
void ImportMetafile(TEditorContext& ctx, std::string_view kind);
// Drops the pending shape, if any, and greys both cancel commands.
void CancelPlacement(TEditorContext& ctx);
// Copies the file into the folder under its own name unless it lies in that folder already or a file of
// that name is there; a copy that fails leaves nothing behind. True when a copy was made.
bool CopyIntoFolder(const std::string& fileName, const std::string& folder);

// The ribbon's shapes gallery: item 0..9 inserts its kind; another index does nothing.
void LvShapesListClick(TEditorContext& ctx, int index);
// The kind name of a gallery item; '' for an index outside the gallery.
std::string_view GalleryShapeKind(int index);
// The ribbon's six text buttons, in the order "Simple", "Circular", "Projective", "Wavy", "Outline",
// "Memo": the kind name each inserts.
inline constexpr std::string_view kRibbonTextKinds[] = {"Simpletext", "Circulartext", "Projectivetext",
                                                        "Wavytext",   "OutlineText",  "Memotext"};

// Files dropped on the main window. viewPoint is the drop point in client pixels of the document view and
// viewSize that view's client size: a point outside it inserts nothing. Each file is put at the point moved
// on by a growing step (0, 10, 30, 60 ... pixels); a new picture is named, limited to 200 mm, given its
// effect stack and selected. Files that hold no picture are named to the user once, together.
void DropPictureFiles(TEditorContext& ctx, const std::vector<std::string>& files, TPoint viewPoint,
                      TPoint viewSize);
