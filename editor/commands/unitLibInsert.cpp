/*
 * Makes new shapes, texts, pictures and metafiles and hands them to the document. Menu rows and
 * the gallery turn a command into a kind name, and factory functions turn that name into a shape
 * with starting values. HandOver then passes the shape to the document as its pending insertion,
 * placed by click or by frame as InsertShapeMode says. HandOver enables both cancel commands and
 * CancelPlacement greys them again. Picture import loads and checks the file before handing
 * anything over, and copies an accepted file into the imported-images folder; dropped files are
 * placed at once instead.
 */
#include "editor/commands/unitLibInsert.h"

#include <filesystem>
#include <memory>
#include <random>
#include <system_error>

#include "editor/frame/EditorServices.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/FlagHold.h"
#include "editor/commands/ShapeNames.h"
#include "editor/frame/MainFrames.h"
#include "editor/frame/unitLib.h"
#include "editor/commands/unitLibEffectStack.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpBitmapShape.h"
#include "engine/shapes/dtpExposedMetafile.h"
#include "engine/shapes/dtpFreehandShape.h"
#include "engine/shapes/dtpLineShape.h"
#include "engine/shapes/dtpMemoShape.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/shapes/dtpPolygonText.h"
#include "engine/shapes/dtpProjectiveText.h"
#include "engine/shapes/dtpTextShape.h"
#include "imaging/dtpRasterFormats.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/Utf8.h"

namespace fs = std::filesystem;

namespace {

// Each Insert-menu handler passes a fixed kind name; MakeBasicShape compares it exactly, so a
// misspelt name makes the click do nothing.
void mnuRectangleClick(TEditorContext& ctx)
{
    InsertBasicShape(ctx, "Rectangle");
}
void mnuRoundedRantangleClick(TEditorContext& ctx)
{
    InsertBasicShape(ctx, "RoundRectangle");
}
void mnuEllipseClick(TEditorContext& ctx)
{
    InsertBasicShape(ctx, "Ellipse");
}
void mnuLineClick(TEditorContext& ctx)
{
    InsertBasicShape(ctx, "Line");
}
void mnuCustomClick(TEditorContext& ctx)
{
    InsertBasicShape(ctx, "Freehand");
}
void mnuTriangleClick(TEditorContext& ctx)
{
    InsertBasicShape(ctx, "Triangle");
}
void mnuPentagonClick(TEditorContext& ctx)
{
    InsertBasicShape(ctx, "Pentagon");
}
void mnuStarClick(TEditorContext& ctx)
{
    InsertBasicShape(ctx, "Star");
}
void mnuTrapezoidClick(TEditorContext& ctx)
{
    InsertBasicShape(ctx, "Trapezoid");
}
void mnuRhombusClick(TEditorContext& ctx)
{
    InsertBasicShape(ctx, "Rhombus");
}
// Shared by three rows of kInsertActions: Import Image, Import Custom Graphic and the application
// menu's Import Image all open the same picture dialog.
void mnuImportImageClick(TEditorContext& ctx)
{
    InsertPicture(ctx, "Picture");
}
void mnuImportMetafilesClick(TEditorContext& ctx)
{
    ImportMetafile(ctx, "Meta");
}

using P = TActionPlace;
// InsertActionSpecs hands out this table whole. The Cancel Placement row sits on the canvas popup
// and names tbtnCancelPlacement, the pair HandOver enables and CancelPlacement greys; the Slogans
// row runs NothingRoutine.
constexpr TMainActionSpec kInsertActions[] = {
    {cmd::mnuRectangle, "Rectangle", "", P::InsertMenu, true, "", mnuRectangleClick},
    {cmd::mnuRoundedRantangle, "Rounded Rectangle", "", P::InsertMenu, true, "", mnuRoundedRantangleClick},
    {cmd::mnuEllipse, "Ellipse", "", P::InsertMenu, true, "", mnuEllipseClick},
    {cmd::mnuLine, "Line", "", P::InsertMenu, true, "", mnuLineClick},
    {cmd::mnuCustom, "Custom", "", P::InsertMenu, true, "", mnuCustomClick},
    // Hidden until start-up shows them.
    {cmd::mnuTriangle, "Triangle", "", P::InsertMenu, false, "", mnuTriangleClick},
    {cmd::mnuPentagon, "Pentagon", "", P::InsertMenu, false, "", mnuPentagonClick},
    {cmd::mnuStar, "Star", "", P::InsertMenu, false, "", mnuStarClick},
    {cmd::mnuTrapezoid, "Trapezoid", "", P::InsertMenu, true, "", mnuTrapezoidClick},
    {cmd::mnuRhombus, "Rhombus", "", P::InsertMenu, true, "", mnuRhombusClick},
    {cmd::mnuCancelPlacement, "Cancel Placement", "", P::CanvasPopup, true, cmd::tbtnCancelPlacement,
     CancelPlacement},
    {cmd::mnuImportImage, "Import Image...", "", P::InsertMenu, true, "", mnuImportImageClick},
    {cmd::mnuImportCustomGraphic, "Import Custom Graphic", "", P::InsertMenu, true, "", mnuImportImageClick},
    {cmd::mnuImportMetafiles, "Import Metafiles(*.wmf,*.emf)", "", P::InsertMenu, true, "",
     mnuImportMetafilesClick},
    {cmd::dxBarLargeButton6, "Slogans && Taglines", "", P::InsertMenu, true, "", NothingRoutine},
    {cmd::AdvPreviewMainMenuItem5, "Import Image...", "", P::AppMenu, true, "", mnuImportImageClick},
};

// Gallery items by index 0..9, not in menu order (Line is item 2, Ellipse item 3);
// GalleryShapeKind checks indexes against this array's size.
constexpr std::string_view kGalleryKinds[] = {"Rectangle", "RoundRectangle", "Line", "Ellipse",
                                              "Triangle",  "Pentagon",       "Star", "Trapezoid",
                                              "Rhombus",   "Freehand"};

// Default style: opaque pure blue fill ($FF0000 as a TColor) with a 0.5 mm black outline.
constexpr int kDefaultFillAlpha = 255;
constexpr uint32_t kDefaultFillColor = 0xFF0000;
constexpr uint32_t kDefaultOutlineColor = 0;
constexpr float kDefaultOutlineWidth = 0.5f;
// Corner count of a new star; SetSelectionStar writes 2*count, so a ribbon count of 5 gives the
// same 10.
constexpr int kNewStarCorners = 10;
constexpr float kNewCurveAngle = 10;
constexpr float kNewWaveLength = 20;
constexpr float kNewAmplitude = 2;
constexpr uint32_t kNewOutlineTextColor = 255;  // pure red as a TColor
constexpr float kNewOutlineTextWidth = 5;

// Case-sensitive exact match; an unknown name gives nullptr, which InsertBasicShape takes as
// inserting nothing. Every kind is a TdtpPolygonShape, so the default style applies to each.
std::unique_ptr<TdtpPolygonShape> MakeBasicShape(std::string_view kind)
{
    if (kind == "Rectangle") return std::make_unique<TdtpRectangleShape>();
    if (kind == "RoundRectangle") return std::make_unique<TdtpRoundRectShape>();
    if (kind == "Freehand") return std::make_unique<TdtpFreehandShape>();
    if (kind == "Line") return std::make_unique<TdtpLineShape>();
    if (kind == "Ellipse") return std::make_unique<TdtpEllipseShape>();
    if (kind == "Triangle") return std::make_unique<TdtpTriangleShape>();
    if (kind == "Pentagon") return std::make_unique<TdtpPentagonShape>();
    if (kind == "Star") return std::make_unique<TdtpStarShape>();
    if (kind == "Trapezoid") return std::make_unique<TdtpTrapezoidShape>();
    if (kind == "Rhombus") return std::make_unique<TdtpRhombusShape>();
    return nullptr;
}

// The text is set first, then the kind's own starting values; the memo takes its text through
// Lines() and wraps words. Any other name gives nullptr.
std::unique_ptr<TdtpTextBaseShape> MakeTextShape(std::string_view kind, const std::u16string& text)
{
    if (kind == "Simpletext") {
        auto shape = std::make_unique<TdtpTextShape>();
        shape->SetText(text);
        return shape;
    }
    if (kind == "Circulartext") {
        auto shape = std::make_unique<TdtpCurvedText>();
        shape->SetText(text);
        shape->SetCurveAngle(kNewCurveAngle);
        return shape;
    }
    if (kind == "Projectivetext") {
        auto shape = std::make_unique<TdtpProjectiveText>();
        shape->SetText(text);
        return shape;
    }
    if (kind == "Wavytext") {
        auto shape = std::make_unique<TdtpWavyText>();
        shape->SetText(text);
        shape->WaveX().SetWaveLength(kNewWaveLength);
        shape->WaveX().SetAmplitude(kNewAmplitude);
        return shape;
    }
    if (kind == "Memotext") {
        auto shape = std::make_unique<TdtpMemoShape>();
        shape->Lines().SetText(text);
        shape->SetWordWrap(true);
        return shape;
    }
    if (kind == "OutlineText") {
        auto shape = std::make_unique<TdtpOutLineText>();
        shape->SetText(text);
        shape->SetUseOutline(true);
        shape->SetOutlineColor(MakeTColor(kNewOutlineTextColor));
        shape->SetOutlineWidth(kNewOutlineTextWidth);
        return shape;
    }
    return nullptr;
}

// The document takes the shape as its pending insertion; the cancel commands can drop it from now on.
void HandOver(TEditorContext& ctx, std::unique_ptr<TdtpShape> shape, bool byClick)
{
    if (byClick)
        ctx.FDocument.InsertShapeByClick(std::move(shape));
    else
        ctx.FDocument.InsertShapeByFrame(std::move(shape));
    // Both the menu item and the toolbar button are enabled, so either can reach CancelPlacement
    // while the shape waits.
    ctx.Frames.EnableCommand(cmd::mnuCancelPlacement, true);
    ctx.Frames.EnableCommand(cmd::tbtnCancelPlacement, true);
}

bool ByClick(const TEditorContext& ctx)
{
    return ctx.State.InsertShapeMode != 0;
}

// Only ASCII A–Z are lowered: "Photo.JPG" gives ".jpg", a name without a dot gives "", other bytes
// stay as they are.
std::string LowerExtension(const std::string& fileName)
{
    std::string ext = fs::path(fileName).extension().string();
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

// The heading agrees in number with the list: one file gives the singular sentence, two or more
// the plural, each path on its own line.
std::string NoPictureMessage(const std::vector<std::string>& files)
{
    std::string text = files.size() == 1 ? "This file holds no picture and was not inserted:"
                                         : "These files hold no picture and were not inserted:";
    for (const std::string& file : files) text += "\n" + file;
    return text;
}

// A chosen picture file that the readers refused, with their reason.
std::string UnreadablePictureMessage(const std::string& file, const std::string& reason)
{
    return "The picture could not be read and was not inserted:\n" + file + "\n" + reason;
}

// Why a file gave no picture: the picture's own reader is asked again, as the shape keeps no reason.
std::string PictureProblem(const std::string& file)
{
    // A fresh read into a throwaway bitmap: if the reader returns without throwing, the file read
    // but held nothing, so the fixed sentence is given; a throw gives the reader's own message.
    try {
        TFileStream stream(file, fmOpenRead);
        TBitmap32 probe;
        LoadBitmapFromStream(stream, LowerExtension(file), probe, TPoint{0, 0}, 0);
        return "The file holds no picture.";
    } catch (const std::exception& error) {
        return error.what();
    }
}

// Loads the chosen file into the shape's picture; false after telling the person why it could not be read.
template <class Shape>
bool LoadChosenPicture(TEditorContext& ctx, Shape& shape, const std::string& file)
{
    // Works for bitmap shapes and metafiles alike, as each offers Image().LoadFromFile; only
    // std::exception is caught and shown.
    try {
        shape.Image().LoadFromFile(file);
        return true;
    } catch (const std::exception& error) {
        ctx.Services.MessageDlg(UnreadablePictureMessage(file, error.what()), mtError, mbOK);
        return false;
    }
}

// A null lock or an empty bitmap both count as no picture, even when the load did not throw.
bool HoldsPicture(TdtpBitmapShape& shape)
{
    const TLockedResource<TBitmap32> bitmap = shape.Image().Bitmap();
    return bitmap && !bitmap->Empty();
}

// A name beside the target that no file has, for the copy to be written under before it is moved in.
fs::path TemporaryNameIn(const fs::path& folder)
{
    // A random 64-bit number per try; the loop ends only once fs::exists reports no file of that
    // name.
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (;;) {
        fs::path candidate = folder / (".import-" + std::to_string(random()) + ".tmp");
        std::error_code error;
        if (!fs::exists(candidate, error)) return candidate;
    }
}

}  // namespace

TActionSpecs InsertActionSpecs()
{
    return kInsertActions;
}

// InsertBasicShape applies its per-kind changes after this, so they override these defaults.
void SetDefaultPolygonStyle(TdtpPolygonShape* shape)
{
    if (shape == nullptr) return;
    shape->SetFillAlpha(kDefaultFillAlpha);
    shape->SetUseFill(true);
    shape->SetUseOutline(true);
    shape->SetFillColor(MakeTColor(kDefaultFillColor));
    shape->SetOutlineColor(MakeTColor(kDefaultOutlineColor));
    shape->SetOutlineWidth(kDefaultOutlineWidth);
}

void InsertBasicShape(TEditorContext& ctx, std::string_view kind)
{
    if (ctx.FDocument.CurrentPage() == nullptr) return;
    std::unique_ptr<TdtpPolygonShape> shape = MakeBasicShape(kind);
    if (!shape) return;
    SetDefaultPolygonStyle(shape.get());
    bool byClick = ByClick(ctx);
    if (auto* freehand = dynamic_cast<TdtpFreehandShape*>(shape.get())) {
        // Freehand drawings are outline-only: the fill the default style switched on goes off
        // again.
        freehand->SetUseFill(false);
        // A drawing starts where the user presses: there is no frame to drag.
        byClick = true;
    } else if (auto* star = dynamic_cast<TdtpStarShape*>(shape.get())) {
        star->SetCornerCount(kNewStarCorners);
    }
    HandOver(ctx, std::move(shape), byClick);
}

// Bytes are compared unsigned, so UTF-8 bytes (128 and up) never count as controls. Example: "\t
// Hi \r\n" gives "Hi".
std::string TrimControls(std::string_view text)
{
    const auto isControl = [](char c) { return static_cast<unsigned char>(c) < 33; };
    size_t first = 0, last = text.size();
    while (first < last && isControl(text[first])) ++first;
    while (last > first && isControl(text[last - 1])) --last;
    return std::string(text.substr(first, last - first));
}

std::string TextToInsert(const std::string& text)
{
    // Trimming only decides: "", " " or "\r\n" give the placeholder, while " Hi " comes back
    // untrimmed.
    return TrimControls(text).empty() ? std::string(kPlaceholderText) : text;
}

void InsertTextShape(TEditorContext& ctx, std::string_view kind, const std::string& text)
{
    if (ctx.FDocument.CurrentPage() == nullptr) return;
    std::unique_ptr<TdtpTextBaseShape> shape = MakeTextShape(kind, Utf8ToWide(TextToInsert(text)));
    if (!shape) return;
    shape->SetHint(kTextShapeHint);
    shape->SetShowHint(true);
    HandOver(ctx, std::move(shape), ByClick(ctx));
}

bool CopyIntoFolder(const std::string& fileName, const std::string& folder)
{
    std::error_code error;
    const fs::path source(fileName);
    const fs::path target = fs::path(folder) / source.filename();
    // The same folder under another spelling (a link, a trailing separator) is still the same folder.
    if (fs::equivalent(source.parent_path(), folder, error)) return false;
    // A missing folder makes equivalent above report an error and false, and is_directory stops it
    // here; an existing target is never overwritten.
    if (fs::exists(target, error) || !fs::is_directory(folder, error)) return false;
    const fs::path temporary = TemporaryNameIn(folder);
    // copy_file with no options refuses to overwrite; a partly written temporary is removed, so a
    // failed copy leaves nothing.
    if (!fs::copy_file(source, temporary, fs::copy_options::none, error)) {
        fs::remove(temporary, error);
        return false;
    }
    // A hard link puts the copy in place only while no file has that name, however the race falls.
    fs::create_hard_link(temporary, target, error);
    bool copied = !error;
    // The rename is tried only when the link failed for another reason than a taken name and the
    // target is still absent.
    if (error && error != std::errc::file_exists && !fs::exists(target)) {
        // A file system without hard links: a rename, which the check just before makes as good as it gets.
        std::error_code renameError;
        fs::rename(temporary, target, renameError);
        copied = !renameError;
    }
    // After a hard link the target keeps the data under its own name; after a rename the temporary
    // is gone and this error is ignored.
    fs::remove(temporary, error);
    return copied;
}

void InsertPicture(TEditorContext& ctx, std::string_view kind)
{
    // Only the kind "Picture" is handled; without a current page no dialog opens.
    if (kind != "Picture" || ctx.FDocument.CurrentPage() == nullptr) return;
    const std::string folder = UserDataFolder + kImportedImagesFolder;
    const std::optional<std::string> chosen =
        ctx.Services.OpenFileDialog(PictureFilter, kOpenBitmapTitle, folder);
    if (!chosen) return;
    const std::string ext = LowerExtension(*chosen);
    std::unique_ptr<TdtpShape> shape;
    // Metafile extensions chosen in the picture dialog become metafile shapes; any other extension
    // is read as a bitmap.
    if (ext == ".wmf" || ext == ".emf") {
        auto metafile = std::make_unique<TdtpExposedMetafile>();
        if (!LoadChosenPicture(ctx, *metafile, *chosen)) return;
        shape = std::move(metafile);
    } else {
        auto picture = std::make_unique<TdtpBitmapShape>();
        if (!LoadChosenPicture(ctx, *picture, *chosen)) return;
        // A bitmap load can return without error yet hold nothing; PictureProblem reads the file
        // again only to find a reason for the message.
        if (!HoldsPicture(*picture)) {
            ctx.Services.MessageDlg(UnreadablePictureMessage(*chosen, PictureProblem(*chosen)), mtError,
                                    mbOK);
            return;
        }
        shape = std::move(picture);
    }
    // The copy follows a successful load and its result is not looked at: the insertion goes on
    // either way.
    CopyIntoFolder(*chosen, folder);
    const bool byClick = ByClick(ctx);
    // A click placement gets a kClickPictureSize square at the shape's current top-left; for frame
    // placement the bounds are left alone.
    if (byClick)
        shape->SetBoundsConstrained(shape->DocLeft(), shape->DocTop(), kClickPictureSize, kClickPictureSize);
    HandOver(ctx, std::move(shape), byClick);
}

void ImportMetafile(TEditorContext& ctx, std::string_view kind)
{
    // Unlike InsertPicture, the chosen metafile is not copied into the imported-images folder.
    if (kind != "Meta" || ctx.FDocument.CurrentPage() == nullptr) return;
    const std::string folder = UserDataFolder + kImportedImagesFolder;
    const std::optional<std::string> chosen =
        ctx.Services.OpenFileDialog(kMetafileFilter, kOpenMetafileTitle, folder);
    if (!chosen) return;
    auto shape = std::make_unique<TdtpExposedMetafile>();
    if (!LoadChosenPicture(ctx, *shape, *chosen)) return;
    const bool byClick = ByClick(ctx);
    if (byClick)
        shape->SetBoundsConstrained(shape->DocLeft(), shape->DocTop(), kClickMetafileSize,
                                    kClickMetafileSize);
    HandOver(ctx, std::move(shape), byClick);
}

void CancelPlacement(TEditorContext& ctx)
{
    ctx.FDocument.InsertShapeByFrame(nullptr);
    ctx.Frames.EnableCommand(cmd::mnuCancelPlacement, false);
    ctx.Frames.EnableCommand(cmd::tbtnCancelPlacement, false);
}

std::string_view GalleryShapeKind(int index)
{
    // An index outside 0..9 gives an empty view, which LvShapesListClick reads as no kind.
    if (index < 0 || index >= static_cast<int>(std::size(kGalleryKinds))) return {};
    return kGalleryKinds[index];
}

void LvShapesListClick(TEditorContext& ctx, int index)
{
    const std::string_view kind = GalleryShapeKind(index);
    if (kind.empty() || ctx.FDocument.CurrentPage() == nullptr) return;
    InsertBasicShape(ctx, kind);
}

void DropPictureFiles(TEditorContext& ctx, const std::vector<std::string>& files, TPoint viewPoint,
                      TPoint viewSize)
{
    // The view rectangle is half-open: x equal to viewSize.X is already outside, as is any
    // negative coordinate.
    const bool inside =
        viewPoint.X >= 0 && viewPoint.Y >= 0 && viewPoint.X < viewSize.X && viewPoint.Y < viewSize.Y;
    if (!inside) return;
    std::vector<std::string> refused;
    std::vector<const TdtpShape*> touched;
    TPoint point = viewPoint;
    int offset = 0;
    for (const std::string& file : files) {
        // The offset is added before it grows, so shifts add up from file to file rather than each
        // being measured from the drop point.
        point.X += offset;
        point.Y += offset;
        offset += kDropStep;
        // Each picture takes at most one file of a drop: the files land beside each other, not in turn
        // into the picture the one before them landed as.
        uint8_t kind = 0;
        TdtpShape* under = nullptr;
        // The hit test fills kind and under; under is the shape at this point before the file is
        // dropped, possibly none.
        ctx.FDocument.HitTest(point, kind, under);
        TdtpShape* shape = nullptr;
        try {
            shape = ctx.FDocument.DropImageFile(file, point, touched);
        } catch (const Exception&) {
            // Only the platform's Exception marks a file as refused; the loop goes on with the
            // next file.
            refused.push_back(file);
            continue;
        }
        // The new picture or the shape under the point is recorded, null included, so a later file
        // of this drop does not land in it.
        touched.push_back(shape != nullptr ? shape : under);
        // A picture that went into a shape already on the page keeps that shape's name and effects.
        if (shape == nullptr) continue;
        ctx.State.CurrentShape = shape;
        SetDefaultLayerName(ctx, shape);
        shape->Constraints().MaxWidth = kEditorShapeMaxSize;
        shape->Constraints().MaxHeight = kEditorShapeMaxSize;
        shape->SetSelected(true);
        // The hold lasts to the end of this pass, so SelectionSyncOn is off only while the stack
        // is built, after the shape is selected.
        const TFlagHold syncOff(ctx.State.SelectionSyncOn, false);
        BuildEffectStack(ctx, shape);
    }
    // All refusals of one drop share a single dialog, shown after every file was tried.
    if (!refused.empty()) ctx.Services.MessageDlg(NoPictureMessage(refused), mtError, mbOK);
}
