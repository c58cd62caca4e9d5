/*
 * Handles a page's lookups, lazy loading, defaults, thumbnail cache and XML; painting lives
 * elsewhere. Every effective getter goes through UsesDocumentDefaults, which calls
 * GetIsDefaultPage, which first loads a stub page through its document. Leaving the defaults
 * always goes through SetIsDefaultPage(false), which copies the document's values into the page's
 * fields before the flag drops. A setter therefore leaves the defaults first and then overwrites
 * its one field. The page's own background resource is made lazily, and its callbacks reach the
 * page through a raw pointer that the destructor detaches.
 */
#include "engine/dtpPage.h"

#include <cmath>

#include "engine/dtpDocument.h"
#include "imaging/XmlBitmaps.h"
#include "platform/Rounding.h"
#include "platform/TextValues.h"
#include "platform/XmlHelper.h"

// Sizes in millimetres, width then height; "Custom" is the answer for any size without a match.
const std::array<TPaperSizeInfoRec, 8> PaperSizes = {{
    {"A3", 297, 420},
    {"A4", 210, 297},
    {"A5", 148, 210},
    {"Letter", 215.9f, 279.4f},
    {"Tabloid", 279.4f, 431.7f},
    {"Legal", 215.9f, 355.6f},
    {"Executive", 184.1f, 266.7f},
    {"Custom", 210, 297},
}};

int FindPaperSize(float width, float height)
{
    // Only the first seven are searched, so Custom's A4-equal size never matches. The test is
    // exact float equality in either orientation: (297, 210) returns 1 (A4 turned), while 210.5 x
    // 297 returns 7.
    for (int i = 0; i < 7; ++i) {
        const TPaperSizeInfoRec& p = PaperSizes[static_cast<size_t>(i)];
        if ((p.Width == width && p.Height == height) || (p.Width == height && p.Height == width)) return i;
    }
    return 7;
}

namespace {

// Pages larger than 100 m are damage, not drawings.
constexpr double kMaxPageLength = 100000.0;

// A missing, non-finite or oversized value gives def: 1e9 or NaN falls back, while -5 is kept
// because only the magnitude is checked.
float ReadPageLength(pugi::xml_node node, std::string_view name, float def)
{
    const double v = xml::ReadFloat(node, name, def);
    return std::isfinite(v) && std::fabs(v) <= kMaxPageLength ? static_cast<float>(v) : def;
}

}  // namespace

bool HoldsPicture(TdtpBitmapResource& resource)
{
    // The lock is held only for the check; the picture may be decoded to answer it.
    const TLockedResource<TBitmap32> picture = resource.Bitmap();
    return picture && !picture->Empty();
}

void ReadBackgroundImage(pugi::xml_node owner, const char* name, TdtpBitmapResource& resource)
{
    const pugi::xml_node element = xml::FindChild(owner, name);
    if (!element) return;
    // Without "SourceSize" the element is in the resource's own format; otherwise the picture is
    // decoded from the XML, and a decoding failure clears the resource rather than leaving an
    // earlier picture.
    if (!xml::FindChild(element, "SourceSize")) {
        resource.LoadFromXml(element);
        return;
    }
    TBitmap32 picture;
    if (ReadBitmapFromXml(owner, name, picture))
        resource.SetBitmap(&picture);
    else
        resource.Clear();
}

TdtpPage::TdtpPage()
{
    // Stored, not set: nothing watches a page being made. A new page counts as changed, as setting its size
    // made it before.
    StoreDocSize(210, 297);
    // Right and bottom leave room for the page's shadow.
    SetCurbs(0, 0, 1, 1);
    // SetModified also marks the thumbnail dirty, so a new page's thumbnail is built on first
    // request.
    SetModified(true);
}

TdtpPage::~TdtpPage()
{
    if (!FBackgroundImage) return;
    // The callbacks capture this page as a raw pointer; cleared, they no longer call into it if
    // the resource outlives the page.
    FBackgroundImage->OnLoaded = nullptr;
    FBackgroundImage->OnChange = nullptr;
}

std::unique_ptr<TdtpPage> TdtpPage::MakeStub(float width, float height)
{
    auto page = std::make_unique<TdtpPage>();
    // A stub makes every getter that calls EnsureLoaded ask the document to load it by its index.
    page->FIsLoaded = false;
    page->StoreDocSize(width, height);
    return page;
}

// The background is not listed for purging: a page shows it whenever it is painted at all.
TdtpBitmapResource& TdtpPage::BackgroundImage() const
{
    if (FBackgroundImage) return *FBackgroundImage;
    auto* self = const_cast<TdtpPage*>(this);
    TResourcePtr<TdtpBitmapResource> background(new TdtpBitmapResource());
    background->OnLoaded = [self](TdtpResource*) {
        // The page takes the document's other defaults as its own, but keeps the picture just loaded.
        self->FKeepBackground = true;
        // FKeepBackground stays set only for this call, on both the normal and the throwing path,
        // so CopyDocumentDefaults skips copying the default over the picture just loaded.
        try {
            self->SetIsDefaultPage(false);
        } catch (...) {
            self->FKeepBackground = false;
            throw;
        }
        self->FKeepBackground = false;
        self->Changed();
    };
    background->OnChange = [self](TdtpResource*) {
        self->InvalidateRender();
        self->Changed();
    };
    // A page made before it joins a document gets the owner later through SetDocument.
    if (Document()) background->SetOwner(Document());
    FBackgroundImage = std::move(background);
    return *FBackgroundImage;
}

// ---- Effective settings ----

bool TdtpPage::UsesDocumentDefaults()
{
    // Without a document the page's own fields are used even while the flag says default.
    return GetIsDefaultPage() && Document() != nullptr;
}

TdtpBitmapResource& TdtpPage::BackgroundPicture()
{
    return UsesDocumentDefaults() ? Document()->DefaultBackground() : BackgroundImage();
}

void TdtpPage::DefaultBackgroundChanged()
{
    // Read without loading the page: a page still on disk has nothing to redraw.
    if (!FIsDefaultPage || !FIsLoaded) return;
    FThumbnailDirty = true;
    InvalidateRender();
}

bool TdtpPage::BackgroundTiled()
{
    return UsesDocumentDefaults() ? Document()->DefaultBackgroundTiled() : FBackgroundTiled;
}
TColor TdtpPage::GridColor()
{
    return UsesDocumentDefaults() ? Document()->DefaultGridColor() : FGridColor;
}
float TdtpPage::GridSize()
{
    return UsesDocumentDefaults() ? Document()->DefaultGridSize() : FGridSize;
}
TColor TdtpPage::PageColor()
{
    return UsesDocumentDefaults() ? Document()->DefaultPageColor() : FPageColor;
}
float TdtpPage::MarginLeft()
{
    return UsesDocumentDefaults() ? Document()->DefaultMarginLeft() : FMarginLeft;
}
float TdtpPage::MarginTop()
{
    return UsesDocumentDefaults() ? Document()->DefaultMarginTop() : FMarginTop;
}
float TdtpPage::MarginRight()
{
    return UsesDocumentDefaults() ? Document()->DefaultMarginRight() : FMarginRight;
}
float TdtpPage::MarginBottom()
{
    return UsesDocumentDefaults() ? Document()->DefaultMarginBottom() : FMarginBottom;
}

void TdtpPage::SetBackgroundTiled(bool value)
{
    // Compared with the effective value: giving a default page the document's own value is a no-op
    // and keeps it on the defaults.
    if (value == BackgroundTiled()) return;
    // Snapshots every default first, so the other settings keep showing the same values after the
    // page leaves the defaults.
    SetIsDefaultPage(false);
    FBackgroundTiled = value;
    InvalidateRender();
    Changed();
}

void TdtpPage::SetGridColor(TColor value)
{
    if (value == GridColor()) return;
    SetIsDefaultPage(false);
    FGridColor = value;
    InvalidateRender();
    Changed();
}

void TdtpPage::SetGridSize(float value)
{
    if (value == GridSize()) return;
    SetIsDefaultPage(false);
    FGridSize = value;
    InvalidateRender();
    Changed();
}

void TdtpPage::SetPageColor(TColor value)
{
    if (value == PageColor()) return;
    SetIsDefaultPage(false);
    FPageColor = value;
    InvalidateRender();
    Changed();
}

void TdtpPage::ChoosePageColor(TColor value)
{
    if (value == PageColor()) return;
    TdtpDocument* document = Document();
    // Without a document there is no undo list; the colour is set directly.
    if (document == nullptr) {
        SetPageColor(value);
        return;
    }
    // The group makes both records one step. IsDefaultPage is recorded as true only for a default
    // page, because SetPageColor will make it leave the defaults; undoing then returns it to them.
    const TdtpUndoGroup group(*document);
    if (GetIsDefaultPage()) RecordUndoBoolean(ckProperty, "IsDefaultPage", true);
    RecordUndoInteger(ckProperty, "PageColor", static_cast<int>(PageColor()));
    SetPageColor(value);
}

// Undo and redo record what each value replaces, so that the step can be taken back again.
void TdtpPage::SetPropertyByName(const std::string& name, const std::string& value)
{
    // Each branch records the current effective value before setting, so applying the recorded
    // value undoes the step; colours arrive as integer text.
    if (SameText(name, "PageColor")) {
        RecordUndoInteger(ckProperty, "PageColor", static_cast<int>(PageColor()));
        SetPageColor(MakeTColor(static_cast<uint32_t>(TextToInteger(value))));
    } else if (SameText(name, "IsDefaultPage")) {
        RecordUndoBoolean(ckProperty, "IsDefaultPage", GetIsDefaultPage());
        SetIsDefaultPage(TextToBool(value));
    } else {
        TdtpShape::SetPropertyByName(name, value);
    }
}

bool TdtpPage::GetIsDefaultPage()
{
    // A stub is loaded first, so the flag reflects the file and not the stub's initial true.
    EnsureLoaded();
    return FIsDefaultPage;
}

void TdtpPage::CopyDocumentDefaults()
{
    // Needs a document; its only shown caller checks for one first.
    const TdtpDocument* document = Document();
    FMarginLeft = document->DefaultMarginLeft();
    FMarginTop = document->DefaultMarginTop();
    FMarginRight = document->DefaultMarginRight();
    FMarginBottom = document->DefaultMarginBottom();
    FGridColor = document->DefaultGridColor();
    FGridSize = document->DefaultGridSize();
    FPageColor = document->DefaultPageColor();
    FBackgroundTiled = document->DefaultBackgroundTiled();
    // The page's own copy: its picture must not change when the default does.
    if (!FKeepBackground) BackgroundImage().Assign(document->DefaultBackground());
}

void TdtpPage::SetIsDefaultPage(bool value)
{
    TdtpDocument* document = Document();
    // Without a document the flag cannot change; setting the same value does nothing.
    if (!document || value == FIsDefaultPage) return;
    if (value) {
        // The page's own fields stay as they were but are ignored while the flag holds.
        FIsDefaultPage = true;
        // This page takes the default size, whichever page the view shows.
        SetDocBounds(DocLeft(), DocTop(), document->DefaultPageWidth(), document->DefaultPageHeight());
        document->Repaint();
        Changed();
    } else {
        // The snapshot is taken while the page still reads the defaults.
        CopyDocumentDefaults();
        FIsDefaultPage = false;
    }
}

// ---- Shape behaviour ----

void TdtpPage::SetDocument(TdtpDocument* document)
{
    TdtpShape::SetDocument(document);
    // Keeps the background's owner in step with the page's document, for a background made before
    // the page joined it.
    if (FBackgroundImage && FBackgroundImage->Owner() != document) FBackgroundImage->SetOwner(document);
}

void TdtpPage::CollectArchiveNames(std::vector<std::string>& list) const
{
    TdtpShape::CollectArchiveNames(list);
    // A background never made adds no names.
    if (FBackgroundImage) FBackgroundImage->CollectArchiveNames(list);
}

void TdtpPage::SetOrigin(float left, float top)
{
    // The document places its pages in its view; that is no change of the drawing.
    StoreDocPosition(left, top);
}

void TdtpPage::EnsureLoaded()
{
    // A page not found in its document (index -1) is left unloaded.
    if (FIsLoaded || !Document()) return;
    const int index = GetPageIndex();
    if (index >= 0) Document()->LoadPage(index);
}

int TdtpPage::GetPageIndex() const
{
    return Document() ? Document()->IndexOfPage(this) : -1;
}

std::string TdtpPage::GetName() const
{
    if (!Name().empty()) return Name();
    // An unnamed page is named by its 1-based place; one outside any document gets "Page 0".
    return "Page " + std::to_string(GetPageIndex() + 1);
}

TFloatPoint TdtpPage::SnapPoint(TFloatPoint p) const
{
    const float grid = const_cast<TdtpPage*>(this)->GridSize();
    // A grid of zero, negative or NaN leaves the point unchanged.
    if (!(grid > 0)) return p;
    // Rounding is half to even: with grid 5, x 12.5 gives 2.5, rounded to 2, so 10; x 17.5 gives
    // 3.5, rounded to 4, so 20.
    return {static_cast<float>(RoundHalfEven(p.X / grid) * grid),
            static_cast<float>(RoundHalfEven(p.Y / grid) * grid)};
}

void TdtpPage::SetModified(bool value)
{
    TdtpShape::SetModified(value);
    // Only setting marks the thumbnail dirty; clearing the modified flag leaves it dirty.
    if (value) FThumbnailDirty = true;
}

void TdtpPage::SetDocBoundsAngle(float left, float top, float width, float height, float angle)
{
    TdtpShape::SetDocBoundsAngle(left, top, width, height, angle);
    TdtpDocument* document = Document();
    // Only the page the document shows moves the view area, and not while printing.
    if (document && document->CurrentPage() == this && !document->IsPrinting()) document->UpdateViewArea();
}

const TBitmap32* TdtpPage::Thumbnail() const
{
    ReadStoredThumbnail();
    return FThumbnail.get();
}

void TdtpPage::ReadStoredThumbnail() const
{
    if (!FStoredThumbnailPending) return;
    // Cleared first, so a missing or undecodable thumbnail is asked for only once.
    FStoredThumbnailPending = false;
    const TdtpDocument* document = Document();
    const int index = GetPageIndex();
    // The archive numbers thumbnails from 1, hence index + 1 below.
    if (!document || index < 0) return;
    // A thumbnail that is missing or does not decode is drawn again from the page when it is needed.
    if (std::unique_ptr<TBitmap32> stored = document->ReadStoredThumbnail(index + 1))
        if (!FThumbnail) FThumbnail = std::move(stored);
}

void TdtpPage::SetThumbnail(const TBitmap32* bitmap)
{
    // Copies the bitmap (null clears it), cancels any pending read so the stored one cannot
    // replace it, and marks it current.
    FStoredThumbnailPending = false;
    FThumbnail.reset();
    if (bitmap) {
        FThumbnail = std::make_unique<TBitmap32>();
        FThumbnail->Assign(*bitmap);
    }
    FThumbnailDirty = false;
}

void TdtpPage::UpdateThumbnail()
{
    // Rebuilds only when missing or dirty, then tells the document the page changed.
    GetThumbnail();
    if (Document()) Document()->DoPageChanged(this);
}

// ---- XML ----

void TdtpPage::SaveToXml(pugi::xml_node node) const
{
    auto* self = const_cast<TdtpPage*>(this);
    // Reading the flag may load a stub, which is why constness is cast away.
    const bool isDefault = self->GetIsDefaultPage();
    // A page's own values are written against the defaults their reader names, so that none is lost.
    xml::WriteBool(node, "IsDefaultPage", isDefault, true);
    if (!isDefault) {
        xml::WriteFloat(node, "MarginLeft", FMarginLeft, 0);
        xml::WriteFloat(node, "MarginTop", FMarginTop, 0);
        xml::WriteFloat(node, "MarginRight", FMarginRight, 0);
        xml::WriteFloat(node, "MarginBottom", FMarginBottom, 0);
        xml::WriteFloat(node, "GridSize", FGridSize, 0);
        xml::WriteColor(node, "GridColor", ColorToRGB(FGridColor), MakeTColor(0));
        xml::WriteColor(node, "PageColor", ColorToRGB(FPageColor), MakeTColor(0));
        xml::AddFloat(node, "PageWidth", PageWidth());
        xml::AddFloat(node, "PageHeight", PageHeight());
        // The background is written only when it was made and holds a picture.
        if (FBackgroundImage && HoldsPicture(*FBackgroundImage))
            FBackgroundImage->SaveToXml(node.append_child("BackgroundImage"));
        xml::WriteBool(node, "BackgroundTiled", FBackgroundTiled, false);
    }
    TdtpShape::SaveToXml(node);
}

void TdtpPage::LoadFromXml(pugi::xml_node node)
{
    // The page counts as loaded from here on, so that the getters used while reading do not ask the
    // document to load it a second time.
    FIsLoaded = true;
    TdtpShape::LoadFromXml(node);
    // Set directly, not through SetIsDefaultPage, so reading neither snapshots defaults nor
    // resizes the page.
    FIsDefaultPage = xml::ReadBool(node, "IsDefaultPage", true);
    if (!FIsDefaultPage) {
        FMarginLeft = ReadPageLength(node, "MarginLeft", 0);
        FMarginTop = ReadPageLength(node, "MarginTop", 0);
        FMarginRight = ReadPageLength(node, "MarginRight", 0);
        FMarginBottom = ReadPageLength(node, "MarginBottom", 0);
        FGridSize = ReadPageLength(node, "GridSize", 0);
        FGridColor = xml::ReadColor(node, "GridColor", MakeTColor(0));
        FPageColor = xml::ReadColor(node, "PageColor", MakeTColor(0));
        // A missing or out-of-range size keeps the page's current size, such as a stub's.
        SetPageWidth(ReadPageLength(node, "PageWidth", PageWidth()));
        SetPageHeight(ReadPageLength(node, "PageHeight", PageHeight()));
        // Creates the page's own background if needed; its owner is set before the picture is read
        // into it.
        TdtpBitmapResource& background = BackgroundImage();
        if (background.Owner() != Document()) background.SetOwner(Document());
        ReadBackgroundImage(node, "BackgroundImage", background);
        FBackgroundTiled = xml::ReadBool(node, "BackgroundTiled", false);
    }
    InvalidateRender();
    // Reading a page is not a change of its look, so a thumbnail already held or still stored is
    // not rebuilt for it.
    FThumbnailDirty = false;
}
