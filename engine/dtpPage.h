#pragma once
// One page of a document. The page is itself a shape: its box is the sheet, its children are the top-level
// shapes. A default page shows the document's default settings; a page with its own settings keeps them.
// A page read from a file stays a stub until it is first needed: a file may name thousands of pages, so a
// stub holds no more than its place and size, and the page's own background is made when it is first used.

#include <array>
#include <memory>
#include <string>

#include "engine/dtpShape.h"
#include "engine/resources/dtpBitmapResource.h"
#include "platform/Bitmap32.h"
#include "platform/Colors.h"

struct TPaperSizeInfoRec {
    const char* Name;
    float Width;
    float Height;
};

extern const std::array<TPaperSizeInfoRec, 8> PaperSizes;
// The index of the first of the first seven entries whose size equals (width, height) in either orientation;
// 7 ("Custom") when none does.
int FindPaperSize(float width, float height);

// Where a printed page goes: a printer, a PDF or a test bitmap. Each band arrives in device pixels with its
// destination rectangle, already turned and mirrored; the target copies it there, stretching with a
// halftone-quality filter when the sizes differ.
class TdtpPrintCanvas {
public:
    virtual ~TdtpPrintCanvas() = default;
    virtual void StretchBand(const TRect& dest, const TBitmap32& band) = 0;
    // The print job's page number (1-based) and page total, for progress; a total of 0 reports none.
    virtual int PageNumber() const { return 0; }
    virtual int PageTotal() const { return 0; }
};

// Whether the resource holds a picture (decoding it when needed).
bool HoldsPicture(TdtpBitmapResource& resource);
// Reads the background picture element name of owner into resource: the resource's own element, or the
// older form that keeps the picture itself inside the XML (an element with a "SourceSize" child). Nothing
// happens without the element.
void ReadBackgroundImage(pugi::xml_node owner, const char* name, TdtpBitmapResource& resource);

// Pieces of a printed page are rendered one at a time, each below this many pixels.
constexpr int64_t kMaxPrintBandPixels = 1920000;

class TdtpPage : public TdtpShape {
public:
    TdtpPage();
    ~TdtpPage() override;
    // A page of a file that is read when first needed, of the given size until then.
    static std::unique_ptr<TdtpPage> MakeStub(float width, float height);

    static const char* StaticClassName() { return "TdtpPage"; }
    const char* ClassName() const override { return StaticClassName(); }

    void SaveToXml(pugi::xml_node node) const override;
    void LoadFromXml(pugi::xml_node node) override;
    void CollectArchiveNames(std::vector<std::string>& list) const override;
    void SetDocument(TdtpDocument* document) override;
    std::string GetName() const override;
    TFloatPoint SnapPoint(TFloatPoint p) const override;
    void SetModified(bool value) override;
    void SetDocBoundsAngle(float left, float top, float width, float height, float angle) override;

    void PaintContent(TBitmap32& bitmap, const TdtpRenderInfo& info) override;
    void PaintForeground(TBitmap32& bitmap) override;
    void ClearUncovered(TBitmap32& bitmap, const TdtpRenderInfo& info) override;

    // Prints the page into rect of the canvas (device pixels), rendered at dpm dots per mm (0: the
    // canvas's own scale), turned by rotation (1: 90 degrees counter-clockwise, 2: 180, 3: 90 degrees
    // clockwise) and mirrored, in bands of at most kMaxPrintBandPixels.
    void PrintToCanvas(TdtpPrintCanvas& canvas, const TRect& rect, bool mirrorX, bool mirrorY, int rotation,
                       double dpm);
    void PrintToCanvasDefault(TdtpPrintCanvas& canvas, const TRect& rect, bool mirrorX, bool mirrorY,
                              int rotation);
    // Draws the page into rect of target at no more than maxDpm dots per mm; with fit, scaled to fit and
    // centred in rect.
    void DrawToBitmap(TBitmap32& target, const TRect& rect, double maxDpm, bool fit);
    // The thumbnail of the page list, rebuilt when it is missing or dirty.
    const TBitmap32* GetThumbnail();

    void SetOrigin(float left, float top);
    void EnsureLoaded();
    int GetPageIndex() const;

    bool IsLoaded() const { return FIsLoaded; }
    void SetIsLoaded(bool value) { FIsLoaded = value; }
    bool GetIsDefaultPage();
    void SetIsDefaultPage(bool value);

    float PageWidth() const { return DocWidth(); }
    float PageHeight() const { return DocHeight(); }
    void SetPageWidth(float value) { SetDocWidth(value); }
    void SetPageHeight(float value) { SetDocHeight(value); }

    // Effective settings: the document's defaults while this is a default page of a document.
    // The page's own background picture; BackgroundPicture is the effective one.
    TdtpBitmapResource& BackgroundImage() const;
    TdtpBitmapResource& BackgroundPicture();
    // The document's default background changed: a default page shows it anew.
    void DefaultBackgroundChanged();
    bool BackgroundTiled();
    TColor GridColor();
    float GridSize();
    TColor PageColor();
    float MarginLeft();
    float MarginTop();
    float MarginRight();
    float MarginBottom();
    void SetBackgroundTiled(bool value);
    void SetGridColor(TColor value);
    void SetGridSize(float value);
    void SetPageColor(TColor value);
    // The person's choice of colour for the page: one undo step that gives back the colour and, for a page
    // that showed the document's defaults, that as well. SetPageColor records nothing (files, new pages).
    void ChoosePageColor(TColor value);
    void SetPropertyByName(const std::string& name, const std::string& value) override;

    // The thumbnail as last built or read from the file. A page opened from a file reads its stored thumbnail
    // from the archive the first time it is asked for, so that opening a long project decodes only what is
    // shown.
    bool ThumbnailDirty() const { return FThumbnailDirty; }
    const TBitmap32* Thumbnail() const;
    void SetThumbnail(const TBitmap32* bitmap);
    void UpdateThumbnail();
    // The archive holds a thumbnail for this page under its page number, not read yet.
    void SetStoredThumbnailPending() { FStoredThumbnailPending = true; }
    // Reads the stored thumbnail now, while the archive's numbering still matches the page's place.
    void ReadStoredThumbnail() const;

private:
    bool UsesDocumentDefaults();
    void PaintSheet(TBitmap32& bitmap, const TdtpRenderInfo& info);
    void PaintHelpers(TBitmap32& bitmap);
    void CopyDocumentDefaults();

    // Made by BackgroundImage on first use: a default page shows the document's background, and never
    // needs one of its own until it leaves the defaults.
    mutable TResourcePtr<TdtpBitmapResource> FBackgroundImage;
    // Set while a picture loaded into the page's own background makes it leave the defaults.
    bool FKeepBackground = false;

    bool FBackgroundTiled = false;
    TColor FGridColor = MakeTColor(0xFFFFC0);
    float FGridSize = 5.0f;
    bool FIsLoaded = true;
    float FMarginBottom = 10.0f;
    float FMarginLeft = 10.0f;
    float FMarginTop = 10.0f;
    float FMarginRight = 10.0f;
    TColor FPageColor = MakeTColor(0xFFFFFF);
    bool FThumbnailDirty = false;
    // Filled on first use from the archive while FStoredThumbnailPending holds; the page's look does not
    // change by it.
    mutable std::unique_ptr<TBitmap32> FThumbnail;
    mutable bool FStoredThumbnailPending = false;
    bool FIsDefaultPage = true;
};
