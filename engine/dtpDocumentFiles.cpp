// Project and template files: the document's settings, pages, thumbnails and fonts in its archive.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/resources/dtpResource.h"
#include "engine/resources/kxStorage.h"
#include "engine/text/dtpTruetypeFonts.h"
#include "platform/BinaryIO.h"
#include "platform/BmpCodec.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/TextValues.h"
#include "platform/XmlHelper.h"

namespace {

constexpr char kIndexStream[] = "Index.xml";
constexpr char kFontsStream[] = "Fonts.dat";

// Reader defaults of "Index.xml". The writer leaves a value out only when it equals these, so that a
// False, a 0 or a black colour survives the round trip.
constexpr double kReadDpm = 5.905511811023622;
constexpr float kReadPageWidth = 210;
constexpr float kReadPageHeight = 297;
constexpr float kReadMargin = 10;
constexpr float kReadGridSize = 5;
constexpr TColor kReadGridColor = MakeTColor(0xFFFFC0);
constexpr TColor kReadPageColor = MakeTColor(0xFFFFFF);
constexpr int kReadThumbnailWidth = 80;
constexpr int kReadThumbnailHeight = 60;

// Values beyond these come only from damaged or hostile files. Pages larger than 100 m are no drawings;
// thumbnails are small pictures for a page list; the resolutions span 1 to 10000 dpi.
constexpr double kMaxLength = 100000.0;
constexpr double kMinDpm = 1.0 / 25.4;
constexpr double kMaxDpm = 10000.0 / 25.4;
constexpr int kMaxThumbnailSide = 1024;

std::string RawHex(TColor value)
{
    char text[16];
    std::snprintf(text, sizeof text, "$%08X", ColorValue(value));
    return text;
}

float ReadLength(pugi::xml_node node, std::string_view name, float def, bool allowZero)
{
    const double v = xml::ReadFloat(node, name, def);
    const bool usable = std::isfinite(v) && v <= kMaxLength && (allowZero ? v >= 0 : v > 0);
    return usable ? static_cast<float>(v) : def;
}

double ReadDpm(pugi::xml_node node, std::string_view name)
{
    const double v = xml::ReadFloat(node, name, kReadDpm);
    return std::isfinite(v) && v >= kMinDpm && v <= kMaxDpm ? v : kReadDpm;
}

template <class E>
E ReadOrdinal(pugi::xml_node node, std::string_view name, E last)
{
    const int v = xml::ReadInteger(node, name, 0);
    return v >= 0 && v <= static_cast<int>(last) ? static_cast<E>(v) : static_cast<E>(0);
}

int ReadThumbnailSide(pugi::xml_node node, std::string_view name, int def)
{
    const int v = xml::ReadInteger(node, name, def);
    return v > 0 && v <= kMaxThumbnailSide ? v : def;
}

// The number a stream name gives the page count: "Page" (in any case) and four digits. Other names that
// start with "Page" count as 0, as the archive's older readers did. A page's stored thumbnail ("Thumb" and
// the same four digits) counts too: a page whose own stream went missing still had one.
int PageNumberOf(const std::string& name)
{
    const bool thumbnail = name.size() >= 5 && SameText(std::string_view(name).substr(0, 5), "Thumb");
    if (!thumbnail && (name.size() < 4 || !SameText(std::string_view(name).substr(0, 4), "Page"))) return 0;
    const std::string_view digits = std::string_view(name).substr(thumbnail ? 5 : 4, 4);
    if (digits.empty()) return 0;
    int number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + (c - '0');
    }
    return number;
}

std::vector<uint8_t> StreamBytes(TkxStorage& archive, const std::string& name)
{
    TMemoryStream stream;
    archive.ReadStream(name, stream);
    return std::move(stream.Data());
}

void WriteXmlStream(TkxStorage& archive, const std::string& name, const pugi::xml_document& document)
{
    const std::string text = xml::SaveDocument(document);
    TSpanStream stream({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    archive.WriteStream(name, stream);
}

// "2", "2 and 5", "2, 5 and 7", naming at most a few pages and counting the rest.
std::string PageListText(const std::vector<int>& pages)
{
    constexpr size_t kNamed = 10;
    const size_t named = std::min(pages.size(), kNamed);
    std::string text;
    for (size_t i = 0; i < named; ++i) {
        if (i > 0) text += i + 1 == named && named == pages.size() ? " and " : ", ";
        text += IntToText(pages[i]);
    }
    if (named < pages.size())
        text += " and " + IntToText(static_cast<int64_t>(pages.size() - named)) + " more";
    return text;
}

// Sets a flag for the length of a scope and puts the previous value back on every exit, so that a page
// loaded while the index is read leaves the document loading.
class TFlagScope {
public:
    explicit TFlagScope(bool& flag) : FFlag(flag), FOld(flag) { FFlag = true; }
    ~TFlagScope() { FFlag = FOld; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& FFlag;
    bool FOld;
};

// Collects the archive's index writes of a save into one at the end; a save that fails still commits what
// it wrote, as the single writes did.
class TArchiveUpdate {
public:
    explicit TArchiveUpdate(TkxStorage& archive) : FArchive(archive) { FArchive.BeginUpdate(); }
    ~TArchiveUpdate()
    {
        if (FOpen) {
            try {
                FArchive.EndUpdate();
            } catch (const std::exception&) {
                // The save's own error is on its way; this one would only hide it.
            }
        }
    }
    void End()
    {
        FOpen = false;
        FArchive.EndUpdate();
    }
    TArchiveUpdate(const TArchiveUpdate&) = delete;
    TArchiveUpdate& operator=(const TArchiveUpdate&) = delete;

private:
    TkxStorage& FArchive;
    bool FOpen = true;
};

// Reading a file or a page is no edit of the user's: nothing of it may land in the undo list.
class TUndoSuspension {
public:
    explicit TUndoSuspension(TdtpDocument& document) : FDocument(document) { FDocument.DisableUndo(); }
    ~TUndoSuspension() { FDocument.EnableUndo(); }
    TUndoSuspension(const TUndoSuspension&) = delete;
    TUndoSuspension& operator=(const TUndoSuspension&) = delete;

private:
    TdtpDocument& FDocument;
};

// The working state and the resource lock of a load or a save, released on every exit.
class TWorkingScope {
public:
    explicit TWorkingScope(TdtpDocument& document) : FDocument(document), FLock(FResources)
    {
        FDocument.BeginWorking();
    }
    ~TWorkingScope() { FDocument.EndWorking(); }
    TWorkingScope(const TWorkingScope&) = delete;
    TWorkingScope& operator=(const TWorkingScope&) = delete;

private:
    TdtpDocument& FDocument;
    TResourcesLock FResources;
    std::lock_guard<TResourcesLock> FLock;
};

}  // namespace

// ---- Files and streams ----

void TdtpDocument::LoadFromFile(const std::string& fileName)
{
    CheckNotWorking();
    TWorkingScope working(*this);
    std::error_code error;
    if (!std::filesystem::is_regular_file(fileName, error))
        throw Exception("Cannot find file \"" + fileName + "\"");
    Clear();
    try {
        if (FArchiveDirect)
            FArchive->OpenWorkingFile(fileName);
        else
            FArchive->LoadFromFile(fileName);
        LoadFromArchive();
    } catch (...) {
        Clear();
        throw;
    }
    TellBrokenFiles();
}

void TdtpDocument::LoadFromStream(TStream& stream)
{
    CheckNotWorking();
    TWorkingScope working(*this);
    Clear();
    try {
        FArchive->LoadFromStream(stream);
        LoadFromArchive();
    } catch (...) {
        Clear();
        throw;
    }
    TellBrokenFiles();
}

void TdtpDocument::SaveToFile(const std::string& fileName)
{
    CheckNotWorking();
    TWorkingScope working(*this);
    SaveToArchive();
    FArchive->SaveToFile(fileName);
    FinishSave();
}

void TdtpDocument::SaveToStream(TStream& stream)
{
    CheckNotWorking();
    TWorkingScope working(*this);
    SaveToArchive();
    FArchive->SaveToStream(stream);
    FinishSave();
}

// Only a written file makes the document unmodified: a failed write leaves it asking to be saved, with
// its undo history intact.
void TdtpDocument::FinishSave()
{
    SetModified(false);
    if (!FUndoPastSave) ClearUndo();
}

void TdtpDocument::DoProgress(TdtpProgressType type, int count, int total, float percent)
{
    if (OnProgress) OnProgress(this, type, count, total, percent);
}

// ---- Reading ----

void TdtpDocument::LoadFromArchive()
{
    TResourcesLock resources;
    std::lock_guard lock(resources);
    {
        TFlagScope loading(FIsLoading);
        TUndoSuspension noUndo(*this);
        {
            std::lock_guard told(FBrokenFilesLock);
            FLeftOutTold.clear();
        }

        const std::vector<uint8_t> index = StreamBytes(*FArchive, kIndexStream);
        if (index.empty()) throw Exception("No index found in archive");
        pugi::xml_document document;
        xml::LoadDocument(document, index, "No index found in archive");
        const pugi::xml_node root = document.document_element();
        ReadSettings(root);
        if (OnLoadAdditionalInfo) OnLoadAdditionalInfo(this, root);

        int count = 0;
        // The pages that have a stream of their own come from the same pass: a lookup for each page would
        // cost as much again, in a file that names thousands of them.
        std::vector<int> storedNumbers;
        for (int i = 0; i < FArchive->StreamCount(); ++i) {
            const std::string name = FArchive->GetStreamName(i);
            const int number = PageNumberOf(name);
            count = std::max(count, number);
            // In any case, as the archive finds a stream by name.
            if (number > 0 && SameText(name, PageStreamName(number))) storedNumbers.push_back(number);
        }
        // Four digits name at most kMaxPageCount pages; the pages are empty stubs until shown.
        count = std::min(count, kMaxPageCount);
        std::vector<bool> stored(static_cast<size_t>(count) + 1);
        for (const int number : storedNumbers) stored[static_cast<size_t>(number)] = true;

        if (FFontEmbedding && FArchive->StreamExists(kFontsStream)) {
            try {
                TMemoryStream fonts;
                FArchive->ReadStream(kFontsStream, fonts);
                ReadEmbeddedFonts(fonts);
            } catch (const std::exception&) {
                // Without its embedded outlines the document still opens; text falls back to installed fonts.
            }
        }

        std::vector<int> missing;
        // The stubs go in without an event each: the views read the whole page list when it changes, and
        // thousands of pages would make them read it thousands of times. They hear of the list once, when
        // the first page becomes the current one.
        FPages.reserve(static_cast<size_t>(count));
        int reported = -1;
        for (int number = 1; number <= count; ++number) {
            const int percent = static_cast<int>(int64_t{number - 1} * 100 / count);
            if (percent != reported) {
                reported = percent;
                DoProgress(ptLoad, number, count, static_cast<float>(number - 1) / static_cast<float>(count));
            }
            // Until it is read, a stub shows the size a default page has.
            auto page = TdtpPage::MakeStub(FDefaultPageWidth, FDefaultPageHeight);
            // A page whose stream is gone stays a page, empty: the next save keeps its place.
            if (!stored[static_cast<size_t>(number)]) missing.push_back(number);
            // Read when the page list first shows it: decoding every page's picture here would make opening
            // a long project cost in proportion to its length. A missing page's picture shows what is lost.
            if (FStoreThumbnails && stored[static_cast<size_t>(number)]) page->SetStoredThumbnailPending();
            CheckRoomForPage();
            FPages.push_back(std::move(page));
            FPages.back()->SetDocument(this);
        }
        if (!missing.empty()) {
            const bool one = missing.size() == 1;
            NoteLeftOut("missing pages", (one ? "Page " : "Pages ") + PageListText(missing) +
                                             (one ? " is missing from this file and opens empty."
                                                  : " are missing from this file and open empty."));
        }

        SetCurrentPageIndex(0);
        SetModified(false);
        DoProgress(ptLoad, count, count, 1.0f);
    }
    Repaint();
}

std::unique_ptr<TBitmap32> TdtpDocument::ReadStoredThumbnail(int number) const
{
    TResourcesLock resources;
    std::lock_guard lock(resources);
    const std::string name = ThumbStreamName(number);
    if (!FArchive || !FArchive->StreamExists(name)) return nullptr;
    try {
        const std::vector<uint8_t> bytes = StreamBytes(*FArchive, name);
        if (bytes.empty()) return nullptr;
        auto thumbnail = std::make_unique<TBitmap32>();
        DecodeBmp(bytes, *thumbnail);
        return thumbnail;
    } catch (const std::exception&) {
        // An unreadable thumbnail is rebuilt from the page when the page list needs it.
        return nullptr;
    }
}

void TdtpDocument::LoadPage(int index)
{
    TdtpPage* page = GetPage(index);
    if (!page || !FArchive) return;
    TResourcesLock resources;
    std::lock_guard lock(resources);
    TFlagScope loading(FIsLoading);
    TUndoSuspension noUndo(*this);
    // Marked first: a page whose stream is missing or broken stays an empty page instead of failing again
    // every time it is touched.
    page->SetIsLoaded(true);
    const std::string name = PageStreamName(index + 1);
    const std::string number = IntToText(index + 1);
    // A missing page was told of when the file was opened; it stays the empty page it shows.
    if (!FArchive->StreamExists(name)) return;
    try {
        const std::vector<uint8_t> bytes = StreamBytes(*FArchive, name);
        if (bytes.empty()) return;
        pugi::xml_document document;
        xml::LoadDocument(document, bytes, "Page stream \"" + name + "\" is not valid XML");
        page->LoadFromXml(document.document_element());
    } catch (const std::exception& error) {
        // What was read stays; the page is not marked changed, so a save keeps its stream as it was.
        NoteLeftOut("unreadable pages", "Page " + number + " of this file could not be read (" +
                                            error.what() +
                                            "). It opens with what could be read; the file keeps the page as "
                                            "it was until the page is changed.");
    }
    // A page of the default size takes the document's; one of its own size that is not usable is told.
    if (!(page->PageWidth() > 0 && page->PageHeight() > 0)) {
        page->SetPageWidth(FDefaultPageWidth);
        page->SetPageHeight(FDefaultPageHeight);
        if (!page->GetIsDefaultPage())
            NoteLeftOut("pages without size",
                        "Page " + number + " of this file has no size; it opens at the default page size.");
    }
    if (OnPageLoaded) OnPageLoaded(this, page);
}

void TdtpDocument::ReadSettings(pugi::xml_node node)
{
    FHandleColor = xml::ReadColor(node, "HandleColor", MakeTColor(0));
    FHandleEdgeColor = xml::ReadColor(node, "HandleEdgeColor", MakeTColor(0));
    FHotzoneScrolling = ReadOrdinal(node, "HotzoneScrolling", hzsWhenMouseDown);
    FQuality = ReadOrdinal(node, "StretchFilter", TStretchFilter::sfMitchell);
    FReadOnly = xml::ReadBool(node, "ReadOnly", false);
    FRenderDpm = ReadDpm(node, "RenderDpm");
    FScreenDpm = ReadDpm(node, "ScreenDpm");
    FStoreThumbnails = xml::ReadBool(node, "StoreThumbnails", true);
    FShowMargins = xml::ReadBool(node, "ShowMargins", false);
    FSnapToGrid = xml::ReadBool(node, "SnapToGrid", false);
    const double stepAngle = xml::ReadFloat(node, "StepAngle", 0);
    FStepAngle = std::isfinite(stepAngle) && std::fabs(stepAngle) <= 360 ? static_cast<float>(stepAngle) : 0;
    FViewStyle = ReadOrdinal(node, "ViewStyle", vsNormal);
    FDefaultPageWidth = ReadLength(node, "DefaultPageWidth", kReadPageWidth, false);
    FDefaultPageHeight = ReadLength(node, "DefaultPageHeight", kReadPageHeight, false);
    FDefaultMarginLeft = ReadLength(node, "DefaultMarginLeft", kReadMargin, true);
    FDefaultMarginTop = ReadLength(node, "DefaultMarginTop", kReadMargin, true);
    FDefaultMarginRight = ReadLength(node, "DefaultMarginRight", kReadMargin, true);
    FDefaultMarginBottom = ReadLength(node, "DefaultMarginBottom", kReadMargin, true);
    FDefaultGridSize = ReadLength(node, "DefaultGridSize", kReadGridSize, true);
    FDefaultGridColor = xml::ReadColor(node, "DefaultGridColor", kReadGridColor);
    FDefaultPageColor = xml::ReadColor(node, "DefaultPageColor", kReadPageColor);
    ReadBackgroundImage(node, "DefaultBgrImage", *FDefaultBackground);
    FDefaultBackgroundTiled = xml::ReadBool(node, "DefaultBgrTiled", false);
    FThumbnailWidth = ReadThumbnailSide(node, "ThumbnailWidth", kReadThumbnailWidth);
    FThumbnailHeight = ReadThumbnailSide(node, "ThumbnailHeight", kReadThumbnailHeight);
    FFontEmbedding = xml::ReadBool(node, "FontEmbedding", false);
}

void TdtpDocument::ReadEmbeddedFonts(TStream& stream)
{
    FFontManager->LoadFromStream(stream);
}

// ---- Writing ----

void TdtpDocument::WriteSettings(pugi::xml_node node) const
{
    if (FHandleColor != MakeTColor(0)) xml::AddString(node, "HandleColor", RawHex(FHandleColor));
    if (FHandleEdgeColor != MakeTColor(0)) xml::AddString(node, "HandleEdgeColor", RawHex(FHandleEdgeColor));
    xml::WriteInteger(node, "HotzoneScrolling", FHotzoneScrolling, 0);
    xml::WriteInteger(node, "StretchFilter", static_cast<int>(FQuality), 0);
    xml::WriteBool(node, "ReadOnly", FReadOnly, false);
    xml::WriteFloat(node, "RenderDpm", FRenderDpm, kReadDpm);
    xml::WriteFloat(node, "ScreenDpm", FScreenDpm, kReadDpm);
    xml::WriteBool(node, "StoreThumbnails", FStoreThumbnails, true);
    xml::WriteBool(node, "ShowMargins", FShowMargins, false);
    xml::WriteBool(node, "SnapToGrid", FSnapToGrid, false);
    xml::WriteFloat(node, "StepAngle", FStepAngle, 0);
    xml::WriteInteger(node, "ViewStyle", FViewStyle, 0);
    xml::WriteFloat(node, "DefaultPageWidth", FDefaultPageWidth, kReadPageWidth);
    xml::WriteFloat(node, "DefaultPageHeight", FDefaultPageHeight, kReadPageHeight);
    xml::WriteFloat(node, "DefaultMarginLeft", FDefaultMarginLeft, kReadMargin);
    xml::WriteFloat(node, "DefaultMarginTop", FDefaultMarginTop, kReadMargin);
    xml::WriteFloat(node, "DefaultMarginRight", FDefaultMarginRight, kReadMargin);
    xml::WriteFloat(node, "DefaultMarginBottom", FDefaultMarginBottom, kReadMargin);
    xml::WriteFloat(node, "DefaultGridSize", FDefaultGridSize, kReadGridSize);
    xml::WriteColor(node, "DefaultGridColor", ColorToRGB(FDefaultGridColor), kReadGridColor);
    xml::WriteColor(node, "DefaultPageColor", ColorToRGB(FDefaultPageColor), kReadPageColor);
    if (HoldsPicture(*FDefaultBackground))
        FDefaultBackground->SaveToXml(node.append_child("DefaultBgrImage"));
    xml::WriteBool(node, "DefaultBgrTiled", FDefaultBackgroundTiled, false);
    xml::WriteInteger(node, "ThumbnailWidth", FThumbnailWidth, kReadThumbnailWidth);
    xml::WriteInteger(node, "ThumbnailHeight", FThumbnailHeight, kReadThumbnailHeight);
    xml::WriteBool(node, "FontEmbedding", FFontEmbedding, false);
}

void TdtpDocument::WriteEmbeddedFonts(TStream& stream)
{
    FFontManager->SaveToStream(stream);
}

void TdtpDocument::SaveToArchive()
{
    if (!FArchive) throw Exception("Archive does not exist");
    TResourcesLock resources;
    std::lock_guard lock(resources);
    TArchiveUpdate update(*FArchive);

    pugi::xml_document index;
    pugi::xml_node root = index.append_child("Document");
    WriteSettings(root);
    if (OnSaveAdditionalInfo) OnSaveAdditionalInfo(this, root);
    WriteXmlStream(*FArchive, kIndexStream, index);
    if (FFontEmbedding) {
        TMemoryStream fonts;
        WriteEmbeddedFonts(fonts);
        FArchive->WriteStream(kFontsStream, fonts);
    }

    const int count = PageCount();
    const auto total = static_cast<float>(count);
    // One document serves every page: emptied, it keeps its last block of node memory for the next page,
    // where a document per page would take a fresh block each time (thousands, for a file naming thousands
    // of pages).
    pugi::xml_document document;
    // Pages missing from the file and never shown are alike but for their number: the text of the first is
    // made once and the others take it with their own number. A file of 1 KB that names page 8896 would
    // otherwise cost thousands of page texts built node by node.
    // Their thumbnails are alike too: drawn and encoded once, not once per page, and not kept by each page.
    std::string unreadHead;
    std::string unreadTail;
    std::vector<uint8_t> unreadThumbnail;
    float unreadWidth = 0;
    float unreadHeight = 0;
    // Each page's text is built in the same buffer: a fresh string per page costs more than its bytes.
    std::string text;
    for (int i = 0; i < count; ++i) {
        TdtpPage& page = *GetPage(i);
        const std::string name = PageStreamName(i + 1);
        const bool stored = FArchive->StreamExists(name);
        // An unchanged page keeps its stream and its thumbnail; a page that was never read is never parsed.
        if (!page.Modified() && stored) continue;
        const bool unread = !stored && !page.IsLoaded();
        // A page whose stream was missing from the file has nothing to read: it is saved as the empty page
        // it shows.
        if (!stored) page.SetIsLoaded(true);
        const std::string number = IntToText(i + 1);
        bool newUnreadHead = false;
        const bool likeUnread = unread && !unreadHead.empty() && page.DocWidth() == unreadWidth &&
                                page.DocHeight() == unreadHeight;
        if (likeUnread) {
            DoProgress(ptSave, i + 1, count, (static_cast<float>(i) + 0.2f) / total);
            text.assign(unreadHead).append(number).append(unreadTail);
        } else {
            document.remove_children();
            const pugi::xml_node pageNode = document.append_child("Page");
            xml::AddInteger(pageNode, "Index", i + 1);
            page.SaveToXml(pageNode);
            DoProgress(ptSave, i + 1, count, (static_cast<float>(i) + 0.2f) / total);
            text = xml::SaveDocument(document);
            const std::string element = "<Index>" + number + "</Index>";
            if (const size_t at = text.find(element); unread && at != std::string::npos) {
                unreadHead = text.substr(0, at + 7);
                unreadTail = text.substr(at + 7 + number.size());
                unreadWidth = page.DocWidth();
                unreadHeight = page.DocHeight();
                newUnreadHead = true;
            }
        }
        DoProgress(ptSave, i + 1, count, (static_cast<float>(i) + 0.6f) / total);
        TSpanStream stream({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
        FArchive->WriteStream(name, stream);
        DoProgress(ptSave, i + 1, count, (static_cast<float>(i) + 0.7f) / total);
        if (FStoreThumbnails) {
            if (likeUnread) {
                WriteStoredThumbnail(i + 1, unreadThumbnail);
            } else {
                std::vector<uint8_t> bytes = SaveStoredThumbnail(page, i + 1);
                if (newUnreadHead) unreadThumbnail = std::move(bytes);
            }
        }
        // Pages rendered to XML decode their pictures; a purge after each keeps a long save's memory bounded.
        // A purge walks every resource of the program, so pages with nothing on them (thousands of stubs
        // whose streams are missing) skip it.
        if (page.ShapeCount() > 0) PurgeResources();
    }
    update.End();
    DoProgress(ptSave, count, count, 1.0f);
}

std::vector<uint8_t> TdtpDocument::SaveStoredThumbnail(TdtpPage& page, int number)
{
    // A stale thumbnail is drawn again here, so that the file always shows each page as it is saved.
    const TBitmap32* thumbnail = page.GetThumbnail();
    std::vector<uint8_t> bytes;
    if (thumbnail && !thumbnail->Empty()) bytes = EncodeBmp(*thumbnail, 24);
    WriteStoredThumbnail(number, bytes);
    return bytes;
}

void TdtpDocument::WriteStoredThumbnail(int number, const std::vector<uint8_t>& bytes)
{
    const std::string name = ThumbStreamName(number);
    if (bytes.empty()) {
        FArchive->DeleteStream(name);
        return;
    }
    TSpanStream stream({bytes.data(), bytes.size()});
    FArchive->WriteStream(name, stream);
}
