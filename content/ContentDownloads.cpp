/*
 * Turns store listings into a key-to-size table, derives category names and size captions from
 * that table, and downloads thumbnail packs, category packs and single items into per-kind folders
 * under the content root. TContentDownloader::ListContentKeys should run before any download. Only
 * a complete listing copies its keys into FListedSizes, which DownloadToFile reads to cap each
 * transfer, falling back to kMaxUnlistedDownload for keys it does not hold. Packs are downloaded
 * to a TSafeFileWriter and unpacked from its uncommitted temporary file. Items are committed only
 * after a whole transfer. Progress and errors leave through OnMessage, OnFailure and OnPump, and
 * Pump runs between steps.
 */
#include "content/ContentDownloads.h"

#include <QLocale>
#include <QString>
#include <algorithm>
#include <iostream>
#include <set>

#include "content/ContentStore.h"
#include "content/ContentMigration.h"
#include "platform/Folders.h"
#include "platform/Streams.h"
#include "platform/TextValues.h"

namespace {

// Upper bound in bytes for one path component, checked by IsSafeContentName; longer names are
// refused, not shortened.
constexpr size_t kMaxNameBytes = 255;

// Any kind other than ckTemplates counts as objects here, as it does in IndividualFolder,
// ContentKindName and ContentKeyPrefix.
std::string_view ItemExtension(TContentKind kind)
{
    return kind == TContentKind::ckTemplates ? ".mkt" : ".png";
}

std::string_view IndividualFolder(TContentKind kind)
{
    return kind == TContentKind::ckTemplates ? "TemplatesIndividual/" : "ObjectsIndividual/";
}

// Throws rather than returning false, so ItemFolder and ThumbnailFolder can never build a path
// from a name holding a separator or "..". Callers that must not throw check IsSafeContentName
// first.
void CheckCategory(std::string_view category)
{
    if (!IsSafeContentName(category))
        throw Exception("\"" + std::string(category) + "\" is no content category name.");
}

// Gives Failure its detail text: the store's first recorded error, or a fixed fallback when there
// is no store or it recorded nothing.
std::string FirstError(const std::shared_ptr<TS3Storage>& store)
{
    if (!store) return "no content store";
    return store->Errors().empty() ? std::string("no answer") : store->Errors().front();
}

}  // namespace

const char* ConnectFailureMessage()
{
    return ContentStoreRefusedKey() ? kKeyRefusedMessage : kNotConnectedMessage;
}

const char* ContentKindName(TContentKind kind)
{
    return kind == TContentKind::ckTemplates ? "Templates" : "Objects";
}

const char* ContentKeyPrefix(TContentKind kind)
{
    return kind == TContentKind::ckTemplates ? TemplatesKeyPrefix : ObjectsKeyPrefix;
}

std::string StripSizeSuffix(std::string_view caption)
{
    // Example: "  Animals -(1.50MB) " trims to "Animals -(1.50MB)", is cut at " -(" and gives
    // "Animals". A caption without " -(" is only trimmed.
    std::string_view name = TrimBlanks(caption);
    if (const size_t suffix = name.find(" -("); suffix != std::string_view::npos)
        name = TrimBlanks(name.substr(0, suffix));
    return std::string(name);
}

TBucketListing parseBucketListing(TMemoryStream& stream, TSizeTable& sizes)
{
    stream.SetPosition(0);
    TBucketListing listing = ParseBucketListing(stream.Bytes());
    // A blank, non-numeric or negative size is stored as 0: TextToInt64 is given 0 as its
    // fallback, and max clamps negatives, so "-5" becomes 0. A key seen on a later page overwrites
    // the earlier size.
    for (const TBucketListingEntry& entry : listing.Entries)
        sizes[entry.Key] =
            static_cast<uint64_t>(std::max<int64_t>(0, TextToInt64(TrimBlanks(entry.Size), 0)));
    return listing;
}

std::string categorySizeSuffix(const TSizeTable& sizes, std::string_view category, TContentKind kind)
{
    const std::string kindName = ContentKindName(kind);
    // For category "Animals" of objects this looks up
    // "MKWCanvas/Objects/Animals/ObjectsZipped.zip", the same pack DownloadCategoryPack fetches.
    const auto found =
        sizes.find("MKWCanvas/" + kindName + "/" + std::string(category) + "/" + kindName + "Zipped.zip");
    const uint64_t bytes = found == sizes.end() ? 0 : found->second;
    // Example: 1572864 bytes divide to exactly 1.5 megabytes.
    const float megabytes = static_cast<float>(bytes) / 1024 / 1024;
    // The shown value never claims more precision than six significant digits.
    const double shown = QString::number(static_cast<double>(megabytes), 'g', 6).toDouble();
    // Continuing the example, this gives " -(1.50MB)" where the locale writes a point as its
    // decimal separator. The " -(" opening is what StripSizeSuffix cuts off again.
    return " -(" + QLocale().toString(shown, 'f', 2).toStdString() + "MB)";
}

bool IsSafeContentName(std::string_view name)
{
    // "." and ".." hold no refused byte, yet as a path component they would name the folder itself
    // or its parent, so they are refused explicitly.
    if (name.empty() || name.size() > kMaxNameBytes || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass, so UTF-8 names are allowed. Only ASCII control bytes, DEL and
        // both slash kinds are refused.
        return byte < 0x20 || byte == 0x7F || c == '/' || c == '\\';
    });
}

std::vector<std::string> NewContentCategories(const TSizeTable& sizes, TContentKind kind,
                                              std::span<const std::string> captions)
{
    const std::string_view prefix = ContentKeyPrefix(kind);
    std::vector<std::string> known;
    // Captions are stripped first, so a category already shown with its size suffix counts as
    // known.
    for (const std::string& caption : captions) known.push_back(StripSizeSuffix(caption));
    std::vector<std::string> found;
    // std::map iterates in key order, which gives the result its order.
    for (const auto& [key, size] : sizes) {
        // Only folder keys prefix + category + "/" make categories; "$" marks the folder objects some upload
        // tools leave, and a "." marks a file.
        if (!key.starts_with(prefix) || key.find_first_of("$.") != std::string::npos || !key.ends_with('/'))
            continue;
        // Drops the prefix and the trailing "/": "MKWCanvas/Objects/Animals/" gives "Animals". For
        // the prefix's own folder key, the length wraps around and substr yields an empty name,
        // which IsSafeContentName refuses and logs.
        const std::string category = key.substr(prefix.size(), key.size() - prefix.size() - 1);
        // A deeper folder key such as prefix + "Animals/Sub/" names no category.
        if (category.find('/') != std::string::npos) continue;
        if (!IsSafeContentName(category)) {
            std::cerr << "content store: ignored the category key \"" << key << "\"\n";
            continue;
        }
        // The match is exact and case-sensitive, unlike the item lookups of ContentItemsPresent.
        if (std::find(known.begin(), known.end(), category) != known.end()) continue;
        known.push_back(category);
        found.push_back(category);
    }
    return found;
}

void SortThumbnailFiles(std::vector<std::string>& names)
{
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int order =
            QString::compare(QString::fromStdString(a), QString::fromStdString(b), Qt::CaseInsensitive);
        // Ties without regard to case fall back to byte order, so the order is total. "TB_A.png"
        // sorts before "tb_a.png" because 'T' is below 't'.
        return order != 0 ? order < 0 : a < b;
    });
}

TContentDownloader::TContentDownloader(std::shared_ptr<TS3Storage> store, std::string contentFolder)
    : FStore(std::move(store)), FContentFolder(std::move(contentFolder))
{
    // Ensures the one delimiter that ItemFolder and ThumbnailFolder append to without adding their
    // own.
    if (!FContentFolder.ends_with(PathDelim)) FContentFolder += PathDelim;
}

std::string TContentDownloader::ItemFolder(TContentKind kind, std::string_view category) const
{
    CheckCategory(category);
    // Example: root "C/", objects, category "Animals" give "C/Objects/Animals".
    return FContentFolder + ContentKindName(kind) + PathDelim + std::string(category);
}

std::string TContentDownloader::ThumbnailFolder(TContentKind kind, std::string_view category) const
{
    CheckCategory(category);
    return FContentFolder + "Thumbnails/" + ContentKindName(kind) + PathDelim + std::string(category);
}

std::vector<std::string> TContentDownloader::ListThumbnailFiles(TContentKind kind,
                                                                std::string_view category) const
{
    // Checked here because ThumbnailFolder would throw. A bad name gives an empty list instead.
    if (!IsSafeContentName(category)) return {};
    // Regular files only: a pipe or device of a thumbnail's name would stop whoever opens it.
    std::vector<std::string> names =
        ListFilesByMask(ThumbnailFolder(kind, category), "*.png", kind == TContentKind::ckTemplates ? "TB_" : "");
    // The mask is matched without case, so for objects "tb_x.png" would also pass. erase_if keeps
    // only names that start with "TB_" exactly.
    if (kind != TContentKind::ckTemplates)
        std::erase_if(names, [](const std::string& name) { return !name.starts_with("TB_"); });
    SortThumbnailFiles(names);
    return names;
}

bool TContentDownloader::ContentItemExists(TContentKind kind, std::string_view category,
                                           std::string_view name) const
{
    // Lists the whole item folder for this one name. Asking through ContentItemsPresent costs one
    // listing for any number of names.
    return ContentItemsPresent(kind, category)(name);
}

std::function<bool(std::string_view name)> TContentDownloader::ContentItemsPresent(
    TContentKind kind, std::string_view category) const
{
    // A predicate that answers false for every name, instead of letting ItemFolder throw.
    if (!IsSafeContentName(category)) return [](std::string_view) { return false; };
    std::set<QString> present;
    // One listing taken now: files that arrive later are not seen by the returned predicate.
    for (const std::string& file : ListFilesByMask(ItemFolder(kind, category), "*", ""))
        present.insert(QString::fromStdString(file).toCaseFolded());
    const std::string extension(ItemExtension(kind));
    // The closure owns the folded set and captures no this, so it stays usable after the
    // downloader is gone.
    return [present = std::move(present), extension](std::string_view name) {
        const std::string fileName = std::string(name) + extension;
        // The extension is added before the check, so a name of 252 bytes answers false once
        // ".mkt" makes it 256. Example: "Star" matches "STAR.MKT" on disk after folding.
        return IsSafeContentName(fileName) && present.contains(QString::fromStdString(fileName).toCaseFolded());
    };
}

bool TContentDownloader::ListContentKeys(TContentKind kind, TSizeTable& sizes)
{
    if (!FStore) {
        Failure("no content store");
        return false;
    }
    // An empty marker requests the first page; each later request carries the marker of the page
    // before.
    std::string marker;
    for (size_t page = 0; page < MaxListingPages; ++page) {
        TMemoryStream stream;
        if (!FStore->ListBucket(ContentBucket, stream, ContentKeyPrefix(kind), marker, "1000")) {
            Failure("listing " + std::string(ContentKeyPrefix(kind)) + ": " + FirstError(FStore));
            return false;
        }
        TBucketListing listing;
        try {
            // Keys of pages read before a failure stay in sizes, but FListedSizes gains nothing
            // from an incomplete listing.
            listing = parseBucketListing(stream, sizes);
        } catch (const EFormatError& error) {
            Failure("listing " + std::string(ContentKeyPrefix(kind)) + ": " + error.Message());
            return false;
        }
        Pump();
        if (!listing.IsTruncated) {
            // map::insert keeps an entry already present, so a key listed by an earlier call keeps
            // its first size as a cap.
            FListedSizes.insert(sizes.begin(), sizes.end());
            return true;
        }
        // A store that names no next page, or the same one again, would be listed forever.
        const std::string next = listing.NextPageMarker();
        if (next.empty() || next == marker) {
            FListedSizes.insert(sizes.begin(), sizes.end());
            return true;
        }
        marker = next;
    }
    // Reached only after MaxListingPages truncated pages. With MaxListingPages 0, every call fails
    // here at once.
    Failure("listing " + std::string(ContentKeyPrefix(kind)) + ": more than " +
            std::to_string(MaxListingPages) + " pages");
    return false;
}

bool TContentDownloader::DownloadThumbnailPack(TContentKind kind, std::string_view category)
{
    // Announced before the check, so even a refused name appears in the wait window.
    Message(kDownloadingCategoryMessage + std::string(category));
    if (!IsSafeContentName(category)) {
        Failure("\"" + std::string(category) + "\" is no content category name");
        return false;
    }
    // Example key: "MKWCanvas/Templates/Animals/Thumbnails.zip".
    return DownloadPack(ContentKeyPrefix(kind) + std::string(category) + "/Thumbnails.zip",
                        ThumbnailFolder(kind, category), "Thumbnails.zip");
}

bool TContentDownloader::DownloadCategoryPack(TContentKind kind, std::string_view category)
{
    Message(kDownloadingCategoryMessage + std::string(category));
    if (!IsSafeContentName(category)) {
        Failure("\"" + std::string(category) + "\" is no content category name");
        return false;
    }
    const std::string prefix = ContentKeyPrefix(kind) + std::string(category) + "/";
    const bool thumbnails =
        DownloadPack(prefix + "Thumbnails.zip", ThumbnailFolder(kind, category), "Thumbnails.zip");
    // "TemplatesZipped.zip" or "ObjectsZipped.zip", the key whose listed size categorySizeSuffix
    // shows.
    const std::string packName = std::string(ContentKindName(kind)) + "Zipped.zip";
    const bool items = DownloadPack(prefix + packName, ItemFolder(kind, category), packName);
    return thumbnails && items;
}

bool TContentDownloader::DownloadContentItem(TContentKind kind, std::string_view category,
                                             std::string_view name)
{
    const std::string fileName = std::string(name) + std::string(ItemExtension(kind));
    // All three are checked. The category and the bare name must be safe on their own, and the
    // file name must still fit once the extension is added.
    if (!IsSafeContentName(category) || !IsSafeContentName(name) || !IsSafeContentName(fileName)) {
        Failure("\"" + std::string(category) + "/" + std::string(name) + "\" is no content item name");
        return false;
    }
    Message(kFileDownloadingMessage);
    Pump();
    const std::string folder = ItemFolder(kind, category);
    // Example: "MKWCanvas/Objects/Animals/ObjectsIndividual/Star.png".
    const std::string key =
        ContentKeyPrefix(kind) + std::string(category) + "/" + std::string(IndividualFolder(kind)) + fileName;
    try {
        // Turned into an exception, so the one catch below reports folder and download errors
        // alike.
        if (!ForceFolders(folder)) throw EFCreateError("Cannot create the folder \"" + folder + "\".");
        // The item arrives beside its target and replaces it only when complete, so a failed download
        // keeps a copy that was already there.
        TSafeFileWriter writer(folder + PathDelim + fileName);
        if (DownloadToFile(key, writer.Stream())) {
            writer.Commit();
            Message(kFileDownloadingMessage);
        } else {
            Failure(key + ": " + FirstError(FStore));
        }
    } catch (const Exception& error) {
        Failure(key + ": " + error.Message());
    }
    Pump();
    // The answer comes from the disk, not the transfer: an item already present counts as true
    // even when this download failed.
    return ContentItemExists(kind, category, name);
}

bool TContentDownloader::DownloadPack(const std::string& key, const std::string& folder,
                                      const std::string& packName)
{
    Pump();
    try {
        if (!ForceFolders(folder)) throw EFCreateError("Cannot create the folder \"" + folder + "\".");
        // The pack lives under a temporary name that no entry can have, and goes when the writer does.
        TSafeFileWriter pack(folder + PathDelim + packName);
        if (!DownloadToFile(key, pack.Stream())) {
            Failure(key + ": " + FirstError(FStore));
            return false;
        }
        Pump();
        // Unpacks from the writer's temporary file, which is never committed. PackLimits bounds
        // extraction and OnPump paces it. An Exception thrown there is reported by the catch
        // below, and the result is false.
        UnpackContentPack(pack.TempName(), folder, PackLimits, OnPump);
        Pump();
        return true;
    } catch (const Exception& error) {
        Failure(key + ": " + error.Message());
        return false;
    }
}

bool TContentDownloader::DownloadToFile(const std::string& key, TStream& target)
{
    const auto listed = FListedSizes.find(key);
    // Example: a key listed at 2000000 bytes may bring 2000000 + 1048576 = 3048576 bytes; an
    // unlisted key may bring at most 268435456.
    const uint64_t maxBytes =
        listed == FListedSizes.end() ? kMaxUnlistedDownload : listed->second + kDownloadMargin;
    // The size lookup uses the raw key, while the request uses the encoded one. Without a store,
    // this is false before any request.
    return FStore && FStore->GetObject(ContentBucket, TS3Storage::EncodeKey(key), target, maxBytes);
}

void TContentDownloader::Message(const std::string& text)
{
    if (OnMessage) OnMessage(text);
}

void TContentDownloader::Failure(const std::string& why)
{
    // Always logged, even when no handler is set or a cancel returns early below.
    std::cerr << "content download failed: " << why << '\n';
    // A cancel is the person's own doing: it needs no failure message.
    if (!OnFailure || (FStore && FStore->Cancelled())) return;
    // A refused key outranks a stall, and every other cause gets the generic message.
    if (FStore && FStore->RefusedKey())
        OnFailure(kKeyRefusedMessage);
    else if (FStore && FStore->Stalled())
        OnFailure(kDownloadStalledMessage);
    else
        OnFailure(kDownloadFailedMessage);
}

void TContentDownloader::Pump()
{
    if (OnPump) OnPump();
}
