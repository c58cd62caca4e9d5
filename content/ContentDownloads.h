#pragma once
// The content library on the machine and in the store, and the downloads that fill one from the other.
//
// Store (bucket ContentBucket), with Kind "Templates" or "Objects":
//   "MKWCanvas/" Kind "/" category "/"                          folder key: makes the category known
//   "MKWCanvas/" Kind "/" category "/Thumbnails.zip"            the category's thumbnails
//   "MKWCanvas/" Kind "/" category "/" Kind "Zipped.zip"        all items; its size gives the size suffix
//   "MKWCanvas/Templates/" category "/TemplatesIndividual/" name ".mkt"
//   "MKWCanvas/Objects/" category "/ObjectsIndividual/" name ".png"
// Content folder:
//   "Templates/" category "/"              name ".mkt", and the large previews "TB_" name
//   "Objects/" category "/"                name ".png"
//   "Thumbnails/Templates/" category "/"   name ".png" (files starting with "TB_" are no thumbnails)
//   "Thumbnails/Objects/" category "/"     "TB_" name ".png" (only these are thumbnails)
//
// Every name that comes from the store, a pack or a caption becomes at most one path component inside the
// content folder; anything else is refused. Downloads go to a temporary file and only a complete one
// replaces what was there.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/BucketListing.h"
#include "content/ContentPack.h"
#include "content/S3Storage.h"

enum class TContentKind { ckTemplates, ckObjects };

// Room beyond a listed size (a store may have replaced the object since it was listed), and the cap of a
// download whose key was not listed.
inline constexpr uint64_t kDownloadMargin = uint64_t{1} << 20;
inline constexpr uint64_t kMaxUnlistedDownload = uint64_t{256} << 20;

inline constexpr char ContentBucket[] = "BVC_ContentDownloads";
inline constexpr char TemplatesKeyPrefix[] = "MKWCanvas/Templates/";
inline constexpr char ObjectsKeyPrefix[] = "MKWCanvas/Objects/";

// The wait window's texts.
inline constexpr char kLoadingContentMessage[] = "Please wait while we load the latest Sigilcraft content.";
inline constexpr char kFileDownloadingMessage[] = "Please wait...File downloading.";
inline constexpr char kNotConnectedMessage[] = "Please connect to the Internet to download files.";
inline constexpr char kDownloadFailedMessage[] =
    "File cannot be downloaded at this time.  Please try again later";
// The store answered, but refused the configured access key: no network would help.
inline constexpr char kKeyRefusedMessage[] =
    "The content store refused the access key.  Please check the content store settings";
// The store stopped sending before the file was whole.
inline constexpr char kDownloadStalledMessage[] =
    "The download made no progress and was stopped.  Please try again later";
// Not-connected texts of the string table, and their first-activation twins.
inline constexpr char kNotConnectedText1[] =
    "We have detected that you are not connected to the Internet.  To download the content of Templates and "
    "objects, please connect to the internet & try again.";
inline constexpr char kNotConnectedText2[] =
    "You may use Sigilcraft drawing tools to design your logo, but the experience is greatly enhanced by "
    "using "
    "the downloaded templates and objects.";
inline constexpr char kDownloadingCategoryMessage[] = "Please wait while we download all the content in ";

// What the wait window says when ConnectContentStore failed: the refused key, else the connect message.
const char* ConnectFailureMessage();

// "Templates" or "Objects".
const char* ContentKindName(TContentKind kind);
// TemplatesKeyPrefix or ObjectsKeyPrefix.
const char* ContentKeyPrefix(TContentKind kind);

// Listed key -> size in bytes as listed (0 when the size is no number).
using TSizeTable = std::map<std::string, uint64_t>;

// A grid caption back to its category name: trimmed, and cut before the first " -(" and trimmed again.
std::string StripSizeSuffix(std::string_view caption);
// Reads one listing page from the start of stream and adds its keys to sizes. Raises EFormatError for a page
// that is no listing.
TBucketListing parseBucketListing(TMemoryStream& stream, TSizeTable& sizes);
// " -(" megabytes "MB)": the size of the category's "<Kind>Zipped.zip" (0 when not listed) in megabytes with
// two decimals and the group separators of the user's number format, after rounding to six significant
// digits: 12939427 bytes give " -(12.34MB)".
std::string categorySizeSuffix(const TSizeTable& sizes, std::string_view category, TContentKind kind);

// True for a name that is exactly one file or folder name: not empty, not "." or "..", no "/" or "\", no
// control characters, at most 255 bytes.
bool IsSafeContentName(std::string_view name);

// The categories that folder keys of Kind in sizes name and that no caption names (compared after
// StripSizeSuffix, with case), in key order. Keys containing "$" or "." and names that are no safe single
// component are left out.
std::vector<std::string> NewContentCategories(const TSizeTable& sizes, TContentKind kind,
                                              std::span<const std::string> captions);

// Sorts thumbnail file names the one way every list of them is shown: without regard to case (ties in
// byte order), so that list positions agree wherever a list is filled.
void SortThumbnailFiles(std::vector<std::string>& names);

// The download operations on one content folder. Callers hold a TContentOperation for the whole of a user's
// operation, show the messages in the wait window and pump messages in OnMessage and OnPump.
class TContentDownloader {
public:
    // contentFolder: the content root, with or without a trailing "/". Without a store every download fails.
    TContentDownloader(std::shared_ptr<TS3Storage> store, std::string contentFolder);

    // "Templates/" C, "Objects/" C, "Thumbnails/Templates/" C, "Thumbnails/Objects/" C under the content
    // root, without a trailing "/". Raise Exception for a category that is no safe name.
    std::string ItemFolder(TContentKind kind, std::string_view category) const;
    std::string ThumbnailFolder(TContentKind kind, std::string_view category) const;

    // The thumbnail files of a category, sorted by SortThumbnailFiles: "*.png" not starting with "TB_" for
    // templates, "TB_*.png" for objects. Empty for a category that is no safe name or has no folder.
    std::vector<std::string> ListThumbnailFiles(TContentKind kind, std::string_view category) const;
    // Whether the item file name ".mkt" (templates) or name ".png" (objects) exists in the category's item
    // folder; the name is matched without regard to case, as packs made elsewhere may differ in case.
    bool ContentItemExists(TContentKind kind, std::string_view category, std::string_view name) const;
    // The same question for many names of one category, from one listing of its item folder: the names, as
    // ContentItemExists takes them, that have their item file.
    std::function<bool(std::string_view name)> ContentItemsPresent(TContentKind kind,
                                                                   std::string_view category) const;

    // Lists every key of Kind page by page into sizes. False (after OnFailure) when a page cannot be listed
    // or read; sizes then holds what was read and must not be used. The sizes listed also bound the
    // downloads: a pack or item may bring its listed size and kDownloadMargin more, an unlisted one at most
    // kMaxUnlistedDownload.
    bool ListContentKeys(TContentKind kind, TSizeTable& sizes);
    // The thumbnail pack of a category into its thumbnail folder, made when missing; announces the category
    // in OnMessage first. False after OnFailure.
    bool DownloadThumbnailPack(TContentKind kind, std::string_view category);
    // The thumbnail pack and then the whole-category pack (into the item folder); a failed thumbnail pack
    // does not stop the category pack. True when both arrived.
    bool DownloadCategoryPack(TContentKind kind, std::string_view category);
    // The one item name ".mkt" or name ".png" into the category's item folder. A failed download keeps the
    // file that was there. Returns whether the item file exists afterwards.
    bool DownloadContentItem(TContentKind kind, std::string_view category, std::string_view name);

    // A new main message for the wait window.
    std::function<void(const std::string& message)> OnMessage;
    // A download failed: the wait window shows its error picture and this message.
    std::function<void(const std::string& message)> OnFailure;
    // Between steps and entries, so that windows repaint.
    std::function<void()> OnPump;

    TPackLimits PackLimits;
    // A listing that needs more pages than this is given up as broken.
    size_t MaxListingPages = 10000;

private:
    bool DownloadPack(const std::string& key, const std::string& folder, const std::string& packName);
    bool DownloadToFile(const std::string& key, TStream& target);
    void Message(const std::string& text);
    void Failure(const std::string& why);
    void Pump();

    std::shared_ptr<TS3Storage> FStore;
    std::string FContentFolder;  // ends with "/"
    TSizeTable FListedSizes;     // every key listed so far, with its size
};
